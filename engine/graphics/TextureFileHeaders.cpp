// Raw texture and PVR header parsing; every number in them is little-endian.
#include "engine/graphics/TextureFileHeaders.h"

#include "engine/core/Logger.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Tavrin {

namespace {

// Checks raw and PVR files held in memory and finds their texels without copying them. Both
// loaders test the length before reading the header, write their outputs after the last check has
// passed, and return a pointer into the caller's buffer, or null when they refuse. The buffer must
// therefore outlive the returned pointer. nextPowerOfTwo gives the storage size for the checks
// here and for the upload, so they agree.
unsigned int const TAVT_HEADER_SIZE = 16;
unsigned int const PVR_HEADER_SIZE = 52;
unsigned char const PVR_FORMAT_2BPP = 24;
unsigned char const PVR_FORMAT_4BPP = 25;

uint32_t read16(unsigned char const* p) { return p[0] | (p[1] << 8); }

uint32_t read32(unsigned char const* p)
{
    // Each byte is widened before its shift: a plain int would overflow when the top byte is 128
    // or more.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

unsigned char* refuseTAVT(char const* why)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Raw texture file refused: %s", why);
    return nullptr;
}

unsigned char* refusePVR(char const* why)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "PVR texture file refused: %s", why);
    return nullptr;
}

} // namespace

unsigned int nextPowerOfTwo(unsigned int value)
{
    // Subtracting 1 first lets exact powers stay as they are. The shifts then fill all bits below
    // the highest: 100 gives 99, then 127, then 128. Zero wraps round and gives 0, as does
    // anything above 2^31.
    uint32_t v = value - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

unsigned char* loadTAVT(unsigned char* data, unsigned int length, int& width, int& height,
                        TextureInMemoryColorspace& colorspace)
{
    if (data == nullptr || length < TAVT_HEADER_SIZE)
        return refuseTAVT("shorter than its header");
    if (data[0] != 'T' || data[1] != 'A' || data[2] != 'V' || data[3] != 'T')
        return refuseTAVT("not a TAVT file");
    if (data[4] != 1)
        return refuseTAVT("unknown format version");
    unsigned char const space = data[5];
    // The file stores the enum's own number, so renumbering TextureInMemoryColorspace would change
    // how existing files are read.
    if (space > TIMC_RGBA_4444)
        return refuseTAVT("unknown colour space");
    uint32_t const w = read16(data + 6);
    uint32_t const h = read16(data + 8);
    if (w == 0 || h == 0)
        return refuseTAVT("zero width or height");
    uint64_t const texelBytes = space == TIMC_RGBA_8888 ? 4 : 2;
    // 64 bits: 65536 x 65536 x 4 does not fit in 32.
    uint64_t const needed = TAVT_HEADER_SIZE + uint64_t(nextPowerOfTwo(w)) * nextPowerOfTwo(h) * texelBytes;
    // A 100 x 60 file in 565 needs 16 + 128 * 64 * 2 = 16400 bytes. Extra bytes at the end are
    // accepted.
    if (length < needed)
        return refuseTAVT("shorter than its texels");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    colorspace = static_cast<TextureInMemoryColorspace>(space);
    return data + TAVT_HEADER_SIZE;
}

unsigned char* loadPVR(unsigned char* data, unsigned int length, int& width, int& height,
                       unsigned int& glFormat, unsigned int& dataSize)
{
    if (data == nullptr || length < PVR_HEADER_SIZE)
        return refusePVR("shorter than its header");
    if (data[44] != 'P' || data[45] != 'V' || data[46] != 'R' || data[47] != '!')
        return refusePVR("not a PVR file");
    unsigned char const format = data[16];
    if (format != PVR_FORMAT_2BPP && format != PVR_FORMAT_4BPP)
        return refusePVR("not PVRTC 2 or 4 bits per pixel");
    bool const alpha = read32(data + 40) != 0;
    uint32_t const w = read32(data + 8);
    uint32_t const h = read32(data + 4);
    // The sides are handed on as ints.
    if (w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX))
        return refusePVR("width or height out of range");
    // 64 bits: the block count of two 32-bit sides does not fit in 32.
    uint64_t size = 0;
    if (read32(data + 20) != 0) {
        // Blocks take 8 bytes and cover 4 x 4 pixels at 4 bits or 8 x 4 at 2 bits, with at least
        // two each way. At 4 bits, 256 x 256 needs 64 * 64 * 8 = 32768 bytes and 4 x 4 needs 32.
        uint64_t const across = std::max<uint64_t>(format == PVR_FORMAT_4BPP ? w / 4 : w / 8, 2);
        uint64_t const down = std::max<uint64_t>(h / 4, 2);
        size = across * down * 8;
    }
    if (size > uint64_t(length - PVR_HEADER_SIZE))
        return refusePVR("shorter than its top level");
    if (format == PVR_FORMAT_4BPP)
        glFormat = alpha ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
    else
        glFormat = alpha ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    // Nothing is lost in the cast, because the size was just found to be no more than the 32-bit
    // length.
    dataSize = static_cast<unsigned int>(size);
    return data + PVR_HEADER_SIZE;
}

bool textureStorageFits(unsigned int width, unsigned int height)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    // Without a limit from GL the answer is no, while maxTextureSide falls back to a fixed size;
    // this test guards uploads, which need a context.
    return most > 0 && nextPowerOfTwo(width) <= unsigned(most) && nextPowerOfTwo(height) <= unsigned(most);
}

} // namespace Tavrin
