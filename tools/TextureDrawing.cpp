#include "TextureDrawing.h"

#include "platform/PngWriter.h"

#include <cmath>
#include <cstdio>

namespace TextureDrawing {

void putTexel(std::vector<uint8_t>& rgba, int width, int x, int y, Rgba c)
{
    uint8_t* texel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    texel[0] = c.r;
    texel[1] = c.g;
    texel[2] = c.b;
    texel[3] = c.a;
}

float distance(float u, float v, float cu, float cv) { return std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv)); }

bool savePng(std::string const& path, int width, int height, std::vector<uint8_t> const& rgba)
{
    bool const saved = Ovtv::PngWriter::save(path.c_str(), width, height, rgba.data());
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return saved;
}

bool savePicture(std::string const& path, int width, int height, Picture const& picture)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            putTexel(rgba, width, x, y, picture((x + 0.5f) / width, (y + 0.5f) / height));
    return savePng(path, width, height, rgba);
}

bool saveTileSheet(std::string const& path, int tile, int columns, int rows, std::vector<Picture> const& tiles,
                   bool bottomRowFirst)
{
    int const width = tile * columns;
    int const height = tile * rows;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (size_t t = 0; t < tiles.size(); ++t) {
        int const x0 = int(t % size_t(columns)) * tile;
        int const y0 = int(t / size_t(columns)) * tile;
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
                putTexel(rgba, width, x0 + x, y0 + y,
                         tiles[t]((x + 0.5f) / tile, (bottomRowFirst ? tile - y - 0.5f : y + 0.5f) / tile));
    }
    return savePng(path, width, height, rgba);
}

} // namespace TextureDrawing
