// Draws the how-to-play page's pictures, named by its layout SN_Tutorial.xml:
// the scrolling striped backdrop tile, the page frame, the picture panel, the
// layout guide, and three simple drawings that explain a level: dig a tunnel
// with the finger, the water runs down it, the water fills the goal door.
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

Rgba const CLEAR{0, 0, 0, 0};
Rgba const STRIPE_DARK{30, 100, 100, 255};
Rgba const STRIPE_LIGHT{38, 114, 114, 255};
Rgba const FRAME{22, 60, 64, 255};
Rgba const FRAME_EDGE{240, 214, 140, 255};
Rgba const PANEL{236, 226, 196, 255};
Rgba const PANEL_EDGE{120, 84, 50, 255};
Rgba const GUIDE{255, 0, 255, 255};
Rgba const DIRT{150, 100, 60, 255};
Rgba const DIRT_SPECK{124, 80, 46, 255};
Rgba const TUNNEL{58, 40, 30, 255};
Rgba const WATER{60, 140, 230, 255};
Rgba const WATER_SHINE{170, 215, 255, 255};
Rgba const SKIN{240, 196, 160, 255};
Rgba const STROKE{255, 255, 255, 255};
Rgba const DOOR{150, 156, 166, 255};
Rgba const DOOR_DARK{70, 74, 84, 255};
Rgba const LIGHT_ON{250, 220, 80, 255};

// Texels of one picture, rows from the top (the first row is the top of a label).
class Picture {
public:
    Picture(int width, int height) : mWidth(width), mHeight(height), mRgba(size_t(width) * height * 4, 0) {}

    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // paint answers a colour, or CLEAR to keep what is there, at each texel
    // centre (u, v in 0..1 across and down).
    template <class Paint>
    void paint(Paint const& paint)
    {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                Rgba const c = paint((x + 0.5f) / mWidth, (y + 0.5f) / mHeight, x, y);
                if (c.a == 0)
                    continue;
                TextureDrawing::putTexel(mRgba, mWidth, x, y, c);
            }
        }
    }

    bool save(std::string const& path) const { return TextureDrawing::savePng(path, mWidth, mHeight, mRgba); }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

// Distance from (u, v) to the segment a-b, in picture units with the width's aspect.
float segmentDistance(float u, float v, float au, float av, float bu, float bv)
{
    float const du = bu - au;
    float const dv = bv - av;
    float const length = du * du + dv * dv;
    float t = length > 0.0f ? ((u - au) * du + (v - av) * dv) / length : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    float const eu = u - (au + t * du);
    float const ev = v - (av + t * dv);
    return std::sqrt(eu * eu + ev * ev);
}

struct Point {
    float u, v;
};

// Distance to a path of points.
float pathDistance(std::vector<Point> const& path, float u, float v)
{
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        best = std::min(best, segmentDistance(u, v, path[i].u, path[i].v, path[i + 1].u, path[i + 1].v));
    return best;
}

// Dirt with a scatter of darker specks, the same every build.
Rgba dirt(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h >> 24) % 9 == 0 ? DIRT_SPECK : DIRT;
}

// The tunnel the pictures share, from the top left down to the lower right, in
// units of the picture's height (u runs to the aspect, 5/3).
std::vector<Point> const kTunnel = {{0.10f, 0.0f}, {0.35f, 0.40f}, {0.80f, 0.50f}, {1.25f, 0.70f}, {1.70f, 0.98f}};
float const kTunnelHalfWidth = 0.07f;

Picture backdrop()
{
    Picture p(64, 64);
    p.paint([](float, float, int x, int y) { return ((x + y) / 16) % 2 == 0 ? STRIPE_DARK : STRIPE_LIGHT; });
    return p;
}

// A full-screen frame: a dark band round the edges with a light inner line, the middle clear.
Picture frame()
{
    Picture p(128, 72);
    p.paint([&](float, float, int x, int y) {
        int const edge = std::min(std::min(x, y), std::min(127 - x, 71 - y));
        if (edge < 3)
            return FRAME;
        return edge == 3 ? FRAME_EDGE : CLEAR;
    });
    return p;
}

Picture panel()
{
    Picture p(36, 40);
    p.paint([](float, float, int x, int y) {
        bool const edge = x == 0 || y == 0 || x == 35 || y == 39;
        return edge ? PANEL_EDGE : PANEL;
    });
    return p;
}

