// Writes the collectibles' pictures into a textures folder: the atlas
// "collectibles.png" (a 4 x 2 grid of 64-pixel tiles that
// collectibles.imagelist names: the spinning halo and the buried items, a
// pebble, a shell, a gear and a lantern), the heads-up display's empty slot
// "collectible_slot.png", the lantern's icon "lantern_icon.png", the first
// pack's moving hint "hint_finger.png" and the frame of its text
// "hint_text_frame.png".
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

typedef TextureDrawing::Rgba Colour;
// Each picture answers the colour at a pixel centre (u, v in 0..1, v down).
using TextureDrawing::Picture;

using TextureDrawing::distance;

Colour const CLEAR = {0, 0, 0, 0};

// A soft ring of light with eight rays, white so the ghost tint shows grey.
Colour halo(float u, float v)
{
    float const r = distance(u, v, 0.5f, 0.5f);
    float const a = std::atan2(v - 0.5f, u - 0.5f);
    float const ray = std::pow(std::fabs(std::cos(4.0f * a)), 8.0f);
    float const ring = std::exp(-std::pow((r - 0.34f) / 0.06f, 2.0f));
    float const glow = r < 0.48f ? ray * (0.48f - r) * 2.0f : 0.0f;
    float const strength = std::fmin(1.0f, ring + glow);
    return Colour{255, 250, 220, uint8_t(strength * 255.0f)};
}

Colour pebble(float u, float v)
{
    float const d = distance(u, v * 1.4f, 0.5f, 0.5f * 1.4f);
    if (d > 0.36f)
        return CLEAR;
    if (distance(u, v, 0.4f, 0.42f) < 0.07f)
        return Colour{235, 235, 230, 255};
    return d > 0.31f ? Colour{90, 92, 96, 255} : Colour{150, 152, 156, 255};
}

Colour shell(float u, float v)
{
    float const x = u - 0.5f;
    float const y = 0.78f - v;
    float const r = std::sqrt(x * x + y * y);
    float const a = std::atan2(y, x);
    if (y < 0.0f || r > 0.4f || a < 0.25f || a > 2.9f)
        return CLEAR;
    bool const rib = std::fmod(a * 7.0f / 3.14159265f, 1.0f) < 0.18f;
    return rib ? Colour{190, 120, 90, 255} : Colour{245, 200, 170, 255};
}

Colour gear(float u, float v)
{
    float const r = distance(u, v, 0.5f, 0.5f);
    float const a = std::atan2(v - 0.5f, u - 0.5f);
    bool const tooth = std::cos(10.0f * a) > 0.2f;
    if (r < 0.1f || r > 0.42f || (!tooth && r > 0.32f))
        return CLEAR;
    return r > 0.2f && r < 0.24f ? Colour{150, 110, 40, 255} : Colour{215, 170, 70, 255};
}

// A lantern: a dark cap and base round a warm glass.
Colour lantern(float u, float v)
{
    float const x = std::fabs(u - 0.5f);
    if (v > 0.1f && v < 0.2f && x < 0.08f)
        return distance(u, v, 0.5f, 0.12f) > 0.05f ? Colour{60, 50, 40, 255} : CLEAR;
    if (v >= 0.2f && v < 0.28f && x < 0.22f)
        return Colour{70, 60, 50, 255};
    if (v >= 0.28f && v < 0.8f && x < 0.18f)
        return x > 0.14f ? Colour{70, 60, 50, 255} : Colour{255, 200, 90, 255};
    if (v >= 0.8f && v < 0.88f && x < 0.24f)
        return Colour{70, 60, 50, 255};
    return CLEAR;
}

// The empty slot on the display: a dashed round frame.
Colour slot(float u, float v)
{
    float const r = distance(u, v, 0.5f, 0.5f);
    float const a = std::atan2(v - 0.5f, u - 0.5f);
    bool const dash = std::cos(12.0f * a) > -0.3f;
    if (r > 0.38f && r < 0.46f && dash)
        return Colour{240, 240, 250, 220};
    return r <= 0.38f ? Colour{20, 40, 70, 110} : CLEAR;
}

