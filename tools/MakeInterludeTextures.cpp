// Draws the pictures of the pages between the levels: the comic strip's
// panels (Cutscene-0 to Cutscene-5: the valley from the sky down to the
// hero's house, the hero at his tap, the tap running dry, the villain with
// his balloon over the spring, the rumble, and the chase across the valley),
// the loading page's tiled pattern and its empty and full bar, and the
// full-screen alert's panel.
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
Rgba const SKY_TOP{70, 120, 200, 255};
Rgba const SKY_LOW{190, 220, 245, 255};
Rgba const NIGHT_TOP{20, 24, 60, 255};
Rgba const NIGHT_LOW{70, 60, 110, 255};
Rgba const SUN{255, 226, 110, 255};
Rgba const HILL{90, 160, 70, 255};
Rgba const HILL_FAR{120, 180, 120, 255};
Rgba const DIRT{150, 100, 60, 255};
Rgba const ROCK{110, 110, 120, 255};
Rgba const WATER{60, 140, 230, 255};
Rgba const WATER_SHINE{170, 215, 255, 255};
Rgba const WALL{236, 220, 180, 255};
Rgba const ROOF{170, 60, 50, 255};
Rgba const DOOR{100, 60, 40, 255};
Rgba const PIPE{150, 156, 166, 255};
Rgba const PIPE_DARK{80, 84, 94, 255};
Rgba const SKIN{240, 196, 160, 255};
Rgba const HAT{200, 40, 40, 255};
Rgba const BEARD{245, 245, 240, 255};
Rgba const COAT{60, 90, 170, 255};
Rgba const CLOAK{50, 30, 70, 255};
Rgba const BALLOON{230, 170, 40, 255};
Rgba const STRING{40, 40, 40, 255};
Rgba const INK{20, 20, 24, 255};
Rgba const PANEL_EDGE{250, 250, 250, 255};
Rgba const PATTERN_DARK{40, 86, 120, 255};
Rgba const PATTERN_LIGHT{56, 108, 146, 255};
Rgba const BAR_BACK{40, 30, 24, 255};
Rgba const BAR_EDGE{240, 214, 140, 255};
Rgba const BAR_FILL{250, 170, 40, 255};
Rgba const ALERT_PANEL{16, 20, 36, 220};

Rgba mix(Rgba a, Rgba b, float t)
{
    t = std::min(1.0f, std::max(0.0f, t));
    auto lerp = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// A picture painted layer over layer; u runs 0..1 across, v 0..1 down.
class Picture {
public:
    Picture(int width, int height) : mWidth(width), mHeight(height), mRgba(size_t(width) * height * 4, 0) {}

    // paint answers a colour at each texel centre, or CLEAR to keep what is there.
    Picture& paint(std::function<Rgba(float, float)> const& paint)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) {
                Rgba const c = paint((x + 0.5f) / mWidth, (y + 0.5f) / mHeight);
                if (c.a != 0)
                    TextureDrawing::putTexel(mRgba, mWidth, x, y, c);
            }
        return *this;
    }

    // The panel's white border and ink line, as a printed comic has.
    Picture& border()
    {
        return paint([this](float u, float v) {
            float const edge = std::min(std::min(u * mWidth, v * mHeight), std::min((1 - u) * mWidth, (1 - v) * mHeight));
            if (edge < 6.0f)
                return PANEL_EDGE;
            return edge < 8.0f ? INK : CLEAR;
        });
    }

    bool save(std::string const& path) const { return TextureDrawing::savePng(path, mWidth, mHeight, mRgba); }

    float aspect() const { return float(mWidth) / float(mHeight); }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

// A filled disc at (cu, cv) of radius r, in units of the picture's height (u scaled by the aspect).
std::function<Rgba(float, float)> disc(float aspect, float cu, float cv, float r, Rgba c)
{
    return [=](float u, float v) { return distance(u * aspect, v, cu * aspect, cv) < r ? c : CLEAR; };
}

