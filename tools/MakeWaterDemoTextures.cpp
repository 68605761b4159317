// Draws the water-demo offer's pictures, named by SN_WaterDemo.xml: the
// banner (waves under a drop), its French form (the waves in the flag's
// colours) and the gear that turns while the pack downloads. Colours are
// premultiplied, as the screens blend them.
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

// Three colours of wave bands under a round-bottomed drop on a pale sky.
TextureDrawing::Picture banner(Rgba const waves[3])
{
    return [waves](float u, float v) {
        // A rounded band: clear outside its corners.
        float const cu = std::min(std::max(u, 0.06f), 0.94f);
        float const cv = std::min(std::max(v, 0.25f), 0.75f);
        if (distance(u * 4.0f, v, cu * 4.0f, cv) > 0.25f)
            return Rgba{0, 0, 0, 0};
        float const drop = distance(u * 4.0f, v, 0.5f * 4.0f, 0.42f);
        bool const tip = v < 0.42f && std::fabs(u * 4.0f - 2.0f) < (v - 0.1f) * 0.6f;
        if (drop < 0.2f || (tip && v > 0.1f))
            return Rgba{40, 120, 210, 255};
        float const wave = 0.62f + 0.05f * std::sin(u * 6.0f * PI);
        if (v > wave)
            return waves[int((v - wave) / 0.12f) % 3];
        return Rgba{210, 232, 246, 255};
    };
}

// A cog of ten teeth around a hole, in brass.
TextureDrawing::Picture gear()
{
    return [](float u, float v) {
        float const r = distance(u, v, 0.5f, 0.5f);
        float const angle = std::atan2(v - 0.5f, u - 0.5f);
        bool const tooth = std::cos(angle * 10.0f) > 0.2f;
        float const outer = tooth ? 0.48f : 0.38f;
        if (r > outer || r < 0.12f)
            return Rgba{0, 0, 0, 0};
        uint8_t const light = uint8_t(200 - int(r * 120.0f));
        return Rgba{light, uint8_t(light * 0.78f), uint8_t(light * 0.35f), 255};
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXTURE_FOLDER\n", argv[0]);
        return 1;
    }
    std::string const folder = argv[1];
    Rgba const blues[3] = {{30, 90, 170, 255}, {20, 70, 140, 255}, {10, 50, 110, 255}};
    Rgba const flag[3] = {{0, 35, 149, 255}, {235, 235, 235, 255}, {237, 41, 57, 255}};
    bool ok = TextureDrawing::savePicture(folder + "/water_demo_banner.png", 512, 128, banner(blues));
    ok = TextureDrawing::savePicture(folder + "/water_demo_banner-fr.png", 512, 128, banner(flag)) && ok;
    ok = TextureDrawing::savePicture(folder + "/water_demo_gear.png", 128, 128, gear()) && ok;
    return ok ? 0 : 1;
}
