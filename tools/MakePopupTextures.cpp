// Draws the results pop-up's pictures: the earned star and its empty slot, the
// panel the hero stands on and the secret and bonus levels' panels, the tube
// wall that scrolls behind it, the tube rings that pass and the tube itself,
// the perch, the buttons, the like button, the collectibles' icons (a pebble,
// a shell, a gear) and the signs of a find (chests), and the atlases of the
// bonus results' villain (vilm.png) and balloon (puffwicke.png) where their
// imagelists say. The pictures the secret level's results pop-up and pause
// menu name are also gathered on the sheet ui_mystery_atlas.png with its
// atlas, which the main menu loads at start-up; those other tools draw are
// read back from their files.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using TextureDrawing::distance;
using TextureDrawing::Rgba;

Rgba const CLEAR{0, 0, 0, 0};
Rgba const GOLD{250, 204, 60, 255};
Rgba const GOLD_EDGE{196, 140, 30, 255};
Rgba const SLOT{70, 80, 96, 255};
Rgba const SLOT_EDGE{130, 140, 156, 255};
Rgba const WOOD{222, 184, 135, 255};
Rgba const WOOD_DARK{170, 128, 84, 255};
Rgba const WOOD_EDGE{86, 54, 30, 255};
Rgba const TUBE{92, 150, 170, 255};
Rgba const TUBE_RIB{70, 120, 140, 255};
Rgba const TUBE_SHINE{150, 200, 214, 255};
Rgba const TUBE_WALL{38, 66, 80, 255};
Rgba const TUBE_WALL_RIB{28, 50, 62, 255};
Rgba const LIKE{60, 110, 200, 255};
Rgba const WHITE{255, 255, 255, 255};
Rgba const CLOAK{96, 46, 120, 255};
Rgba const CLOAK_TRIM{200, 170, 60, 255};
Rgba const VILM_SKIN{176, 210, 150, 255};
Rgba const VILM_EYE{200, 30, 30, 255};
Rgba const HAT{28, 24, 34, 255};
Rgba const HAT_BAND{150, 30, 40, 255};
Rgba const BOOT{50, 36, 40, 255};
Rgba const BALLOON{236, 84, 70, 255};
Rgba const BALLOON_SHINE{252, 170, 160, 255};
Rgba const BALLOON_FACE{90, 30, 30, 255};
Rgba const KNOT{190, 60, 50, 255};
Rgba const SECRET{176, 160, 214, 255};
Rgba const SECRET_RIM{196, 180, 230, 255};
Rgba const BONUS{130, 200, 130, 255};
Rgba const BONUS_RIM{190, 230, 170, 255};
Rgba const BUTTON{40, 120, 190, 255};
Rgba const BUTTON_EDGE{20, 70, 120, 255};
Rgba const BUTTON_HILIGHT{90, 170, 240, 255};
Rgba const PEBBLE{150, 150, 146, 255};
Rgba const PEBBLE_EDGE{100, 100, 98, 255};
Rgba const PEBBLE_SHINE{210, 210, 204, 255};
Rgba const SHELL{248, 200, 176, 255};
Rgba const SHELL_EDGE{200, 130, 110, 255};
Rgba const GEAR{170, 176, 186, 255};
Rgba const GEAR_EDGE{100, 106, 118, 255};

// Paints each texel from (u, v), both 0..1 across and down the picture's own rectangle.
typedef std::function<Rgba(float, float)> Paint;

class Canvas {
public:
    Canvas(int width, int height) : mWidth(width), mHeight(height), mRgba(size_t(width) * height * 4, 0) {}

    // flipRows: the rectangle's first texel row is its bottom (pictures of a y-up skeleton).
    void place(int x0, int y0, int w, int h, Paint const& paint, bool flipRows = false)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float const v = (y + 0.5f) / float(h);
                Rgba const c = paint((x + 0.5f) / float(w), flipRows ? 1.0f - v : v);
                TextureDrawing::putTexel(mRgba, mWidth, x0 + x, y0 + y, c);
            }
        }
    }

    void fill(Paint const& paint) { place(0, 0, mWidth, mHeight, paint); }

    bool save(std::string const& path) const { return TextureDrawing::savePng(path, mWidth, mHeight, mRgba); }
    bool addTo(TextureDrawing::AtlasSheet& sheet, std::string const& name) const
    {
        return sheet.add(name, mWidth, mHeight, mRgba);
    }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

