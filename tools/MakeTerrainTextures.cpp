// Writes the level's own pictures into a folder: the terrain fills and
// backdrops, the outline colours, the effect particles the World lists, the
// fan ribbon and the algae and coal dots, and the editor palette's picture of
// an algae area ("palette_algae.png"). Everything is drawn from code. The
// particle pictures (the World's effects, the fluid decor and the level
// select's gift burst, the last two read back from their tools' files) are
// also gathered on the sheet new_particle_atlas.png with its atlas, which the
// main menu loads at start-up.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Tint {
    float r, g, b;
};

// A repeatable value in 0..1 for a lattice point.
float hash(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Smooth noise that wraps at period cells, so fills tile.
float noise(float x, float y, int period, int seed)
{
    int const x0 = int(std::floor(x));
    int const y0 = int(std::floor(y));
    float const fx = x - float(x0);
    float const fy = y - float(y0);
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    float const sx = fx * fx * (3 - 2 * fx);
    float const sy = fy * fy * (3 - 2 * fy);
    float const top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float const bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

uint8_t byte(float v) { return uint8_t(std::min(255.0f, std::max(0.0f, v))); }

class Picture {
public:
    Picture(int w, int h) : mWidth(w), mHeight(h), mRgba(size_t(w) * size_t(h) * 4, 0) {}
    void set(int x, int y, Tint c, float alpha)
    {
        size_t const i = (size_t(y) * size_t(mWidth) + size_t(x)) * 4;
        mRgba[i] = byte(c.r);
        mRgba[i + 1] = byte(c.g);
        mRgba[i + 2] = byte(c.b);
        mRgba[i + 3] = byte(alpha * 255.0f);
    }
    bool save(std::string const& folder, std::string const& name) const
    {
        return TextureDrawing::savePng(folder + "/" + name + ".png", mWidth, mHeight, mRgba);
    }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    std::vector<uint8_t> const& rgba() const { return mRgba; }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

// A tiling fill: a base colour broken by two octaves of noise and some grains.
Picture fill(int size, Tint base, float contrast, float grains, int seed)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float n = noise(x / 16.0f, y / 16.0f, size / 16, seed) * 0.65f +
                      noise(x / 4.0f, y / 4.0f, size / 4, seed + 1) * 0.35f;
            if (hash(x, y, seed + 2) < grains)
                n += 0.5f;
            float const k = 1.0f + (n - 0.5f) * contrast;
            p.set(x, y, {base.r * k, base.g * k, base.b * k}, 1.0f);
        }
    }
    return p;
}

// A soft round blob, a ring, or a star of the given arms, in one tint.
// Premultiplied, as the World blends its dots and effect particles with one
// and one minus source alpha: a clear texel adds nothing.
Picture sprite(int size, Tint tint, int shape, int seed)
{
    Picture p(size, size);
    float const c = (size - 1) / 2.0f;
    float const r = size / 2.0f - 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const dx = x - c;
            float const dy = y - c;
            float const d = std::hypot(dx, dy) / r;
            float a = 0.0f;
            if (shape == 0) { // soft puff
                a = std::max(0.0f, 1.0f - d * d);
            } else if (shape == 1) { // ring
                a = std::max(0.0f, 1.0f - std::fabs(d - 0.75f) * 6.0f);
            } else if (shape == 2) { // four-armed sparkle
                float const arm = std::min(std::fabs(dx), std::fabs(dy)) / r;
                a = std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - arm * 6.0f) + std::max(0.0f, 0.6f - d * 1.5f);
            } else { // a rough chip
                float const edge = 0.7f + 0.3f * hash(int(std::atan2(dy, dx) * 3.0f + 10.0f), 0, seed);
                a = d < edge ? 1.0f : 0.0f;
            }
            float const shade = (0.85f + 0.3f * hash(x, y, seed) * (shape == 3 ? 1.0f : 0.0f)) * std::min(1.0f, a);
            p.set(x, y, {tint.r * shade, tint.g * shade, tint.b * shade}, std::min(1.0f, a));
        }
    }
    return p;
}

// A soft band for the ribbon strips, which lay u across the strip and v along
// it: soft across x, thinning out towards both ends in y. Premultiplied, as
// the strips are blended.
Picture ribbon(int w, int h, Tint tint)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y) {
        float const along = std::sin(3.14159265f * (y + 0.5f) / float(h));
        for (int x = 0; x < w; ++x) {
            float const t = std::fabs((x - (w - 1) / 2.0f) / (w / 2.0f));
            float const a = std::max(0.0f, 1.0f - t * t) * along * 0.55f;
            p.set(x, y, {tint.r * a, tint.g * a, tint.b * a}, a);
        }
    }
    return p;
}

// A patch of soft dots scattered over a clear square, premultiplied as the
// palette blends it: what a level's algae area grows.
Picture dotPatch(int size, Tint tint)
{
    struct Dot {
        float u, v, r;
    };
    static Dot const dots[] = {{0.22f, 0.25f, 0.16f}, {0.62f, 0.18f, 0.13f}, {0.82f, 0.5f, 0.15f},
                               {0.45f, 0.5f, 0.18f},  {0.18f, 0.72f, 0.14f}, {0.55f, 0.82f, 0.15f},
                               {0.85f, 0.85f, 0.1f}};
    Picture p(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const u = (x + 0.5f) / float(size);
            float const v = (y + 0.5f) / float(size);
            float a = 0.0f;
            for (Dot const& dot : dots) {
                float const d = std::hypot(u - dot.u, v - dot.v) / dot.r;
                a = std::max(a, std::min(1.0f, 2.0f * (1.0f - d * d)));
            }
            p.set(x, y, {tint.r * a, tint.g * a, tint.b * a}, a);
        }
    }
    return p;
}

