// An axis-aligned bounding box that can be empty and grown point by point.
#pragma once

#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tavrin {

class AABB {
public:
    // A cleared, empty box.
    constexpr AABB() : min(), max(), valid(0) {}
    // Corners are stored as given, not reordered.
    constexpr AABB(Vector2 const& inMin, Vector2 const& inMax) : min(inMin), max(inMax), valid(1) {}

    void clear();
    void expandToInclude(Vector2 const& point);
    // Grows by the other box's corners whether or not it is valid.
    void expandToInclude(AABB const& other);
    bool contains(Vector2 const& point) const;
    // Touching edges count; validity is not consulted.
    bool intersects(AABB const& other) const;

    Vector2 min;
    Vector2 max;
    int32_t valid; // 1 valid, 0 empty
};

} // namespace Tavrin
