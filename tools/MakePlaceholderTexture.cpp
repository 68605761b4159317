// Writes the placeholder texture "NO_TEX.png" that stands in for any missing
// texture file: a loud magenta and black checkerboard, 16 by 16 pixels.
#include "platform/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    int const size = 16;
    int const square = 4;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool const lit = ((x / square) + (y / square)) % 2 == 0;
            rgba.insert(rgba.end(), {uint8_t(lit ? 255 : 0), 0, uint8_t(lit ? 255 : 0), 255});
        }
    }
    return Ovtv::PngWriter::save(argv[1], size, size, rgba.data()) ? 0 : 1;
}
