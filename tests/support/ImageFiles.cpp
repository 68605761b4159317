/*
 * Encodes raw samples as PNG or JPEG files in memory, decodes such files to four bytes per pixel,
 * and finds and re-checksums PNG chunks for tests that alter a file's bytes. PNG writing packs the
 * samples first and then gives libpng pointers into that buffer, which has to stay alive and
 * unresized until the write ends. PNG failures come back as an empty result. The JPEG functions
 * use libjpeg's standard error manager, which exits the process on a fatal error.
 */
#include "ImageFiles.h"

#include "FileText.h"

#include <png.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

namespace {

void appendBytes(png_structp png, png_bytep data, size_t count)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Needed although empty: given no flush function, libpng falls back on its own, which takes the io
// pointer for a FILE.
void flushNothing(png_structp) {}

// Samples packed high bits first, 16-bit ones big-endian, as PNG rows hold them.
Bytes packRows(ImageFiles::PngSpec const& spec)
{
    size_t const perRow = size_t(spec.width) * size_t(ImageFiles::channels(spec.colorType));
    // Each row starts on a whole byte: 3 samples of 4 bits are 12 bits and take 2 bytes.
    size_t const rowBytes = (perRow * size_t(spec.bitDepth) + 7) / 8;
    Bytes rows(rowBytes * size_t(spec.height), 0);
    for (int y = 0; y < spec.height; ++y) {
        uint8_t* row = rows.data() + size_t(y) * rowBytes;
        for (size_t i = 0; i < perRow; ++i) {
            unsigned const value = spec.samples[size_t(y) * perRow + i];
            if (spec.bitDepth == 16) {
                row[i * 2] = uint8_t(value >> 8);
                row[i * 2 + 1] = uint8_t(value);
            } else {
                size_t const bit = i * size_t(spec.bitDepth);
                // At 2 bits, sample 1 starts at bit 2 and shifts left by 8 - 2 - 2 = 4. Rows start
                // zeroed, and values must fit the depth, or they would spill into the sample
                // before.
                row[bit / 8] |= uint8_t(value << (8 - spec.bitDepth - bit % 8));
            }
        }
    }
    return rows;
}

// Only plain data in this frame: libpng's errors jump back here.
bool writePng(png_structp png, png_infop info, ImageFiles::PngSpec const& spec, png_bytepp rows, Bytes* out)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // Three bytes per entry; the array above holds 256 entries, so 768 bytes is the most a palette
    // may have.
    int const entries = int(spec.palette.size() / 3);
    if (entries > 0) {
        for (int i = 0; i < entries; ++i)
            palette[i] = {spec.palette[size_t(i) * 3], spec.palette[size_t(i) * 3 + 1],
                          spec.palette[size_t(i) * 3 + 2]};
        png_set_PLTE(png, info, palette, entries);
    }
    png_byte alphas[256];
    png_color_16 key = {};
    if (!spec.transparency.empty()) {
        // A palette image takes one alpha per palette entry; the others take one key colour that
        // reads as transparent, a single grey or three samples for RGB.
        if (spec.colorType == ImageFiles::PNG_PALETTE) {
            for (size_t i = 0; i < spec.transparency.size(); ++i)
                alphas[i] = png_byte(spec.transparency[i]);
            png_set_tRNS(png, info, alphas, int(spec.transparency.size()), nullptr);
        } else {
            key.gray = spec.transparency[0];
            if (spec.transparency.size() == 3) {
                key.red = spec.transparency[0];
                key.green = spec.transparency[1];
                key.blue = spec.transparency[2];
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

int ImageFiles::channels(PngColorType colorType)
{
    switch (colorType) {
    case PNG_RGB:
        return 3;
    case PNG_GREY_ALPHA:
        return 2;
    case PNG_RGBA:
        return 4;
    default:
        return 1;
    }
}

Bytes ImageFiles::png(PngSpec const& spec)
{
    // A 4 by 2 RGB image needs 24 samples; any other count gives an empty result.
    if (spec.samples.size() != size_t(spec.width) * size_t(spec.height) * size_t(channels(spec.colorType)))
        return Bytes();
    Bytes packed = packRows(spec);
    size_t const rowBytes = packed.size() / size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(packed.data() + size_t(y) * rowBytes);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool const ok = writePng(png, info, spec, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    return ok ? out : Bytes();
}

Bytes ImageFiles::jpeg(int width, int height, int components, Bytes const& samples, int quality, bool progressive)
{
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer and size 0 make libjpeg allocate the output with malloc; the pointer and size
    // are final only after jpeg_finish_compress, and the free is left to this function.
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    compress.input_components = components;
    compress.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space, so that is set first, and overwrites quality and scan settings, so
    // those come after.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&compress);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data())
                       + size_t(compress.next_scanline) * size_t(width) * size_t(components);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

RgbaImage ImageFiles::readPng(Bytes const& file)
{
    RgbaImage image;
    png_image reading;
    std::memset(&reading, 0, sizeof reading);
    reading.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reading, file.data(), file.size()))
        return image;
    // Set between the two calls: the first fills in the file's own format, and PNG_IMAGE_SIZE and
    // the second go by this one, so the pixels come out as 8-bit RGBA.
    reading.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(reading));
    if (!png_image_finish_read(&reading, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&reading);
        return image;
    }
    image.width = int(reading.width);
    image.height = int(reading.height);
    image.rgba = rgba;
    return image;
}

RgbaImage ImageFiles::readPngFile(std::string const& path)
{
    std::string const bytes = readWholeFile(path);
    return readPng(Bytes(bytes.begin(), bytes.end()));
}

RgbaImage ImageFiles::readJpeg(Bytes const& file, bool keepCmyk)
{
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errors;
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&decompress, TRUE);
    // libjpeg turns YCCK into CMYK but neither into RGB, so the loop below does that step.
    bool const cmyk = decompress.jpeg_color_space == JCS_CMYK || decompress.jpeg_color_space == JCS_YCCK;
    decompress.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    decompress.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&decompress);
    int const inChannels = decompress.output_components;
    RgbaImage image;
    image.width = int(decompress.output_width);
    image.height = int(decompress.output_height);
    Bytes row(size_t(image.width) * size_t(inChannels));
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_read_scanlines(&decompress, &rowPointer, 1);
        for (int x = 0; x < image.width; ++x) {
            uint8_t const* p = row.data() + size_t(x) * size_t(inChannels);
            if (cmyk && !keepCmyk) {
                // Samples count as inverted, 255 meaning no ink, and adding 127 rounds to nearest:
                // 200 with black 127 gives 25527 / 255 = 100, not 99.
                for (int c = 0; c < 3; ++c)
                    image.rgba.push_back(uint8_t((p[c] * p[3] + 127) / 255));
                image.rgba.push_back(255);
            } else {
                image.rgba.insert(image.rgba.end(), {p[0], p[1], p[2], uint8_t(cmyk ? p[3] : 255)});
            }
        }
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    return image;
}

size_t ImageFiles::findChunk(Bytes const& png, char const* type)
{
    // Skips the 8-byte signature. A chunk is length, type, data and checksum, 12 bytes plus the
    // data, so an IHDR of 13 bytes at 8 puts the next chunk at 33. The offset returned is that of
    // the length field.
    size_t offset = 8;
    while (offset + 8 <= png.size()) {
        if (std::memcmp(png.data() + offset + 4, type, 4) == 0)
            return offset;
        offset += 12 + size_t(readU32(png, offset));
    }
    return std::string::npos;
}

void ImageFiles::fixChunkCrc(Bytes& png, size_t offset)
{
    uint32_t const length = readU32(png, offset);
    // The checksum covers type and data but not the length: for an IHDR at 8, 17 bytes from 12,
    // stored at 29.
    uLong crc = crc32(0L, png.data() + offset + 4, uInt(length + 4));
    writeU32(png, offset + 8 + length, uint32_t(crc));
}

// Big-endian, as PNG stores lengths: 0, 0, 1, 0 reads as 256. The caller makes sure that four
// bytes are there.
uint32_t ImageFiles::readU32(Bytes const& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8
           | uint32_t(bytes[offset + 3]);
}

void ImageFiles::writeU32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

} // namespace TestSupport
