// Frames go through libpng, encoded to memory and then written with one call.
#include "platform/PngWriter.h"

#include "platform/PlatformLog.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace Ovtv {

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector.
void flushNothing(png_structp) {}

// libpng reports a failure by a long jump back to the setjmp here; this
// function holds only plain data, so the jump skips no destructor.
bool writeImage(png_structp png, png_infop info, int width, int height, png_bytepp rows, std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Frames are saved while the game runs: no row filtering and zlib's
    // quickest level keep that quick (a third of the default level's time,
    // for files about a quarter larger).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<uint8_t> PngWriter::encode(int width, int height, uint8_t const* rgba)
{
    // Frames are far smaller; the bound keeps a picture's bytes well inside 32-bit sizes.
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {};
    size_t rowBytes = static_cast<size_t>(width) * 4;
    // libpng only reads the rows.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + rowBytes * y);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool const written = info != nullptr && writeImage(png, info, width, height, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!written)
        return {};
    return out;
}

bool PngWriter::save(std::string const& path, int width, int height, uint8_t const* rgba)
{
    std::vector<uint8_t> png = encode(width, height, rgba);
    if (png.empty()) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot encode a %dx%d picture for %s", width, height, path.c_str());
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot open %s for writing", path.c_str());
        return false;
    }
    bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    if (fclose(file) != 0)
        written = false;
    if (!written)
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot write %s", path.c_str());
    return written;
}

} // namespace Ovtv
