// An 8-bit RGBA colour with the engine's named colours, text parsing, HSV
// conversion and the palette search that maps level-image pixels to materials.
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin {

class Color {
public:
    // Opaque white, the neutral tint.
    constexpr Color() : r(255), g(255), b(255), a(255) {}
    constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(Color const& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(Color const& o) const { return !(*this == o); }

    // Hue in degrees, saturation and value in 0..1; alpha is 255.
    static Color fromHSV(float hue, float saturation, float value);
    // Squared RGB distance below CLOSE_ENOUGH_COLOR_DIST; alpha ignored.
    static bool isCloseEnough(Color const& c1, Color const& c2);
    // Nearest palette entry by RGB distance, the earlier one on ties; index is
    // written only when an entry is chosen. An empty palette gives opaque black.
    static Color getClosestColor(Color const& color, int& index, Color const* palette, int count);
    // "r g b", each clamped to 0..255; missing components stay 0, alpha 255.
    static Color parseColorFromString(std::string text);
    // "r g b a", the same with alpha (255 when missing).
    static Color parseColorFromStringRGBA(std::string const& text);

    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color White;
    static const Color Black;
    static const Color Cyan;
    static const Color Yellow;
    static const Color Magenta;
    static const Color Grey;
    static const Color Purple;
    static const Color Orange;

    // Above the largest possible squared RGB distance, 3 * 255 * 255.
    static constexpr float MAX_COLOR_DIST_SQR = 200000.0f;
    static constexpr float CLOSE_ENOUGH_COLOR_DIST = 75.0f;

    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

} // namespace Tavrin
