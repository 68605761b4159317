/*
 * Builds RGBA pictures in byte vectors, four bytes a texel with the top row first, and moves them
 * to and from PNG files. Colours come from a Picture function sampled at texel centres or from
 * shapes set on a Canvas, and both go through putTexel and savePng. AtlasSheet keeps state between
 * calls: add moves a cursor along the current row and records each rectangle, and save writes the
 * pixels and that list, so a picture must be added before save to appear.
 */
#include "TextureDrawing.h"

#include "platform/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace TextureDrawing {

// Does no bounds check: x must lie in 0..width - 1, since an x equal to width would land on the
// next row.
void putTexel(std::vector<uint8_t>& rgba, int width, int x, int y, Rgba c)
{
    uint8_t* texel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    texel[0] = c.r;
    texel[1] = c.g;
    texel[2] = c.b;
    texel[3] = c.a;
}

Canvas::Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

void Canvas::set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // This clipping lets fill, disc and paste pass coordinates outside the canvas on to putTexel's
    // unchecked index.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    putTexel(rgba, width, x, y, Rgba{r, g, b, a});
}

void Canvas::fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            set(x, y, r, g, b, a);
}

void Canvas::disc(float cx, float cy, float radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The half moves to the texel's centre. With centre (2, 2) and radius 1, texel (1, 1)
            // is at squared distance 0.5 and is set, while (0, 1) is at 2.5 and is not.
            float const dx = x + 0.5f - cx;
            float const dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius)
                set(x, y, r, g, b, a);
        }
}

void Canvas::paste(Canvas const& other, int x0, int y0)
{
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x) {
            uint8_t const* t = &other.rgba[(size_t(y) * size_t(other.width) + size_t(x)) * 4];
            set(x0 + x, y0 + y, t[0], t[1], t[2], t[3]);
        }
}

Canvas Canvas::upsideDown() const
{
    Canvas turned(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgba[size_t(y) * size_t(width) * 4], size_t(width) * 4,
                    &turned.rgba[size_t(height - 1 - y) * size_t(width) * 4]);
    return turned;
}

bool Canvas::save(std::string const& path) const { return savePng(path, width, height, rgba); }

float distance(float u, float v, float cu, float cv) { return std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv)); }

bool savePng(std::string const& path, int width, int height, std::vector<uint8_t> const& rgba)
{
    bool const saved = Ovtv::PngWriter::save(path.c_str(), width, height, rgba.data());
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return saved;
}

bool readPng(std::string const& path, int& width, int& height, std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which derives four bytes a texel from it.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot decode %s\n", path.c_str());
        png_image_free(&image);
        return false;
    }
    // Set only after decoding succeeds, so on failure the caller's width and height keep their old
    // values, though rgba may already be replaced.
    width = int(image.width);
    height = int(image.height);
    return true;
}

bool savePicture(std::string const& path, int width, int height, Picture const& picture)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            putTexel(rgba, width, x, y, picture((x + 0.5f) / width, (y + 0.5f) / height));
    return savePng(path, width, height, rgba);
}

bool saveTileSheet(std::string const& path, int tile, int columns, int rows, std::vector<Picture> const& tiles,
                   bool bottomRowFirst)
{
    int const width = tile * columns;
    int const height = tile * rows;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (size_t t = 0; t < tiles.size(); ++t) {
        // With 64-texel tiles and 4 columns, t = 5 starts at (64, 64). There must be no more than
        // columns * rows tiles, because putTexel does not check.
        int const x0 = int(t % size_t(columns)) * tile;
        int const y0 = int(t / size_t(columns)) * tile;
        // With bottomRowFirst and a 64-texel tile, row 0 samples v = 63.5 / 64 and row 63 samples
        // v = 0.5 / 64.
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
                putTexel(rgba, width, x0 + x, y0 + y,
                         tiles[t]((x + 0.5f) / tile, (bottomRowFirst ? tile - y - 0.5f : y + 0.5f) / tile));
    }
    return savePng(path, width, height, rgba);
}

AtlasSheet::AtlasSheet(int width, int height)
    : mWidth(width), mHeight(height), mRgba(size_t(width) * size_t(height) * 4, 0)
{
}

bool AtlasSheet::add(std::string const& name, int width, int height, std::vector<uint8_t> const& rgba)
{
    // The 2 is the border on both sides. On a sheet 256 wide, pictures 62 wide take 64 each: the
    // fourth ends exactly at 256 and fits, the fifth wraps.
    if (mCursorX + width + 2 > mWidth) {
        mCursorX = 0;
        mCursorY += mRowHeight;
        mRowHeight = 0;
    }
    // Tested again after the wrap, for a picture wider than the sheet or no height left. A byte
    // count that disagrees with width and height is refused with the same message.
    if (mCursorX + width + 2 > mWidth || mCursorY + height + 2 > mHeight
        || rgba.size() != size_t(width) * size_t(height) * 4) {
        std::fprintf(stderr, "%s does not fit on the sheet\n", name.c_str());
        return false;
    }
    int const left = mCursorX + 1;
    int const top = mCursorY + 1;
    // Runs one texel past each side; clamping sx and sy to the nearest edge texel fills the
    // border, corners included.
    for (int y = -1; y <= height; ++y) {
        for (int x = -1; x <= width; ++x) {
            int const sx = x < 0 ? 0 : (x >= width ? width - 1 : x);
            int const sy = y < 0 ? 0 : (y >= height ? height - 1 : y);
            size_t const from = (size_t(sy) * size_t(width) + size_t(sx)) * 4;
            putTexel(mRgba, mWidth, left + x, top + y, Rgba{rgba[from], rgba[from + 1], rgba[from + 2], rgba[from + 3]});
        }
    }
    mPlaced.push_back(Placed{name, left, top, width, height});
    mCursorX += width + 2;
    mRowHeight = height + 2 > mRowHeight ? height + 2 : mRowHeight;
    return true;
}

bool AtlasSheet::addFile(std::string const& folder, std::string const& name)
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    return readPng(folder + name, width, height, rgba) && add(name, width, height, rgba);
}

bool AtlasSheet::save(std::string const& folder, std::string const& sheetName, std::string const& listName) const
{
    if (!savePng(folder + sheetName, mWidth, mHeight, mRgba))
        return false;
    std::ofstream list(folder + listName, std::ios::trunc);
    list << "<ImageList file=\"/Varno/Textures/" << sheetName << "\" imgSize=\"" << mWidth << " " << mHeight
         << "\" textureBasePath=\"/Varno/Textures/\">\n";
    for (Placed const& picture : mPlaced)
        list << "    <Image name=\"" << picture.name << "\" rect=\"" << picture.x << " " << picture.y << " "
             << picture.width << " " << picture.height << "\" offset=\"0 0\"/>\n";
    list << "</ImageList>\n";
    // A stream's failed state sticks, so this one check also covers a list that could not be
    // opened.
    if (!list)
        std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), listName.c_str());
    return bool(list);
}

} // namespace TextureDrawing
