// Pixel helpers the texture tools share: a texel colour, storing one texel in
// an RGBA picture, the distance used to draw round shapes, and writing the
// picture as a PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TextureDrawing {

struct Rgba {
    uint8_t r, g, b, a;
};

// The texel at (x, y) of an RGBA picture `width` texels wide becomes c.
void putTexel(std::vector<uint8_t>& rgba, int width, int x, int y, Rgba c);

// From (u, v) to (cu, cv).
float distance(float u, float v, float cu, float cv);

// Writes the picture's RGBA rows, top row first; a failure is said on stderr.
bool savePng(std::string const& path, int width, int height, std::vector<uint8_t> const& rgba);

// A picture's colour at a texel centre, u and v in 0..1 with v down.
typedef std::function<Rgba(float, float)> Picture;

// The picture sampled at every texel centre of a width x height PNG.
bool savePicture(std::string const& path, int width, int height, Picture const& picture);

// Tiles of tile x tile texels laid row by row, `columns` to a row, on a sheet
// of columns x rows tiles (clear where no tile is), written as a PNG. The
// World draws y up, with a tile's first texel row at the bottom of a sprite:
// for its pictures, bottomRowFirst writes each tile bottom row first, so that
// v = 0 is up in the level.
bool saveTileSheet(std::string const& path, int tile, int columns, int rows, std::vector<Picture> const& tiles,
                   bool bottomRowFirst = false);

} // namespace TextureDrawing
