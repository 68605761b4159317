// Draws the level select's pictures: the level buttons by stars earned (and
// held), the button of a level with no stars to earn, the locked button, the three calendars of dated levels (their atlas
// of idle and opening frames and the opened frame alone) and the four gift
// particles of an unlock burst.
#include "TextureDrawing.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Canvas;

// A round level button with one gold dot per star along its lower edge, or
// no dots (stars -1) for a level with no stars to earn; held, it is lighter.
Canvas drawLevelButton(int stars, bool held)
{
    Canvas picture(64, 64);
    uint8_t const shade = held ? 60 : 0;
    picture.disc(32, 32, 31, 20, 60, 110);
    picture.disc(32, 32, 27, uint8_t(50 + shade), uint8_t(120 + shade), uint8_t(190 + shade / 2));
    for (int s = 0; s < 3 && stars >= 0; ++s) {
        bool const earned = s < stars;
        picture.disc(18.0f + 14.0f * s, 52, 5, earned ? 250 : 40, earned ? 210 : 50, earned ? 40 : 70);
    }
    return picture;
}

// A grey button with a padlock.
Canvas drawLockedButton(bool held)
{
    Canvas picture(64, 64);
    uint8_t const grey = held ? 150 : 110;
    picture.disc(32, 32, 31, 50, 50, 60);
    picture.disc(32, 32, 27, grey, grey, uint8_t(grey + 10));
    picture.fill(22, 30, 20, 16, 60, 50, 40);
    picture.fill(25, 20, 4, 12, 60, 50, 40);
    picture.fill(35, 20, 4, 12, 60, 50, 40);
    picture.fill(25, 18, 14, 4, 60, 50, 40);
    return picture;
}

// Calendar frame: a page of the calendar's colour with a red header; the
// page lifts frame by frame while it opens (frames 1 to 4), and frame 4 shows
// the gift inside. Each calendar is a little shorter than the one before.
int calendarHeight(int kind)
{
    return 80 - 4 * kind;
}

Canvas drawCalendar(int kind, int frame)
{
    static uint8_t const colours[3][3] = {{240, 230, 200}, {200, 230, 240}, {230, 210, 240}};
    Canvas picture(64, calendarHeight(kind));
    uint8_t const* c = colours[kind];
    int const lift = frame * 6;
    picture.fill(4, 16, 56, calendarHeight(kind) - 20, c[0], c[1], c[2]);
    picture.fill(4, 4 - lift / 2, 56, 14, 200, 40, 40);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            picture.fill(10 + column * 12, 26 + row * 14, 8, 8, 120, 120, 130);
    if (frame >= 4)
        picture.disc(32, 46, 16, 250, 200, 40);
    // Idle frames nod: the second one draws the header a little lower.
    if (frame < 0)
        picture.fill(4, 18, 56, 4, 170, 30, 30);
    return picture;
}

Canvas drawGift(uint8_t r, uint8_t g, uint8_t b, bool ribbon)
{
    Canvas picture(16, 16);
    picture.fill(2, 2, 12, 12, r, g, b);
    if (ribbon) {
        picture.fill(7, 2, 2, 12, 250, 250, 250);
        picture.fill(2, 7, 12, 2, 250, 250, 250);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1] + std::string("/");
    bool ok = true;
    for (int stars = 0; stars <= 3; ++stars) {
        std::string const base = folder + "ui_lev_icon_" + std::to_string(stars) + "_gnomes";
        ok = ok && drawLevelButton(stars, false).save(base + ".png") &&
             drawLevelButton(stars, true).save(base + "_highlight.png");
    }
    ok = ok && drawLevelButton(-1, false).save(folder + "ui_lev_icon_starless.png") &&
         drawLevelButton(-1, true).save(folder + "ui_lev_icon_starless_highlight.png");
    ok = ok && drawLockedButton(false).save(folder + "ui_lev_icon_locked.png") &&
         drawLockedButton(true).save(folder + "ui_lev_icon_locked_highlight.png");

    // The calendars' atlas: one row of 64-pixel-wide frames per calendar, 80 apart, idle
    // frames a and b, then the opening frames 1 to 4.
    Canvas atlas(512, 256);
    for (int kind = 0; kind < 3; ++kind) {
        int const frames[] = {0, -1, 1, 2, 3, 4};
        for (int i = 0; i < 6; ++i)
            atlas.paste(drawCalendar(kind, frames[i]), i * 64, kind * 80);
        ok = ok && drawCalendar(kind, 4).save(folder + "calendar_0" + std::to_string(kind + 1) + "_4.png");
    }
    ok = ok && atlas.save(folder + "calendar_level_icons.png");

    ok = ok && drawGift(250, 210, 40, false).save(folder + "gift_particle_yellow_01.png") &&
         drawGift(250, 210, 40, true).save(folder + "gift_particle_yellow_02.png") &&
         drawGift(160, 70, 200, false).save(folder + "gift_particle_purple_01.png") &&
         drawGift(160, 70, 200, true).save(folder + "gift_particle_purple_02.png");
    return ok ? 0 : 1;
}
