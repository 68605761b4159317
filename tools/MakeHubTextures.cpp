// Draws the storyline hub's pictures: the list's header, each story's tile
// and title banner, the pressed look, the tile frame, the text panel, the
// star and item badges and the what's-new alert. Each is saved on its own and
// also placed on one sheet, hub_screen.png, whose atlas hub_screen_jpg.imagelist
// the main menu loads at start-up: the hub then draws them from the sheet.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Rgba;

// u and v run 0..1 over the picture, v down.
typedef std::function<Rgba(float, float)> Shader;

// The sheet: every picture at a fixed place, a one-texel border round it
// repeating its edge, so filtering at a picture's rim never reaches a neighbour.
int const kSheetWidth = 1024;
int const kSheetHeight = 256;

struct Placed {
    std::string name;
    int x, y, width, height;
};

std::vector<uint8_t> gSheet(size_t(kSheetWidth) * kSheetHeight * 4, 0);
std::vector<Placed> gPlaced;

void place(std::string const& name, int left, int top, int width, int height, std::vector<uint8_t> const& rgba)
{
    for (int y = -1; y <= height; ++y) {
        for (int x = -1; x <= width; ++x) {
            int const sx = x < 0 ? 0 : (x >= width ? width - 1 : x);
            int const sy = y < 0 ? 0 : (y >= height ? height - 1 : y);
            size_t const from = (size_t(sy) * width + sx) * 4;
            TextureDrawing::putTexel(gSheet, kSheetWidth, left + x, top + y,
                                     Rgba{rgba[from], rgba[from + 1], rgba[from + 2], rgba[from + 3]});
        }
    }
    gPlaced.push_back(Placed{name, left, top, width, height});
}

bool draw(std::string const& folder, std::string const& name, int width, int height, int left, int top,
          Shader const& shader)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            TextureDrawing::putTexel(rgba, width, x, y, shader((x + 0.5f) / width, (y + 0.5f) / height));
    place(name, left, top, width, height, rgba);
    return TextureDrawing::savePng(folder + name, width, height, rgba);
}

bool saveSheet(std::string const& folder)
{
    if (!TextureDrawing::savePng(folder + "hub_screen.png", kSheetWidth, kSheetHeight, gSheet))
        return false;
    std::ofstream list(folder + "hub_screen_jpg.imagelist", std::ios::trunc);
    list << "<ImageList file=\"/Varno/Textures/hub_screen.png\" imgSize=\"" << kSheetWidth << " " << kSheetHeight
         << "\" textureBasePath=\"/Varno/Textures/\">\n";
    for (Placed const& picture : gPlaced)
        list << "    <Image name=\"" << picture.name << "\" rect=\"" << picture.x << " " << picture.y << " "
             << picture.width << " " << picture.height << "\" offset=\"0 0\"/>\n";
    list << "</ImageList>\n";
    return bool(list);
}

uint8_t mix(uint8_t a, uint8_t b, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return uint8_t(a + (b - a) * t);
}

