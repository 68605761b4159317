// Shared widget sums: UV rectangles, turns and fitted text scales.
#include "engine/widgets/WidgetGeometry.h"

#include <cmath>

namespace Tavrin {

// Computes layout sums without keeping state; each result depends on the arguments alone.
Rect WidgetGeometry::uvRectOf(SharedPtr<Texture> const& texture)
{
    if (texture.isNull())
        return Rect();
    return Rect(texture->mMinUV, texture->mMaxUV - texture->mMinUV);
}

Vector2 WidgetGeometry::turned(Vector2 const& v, float radians)
{
    float const c = std::cos(radians);
    float const s = std::sin(radians);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float WidgetGeometry::orientationRadians(WidgetOrientation orientation)
{
    switch (orientation) {
    case WO_PORTRAIT_DOWN:
        return 3.14159265f;
    case WO_PORTRAIT_UP:
        return 0.0f;
    case WO_LANDSCAPE_DOWN:
        return 4.71238898f;
    default:
        return 1.57079633f;
    }
}

float WidgetGeometry::fittedScale(float start, float available, float measured)
{
    // The negated test also catches NaN, which compares false with every number, so a bad
    // measurement leaves a usable start in force.
    if (!(measured > 0.0f) || !std::isfinite(measured) || !std::isfinite(start))
        return std::isfinite(start) && start > 0.0f ? start : 1.0f;
    if (!(available > 0.0f))
        return 0.0f;
    // With start 1 and measured 200, an available 50 gives 0.25, while an available 300 gives 1.5
    // and start wins.
    float const fit = available / measured;
    return fit < start ? fit : start;
}

} // namespace Tavrin
