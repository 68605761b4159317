// Colour constants and conversions.
#include "engine/core/Color.h"

#include "engine/core/NumberScan.h"

#include <cmath>

namespace Tavrin {

// The constructor is constexpr and its arguments are constants, so these colours are ready before
// dynamic initialisation and other static objects may use them.
const Color Color::Red(255, 0, 0, 255);
const Color Color::Green(0, 255, 0, 255);
const Color Color::Blue(0, 0, 255, 255);
const Color Color::White(255, 255, 255, 255);
const Color Color::Black(0, 0, 0, 255);
const Color Color::Cyan(0, 255, 255, 255);
const Color Color::Yellow(255, 255, 0, 255);
const Color Color::Magenta(255, 0, 255, 255);
const Color Color::Grey(128, 128, 128, 255);
const Color Color::Purple(155, 0, 255, 255);
const Color Color::Orange(255, 150, 0, 255);

namespace {

uint8_t clampChannel(int v)
{
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<uint8_t>(v);
}

// x * 255 truncated toward zero and clamped; clamping before the conversion
// keeps NaN and huge values from an undefined float-to-int cast.
uint8_t channelFromUnit(float x)
{
    float const v = x * 255.0f;
    // Written as a negation so that NaN, which fails every comparison, also returns 0; a test for
    // v <= 0 would let it through to the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

float distanceSqr(Color const& c1, Color const& c2)
{
    float const dr = float(c1.r) - float(c2.r);
    float const dg = float(c1.g) - float(c2.g);
    float const db = float(c1.b) - float(c2.b);
    return dr * dr + dg * dg + db * db;
}

Color parseChannels(std::string const& text, int count)
{
    // Components that are not read keep these defaults, which is how a three-component text ends
    // up opaque.
    int values[4] = {0, 0, 0, 255};
    NumberScan::readInts(text.c_str(), values, count);
    return Color(clampChannel(values[0]), clampChannel(values[1]), clampChannel(values[2]),
                 clampChannel(values[3]));
}

} // namespace

Color Color::fromHSV(float hue, float saturation, float value)
{
    Color result(0, 0, 0, 255);
    // Without saturation the colour is a grey set by value alone, and the hue is not looked at.
    if (saturation == 0.0f) {
        uint8_t const c = channelFromUnit(value);
        result.r = result.g = result.b = c;
        return result;
    }
    // Splits the hue into 60-degree sectors, with f as the fraction inside one. Hue 90 at full
    // saturation and value gives h = 1.5, sector 1, f = 0.5, p = 0 and q = 0.5, so the result is
    // (127, 255, 0).
    float const h = hue / 60.0f;
    float const fl = std::floor(h);
    // A hue too large (or NaN) for an int sector falls in the catch-all row.
    int const i = (fl >= -2147483648.0f && fl < 2147483648.0f) ? static_cast<int>(fl) : 6;
    float const f = h - fl;
    float const s = saturation;
    float const v = value;
    float const p = (1.0f - s) * v;
    float const q = (1.0f - s * f) * v;
    float const t = (1.0f - (1.0f - f) * s) * v;
    float rr, gg, bb;
    switch (i) {
    case 0: rr = v; gg = t; bb = p; break;
    case 1: rr = q; gg = v; bb = p; break;
    case 2: rr = p; gg = v; bb = t; break;
    case 3: rr = p; gg = q; bb = v; break;
    case 4: rr = t; gg = p; bb = v; break;
    default: rr = v; gg = p; bb = q; break;
    }
    result.r = channelFromUnit(rr);
    result.g = channelFromUnit(gg);
    result.b = channelFromUnit(bb);
    return result;
}

bool Color::isCloseEnough(Color const& c1, Color const& c2)
{
    // The limit is on the squared distance and is exclusive: channel differences of 5, 5 and 4
    // give 66 and match, while 5, 5 and 5 give exactly 75 and do not.
    return distanceSqr(c1, c2) < CLOSE_ENOUGH_COLOR_DIST;
}

Color Color::getClosestColor(Color const& color, int& index, Color const* palette, int count)
{
    Color result(0, 0, 0, 255);
    if (palette == nullptr)
        return result;
    // The largest real distance is 195075, so the first entry always beats this start value and a
    // palette with entries always sets index.
    float best = MAX_COLOR_DIST_SQR;
    for (int i = 0; i < count; ++i) {
        float const d = distanceSqr(color, palette[i]);
        // Nothing can be nearer than an exact match, so the search stops. Otherwise the strict
        // comparison below keeps the earlier of two equally near entries.
        if (d == 0.0f) {
            index = i;
            return palette[i];
        }
        if (d < best) {
            best = d;
            index = i;
            result = palette[i];
        }
    }
    return result;
}

Color Color::parseColorFromString(std::string text)
{
    // Asks for three components, so a fourth number in the text does not change the alpha.
    return parseChannels(text, 3);
}

Color Color::parseColorFromStringRGBA(std::string const& text)
{
    return parseChannels(text, 4);
}

} // namespace Tavrin
