// PNG through libpng and JPEG through libjpeg(-turbo), both fed from memory.
#include "engine/graphics/ImageDecoder.h"

#include "engine/graphics/TextureFileHeaders.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace Tavrin {

namespace {

// Both libraries report errors through a callback that must not return; it
// jumps back to the setjmp in one of the small reading functions below. Those
// functions hold only plain data, so the jump skips no destructor, and all
// they produce goes into the session records, which live in the caller.

struct PngSession {
    unsigned char const* bytes;
    size_t length;
    size_t position;
    char message[200];
    std::jmp_buf jump;
};

void pngError(png_structp png, png_const_charp message)
{
    PngSession* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", message);
    std::longjmp(session->jump, 1);
}

// Damaged optional chunks are left out; anything that spoils the picture is an error.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t count)
{
    PngSession* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (count > session->length - session->position)
        png_error(png, "the file ends early");
    std::memcpy(out, session->bytes + session->position, count);
    session->position += count;
}

// Reads the header and sets the reading up for 8-bit RGBA whatever the file holds.
bool pngHeader(PngSession& session, png_structp png, png_infop info)
{
    if (setjmp(session.jump) != 0)
        return false;
    png_set_read_fn(png, &session, pngRead);
    // Only the chunks that make the picture are read; colour management
    // chunks (gAMA, iCCP, ...) are not applied, so their faults do not matter.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Damage that libpng calls benign (a wrong data checksum, extra image
    // data, a bad transparency chunk) refuses the picture.
    png_set_benign_errors(png, 0);
    png_read_info(png, info);

    int const colorType = png_get_color_type(png, info);
    int const bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    bool const hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool pngRows(PngSession& session, png_structp png, png_bytepp rows)
{
    if (setjmp(session.jump) != 0)
        return false;
    png_read_image(png, rows);
    // A file is whole only up to its end chunk.
    png_read_end(png, nullptr);
    return true;
}

struct JpegSession {
    // First, so the library's error manager pointer leads back to the session.
    jpeg_error_mgr errors;
    jpeg_decompress_struct decompress;
    jpeg_source_mgr source;
    char message[JMSG_LENGTH_MAX];
    std::jmp_buf jump;
};

void jpegError(j_common_ptr common)
{
    JpegSession* session = reinterpret_cast<JpegSession*>(common->err);
    common->err->format_message(common, session->message);
    std::longjmp(session->jump, 1);
}

// Warnings (corrupt entropy data, stray bytes) decode as far as they go.
void jpegMessage(j_common_ptr, int) {}

void jpegInitSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means it
// ends early. The library's own memory source would invent an end marker and
// hand out a half-grey picture instead.
boolean jpegFill(j_decompress_ptr decompress)
{
    ERREXIT(decompress, JERR_INPUT_EOF);
    return FALSE;
}

void jpegSkip(j_decompress_ptr decompress, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = decompress->src;
    if (size_t(count) > source->bytes_in_buffer)
        ERREXIT(decompress, JERR_INPUT_EOF);
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void jpegTermSource(j_decompress_ptr) {}

bool jpegHeader(JpegSession& session, unsigned char const* bytes, size_t length)
{
    if (setjmp(session.jump) != 0)
        return false;
    jpeg_create_decompress(&session.decompress);
    session.source.next_input_byte = bytes;
    session.source.bytes_in_buffer = length;
    session.source.init_source = jpegInitSource;
    session.source.fill_input_buffer = jpegFill;
    session.source.skip_input_data = jpegSkip;
    session.source.resync_to_restart = jpeg_resync_to_restart;
    session.source.term_source = jpegTermSource;
    session.decompress.src = &session.source;
    if (jpeg_read_header(&session.decompress, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(session.message, sizeof session.message, "the file holds tables but no picture");
        return false;
    }
    // Four-channel files are CMYK (or YCCK, which the library turns into CMYK).
    J_COLOR_SPACE const space = session.decompress.jpeg_color_space;
    session.decompress.out_color_space = space == JCS_CMYK || space == JCS_YCCK ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

bool jpegRows(JpegSession& session, unsigned char* pixels)
{
    if (setjmp(session.jump) != 0)
        return false;
    jpeg_decompress_struct& decompress = session.decompress;
    jpeg_start_decompress(&decompress);
    if (decompress.output_components != 4) {
        std::snprintf(session.message, sizeof session.message, "%d colour channels cannot be shown",
                      decompress.output_components);
        return false;
    }
    size_t const rowBytes = size_t(decompress.output_width) * 4;
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW row = pixels + size_t(decompress.output_scanline) * rowBytes;
        jpeg_read_scanlines(&decompress, &row, 1);
    }
    jpeg_finish_decompress(&decompress);
    return true;
}

// CMYK as such files store it (inverted, as the common editors write it):
// each colour is its channel scaled by K.
void cmykToRgba(unsigned char* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        unsigned const k = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>((p[c] * k + 127) / 255);
        p[3] = 255;
    }
}

} // namespace

void ImageDecoder::FreeBlock::operator()(void* block) const { std::free(block); }

ImageDecoder::ImageDecoder(unsigned maxSide) : mMaxSide(maxSide) {}

bool ImageDecoder::decode(unsigned char const* bytes, size_t length)
{
    mPixels.reset();
    mWidth = 0;
    mHeight = 0;
    mReason.clear();
    if (bytes == nullptr || length == 0) {
        refuse("the file is empty");
        return false;
    }
    static unsigned char const JPEG_START[] = {0xFF, 0xD8, 0xFF};
    if (length >= 8 && png_sig_cmp(bytes, 0, 8) == 0)
        return decodePng(bytes, length);
    if (length >= sizeof JPEG_START && std::memcmp(bytes, JPEG_START, sizeof JPEG_START) == 0)
        return decodeJpeg(bytes, length);
    refuse("neither a PNG nor a JPEG file");
    return false;
}

bool ImageDecoder::decodePng(unsigned char const* bytes, size_t length)
{
    PngSession session = {};
    session.bytes = bytes;
    session.length = length;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        refuse("PNG: no memory for the decoder");
        return false;
    }
    bool ok = pngHeader(session, png, info);
    if (ok)
        ok = acceptSize(png_get_image_width(png, info), png_get_image_height(png, info));
    if (ok && png_get_rowbytes(png, info) != size_t(mWidth) * 4) {
        std::snprintf(session.message, sizeof session.message, "the rows do not come out as RGBA");
        ok = false;
    }
    ok = ok && allocate();
    std::unique_ptr<png_bytep, FreeBlock> rows;
    if (ok) {
        rows.reset(static_cast<png_bytepp>(std::malloc(size_t(mHeight) * sizeof(png_bytep))));
        if (rows == nullptr) {
            refuse("not enough memory for the picture's rows");
            ok = false;
        }
    }
    if (ok) {
        for (int y = 0; y < mHeight; ++y)
            rows.get()[y] = mPixels.get() + size_t(y) * size_t(mWidth) * 4;
        ok = pngRows(session, png, rows.get());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok && mReason.empty())
        refuse(std::string("PNG: ") + session.message);
    return ok;
}

bool ImageDecoder::decodeJpeg(unsigned char const* bytes, size_t length)
{
    JpegSession session = {};
    session.decompress.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = jpegError;
    session.errors.emit_message = jpegMessage;
    bool ok = jpegHeader(session, bytes, length);
    if (ok)
        ok = acceptSize(session.decompress.image_width, session.decompress.image_height);
    ok = ok && allocate();
    if (ok)
        ok = jpegRows(session, mPixels.get());
    bool const cmyk = session.decompress.out_color_space == JCS_CMYK;
    jpeg_destroy_decompress(&session.decompress);
    if (!ok) {
        if (mReason.empty())
            refuse(std::string("JPEG: ") + session.message);
        return false;
    }
    if (cmyk)
        cmykToRgba(mPixels.get(), size_t(mWidth) * size_t(mHeight));
    return true;
}

bool ImageDecoder::acceptSize(unsigned long width, unsigned long height)
{
    if (width == 0 || height == 0) {
        refuse("the picture has no pixels");
        return false;
    }
    // Checked before rounding, so the rounding cannot overflow.
    bool const fits = width <= mMaxSide && height <= mMaxSide && nextPowerOfTwo(unsigned(width)) <= mMaxSide
                      && nextPowerOfTwo(unsigned(height)) <= mMaxSide;
    if (!fits) {
        refuse("the declared size " + std::to_string(width) + " x " + std::to_string(height)
               + " does not fit a texture of at most " + std::to_string(mMaxSide) + " texels a side");
        return false;
    }
    mWidth = int(width);
    mHeight = int(height);
    return true;
}

bool ImageDecoder::allocate()
{
    mPixels.reset(static_cast<unsigned char*>(std::malloc(size_t(mWidth) * size_t(mHeight) * 4)));
    if (mPixels == nullptr) {
        refuse("not enough memory for " + std::to_string(mWidth) + " x " + std::to_string(mHeight) + " pixels");
        return false;
    }
    return true;
}

void ImageDecoder::refuse(std::string const& reason)
{
    mPixels.reset();
    mWidth = 0;
    mHeight = 0;
    mReason = reason;
}

} // namespace Tavrin
