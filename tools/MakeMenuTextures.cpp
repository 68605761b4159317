// Draws the main menu's and the menu backdrop's pictures: the button frames in
// two distinct colours (normal and held), the logo per language, the loading
// bar, the backdrop's stripe pattern and its frame, the scene's brass faucet,
// its tree with the gnome's hollow, the two link badges, the atlases of the
// interface, the particles and the gnome, and the settings switches.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Canvas;

Canvas drawButton(uint8_t r, uint8_t g, uint8_t b)
{
    int const border = 2;
    Canvas picture(64, 32);
    picture.fill(0, 0, 64, 32, 255, 255, 255);
    picture.fill(border, border, 64 - 2 * border, 32 - 2 * border, r, g, b);
    return picture;
}

// Five-by-seven letters of the logo, one row a string.
char const* const LETTERS[][7] = {
    {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."}, // V
    {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}, // A
    {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}, // R
    {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}, // N
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}, // O
};

// The word "VARNO" in blocks of 8 pixels on a transparent ground, each letter
// with a dark outline, a drop shadow and a pale upper edge; the face keeps the
// language's colour.
Canvas drawLogo(uint8_t r, uint8_t g, uint8_t b)
{
    int const cell = 8;
    Canvas face(256, 64);
    for (int letter = 0; letter < 5; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (LETTERS[letter][row][column] == 'X')
                    face.fill(8 + letter * 50 + column * cell, 4 + row * cell, cell, cell, r, g, b);
    auto lit = [&face](int x, int y) {
        return x >= 0 && y >= 0 && x < face.width && y < face.height && face.rgba[(size_t(y) * face.width + x) * 4 + 3] != 0;
    };
    Canvas picture(256, 64);
    int const shadow = 3;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            if (lit(x, y)) {
                bool const topEdge = !lit(x, y - 2);
                if (topEdge)
                    picture.set(x, y, uint8_t(std::min(255, r + 60)), uint8_t(std::min(255, g + 60)),
                                uint8_t(std::min(255, b + 60)));
                else
                    picture.set(x, y, r, g, b);
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = lit(x + dx, y + dy);
            if (near)
                picture.set(x, y, 20, 30, 60);
            else if (lit(x - shadow, y - shadow))
                picture.set(x, y, 10, 20, 40, 150);
        }
    return picture;
}

// Diagonal stripes that tile seamlessly.
Canvas drawStripes()
{
    Canvas picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool const light = ((x + y) / 16) % 2 == 0;
            picture.set(x, y, light ? 70 : 40, light ? 110 : 70, light ? 170 : 120);
        }
    return picture;
}

Canvas drawFrame()
{
    Canvas picture(64, 64);
    picture.fill(0, 0, 64, 6, 20, 30, 50);
    picture.fill(0, 58, 64, 6, 20, 30, 50);
    return picture;
}

Canvas drawSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    Canvas picture(w, h);
    picture.fill(0, 0, w, h, r, g, b, a);
    return picture;
}

Canvas drawDisc(int size, uint8_t r, uint8_t g, uint8_t b)
{
    Canvas picture(size, size);
    float const radius = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float const dx = x + 0.5f - radius;
            float const dy = y + 0.5f - radius;
            if (dx * dx + dy * dy <= radius * radius)
                picture.set(x, y, r, g, b);
        }
    return picture;
}

// Soft-edged coverage of a disc at (cx, cy) for the texel at (x, y).
float discCover(int x, int y, float cx, float cy, float radius)
{
    float const d = TextureDrawing::distance(x + 0.5f, y + 0.5f, cx, cy);
    return std::max(0.0f, std::min(1.0f, radius - d + 0.5f));
}

// The whole gnome standing in a 64 by 64 frame: a pointed red hat, a pale
// face with dark eyes and a round nose, a white beard over a green coat.
Canvas drawWholeGnome()
{
    Canvas picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float const fx = x + 0.5f;
            float const fy = y + 0.5f;
            // Coat: a rounded bell below the beard.
            if (fy > 38.0f && std::fabs(fx - 32.0f) < 8.0f + (fy - 38.0f) * 0.35f)
                picture.set(x, y, fx < 32.0f ? 40 : 30, fx < 32.0f ? 130 : 105, fx < 32.0f ? 60 : 50);
            // Hat: a cone from the brim (row 22) to the tip (row 2), leaning right.
            float const hatRow = (22.0f - fy) / 20.0f;
            float const hatCentre = 32.0f + hatRow * 5.0f;
            if (fy >= 2.0f && fy <= 23.0f && std::fabs(fx - hatCentre) < 11.0f * (1.0f - hatRow) + 1.0f)
                picture.set(x, y, fx < hatCentre ? 215 : 180, fx < hatCentre ? 50 : 35, 45);
            // Face.
            if (discCover(x, y, 32.0f, 28.0f, 8.0f) > 0.5f && fy > 22.0f)
                picture.set(x, y, 245, 205, 170);
            // Beard: a wide drop from the cheeks down to row 46.
            if (fy > 29.0f && fy < 47.0f && std::fabs(fx - 32.0f) < 10.0f * (1.0f - (fy - 29.0f) / 22.0f) + 1.0f)
                picture.set(x, y, fx < 31.0f ? 250 : 225, fx < 31.0f ? 250 : 225, fx < 31.0f ? 245 : 220);
            // Nose and eyes.
            if (discCover(x, y, 32.0f, 29.5f, 2.5f) > 0.5f)
                picture.set(x, y, 230, 140, 120);
            if (discCover(x, y, 28.5f, 26.0f, 1.2f) > 0.5f || discCover(x, y, 35.5f, 26.0f, 1.2f) > 0.5f)
                picture.set(x, y, 30, 20, 20);
        }
    return picture;
}

