// Pixel helpers the texture tools share: a texel colour, storing one texel in
// an RGBA picture, the distance used to draw round shapes, writing the
// picture as a PNG (and reading back one another tool wrote), a picture
// drawn texel by texel, and gathering pictures on an atlas sheet.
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

// Reads a PNG as RGBA rows, top row first; a failure is said on stderr.
bool readPng(std::string const& path, int& width, int& height, std::vector<uint8_t>& rgba);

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

// An RGBA picture drawn texel by texel, top row first; a texel set outside
// it is dropped, so shapes may run past the edge.
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> rgba;

    Canvas(int w, int h);
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    // Every texel whose centre lies within radius of (cx, cy).
    void disc(float cx, float cy, float radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    // Copies another picture in at (x0, y0), its clear texels too.
    void paste(Canvas const& other, int x0, int y0);
    // The same picture with its rows in the other order.
    Canvas upsideDown() const;
    bool save(std::string const& path) const;
};

// Pictures gathered on one sheet, row by row in the order added, each with a
// one-texel border repeating its edge, so that filtering at a picture's rim
// never reaches a neighbour; saved with the atlas description naming each
// picture's rectangle under /Varno/Textures/.
class AtlasSheet {
public:
    AtlasSheet(int width, int height);
    // False (said on stderr) when the picture no longer fits.
    bool add(std::string const& name, int width, int height, std::vector<uint8_t> const& rgba);
    // The picture of that name another tool wrote into the folder.
    bool addFile(std::string const& folder, std::string const& name);
    // The sheet as folder + sheetName (a PNG) and its description folder + listName.
    bool save(std::string const& folder, std::string const& sheetName, std::string const& listName) const;

private:
    struct Placed {
        std::string name;
        int x, y, width, height;
    };
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
    std::vector<Placed> mPlaced;
    // Where the next picture's border starts, and the tallest border of the row.
    int mCursorX = 0;
    int mCursorY = 0;
    int mRowHeight = 0;
};

} // namespace TextureDrawing
