// Draws the settings screens' pictures, named by their layouts: the settings
// backdrop's drifting pattern, its shading and its frame, the credits' band,
// the text pages' arrows and the bars that cover their column above and below
// its area, the pipe elbow hidden in the credits panel's corner, and the reset
// panel's stones; and the credits' atlas the start-up
// loads, which holds the pages' arrows and bars under the same names where
// credits.imagelist says.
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

class Picture {
public:
    Picture(int width, int height) : mWidth(width), mHeight(height), mRgba(size_t(width) * height * 4, 0) {}

    // paint answers a colour at each texel centre (u, v in 0..1 across and down).
    template <class Paint>
    Picture& paint(Paint const& paint)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                TextureDrawing::putTexel(mRgba, mWidth, x, y, paint((x + 0.5f) / mWidth, (y + 0.5f) / mHeight));
        return *this;
    }

    bool save(std::string const& path) const { return TextureDrawing::savePng(path, mWidth, mHeight, mRgba); }

    // Copies this picture into a sheet `sheetWidth` texels wide, its top left at (x, y).
    void copyInto(std::vector<uint8_t>& sheet, int sheetWidth, int x, int y) const
    {
        for (int row = 0; row < mHeight; ++row)
            std::copy(mRgba.begin() + size_t(row) * mWidth * 4, mRgba.begin() + size_t(row + 1) * mWidth * 4,
                      sheet.begin() + (size_t(y + row) * sheetWidth + x) * 4);
    }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

uint8_t byte(float value)
{
    return uint8_t(std::min(255.0f, std::max(0.0f, value)));
}

// Diagonal stripes of two plums that tile in both directions.
Picture pattern()
{
    return Picture(64, 64).paint([](float u, float v) {
        float const band = std::fmod(u + v, 0.5f);
        return band < 0.25f ? Rgba{96, 58, 110, 255} : Rgba{112, 70, 126, 255};
    });
}

// Grey multiplied onto the pattern: light in the middle, darker to the edges.
Picture shade()
{
    return Picture(128, 72).paint([](float u, float v) {
        float const du = (u - 0.5f) * 1.6f;
        float const dv = (v - 0.5f) * 1.6f;
        float const g = 255.0f * (1.0f - 0.45f * std::min(1.0f, du * du + dv * dv));
        return Rgba{byte(g), byte(g), byte(g), 255};
    });
}

// A gilt border round a clear middle.
Picture frame()
{
    return Picture(256, 144).paint([](float u, float v) {
        float const edge = std::min(std::min(u, 1.0f - u) * 256.0f, std::min(v, 1.0f - v) * 144.0f);
        if (edge < 3.0f)
            return Rgba{70, 40, 30, 255};
        if (edge < 7.0f)
            return Rgba{232, 196, 110, 255};
        if (edge < 9.0f)
            return Rgba{70, 40, 30, 200};
        return CLEAR;
    });
}

// A wavy ribbon that tiles across.
Picture band()
{
    return Picture(128, 32).paint([](float u, float v) {
        float const wave = 0.5f + 0.18f * std::sin(u * 6.2831853f * 2.0f);
        float const d = std::fabs(v - wave);
        if (d < 0.12f)
            return Rgba{250, 214, 120, 255};
        if (d < 0.2f)
            return Rgba{180, 110, 60, 255};
        return Rgba{60, 110, 150, 255};
    });
}

// A white triangle, pointing up or down; the page tints it.
Picture arrow(bool up)
{
    return Picture(64, 48).paint([up](float u, float v) {
        float const tip = up ? v : 1.0f - v;
        float const half = 0.5f * tip;
        bool const inside = tip > 0.1f && tip < 0.9f && std::fabs(u - 0.5f) < half;
        return inside ? Rgba{255, 255, 255, 255} : CLEAR;
    });
}