float const kPi = 3.14159265f;

// How far inside a five-pointed star centred on the picture a point lies: above 1 is outside.
float starReach(float u, float v)
{
    float const x = u - 0.5f;
    float const y = v - 0.52f;
    float const r = std::sqrt(x * x + y * y);
    float const a = std::atan2(x, -y);
    // The outline's radius swings between the points (0.48) and the notches (0.2).
    float const sector = std::fmod(a + 2.0f * kPi + kPi / 5.0f, 2.0f * kPi / 5.0f) - kPi / 5.0f;
    float const t = std::fabs(sector) / (kPi / 5.0f);
    float const edge = 0.48f * (1.0f - t) + 0.2f * t;
    return r / edge;
}

Rgba star(float u, float v)
{
    float const reach = starReach(u, v);
    if (reach > 1.0f)
        return CLEAR;
    return reach > 0.82f ? GOLD_EDGE : GOLD;
}

Rgba starSlot(float u, float v)
{
    float const reach = starReach(u, v);
    if (reach > 1.0f)
        return CLEAR;
    return reach > 0.82f ? SLOT_EDGE : SLOT;
}

// A wooden sign with planks and rounded corners.
Rgba panel(float u, float v)
{
    float const cu = std::min(std::max(u, 0.08f), 0.92f);
    float const cv = std::min(std::max(v, 0.1f), 0.9f);
    float const corner = distance(u * 1.33f, v, cu * 1.33f, cv);
    if (corner > 0.1f)
        return CLEAR;
    if (corner > 0.07f)
        return WOOD_EDGE;
    int const plank = int(v * 4.0f);
    return std::fmod(v * 4.0f, 1.0f) < 0.06f ? WOOD_DARK : (plank % 2 == 0 ? WOOD : Rgba{212, 174, 125, 255});
}

// The tube's wall behind the whole pop-up as it scrolls: darker than the tube in
// front, so the board and the hero stand out; ribs across, rivets between them.
// It tiles on both axes.
Rgba tubeTile(float u, float v)
{
    if (std::fmod(v * 2.0f, 1.0f) < 0.12f)
        return TUBE_WALL_RIB;
    if (distance(u, std::fmod(v * 2.0f, 1.0f) * 0.5f, 0.5f, 0.28f) < 0.05f)
        return TUBE_RIB;
    return TUBE_WALL;
}

// A screen's height of the tube passing by: two rings with bolts, clear between
// them, so the tube behind shows through as it scrolls.
Rgba tubeSegment(float u, float v)
{
    float const ring = std::fabs(std::fmod(v * 2.0f, 1.0f) - 0.5f);
    if (ring > 0.045f)
        return CLEAR;
    for (int bolt = 0; bolt < 4; ++bolt) {
        if (distance(u, ring * 0.25f, (bolt + 0.5f) / 4.0f, 0.0f) < 0.05f)
            return TUBE_SHINE;
    }
    return ring > 0.03f ? TUBE_RIB : TUBE;
}

// A round button with a heart.
Rgba like(float u, float v)
{
    if (distance(u, v, 0.5f, 0.5f) > 0.48f)
        return CLEAR;
    float const x = (u - 0.5f) * 2.6f;
    float const y = (0.45f - v) * 2.6f;
    float const heart = std::pow(x * x + y * y - 0.5f, 3.0f) - x * x * y * y * y;
    return heart < 0.0f ? WHITE : LIKE;
}

// The villain's and the balloon's parts, for skeletons with y up (see place's flipRows).
Rgba cloak(float u, float v)
{
    if (std::fabs(u - 0.5f) > 0.22f + 0.26f * v)
        return CLEAR;
    if (v > 0.9f || std::fabs(u - 0.5f) < 0.04f)
        return CLOAK_TRIM;
    return CLOAK;
}

