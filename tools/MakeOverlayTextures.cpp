// Draws the overlay's and the dialogue's pictures: the busy indicator (a ring
// with a bright head that shows its turn), the voice-over download bar and its
// fill, the notification panel, and the dialogue's backdrop and panel. Colours
// are premultiplied by alpha, as the overlay blends one / one minus alpha.
#include "TextureDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TextureDrawing::Canvas;

// The overlay's pictures are drawn with premultiplied alpha.
void setPremultiplied(Canvas& picture, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    picture.set(x, y, uint8_t(r * a / 255), uint8_t(g * a / 255), uint8_t(b * a / 255), a);
}

Canvas drawBusyIndicator()
{
    int const size = 64;
    Canvas picture(size, size);
    float const centre = (size - 1) * 0.5f;
    float const pi = 3.14159265f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const dx = x - centre;
            float const dy = y - centre;
            float const radius = std::sqrt(dx * dx + dy * dy);
            if (radius < 18.0f || radius > 30.0f)
                continue;
            // Brightest at the head of the turn, fading round the ring.
            float const turn = (std::atan2(dy, dx) + pi) / (2.0f * pi);
            setPremultiplied(picture, x, y, 255, 255, 255, uint8_t(60 + 195 * turn));
        }
    }
    return picture;
}

Canvas drawFrame(int width, int height, int border, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t edge)
{
    Canvas picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool const onEdge = x < border || y < border || x >= width - border || y >= height - border;
            if (onEdge)
                setPremultiplied(picture, x, y, edge, edge, edge, 255);
            else
                setPremultiplied(picture, x, y, r, g, b, a);
        }
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool const ok = drawBusyIndicator().save(folder + "/BUSY_INDICATOR.png")
                    && drawFrame(64, 8, 1, 30, 30, 40, 255, 200).save(folder + "/vo_download_bar.png")
                    && drawFrame(64, 8, 0, 90, 200, 255, 255, 0).save(folder + "/vo_download_bar_full.png")
                    && drawFrame(64, 32, 2, 250, 240, 215, 255, 90).save(folder + "/notification_panel.png")
                    && drawFrame(8, 8, 0, 0, 0, 0, 160, 0).save(folder + "/dialogue_backdrop.png")
                    && drawFrame(64, 48, 3, 245, 238, 220, 255, 60).save(folder + "/dialogue_panel.png");
    return ok ? 0 : 1;
}
