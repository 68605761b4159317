/*
 * Checks Property, a value that keeps a type and a text form. Each setter writes both; the readers
 * work from the text. A reader accepts its own type and also TYPE_STRING, where it reads as much
 * of the text as it can and fills the rest with defaults; for another type it returns its default
 * without parsing. Since numbers pass through text, floats keep only six significant digits.
 */
#include "engine/core/Property.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using Tavrin::AABB;
using Tavrin::Color;
using Tavrin::Property;
using Tavrin::Rect;
using Tavrin::Vector2;

namespace {

// A box that was cleared and never given a point.
AABB emptyBox()
{
    AABB box;
    box.clear();
    return box;
}

} // namespace

TEST(Property, DefaultIsEmptyString)
{
    Property const p;
    EXPECT_EQ(Property::TYPE_STRING, p.getType());
    EXPECT_EQ("", p.asString());
}

TEST(Property, TypedSettersWriteTheirTextForms)
{
    float const inf = std::numeric_limits<float>::infinity();
    struct Row { Property p; int type; std::string text; };
    // The plain type numbers pin the enumerator values, from 0 for a string to 6 for a box. Floats
    // follow the %g style of six significant digits: 123456 stays as it is, while 1234567 becomes
    // 1.23457e+06. The null row needs its cast to select the char const* constructor, and null is
    // stored as an empty string.
    std::vector<Row> const rows = {
        {Property(std::string("hello world")), 0, "hello world"},
        {Property(std::string("")), 0, ""},
        {Property("literal"), 0, "literal"},
        {Property(static_cast<char const*>(nullptr)), 0, ""},
        {Property(0), 1, "0"},
        {Property(5), 1, "5"},
        {Property(-42), 1, "-42"},
        {Property(INT_MAX), 1, "2147483647"},
        {Property(INT_MIN), 1, "-2147483648"},
        {Property(0.5f), 2, "0.5"},
        {Property(100.0f), 2, "100"},
        {Property(123456.0f), 2, "123456"},
        {Property(1234567.0f), 2, "1.23457e+06"},
        {Property(1000000.0f), 2, "1e+06"},
        {Property(0.00001f), 2, "1e-05"},
        {Property(0.0001f), 2, "0.0001"},
        {Property(0.1f), 2, "0.1"},
        {Property(3.14159265f), 2, "3.14159"},
        {Property(-2.0f), 2, "-2"},
        {Property(0.0f), 2, "0"},
        {Property(-0.0f), 2, "-0"},
        {Property(inf), 2, "inf"},
        {Property(-inf), 2, "-inf"},
        {Property(Vector2(1.5f, -2.0f)), 3, "1.5 -2"},
        {Property(Vector2(0.0f, 1234567.0f)), 3, "0 1.23457e+06"},
        {Property(Rect(0.25f, 10.0f, 1280.0f, 720.0f)), 4, "0.25 10 1280 720"},
        {Property(Rect::UnitRect), 4, "0 0 1 1"},
        {Property(Color(255, 128, 0, 255)), 5, "255 128 0 255"},
        {Property(Color(0, 0, 0, 0)), 5, "0 0 0 0"},
        {Property(AABB(Vector2(-1, -2), Vector2(3, 4.5f))), 6, "-1 -2 3 4.5"},
        {Property(emptyBox()), 6, "0 0 0 0"},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.type, row.p.getType()) << row.text;
        EXPECT_EQ(row.text, row.p.asString()) << row.text;
    }
}

TEST(Property, SetValueReplacesTypeAndText)
{
    Property p(7);
    p.setValue(std::string("2.9"));
    EXPECT_EQ(Property::TYPE_STRING, p.getType());
    EXPECT_FLOAT_EQ(2.9f, p.asFloat());
    p.setValue(2.5f);
    EXPECT_EQ(Property::TYPE_FLOAT, p.getType());
    EXPECT_EQ("2.5", p.asString());
    // The text is "2.5", but the type is now float, so asInt gives its default 0 and not 2. The
    // string "2.9" above could be read as a number because text is open to all readers.
    EXPECT_EQ(0, p.asInt());
    p.setValue(Color::Red);
    EXPECT_EQ("255 0 0 255", p.asString());
    p.setValue("x");
    EXPECT_EQ(Property::TYPE_STRING, p.getType());
    EXPECT_EQ("x", p.asString());
}

