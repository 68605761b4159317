/*
 * Checks Vector2's length, normalisation, operators and constants against values worked out by
 * hand. The first two tests walk tables and print the input vector on failure, so the failing row
 * can be found; the other two compare fixed vectors directly. No state passes from one test to
 * another, so they can run in any order.
 */
#include "engine/core/Vector2.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrin::Vector2;

TEST(Vector2, LengthIsEuclidean)
{
    struct Row { Vector2 v; float length; };
    std::vector<Row> const rows = {
        {Vector2(3, 4), 5.0f},
        {Vector2(-3, -4), 5.0f},
        {Vector2(0, 0), 0.0f},
        {Vector2(0, -2.5f), 2.5f},
        {Vector2(1, 1), 1.41421356f},
    };
    for (Row const& row : rows)
        EXPECT_FLOAT_EQ(row.length, row.v.length()) << row.v.x << "," << row.v.y;
}

TEST(Vector2, NormaliseReturnsLengthBeforeAndScalesToUnit)
{
    struct Row { Vector2 in; float returned; Vector2 out; };
    // The cut-off for scaling lies between lengths 5e-9 and 2e-8: the first vector stays as it
    // was, the second becomes (1, 0). The length is returned in both cases.
    std::vector<Row> const rows = {
        {Vector2(3, 4), 5.0f, Vector2(0.6f, 0.8f)},
        {Vector2(0, -2), 2.0f, Vector2(0, -1)},
        {Vector2(2e-8f, 0), 2e-8f, Vector2(1, 0)},
        // Too short to give a direction: left unchanged.
        {Vector2(0, 0), 0.0f, Vector2(0, 0)},
        {Vector2(5e-9f, 0), 5e-9f, Vector2(5e-9f, 0)},
        {Vector2(-3e-9f, 4e-9f), 5e-9f, Vector2(-3e-9f, 4e-9f)},
    };
    for (Row const& row : rows) {
        Vector2 v = row.in;
        EXPECT_FLOAT_EQ(row.returned, v.normalise()) << row.in.x << "," << row.in.y;
        EXPECT_FLOAT_EQ(row.out.x, v.x) << row.in.x << "," << row.in.y;
        EXPECT_FLOAT_EQ(row.out.y, v.y) << row.in.x << "," << row.in.y;
    }
}

TEST(Vector2, ArithmeticIsComponentWise)
{
    Vector2 const a(1, 2);
    Vector2 const b(4, -8);
    EXPECT_EQ(Vector2(5, -6), a + b);
    EXPECT_EQ(Vector2(-3, 10), a - b);
    EXPECT_EQ(Vector2(-1, -2), -a);
    EXPECT_EQ(Vector2(4, -16), a * b);
    EXPECT_EQ(Vector2(0.25f, -0.25f), a / b);
    EXPECT_EQ(Vector2(3, 6), a * 3.0f);
    EXPECT_EQ(Vector2(3, 6), 3.0f * a);
    EXPECT_EQ(Vector2(0.5f, 1), a / 2.0f);

    // c runs through (5, -6), (1, 2), (2, 4), (1, 2), (4, -16) and back to (1, 2), so each check
    // depends on the steps before it. These values divide without rounding.
    Vector2 c = a;
    c += b;
    EXPECT_EQ(a + b, c);
    c -= b;
    EXPECT_EQ(a, c);
    c *= 2.0f;
    EXPECT_EQ(Vector2(2, 4), c);
    c /= 2.0f;
    EXPECT_EQ(a, c);
    c *= b;
    EXPECT_EQ(a * b, c);
    c /= b;
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
}

TEST(Vector2, ConstantsHoldTheirValues)
{
    EXPECT_EQ(Vector2(0, 0), Vector2::Zero);
    EXPECT_EQ(Vector2(1, 1), Vector2::One);
    EXPECT_EQ(Vector2(1, 0), Vector2::UnitX);
    EXPECT_EQ(Vector2(0, 1), Vector2::UnitY);
}
