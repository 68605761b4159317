// Small sums the widget classes share: a texture's region as a UV rectangle,
// turning a vector, an orientation's base angle, and text scales that stay usable.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/WidgetOrientation.h"

namespace Tavrin {

class WidgetGeometry {
public:
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float RADIANS_TO_DEGREES = 57.2957763671875f;

    // (minimum u, minimum v, u extent, v extent); zero for no texture.
    static Rect uvRectOf(SharedPtr<Texture> const& texture);
    static Vector2 turned(Vector2 const& v, float radians);
    static float orientationRadians(WidgetOrientation orientation);
    // available / measured, never above start; an empty text keeps start and a
    // box smaller than its paddings gives 0, so no scale is negative or not finite.
    static float fittedScale(float start, float available, float measured);
};

} // namespace Tavrin
