// Writes the fan's, the icy-hot's and the grate's pictures into a textures
// folder: the atlas "air.png", a 4 x 2 grid of 64-pixel tiles that
// air.imagelist names (the fan's housing, its blades in two turns and its
// gear; the icy-hot's glow, its icicle body and the body shining; a grate).
#include "TextureDrawing.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 64;
constexpr int COLUMNS = 4;
constexpr int ROWS = 2;
constexpr float PI = 3.14159265f;

typedef TextureDrawing::Rgba Colour;
typedef TextureDrawing::Picture Tile;
using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};
Colour const STEEL = {120, 128, 140, 255};
Colour const DARK = {60, 64, 74, 255};
Colour const BRASS = {190, 150, 70, 255};
Colour const ICE = {170, 225, 250, 235};
Colour const FROST = {235, 250, 255, 255};

// Four blades about the centre, turned by `turn` radians.
Tile blades(float turn)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        if (r > 0.46f)
            return CLEAR;
        if (r < 0.08f)
            return BRASS;
        float const a = std::atan2(v - 0.5f, u - 0.5f) - turn;
        float const s = std::fabs(std::sin(2.0f * a));
        return s < 0.35f ? STEEL : CLEAR;
    };
}

// An icicle hanging from a ledge: a ledge across the top, a cone tapering down.
Colour icicle(float u, float v, bool shine)
{
    if (v < 0.18f)
        return std::fabs(u - 0.5f) < 0.48f ? FROST : CLEAR;
    float const half = 0.42f * (1.0f - (v - 0.18f) / 0.8f);
    if (std::fabs(u - 0.5f) > half)
        return CLEAR;
    if (shine && std::fabs((u - 0.5f) + (v - 0.5f) * 0.5f) < 0.05f)
        return FROST;
    return ICE;
}

std::vector<Tile> tiles()
{
    return {
        // 0 housing: a steel ring with a dark throat.
        [](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            return r > 0.49f ? CLEAR : (r > 0.4f ? STEEL : (r > 0.36f ? DARK : Colour{30, 32, 40, 200}));
        },
        // 1, 2 blades, an eighth of a turn apart.
        blades(0.0f), blades(PI / 4.0f),
        // 3 gear: a brass wheel with eight teeth and a hub.
        [](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            float const a = std::atan2(v - 0.5f, u - 0.5f);
            float const rim = std::cos(8.0f * a) > 0.0f ? 0.47f : 0.38f;
            if (r > rim)
                return CLEAR;
            return r < 0.1f ? DARK : BRASS;
        },
        // 4 glow: a soft white disc, multiplied over what lies behind.
        [](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            if (r > 0.5f)
                return CLEAR;
            float const k = 1.0f - r / 0.5f;
            return Colour{255, 255, 255, uint8_t(255.0f * k)};
        },
        // 5 icicle, 6 icicle shining.
        [](float u, float v) { return icicle(u, v, false); },
        [](float u, float v) { return icicle(u, v, true); },
        // 7 grate: iron bars across a frame.
        [](float u, float v) {
            if (std::fabs(u - 0.5f) > 0.48f || std::fabs(v - 0.5f) > 0.3f)
                return CLEAR;
            bool const frame = std::fabs(v - 0.5f) > 0.24f;
            bool const bar = std::fmod(u * 8.0f, 1.0f) < 0.3f;
            return frame || bar ? DARK : CLEAR;
        },
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    return TextureDrawing::saveTileSheet(std::string(argv[1]) + "/air.png", TILE, COLUMNS, ROWS, tiles()) ? 0 : 1;
}
