// One vertex as GL reads it from an interleaved array: position, texture
// coordinate and colour, 20 bytes with no padding.
#pragma once

#include "engine/core/Color.h"

namespace Tavrin {

struct PositionTextureColorVert {
    float x;
    float y;
    float u;
    float v;
    // Red, green, blue, alpha bytes, in that order.
    Color color;
};

static_assert(sizeof(PositionTextureColorVert) == 20, "GL reads this record with a 20-byte stride");

} // namespace Tavrin
