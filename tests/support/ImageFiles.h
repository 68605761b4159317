// PNG and JPEG files written and read by the tests themselves through libpng
// and libjpeg, and the chunk surgery that makes damaged PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

typedef std::vector<uint8_t> Bytes;

// A picture as 8-bit RGBA, top row first; empty when it could not be read.
struct RgbaImage {
    int width = 0;
    int height = 0;
    Bytes rgba;
};

class ImageFiles {
public:
    enum PngColorType { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_GREY_ALPHA = 4, PNG_RGBA = 6 };

    struct PngSpec {
        int width = 0;
        int height = 0;
        PngColorType colorType = PNG_RGBA;
        int bitDepth = 8;
        bool interlaced = false;
        // Channel values (or palette indices) in file order, each below 2^bitDepth.
        std::vector<uint16_t> samples;
        // PLTE entries as R, G, B triples; for a palette picture only.
        Bytes palette;
        // tRNS: one alpha per palette entry from the first, or for grey and
        // RGB the one key colour (1 or 3 values) that is transparent.
        std::vector<uint16_t> transparency;
    };

    static int channels(PngColorType colorType);
    // Empty when libpng refuses that picture description.
    static Bytes png(PngSpec const& spec);
    // components: 1 grey, 3 RGB, 4 CMYK; samples are 8-bit in that order.
    static Bytes jpeg(int width, int height, int components, Bytes const& samples, int quality, bool progressive);

    // Reference decodes, independent of the engine's decoder.
    static RgbaImage readPng(Bytes const& file);
    static RgbaImage readPngFile(std::string const& path);
    // Float DCT, so it is not the very arithmetic of the decoder it checks.
    // CMYK files come out as stored (inverted), unscaled by K.
    static RgbaImage readJpeg(Bytes const& file, bool keepCmyk = false);

    // Offset of the first chunk of that type (its length field), or npos.
    static size_t findChunk(Bytes const& png, char const* type);
    // Writes the right CRC for the chunk at offset after its data was changed.
    static void fixChunkCrc(Bytes& png, size_t offset);
    static uint32_t readU32(Bytes const& bytes, size_t offset);
    static void writeU32(Bytes& bytes, size_t offset, uint32_t value);
};

} // namespace TestSupport