// The hint: a pointing finger, its tip at the top.
Colour finger(float u, float v)
{
    float const x = u - 0.5f;
    bool const digit = std::fabs(x) < 0.09f && v > 0.12f && v < 0.6f;
    bool const tip = distance(u, v, 0.5f, 0.14f) < 0.09f;
    bool const palm = distance(u, v, 0.5f, 0.72f) < 0.22f;
    if (!(digit || tip || palm))
        return CLEAR;
    bool const rim = !(std::fabs(x) < 0.065f && v > 0.14f && v < 0.6f) && distance(u, v, 0.5f, 0.72f) > 0.19f &&
                     distance(u, v, 0.5f, 0.14f) > 0.065f;
    return rim ? Colour{40, 40, 40, 255} : Colour{255, 255, 255, 255};
}

// The hint text's box, as wide as the text's label (900 x 120 on screen): a
// pale plaque inside a rounded dark-blue line, so the dark-blue text reads
// over any rock, as the level title's plaque does.
int const FRAME_WIDTH = 450;
int const FRAME_HEIGHT = 60;

Colour textFrame(float u, float v)
{
    float const x = u * FRAME_WIDTH;
    float const y = v * FRAME_HEIGHT;
    float const radius = 12.0f;
    // Distance outside the rounded rectangle inset by the corner radius.
    float const dx = std::fmax(std::fabs(x - FRAME_WIDTH * 0.5f) - (FRAME_WIDTH * 0.5f - 1.0f - radius), 0.0f);
    float const dy = std::fmax(std::fabs(y - FRAME_HEIGHT * 0.5f) - (FRAME_HEIGHT * 0.5f - 1.0f - radius), 0.0f);
    float const edge = std::sqrt(dx * dx + dy * dy) - radius;
    if (edge >= 0.0f)
        return CLEAR;
    // A line two pixels wide just inside the outline, softened by half a pixel,
    // round the plaque; the outline itself fades over its last half pixel.
    float const line = 1.0f - std::fmin(1.0f, std::fmax(0.0f, std::fabs(edge + 1.5f) - 1.0f) * 2.0f);
    float const cover = std::fmin(1.0f, -edge * 2.0f);
    Colour const plaque{226, 222, 208, 235};
    Colour const ink{5, 57, 105, 255};
    auto mix = [line](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * line + 0.5f); };
    return Colour{mix(plaque.r, ink.r), mix(plaque.g, ink.g), mix(plaque.b, ink.b),
                  uint8_t(float(mix(plaque.a, ink.a)) * cover + 0.5f)};
}

bool writePicture(std::string const& path, int width, int height, Picture const& picture)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            TextureDrawing::putTexel(rgba, width, x, y, picture((x + 0.5f) / width, (y + 0.5f) / height));
    return TextureDrawing::savePng(path, width, height, rgba);
}

bool writePicture(std::string const& path, int size, Picture const& picture)
{
    return writePicture(path, size, size, picture);
}

bool writeAtlas(std::string const& path)
{
    std::vector<Picture> const tiles = {halo, pebble, shell, gear, lantern};
    return TextureDrawing::saveTileSheet(path, TILE, COLUMNS, ROWS, tiles);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = writeAtlas(folder + "collectibles.png");
    ok = writePicture(folder + "collectible_slot.png", TILE, slot) && ok;
    ok = writePicture(folder + "lantern_icon.png", TILE, lantern) && ok;
    ok = writePicture(folder + "hint_finger.png", TILE, finger) && ok;
    ok = writePicture(folder + "hint_text_frame.png", FRAME_WIDTH, FRAME_HEIGHT, textFrame) && ok;
    return ok ? 0 : 1;
}