// Each typed value, read through every reader: its own reader sees the value,
// every other reader gives its default without looking at the text.
TEST(Property, ReadersIgnoreValuesOfAnotherKind)
{
    // No value here equals the default of its own reader, so the checks after the loop can tell a
    // real read from a refused one. Those checks use fixed positions, so the order matters.
    std::vector<Property> const props = {
        Property(7),
        Property(2.5f),
        Property(Vector2(3, 4)),
        Property(Rect(5, 6, 7, 8)),
        Property(Color(1, 2, 3, 4)),
        Property(AABB(Vector2(9, 10), Vector2(11, 12))),
    };
    for (Property const& p : props) {
        int const t = p.getType();
        SCOPED_TRACE(p.asString());
        if (t != Property::TYPE_INT) {
            EXPECT_EQ(0, p.asInt());
        }
        if (t != Property::TYPE_FLOAT) {
            EXPECT_EQ(0.0f, p.asFloat());
        }
        if (t != Property::TYPE_VECTOR2) {
            EXPECT_EQ(Vector2::Zero, p.asVector2());
        }
        if (t != Property::TYPE_RECT) {
            // The default rectangle is the unit one, not an empty one.
            EXPECT_EQ(Rect(0, 0, 1, 1), p.asRect());
        }
        if (t != Property::TYPE_COLOR) {
            EXPECT_EQ(Color::White, p.asColor());
        }
        if (t != Property::TYPE_AABB) {
            AABB const box = p.asAABB();
            // The default box spans (0,0) to (1,1) and counts as valid.
            EXPECT_EQ(Vector2(0, 0), box.min);
            EXPECT_EQ(Vector2(1, 1), box.max);
            EXPECT_EQ(1, box.valid);
        }
    }
    EXPECT_EQ(7, props[0].asInt());
    EXPECT_EQ(2.5f, props[1].asFloat());
    EXPECT_EQ(Vector2(3, 4), props[2].asVector2());
    EXPECT_EQ(Rect(5, 6, 7, 8), props[3].asRect());
    EXPECT_EQ(Color(1, 2, 3, 4), props[4].asColor());
    EXPECT_EQ(Vector2(9, 10), props[5].asAABB().min);
    EXPECT_EQ(Vector2(11, 12), props[5].asAABB().max);
}

TEST(Property, FloatIsStoredWithSixDigitsAndReadBackSo)
{
    Property const p(3.14159265f);
    EXPECT_EQ("3.14159", p.asString());
    EXPECT_EQ(3.14159f, p.asFloat());
    // The digits after 3.14159 are lost when the text is written, so the original float can't be
    // recovered.
    EXPECT_NE(3.14159265f, p.asFloat());
    // 1234567 is written as 1.23457e+06, which reads back as 1234570.
    EXPECT_EQ(1234570.0f, Property(1234567.0f).asFloat());
}

