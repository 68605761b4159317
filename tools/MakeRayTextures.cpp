// Writes the temperature rays' and the mirrors' pictures into a textures
// folder: the atlas "rays.png", a 4 x 4 grid of 64-pixel tiles that
// rays.imagelist names (the cold and the hot emitter idle and shooting, the
// touch button up and pressed, the mirror, the mirror stopper, the impact
// flare at a beam's end and at a bounce, the muzzle glow), and the two beam
// strips "part_heat_texture.png" and "part_freeze_texture.png", which repeat
// along the beam.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 64;
constexpr int COLUMNS = 4;
constexpr int ROWS = 4;
constexpr int BEAM_WIDTH = 64;
constexpr int BEAM_HEIGHT = 16;

typedef TextureDrawing::Rgba Colour;
typedef TextureDrawing::Picture Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};
Colour const BRASS = {190, 150, 70, 255};
Colour const IRON = {90, 96, 110, 255};
Colour const SILVER = {215, 225, 235, 255};
Colour const FRAME = {120, 80, 50, 255};

uint8_t channel(float value) { return uint8_t(std::min(std::max(value, 0.0f), 255.0f)); }

// The emitter, its nozzle up (v down in the tile): an iron body, a brass
// nozzle and a lens of the beam's colour, brighter while shooting.
Tile emitter(Colour lens, bool shooting)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.22f);
        if (r < 0.12f) {
            float const lift = shooting ? 1.0f : 0.55f;
            return Colour{channel(lens.r * lift + (shooting ? 60.0f : 0.0f)), channel(lens.g * lift + (shooting ? 60.0f : 0.0f)),
                          channel(lens.b * lift + (shooting ? 60.0f : 0.0f)), 255};
        }
        if (std::fabs(u - 0.5f) < 0.18f && v > 0.08f && v < 0.4f)
            return BRASS;
        if (std::fabs(u - 0.5f) < 0.4f && v >= 0.4f && v < 0.95f)
            return std::fabs(v - 0.65f) < 0.03f ? BRASS : IRON;
        return CLEAR;
    };
}

// The touch button: a round cap, pushed in (darker, smaller) while held.
Tile button(bool pressed)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        float const cap = pressed ? 0.3f : 0.38f;
        if (r < cap)
            return pressed ? Colour{150, 40, 35, 255} : Colour{220, 70, 55, 255};
        return r < 0.45f ? IRON : CLEAR;
    };
}

// A soft round flare of the colour, fading out from the centre.
Tile flare(Colour c, float reach)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f) / reach;
        if (r >= 1.0f)
            return CLEAR;
        float const fade = (1.0f - r) * (1.0f - r);
        return Colour{c.r, c.g, c.b, channel(255.0f * fade)};
    };
}

std::vector<Tile> tiles()
{
    Colour const cold = {90, 170, 255, 255};
    Colour const hot = {255, 110, 40, 255};
    return {
        // 0-1 cold emitter idle and shooting, 2-3 hot.
        emitter(cold, false), emitter(cold, true), emitter(hot, false), emitter(hot, true),
        // 4-5 touch button up and pressed.
        button(false), button(true),
        // 6 mirror: a silver face along the top, a wooden back.
        [=](float u, float v) {
            if (u < 0.02f || u > 0.98f || v > 0.9f)
                return CLEAR;
            return v < 0.35f ? SILVER : FRAME;
        },
        // 7 mirror stopper: a frame round clear glass that passes the beam.
        [=](float u, float v) {
            bool const edge = u < 0.12f || u > 0.88f || v < 0.12f || v > 0.88f;
            return edge ? FRAME : Colour{200, 230, 240, 90};
        },
        // 8 impact at the beam's end, 9 at a bounce: white flares.
        flare(Colour{255, 255, 255, 255}, 0.5f), flare(Colour{255, 255, 235, 255}, 0.35f),
        // 10 the muzzle glow.
        flare(Colour{255, 200, 150, 255}, 0.5f),
    };
}

// A beam strip: bright along its middle row, fading to clear at both edges
// (v), with soft bands that move along it as it scrolls (u).
bool writeBeam(std::string const& path, Colour core, Colour rim)
{
    std::vector<uint8_t> rgba(size_t(BEAM_WIDTH * BEAM_HEIGHT * 4), 0);
    for (int y = 0; y < BEAM_HEIGHT; ++y) {
        float const v = (float(y) + 0.5f) / float(BEAM_HEIGHT);
        float const across = 1.0f - std::fabs(2.0f * v - 1.0f);
        for (int x = 0; x < BEAM_WIDTH; ++x) {
            float const u = (float(x) + 0.5f) / float(BEAM_WIDTH);
            float const band = 0.8f + 0.2f * std::sin(u * 2.0f * 3.14159265f * 2.0f);
            float const centre = std::min(1.0f, across * 1.6f) * band;
            float const mix = across * across;
            Colour const c = {channel(rim.r + (core.r - rim.r) * mix), channel(rim.g + (core.g - rim.g) * mix),
                              channel(rim.b + (core.b - rim.b) * mix), channel(255.0f * centre)};
            TextureDrawing::putTexel(rgba, BEAM_WIDTH, x, y, c);
        }
    }
    return TextureDrawing::savePng(path, BEAM_WIDTH, BEAM_HEIGHT, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = TextureDrawing::saveTileSheet(folder + "rays.png", TILE, COLUMNS, ROWS, tiles());
    ok &= writeBeam(folder + "part_heat_texture.png", Colour{255, 240, 200, 255}, Colour{255, 90, 20, 255});
    ok &= writeBeam(folder + "part_freeze_texture.png", Colour{230, 250, 255, 255}, Colour{60, 150, 255, 255});
    return ok ? 0 : 1;
}
