// Writes the fluid textures into a folder: the teardrops' sprite
// "water_color.png" (a white disc of whole alpha, tinted by vertex colour),
// "water_alpha.png", the strand's "white.png" and the 22 decor pictures (small
// rings for bubbles, soft puffs for steam, their colour premultiplied).
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Tint {
    uint8_t r, g, b;
};

// The teardrops overlap in the fluid target, whose alpha a soft edge would
// lower wherever it crosses a neighbour's body: the disc's alpha is all or
// nothing, and it stays inside the octagon it is laid on (inner radius 0.92).
std::vector<uint8_t> teardropDisc(int size)
{
    std::vector<uint8_t> rgba;
    float const centre = (size - 1) / 2.0f;
    float const radius = 0.46f * size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t const alpha = std::hypot(x - centre, y - centre) <= radius ? 255 : 0;
            rgba.insert(rgba.end(), {255, 255, 255, alpha});
        }
    }
    return rgba;
}

// A disc (ring false) or a ring of the given width, soft at its edges, its
// colour premultiplied by its alpha: the decor is blended with one and one
// minus the source alpha.
std::vector<uint8_t> picture(int size, Tint tint, bool ring, float ringWidth)
{
    std::vector<uint8_t> rgba;
    float const centre = (size - 1) / 2.0f;
    float const radius = size / 2.0f - 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const d = std::hypot(x - centre, y - centre);
            float alpha = std::min(1.0f, std::max(0.0f, radius - d));
            if (ring)
                alpha *= std::min(1.0f, std::max(0.0f, d - (radius - ringWidth)));
            rgba.insert(rgba.end(), {uint8_t(tint.r * alpha), uint8_t(tint.g * alpha), uint8_t(tint.b * alpha),
                                     uint8_t(alpha * 255.0f)});
        }
    }
    return rgba;
}

bool write(std::string const& folder, std::string const& name, int size, std::vector<uint8_t> const& rgba)
{
    return TextureDrawing::savePng(folder + "/" + name, size, size, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool ok = write(folder, "water_color.png", 64, teardropDisc(64));
    ok = write(folder, "water_alpha.png", 64, teardropDisc(64)) && ok;
    ok = write(folder, "white.png", 4, std::vector<uint8_t>(4 * 4 * 4, 255)) && ok;
    struct Decor {
        char const* base;
        int count;
        int skip;
        Tint tint;
        bool ring;
    };
    Decor const decor[] = {
        {"part_water_bubble_", 3, 0, {200, 240, 255}, true}, {"part_steam_", 4, 0, {235, 240, 245}, false},
        {"part_sludge_bubble_", 6, 3, {150, 110, 200}, true}, {"part_cold_bubble_", 5, 0, {150, 200, 255}, true},
        {"part_hot_bubble_", 5, 0, {255, 190, 60}, true},
    };
    for (Decor const& d : decor) {
        for (int i = 1; i <= d.count; ++i) {
            if (i == d.skip)
                continue;
            int const size = 8 + 4 * i;
            ok = write(folder, std::string(d.base) + std::to_string(i) + ".png", size,
                       picture(size, d.tint, d.ring, 1.5f + 0.5f * i)) && ok;
        }
    }
    return ok ? 0 : 1;
}
