// Writes the hero's atlas "gnomes.png" into a textures folder: the parts of a
// gnome in a pointed hat (coat, face, hat, beard, sleeve, boot) and the can he
// leaves the main menu by, where gnomes.imagelist says they are.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 128;

typedef TextureDrawing::Rgba Colour;

Colour const CLEAR = {0, 0, 0, 0};
Colour const SKIN = {240, 196, 160, 255};
Colour const COAT = {52, 120, 70, 255};
Colour const BELT = {60, 40, 24, 255};
Colour const BUCKLE = {230, 200, 70, 255};
Colour const HAT = {200, 40, 40, 255};
Colour const BEARD = {244, 244, 236, 255};
Colour const SLEEVE = {40, 96, 56, 255};
Colour const BOOT = {96, 60, 32, 255};
Colour const EYE = {30, 30, 40, 255};
Colour const NOSE = {226, 150, 130, 255};
Colour const METAL = {150, 156, 166, 255};
Colour const RIM = {104, 110, 120, 255};

// A part answers the colour at a pixel centre (u, v in 0..1 of its own rectangle, v down the picture).
typedef std::function<Colour(float, float)> Part;

struct Placed {
    int x, y, w, h;
    Part draw;
};

using TextureDrawing::distance;

std::vector<Placed> parts()
{
    return {
        // Coat: wider at the hem, a belt with a buckle across the middle.
        {0, 0, 32, 36, [](float u, float v) {
             if (std::fabs(u - 0.5f) > 0.3f + 0.2f * v)
                 return CLEAR;
             if (std::fabs(v - 0.55f) < 0.07f)
                 return std::fabs(u - 0.5f) < 0.08f ? BUCKLE : BELT;
             return COAT;
         }},
        // Face: a round head, two eyes and a round nose.
        {32, 0, 32, 32, [](float u, float v) {
             if (distance(u, v, 0.5f, 0.5f) > 0.47f)
                 return CLEAR;
             if (distance(u, v, 0.33f, 0.42f) < 0.07f || distance(u, v, 0.67f, 0.42f) < 0.07f)
                 return EYE;
             if (distance(u, v, 0.5f, 0.6f) < 0.11f)
                 return NOSE;
             return SKIN;
         }},
        // Hat: a tall cone with a turned-up brim.
        {64, 0, 32, 40, [](float u, float v) {
             if (v > 0.85f)
                 return std::fabs(u - 0.5f) < 0.48f ? Colour{170, 30, 30, 255} : CLEAR;
             return std::fabs(u - 0.5f) < 0.45f * v ? HAT : CLEAR;
         }},
        // Beard: a white half-disc hanging from the chin.
        {96, 0, 28, 20, [](float u, float v) { return (distance(u, v * 0.7f, 0.5f, 0.0f) < 0.5f) ? BEARD : CLEAR; }},
        // Sleeve with the hand at its end (the bottom).
        {0, 48, 12, 24, [](float u, float v) {
             if (v > 0.78f)
                 return distance(u, v, 0.5f, 0.86f) < 0.42f ? SKIN : CLEAR;
             return std::fabs(u - 0.5f) < 0.42f ? SLEEVE : CLEAR;
         }},
        // Boot: a shaft and a toe pointing forward.
        {16, 48, 14, 20, [](float u, float v) {
             if (v > 0.65f)
                 return (u > 0.1f && v < 0.98f) ? BOOT : CLEAR;
             return std::fabs(u - 0.4f) < 0.28f ? BOOT : CLEAR;
         }},
        // Can: a metal drum with a rim at the top and bands.
        {32, 48, 40, 48, [](float u, float v) {
             if (std::fabs(u - 0.5f) > 0.46f)
                 return CLEAR;
             if (v < 0.1f || std::fabs(v - 0.45f) < 0.03f || std::fabs(v - 0.8f) < 0.03f)
                 return RIM;
             return METAL;
         }},
    };
}

bool writeAtlas(std::string const& path)
{
    std::vector<uint8_t> rgba(size_t(SIZE) * SIZE * 4, 0);
    for (Placed const& part : parts()) {
        for (int y = 0; y < part.h; ++y) {
            for (int x = 0; x < part.w; ++x) {
                // The atlas's first row lies at the bottom of a drawn quad: each part is
                // written bottom row first, so that its v = 0 (its top) is up on the screen.
                Colour const c = part.draw((x + 0.5f) / float(part.w), 1.0f - (y + 0.5f) / float(part.h));
                TextureDrawing::putTexel(rgba, SIZE, part.x + x, part.y + y, c);
            }
        }
    }
    return TextureDrawing::savePng(path, SIZE, SIZE, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    return writeAtlas(std::string(argv[1]) + "/gnomes.png") ? 0 : 1;
}