// An opaque plum bar, stretched across the page, with a gilt rim on the edge
// that meets the text column (the bottom edge of the top bar, the top edge of
// the bottom bar); the column scrolls in and out under it.
Picture pageBar(bool top)
{
    return Picture(256, 64).paint([top](float, float v) {
        float const fromColumn = top ? 1.0f - v : v;
        if (fromColumn < 0.05f)
            return Rgba{60, 34, 48, 255};
        if (fromColumn < 0.11f)
            return Rgba{232, 196, 110, 255};
        if (fromColumn < 0.14f)
            return Rgba{70, 40, 30, 255};
        float const light = 0.85f + 0.15f * fromColumn;
        return Rgba{byte(86 * light), byte(50 * light), byte(100 * light), 255};
    });
}

// A brass pipe elbow: a quarter bend from the right edge to the bottom edge,
// round across its width, a flange at each end where it meets the panel's
// corner. The pressed look is lighter.
Picture pipeElbow(float glow)
{
    return Picture(64, 64).paint([glow](float u, float v) {
        float const r = distance(u, v, 1.0f, 1.0f);
        float const inner = 0.3f;
        float const outer = 0.78f;
        bool const flange = (u > 0.86f || v > 0.86f) && r > inner - 0.06f && r < outer + 0.06f;
        if (!flange && (r < inner || r > outer))
            return CLEAR;
        float const across = std::fabs((r - 0.5f * (inner + outer)) / (0.5f * (outer - inner) + 0.06f));
        float const light = (0.45f + 0.55f * std::cos(std::min(1.0f, across) * 1.5707963f)) * glow;
        if (flange && across > 0.88f)
            return Rgba{70, 44, 20, 255};
        float const f = flange ? 0.8f : 1.0f;
        return Rgba{byte(214 * light * f), byte(160 * light * f), byte(70 * light * f), 255};
    });
}

// A round stone with a rim.
Picture stone(Rgba face)
{
    return Picture(96, 96).paint([face](float u, float v) {
        float const d = distance(u, v, 0.5f, 0.5f);
        if (d > 0.48f)
            return CLEAR;
        if (d > 0.42f)
            return Rgba{50, 40, 60, 255};
        float const light = 1.0f + 0.25f * (0.5f - v);
        return Rgba{byte(face.r * light), byte(face.g * light), byte(face.b * light), 255};
    });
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
    Picture const arrowUp = arrow(true);
    Picture const arrowDown = arrow(false);
    Picture const barTop = pageBar(true);
    Picture const barBottom = pageBar(false);
    Named const pictures[] = {
        {"settings_backdrop_pattern.png", pattern()},
        {"settings_backdrop_shade.png", shade()},
        {"settings_backdrop_frame.png", frame()},
        {"credits_band.png", band()},
        {"credits_pipe_elbow.png", pipeElbow(1.0f)},
        {"credits_pipe_elbow_hilight.png", pipeElbow(1.3f)},
        {"page_arrow_up.png", arrowUp},
        {"page_arrow_down.png", arrowDown},
        {"page_bar_top.png", barTop},
        {"page_bar_bottom.png", barBottom},
        {"reset_stone.png", stone(Rgba{120, 170, 200, 255})},
        {"reset_stone_hilight.png", stone(Rgba{250, 200, 90, 255})},
    };
    bool ok = true;
    for (Named const& named : pictures)
        ok = named.picture.save(folder + named.name) && ok;
    // The bars one above the other, the arrows below them.
    int const sheet = 256;
    std::vector<uint8_t> credits(size_t(sheet) * sheet * 4, 0);
    barTop.copyInto(credits, sheet, 0, 0);
    barBottom.copyInto(credits, sheet, 0, 64);
    arrowUp.copyInto(credits, sheet, 0, 128);
    arrowDown.copyInto(credits, sheet, 64, 128);
    ok = TextureDrawing::savePng(folder + "credits.png", sheet, sheet, credits) && ok;
    return ok ? 0 : 1;
}