Picture guide()
{
    Picture p(4, 4);
    p.paint([](float, float, int, int) { return GUIDE; });
    return p;
}

float const kAspect = 120.0f / 72.0f;

// Dig: the finger draws a tunnel through the dirt, a dashed stroke behind it.
Picture dig()
{
    Picture p(120, 72);
    p.paint([](float, float, int x, int y) { return dirt(x, y); });
    // Only the first half of the tunnel is dug yet.
    std::vector<Point> const dug(kTunnel.begin(), kTunnel.begin() + 3);
    p.paint([&](float u, float v, int x, int) {
        float const d = pathDistance(dug, u * kAspect, v);
        if (d < kTunnelHalfWidth)
            return (d < 0.012f && (x / 4) % 2 == 0) ? STROKE : TUNNEL;
        return CLEAR;
    });
    // The finger at the tunnel's end: a hand with one finger pointing up and left.
    Point const tip = dug.back();
    p.paint([&](float u, float v, int, int) {
        float const uu = u * kAspect;
        if (segmentDistance(uu, v, tip.u, tip.v, tip.u + 0.18f, tip.v + 0.22f) < 0.04f)
            return SKIN;
        if (distance(uu, v, tip.u + 0.26f, tip.v + 0.32f) < 0.11f)
            return SKIN;
        return CLEAR;
    });
    return p;
}

// Flow: the whole tunnel is dug and drops of water run down it.
Picture flow()
{
    Picture p(120, 72);
    p.paint([](float, float, int x, int y) { return dirt(x, y); });
    p.paint([](float u, float v, int, int) {
        return pathDistance(kTunnel, u * kAspect, v) < kTunnelHalfWidth ? TUNNEL : CLEAR;
    });
    std::vector<Point> const drops = {{0.16f, 0.10f}, {0.28f, 0.30f}, {0.50f, 0.43f}, {0.75f, 0.49f}, {1.00f, 0.58f}, {1.25f, 0.70f}};
    p.paint([&](float u, float v, int, int) {
        for (Point const& drop : drops) {
            float const r = distance(u * kAspect, v, drop.u, drop.v);
            if (r < 0.05f)
                return distance(u * kAspect, v, drop.u - 0.015f, drop.v - 0.015f) < 0.015f ? WATER_SHINE : WATER;
        }
        return CLEAR;
    });
    return p;
}

// Goal: the tunnel ends at a door whose lights the water has lit.
Picture goal()
{
    Picture p(120, 72);
    p.paint([](float, float, int x, int y) { return dirt(x, y); });
    std::vector<Point> const tunnel = {{0.10f, 0.0f}, {0.35f, 0.40f}, {0.90f, 0.50f}, {1.30f, 0.55f}};
    p.paint([&](float u, float v, int, int) {
        float const d = pathDistance(tunnel, u * kAspect, v);
        if (d < kTunnelHalfWidth)
            return d < kTunnelHalfWidth * 0.6f ? WATER : TUNNEL;
        return CLEAR;
    });
    // The door: a frame with a dark opening and a column of lit lamps, at the right.
    p.paint([](float u, float v, int, int) {
        if (u < 0.70f || u > 0.94f || v < 0.30f || v > 0.95f)
            return CLEAR;
        if (u > 0.74f && u < 0.90f && v > 0.36f && v < 0.95f) {
            for (int lamp = 0; lamp < 4; ++lamp) {
                float const lv = 0.44f + 0.14f * lamp;
                if (std::fabs(v - lv) < 0.04f && std::fabs(u - 0.82f) < 0.05f)
                    return LIGHT_ON;
            }
            return DOOR_DARK;
        }
        return DOOR;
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
        {"tutorial_backdrop.png", backdrop()}, {"tutorial_frame.png", frame()}, {"tutorial_panel.png", panel()},
        {"tutorial_guide.png", guide()},       {"tutorial_dig.png", dig()},     {"tutorial_flow.png", flow()},
        {"tutorial_goal.png", goal()},
    };
    bool ok = true;
    for (Named const& named : pictures)
        ok = named.picture.save(folder + named.name) && ok;
    return ok ? 0 : 1;
}