// A solid picture: outlines are drawn from the texel at their centre.
Picture solid(int size, Tint tint)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            p.set(x, y, tint, 1.0f);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool ok = true;
    auto keep = [&](Picture const& p, std::string const& name) { ok = p.save(folder, name) && ok; };

    keep(fill(128, {150, 108, 62}, 0.6f, 0.03f, 1), "materials_dirt");
    keep(fill(128, {128, 128, 136}, 0.8f, 0.05f, 2), "materials_stone_small");
    keep(fill(128, {190, 225, 250}, 0.25f, 0.0f, 3), "materials_ice");
    keep(fill(256, {52, 44, 40}, 0.5f, 0.0f, 4), "materials_rock_backdrop");
    keep(fill(256, {96, 84, 76}, 0.5f, 0.0f, 4), "materials_rock_backdrop-bright");
    keep(solid(8, {70, 46, 22}), "material_outline_dirt");
    keep(solid(8, {60, 60, 66}), "material_outline_rock");
    keep(solid(8, {235, 250, 255}), "material_outline_ice");

    struct Run {
        char const* name;
        int count; // 0: a plain name
        int size;
        Tint tint;
        int shape;
    };
    // The cold and hot bubbles come with the fluid decor.
    Run const runs[] = {
        {"part_dig_", 13, 8, {130, 90, 50}, 3},        {"part_rock_", 10, 8, {120, 120, 128}, 3},
        {"part_pipe_", 9, 8, {160, 160, 150}, 3},      {"part_exit", 0, 32, {255, 255, 200}, 1},
        {"part_explode_", 3, 32, {255, 170, 60}, 0},   {"part_smoke_white", 0, 32, {240, 240, 240}, 0},
        {"part_spray_", 10, 8, {200, 230, 255}, 0},    {"part_gnome_dead", 0, 32, {255, 255, 255}, 0},
        {"part_gnome_dead_circle", 0, 32, {255, 255, 255}, 1}, {"part_gnome_dead_spiral", 0, 32, {255, 255, 255}, 2},
        {"obj_pulse", 0, 32, {255, 230, 160}, 0},      {"part_smoke", 0, 32, {90, 90, 90}, 0},
        {"part_smoke_2", 0, 32, {130, 130, 130}, 0},   {"part_frost_", 5, 16, {220, 240, 255}, 2},
        {"part_ice_shard_", 2, 8, {210, 240, 255}, 3}, {"part_sparkle_", 3, 16, {255, 255, 220}, 2},
        {"obj_algae_dot_", 5, 16, {70, 160, 60}, 0},   {"obj_coal_dot_", 5, 16, {60, 50, 45}, 3},
    };
    struct SheetPicture {
        std::string name;
        int width, height;
        std::vector<uint8_t> rgba;
    };
    std::vector<SheetPicture> particles;
    // The particle sets draw each picture whole through its region; the
    // algae and coal dots are no particles, the fan ribbon's strip is drawn
    // with its own texture coordinates and stays off the sheet.
    auto keepParticle = [&](Picture const& p, std::string const& name) {
        keep(p, name);
        if (name.rfind("obj_algae_dot_", 0) != 0 && name.rfind("obj_coal_dot_", 0) != 0)
            particles.push_back({name + ".png", p.width(), p.height(), p.rgba()});
    };
    for (Run const& run : runs) {
        if (run.count == 0) {
            keepParticle(sprite(run.size, run.tint, run.shape, 7), run.name);
            continue;
        }
        for (int i = 1; i <= run.count; ++i)
            keepParticle(sprite(run.size, run.tint, run.shape, 7 + i), std::string(run.name) + std::to_string(i));
    }
    std::string const drawnElsewhere[] = {
        "part_water_bubble_1", "part_water_bubble_2", "part_water_bubble_3", "part_steam_1", "part_steam_2",
        "part_steam_3", "part_steam_4", "part_sludge_bubble_1", "part_sludge_bubble_2", "part_sludge_bubble_4",
        "part_sludge_bubble_5", "part_sludge_bubble_6", "part_cold_bubble_1", "part_cold_bubble_2",
        "part_cold_bubble_3", "part_cold_bubble_4", "part_cold_bubble_5", "part_hot_bubble_1", "part_hot_bubble_2",
        "part_hot_bubble_3", "part_hot_bubble_4", "part_hot_bubble_5", "gift_particle_yellow_01",
        "gift_particle_yellow_02", "gift_particle_purple_01", "gift_particle_purple_02"};
    for (std::string const& name : drawnElsewhere) {
        SheetPicture picture{name + ".png", 0, 0, {}};
        if (TextureDrawing::readPng(folder + "/" + picture.name, picture.width, picture.height, picture.rgba))
            particles.push_back(picture);
        else
            ok = false;
    }
    // Tallest first, so that each row of the sheet is filled by pictures of about one height.
    std::stable_sort(particles.begin(), particles.end(), [](SheetPicture const& a, SheetPicture const& b) {
        return std::tie(b.height, b.width) < std::tie(a.height, a.width);
    });
    TextureDrawing::AtlasSheet sheet(256, 256);
    for (SheetPicture const& picture : particles)
        ok = sheet.add(picture.name, picture.width, picture.height, picture.rgba) && ok;
    ok = sheet.save(folder + "/", "new_particle_atlas.png", "new_particle_atlas.imagelist") && ok;
    keep(ribbon(16, 32, {255, 255, 255}), "particle_wind_ribbon_4");
    keep(dotPatch(64, {70, 160, 60}), "palette_algae");
    return ok ? 0 : 1;
}
