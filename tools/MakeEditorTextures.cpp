// Draws the level editor's own pictures: the backdrop behind a level being
// edited, the strip a link line is drawn with, and the snap and rotation-lock
// buttons in their on and off looks. Colours are premultiplied, as the
// screens blend them.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::distance;
using TextureDrawing::Rgba;

float const PI = 3.14159265f;

Rgba scaled(Rgba c, float alpha)
{
    alpha = std::min(std::max(alpha, 0.0f), 1.0f);
    return Rgba{uint8_t(c.r * alpha), uint8_t(c.g * alpha), uint8_t(c.b * alpha), uint8_t(c.a * alpha)};
}

// A dark blue-grey drafting sheet with a faint grid, so the level's clear
// cells read as empty space rather than as black.
TextureDrawing::Picture backdrop()
{
    return [](float u, float v) {
        float const gu = std::fabs(u * 16.0f - std::round(u * 16.0f));
        float const gv = std::fabs(v * 9.0f - std::round(v * 9.0f));
        bool const line = gu < 0.03f || gv < 0.03f * 16.0f / 9.0f;
        uint8_t const shade = uint8_t(34 + 14 * (1.0f - v));
        if (line)
            return Rgba{uint8_t(shade + 22), uint8_t(shade + 30), uint8_t(shade + 44), 255};
        return Rgba{shade, uint8_t(shade + 6), uint8_t(shade + 18), 255};
    };
}

// White across, soft at both long edges: the editor tints it per link kind.
TextureDrawing::Picture linkStrip()
{
    return [](float, float v) {
        float const edge = 1.0f - std::fabs(v - 0.5f) * 2.0f;
        return scaled(Rgba{255, 255, 255, 255}, edge * 3.0f);
    };
}

// A rounded square key with a symbol; lit keys glow green, unlit ones are grey.
TextureDrawing::Picture key(bool on, std::function<bool(float, float)> symbol)
{
    return [on, symbol](float u, float v) {
        float const cu = std::min(std::max(u, 0.18f), 0.82f);
        float const cv = std::min(std::max(v, 0.18f), 0.82f);
        float const corner = distance(u, v, cu, cv);
        if (corner > 0.16f)
            return Rgba{0, 0, 0, 0};
        Rgba const face = on ? Rgba{40, 150, 70, 255} : Rgba{70, 72, 80, 255};
        Rgba const rim = on ? Rgba{120, 230, 140, 255} : Rgba{130, 132, 140, 255};
        if (corner > 0.11f)
            return rim;
        if (symbol(u, v))
            return on ? Rgba{235, 255, 235, 255} : Rgba{170, 172, 180, 255};
        return face;
    };
}

// A grid of dots: snapping to a grid.
bool gridSymbol(float u, float v)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (distance(u, v, 0.32f + 0.18f * i, 0.32f + 0.18f * j) < 0.05f)
                return true;
    return false;
}

// A padlock: rotation held still.
bool lockSymbol(float u, float v)
{
    bool const body = u > 0.33f && u < 0.67f && v > 0.48f && v < 0.74f;
    float const r = distance(u, v, 0.5f, 0.48f);
    bool const shackle = v < 0.48f && r > 0.09f && r < 0.15f;
    return body || shackle;
}

// A curved arrow: rotation free.
bool turnSymbol(float u, float v)
{
    float const r = distance(u, v, 0.5f, 0.5f);
    float const angle = std::atan2(v - 0.5f, u - 0.5f);
    bool const arc = r > 0.15f && r < 0.21f && angle > -PI * 0.9f && angle < PI * 0.6f;
    bool const head = std::fabs(u - 0.36f) + std::fabs(v - 0.34f) < 0.08f;
    return arc || head;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXTURE_FOLDER\n", argv[0]);
        return 1;
    }
    std::string const folder = argv[1];
    bool ok = TextureDrawing::savePicture(folder + "/bg.png", 512, 288, backdrop());
    ok = TextureDrawing::savePicture(folder + "/editor_line.png", 32, 16, linkStrip()) && ok;
    ok = TextureDrawing::savePicture(folder + "/editor_snap_on.png", 64, 64, key(true, gridSymbol)) && ok;
    ok = TextureDrawing::savePicture(folder + "/editor_snap_off.png", 64, 64, key(false, gridSymbol)) && ok;
    ok = TextureDrawing::savePicture(folder + "/editor_rotationlock_on.png", 64, 64, key(true, lockSymbol)) && ok;
    ok = TextureDrawing::savePicture(folder + "/editor_rotationlock_off.png", 64, 64, key(false, turnSymbol)) && ok;
    return ok ? 0 : 1;
}
