// Writes a starting corpus for the image decoding fuzzer: one small file of
// every PNG and JPEG kind the texture loader takes.
#include "support/ImageFiles.h"

#include <cstdio>
#include <string>

using TestSupport::Bytes;
using TestSupport::ImageFiles;

namespace {

// Builds small pictures in memory and writes each to its own file in the folder given as the
// argument. main goes through the PNG kinds in four variants and the JPEG kinds in two, and spec
// fills in the size, samples and palette of each PNG. save answers true only when the whole file
// was written, and main adds that answer to its count.
bool save(std::string const& path, Bytes const& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result matters
    // because buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && ok;
}

ImageFiles::PngSpec spec(ImageFiles::PngColorType type, int depth, bool interlaced, bool transparency)
{
    ImageFiles::PngSpec s;
    s.width = 9;
    s.height = 7;
    s.colorType = type;
    s.bitDepth = depth;
    s.interlaced = interlaced;
    int const channels = ImageFiles::channels(type);
    // The largest value a sample of this depth can hold: 1 at depth 1, 255 at depth 8, 65535 at
    // depth 16. For a palette picture it is also the last index.
    unsigned const top = (1u << depth) - 1;
    // The unsigned product wraps, which scatters the values yet gives the same file on every run:
    // at depth 8 the samples begin 0, 243, 230.
    for (int i = 0; i < s.width * s.height * channels; ++i)
        s.samples.push_back(uint16_t(unsigned(i * 2654435761u >> 7) & top));
    if (type == ImageFiles::PNG_PALETTE) {
        for (unsigned i = 0; i <= top; ++i)
            s.palette.insert(s.palette.end(), {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29)});
        // Only the first half of the palette gets an alpha value, 128 of 256 entries at depth 8;
        // in PNG the entries left out are opaque.
        if (transparency)
            s.transparency.assign((top + 1) / 2, 100);
    } else if (transparency && (type == ImageFiles::PNG_GREY || type == ImageFiles::PNG_RGB)) {
        // The transparent colour is the first pixel's own, so at least one pixel matches it.
        s.transparency.assign(s.samples.begin(), s.samples.begin() + channels);
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    int written = 0;
    struct Kind {
        ImageFiles::PngColorType type;
        int depth;
    };
    Kind const kinds[] = {{ImageFiles::PNG_GREY, 1},    {ImageFiles::PNG_GREY, 2},       {ImageFiles::PNG_GREY, 4},
                          {ImageFiles::PNG_GREY, 8},    {ImageFiles::PNG_GREY, 16},      {ImageFiles::PNG_GREY_ALPHA, 8},
                          {ImageFiles::PNG_GREY_ALPHA, 16}, {ImageFiles::PNG_RGB, 8},    {ImageFiles::PNG_RGB, 16},
                          {ImageFiles::PNG_RGBA, 8},    {ImageFiles::PNG_RGBA, 16},      {ImageFiles::PNG_PALETTE, 1},
                          {ImageFiles::PNG_PALETTE, 2}, {ImageFiles::PNG_PALETTE, 4},    {ImageFiles::PNG_PALETTE, 8}};
    for (Kind const& kind : kinds) {
        // Bit 0 selects interlacing and bit 1 transparency, so variant 3 has both. The kinds with
        // an alpha channel ignore the second bit in spec, so their variants 2 and 3 repeat 0 and
        // 1.
        for (int variant = 0; variant < 4; ++variant) {
            bool const interlaced = (variant & 1) != 0;
            bool const transparency = (variant & 2) != 0;
            Bytes const png = ImageFiles::png(spec(kind.type, kind.depth, interlaced, transparency));
            std::string const name = folder + "/png-" + std::to_string(kind.type) + "-" + std::to_string(kind.depth)
                                     + "-" + std::to_string(variant) + ".png";
            // An empty result is neither saved nor counted; a successful save adds one.
            written += !png.empty() && save(name, png);
        }
    }
    for (int components : {1, 3, 4}) {
        for (bool progressive : {false, true}) {
            Bytes samples;
            for (int i = 0; i < 9 * 7 * components; ++i)
                samples.push_back(uint8_t(i * 37));
            Bytes const jpeg = ImageFiles::jpeg(9, 7, components, samples, 75, progressive);
            std::string const name = folder + "/jpeg-" + std::to_string(components) + (progressive ? "-p" : "-b")
                                     + ".jpg";
            written += save(name, jpeg);
        }
    }
    std::printf("%d seed files in %s\n", written, folder.c_str());
    return written > 0 ? 0 : 1;
}
