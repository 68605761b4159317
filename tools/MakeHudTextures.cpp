// Draws the in-game display's pictures: the secondary-goal heads (an empty
// outline, a filled head and a skull), the pause and retry buttons and the
// camera slider's track and handle.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Rgba;

// A size x size picture; paint gives each texel from its centre's offset to
// the picture's centre, in units of the radius.
std::vector<uint8_t> draw(int width, int height, std::function<Rgba(float, float)> const& paint)
{
    // Four bytes per texel. The cast to size_t comes first so that the whole product is worked out
    // in that type and not in int.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The added half samples the texel's centre: at width 32, x = 0 gives -0.96875 and x =
            // 31 gives 0.96875. Each axis is scaled by its own half, so a circle in u and v
            // becomes an ellipse when the picture isn't square.
            float const u = (float(x) + 0.5f - width * 0.5f) / (width * 0.5f);
            float const v = (float(y) + 0.5f - height * 0.5f) / (height * 0.5f);
            Rgba const c = paint(u, v);
            TextureDrawing::putTexel(rgba, width, x, y, c);
        }
    }
    return rgba;
}

Rgba const clear{0, 0, 0, 0};

Rgba emptyHead(float u, float v)
{
    float const r = std::sqrt(u * u + v * v);
    return r < 0.9f && r > 0.72f ? Rgba{230, 230, 230, 255} : clear;
}

Rgba fullHead(float u, float v)
{
    float const r = std::sqrt(u * u + v * v);
    if (r >= 0.9f)
        return clear;
    // A cap over the face.
    return v < -0.2f ? Rgba{200, 40, 40, 255} : Rgba{240, 190, 140, 255};
}

Rgba skull(float u, float v)
{
    float const r = std::sqrt(u * u + v * v);
    if (r >= 0.9f)
        return clear;
    // The eye sockets' centres lie 0.35 to either side of the middle; with radius 0.2 they leave a
    // gap from u = -0.15 to 0.15.
    float const left = std::sqrt((u + 0.35f) * (u + 0.35f) + v * v);
    float const right = std::sqrt((u - 0.35f) * (u - 0.35f) + v * v);
    return left < 0.2f || right < 0.2f ? Rgba{30, 30, 30, 255} : Rgba{245, 245, 235, 255};
}

Rgba pauseButton(float u, float v)
{
    // The bars are tested before the disc, otherwise the disc's blue would cover them.
    if (std::fabs(v) < 0.6f && ((u > -0.5f && u < -0.15f) || (u > 0.15f && u < 0.5f)))
        return Rgba{255, 255, 255, 255};
    return std::sqrt(u * u + v * v) < 0.95f ? Rgba{30, 90, 150, 220} : clear;
}

Rgba retryButton(float u, float v)
{
    float const r = std::sqrt(u * u + v * v);
    // v grows downwards, so the excluded quarter is the upper right one; its texels fall through
    // to the disc's colour below.
    if (r < 0.6f && r > 0.4f && !(u > 0.0f && v < 0.0f))
        return Rgba{255, 255, 255, 255};
    return r < 0.95f ? Rgba{30, 90, 150, 220} : clear;
}

// At the height of 8 used below, the row centres nearest the middle are v = -0.125 and 0.125, the
// next ones 0.375 away, so just two rows are painted.
Rgba sliderTrack(float, float v) { return std::fabs(v) < 0.3f ? Rgba{200, 200, 200, 160} : clear; }

// Compares the squared distance, so the radius is about 0.894.
Rgba sliderHandle(float u, float v) { return u * u + v * v < 0.8f ? Rgba{250, 220, 80, 255} : clear; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1] + std::string("/");
    struct HudPicture {
        char const* name;
        int width;
        int height;
        Rgba (*paint)(float, float);
    };
    HudPicture const pictures[] = {
        {"gnome_hud_head_empty.png", 32, 32, emptyHead}, {"gnome_hud_head.png", 32, 32, fullHead},
        {"gnome_hud_skull.png", 32, 32, skull},          {"hud_pause.png", 32, 32, pauseButton},
        {"hud_retry.png", 32, 32, retryButton},          {"hud_slider_track.png", 64, 8, sliderTrack},
        {"hud_slider_handle.png", 16, 16, sliderHandle},
    };
    for (HudPicture const& picture : pictures) {
        std::vector<uint8_t> const rgba = draw(picture.width, picture.height, picture.paint);
        // The first failed save ends the run with 1, leaving the later pictures undrawn.
        if (!TextureDrawing::savePng(folder + picture.name, picture.width, picture.height, rgba))
            return 1;
    }
    return 0;
}
