// Growth and overlap tests of bounding boxes.
#include "engine/core/AABB.h"

namespace Tavrin {

void AABB::clear()
{
    min = Vector2::Zero;
    max = Vector2::Zero;
    valid = 0;
}

void AABB::expandToInclude(Vector2 const& point)
{
    // The first point after a clear replaces both corners; comparing it with the zeros that
    // clear() leaves would pull the origin into the box.
    if (valid != 1) {
        min = point;
        max = point;
        valid = 1;
        return;
    }
    if (point.x < min.x)
        min.x = point.x;
    else if (point.x > max.x)
        max.x = point.x;
    if (point.y < min.y)
        min.y = point.y;
    else if (point.y > max.y)
        max.y = point.y;
}

void AABB::expandToInclude(AABB const& other)
{
    // On an empty box the first call sets both corners to the other's min and the second stretches
    // them to its max.
    expandToInclude(other.min);
    expandToInclude(other.max);
}

bool AABB::contains(Vector2 const& point) const
{
    if (valid != 1)
        return false;
    return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y;
}

bool AABB::intersects(AABB const& other) const
{
    return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y;
}

} // namespace Tavrin