std::function<Rgba(float, float)> box(float u0, float v0, float u1, float v1, Rgba c)
{
    return [=](float u, float v) { return u >= u0 && u <= u1 && v >= v0 && v <= v1 ? c : CLEAR; };
}

std::function<Rgba(float, float)> sky(Rgba top, Rgba low)
{
    return [=](float, float v) { return mix(top, low, v); };
}

// Rolling hills whose tops lie around `level` (0 top, 1 bottom).
std::function<Rgba(float, float)> hills(float level, float wave, float phase, Rgba c)
{
    return [=](float u, float v) { return v > level + wave * std::sin(u * 9.0f + phase) ? c : CLEAR; };
}

// The pointed hat above a head at (cu, cv) of radius r.
std::function<Rgba(float, float)> hat(float aspect, float cu, float cv, float r)
{
    return [=](float u, float v) {
        float const x = (u - cu) * aspect;
        float const top = cv - 3.2f * r;
        float const base = cv - 0.5f * r;
        if (v < top || v > base)
            return CLEAR;
        float const half = 1.1f * r * (v - top) / (base - top);
        return std::fabs(x) < half ? HAT : CLEAR;
    };
}

// The hero: coat, head, beard and hat, standing with his head at (cu, cv).
void gnome(Picture& p, float cu, float cv, float r)
{
    float const a = p.aspect();
    p.paint(box(cu - 0.9f * r / a, cv + 0.6f * r, cu + 0.9f * r / a, cv + 3.2f * r, COAT));
    p.paint(disc(a, cu, cv, r, SKIN));
    p.paint([=](float u, float v) {
        float const x = (u - cu) * a;
        return v > cv + 0.1f * r && v < cv + 1.6f * r && std::fabs(x) < r * (1.6f - (v - cv) / r) * 0.6f ? BEARD : CLEAR;
    });
    p.paint(disc(a, cu - 0.35f * r / a, cv - 0.15f * r, 0.14f * r, INK));
    p.paint(disc(a, cu + 0.35f * r / a, cv - 0.15f * r, 0.14f * r, INK));
    p.paint(hat(a, cu, cv, r));
}

// The villain: a cloaked figure in a tall hat with his balloon on a string.
void villain(Picture& p, float cu, float cv, float r)
{
    float const a = p.aspect();
    p.paint([=](float u, float v) {
        float const x = (u - cu) * a;
        return v > cv && v < cv + 4.0f * r && std::fabs(x) < r * (0.5f + 0.3f * (v - cv) / r) ? CLOAK : CLEAR;
    });
    p.paint(disc(a, cu, cv, 0.8f * r, SKIN));
    p.paint(box(cu - 0.8f * r / a, cv - 2.6f * r, cu + 0.8f * r / a, cv - 0.6f * r, INK));
    p.paint(box(cu - 1.3f * r / a, cv - 0.8f * r, cu + 1.3f * r / a, cv - 0.6f * r, INK));
    float const bu = cu + 2.0f * r / a;
    float const bv = cv - 4.0f * r;
    p.paint([=](float u, float v) {
        // The string from his raised hand up to the balloon.
        float const t = (v - (cv + 1.0f * r)) / (bv - (cv + 1.0f * r));
        if (t < 0.0f || t > 1.0f)
            return CLEAR;
        float const su = cu + 1.0f * r / a + t * (bu - cu - 1.0f * r / a);
        return std::fabs(u - su) * a < 0.004f ? STRING : CLEAR;
    });
    p.paint(disc(a, bu, bv, 1.6f * r, BALLOON));
    p.paint(disc(a, bu - 0.5f * r / a, bv - 0.5f * r, 0.4f * r, Rgba{250, 220, 140, 255}));
}

