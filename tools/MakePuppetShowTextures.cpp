// Draws the puppet shows' pictures, named by the show files: the parallax
// layers of the drain country (sky, hills, pipe town, ground, reeds), the
// gnome, a water drop, the sun, and the chapter payoffs' pieces: the first
// chapter's fountain, the second's boiler under its steam, the third's sluice
// gate pouring, the star, and the wooden frame a close-up window may have.
// Edges are soft and the colours premultiplied, as the shows draw them.
#include "TextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Rgba;

struct Colour {
    float r, g, b, a;
};

Colour const CLEAR{0, 0, 0, 0};

Colour mix(Colour const& a, Colour const& b, float t)
{
    t = std::min(1.0f, std::max(0.0f, t));
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// `top` over `bottom`, both straight alpha.
Colour over(Colour const& top, Colour const& bottom)
{
    float const a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f)
        return CLEAR;
    auto channel = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return Colour{channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), a};
}

// `top`, covering a share of each texel, over `bottom`.
Colour over(Colour top, Colour const& bottom, float cover)
{
    top.a *= cover;
    return over(top, bottom);
}

Colour rgb(int r, int g, int b, float a = 1.0f)
{
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// 1 inside, 0 outside, a texel-wide soft edge; d is the signed distance in texels (negative inside).
float coverage(float d)
{
    return std::min(1.0f, std::max(0.0f, 0.5f - d));
}

// A picture painted per texel: paint(x, y) in texels, y down from the top row.
template <class Paint>
bool save(std::string const& folder, char const* name, int width, int height, Paint paint)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour const c = paint(x + 0.5f, y + 0.5f);
            auto byte = [](float v) { return uint8_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
            // Premultiplied: the shows blend with one and one minus source alpha.
            TextureDrawing::putTexel(rgba, width, x, y,
                                     Rgba{byte(c.r * c.a), byte(c.g * c.a), byte(c.b * c.a), byte(c.a)});
        }
    }
    return TextureDrawing::savePng(folder + "/" + name, width, height, rgba);
}

float hash(int n)
{
    unsigned int h = static_cast<unsigned int>(n) * 2654435761u;
    h ^= h >> 13;
    h *= 2246822519u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0f;
}

bool sky(std::string const& folder)
{
    return save(folder, "show_sky.png", 256, 128, [](float x, float y) {
        Colour c = mix(rgb(24, 40, 96), rgb(236, 150, 90), y / 128.0f);
        // A few stars high up.
        for (int i = 0; i < 14; ++i) {
            float const sx = hash(i) * 256.0f;
            float const sy = hash(i + 100) * 50.0f;
            float const d = std::hypot(x - sx, y - sy) - 1.2f;
            c = over(Colour{1, 1, 0.9f, coverage(d) * (1.0f - y / 60.0f)}, c);
        }
        return c;
    });
}

bool hills(std::string const& folder)
{
    return save(folder, "show_hills.png", 512, 128, [](float x, float y) {
        float const top = 60.0f + 18.0f * std::sin(x * 0.018f) + 10.0f * std::sin(x * 0.047f + 1.3f);
        float const a = coverage(top - y);
        return Colour{0.20f, 0.36f, 0.30f, a};
    });
}

bool town(std::string const& folder)
{
    return save(folder, "show_town.png", 512, 128, [](float x, float y) {
        Colour c = CLEAR;
        // Towers and chimneys of the pipe town, each a slate box with lit windows.
        for (int i = 0; i < 9; ++i) {
            float const left = 10.0f + i * 56.0f + hash(i) * 12.0f;
            float const width = 26.0f + hash(i + 7) * 16.0f;
            float const top = 30.0f + hash(i + 20) * 50.0f;
            float const d = std::max({left - x, x - (left + width), top - y});
            if (d > 0.5f)
                continue;
            Colour tower = rgb(70, 74, 92, coverage(d));
            int const wx = int((x - left) / 6.0f);
            int const wy = int((y - top) / 8.0f);
            bool const window = std::fmod(x - left, 6.0f) > 2.5f && std::fmod(y - top, 8.0f) > 3.0f && wy > 0
                                && hash(i * 97 + wx * 13 + wy) > 0.6f && x < left + width - 2.0f;
            if (window)
                tower = rgb(250, 214, 120, tower.a);
            c = over(tower, c);
        }
        // A long pipe along the roofs.
        float const pipe = std::fabs(y - 100.0f) - 4.0f;
        c = over(rgb(120, 128, 140, coverage(pipe)), c);
        return c;
    });
}

