// One key of a curve: where it lies, its value and how the curve leaves and
// enters it. The 24-byte layout is also the key layout of curve collections.
#pragma once

#include "engine/core/Vector2.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Tavrin {

struct CurveKey {
    enum Continuity : int32_t { CONTINUITY_SMOOTH = 0, CONTINUITY_STEP = 1 };

    float position;
    float value;
    // A Bezier key keeps its left handle (x, y) in the two tangent slots.
    float tangentIn;
    float tangentOut;
    // A Bezier key keeps its right handle's x here as float bits.
    int32_t continuity;
    // Only Bezier keys use this slot: their right handle's y.
    float handleRightY;

    // "Step" gives 1, anything else 0.
    static int curveContinuityFromString(std::string& text);

    Vector2 getHandleLeft() const { return Vector2(tangentIn, tangentOut); }
    Vector2 getHandleRight() const
    {
        float x = 0.0f;
        std::memcpy(&x, &continuity, sizeof(x));
        return Vector2(x, handleRightY);
    }
    void setHandles(Vector2 const& left, Vector2 const& right)
    {
        tangentIn = left.x;
        tangentOut = left.y;
        std::memcpy(&continuity, &right.x, sizeof(continuity));
        handleRightY = right.y;
    }
};

static_assert(sizeof(CurveKey) == 24, "curve collections store keys as 24 bytes");

} // namespace Tavrin