// The hero's house with its pipe from the hill, its door at (cu, base).
void house(Picture& p, float cu, float base, float size)
{
    float const a = p.aspect();
    float const half = size / a;
    p.paint(box(cu - half, base - size, cu + half, base, WALL));
    p.paint([=](float u, float v) {
        float const x = std::fabs(u - cu) * a;
        float const top = base - 1.9f * size;
        return v > top && v < base - size && x < 1.3f * size * (v - top) / (0.9f * size) ? ROOF : CLEAR;
    });
    p.paint(box(cu - 0.25f * half, base - 0.55f * size, cu + 0.25f * half, base, DOOR));
    p.paint(box(cu + half, base - 0.8f * size, cu + 2.5f * half, base - 0.65f * size, PIPE));
}

// A drop of water falling at (cu, cv).
void drop(Picture& p, float cu, float cv, float r)
{
    float const a = p.aspect();
    p.paint([=](float u, float v) {
        float const x = (u - cu) * a;
        float const y = v - cv;
        float const width = y > 0 ? r * std::sqrt(std::max(0.0f, 1 - (y / r) * (y / r))) : r * (1 + y / (2.5f * r));
        return y > -2.5f * r && y < r && std::fabs(x) < width ? WATER : CLEAR;
    });
    p.paint(disc(a, cu - 0.3f * r / a, cv, 0.25f * r, WATER_SHINE));
}

// Panel 0, twice as tall as the screen: the sky with the sun at the top, the
// valley and the hero's house at the bottom, where the camera glides to.
Picture valleyFromTheSky()
{
    Picture p(640, 720);
    p.paint(sky(SKY_TOP, SKY_LOW));
    p.paint(disc(p.aspect(), 0.75f, 0.12f, 0.07f, SUN));
    for (float cloud : {0.2f, 0.45f, 0.6f})
        p.paint(disc(p.aspect(), cloud, 0.1f + cloud * 0.4f, 0.035f, Rgba{250, 250, 255, 255}));
    p.paint(hills(0.62f, 0.02f, 0.0f, HILL_FAR));
    p.paint(hills(0.74f, 0.025f, 1.7f, HILL));
    p.paint(box(0.0f, 0.9f, 1.0f, 1.0f, DIRT));
    house(p, 0.45f, 0.84f, 0.07f);
    p.border();
    return p;
}

// Panel 1: the hero at his tap, a drop falling into his cup.
Picture heroAtTheTap()
{
    Picture p(640, 360);
    p.paint(box(0.0f, 0.0f, 1.0f, 1.0f, WALL));
    p.paint(box(0.0f, 0.8f, 1.0f, 1.0f, DOOR));
    p.paint(box(0.55f, 0.15f, 0.95f, 0.25f, PIPE));
    p.paint(box(0.55f, 0.25f, 0.62f, 0.38f, PIPE_DARK));
    drop(p, 0.585f, 0.52f, 0.03f);
    p.paint(box(0.55f, 0.62f, 0.62f, 0.78f, WATER));
    gnome(p, 0.38f, 0.36f, 0.12f);
    p.border();
    return p;
}

// Panel 2: the tap runs dry; the hero stares at it, a question over his head.
Picture dryTap()
{
    Picture p(640, 360);
    p.paint(box(0.0f, 0.0f, 1.0f, 1.0f, WALL));
    p.paint(box(0.0f, 0.8f, 1.0f, 1.0f, DOOR));
    p.paint(box(0.55f, 0.15f, 0.95f, 0.25f, PIPE));
    p.paint(box(0.55f, 0.25f, 0.62f, 0.38f, PIPE_DARK));
    p.paint(box(0.55f, 0.74f, 0.62f, 0.78f, WATER));
    gnome(p, 0.38f, 0.40f, 0.12f);
    // A question mark: a hook and a dot.
    p.paint([&](float u, float v) {
        float const d = distance(u * p.aspect(), v, 0.52f * p.aspect(), 0.12f);
        return d > 0.035f && d < 0.055f && !(u < 0.52f && v > 0.12f) ? INK : CLEAR;
    });
    p.paint(box(0.515f, 0.16f, 0.525f, 0.22f, INK));
    p.paint(disc(p.aspect(), 0.52f, 0.26f, 0.012f, INK));
    p.border();
    return p;
}

