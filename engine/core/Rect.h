// A rectangle given by its upper-left corner and its size: texture-coordinate
// and glyph rectangles.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class Rect {
public:
    constexpr Rect() : origin(), size() {}
    constexpr Rect(Vector2 const& inOrigin, Vector2 const& inSize) : origin(inOrigin), size(inSize) {}
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    bool operator==(Rect const& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(Rect const& o) const { return !(*this == o); }

    // The whole of a texture in texture coordinates.
    static const Rect UnitRect;

    Vector2 origin; // upper-left corner (x, y)
    Vector2 size;   // width, height
};

} // namespace Tavrin