// The gnome risen `shown` pixels out of its hole: its top part over the
// hole's dark mouth, with the near rim of earth in front.
Canvas drawGnome(int shown)
{
    Canvas const whole = drawWholeGnome();
    Canvas picture(64, 64);
    for (int y = 54; y < 64; ++y)
        for (int x = 4; x < 60; ++x)
            if (std::fabs(x + 0.5f - 32.0f) / 27.0f + std::fabs(y + 0.5f - 59.0f) / 5.0f <= 1.0f)
                picture.set(x, y, 45, 30, 20);
    int const top = 64 - shown;
    for (int y = top; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t const* t = &whole.rgba[(size_t(y - top) * 64 + x) * 4];
            if (t[3] != 0 && y < 60)
                picture.set(x, y, t[0], t[1], t[2], t[3]);
        }
    for (int y = 59; y < 64; ++y)
        for (int x = 4; x < 60; ++x) {
            float const dx = (x + 0.5f - 32.0f) / 28.0f;
            float const dy = (y + 0.5f - 59.0f) / 5.0f;
            if (dx * dx + dy * dy <= 1.0f)
                picture.set(x, y, 120, 85, 50);
        }
    return picture;
}

// Shade of polished brass across a tube, from its lit edge (0) to its far edge (1).
void brass(Canvas& picture, int x, int y, float across)
{
    float const light = 1.0f - std::fabs(across - 0.3f) * 1.3f;
    float const k = std::max(0.25f, std::min(1.0f, light));
    picture.set(x, y, uint8_t(120 + 130 * k), uint8_t(80 + 120 * k), uint8_t(20 + 80 * k));
}

// The scene's faucet: a wall plate at the left, a brass pipe that bends down
// into the spout at the lower right (where the water leaves, 0.8 across and
// near the bottom), and a red cross handle on its stem.
Canvas drawFaucet()
{
    int const size = 128;
    Canvas picture(size, size);
    // Wall plate.
    for (int y = 24; y < 76; ++y)
        for (int x = 2; x < 16; ++x)
            brass(picture, x, y, float(x - 2) / 14.0f);
    // Horizontal pipe.
    for (int y = 38; y < 60; ++y)
        for (int x = 14; x < 96; ++x)
            brass(picture, x, y, float(y - 38) / 22.0f);
    // The bend, a quarter ring from the pipe into the spout.
    for (int y = 38; y < 80; ++y)
        for (int x = 80; x < 118; ++x) {
            float const d = TextureDrawing::distance(x + 0.5f, y + 0.5f, 80.0f, 80.0f);
            if (x >= 80 && y <= 80 && d >= 20.0f && d <= 42.0f)
                brass(picture, x, y, (42.0f - d) / 22.0f);
        }
    // Spout, down to the mouth.
    for (int y = 80; y < 118; ++y)
        for (int x = 92; x < 114; ++x)
            brass(picture, x, y, float(x - 92) / 22.0f);
    for (int y = 116; y < 124; ++y)
        for (int x = 89; x < 117; ++x)
            brass(picture, x, y, float(x - 89) / 28.0f);
    for (int y = 122; y < 126; ++y)
        for (int x = 94; x < 112; ++x)
            picture.set(x, y, 40, 30, 20);
    // Stem and cross handle.
    for (int y = 18; y < 40; ++y)
        for (int x = 48; x < 60; ++x)
            brass(picture, x, y, float(x - 48) / 12.0f);
    for (int y = 8; y < 22; ++y)
        for (int x = 24; x < 84; ++x) {
            bool const knob = discCover(x, y, 28.0f, 15.0f, 7.0f) > 0.5f || discCover(x, y, 80.0f, 15.0f, 7.0f) > 0.5f;
            if (knob || (y >= 11 && y < 19))
                picture.set(x, y, y < 14 ? 235 : 190, y < 14 ? 70 : 40, y < 14 ? 60 : 40);
        }
    for (int y = 8; y < 22; ++y)
        for (int x = 48; x < 60; ++x)
            if (discCover(x, y, 54.0f, 15.0f, 5.0f) > 0.5f)
                picture.set(x, y, 250, 235, 200);
    return picture;
}