// Panel 3: on the hill the villain's balloon sucks the spring dry.
Picture villainAtTheSpring()
{
    Picture p(640, 360);
    p.paint(sky(NIGHT_TOP, NIGHT_LOW));
    p.paint(hills(0.6f, 0.04f, 0.5f, HILL));
    p.paint(box(0.15f, 0.7f, 0.45f, 0.78f, ROCK));
    p.paint(box(0.2f, 0.66f, 0.4f, 0.7f, WATER));
    villain(p, 0.62f, 0.45f, 0.06f);
    p.border();
    return p;
}

// Panel 4: the ground shakes; cracks run through the rock under the house.
Picture rumble()
{
    Picture p(640, 360);
    p.paint(sky(SKY_TOP, SKY_LOW));
    p.paint(box(0.0f, 0.55f, 1.0f, 1.0f, ROCK));
    p.paint([](float u, float v) {
        // Jagged cracks down from the surface.
        for (float start : {0.2f, 0.5f, 0.8f}) {
            float const zig = start + 0.04f * std::sin(v * 40.0f + start * 10.0f);
            if (v > 0.55f && std::fabs(u - zig) < 0.006f)
                return INK;
        }
        return CLEAR;
    });
    house(p, 0.5f, 0.55f, 0.12f);
    // Motion lines round the house.
    for (float side : {0.3f, 0.7f})
        p.paint(box(side - 0.005f, 0.25f, side + 0.005f, 0.45f, INK));
    p.border();
    return p;
}

// Panel 5 (shown three times): the chase. The camera frames the hero at the
// left, the villain at the top left, then the whole valley.
Picture chase()
{
    Picture p(640, 360);
    p.paint(sky(SKY_TOP, SKY_LOW));
    p.paint(hills(0.65f, 0.03f, 2.0f, HILL));
    p.paint(box(0.0f, 0.9f, 1.0f, 1.0f, DIRT));
    gnome(p, 0.2f, 0.62f, 0.05f);
    villain(p, 0.3f, 0.22f, 0.04f);
    house(p, 0.8f, 0.72f, 0.06f);
    p.border();
    return p;
}

// The loading page's tile: diagonal stripes in two blues.
Picture pattern()
{
    Picture p(64, 64);
    p.paint([](float u, float v) { return int((u + v) * 4.0f) % 2 == 0 ? PATTERN_DARK : PATTERN_LIGHT; });
    return p;
}

Picture bar(bool full)
{
    Picture p(256, 68);
    p.paint([full](float u, float v) {
        float const x = u * 256.0f;
        float const y = v * 68.0f;
        float const edge = std::min(std::min(x, y), std::min(256.0f - x, 68.0f - y));
        if (edge < 4.0f)
            return BAR_EDGE;
        return full ? BAR_FILL : BAR_BACK;
    });
    return p;
}

// The alert's dark panel behind its text, with a light rim.
Picture alertPanel()
{
    Picture p(128, 64);
    p.paint([](float u, float v) {
        float const edge = std::min(std::min(u * 128.0f, v * 64.0f), std::min((1 - u) * 128.0f, (1 - v) * 64.0f));
        return edge < 2.0f ? BAR_EDGE : ALERT_PANEL;
    });
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1] + std::string("/");
    struct Named {
        char const* name;
        Picture picture;
    };
    Named const pictures[] = {
        {"Cutscene-0.png", valleyFromTheSky()},
        {"Cutscene-1.png", heroAtTheTap()},
        {"Cutscene-2.png", dryTap()},
        {"Cutscene-3.png", villainAtTheSpring()},
        {"Cutscene-4.png", rumble()},
        {"Cutscene-5.png", chase()},
        {"ui_popup_collectible_pattern.png", pattern()},
        {"ui_loading_empty.png", bar(false)},
        {"ui_loading_full.png", bar(true)},
        {"ui_alert_panel.png", alertPanel()},
    };
    bool ok = true;
    for (Named const& named : pictures)
        ok = named.picture.save(folder + named.name) && ok;
    return ok ? 0 : 1;
}