bool ground(std::string const& folder)
{
    return save(folder, "show_ground.png", 512, 64, [](float x, float y) {
        float const grass = 10.0f + 3.0f * std::sin(x * 0.21f) + 2.0f * std::sin(x * 0.05f);
        if (y < grass)
            return Colour{0.32f, 0.58f, 0.22f, coverage(grass - 4.0f - y)};
        Colour dirt = rgb(128, 86, 52);
        if (hash(int(x / 4.0f) * 131 + int(y / 4.0f)) > 0.85f)
            dirt = rgb(104, 68, 40);
        return dirt;
    });
}

bool reeds(std::string const& folder)
{
    return save(folder, "show_reeds.png", 512, 128, [](float x, float y) {
        Colour c = CLEAR;
        for (int i = 0; i < 40; ++i) {
            float const base = hash(i + 300) * 512.0f;
            float const height = 50.0f + hash(i + 400) * 70.0f;
            float const t = (128.0f - y) / height;
            if (t < 0.0f || t > 1.0f)
                continue;
            float const bend = 10.0f * (hash(i + 500) - 0.5f) * t * t;
            float const half = 2.5f * (1.0f - t) + 0.4f;
            float const d = std::fabs(x - (base + bend)) - half;
            c = over(rgb(28, 52, 30, coverage(d)), c);
        }
        return c;
    });
}

bool gnome(std::string const& folder)
{
    return save(folder, "show_gnome.png", 128, 128, [](float x, float y) {
        Colour c = CLEAR;
        // Body, face, beard, hat (painted back to front).
        float const body = std::hypot((x - 64.0f) / 30.0f, (y - 100.0f) / 26.0f) - 1.0f;
        c = over(rgb(50, 90, 170, coverage(body * 26.0f)), c);
        float const face = std::hypot(x - 64.0f, y - 62.0f) - 20.0f;
        c = over(rgb(240, 196, 160, coverage(face)), c);
        float const beard = std::max(std::hypot(x - 64.0f, y - 74.0f) - 22.0f, 66.0f - y);
        c = over(rgb(245, 245, 240, coverage(beard)), c);
        // The pointed hat: a triangle from the brim at y 50 to the tip at (84, 4).
        float const t = (50.0f - y) / 46.0f;
        if (t >= 0.0f && t <= 1.0f) {
            float const centre = 64.0f + 20.0f * t;
            float const half = 26.0f * (1.0f - t);
            c = over(rgb(200, 40, 40, coverage(std::fabs(x - centre) - half)), c);
        }
        for (float eye : {56.0f, 72.0f})
            c = over(rgb(30, 30, 40, coverage(std::hypot(x - eye, y - 60.0f) - 2.5f)), c);
        return c;
    });
}

bool drop(std::string const& folder)
{
    return save(folder, "show_drop.png", 64, 64, [](float x, float y) {
        // A round bottom and a point on top.
        float const round = std::hypot(x - 32.0f, y - 40.0f) - 18.0f;
        float const t = (40.0f - y) / 34.0f;
        float point = 100.0f;
        if (t >= 0.0f && t <= 1.0f)
            point = std::fabs(x - 32.0f) - 18.0f * (1.0f - t) * (1.0f - t * 0.3f);
        float const d = std::min(round, point);
        Colour c = rgb(60, 140, 230, coverage(d));
        float const shine = std::hypot(x - 25.0f, y - 36.0f) - 4.0f;
        return over(rgb(200, 230, 255, coverage(shine) * c.a), c);
    });
}

bool sun(std::string const& folder)
{
    return save(folder, "show_sun.png", 128, 128, [](float x, float y) {
        float const r = std::hypot(x - 64.0f, y - 64.0f);
        Colour const glow = rgb(255, 200, 120, std::max(0.0f, 1.0f - r / 64.0f) * 0.5f);
        return over(rgb(255, 236, 150, coverage(r - 30.0f)), glow);
    });
}

