// Writes the soft bodies' atlas "balloons.png" into a textures folder: a row
// of 64-pixel tiles that balloons.imagelist names (the floater's cork, the
// water balloon's skin, and its mouth as a knot and as the neck on a spout);
// and the editor palette's pictures of the cork and the skin, cut round
// ("palette_floater.png", "palette_balloon.png"), which the palette shows in
// place of the mesh a soft body is drawn as; and the palette's picture of the
// balloon's goal, a tube mouth ("Puffwick_tube_texture.png").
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

typedef TextureDrawing::Rgba Colour;
// Each tile answers the colour at a pixel centre (u, v in 0..1, v down).
typedef TextureDrawing::Picture Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};

std::vector<Tile> tiles()
{
    Colour const cork = {200, 150, 95, 255};
    Colour const pore = {140, 95, 55, 255};
    Colour const bark = {165, 115, 70, 255};
    Colour const skin = {220, 60, 90, 255};
    Colour const shine = {250, 180, 200, 255};
    Colour const knot = {180, 40, 70, 255};
    return {
        // 0 floater: a cork seen end on, a darker rim and a few pores on its
        // face; it fills the tile so the mesh's rim shows no gap.
        [=](float u, float v) {
            if (distance(u, v, 0.5f, 0.5f) > 0.42f)
                return bark;
            static float const pores[][2] = {{0.30f, 0.42f}, {0.64f, 0.60f}, {0.42f, 0.72f},
                                             {0.70f, 0.36f}, {0.55f, 0.48f}, {0.33f, 0.62f}};
            for (auto const& p : pores) {
                if (distance(u, v, p[0], p[1]) < 0.035f)
                    return pore;
            }
            return cork;
        },
        // 1 balloon: the skin with a highlight up and left.
        [=](float u, float v) { return distance(u, v, 0.35f, 0.3f) < 0.1f ? shine : skin; },
        // 2 mouth, free: a knot.
        [=](float u, float v) { return distance(u, v, 0.5f, 0.5f) < 0.4f ? knot : CLEAR; },
        // 3 mouth on a spout: a neck of the skin's colour the full height.
        [=](float u, float) { return std::fabs(u - 0.5f) < 0.4f ? skin : CLEAR; },
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    std::vector<Tile> const sheet = tiles();
    bool ok = TextureDrawing::saveTileSheet(folder + "/balloons.png", TILE, COLUMNS, 1, sheet);
    auto round = [](Tile const& tile) -> Tile {
        return [tile](float u, float v) { return distance(u, v, 0.5f, 0.5f) < 0.5f ? tile(u, v) : CLEAR; };
    };
    ok = TextureDrawing::saveTileSheet(folder + "/palette_floater.png", TILE, 1, 1, {round(sheet[0])}) && ok;
    ok = TextureDrawing::saveTileSheet(folder + "/palette_balloon.png", TILE, 1, 1, {round(sheet[1])}) && ok;
    // A ring with a hollow middle, so the hood drawn beneath it still shows.
    Colour const rim = {150, 160, 175, 255};
    Colour const shade = {90, 95, 110, 255};
    Tile const tube = [=](float u, float v) {
        float const d = distance(u, v, 0.5f, 0.5f);
        return d < 0.5f && d > 0.38f ? (v < 0.5f ? rim : shade) : CLEAR;
    };
    ok = TextureDrawing::saveTileSheet(folder + "/Puffwick_tube_texture.png", TILE, 1, 1, {tube}) && ok;
    return ok ? 0 : 1;
}