// The scene's tree: a trunk with two boughs under a canopy of overlapping
// leaf clusters, and the dark hollow the gnome peeps out of (half across,
// 0.72 down, where the gnome's tree place falls on the layout).
Canvas drawTree()
{
    int const size = 256;
    Canvas picture(size, size);
    struct Cluster {
        float x, y, radius;
    };
    Cluster const clusters[] = {{128, 70, 56}, {76, 96, 44}, {180, 96, 46}, {104, 44, 38},
                                {158, 42, 36}, {128, 116, 40}, {50, 120, 28}, {206, 124, 28}};
    // Trunk: wider at the root, bark streaks along it.
    for (int y = 96; y < size; ++y) {
        float const half = 16.0f + std::max(0.0f, float(y - 200)) * 0.5f;
        for (int x = 0; x < size; ++x) {
            float const dx = x + 0.5f - 128.0f;
            if (std::fabs(dx) > half)
                continue;
            bool const streak = (int(dx + 40.0f) / 6 + y / 40) % 3 == 0;
            float const shade = 0.75f + 0.25f * (1.0f - std::fabs(dx / half - (-0.3f)));
            uint8_t const base = streak ? 85 : 110;
            picture.set(x, y, uint8_t(base * shade), uint8_t(base * 0.66f * shade), uint8_t(base * 0.4f * shade));
        }
    }
    // Boughs.
    for (int t = 0; t < 60; ++t)
        for (int w = -5; w <= 5; ++w) {
            picture.set(128 - 18 - t, 150 - t + w, 100, 66, 40);
            picture.set(128 + 18 + t, 150 - t + w, 95, 62, 38);
        }
    // Canopy: dark rims, then the lit upper-left of each cluster.
    for (Cluster const& c : clusters)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (discCover(x, y, c.x, c.y, c.radius) > 0.5f)
                    picture.set(x, y, 30, 90, 40);
    for (Cluster const& c : clusters)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (discCover(x, y, c.x, c.y, c.radius - 4.0f) <= 0.5f)
                    continue;
                float const lit = TextureDrawing::distance(x + 0.5f, y + 0.5f, c.x - c.radius * 0.35f,
                                                           c.y - c.radius * 0.35f) / (c.radius * 1.3f);
                float const k = std::max(0.0f, std::min(1.0f, 1.0f - lit));
                picture.set(x, y, uint8_t(45 + 60 * k), uint8_t(120 + 70 * k), uint8_t(50 + 30 * k));
            }
    // The hollow: a dark oval with a lighter rim of worn bark.
    float const hx = 128.0f;
    float const hy = 0.72f * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float const dx = (x + 0.5f - hx) / 13.0f;
            float const dy = (y + 0.5f - hy) / 17.0f;
            float const d = dx * dx + dy * dy;
            if (d <= 1.0f)
                picture.set(x, y, 30, 18, 10);
            else if (d <= 1.5f)
                picture.set(x, y, 150, 110, 70);
        }
    return picture;
}

// A round link badge: a coloured disc with a white ring and, in white, a
// letter f of blocks (the page link) or a small bird (the short-message link).
Canvas drawLinkBadge(bool bird, uint8_t r, uint8_t g, uint8_t b)
{
    int const size = 64;
    Canvas picture(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float const d = TextureDrawing::distance(x + 0.5f, y + 0.5f, 32.0f, 32.0f);
            if (d <= 31.5f)
                picture.set(x, y, 255, 255, 255);
            if (d <= 28.0f) {
                float const k = 1.0f - 0.35f * (y / 64.0f);
                picture.set(x, y, uint8_t(r * k), uint8_t(g * k), uint8_t(b * k));
            }
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float const fx = x + 0.5f;
            float const fy = y + 0.5f;
            bool mark = false;
            if (bird) {
                bool const body = std::pow((fx - 30.0f) / 15.0f, 2.0f) + std::pow((fy - 36.0f) / 9.0f, 2.0f) <= 1.0f;
                bool const head = TextureDrawing::distance(fx, fy, 41.0f, 26.0f) <= 6.5f;
                bool const beak = fx >= 46.0f && fx <= 53.0f && std::fabs(fy - 26.0f) <= (53.0f - fx) * 0.35f;
                bool const wing = fy <= 34.0f && fy >= 20.0f && fx >= 18.0f && fx <= 34.0f &&
                                  (fx - 18.0f) >= (34.0f - fy) * 0.9f;
                bool const tail = fx >= 12.0f && fx < 18.0f && std::fabs(fy - 38.0f) <= (18.0f - fx) * 0.6f + 1.0f;
                mark = (body || head || beak || wing || tail) && TextureDrawing::distance(fx, fy, 42.5f, 25.0f) > 1.4f;
            } else {
                bool const stem = fx >= 28.0f && fx < 36.0f && fy >= 20.0f && fy < 50.0f;
                bool const hook = fy >= 14.0f && fy < 22.0f && fx >= 28.0f && fx < 44.0f;
                bool const bar = fy >= 28.0f && fy < 35.0f && fx >= 22.0f && fx < 42.0f;
                mark = stem || hook || bar;
            }
            if (mark && TextureDrawing::distance(fx, fy, 32.0f, 32.0f) <= 26.0f)
                picture.set(x, y, 255, 255, 255);
        }
    return picture;
}