Rgba vilmFace(float u, float v)
{
    // A long face narrowing to a pointed chin.
    if (std::fabs(u - 0.5f) > 0.46f * (1.0f - 0.7f * v * v))
        return CLEAR;
    if (distance(u, v, 0.33f, 0.38f) < 0.08f || distance(u, v, 0.67f, 0.38f) < 0.08f)
        return VILM_EYE;
    if (v > 0.62f && v < 0.68f && std::fabs(u - 0.5f) < 0.22f)
        return BALLOON_FACE;
    return VILM_SKIN;
}

Rgba hat(float u, float v)
{
    if (v > 0.84f)
        return HAT;
    if (std::fabs(u - 0.5f) > 0.3f)
        return CLEAR;
    return (v > 0.66f && v < 0.76f) ? HAT_BAND : HAT;
}

Rgba sleeve(float u, float v)
{
    if (v > 0.8f)
        return distance(u, v, 0.5f, 0.88f) < 0.45f ? VILM_SKIN : CLEAR;
    return std::fabs(u - 0.5f) < 0.45f ? CLOAK : CLEAR;
}

Rgba boot(float u, float v)
{
    if (v > 0.7f)
        return u > 0.05f ? BOOT : CLEAR;
    return std::fabs(u - 0.4f) < 0.3f ? BOOT : CLEAR;
}

// The balloon: a round body with a shine and a cheeky face.
Rgba balloon(float u, float v)
{
    float const d = distance(u, v * 1.17f, 0.5f, 0.5f * 1.17f);
    if (d > 0.49f)
        return CLEAR;
    if (distance(u, v, 0.33f, 0.28f) < 0.08f)
        return BALLOON_SHINE;
    if (distance(u, v, 0.4f, 0.45f) < 0.05f || distance(u, v, 0.6f, 0.45f) < 0.05f)
        return BALLOON_FACE;
    if (v > 0.6f && v < 0.66f && std::fabs(u - 0.5f) < 0.16f)
        return BALLOON_FACE;
    return BALLOON;
}

Rgba knot(float u, float v) { return std::fabs(u - 0.5f) < 0.5f * (1.0f - v) + 0.1f ? KNOT : CLEAR; }

// The tube the hero falls down, seen from the side: darker walls, a shine, rings.
Rgba tube(float u, float v)
{
    float const across = std::fabs(u - 0.5f) * 2.0f;
    if (across > 0.96f)
        return TUBE_RIB;
    if (std::fabs(u - 0.28f) < 0.04f)
        return TUBE_SHINE;
    if (std::fmod(v * 6.0f, 1.0f) < 0.05f)
        return TUBE_RIB;
    return across > 0.7f ? Rgba{80, 134, 154, 255} : TUBE;
}

// The ledge the hero lands on: a rounded plank with a darker grain line.
Rgba perch(float u, float v)
{
    float const cu = std::min(std::max(u, 0.08f), 0.92f);
    float const cv = std::min(std::max(v, 0.3f), 0.7f);
    float const corner = distance(u * 3.6f, v, cu * 3.6f, cv);
    if (corner > 0.3f)
        return CLEAR;
    if (corner > 0.2f)
        return WOOD_EDGE;
    return std::fabs(v - 0.55f) < 0.04f ? WOOD_DARK : WOOD;
}

// A rounded board of one colour with a lighter rim, for the results of the secret and bonus levels.
Rgba board(float u, float v, Rgba fill, Rgba rim)
{
    float const cu = std::min(std::max(u, 0.08f), 0.92f);
    float const cv = std::min(std::max(v, 0.1f), 0.9f);
    float const corner = distance(u * 1.33f, v, cu * 1.33f, cv);
    if (corner > 0.1f)
        return CLEAR;
    return corner > 0.07f ? rim : fill;
}

Rgba panelSecret(float u, float v) { return board(u, v, SECRET, SECRET_RIM); }

Rgba panelBonus(float u, float v) { return board(u, v, BONUS, BONUS_RIM); }

// A pill-shaped button, darker at its foot.
Rgba button(float u, float v, Rgba face, Rgba edge)
{
    float const cu = std::min(std::max(u, 0.16f), 0.84f);
    float const corner = distance(u * 3.1f, v, cu * 3.1f, 0.5f);
    if (corner > 0.48f)
        return CLEAR;
    if (corner > 0.4f || v > 0.78f)
        return edge;
    return face;
}

