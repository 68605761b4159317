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

} // namespace TextureDrawing
