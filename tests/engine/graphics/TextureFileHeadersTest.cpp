/*
 * Checks the two texture header parsers and the power-of-two helper with file images built byte by
 * byte in memory. Each row of a header table pairs such an image with its expected outcome: on
 * acceptance a pointer just past the header and filled-in output arguments, on refusal a null
 * pointer, untouched outputs and a log line. The outputs are preset to odd values before each call
 * so that a stray write shows up. The GL headers are needed here just for the format constants.
 */
#include "engine/graphics/TextureFileHeaders.h"
#include "support/LogCapture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Tavrin::TextureInMemoryColorspace;

namespace {

typedef std::vector<unsigned char> Bytes;

// A raw file header followed by extraTexelBytes bytes of pixel data.
Bytes rawFile(char const* magic, unsigned char version, unsigned char colorspace, unsigned width,
              unsigned height, size_t texelBytes)
{
    // The header takes 16 bytes: magic, version, colour space, two 16-bit sides with the low byte
    // first, and six filler bytes. Width 300 (0x012C) becomes 0x2C, 0x01, so a parser that read a
    // single byte would report 44.
    Bytes file = {static_cast<unsigned char>(magic[0]), static_cast<unsigned char>(magic[1]),
                  static_cast<unsigned char>(magic[2]), static_cast<unsigned char>(magic[3]),
                  version, colorspace,
                  static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
                  static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8),
                  0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    file.resize(file.size() + texelBytes, 0x5A);
    return file;
}

TEST(TextureFileHeaders, NextPowerOfTwo)
{
    // Powers of two map to themselves and other values round up. 65535 is the largest side a
    // 16-bit header field can hold, which makes 65536 the largest padded side.
    std::vector<std::pair<unsigned, unsigned>> rows = {{1, 1},    {2, 2},    {3, 4},     {5, 8},        {60, 64},
                                                       {64, 64},  {65, 128}, {100, 128}, {65535, 65536}, {65536, 65536}};
    for (auto const& row : rows)
        EXPECT_EQ(row.second, Tavrin::nextPowerOfTwo(row.first)) << row.first;
}

struct RawRow {
    char const* what;
    Bytes file;
    bool accepted;
    int width;
    int height;
    TextureInMemoryColorspace colorspace;
};

TEST(TextureFileHeaders, RawHeaderChecks)
{
    // The texel check works on sides rounded up to powers of two. 3x5 at 4 bytes needs 4 * 8 * 4 =
    // 128, so 127 is refused; 100x60 at 2 bytes needs 16384, so the unpadded 12000 is refused.
    // 65535 squared pads to 65536 * 65536 * 4 = 2^34, which is 0 in 32 bits, so a narrow product
    // would let 64 bytes pass.
    std::vector<RawRow> rows = {
        {"3x5 RGBA 8888", rawFile("TAVT", 1, 0, 3, 5, 4 * 8 * 4), true, 3, 5, Tavrin::TIMC_RGBA_8888},
        {"100x60 RGB 565", rawFile("TAVT", 1, 1, 100, 60, 128 * 64 * 2), true, 100, 60, Tavrin::TIMC_RGB_565},
        {"1x1 RGBA 5551", rawFile("TAVT", 1, 2, 1, 1, 2), true, 1, 1, Tavrin::TIMC_RGBA_5551},
        {"300x2 RGBA 4444, width past one byte", rawFile("TAVT", 1, 3, 300, 2, 512 * 2 * 2), true, 300, 2,
         Tavrin::TIMC_RGBA_4444},
        {"trailing bytes are allowed", rawFile("TAVT", 1, 0, 2, 2, 2 * 2 * 4 + 9), true, 2, 2, Tavrin::TIMC_RGBA_8888},
        {"version 2", rawFile("TAVT", 2, 0, 2, 2, 16), false, 0, 0, {}},
        {"version 0", rawFile("TAVT", 0, 0, 2, 2, 16), false, 0, 0, {}},
        {"wrong magic", rawFile("TAVX", 1, 0, 2, 2, 16), false, 0, 0, {}},
        {"lower-case magic", rawFile("tavt", 1, 0, 2, 2, 16), false, 0, 0, {}},
        {"unknown colour space", rawFile("TAVT", 1, 4, 2, 2, 16), false, 0, 0, {}},
        {"zero width", rawFile("TAVT", 1, 0, 0, 2, 16), false, 0, 0, {}},
        {"zero height", rawFile("TAVT", 1, 0, 2, 0, 16), false, 0, 0, {}},
        {"one texel byte short", rawFile("TAVT", 1, 0, 3, 5, 4 * 8 * 4 - 1), false, 0, 0, {}},
        {"16-bit texels counted as 8888 are short", rawFile("TAVT", 1, 1, 100, 60, 100 * 60 * 2), false, 0, 0, {}},
        {"header only", rawFile("TAVT", 1, 0, 1, 1, 0), false, 0, 0, {}},
        {"huge size, few bytes", rawFile("TAVT", 1, 0, 65535, 65535, 64), false, 0, 0, {}},
        {"shorter than the header", Bytes{'T', 'A', 'V', 'T', 1, 0, 1, 0}, false, 0, 0, {}},
        {"empty", Bytes{}, false, 0, 0, {}},
    };
    for (RawRow& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::LogCapture log;
        // No 16-bit side can yield -7, so the refused branch can tell an untouched output from one
        // written before a later check failed.
        int width = -7;
        int height = -7;
        TextureInMemoryColorspace colorspace = static_cast<TextureInMemoryColorspace>(9);
        // data() of an empty vector may or may not be null, so the empty row passes null with size
        // 0 explicitly.
        unsigned char* data = row.file.empty() ? nullptr : row.file.data();
        unsigned char* pixels =
            Tavrin::loadTAVT(data, static_cast<unsigned>(row.file.size()), width, height, colorspace);
        if (row.accepted) {
            // The pixels are returned in place, inside the caller's buffer, and are valid no
            // longer than that buffer.
            EXPECT_EQ(data + 16, pixels);
            EXPECT_EQ(row.width, width);
            EXPECT_EQ(row.height, height);
            EXPECT_EQ(row.colorspace, colorspace);
            EXPECT_EQ(0u, log.mLines.size());
        } else {
            EXPECT_EQ(nullptr, pixels);
            EXPECT_EQ(-7, width);
            EXPECT_EQ(-7, height);
            EXPECT_EQ(9, colorspace);
            EXPECT_TRUE(log.contains("Raw texture file refused"));
        }
    }
}

void put32(Bytes& file, size_t offset, uint32_t value)
{
    // Stores the low byte first. The caller must keep offset + 3 inside the file, since operator[]
    // does not check.
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The header and `texels` bytes of top level after it.
Bytes pvrFile(unsigned width, unsigned height, unsigned char format, uint32_t dataSize, uint32_t alphaMask,
              char const* tag = "PVR!", size_t texels = 32)
{
    // Header fields not written below stay 0. The default of 32 texel bytes is exactly the top
    // level of an 8x8 picture.
    Bytes file(52 + texels, 0);
    put32(file, 0, 52);
    put32(file, 4, height);
    put32(file, 8, width);
    put32(file, 16, 0x8000u | format); // flags above the low byte are not the format
    put32(file, 20, dataSize);
    put32(file, 40, alphaMask);
    for (int i = 0; i < 4; ++i)
        file[44 + i] = static_cast<unsigned char>(tag[i]);
    return file;
}

struct PvrRow {
    char const* what;
    Bytes file;
    bool accepted;
    int width;
    int height;
    unsigned glFormat;
    unsigned dataSize;
};

TEST(TextureFileHeaders, PvrHeaderChecksAndTopLevelSize)
{
    // The reported size comes from the sides, not from the stored data size: 8x8 stores 999 and
    // yields 32. At 4 bpp, 256x128 is 64 * 32 blocks of 8 bytes, 16384. A stored 0 is passed on
    // and skips the length check, so 32 bytes suffice even for huge sides, as long as these fit an
    // int. The wrapping row has 2^29 - 1 blocks a side, whose byte count leaves just 8 in the low
    // 32 bits.
    std::vector<PvrRow> rows = {
        {"4 bpp 8x8", pvrFile(8, 8, 25, 999, 1), true, 8, 8, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32},
        {"2 bpp 8x8", pvrFile(8, 8, 24, 999, 1), true, 8, 8, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 32},
        {"4 bpp 256x128", pvrFile(256, 128, 25, 1, 0, "PVR!", 16384), true, 256, 128,
         GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 16384},
        {"2 bpp 64x32 without alpha", pvrFile(64, 32, 24, 1, 0, "PVR!", 512), true, 64, 32,
         GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 8 * 8 * 8},
        {"data size 0 stays 0", pvrFile(256, 128, 25, 0, 1), true, 256, 128, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0},
        {"wrong tag", pvrFile(8, 8, 25, 1, 1, "PVR?"), false, 0, 0, 0, 0},
        {"other format", pvrFile(8, 8, 26, 1, 1), false, 0, 0, 0, 0},
        {"shorter than the header", Bytes(51, 0), false, 0, 0, 0, 0},
        {"one byte short of its top level", pvrFile(256, 128, 25, 1, 0, "PVR!", 16383), false, 0, 0, 0, 0},
        // 2^30 x 2^30 blocks of 8 bytes: the 32-bit product would wrap to a small size.
        {"sides whose size wraps 32 bits", pvrFile(0x80000000u - 4, 0x80000000u - 4, 25, 1, 0), false, 0, 0, 0, 0},
        {"side past int range", pvrFile(0x80000000u, 8, 25, 0, 0), false, 0, 0, 0, 0},
        {"huge sides, data size 0", pvrFile(0x7FFFFFFFu, 0x7FFFFFFFu, 25, 0, 0), true, 0x7FFFFFFF, 0x7FFFFFFF,
         GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0},
    };
    for (PvrRow& row : rows) {
        SCOPED_TRACE(row.what);
        int width = -7;
        int height = -7;
        unsigned glFormat = 77;
        unsigned dataSize = 77;
        TestSupport::LogCapture log;
        unsigned char* data = Tavrin::loadPVR(row.file.data(), static_cast<unsigned>(row.file.size()), width, height,
                                              glFormat, dataSize);
        // Compared both ways, so an accepted file that logs a refusal fails as well.
        EXPECT_EQ(!row.accepted, log.contains("PVR texture file refused"));
        if (row.accepted) {
            EXPECT_EQ(row.file.data() + 52, data);
            EXPECT_EQ(row.width, width);
            EXPECT_EQ(row.height, height);
            EXPECT_EQ(row.glFormat, glFormat);
            EXPECT_EQ(row.dataSize, dataSize);
        } else {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(-7, width);
            EXPECT_EQ(-7, height);
            EXPECT_EQ(77u, glFormat);
            EXPECT_EQ(77u, dataSize);
        }
    }
}

} // namespace
