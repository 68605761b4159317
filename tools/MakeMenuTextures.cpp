// Draws the main menu's button pictures: plain frames in two distinct colours,
// the normal one and the highlight shown while the button is held.
#include "platform/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int const WIDTH = 64;
int const HEIGHT = 32;
int const BORDER = 2;

std::vector<uint8_t> drawButton(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            bool const edge = x < BORDER || y < BORDER || x >= WIDTH - BORDER || y >= HEIGHT - BORDER;
            uint8_t* texel = &rgba[(size_t(y) * WIDTH + x) * 4];
            texel[0] = edge ? 255 : r;
            texel[1] = edge ? 255 : g;
            texel[2] = edge ? 255 : b;
            texel[3] = 255;
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    std::vector<uint8_t> const normal = drawButton(40, 160, 90);
    std::vector<uint8_t> const hilight = drawButton(240, 120, 30);
    bool const ok = Ovtv::PngWriter::save(folder + "/ui_menu_button.png", WIDTH, HEIGHT, normal.data())
                    && Ovtv::PngWriter::save(folder + "/ui_menu_button_hilight.png", WIDTH, HEIGHT, hilight.data());
    return ok ? 0 : 1;
}
