// Writes the collectibles' and achievements' list pictures into a textures
// folder: the host's bar, the tiled backdrop, the list frame and its shadow,
// the tabs, the new-tab marker, the scroll arrows, the row separator, the
// "new" badge, the item slot, the locked pictures of the two collectible
// types, the bonus-row looks, the collectibles' large pictures and one medal
// per achievement with the unearned medal; and the two atlases the start-up
// loads, which hold the same pictures under the same names where
// achievements.imagelist and collectible_screen.imagelist say.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef TextureDrawing::Rgba Colour;
using TextureDrawing::distance;
using TextureDrawing::Picture;

Colour const CLEAR = {0, 0, 0, 0};

uint8_t byte(float value)
{
    return uint8_t(std::fmax(0.0f, std::fmin(255.0f, value)));
}

Colour shade(Colour c, float k)
{
    return Colour{byte(c.r * k), byte(c.g * k), byte(c.b * k), c.a};
}

bool writePicture(std::string const& path, int width, int height, Picture const& picture)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            TextureDrawing::putTexel(rgba, width, x, y, picture((x + 0.5f) / width, (y + 0.5f) / height));
    return TextureDrawing::savePng(path, width, height, rgba);
}

// A bar of brushed brass with a darker rim, for the host's header and footer.
Colour bar(float u, float v)
{
    float const rim = std::fmin(v, 1.0f - v);
    if (rim < 0.12f)
        return Colour{70, 48, 20, 255};
    float const grain = 0.92f + 0.08f * std::sin(u * 90.0f + v * 7.0f);
    return shade(Colour{196, 150, 72, 255}, grain * (1.05f - 0.3f * std::fabs(v - 0.45f)));
}

// Soft diagonal stripes; tiled across the backdrops.
Colour backdropTile(float u, float v)
{
    float const stripe = std::fmod(u + v, 0.5f) < 0.25f ? 1.0f : 0.9f;
    return shade(Colour{235, 228, 206, 255}, stripe);
}

Colour frame(float, float v)
{
    return shade(Colour{92, 62, 30, 255}, 0.8f + 0.4f * std::fabs(v - 0.5f));
}

// Dark fading to clear downwards.
Colour shadow(float, float v)
{
    return Colour{20, 12, 4, byte((1.0f - v) * 150.0f)};
}

Picture tab(Colour fill)
{
    return [fill](float u, float v) {
        float const cu = std::fmin(u, 1.0f - u) * 3.0f;
        if (v < 0.35f && distance(cu, v, 0.35f, 0.35f) > 0.35f && cu < 0.35f)
            return CLEAR;
        if (v > 0.9f || cu < 0.04f || v < 0.06f)
            return shade(fill, 0.55f);
        return shade(fill, 1.1f - 0.3f * v);
    };
}

// An orange dot with an exclamation mark.
Colour marker(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    if (d > 0.48f)
        return CLEAR;
    bool const mark = std::fabs(u - 0.5f) < 0.07f && ((v > 0.2f && v < 0.6f) || (v > 0.68f && v < 0.8f));
    if (mark)
        return Colour{255, 255, 255, 255};
    return d > 0.4f ? Colour{150, 60, 10, 255} : Colour{240, 120, 30, 255};
}

// White, so the pulse colour tints them.
Colour arrowUp(float u, float v)
{
    return std::fabs(u - 0.5f) < 0.5f * (v - 0.1f) && v < 0.9f ? Colour{255, 255, 255, 255} : CLEAR;
}

Colour arrowDown(float u, float v)
{
    return arrowUp(u, 1.0f - v);
}

Colour separator(float u, float v)
{
    float const fade = std::fmin(1.0f, std::fmin(u, 1.0f - u) * 8.0f);
    return Colour{110, 80, 40, byte(fade * (1.0f - std::fabs(v - 0.5f) * 2.0f) * 255.0f)};
}

// A yellow burst with a white heart.
Colour badge(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    float const a = std::atan2(v - 0.5f, u - 0.5f);
    float const edge = 0.38f + 0.1f * std::cos(8.0f * a);
    if (d > edge)
        return CLEAR;
    return d < 0.16f ? Colour{255, 255, 240, 255} : Colour{250, 205, 40, 255};
}

// The round frame every item button sits in.
Colour slot(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    if (d > 0.49f)
        return CLEAR;
    if (d > 0.43f)
        return Colour{92, 62, 30, 255};
    return Colour{250, 244, 226, 255};
}