bool fountain(std::string const& folder)
{
    return save(folder, "show_fountain.png", 256, 256, [](float x, float y) {
        Colour c = CLEAR;
        // The jets: parabolas of water from the spout at (128, 150).
        for (int i = -3; i <= 3; ++i) {
            float const reach = i * 30.0f;
            float const u = (x - 128.0f) / (reach == 0.0f ? 1.0f : reach);
            if (i == 0) {
                float const d = std::max(std::fabs(x - 128.0f) - 5.0f, std::max(40.0f - y, y - 150.0f));
                c = over(rgb(120, 190, 250, coverage(d) * 0.9f), c);
                continue;
            }
            if (u < 0.0f || u > 1.0f)
                continue;
            float const jet = 150.0f - 110.0f * (4.0f * u * (1.0f - u)) * (1.0f - std::fabs(float(i)) * 0.15f)
                              + u * 60.0f;
            c = over(rgb(120, 190, 250, coverage(std::fabs(y - jet) - 3.0f) * 0.85f), c);
        }
        // The basin: a brass bowl on a stem.
        float const bowl = std::max(std::fabs(x - 128.0f) - 100.0f + (y - 200.0f) * 0.8f, std::fabs(y - 212.0f) - 14.0f);
        c = over(rgb(196, 150, 60, coverage(bowl)), c);
        float const stem = std::max(std::fabs(x - 128.0f) - 14.0f, std::fabs(y - 240.0f) - 16.0f);
        c = over(rgb(160, 118, 44, coverage(stem)), c);
        float const water = std::max(std::fabs(x - 128.0f) - 88.0f, std::fabs(y - 202.0f) - 4.0f);
        return over(rgb(80, 160, 240, coverage(water)), c);
    });
}

// Boiler Row's boiler: a copper drum with rivets and a gauge on a glowing
// firebox, its chimney puffing steam clouds at the top.
bool boiler(std::string const& folder)
{
    return save(folder, "show_boiler.png", 256, 256, [](float x, float y) {
        Colour c = CLEAR;
        // Steam: three soft puffs above the chimney.
        float const puffs[3][3] = {{150.0f, 40.0f, 26.0f}, {118.0f, 24.0f, 20.0f}, {178.0f, 18.0f, 16.0f}};
        for (auto const& puff : puffs) {
            float const r = std::hypot(x - puff[0], y - puff[1]);
            c = over(rgb(236, 236, 240, coverage(r - puff[2]) * 0.85f), c);
        }
        float const chimney = std::max(std::fabs(x - 150.0f) - 10.0f, std::max(54.0f - y, y - 100.0f));
        c = over(rgb(90, 70, 62, coverage(chimney)), c);
        // The drum: rounded ends, lighter along its middle.
        float const dx = std::max(std::fabs(x - 128.0f) - 76.0f, 0.0f);
        float const dy = std::max(std::fabs(y - 150.0f) - 34.0f, 0.0f);
        float const drum = std::hypot(dx, dy) - 28.0f;
        float const light = 0.75f + 0.25f * std::cos((y - 150.0f) / 62.0f * 1.5707963f);
        c = over(mix(rgb(150, 74, 36), rgb(226, 138, 72), light), c, coverage(drum));
        // Rivets along the top and bottom seams, a gauge on the front.
        for (float seam : {98.0f, 202.0f})
            if (std::fabs(y - seam) < 4.0f && std::fmod(x + 6.0f, 24.0f) < 6.0f && drum < -4.0f)
                c = rgb(110, 54, 26);
        float const gauge = std::hypot(x - 100.0f, y - 140.0f);
        c = over(rgb(240, 232, 210, coverage(gauge - 16.0f)), c);
        c = over(rgb(60, 40, 30, coverage(std::fabs(gauge - 16.0f) - 2.0f)), c);
        float const needle = std::fabs((x - 100.0f) * 0.6f + (y - 140.0f) * 0.8f);
        if (gauge < 13.0f && needle < 1.6f && x > 100.0f)
            c = rgb(200, 40, 30);
        // The firebox below, glowing through its grate.
        float const box = std::max(std::fabs(x - 128.0f) - 70.0f, std::fabs(y - 234.0f) - 14.0f);
        Colour const fire = mix(rgb(255, 214, 90), rgb(230, 90, 30), std::fabs(y - 234.0f) / 14.0f);
        Colour const grate = std::fmod(x, 16.0f) < 4.0f ? rgb(70, 50, 40) : fire;
        return over(grate, c, coverage(box));
    });
}