Rgba blend(Rgba a, Rgba b, float t)
{
    return Rgba{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

// A story's tile: a vertical gradient from its deep colour, a wavy water line
// across the lower third and a pipe running along the top.
Shader storyTile(Rgba deep, Rgba light)
{
    return [deep, light](float u, float v) {
        Rgba c = blend(light, deep, v);
        float const wave = 0.66f + 0.03f * std::sin(u * 18.0f);
        if (v > wave)
            c = blend(c, Rgba{40, 120, 220, 255}, 0.6f);
        if (v < 0.14f && v > 0.06f)
            c = Rgba{70, 80, 90, 255};
        if (v < 0.16f && v > 0.04f && std::fmod(u * 10.0f, 1.0f) < 0.08f)
            c = Rgba{200, 200, 190, 255};
        return c;
    };
}

// A banner for a story's title: a rounded bar with drops along it.
Shader titleBanner(Rgba colour, int drops)
{
    return [colour, drops](float u, float v) {
        float const dx = std::fabs(u - 0.5f) * 2.0f;
        float const dy = std::fabs(v - 0.5f) * 2.0f;
        if (dx > 0.97f || dy > 0.9f)
            return Rgba{0, 0, 0, 0};
        Rgba c = blend(colour, Rgba{255, 255, 255, 255}, 0.3f * (1.0f - v));
        for (int i = 0; i < drops; ++i) {
            float const cx = (i + 0.5f) / drops;
            if (TextureDrawing::distance(u * drops, v, cx * drops, 0.5f) < 0.22f)
                c = Rgba{230, 245, 255, 255};
        }
        return c;
    };
}

Shader frame(Rgba colour, float border)
{
    return [colour, border](float u, float v) {
        bool const edge = u < border || v < border || u > 1.0f - border || v > 1.0f - border;
        return edge ? colour : Rgba{0, 0, 0, 0};
    };
}

Shader disc(Rgba fill, Rgba rim)
{
    return [fill, rim](float u, float v) {
        float const d = TextureDrawing::distance(u, v, 0.5f, 0.5f);
        if (d > 0.5f)
            return Rgba{0, 0, 0, 0};
        return d > 0.42f ? rim : fill;
    };
}

// A five-pointed star with a darker rim.
Shader star(Rgba fill, Rgba rim)
{
    return [fill, rim](float u, float v) {
        float const dx = u - 0.5f;
        float const dy = v - 0.52f;
        float const angle = std::atan2(dy, dx) + 1.5707963f;
        // The outline's radius swings between the points and the notches.
        float const swing = 0.5f + 0.5f * std::cos(5.0f * angle);
        float const edge = 0.22f + 0.26f * swing * swing;
        float const d = std::sqrt(dx * dx + dy * dy);
        if (d > edge)
            return Rgba{0, 0, 0, 0};
        return d > edge - 0.06f ? rim : fill;
    };
}

Shader solid(Rgba colour)
{
    return [colour](float, float) { return colour; };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    // Places on the sheet: two texels apart, for the repeated borders.
    bool const ok =
        draw(folder, "hub_tile_varno.png", 256, 96, 1, 1, storyTile(Rgba{10, 40, 80, 255}, Rgba{70, 150, 200, 255})) &&
        draw(folder, "hub_tile_boiler.png", 256, 96, 259, 1, storyTile(Rgba{70, 30, 10, 255}, Rgba{210, 120, 50, 255})) &&
        draw(folder, "hub_tile_hilight.png", 256, 96, 517, 1, solid(Rgba{255, 250, 220, 255})) &&
        draw(folder, "hub_title_varno.png", 256, 64, 1, 99, titleBanner(Rgba{30, 90, 160, 255}, 5)) &&
        draw(folder, "hub_title_boiler.png", 192, 64, 259, 99, titleBanner(Rgba{170, 80, 30, 255}, 3)) &&
        draw(folder, "hub_header.png", 256, 32, 453, 99, frame(Rgba{240, 220, 150, 255}, 0.08f)) &&
        draw(folder, "hub_frame.png", 128, 48, 711, 99, frame(Rgba{240, 220, 150, 255}, 0.04f)) &&
        draw(folder, "hub_panel.png", 64, 40, 841, 99, solid(Rgba{0, 20, 40, 150})) &&
        draw(folder, "hub_star.png", 32, 32, 907, 99, star(Rgba{250, 210, 60, 255}, Rgba{180, 120, 20, 255})) &&
        draw(folder, "hub_item.png", 32, 32, 941, 99, disc(Rgba{120, 220, 200, 255}, Rgba{40, 120, 110, 255})) &&
        draw(folder, "hub_alert.png", 32, 32, 975, 99, disc(Rgba{220, 40, 40, 255}, Rgba{255, 255, 255, 255})) &&
        saveSheet(folder);
    return ok ? 0 : 1;
}
