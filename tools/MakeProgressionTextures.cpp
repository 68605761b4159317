// Draws the progression screens' pictures: the tube segment, the door and its
// frame and the lock keeper (the atlas progression.imagelist names), the level
// packs' tiles, frames and locked look, the strip's slider, the header buttons,
// a transparent picture and the two bubbles of a locked tile.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> rgba;

    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}

    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        TextureDrawing::putTexel(rgba, width, x, y, TextureDrawing::Rgba{r, g, b, a});
    }
    void fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, r, g, b, a);
    }
    void disc(float cx, float cy, float radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float const dx = x + 0.5f - cx;
                float const dy = y + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius)
                    set(x, y, r, g, b, a);
            }
    }
    void paste(Picture const& other, int x0, int y0)
    {
        for (int y = 0; y < other.height; ++y)
            for (int x = 0; x < other.width; ++x) {
                uint8_t const* t = &other.rgba[(size_t(y) * other.width + x) * 4];
                set(x0 + x, y0 + y, t[0], t[1], t[2], t[3]);
            }
    }
    bool save(std::string const& path) const { return TextureDrawing::savePng(path, width, height, rgba); }
};

// One piece of pipe: dark walls, a lighter middle and a rivet band at the top.
Picture drawTubeSegment()
{
    Picture picture(128, 64);
    for (int x = 0; x < 128; ++x) {
        float const across = std::fabs(x + 0.5f - 64.0f) / 64.0f;
        uint8_t const shade = uint8_t(150.0f - 90.0f * across * across);
        picture.fill(x, 0, 1, 64, uint8_t(shade / 3), uint8_t(shade * 2 / 3), shade);
    }
    picture.fill(0, 0, 128, 6, 30, 50, 70);
    for (int x = 8; x < 128; x += 16)
        picture.disc(float(x), 3.0f, 2.0f, 200, 200, 190);
    return picture;
}

// The door closed and opening: two leaves that part from the middle.
Picture drawDoor(int gap)
{
    Picture picture(64, 64);
    int const leaf = 32 - gap;
    picture.fill(0, 0, leaf, 64, 120, 80, 40);
    picture.fill(64 - leaf, 0, leaf, 64, 120, 80, 40);
    picture.fill(leaf, 0, 64 - 2 * leaf, 64, 10, 10, 20);
    if (leaf > 4) {
        picture.disc(float(leaf) - 4.0f, 34.0f, 2.5f, 230, 200, 70);
        picture.disc(float(64 - leaf) + 4.0f, 34.0f, 2.5f, 230, 200, 70);
    }
    return picture;
}

Picture drawDoorFrame()
{
    Picture picture(64, 64);
    picture.fill(0, 0, 64, 6, 90, 90, 100);
    picture.fill(0, 0, 6, 64, 90, 90, 100);
    picture.fill(58, 0, 6, 64, 90, 90, 100);
    return picture;
}

// The lock keeper: a round body in an apron, a head with a cap, and a key.
Picture drawKeeperBody()
{
    Picture picture(64, 64);
    picture.disc(32.0f, 36.0f, 26.0f, 70, 70, 140);
    picture.fill(20, 30, 24, 30, 150, 110, 70);
    return picture;
}

Picture drawKeeperHead()
{
    Picture picture(64, 64);
    picture.disc(32.0f, 38.0f, 20.0f, 240, 200, 170);
    picture.fill(10, 10, 44, 14, 60, 60, 60);
    picture.disc(25.0f, 38.0f, 3.0f, 30, 30, 40);
    picture.disc(39.0f, 38.0f, 3.0f, 30, 30, 40);
    return picture;
}

Picture drawKey()
{
    Picture picture(64, 64);
    picture.disc(16.0f, 32.0f, 12.0f, 230, 200, 70);
    picture.disc(16.0f, 32.0f, 5.0f, 0, 0, 0, 0);
    picture.fill(26, 28, 34, 8, 230, 200, 70);
    picture.fill(48, 36, 6, 10, 230, 200, 70);
    return picture;
}

bool writeAtlas(std::string const& path, std::vector<Picture> const& parts)
{
    int const cell = 64;
    Picture atlas(256, 256);
    for (size_t i = 0; i < parts.size(); ++i)
        atlas.paste(parts[i], int(i % 4) * cell, int(i / 4) * cell);
    return atlas.save(path);
}

// A pack's tile: its own colour with a lighter band, so packs tell apart.
Picture drawPackTile(uint8_t r, uint8_t g, uint8_t b)
{
    Picture picture(128, 128);
    picture.fill(0, 0, 128, 128, r, g, b);
    picture.fill(0, 84, 128, 20, uint8_t(r / 2 + 120), uint8_t(g / 2 + 120), uint8_t(b / 2 + 120));
    return picture;
}

// The tile's frame: a border with a clear middle.
Picture drawPackFrame()
{
    Picture picture(128, 128);
    picture.fill(0, 0, 128, 8, 240, 220, 150);
    picture.fill(0, 120, 128, 8, 240, 220, 150);
    picture.fill(0, 0, 8, 128, 240, 220, 150);
    picture.fill(120, 0, 8, 128, 240, 220, 150);
    return picture;
}

// The locked look: grey bars that tile and scroll.
Picture drawPackLocked()
{
    Picture picture(64, 64);
    for (int y = 0; y < 64; ++y) {
        bool const light = (y / 8) % 2 == 0;
        picture.fill(0, y, 64, 1, light ? 110 : 80, light ? 110 : 80, light ? 120 : 90);
    }
    return picture;
}

// A round bubble with a rim.
Picture drawBubble(uint8_t r, uint8_t g, uint8_t b)
{
    Picture picture(64, 64);
    picture.disc(32.0f, 32.0f, 30.0f, 255, 255, 255, 220);
    picture.disc(32.0f, 32.0f, 26.0f, r, g, b, 220);
    picture.disc(22.0f, 20.0f, 6.0f, 255, 255, 255, 200);
    return picture;
}

Picture drawSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    Picture picture(w, h);
    picture.fill(0, 0, w, h, r, g, b, a);
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = drawTubeSegment().save(folder + "ui_tube_segment.png") &&
              writeAtlas(folder + "progression.png",
                         {drawDoor(0), drawDoor(8), drawDoor(18), drawDoor(30), drawDoorFrame(), drawKeeperBody(),
                          drawKeeperHead(), drawKey()}) &&
              drawPackTile(60, 140, 200).save(folder + "pack_one.png") &&
              drawPackTile(200, 110, 40).save(folder + "pack_two.png") &&
              drawPackTile(120, 60, 170).save(folder + "pack_bonus.png") &&
              drawPackTile(40, 150, 110).save(folder + "pack_three.png") &&
              drawPackFrame().save(folder + "pack_frame.png") && drawPackLocked().save(folder + "pack_locked.png") &&
              drawSolid(4, 4, 0, 0, 0, 0).save(folder + "clear.png") &&
              drawBubble(60, 150, 220).save(folder + "Bubble_0.png") &&
              drawBubble(240, 190, 50).save(folder + "Bubble_1.png") &&
              drawSolid(64, 16, 40, 50, 70).save(folder + "ui_ws_slider_track.png") &&
              drawSolid(32, 32, 240, 200, 60).save(folder + "ui_ws_slider_handle.png");
    return ok ? 0 : 1;
}