// Sluice Works' gate: two stone piers, the wooden gate wound up by its wheel,
// and the water pouring out under it and spreading at the foot.
bool sluice(std::string const& folder)
{
    return save(folder, "show_sluice.png", 256, 256, [](float x, float y) {
        Colour c = CLEAR;
        // The water: a sheet under the gate, brighter streaks, a spreading pool.
        float const spread = 48.0f + std::max(0.0f, y - 200.0f) * 1.4f;
        float const water = std::max(std::fabs(x - 128.0f) - spread, std::max(130.0f - y, y - 250.0f));
        Colour const sheet = std::fmod(x + y * 0.15f, 18.0f) < 3.0f ? rgb(200, 235, 255) : rgb(80, 160, 240);
        c = over(sheet, c, coverage(water) * 0.95f);
        // The piers of stone blocks.
        for (float pier : {44.0f, 212.0f}) {
            float const d = std::max(std::fabs(x - pier) - 24.0f, std::max(40.0f - y, y - 246.0f));
            bool const joint = std::fmod(y, 28.0f) < 2.5f || std::fabs(x - pier) < 1.2f;
            c = over(joint ? rgb(96, 100, 108) : rgb(150, 154, 160), c, coverage(d));
        }
        // The gate, raised: planks with iron bands.
        float const gate = std::max(std::fabs(x - 128.0f) - 60.0f, std::max(60.0f - y, y - 130.0f));
        Colour plank = std::fmod(x - 68.0f, 20.0f) < 2.0f ? rgb(80, 50, 26) : rgb(140, 94, 52);
        if (std::fabs(y - 76.0f) < 4.0f || std::fabs(y - 116.0f) < 4.0f)
            plank = rgb(70, 74, 82);
        c = over(plank, c, coverage(gate));
        // The winding wheel on its post above the gate.
        float const post = std::max(std::fabs(x - 128.0f) - 5.0f, std::max(30.0f - y, y - 60.0f));
        c = over(rgb(70, 74, 82), c, coverage(post));
        float const r = std::hypot(x - 128.0f, y - 30.0f);
        float const angle = std::atan2(y - 30.0f, x - 128.0f);
        bool const spoke = r < 24.0f && std::fabs(std::sin(angle * 3.0f)) < 0.12f;
        float const rim = std::fabs(r - 24.0f) - 3.5f;
        c = over(rgb(196, 60, 40), c, std::max(coverage(rim), spoke ? 1.0f : 0.0f));
        return c;
    });
}

bool star(std::string const& folder)
{
    return save(folder, "show_star.png", 64, 64, [](float x, float y) {
        float const dx = x - 32.0f;
        float const dy = y - 32.0f;
        float const angle = std::atan2(dy, dx);
        float const radius = 14.0f + 14.0f * std::pow(std::fabs(std::cos(2.5f * angle)), 3.0f);
        return rgb(255, 224, 90, coverage(std::hypot(dx, dy) - radius));
    });
}

// A wooden window frame with a sill, open in the middle: stretched over
// 4.5 x 2.75 show units round a 4 x 2.25 camera window, its border is a
// quarter unit wide on every side.
bool frame(std::string const& folder)
{
    return save(folder, "show_frame.png", 256, 128, [](float x, float y) {
        float const bx = 256.0f * 0.25f / 4.5f;
        float const by = 128.0f * 0.25f / 2.75f;
        float const edge = std::min(std::min(x, 256.0f - x) / bx, std::min(y, 128.0f - y) / by);
        if (edge >= 1.0f)
            return CLEAR;
        Colour wood = mix(rgb(122, 78, 40), rgb(92, 56, 28), hash(int(y) * 7 + int(x) / 9) * 0.6f);
        // A lighter bevel on the outside, a dark line where the glass meets the wood.
        if (edge < 0.18f)
            wood = mix(wood, rgb(176, 128, 76), 0.6f);
        else if (edge > 0.82f)
            wood = rgb(48, 30, 16);
        // The sill: the bottom bar a shade lighter.
        if (y > 128.0f - by && edge >= 0.18f && edge <= 0.82f)
            wood = mix(wood, rgb(150, 100, 56), 0.5f);
        return wood;
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXTURE_FOLDER\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool const ok = sky(folder) && hills(folder) && town(folder) && ground(folder) && reeds(folder) && gnome(folder)
                    && drop(folder) && sun(folder) && fountain(folder) && boiler(folder) && sluice(folder) && star(folder)
                    && frame(folder);
    return ok ? 0 : 1;
}
