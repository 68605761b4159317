// Writes the bomb's and the temperature ball's pictures into a textures
// folder: the atlas "bombs.png", a 4 x 2 grid of 64-pixel tiles that
// bombs.imagelist names (the bomb idle and flashing, three frames of its
// burst, the hot and the cold ball).
#include "TextureDrawing.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 64;
constexpr int COLUMNS = 4;
constexpr int ROWS = 2;

typedef TextureDrawing::Rgba Colour;
typedef TextureDrawing::Picture Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};

// A round iron bomb with a fuse cap on top; `body` is its shell colour.
Tile bomb(Colour body, Colour cap)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.56f);
        if (r < 0.36f) {
            // A highlight up and left of the centre.
            return distance(u, v, 0.38f, 0.44f) < 0.08f ? Colour{230, 230, 240, 255} : body;
        }
        if (std::fabs(u - 0.5f) < 0.08f && v > 0.1f && v < 0.24f)
            return cap;
        return CLEAR;
    };
}

// A ring of fire of outer radius `outer`, thinning to nothing inside `inner`.
Tile burst(float inner, float outer, unsigned char alpha)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        if (r > outer || r < inner)
            return CLEAR;
        float const t = (r - inner) / (outer - inner);
        unsigned char const g = static_cast<unsigned char>(220.0f - 160.0f * t);
        return Colour{255, g, 40, alpha};
    };
}

// A ball shaded from a bright centre to its rim.
Tile ball(Colour centre, Colour rim)
{
    return [=](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        if (r > 0.48f)
            return CLEAR;
        float const t = r / 0.48f;
        auto mix = [t](unsigned char a, unsigned char b) {
            return static_cast<unsigned char>(float(a) + (float(b) - float(a)) * t);
        };
        return Colour{mix(centre.r, rim.r), mix(centre.g, rim.g), mix(centre.b, rim.b), 255};
    };
}

std::vector<Tile> tiles()
{
    Colour const iron = {50, 52, 64, 255};
    Colour const brass = {190, 150, 70, 255};
    return {
        // 0 idle, 1 flashing: the shell glows red hot.
        bomb(iron, brass),
        bomb(Colour{235, 60, 40, 255}, Colour{255, 230, 90, 255}),
        // 2-4 the burst grows and thins.
        burst(0.0f, 0.25f, 255),
        burst(0.12f, 0.4f, 230),
        burst(0.3f, 0.49f, 150),
        // 5 hot ball, 6 cold ball, 7 left empty.
        ball(Colour{255, 220, 120, 255}, Colour{220, 60, 20, 255}),
        ball(Colour{230, 250, 255, 255}, Colour{60, 140, 230, 255}),
        [](float, float) { return CLEAR; },
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    return TextureDrawing::saveTileSheet(std::string(argv[1]) + "/bombs.png", TILE, COLUMNS, ROWS, tiles()) ? 0 : 1;
}