// A slot with a question mark of the type's colour.
Picture locked(Colour mark)
{
    return [mark](float u, float v) {
        Colour const base = slot(u, v);
        if (base.a == 0 || distance(u, v, 0.5f, 0.5f) > 0.43f)
            return base;
        float const d = distance(u, v, 0.5f, 0.4f);
        bool const hook = d > 0.12f && d < 0.2f && !(v > 0.4f && u < 0.5f);
        bool const stem = std::fabs(u - 0.5f) < 0.04f && v > 0.55f && v < 0.66f;
        bool const dot = distance(u, v, 0.5f, 0.76f) < 0.05f;
        return hook || stem || dot ? mark : shade(base, 0.85f);
    };
}

// A pipe mouth for the row's bonus level, coloured by its state.
Picture rowLook(Colour pipe, bool highlight)
{
    return [pipe, highlight](float u, float v) {
        Colour const base = slot(u, v);
        if (base.a == 0 || distance(u, v, 0.5f, 0.5f) > 0.43f)
            return base;
        float const d = distance(u, v, 0.5f, 0.5f);
        Colour const c = d < 0.28f ? shade(pipe, 0.45f + d) : pipe;
        return highlight ? shade(c, 1.25f) : c;
    };
}

// The collectibles' large pictures.
Colour pebbleFull(float u, float v)
{
    float const d = distance(u, v * 1.4f, 0.5f, 0.7f);
    if (d > 0.4f)
        return CLEAR;
    if (distance(u, v, 0.38f, 0.4f) < 0.07f)
        return Colour{240, 240, 236, 255};
    return shade(Colour{150, 152, 156, 255}, 1.1f - d);
}

Colour shellFull(float u, float v)
{
    float const x = u - 0.5f;
    float const y = 0.8f - v;
    float const r = std::sqrt(x * x + y * y);
    float const a = std::atan2(y, x);
    if (y < 0.0f || r > 0.45f || a < 0.2f || a > 2.95f)
        return CLEAR;
    float const rib = std::fabs(std::sin(a * 6.0f));
    return shade(Colour{240, 190, 160, 255}, 0.7f + 0.3f * rib);
}

Colour gearFull(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    float const a = std::atan2(v - 0.5f, u - 0.5f);
    float const tooth = std::cos(10.0f * a) > 0.3f ? 0.44f : 0.36f;
    if (d > tooth || d < 0.1f)
        return CLEAR;
    return shade(Colour{200, 160, 70, 255}, 1.1f - d);
}

Colour lanternFull(float u, float v)
{
    if (v < 0.15f || v > 0.9f)
        return CLEAR;
    if (v < 0.25f)
        return std::fabs(u - 0.5f) < 0.12f ? Colour{110, 110, 120, 255} : CLEAR;
    float const half = 0.3f - 0.1f * std::fabs(v - 0.55f);
    if (std::fabs(u - 0.5f) > half)
        return CLEAR;
    if (std::fabs(u - 0.5f) < half - 0.06f && v > 0.3f && v < 0.82f)
        return Colour{255, 214, 90, 255};
    return Colour{120, 122, 130, 255};
}

// A medal of the colour with `points` rays, or grey with a padlock.
Picture medal(Colour colour, int points)
{
    return [colour, points](float u, float v) {
        float const d = distance(u, v, 0.5f, 0.5f);
        if (d > 0.47f)
            return CLEAR;
        if (d > 0.41f)
            return shade(colour, 0.55f);
        float const a = std::atan2(v - 0.5f, u - 0.5f);
        float const ray = std::cos(float(points) * a);
        if (d < 0.3f && ray > 0.6f && d > 0.08f)
            return Colour{255, 250, 230, 255};
        return shade(colour, 1.05f - 0.4f * d);
    };
}

Colour unearnedMedal(float u, float v)
{
    float const d = distance(u, v, 0.5f, 0.5f);
    if (d > 0.47f)
        return CLEAR;
    if (d > 0.41f)
        return Colour{80, 80, 86, 255};
    bool const shackle = distance(u, v, 0.5f, 0.42f) < 0.14f && distance(u, v, 0.5f, 0.42f) > 0.09f && v < 0.45f;
    bool const body = std::fabs(u - 0.5f) < 0.17f && v > 0.45f && v < 0.7f;
    if (shackle || body)
        return Colour{60, 60, 66, 255};
    return Colour{150, 150, 158, 255};
}

struct Medal {
    char const* name;
    Colour colour;
    int points;
};

// A picture at its place on an atlas sheet.
struct Placed {
    int x, y, size;
    Picture picture;
};

