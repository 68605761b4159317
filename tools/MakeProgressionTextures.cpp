// Draws the progression screens' pictures: the tube segment, the door and its
// frame and the lock keeper (the atlas progression.imagelist names), the level
// packs' tiles, frames and locked look (the tiles, frame and bubbles also in
// the atlas world_select_atlas.imagelist names), the strip's slider, a
// transparent picture and the two bubbles of a locked tile.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Canvas;

// One piece of pipe: dark walls, a lighter middle and a rivet band at the top.
Canvas drawTubeSegment()
{
    Canvas picture(128, 64);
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
Canvas drawDoor(int gap)
{
    Canvas picture(64, 64);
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

Canvas drawDoorFrame()
{
    Canvas picture(64, 64);
    picture.fill(0, 0, 64, 6, 90, 90, 100);
    picture.fill(0, 0, 6, 64, 90, 90, 100);
    picture.fill(58, 0, 6, 64, 90, 90, 100);
    return picture;
}

// The lock keeper: a round body in an apron, a head with a cap, and a key.
Canvas drawKeeperBody()
{
    Canvas picture(64, 64);
    picture.disc(32.0f, 36.0f, 26.0f, 70, 70, 140);
    picture.fill(20, 30, 24, 30, 150, 110, 70);
    return picture;
}

Canvas drawKeeperHead()
{
    Canvas picture(64, 64);
    picture.disc(32.0f, 38.0f, 20.0f, 240, 200, 170);
    picture.fill(10, 10, 44, 14, 60, 60, 60);
    picture.disc(25.0f, 38.0f, 3.0f, 30, 30, 40);
    picture.disc(39.0f, 38.0f, 3.0f, 30, 30, 40);
    return picture;
}

Canvas drawKey()
{
    Canvas picture(64, 64);
    picture.disc(16.0f, 32.0f, 12.0f, 230, 200, 70);
    picture.disc(16.0f, 32.0f, 5.0f, 0, 0, 0, 0);
    picture.fill(26, 28, 34, 8, 230, 200, 70);
    picture.fill(48, 36, 6, 10, 230, 200, 70);
    return picture;
}

bool writeAtlas(std::string const& path, std::vector<Canvas> const& parts)
{
    int const cell = 64;
    Canvas atlas(256, 256);
    for (size_t i = 0; i < parts.size(); ++i)
        atlas.paste(parts[i], int(i % 4) * cell, int(i / 4) * cell);
    return atlas.save(path);
}

// A pack's tile: a light band at the top and one at the bottom under the
// dark title and subtitle, a ribbon of the pack's own colour under the top
// band, and between them a picture of the pack's place. The ribbon and the
// picture's colours tell the packs apart.
int const TILE = 128;
int const TITLE_BAND = 34;
int const SUBTITLE_BAND = 98;

Canvas tileBase(uint8_t r, uint8_t g, uint8_t b)
{
    Canvas picture(TILE, TILE);
    picture.fill(0, 0, TILE, TILE, 236, 228, 200);
    picture.fill(0, 28, TILE, TITLE_BAND - 28, r, g, b);
    picture.fill(0, SUBTITLE_BAND, TILE, 2, r, g, b);
    return picture;
}

// Chapter One, the drain depths: water runs down a shaft dug through the
// dirt into a drain's grate.
Canvas drawPackOne()
{
    Canvas picture = tileBase(60, 140, 200);
    picture.fill(0, TITLE_BAND, TILE, SUBTITLE_BAND - TITLE_BAND, 120, 80, 45);
    for (int i = 0; i < 40; ++i)
        picture.fill((i * 37) % TILE, TITLE_BAND + 2 + (i * 23) % 62, 3, 2, 95, 62, 35);
    picture.fill(0, TITLE_BAND, TILE, 8, 70, 150, 60);
    picture.fill(52, TITLE_BAND, 24, 56, 60, 140, 200);
    picture.fill(52, TITLE_BAND + 56, 64, 12, 60, 140, 200);
    picture.fill(54, TITLE_BAND, 4, 56, 150, 200, 240);
    picture.disc(64.0f, 46.0f, 5.0f, 150, 200, 240);
    picture.disc(60.0f, 62.0f, 4.0f, 150, 200, 240);
    picture.fill(100, TITLE_BAND + 52, 22, 20, 70, 70, 80);
    for (int x = 102; x < 122; x += 5)
        picture.fill(x, TITLE_BAND + 54, 2, 16, 30, 30, 36);
    return picture;
}

// Chapter Two, boiler row: a copper boiler on its fire, steam puffing from
// its spout.
Canvas drawPackTwo()
{
    Canvas picture = tileBase(200, 110, 40);
    picture.fill(0, TITLE_BAND, TILE, SUBTITLE_BAND - TITLE_BAND, 110, 60, 40);
    for (int y = TITLE_BAND; y < SUBTITLE_BAND; y += 8)
        for (int x = ((y / 8) % 2) * 10; x < TILE; x += 20)
            picture.fill(x, y, 18, 6, 140, 75, 48);
    picture.disc(56.0f, 68.0f, 24.0f, 215, 125, 55);
    picture.fill(32, 68, 48, 22, 215, 125, 55);
    picture.fill(32, 74, 48, 3, 160, 90, 40);
    picture.disc(48.0f, 58.0f, 6.0f, 250, 190, 120);
    picture.fill(80, 52, 14, 6, 170, 100, 45);
    picture.fill(36, 90, 40, 6, 255, 170, 40);
    picture.fill(44, 92, 24, 4, 255, 230, 120);
    picture.disc(100.0f, 46.0f, 9.0f, 240, 240, 245);
    picture.disc(110.0f, 38.0f, 7.0f, 240, 240, 245);
    picture.disc(94.0f, 38.0f, 6.0f, 225, 225, 235);
    return picture;
}

// Chapter Three, the sluice works: a gate with its wheel holds the water
// back; a thin run escapes below it.
Canvas drawPackThree()
{
    Canvas picture = tileBase(40, 150, 110);
    picture.fill(0, TITLE_BAND, TILE, SUBTITLE_BAND - TITLE_BAND, 150, 150, 145);
    picture.fill(0, 52, 58, SUBTITLE_BAND - 52, 50, 130, 190);
    picture.fill(0, 52, 58, 3, 140, 200, 240);
    picture.fill(70, 88, 58, SUBTITLE_BAND - 88, 50, 130, 190);
    picture.fill(58, 40, 12, SUBTITLE_BAND - 40, 110, 75, 40);
    for (int y = 44; y < SUBTITLE_BAND; y += 10)
        picture.fill(58, y, 12, 2, 80, 52, 28);
    picture.fill(54, 36, 4, SUBTITLE_BAND - 36, 60, 60, 66);
    picture.fill(70, 36, 4, SUBTITLE_BAND - 36, 60, 60, 66);
    picture.disc(64.0f, 38.0f, 11.0f, 70, 70, 78);
    picture.disc(64.0f, 38.0f, 8.0f, 150, 150, 145);
    picture.fill(63, 27, 2, 22, 70, 70, 78);
    picture.fill(53, 37, 22, 2, 70, 70, 78);
    picture.fill(70, 94, 24, 3, 140, 200, 240);
    return picture;
}

// The bonus garden's odd pipes: a twisted pipe drips black ooze into a
// dark pond among weeds.
Canvas drawPackBonus()
{
    Canvas picture = tileBase(120, 60, 170);
    picture.fill(0, TITLE_BAND, TILE, SUBTITLE_BAND - TITLE_BAND, 90, 60, 120);
    picture.fill(10, 40, 70, 10, 150, 150, 160);
    picture.fill(70, 40, 10, 30, 150, 150, 160);
    picture.fill(70, 60, 40, 10, 150, 150, 160);
    picture.fill(100, 60, 10, 16, 150, 150, 160);
    picture.fill(10, 42, 70, 2, 200, 200, 210);
    picture.disc(105.0f, 80.0f, 3.0f, 20, 16, 26);
    picture.fill(20, 86, 100, 12, 20, 16, 26);
    picture.disc(30.0f, 86.0f, 8.0f, 20, 16, 26);
    picture.disc(104.0f, 88.0f, 9.0f, 20, 16, 26);
    for (int x = 8; x < 28; x += 6)
        picture.fill(x, 72, 3, 26, 80, 160, 70);
    picture.fill(4, 52, 4, 46, 80, 160, 70);
    return picture;
}

// The secret cisterns: stone arches over a still, hidden pool.
Canvas drawPackSecret()
{
    Canvas picture = tileBase(30, 100, 110);
    picture.fill(0, TITLE_BAND, TILE, SUBTITLE_BAND - TITLE_BAND, 70, 74, 84);
    for (int arch = 0; arch < 3; ++arch) {
        float const cx = 22.0f + 42.0f * arch;
        picture.disc(cx, 58.0f, 16.0f, 20, 24, 34);
        picture.fill(int(cx) - 16, 58, 32, 30, 20, 24, 34);
    }
    picture.fill(0, 80, TILE, SUBTITLE_BAND - 80, 40, 120, 130);
    picture.fill(0, 80, TILE, 2, 120, 200, 200);
    picture.fill(14, 88, 16, 2, 120, 200, 200);
    picture.fill(70, 90, 22, 2, 120, 200, 200);
    return picture;
}

// The tile's frame: a border with a clear middle.
Canvas drawPackFrame()
{
    Canvas picture(128, 128);
    picture.fill(0, 0, 128, 8, 240, 220, 150);
    picture.fill(0, 120, 128, 8, 240, 220, 150);
    picture.fill(0, 0, 8, 128, 240, 220, 150);
    picture.fill(120, 0, 8, 128, 240, 220, 150);
    return picture;
}

// The locked look: grey bars that tile and scroll.
Canvas drawPackLocked()
{
    Canvas picture(64, 64);
    for (int y = 0; y < 64; ++y) {
        bool const light = (y / 8) % 2 == 0;
        picture.fill(0, y, 64, 1, light ? 110 : 80, light ? 110 : 80, light ? 120 : 90);
    }
    return picture;
}

// A round bubble with a rim.
Canvas drawBubble(uint8_t r, uint8_t g, uint8_t b)
{
    Canvas picture(64, 64);
    picture.disc(32.0f, 32.0f, 30.0f, 255, 255, 255, 220);
    picture.disc(32.0f, 32.0f, 26.0f, r, g, b, 220);
    picture.disc(22.0f, 20.0f, 6.0f, 255, 255, 255, 200);
    return picture;
}

Canvas drawSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    Canvas picture(w, h);
    picture.fill(0, 0, w, h, r, g, b, a);
    return picture;
}

} // namespace

