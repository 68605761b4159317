// Writes the pictures of the game's transitions into a textures folder: the
// iris blade "ui_iris.png" and the orb gadget's six parts (icon, orb halves,
// arm and the two outer arm pieces), simple flat shapes.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Colour {
    uint8_t r, g, b;
};

// Coverage of a pixel centre (u, v in 0..1) decides whether it takes the colour.
bool write(std::string const& path, int width, int height, Colour colour, std::function<bool(float, float)> inside)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float const u = (x + 0.5f) / width;
            float const v = (y + 0.5f) / height;
            bool const lit = inside(u, v);
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, uint8_t(lit ? 255 : 0)});
        }
    }
    return TextureDrawing::savePng(path, width, height, rgba);
}

using TextureDrawing::distance;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    Colour const steel = {150, 170, 185};
    Colour const brass = {205, 160, 70};
    bool ok = true;
    // A blade: the square's lower-left triangle.
    ok &= write(folder + "ui_iris.png", 64, 64, {40, 40, 48}, [](float u, float v) { return v > u; });
    // A round lens with a keyhole.
    ok &= write(folder + "ui_orb_icon_secret.png", 42, 50, {240, 230, 120}, [](float u, float v) {
        return distance(u, v, 0.5f, 0.45f) < 0.45f && !(distance(u, v, 0.5f, 0.38f) < 0.1f) &&
               !(std::fabs(u - 0.5f) < 0.04f && v > 0.38f && v < 0.65f);
    });
    ok &= write(folder + "ui_orb_top.png", 64, 64, brass,
                [](float u, float v) { return v < 0.5f && distance(u, v, 0.5f, 0.5f) < 0.5f; });
    ok &= write(folder + "ui_orb_bottom.png", 64, 64, brass,
                [](float u, float v) { return v >= 0.5f && distance(u, v, 0.5f, 0.5f) < 0.5f; });
    // A bar with round ends.
    ok &= write(folder + "ui_orb_arm.png", 104, 22, steel, [](float u, float v) {
        return (u > 0.1f && u < 0.9f) || distance(u * 4.7f, v, 0.47f, 0.5f) < 0.5f ||
               distance(u * 4.7f, v, 4.23f, 0.5f) < 0.5f;
    });
    // Outer pieces taper towards the screen's edge.
    ok &= write(folder + "ui_orb_arm_top_2_left.png", 160, 22, steel, [](float u, float v) { return v > 1.0f - u; });
    ok &= write(folder + "ui_orb_arm_bottom_2_left.png", 160, 22, steel, [](float u, float v) { return v < u; });
    return ok ? 0 : 1;
}
