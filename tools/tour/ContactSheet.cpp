// The contact sheet: thumbnails of the saved frames with their names.
#include "ContactSheet.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace Tour {

namespace {

int const kGap = 8;
// Seven font rows at two pixels each make 14; of the other 6, composeSheet leaves 4 above the text
// and 2 below.
int const kLabel = 7 * 2 + 6;
// Five font columns and one blank, in font bits; writeLabel doubles it, so a character advances 12
// pixels.
int const kGlyph = 6;

// A 5 x 7 font for names: each glyph is seven rows of five bits, high bit left.
struct Glyph {
    char c;
    uint8_t rows[7];
};
// Letters are stored in lower case only; glyphOf folds capitals onto them.
Glyph const kFont[] = {
    {'a', {0x00, 0x00, 0x0e, 0x01, 0x0f, 0x11, 0x0f}}, {'b', {0x10, 0x10, 0x1e, 0x11, 0x11, 0x11, 0x1e}},
    {'c', {0x00, 0x00, 0x0e, 0x10, 0x10, 0x11, 0x0e}}, {'d', {0x01, 0x01, 0x0f, 0x11, 0x11, 0x11, 0x0f}},
    {'e', {0x00, 0x00, 0x0e, 0x11, 0x1f, 0x10, 0x0e}}, {'f', {0x06, 0x09, 0x08, 0x1c, 0x08, 0x08, 0x08}},
    {'g', {0x00, 0x0f, 0x11, 0x11, 0x0f, 0x01, 0x0e}}, {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0c, 0x04, 0x04, 0x04, 0x0e}}, {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0c}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}}, {'l', {0x0c, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'m', {0x00, 0x00, 0x1a, 0x15, 0x15, 0x11, 0x11}}, {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0e, 0x11, 0x11, 0x11, 0x0e}}, {'p', {0x00, 0x00, 0x1e, 0x11, 0x1e, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0d, 0x13, 0x0f, 0x01, 0x01}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0e, 0x10, 0x0e, 0x01, 0x1e}}, {'t', {0x08, 0x08, 0x1c, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0d}}, {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0a, 0x04}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0a}}, {'x', {0x00, 0x00, 0x11, 0x0a, 0x04, 0x0a, 0x11}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0f, 0x01, 0x0e}}, {'z', {0x00, 0x00, 0x1f, 0x02, 0x04, 0x08, 0x1f}},
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f}}, {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
};

// Returns a pointer into the static table, or null for a character the font lacks, which callers
// must test.
Glyph const* glyphOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    for (Glyph const& glyph : kFont)
        if (glyph.c == c)
            return &glyph;
    return nullptr;
}

// Stores an opaque pixel and drops one outside the sheet, so a long label is cut at the sheet's
// edge.
void put(Picture& sheet, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height)
        return;
    uint8_t* p = &sheet.rgba[(size_t(y) * sheet.width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// Each font bit a 2 x 2 block, so a name reads at a glance.
void writeLabel(Picture& sheet, int left, int top, std::string const& text)
{
    int x = left;
    for (char c : text) {
        // The bit tested starts at 0x10 for the left column and moves right; d counts 0 to 3 over
        // the 2 x 2 block, d % 2 across and d / 2 down. A character without a glyph draws nothing
        // but still takes its width.
        if (Glyph const* glyph = glyphOf(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph->rows[row] & (0x10 >> col))
                        for (int d = 0; d < 4; ++d)
                            put(sheet, x + col * 2 + d % 2, top + row * 2 + d / 2, 235, 235, 220);
        x += kGlyph * 2;
    }
}

} // namespace

// Must keep the same advance as writeLabel. Three characters give 36, the blank column after the
// last one included.
int labelWidth(std::string const& text) { return int(text.size()) * kGlyph * 2; }

Picture readPng(std::string const& path)
{
    Picture picture;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    // Filled in only after a full decode, so the failing returns above hand back width 0, which
    // composeSheet and the tour's main take as a missing picture.
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.swap(rgba);
    return picture;
}

// The picture's rgba must hold width * height * 4 bytes, because libpng is given only the pointer
// and derives the length from the dimensions and format.
bool writePng(std::string const& path, Picture const& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "screen_tour: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

Picture composeSheet(std::vector<std::pair<std::string, Picture>> const& shots, int columns, int shrink)
{
    // Tiles are sized for a 1280 x 720 screen whatever the shots measure, so a shot of another
    // shape is stretched. With shrink 4 a tile is 320 x 180. Both shrink and columns must be above
    // zero, as they divide.
    int tileWidth = 1280 / shrink;
    int tileHeight = 720 / shrink;
    // Rounds up so a part-filled last row gets its space: 7 shots in 5 columns give (7 + 4) / 5 =
    // 2 rows.
    int const rows = (int(shots.size()) + columns - 1) / columns;
    Picture sheet;
    sheet.width = kGap + columns * (tileWidth + kGap);
    sheet.height = kGap + rows * (tileHeight + kLabel + kGap);
    sheet.rgba.assign(size_t(sheet.width) * sheet.height * 4, 0);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            put(sheet, x, y, 28, 28, 34);

    for (size_t i = 0; i < shots.size(); ++i) {
        // With 320 x 180 tiles in 5 columns, shot 6 is in column 1 of row 1, so left is 8 + 328 =
        // 336 and top is 8 + 208 = 216.
        int const left = kGap + int(i % columns) * (tileWidth + kGap);
        int const top = kGap + int(i / columns) * (tileHeight + kLabel + kGap);
        Picture const& shot = shots[i].second;
        for (int y = 0; y < tileHeight; ++y)
            for (int x = 0; x < tileWidth; ++x) {
                // Tested before the averaging, because an empty picture has no bytes to read.
                if (shot.width == 0) {
                    put(sheet, left + x, top + y, 150, 20, 20);
                    continue;
                }
                unsigned sum[3] = {0, 0, 0};
                unsigned count = 0;
                // Averages the block of source pixels that falls on this tile pixel. From 1280 x
                // 720 to 320 x 180, x = 10 reads columns 40 to 43, and 16 pixels are summed in
                // all. Using the next pixel's start as the end leaves no gap or overlap between
                // blocks.
                for (int sy = y * shot.height / tileHeight; sy < (y + 1) * shot.height / tileHeight; ++sy)
                    for (int sx = x * shot.width / tileWidth; sx < (x + 1) * shot.width / tileWidth; ++sx) {
                        uint8_t const* p = &shot.rgba[(size_t(sy) * shot.width + sx) * 4];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c];
                        ++count;
                    }
                // A shot smaller than its tile gives some pixels an empty block; they keep the
                // sheet's background, and the division by zero is avoided.
                if (count > 0)
                    put(sheet, left + x, top + y, uint8_t(sum[0] / count), uint8_t(sum[1] / count),
                        uint8_t(sum[2] / count));
            }
        writeLabel(sheet, left, top + tileHeight + 4, shots[i].first);
    }
    return sheet;
}

} // namespace Tour
