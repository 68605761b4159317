// Writes the level objects' pictures into a textures folder: the atlas
// "objects.png" (a 4 x 4 grid of 64-pixel tiles that objects.imagelist names)
// and the vacuum zones' wind streaks "pattern_wind_zone.png".
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 64;
constexpr int COLUMNS = 4;
// Four rows keep the atlas a power of two on each side, as the imagelist says.
constexpr int ROWS = 4;

typedef TextureDrawing::Rgba Colour;

// Each tile answers the colour at a pixel centre (u, v in 0..1, v down).
typedef std::function<Colour(float, float)> Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};

// The light across a round bar between v0 and v1: brightest along its middle,
// dark at its rims.
float rail(float v, float v0, float v1)
{
    float const across = (v - v0) / (v1 - v0);
    float const light = 0.35f + 0.65f * std::fmax(0.0f, std::cos((across - 0.5f) * 3.14159265f));
    return across < 0.1f || across > 0.9f ? light * 0.55f : light;
}

// The tracks' blue-grey steel at a light level.
Colour steel(float light)
{
    return {uint8_t(std::fmin(255.0f, 120.0f * light + 20.0f)), uint8_t(std::fmin(255.0f, 132.0f * light + 20.0f)),
            uint8_t(std::fmin(255.0f, 150.0f * light + 24.0f)), 255};
}

// The goal machine's housing, 0..1 each way; the gear sprite sits over the
// porthole at (0.5, 0.3).
Colour machine(float u, float v)
{
    Colour const rim = {46, 50, 60, 255};
    Colour const plate = {104, 112, 128, 255};
    Colour const shade = {82, 88, 102, 255};
    Colour const rivet = {196, 204, 214, 255};
    Colour const brass = {196, 156, 72, 255};
    Colour const hole = {28, 30, 38, 255};
    Colour const hazard = {236, 188, 40, 255};
    // The corners are cut off, so the housing reads as a cast block.
    float const cx = std::fabs(u - 0.5f);
    float const cy = std::fabs(v - 0.5f);
    if (cx + cy > 0.88f || cx > 0.47f || cy > 0.47f)
        return CLEAR;
    if (cx + cy > 0.82f || cx > 0.42f || cy > 0.42f)
        return rim;
    float const r = distance(u, v, 0.5f, 0.3f);
    if (r < 0.2f)
        return hole;
    if (r < 0.26f)
        return brass;
    for (float const x : {0.14f, 0.86f})
        for (float const y : {0.14f, 0.86f})
            if (distance(u, v, x, y) < 0.035f)
                return rivet;
    if (v > 0.74f) {
        // Stripes at 45 degrees on the foot.
        return std::fmod(u + v + 10.0f, 0.16f) < 0.08f ? hazard : rim;
    }
    if (v > 0.6f && v < 0.7f && cx < 0.3f)
        return std::fmod(u * 12.5f, 1.0f) < 0.45f ? hole : shade;
    // A little light from the top left.
    return u + v < 0.9f ? plate : shade;
}

std::vector<Tile> tiles()
{
    Colour const frame = {120, 96, 72, 255};
    Colour const door = {90, 110, 140, 255};
    Colour const light = {250, 250, 250, 255};
    Colour const spout = {160, 160, 170, 255};
    Colour const valve = {200, 60, 40, 255};
    // Machine steel, not the gold of the gear a player may dig out as a find.
    Colour const gear = {176, 184, 198, 255};
    Colour const crate = {170, 120, 60, 255};
    Colour const hood = {150, 110, 190, 255};
    return {
        // 0 door frame: a thick rim.
        [=](float u, float v) { return (u < 0.15f || u > 0.85f || v < 0.1f || v > 0.9f) ? frame : CLEAR; },
        // 1 closed door: a full slab.
        [=](float, float) { return door; },
        // 2 open door: the slab's outline.
        [=](float u, float v) { return (u < 0.08f || u > 0.92f || v < 0.05f || v > 0.95f) ? door : CLEAR; },
        // 3 light: a white disc, tinted by the door.
        [=](float u, float v) { return distance(u, v, 0.5f, 0.5f) < 0.45f ? light : CLEAR; },
        // 4 spout: a funnel narrowing downward.
        [=](float u, float v) { return std::fabs(u - 0.5f) < 0.45f - 0.3f * v ? spout : CLEAR; },
        // 5 valve: a bar across.
        [=](float, float v) { return std::fabs(v - 0.5f) < 0.12f ? valve : CLEAR; },
        // 6 generator: a riveted iron housing, not a find's plain box: a
        // brass-rimmed porthole where the gear turns, vent slits and a
        // hazard-striped foot.
        [=](float u, float v) { return machine(u, v); },
        // 7 gear: a ring with teeth.
        [=](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            float const a = std::atan2(v - 0.5f, u - 0.5f);
            bool const tooth = std::cos(8.0f * a) > 0.0f;
            return (r < 0.35f || (tooth && r < 0.47f)) && r > 0.1f ? gear : CLEAR;
        },
        // 8 crate: a plank square with a cross brace.
        [=](float u, float v) {
            bool const brace = std::fabs(u - v) < 0.08f || u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f;
            return brace ? Colour{120, 80, 40, 255} : crate;
        },
        // 9 puffwick vacuum: a hood widening downward, its dark mouth at the bottom.
        [=](float u, float v) {
            if (std::fabs(u - 0.5f) >= 0.12f + 0.36f * v)
                return CLEAR;
            if (v > 0.82f)
                return Colour{40, 30, 50, 255};
            bool const rib = std::fabs(v - 0.35f) < 0.04f || std::fabs(v - 0.6f) < 0.04f;
            return rib ? Colour{90, 60, 120, 255} : hood;
        },
        // 10 locking rail: a round steel bar with a rack of teeth along both
        // edges that a locked rider bites on, the same either way up, as a
        // track may be laid at any angle.
        [=](float u, float v) {
            bool const edge = (v > 0.1f && v < 0.25f) || (v > 0.75f && v < 0.9f);
            if (edge && std::fmod(u * 4.0f, 1.0f) < 0.5f)
                return steel(0.6f);
            return v < 0.25f || v > 0.75f ? CLEAR : steel(rail(v, 0.25f, 0.75f));
        },
        // 11 smooth rail: the same bar without teeth, a groove along its middle.
        [=](float, float v) {
            if (v < 0.2f || v > 0.8f)
                return CLEAR;
            return std::fabs(v - 0.5f) < 0.04f ? steel(0.3f) : steel(rail(v, 0.2f, 0.8f));
        },
    };
}

bool writeAtlas(std::string const& path)
{
    return TextureDrawing::saveTileSheet(path, TILE, COLUMNS, ROWS, tiles(), true);
}

// White streaks of varying strength along v, so a scrolling strip reads as wind.
bool writeWind(std::string const& path)
{
    int const size = 64;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const u = (x + 0.5f) / size;
            float const v = (y + 0.5f) / size;
            float const streak = 0.5f + 0.5f * std::sin(6.2831853f * (3.0f * u + 0.25f * std::sin(6.2831853f * v)));
            uint8_t const a = uint8_t(255.0f * streak * streak);
            rgba.insert(rgba.end(), {255, 255, 255, a});
        }
    }
    return TextureDrawing::savePng(path, size, size, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = writeAtlas(folder + "objects.png");
    ok &= writeWind(folder + "pattern_wind_zone.png");
    return ok ? 0 : 1;
}