// The world select's atlas: the five tiles, the frame and the two bubbles,
// where world_select_atlas.imagelist says they are. The tiles' edges lie under
// the frame; the frame and the bubbles have clear gutters round them, so that
// a filtered edge never picks up a neighbour's texels.
bool writeWorldSelectAtlas(std::string const& path)
{
    Canvas atlas(512, 512);
    atlas.paste(drawPackOne(), 0, 0);
    atlas.paste(drawPackTwo(), 128, 0);
    atlas.paste(drawPackThree(), 256, 0);
    atlas.paste(drawPackBonus(), 384, 0);
    atlas.paste(drawPackSecret(), 0, 132);
    atlas.paste(drawPackFrame(), 132, 132);
    atlas.paste(drawBubble(60, 150, 220), 264, 132);
    atlas.paste(drawBubble(240, 190, 50), 332, 132);
    return atlas.save(path);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = drawTubeSegment().save(folder + "ui_tube_segment.png") &&
              // The door is drawn as a screen sprite, top row first; the keeper by his
              // skeleton, which mirrors y on the screen and so draws a picture's
              // first row at its bottom: his parts are written bottom row first.
              writeAtlas(folder + "progression.png",
                         {drawDoor(0), drawDoor(8), drawDoor(18), drawDoor(30), drawDoorFrame(),
                          drawKeeperBody().upsideDown(), drawKeeperHead().upsideDown(), drawKey().upsideDown()}) &&
              writeWorldSelectAtlas(folder + "world_select_atlas.png") &&
              drawPackOne().save(folder + "pack_one.png") && drawPackTwo().save(folder + "pack_two.png") &&
              drawPackThree().save(folder + "pack_three.png") && drawPackBonus().save(folder + "pack_bonus.png") &&
              drawPackSecret().save(folder + "pack_secret.png") &&
              drawPackFrame().save(folder + "pack_frame.png") && drawPackLocked().save(folder + "pack_locked.png") &&
              drawSolid(4, 4, 0, 0, 0, 0).save(folder + "clear.png") &&
              drawBubble(60, 150, 220).save(folder + "Bubble_0.png") &&
              drawBubble(240, 190, 50).save(folder + "Bubble_1.png") &&
              drawSolid(64, 16, 40, 50, 70).save(folder + "ui_ws_slider_track.png") &&
              drawSolid(32, 32, 240, 200, 60).save(folder + "ui_ws_slider_handle.png");
    return ok ? 0 : 1;
}
