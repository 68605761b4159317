// Writes the fluid textures into a folder: the teardrops' sprite
// "water_color.png" (a white disc with a soft alpha edge, tinted by vertex
// colour), "water_alpha.png", the strand's "white.png" and the 22 decor
// pictures (small rings for bubbles, soft puffs for steam).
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

// Alpha of a disc (ring false) or a ring of the given width, soft at its edges.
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
            rgba.insert(rgba.end(), {tint.r, tint.g, tint.b, uint8_t(alpha * 255.0f)});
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
    Tint const white{255, 255, 255};
    bool ok = write(folder, "water_color.png", 32, picture(32, white, false, 0.0f));
    ok = write(folder, "water_alpha.png", 32, picture(32, white, false, 0.0f)) && ok;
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