TEST(Property, AsIntOfText)
{
    struct Row { std::string text; int expected; };
    // Leading white space and a sign are accepted, and reading stops at the first character that
    // doesn't fit: "2.9" gives 2 without rounding, and "0x10" gives 0 because only decimal digits
    // count. Text without a leading number gives 0.
    std::vector<Row> const rows = {
        {"2.9", 2},
        {"-17", -17},
        {"+5", 5},
        {"  42abc", 42},
        {"\n\t8", 8},
        {"0x10", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        // Out of the int range: saturates instead of the undefined %d result.
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, Property(row.text).asInt()) << row.text;
}

TEST(Property, AsFloatOfText)
{
    struct Row { std::string text; float expected; };
    // As with integers, trailing text is ignored, so "1.5px" gives 1.5. The value 1e50 is beyond
    // the largest float, about 3.4e38, and becomes infinity.
    std::vector<Row> const rows = {
        {"2.9", 2.9f},
        {"  -1.5e2", -150.0f},
        {".5", 0.5f},
        {"3", 3.0f},
        {"7.25 8", 7.25f},
        {"1.5px", 1.5f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"1e50", std::numeric_limits<float>::infinity()},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, Property(row.text).asFloat()) << row.text;
}

TEST(Property, AsVector2OfText)
{
    struct Row { std::string text; Vector2 expected; };
    // Missing parts become 0. A comma is no separator, so "1.5,2" loses its second number, whereas
    // in "1.5-2" the minus sign itself starts the next one. After a part that can't be read, later
    // ones are not tried: "x 4" gives (0, 0).
    std::vector<Row> const rows = {
        {"1.5 -2", Vector2(1.5f, -2)},
        {"7", Vector2(7, 0)},
        {"", Vector2(0, 0)},
        {"1.5,2", Vector2(1.5f, 0)},
        {"\t3\n4", Vector2(3, 4)},
        {"1.5-2", Vector2(1.5f, -2)},
        {"x 4", Vector2(0, 0)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, Property(row.text).asVector2()) << row.text;
}

TEST(Property, AsRectOfText)
{
    struct Row { std::string text; Rect expected; };
    // Each missing number keeps its place in the default 0 0 1 1. In "0.5 x 3 4" reading stops at
    // the x, so the 3 and 4 are never used and the size stays 1 by 1. A fifth number is ignored.
    std::vector<Row> const rows = {
        {"", Rect(0, 0, 1, 1)},
        {"1 2", Rect(1, 2, 1, 1)},
        {"1 2 3", Rect(1, 2, 3, 1)},
        {"1 2 3 4", Rect(1, 2, 3, 4)},
        {"1 2 3 4 5", Rect(1, 2, 3, 4)},
        {"0.5 x 3 4", Rect(0.5f, 0, 1, 1)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, Property(row.text).asRect()) << row.text;
}

TEST(Property, AsColorOfTextClampsAndDefaultsMissingToFull)
{
    struct Row { std::string text; Color expected; };
    // Channels are whole numbers clamped to 0..255, and missing ones are 255, so "10 20 30" is
    // opaque. In "300 -5 128 40" the first two become 255 and 0. Numbers too large for an int must
    // clamp in the same way and not wrap.
    std::vector<Row> const rows = {
        {"255 128 0 255", Color(255, 128, 0, 255)},
        {"10 20 30", Color(10, 20, 30, 255)},
        {"300 -5 128 40", Color(255, 0, 128, 40)},
        {"300 -5 128", Color(255, 0, 128, 255)},
        {"1", Color(1, 255, 255, 255)},
        {"", Color(255, 255, 255, 255)},
        {"red", Color(255, 255, 255, 255)},
        {"99999999999 -99999999999 0 0", Color(255, 0, 0, 0)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, Property(row.text).asColor()) << row.text;
}

TEST(Property, AsAABBOfTextIsAlwaysValid)
{
    struct Row { std::string text; Vector2 min; Vector2 max; };
    // Missing numbers come from the default corners (0,0) and (1,1), one by one. "5" therefore
    // gives a minimum of (5,0) above the maximum x of 1, and the box still counts as valid.
    std::vector<Row> const rows = {
        {"", Vector2(0, 0), Vector2(1, 1)},
        {"5", Vector2(5, 0), Vector2(1, 1)},
        {"1 2 3 4", Vector2(1, 2), Vector2(3, 4)},
        // Reversed corners are read as given.
        {"4 3 2 1", Vector2(4, 3), Vector2(2, 1)},
    };
    for (Row const& row : rows) {
        AABB const box = Property(row.text).asAABB();
        EXPECT_EQ(row.min, box.min) << row.text;
        EXPECT_EQ(row.max, box.max) << row.text;
        EXPECT_EQ(1, box.valid) << row.text;
    }
}

TEST(Property, EmptyBoxReadsBackAsValidPointBox)
{
    // The text form "0 0 0 0" has no room for the empty state, so an empty box comes back as a
    // valid box at the origin.
    AABB const box = Property(emptyBox()).asAABB();
    EXPECT_EQ(1, box.valid);
    EXPECT_EQ(Vector2(0, 0), box.min);
    EXPECT_EQ(Vector2(0, 0), box.max);
}

TEST(Property, TypedValuesRoundTripThroughTheirOwnReader)
{
    // Each float here needs at most six significant digits and is exact in binary, so its text
    // gives back the same value.
    EXPECT_EQ(-123, Property(-123).asInt());
    EXPECT_EQ(0.375f, Property(0.375f).asFloat());
    EXPECT_EQ(Vector2(-0.5f, 640), Property(Vector2(-0.5f, 640)).asVector2());
    EXPECT_EQ(Rect(0.125f, 0.25f, 0.5f, 0.75f), Property(Rect(0.125f, 0.25f, 0.5f, 0.75f)).asRect());
    // The alpha of 0 must survive and not be taken for a missing channel, which would read as 255.
    EXPECT_EQ(Color(9, 99, 199, 0), Property(Color(9, 99, 199, 0)).asColor());
    AABB const box = Property(AABB(Vector2(-3, -4), Vector2(5, 6))).asAABB();
    EXPECT_EQ(Vector2(-3, -4), box.min);
    EXPECT_EQ(Vector2(5, 6), box.max);
}
