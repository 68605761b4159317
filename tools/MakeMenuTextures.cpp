// Draws the main menu's and the menu backdrop's pictures: the button frames in
// two distinct colours (normal and held), the logo per language, the loading
// bar, the backdrop's stripe pattern and its frame, the scene's faucet and
// tree, the atlases of the interface, the particles and the gnome, and the
// settings switches.
#include "TextureDrawing.h"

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
        uint8_t* texel = &rgba[(size_t(y) * width + x) * 4];
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = a;
    }
    void fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, r, g, b, a);
    }
    // Copies another picture in at (x0, y0).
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

Picture drawButton(uint8_t r, uint8_t g, uint8_t b)
{
    int const border = 2;
    Picture picture(64, 32);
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

// The word "VARNO" in blocks of 8 pixels on a transparent ground.
Picture drawLogo(uint8_t r, uint8_t g, uint8_t b)
{
    int const cell = 8;
    Picture picture(256, 64);
    for (int letter = 0; letter < 5; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (LETTERS[letter][row][column] == 'X')
                    picture.fill(8 + letter * 50 + column * cell, 4 + row * cell, cell, cell, r, g, b);
    return picture;
}

// Diagonal stripes that tile seamlessly.
Picture drawStripes()
{
    Picture picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool const light = ((x + y) / 16) % 2 == 0;
            picture.set(x, y, light ? 70 : 40, light ? 110 : 70, light ? 170 : 120);
        }
    return picture;
}

Picture drawFrame()
{
    Picture picture(64, 64);
    picture.fill(0, 0, 64, 6, 20, 30, 50);
    picture.fill(0, 58, 64, 6, 20, 30, 50);
    return picture;
}

Picture drawSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    Picture picture(w, h);
    picture.fill(0, 0, w, h, r, g, b, a);
    return picture;
}

Picture drawDisc(int size, uint8_t r, uint8_t g, uint8_t b)
{
    Picture picture(size, size);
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

// The gnome at a given height above its hole: a red hat over a pale face.
Picture drawGnome(int shown)
{
    Picture picture(64, 64);
    int const top = 64 - shown;
    for (int y = top; y < 64; ++y) {
        int const row = y - top;
        int const half = row < 20 ? row / 2 + 2 : 14;
        bool const hat = row < 20;
        for (int x = 32 - half; x < 32 + half; ++x)
            picture.set(x, y, hat ? 200 : 240, hat ? 40 : 200, hat ? 40 : 170);
    }
    return picture;
}

// The settings switches: a rounded track with its knob at the right (on) or
// the left (off).
Picture drawToggle(bool on)
{
    Picture picture(64, 32);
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

bool writeAtlas(std::string const& folder, std::string const& name, std::vector<Picture> const& parts)
{
    int const cell = 64;
    Picture atlas(256, 256);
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
    bool ok = drawButton(40, 160, 90).save(folder + "/ui_menu_button.png") &&
              drawButton(240, 120, 30).save(folder + "/ui_menu_button_hilight.png") &&
              drawLogo(250, 220, 60).save(folder + "/ui_logo.png") &&
              drawLogo(90, 200, 250).save(folder + "/ui_logo_fr.png") &&
              drawLogo(240, 90, 60).save(folder + "/ui_logo_es.png") &&
              drawSolid(64, 16, 30, 30, 40).save(folder + "/ui_progress_bg.png") &&
              drawSolid(64, 16, 250, 200, 40).save(folder + "/ui_progress_fill.png") &&
              drawStripes().save(folder + "/menu_backdrop_pattern.png") &&
              drawFrame().save(folder + "/menu_backdrop_frame.png") &&
              drawSolid(64, 64, 150, 150, 160).save(folder + "/ui_faucet.png") &&
              drawSolid(64, 64, 40, 120, 50).save(folder + "/ui_tree.png") &&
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
