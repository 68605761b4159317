// Writes the fluid converter's and the switch's pictures into a textures
// folder: the atlas "machines.png", a 4 x 4 grid of 64-pixel tiles that
// machines.imagelist names (the converter's body, handle and three fluid
// windows filling in three steps; the switch's plate off and on, its flip
// lever down and up, and a button).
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
constexpr int ROWS = 4;

typedef TextureDrawing::Rgba Colour;

// Each tile answers the colour at a pixel centre (u, v in 0..1, v down).
typedef TextureDrawing::Picture Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};
Colour const BRASS = {190, 150, 70, 255};
Colour const IRON = {90, 96, 110, 255};
Colour const GLASS = {200, 220, 230, 120};

// A round window filled from the bottom up to `level` (0..1) with the fluid's colour.
Tile window(Colour fluid, float level)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        if (r > 0.45f)
            return CLEAR;
        if (r > 0.38f)
            return BRASS;
        // The window's height runs from 0.88 (bottom) up to 0.12.
        return v > 0.88f - 0.76f * level ? fluid : GLASS;
    };
}

std::vector<Tile> tiles()
{
    Colour const steam = {235, 235, 245, 230};
    Colour const water = {40, 120, 220, 255};
    Colour const ooze = {40, 30, 45, 255};
    Colour const off = {120, 40, 40, 255};
    Colour const on = {60, 190, 80, 255};
    return {
        // 0 converter body: an iron drum with brass bands.
        [=](float u, float v) {
            if (std::fabs(u - 0.5f) > 0.42f || std::fabs(v - 0.5f) > 0.45f)
                return CLEAR;
            return std::fabs(v - 0.2f) < 0.05f || std::fabs(v - 0.8f) < 0.05f ? BRASS : IRON;
        },
        // 1 handle: a bar up from a pivot, with a knob on top.
        [=](float u, float v) {
            if (distance(u, v, 0.5f, 0.15f) < 0.13f)
                return Colour{200, 40, 30, 255};
            return std::fabs(u - 0.5f) < 0.06f && v > 0.15f && v < 0.95f ? BRASS : CLEAR;
        },
        // 2-4 steam, 5-7 water, 8-10 black ooze: a third, two thirds and full.
        window(steam, 1.0f / 3.0f), window(steam, 2.0f / 3.0f), window(steam, 1.0f),
        window(water, 1.0f / 3.0f), window(water, 2.0f / 3.0f), window(water, 1.0f),
        window(ooze, 1.0f / 3.0f), window(ooze, 2.0f / 3.0f), window(ooze, 1.0f),
        // 11 switch plate off, 12 on: an iron plate with a lamp.
        [=](float u, float v) {
            if (distance(u, v, 0.5f, 0.3f) < 0.14f)
                return off;
            return std::fabs(u - 0.5f) < 0.45f && std::fabs(v - 0.55f) < 0.4f ? IRON : CLEAR;
        },
        [=](float u, float v) {
            if (distance(u, v, 0.5f, 0.3f) < 0.14f)
                return on;
            return std::fabs(u - 0.5f) < 0.45f && std::fabs(v - 0.55f) < 0.4f ? IRON : CLEAR;
        },
        // 13 flip lever down, 14 up: a slanted bar from the plate's foot.
        [=](float u, float v) { return std::fabs((u - 0.5f) - (v - 0.9f) * -0.8f) < 0.07f && v > 0.3f ? BRASS : CLEAR; },
        [=](float u, float v) { return std::fabs((u - 0.5f) - (v - 0.9f) * 0.8f) < 0.07f && v > 0.3f ? BRASS : CLEAR; },
        // 15 button: a domed cap.
        [=](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.6f);
            return r < 0.4f && v < 0.75f ? Colour{210, 60, 50, 255} : (v >= 0.75f && v < 0.9f ? IRON : CLEAR);
        },
    };
}

bool writeAtlas(std::string const& path)
{
    return TextureDrawing::saveTileSheet(path, TILE, COLUMNS, ROWS, tiles(), true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    return writeAtlas(std::string(argv[1]) + "/machines.png") ? 0 : 1;
}