bool writeSheet(std::string const& path, int width, int height, std::vector<Placed> const& pictures)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (Placed const& placed : pictures)
        for (int y = 0; y < placed.size; ++y)
            for (int x = 0; x < placed.size; ++x)
                TextureDrawing::putTexel(rgba, width, placed.x + x, placed.y + y,
                                         placed.picture((x + 0.5f) / placed.size, (y + 0.5f) / placed.size));
    return TextureDrawing::savePng(path, width, height, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = writePicture(folder + "list_bar.png", 256, 64, bar);
    ok = writePicture(folder + "list_backdrop_tile.png", 64, 64, backdropTile) && ok;
    ok = writePicture(folder + "list_frame.png", 16, 16, frame) && ok;
    ok = writePicture(folder + "list_shadow.png", 64, 16, shadow) && ok;
    ok = writePicture(folder + "list_tab.png", 192, 64, tab(Colour{150, 120, 80, 255})) && ok;
    ok = writePicture(folder + "list_tab_current.png", 192, 64, tab(Colour{240, 200, 110, 255})) && ok;
    ok = writePicture(folder + "list_marker.png", 32, 32, marker) && ok;
    ok = writePicture(folder + "list_arrow_up.png", 64, 32, arrowUp) && ok;
    ok = writePicture(folder + "list_arrow_down.png", 64, 32, arrowDown) && ok;
    ok = writePicture(folder + "list_separator.png", 256, 8, separator) && ok;
    ok = writePicture(folder + "list_badge_new.png", 48, 48, badge) && ok;
    ok = writePicture(folder + "list_slot.png", 128, 128, slot) && ok;
    ok = writePicture(folder + "locked_agent.png", 128, 128, locked(Colour{40, 110, 160, 255})) && ok;
    ok = writePicture(folder + "locked_vilminator.png", 128, 128, locked(Colour{120, 40, 130, 255})) && ok;
    struct Look {
        char const* name;
        Colour pipe;
    };
    // The gallery's own pictures: the large ones on the sheet's left half, the
    // 128-texel ones four to a row on its right half.
    std::vector<Placed> gallery = {
        {0, 0, 256, pebbleFull}, {256, 0, 256, shellFull}, {0, 256, 256, gearFull}, {256, 256, 256, lanternFull},
        {512, 0, 128, locked(Colour{40, 110, 160, 255})}, {640, 0, 128, locked(Colour{120, 40, 130, 255})}};
    int look = 2;
    for (Look const& entry : {Look{"row_bonus", Colour{70, 160, 90, 255}}, Look{"row_bonus_done", Colour{220, 170, 40, 255}},
                              Look{"row_bonus_locked", Colour{120, 120, 126, 255}}}) {
        ok = writePicture(folder + entry.name + ".png", 128, 128, rowLook(entry.pipe, false)) && ok;
        ok = writePicture(folder + entry.name + "_hilight.png", 128, 128, rowLook(entry.pipe, true)) && ok;
        for (bool highlight : {false, true}) {
            gallery.push_back({512 + 128 * (look % 4), 128 * (look / 4), 128, rowLook(entry.pipe, highlight)});
            ++look;
        }
    }
    ok = writeSheet(folder + "collectible_screen.png", 1024, 512, gallery) && ok;
    ok = writePicture(folder + "pebble_full.png", 256, 256, pebbleFull) && ok;
    ok = writePicture(folder + "shell_full.png", 256, 256, shellFull) && ok;
    ok = writePicture(folder + "gear_full.png", 256, 256, gearFull) && ok;
    ok = writePicture(folder + "lantern_full.png", 256, 256, lanternFull) && ok;
    // In the Achievements table's order, four to a row; the unearned medal last.
    Medal const medals[] = {
        {"lp_one", {70, 110, 170, 255}, 7},       {"trignome_lp_one", {230, 190, 60, 255}, 3},
        {"first_file", {150, 110, 180, 255}, 1},  {"lp_two", {170, 80, 60, 255}, 7},
        {"trignome_lp_two", {230, 170, 40, 255}, 3}, {"all_files", {190, 130, 220, 255}, 12},
        {"persistence", {120, 130, 140, 255}, 4}, {"all_bonuses", {40, 190, 140, 255}, 9},
        {"one_bonus", {60, 160, 120, 255}, 1},    {"lp_three", {40, 150, 110, 255}, 7},
        {"trignome_lp_three", {240, 200, 70, 255}, 3},
    };
    std::vector<Placed> trophies;
    for (Medal const& entry : medals) {
        Picture const picture = medal(entry.colour, entry.points);
        ok = writePicture(folder + entry.name + ".png", 128, 128, picture) && ok;
        int const place = int(trophies.size());
        trophies.push_back({128 * (place % 4), 128 * (place / 4), 128, picture});
    }
    int const place = int(trophies.size());
    trophies.push_back({128 * (place % 4), 128 * (place / 4), 128, unearnedMedal});
    ok = writePicture(folder + "ach_unearned.png", 128, 128, unearnedMedal) && ok;
    ok = writeSheet(folder + "achievements.png", 512, 512, trophies) && ok;
    return ok ? 0 : 1;
}
