// Writes the star seed's pictures into a textures folder: the atlas
// "starseed.png" (a 4 x 2 grid of 64-pixel tiles that starseed.imagelist
// names: the two back sprites, the empty and the full star, the overlay, the
// teleport vortex, and the poison seed's rays and hatched star) and the fluid
// tiles "seed_water_tile.png" and "seed_ooze_tile.png" that rise in the star
// as it fills.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 64;
constexpr int COLUMNS = 4;
constexpr int ROWS = 2;
constexpr float TWO_PI = 6.2831853f;

typedef TextureDrawing::Rgba Colour;
typedef TextureDrawing::Picture Tile;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};

// How far inside a five-pointed star about the tile's centre the point
// lies: 1 at the centre, 0 on the outline, negative outside.
float starDepth(float u, float v, float outer, float inner)
{
    float const dx = u - 0.5f;
    float const dy = v - 0.5f;
    float const r = std::sqrt(dx * dx + dy * dy);
    // Angle from straight up, folded into one of the ten half-points.
    float a = std::atan2(dx, -dy);
    if (a < 0.0f)
        a += TWO_PI;
    float const step = TWO_PI / 10.0f;
    float const t = std::fmod(a, 2.0f * step) / step; // 0 at a tip, 1 at a notch, 2 at the next tip
    float const along = t <= 1.0f ? t : 2.0f - t;
    float const edge = outer + (inner - outer) * along;
    return 1.0f - r / edge;
}

Colour mix(Colour a, Colour b, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Colour{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t), uint8_t(a.b + (b.b - a.b) * t),
                  uint8_t(a.a + (b.a - a.a) * t)};
}

std::vector<Tile> tiles()
{
    Colour const ray = {255, 214, 90, 170};
    Colour const halo = {255, 244, 200, 110};
    Colour const glass = {214, 232, 246, 215};
    Colour const rim = {120, 140, 170, 255};
    Colour const gold = {255, 200, 40, 255};
    Colour const goldRim = {200, 120, 20, 255};
    Colour const shine = {255, 255, 255, 150};
    Colour const swirl = {170, 110, 230, 220};
    Colour const poisonRay = {150, 230, 70, 170};
    Colour const poison = {110, 60, 140, 255};
    Colour const poisonRim = {40, 90, 30, 255};
    return {
        // 0 back: sixteen soft rays around the star, turned by the seed.
        [=](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            float const a = std::atan2(v - 0.5f, u - 0.5f);
            float const beam = std::pow(0.5f + 0.5f * std::cos(16.0f * a), 4.0f);
            float const fall = 1.0f - r / 0.5f;
            if (fall <= 0.0f || r < 0.12f)
                return CLEAR;
            Colour c = ray;
            c.a = uint8_t(ray.a * beam * fall);
            return c;
        },
        // 1 back: a pale halo fading outward.
        [=](float u, float v) {
            float const fall = 1.0f - distance(u, v, 0.5f, 0.5f) / 0.48f;
            if (fall <= 0.0f)
                return CLEAR;
            Colour c = halo;
            c.a = uint8_t(halo.a * fall * fall);
            return c;
        },
        // 2 empty star: pale glass with a darker rim.
        [=](float u, float v) {
            float const d = starDepth(u, v, 0.47f, 0.2f);
            if (d < 0.0f)
                return CLEAR;
            return d < 0.12f ? rim : glass;
        },
        // 3 full star: gold, brighter toward the middle.
        [=](float u, float v) {
            float const d = starDepth(u, v, 0.47f, 0.2f);
            if (d < 0.0f)
                return CLEAR;
            return d < 0.12f ? goldRim : mix(gold, Colour{255, 250, 180, 255}, d);
        },
        // 4 overlay: a shine stroke across the upper left and a fine outline.
        [=](float u, float v) {
            float const d = starDepth(u, v, 0.47f, 0.2f);
            if (d < 0.0f)
                return CLEAR;
            if (d < 0.05f)
                return Colour{255, 255, 255, 120};
            bool const stroke = std::fabs((u - 0.38f) + (v - 0.36f)) < 0.05f && u < 0.5f && v < 0.5f;
            return stroke ? shine : CLEAR;
        },
        // 5 vortex: a three-armed spiral, fading outward.
        [=](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            if (r > 0.48f)
                return CLEAR;
            float const a = std::atan2(v - 0.5f, u - 0.5f);
            float const arm = 0.5f + 0.5f * std::cos(3.0f * a + 18.0f * r);
            Colour c = swirl;
            c.a = uint8_t(swirl.a * arm * (1.0f - r / 0.48f));
            return c;
        },
        // 6 poison back: eight jagged green rays, so a poison seed reads apart from a water one.
        [=](float u, float v) {
            float const r = distance(u, v, 0.5f, 0.5f);
            float const a = std::atan2(v - 0.5f, u - 0.5f);
            float const beam = std::pow(0.5f + 0.5f * std::cos(8.0f * a + 2.0f * std::sin(24.0f * r)), 3.0f);
            float const fall = 1.0f - r / 0.5f;
            if (fall <= 0.0f || r < 0.12f)
                return CLEAR;
            Colour c = poisonRay;
            c.a = uint8_t(poisonRay.a * beam * fall);
            return c;
        },
        // 7 poison full star: purple, green toward the rim.
        [=](float u, float v) {
            float const d = starDepth(u, v, 0.47f, 0.2f);
            if (d < 0.0f)
                return CLEAR;
            return d < 0.12f ? poisonRim : mix(poison, Colour{200, 150, 230, 255}, d);
        },
    };
}

bool writeAtlas(std::string const& path)
{
    return TextureDrawing::saveTileSheet(path, TILE, COLUMNS, ROWS, tiles());
}

// A fluid between a clear first and last row (the star shows through beyond
// the fill line), with a light crest at the top and gentle waves that tile
// sideways, since the seed scrolls it one width per second.
bool writeFluidTile(std::string const& path, Colour crest, Colour shallow, Colour deep)
{
    int const size = 64;
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const u = (x + 0.5f) / size;
            float const wave = 1.5f * std::sin(TWO_PI * u * 2.0f);
            float const surface = 3.0f + wave + 1.5f;
            Colour c = CLEAR;
            if (y > 0 && y < size - 1 && float(y) >= surface) {
                float const depth = (float(y) - surface) / float(size);
                c = float(y) < surface + 2.0f ? crest : mix(shallow, deep, depth * 1.4f);
            }
            TextureDrawing::putTexel(rgba, size, x, y, c);
        }
    }
    return TextureDrawing::savePng(path, size, size, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = writeAtlas(folder + "starseed.png");
    ok &= writeFluidTile(folder + "seed_water_tile.png", Colour{200, 235, 255, 235}, Colour{90, 160, 235, 225},
                         Colour{40, 110, 210, 225});
    // Black ooze, as the machines' windows show it, with a sickly green crest.
    ok &= writeFluidTile(folder + "seed_ooze_tile.png", Colour{120, 200, 90, 235}, Colour{70, 55, 80, 235},
                         Colour{40, 30, 45, 240});
    return ok ? 0 : 1;
}