Rgba popupButton(float u, float v) { return button(u, v, BUTTON, BUTTON_EDGE); }

Rgba popupButtonHilight(float u, float v) { return button(u, v, BUTTON_HILIGHT, BUTTON); }

// The round button behind a collectible's icon.
Rgba collectibleButton(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    if (d > 0.48f)
        return CLEAR;
    return d > 0.4f ? BUTTON_EDGE : Rgba{236, 228, 200, 255};
}

// The collectibles: a smooth grey pebble, a fanned shell, a toothed gear.
Rgba pebble(float u, float v)
{
    float const d = distance(u, v * 1.5f, 0.5f, 0.56f * 1.5f);
    if (d > 0.42f)
        return CLEAR;
    if (distance(u, v, 0.38f, 0.46f) < 0.08f)
        return PEBBLE_SHINE;
    return d > 0.36f ? PEBBLE_EDGE : PEBBLE;
}

Rgba shell(float u, float v)
{
    float const x = u - 0.5f;
    float const y = 0.85f - v;
    float const r = std::sqrt(x * x + y * y);
    float const a = std::atan2(x, y);
    if (y < 0.0f || r > 0.7f || std::fabs(a) > 1.2f) {
        // The hinge below the fan.
        return (std::fabs(x) < 0.12f && v > 0.82f && v < 0.94f) ? SHELL_EDGE : CLEAR;
    }
    if (r > 0.64f || std::fabs(std::fmod(a + 1.2f, 0.3f) - 0.15f) > 0.12f)
        return SHELL_EDGE;
    return SHELL;
}

Rgba gear(float u, float v)
{
    float const x = u - 0.5f;
    float const y = v - 0.5f;
    float const r = std::sqrt(x * x + y * y);
    float const a = std::atan2(y, x);
    float const tooth = std::fmod(a + 2.0f * kPi, 2.0f * kPi / 8.0f) / (2.0f * kPi / 8.0f);
    float const outer = (tooth > 0.25f && tooth < 0.75f) ? 0.46f : 0.36f;
    if (r > outer || r < 0.12f)
        return CLEAR;
    return r < 0.2f ? GEAR_EDGE : GEAR;
}

// The sign of a find in a level, on its results and on its level select
// tile: a small chest with a lock. Those screens pick the sign by the find's
// kind and its column in the gallery, which one find of each chapter shares,
// so the sign tells the column by its band's metal; the gallery shows the find.
struct Metal {
    Rgba face;
    Rgba edge;
};
Metal const kBands[] = {{GOLD, GOLD_EDGE}, {{214, 220, 228, 255}, {140, 148, 160, 255}},
                        {{222, 130, 80, 255}, {150, 80, 44, 255}}, {{120, 130, 140, 255}, {70, 76, 84, 255}}};

Paint findChest(Metal const& band)
{
    return [band](float u, float v) {
        float const x = u - 0.5f;
        // A glint above the lid's right corner.
        float const gx = std::fabs(u - 0.8f);
        float const gy = std::fabs(v - 0.16f);
        if ((gx < 0.02f && gy < 0.1f) || (gy < 0.02f && gx < 0.1f))
            return WHITE;
        bool const lid = distance(u, v * 1.6f, 0.5f, 0.5f * 1.6f) < 0.36f && v < 0.5f && std::fabs(x) < 0.34f;
        bool const body = v >= 0.46f && v < 0.84f && std::fabs(x) < 0.34f;
        if (!lid && !body)
            return CLEAR;
        if (std::fabs(x) < 0.07f && v > 0.42f && v < 0.6f)
            return distance(u, v, 0.5f, 0.5f) < 0.025f ? WOOD_EDGE : GOLD;
        bool const strap = (v >= 0.46f && v < 0.52f) || std::fabs(std::fabs(x) - 0.22f) < 0.03f;
        bool const rim = std::fabs(x) > 0.3f || v > 0.8f || (lid && distance(u, v * 1.6f, 0.5f, 0.8f) > 0.32f);
        if (strap)
            return rim ? band.edge : band.face;
        if (rim)
            return WOOD_EDGE;
        return lid ? WOOD : WOOD_DARK;
    };
}