// The settings switches: a rounded track with its knob at the right (on) or
// the left (off).
Canvas drawToggle(bool on)
{
    Canvas picture(64, 32);
    uint8_t const r = on ? 60 : 120;
    uint8_t const g = on ? 180 : 120;
    uint8_t const b = on ? 90 : 130;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            float const cx = x < 16 ? 16.0f : (x > 47 ? 47.0f : float(x));
            float const dx = x + 0.5f - cx;
            float const dy = y + 0.5f - 16.0f;
            if (dx * dx + dy * dy <= 16.0f * 16.0f)
                picture.set(x, y, r, g, b);
        }
    int const knob = on ? 47 : 16;
    for (int y = 0; y < 32; ++y)
        for (int x = knob - 13; x <= knob + 13; ++x) {
            float const dx = x + 0.5f - knob;
            float const dy = y + 0.5f - 16.0f;
            if (dx * dx + dy * dy <= 12.0f * 12.0f)
                picture.set(x, y, 245, 245, 240);
        }
    return picture;
}

bool writeAtlas(std::string const& folder, std::string const& name, std::vector<Canvas> const& parts)
{
    int const cell = 64;
    Canvas atlas(256, 256);
    for (size_t i = 0; i < parts.size(); ++i)
        atlas.paste(parts[i], int(i % 4) * cell, int(i / 4) * cell);
    return atlas.save(folder + "/" + name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool ok = drawButton(30, 120, 66).save(folder + "/ui_menu_button.png") &&
              drawButton(240, 120, 30).save(folder + "/ui_menu_button_hilight.png") &&
              // The French and Spanish logos the main menu looks for read
              // "VARNO" too, so they look as every other language's.
              drawLogo(250, 220, 60).save(folder + "/ui_logo.png") &&
              drawLogo(250, 220, 60).save(folder + "/ui_logo_fr.png") &&
              drawLogo(250, 220, 60).save(folder + "/ui_logo_es.png") &&
              drawSolid(64, 16, 30, 30, 40).save(folder + "/ui_progress_bg.png") &&
              drawSolid(64, 16, 250, 200, 40).save(folder + "/ui_progress_fill.png") &&
              drawStripes().save(folder + "/menu_backdrop_pattern.png") &&
              drawFrame().save(folder + "/menu_backdrop_frame.png") &&
              drawFaucet().save(folder + "/ui_faucet.png") && drawTree().save(folder + "/ui_tree.png") &&
              drawLinkBadge(false, 60, 90, 170).save(folder + "/ui_link_page.png") &&
              drawLinkBadge(false, 240, 120, 30).save(folder + "/ui_link_page_hilight.png") &&
              drawLinkBadge(true, 70, 160, 230).save(folder + "/ui_link_message.png") &&
              drawLinkBadge(true, 240, 120, 30).save(folder + "/ui_link_message_hilight.png") &&
              drawSolid(4, 4, 0, 0, 0, 0).save(folder + "/ui_clear.png");
    // Interface atlases: plain panels the menus frame their texts with.
    ok = ok && writeAtlas(folder, "ui_atlas.png", {drawSolid(64, 64, 20, 40, 90), drawSolid(64, 64, 230, 230, 240)});
    ok = ok && writeAtlas(folder, "ui_atlas_ingame.png", {drawSolid(64, 64, 60, 60, 60), drawSolid(64, 64, 200, 80, 40)});
    ok = ok && writeAtlas(folder, "particles.png", {drawDisc(64, 80, 170, 60), drawDisc(64, 90, 160, 250)});
    ok = ok && writeAtlas(folder, "menu_gnome.png",
                          {drawGnome(60), drawGnome(45), drawGnome(30), drawGnome(15), drawGnome(2)});
    ok = ok && drawToggle(true).save(folder + "/ui_toggle_on.png") &&
         drawToggle(false).save(folder + "/ui_toggle_off.png");
    return ok ? 0 : 1;
}
