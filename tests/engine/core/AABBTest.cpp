/*
 * Checks how a two-dimensional box is cleared, grown by points or by other boxes, and tested for
 * containment and overlap. The thread through the cases is the valid flag beside the min and max
 * corners: clearing resets both, growing by a point starts afresh when the flag is 0, while
 * growing by a box and testing for overlap look at the corners alone. Comparisons are inclusive,
 * so edges and corners count as inside or touching.
 */
#include "engine/core/AABB.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrin::AABB;
using Tavrin::Vector2;

namespace {

// Starts from corners away from the origin, so that zero corners afterwards can come from clear()
// and not from the values the box was built with.
AABB emptyBox()
{
    AABB box(Vector2(3, 3), Vector2(4, 4));
    box.clear();
    return box;
}

} // namespace

TEST(AABB, ClearEmptiesTheBoxAtTheOrigin)
{
    AABB box = emptyBox();
    EXPECT_EQ(0, box.valid);
    EXPECT_EQ(Vector2::Zero, box.min);
    EXPECT_EQ(Vector2::Zero, box.max);
    EXPECT_FALSE(box.contains(Vector2(0, 0)));
    EXPECT_FALSE(AABB().contains(Vector2(0, 0)));
}

TEST(AABB, ExpandOnEmptyBoxMakesThePointBothCorners)
{
    AABB box = emptyBox();
    // Were the origin corners of the cleared box kept, the result would be min (0, -7) and max (5,
    // 0) instead of the point twice.
    box.expandToInclude(Vector2(5, -7));
    EXPECT_EQ(1, box.valid);
    EXPECT_EQ(Vector2(5, -7), box.min);
    EXPECT_EQ(Vector2(5, -7), box.max);
    EXPECT_TRUE(box.contains(Vector2(5, -7)));
}

TEST(AABB, ExpandGrowsOnlyTheSidesThePointLiesBeyond)
{
    struct Row { Vector2 point; Vector2 min; Vector2 max; };
    // Each row starts again from the box (0, 0) to (1, 1). The point (-1, 9) lies beyond two
    // sides, so min.x becomes -1 and max.y becomes 9 while min.y and max.x stay.
    std::vector<Row> const rows = {
        {Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1, 1)},
        {Vector2(-2, 0.5f), Vector2(-2, 0), Vector2(1, 1)},
        {Vector2(3, 0.5f), Vector2(0, 0), Vector2(3, 1)},
        {Vector2(0.5f, -4), Vector2(0, -4), Vector2(1, 1)},
        {Vector2(0.5f, 6), Vector2(0, 0), Vector2(1, 6)},
        {Vector2(-1, 9), Vector2(-1, 0), Vector2(1, 9)},
    };
    for (Row const& row : rows) {
        AABB box(Vector2(0, 0), Vector2(1, 1));
        box.expandToInclude(row.point);
        EXPECT_EQ(row.min, box.min) << row.point.x << "," << row.point.y;
        EXPECT_EQ(row.max, box.max) << row.point.x << "," << row.point.y;
    }
}

TEST(AABB, ExpandByBoxUsesItsCornersWhateverItsValidity)
{
    AABB fromEmpty = emptyBox();
    fromEmpty.expandToInclude(AABB(Vector2(1, 2), Vector2(3, 4)));
    EXPECT_EQ(1, fromEmpty.valid);
    EXPECT_EQ(Vector2(1, 2), fromEmpty.min);
    EXPECT_EQ(Vector2(3, 4), fromEmpty.max);

    // An empty box still has corners at the origin, and they count.
    AABB box(Vector2(1, 1), Vector2(2, 2));
    // The minimum is pulled from (1, 1) down to the origin, while the maximum stays because 0 is
    // below 2.
    box.expandToInclude(emptyBox());
    EXPECT_EQ(Vector2(0, 0), box.min);
    EXPECT_EQ(Vector2(2, 2), box.max);
}

TEST(AABB, ContainsIncludesEdges)
{
    AABB const box(Vector2(-1, -1), Vector2(1, 2));
    struct Row { Vector2 p; bool inside; };
    std::vector<Row> const rows = {
        {Vector2(0, 0), true},     {Vector2(-1, -1), true}, {Vector2(1, 2), true},
        {Vector2(1, 0), true},     {Vector2(0, 2), true},   {Vector2(1.01f, 0), false},
        {Vector2(-1.01f, 0), false}, {Vector2(0, 2.01f), false}, {Vector2(0, -1.01f), false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.inside, box.contains(row.p)) << row.p.x << "," << row.p.y;
}

TEST(AABB, ReversedCornersAreValidButContainNothing)
{
    // No x can be at least 5 and at most 0, so even the two corners themselves fall outside,
    // although the flag says the box is valid.
    AABB const box(Vector2(5, 5), Vector2(0, 0));
    EXPECT_EQ(1, box.valid);
    EXPECT_EQ(Vector2(5, 5), box.min);
    for (Vector2 const& p : {Vector2(2, 2), Vector2(0, 0), Vector2(5, 5)})
        EXPECT_FALSE(box.contains(p)) << p.x << "," << p.y;
}

TEST(AABB, IntersectsCountsTouchingAndIgnoresValidity)
{
    AABB const base(Vector2(0, 0), Vector2(2, 2));
    AABB emptyOverlapping = emptyBox(); // corners at the origin, inside base
    struct Row { char const* what; AABB other; bool expected; };
    std::vector<Row> const rows = {
        {"overlap", AABB(Vector2(1, 1), Vector2(3, 3)), true},
        {"inside", AABB(Vector2(0.5f, 0.5f), Vector2(1, 1)), true},
        {"around", AABB(Vector2(-1, -1), Vector2(3, 3)), true},
        {"shared right edge", AABB(Vector2(2, 0), Vector2(4, 2)), true},
        {"shared top edge", AABB(Vector2(0, 2), Vector2(2, 4)), true},
        {"shared corner", AABB(Vector2(-1, -1), Vector2(0, 0)), true},
        {"apart in x", AABB(Vector2(2.1f, 0), Vector2(4, 2)), false},
        {"apart in y", AABB(Vector2(0, -3), Vector2(2, -0.1f)), false},
        {"empty flag ignored", emptyOverlapping, true},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.expected, base.intersects(row.other)) << row.what;
        // The same pair is asked the other way round, since overlap must not depend on which box
        // is the caller.
        EXPECT_EQ(row.expected, row.other.intersects(base)) << row.what;
    }
}