// The bonus results' way to the gallery, where no find's icon lies on the
// button: the bonus column's chest drawn into the button's own disc.
Rgba collectibleButtonBonus(float u, float v)
{
    float const inset = 0.78f;
    Rgba const chest = findChest(kBands[3])((u - 0.5f) / inset + 0.5f, (v - 0.5f) / inset + 0.5f);
    return chest.a != 0 ? chest : collectibleButton(u, v);
}

// With a sheet, the picture is also placed on it.
bool picture(std::string const& folder, char const* name, int w, int h, Paint const& paint,
             TextureDrawing::AtlasSheet* sheet = nullptr)
{
    Canvas canvas(w, h);
    canvas.fill(paint);
    bool const saved = canvas.save(folder + name);
    return (sheet == nullptr || canvas.addTo(*sheet, name)) && saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1] + std::string("/");
    // The secret pop-up's wall tile repeats and scrolls: it stays off the sheet.
    TextureDrawing::AtlasSheet mystery(512, 512);
    bool ok = picture(folder, "popup_tube.png", 64, 256, tube, &mystery);
    ok = picture(folder, "popup_tube_segment.png", 64, 256, tubeSegment, &mystery) && ok;
    ok = picture(folder, "popup_panel_secret.png", 128, 96, panelSecret, &mystery) && ok;
    ok = picture(folder, "popup_star.png", 64, 64, star, &mystery) && ok;
    ok = picture(folder, "popup_star_slot.png", 64, 64, starSlot, &mystery) && ok;
    ok = picture(folder, "popup_collectible_button.png", 64, 64, collectibleButton, &mystery) && ok;
    ok = picture(folder, "pebble_icon.png", 64, 64, pebble, &mystery) && ok;
    ok = picture(folder, "shell_icon.png", 64, 64, shell, &mystery) && ok;
    ok = picture(folder, "gear_icon.png", 64, 64, gear, &mystery) && ok;
    for (int column = 0; column < 4; ++column)
        ok = picture(folder, ("find_icon_" + std::to_string(column) + ".png").c_str(), 64, 64, findChest(kBands[column]),
                     &mystery) &&
             ok;
    ok = picture(folder, "popup_collectible_button_bonus.png", 64, 64, collectibleButtonBonus) && ok;
    ok = picture(folder, "popup_button.png", 128, 40, popupButton, &mystery) && ok;
    ok = picture(folder, "popup_button_hilight.png", 128, 40, popupButtonHilight, &mystery) && ok;
    ok = picture(folder, "popup_perch.png", 128, 32, perch, &mystery) && ok;
    for (char const* drawnElsewhere : {"lantern_icon.png", "dialogue_panel.png", "ui_toggle_on.png", "ui_toggle_off.png",
                                       "ui_menu_button.png", "ui_menu_button_hilight.png", "dialogue_backdrop.png"})
        ok = mystery.addFile(folder, drawnElsewhere) && ok;
    ok = mystery.save(folder, "ui_mystery_atlas.png", "ui_mystery_atlas.imagelist") && ok;
    ok = picture(folder, "popup_panel.png", 128, 96, panel) && ok;
    ok = picture(folder, "popup_tube_tile.png", 64, 64, tubeTile) && ok;
    ok = picture(folder, "popup_like.png", 64, 64, like) && ok;
    ok = picture(folder, "popup_panel_bonus.png", 128, 96, panelBonus) && ok;

    // Where vilm.imagelist and puffwicke.imagelist say the parts are.
    Canvas vilm(128, 128);
    vilm.place(0, 0, 36, 48, cloak, true);
    vilm.place(40, 0, 28, 30, vilmFace, true);
    vilm.place(72, 0, 30, 34, hat, true);
    vilm.place(0, 56, 10, 30, sleeve, true);
    vilm.place(16, 56, 12, 22, boot, true);
    ok = vilm.save(folder + "vilm.png") && ok;

    Canvas puffwicke(64, 64);
    puffwicke.place(0, 0, 48, 56, balloon, true);
    puffwicke.place(48, 0, 10, 8, knot, true);
    ok = puffwicke.save(folder + "puffwicke.png") && ok;
    return ok ? 0 : 1;
}
