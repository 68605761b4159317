// Encodes a picture as a PNG file (8-bit RGBA, no interlace), so headless
// runs can save the frames they draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ovtv {

class PngWriter {
public:
    // rgba holds width * height * 4 bytes, the top row first. Empty on a bad
    // size or when libpng fails.
    static std::vector<uint8_t> encode(int width, int height, uint8_t const* rgba);
    // False (with a diagnostic) when encoding or writing fails.
    static bool save(std::string const& path, int width, int height, uint8_t const* rgba);
};

} // namespace Ovtv
