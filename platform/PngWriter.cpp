#include "platform/PngWriter.h"

#include "platform/PlatformLog.h"

#include <cstdio>
#include <zlib.h>

namespace Ovtv {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Length, type, data, then the CRC over type and data.
void putChunk(std::vector<uint8_t>& out, char const* type, std::vector<uint8_t> const& data)
{
    putU32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putU32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> PngWriter::encode(int width, int height, uint8_t const* rgba)
{
    // The 16384 bound keeps the row buffer far inside zlib's 32-bit sizes.
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {};
    size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each row is preceded by its filter type; 0 (none) keeps the encoder trivial.
    std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &raw[(rowBytes + 1) * y];
        row[0] = 0;
        std::copy(rgba + rowBytes * y, rgba + rowBytes * (y + 1), row + 1);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool PngWriter::save(std::string const& path, int width, int height, uint8_t const* rgba)
{
    std::vector<uint8_t> png = encode(width, height, rgba);
    if (png.empty()) {
        PlatformLog::print(Tavrin::Logger::LOG_ERROR, "cannot encode a %dx%d picture for %s", width, height, path.c_str());
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        PlatformLog::print(Tavrin::Logger::LOG_ERROR, "cannot open %s for writing", path.c_str());
        return false;
    }
    bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    if (fclose(file) != 0)
        written = false;
    if (!written)
        PlatformLog::print(Tavrin::Logger::LOG_ERROR, "cannot write %s", path.c_str());
    return written;
}

} // namespace Ovtv
