/*
 * Checks Color's named constants, text parsing, HSV conversion and nearest-colour search, for the
 * most part from tables of inputs and expected results. Colours are compared as text through
 * show(), so that a mismatch in a channel, alpha included, prints both values in full. The tables
 * also pin the edges: numbers out of range are clamped, missing ones get defaults, and a search
 * without entries yields opaque black.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Tavrin::Color;

namespace {

std::string show(Color const& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " "
           + std::to_string(c.a);
}

} // namespace

TEST(Color, NamedConstants)
{
    // c refers to the constant itself, while expected is built in the test.
    struct Row { char const* name; Color const& c; Color expected; };
    std::vector<Row> const rows = {
        {"Red", Color::Red, Color(255, 0, 0, 255)},
        {"Green", Color::Green, Color(0, 255, 0, 255)},
        {"Blue", Color::Blue, Color(0, 0, 255, 255)},
        {"White", Color::White, Color(255, 255, 255, 255)},
        {"Black", Color::Black, Color(0, 0, 0, 255)},
        {"Cyan", Color::Cyan, Color(0, 255, 255, 255)},
        {"Yellow", Color::Yellow, Color(255, 255, 0, 255)},
        {"Magenta", Color::Magenta, Color(255, 0, 255, 255)},
        {"Grey", Color::Grey, Color(128, 128, 128, 255)},
        {"Purple", Color::Purple, Color(155, 0, 255, 255)},
        {"Orange", Color::Orange, Color(255, 150, 0, 255)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(show(row.expected), show(row.c)) << row.name;
}

TEST(Color, ParseColorFromStringReadsThreeClampedChannels)
{
    struct Row { std::string text; Color expected; };
    // Reading stops at the first word that is not a number, and channels not reached stay 0: in "7
    // x 9" the 9 is not used. Spaces, tabs and newlines all separate.
    std::vector<Row> const rows = {
        {"12 34 56", Color(12, 34, 56, 255)},
        {"300 -5 128", Color(255, 0, 128, 255)},
        {"10 20", Color(10, 20, 0, 255)},
        {"", Color(0, 0, 0, 255)},
        {"nope 1 2", Color(0, 0, 0, 255)},
        {"7 x 9", Color(7, 0, 0, 255)},
        {"  7\t8\n9", Color(7, 8, 9, 255)},
        {"1 2 3 4", Color(1, 2, 3, 255)}, // a fourth number is not alpha here
        // Beyond the int range: saturates, then clamps like any other number.
        {"99999999999 1 2", Color(255, 1, 2, 255)},
        {"-99999999999 1 2", Color(0, 1, 2, 255)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(show(row.expected), show(Color::parseColorFromString(row.text))) << row.text;
}

TEST(Color, ParseColorFromStringRGBAReadsAlphaToo)
{
    struct Row { std::string text; Color expected; };
    // Missing alpha defaults to 255, not to 0 like a missing colour channel, so short strings give
    // opaque colours.
    std::vector<Row> const rows = {
        {"1 2 3 4", Color(1, 2, 3, 4)},
        {"300 -5 128 40", Color(255, 0, 128, 40)},
        {"1 2 3", Color(1, 2, 3, 255)},
        {"1 2 3 -1", Color(1, 2, 3, 0)},
        {"1 2 3 999", Color(1, 2, 3, 255)},
        {"", Color(0, 0, 0, 255)},
        {"4 5 6 7 8", Color(4, 5, 6, 7)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(show(row.expected), show(Color::parseColorFromStringRGBA(row.text))) << row.text;
}

TEST(Color, FromHSV)
{
    struct Row { float h, s, v; Color expected; };
    // Each 60 degrees of hue is a sector. Channels are truncated, not rounded: hue 30 is halfway
    // from red to yellow, so green is 0.5 * 255 = 127.5 and comes out as 127. Saturation 0 makes
    // the hue irrelevant, as in the row for 77, and there a value of 1.5 or -1 is clamped to white
    // or black.
    std::vector<Row> const rows = {
        {0, 1, 1, Color(255, 0, 0, 255)},
        {60, 1, 1, Color(255, 255, 0, 255)},
        {120, 1, 1, Color(0, 255, 0, 255)},
        {180, 1, 1, Color(0, 255, 255, 255)},
        {240, 1, 1, Color(0, 0, 255, 255)},
        {300, 1, 1, Color(255, 0, 255, 255)},
        {30, 1, 1, Color(255, 127, 0, 255)},
        {0, 0.5f, 1, Color(255, 127, 127, 255)},
        // 360 lands in sector 6, the catch-all row, not back at red.
        {360, 1, 1, Color(255, 0, 255, 255)},
        {-60, 1, 1, Color(255, 0, 255, 255)},
        {77, 0, 0.5f, Color(127, 127, 127, 255)},
        {0, 0, 1, Color(255, 255, 255, 255)},
        {0, 0, 1.5f, Color(255, 255, 255, 255)},
        {0, 0, -1, Color(0, 0, 0, 255)},
        {0, 1, 2, Color(255, 0, 0, 255)},
        // Hues with no int sector take the catch-all row instead of an
        // undefined conversion.
        {1e30f, 1, 1, Color(255, 0, 255, 255)},
        {std::numeric_limits<float>::quiet_NaN(), 1, 1, Color(255, 0, 0, 255)},
    };
    for (Row const& row : rows)
        EXPECT_EQ(show(row.expected), show(Color::fromHSV(row.h, row.s, row.v)))
            << row.h << " " << row.s << " " << row.v;
}

TEST(Color, FromHSVWithNaNValueGivesBlackChannels)
{
    // NaN compares false with everything, so a plain clamp may let it through to the integer
    // conversion; 0 is expected instead.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(show(Color(0, 0, 0, 255)), show(Color::fromHSV(10, 0, nan)));
    EXPECT_EQ(show(Color(0, 0, 0, 255)), show(Color::fromHSV(10, 1, nan)));
}

TEST(Color, IsCloseEnoughComparesSquaredRGBDistanceBelow75)
{
    struct Row { Color a; Color b; bool close; };
    std::vector<Row> const rows = {
        {Color(10, 10, 10, 255), Color(10, 10, 10, 255), true},
        {Color(10, 10, 10, 255), Color(17, 15, 10, 255), true},  // 49 + 25 = 74
        {Color(10, 10, 10, 255), Color(15, 15, 15, 255), false}, // 75
        {Color(10, 10, 10, 0), Color(10, 10, 10, 255), true},    // alpha ignored
        {Color(0, 0, 0, 255), Color(255, 255, 255, 255), false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.close, Color::isCloseEnough(row.a, row.b)) << show(row.a) << " / " << show(row.b);
}

TEST(Color, GetClosestColorPicksNearestAndFirstOnTies)
{
    // Alpha 9 on the last entry shows that the result carries the entry's alpha, not the query's
    // 255.
    Color const palette[] = {Color(0, 0, 0, 255), Color(100, 0, 0, 255), Color(0, 100, 0, 255),
                             Color(200, 200, 200, 9)};
    struct Row { Color in; int index; };
    // By squared distance, entries 1 and 2 both lie 40 * 40 + 60 * 60 = 5200 from (60, 60, 0) and
    // entry 0 lies 7200 away, so the earlier of the two wins.
    std::vector<Row> const rows = {
        {Color(10, 0, 0, 255), 0},
        {Color(90, 5, 0, 255), 1},
        {Color(60, 60, 0, 255), 1}, // equally far from entries 1 and 2
        {Color(0, 60, 0, 255), 2},
        {Color(255, 255, 255, 255), 3},
    };
    for (Row const& row : rows) {
        int index = -1;
        Color const got = Color::getClosestColor(row.in, index, palette, 4);
        EXPECT_EQ(row.index, index) << show(row.in);
        EXPECT_EQ(show(palette[row.index]), show(got)) << show(row.in);
    }
}

TEST(Color, GetClosestColorExactMatchTakesEntryAlphaAndStops)
{
    // Entries 1 and 2 match the query in red, green and blue and differ in alpha. Alpha takes no
    // part in the match, and the first one is returned as it stands.
    Color const palette[] = {Color(5, 5, 5, 255), Color(1, 2, 3, 40), Color(1, 2, 3, 90)};
    int index = -1;
    Color const got = Color::getClosestColor(Color(1, 2, 3, 255), index, palette, 3);
    EXPECT_EQ(1, index);
    EXPECT_EQ(show(Color(1, 2, 3, 40)), show(got));
}

TEST(Color, GetClosestColorWithoutEntriesIsBlackAndLeavesIndex)
{
    Color const palette[] = {Color(1, 2, 3, 4)};
    // A count of zero or below, like a null palette, means there is nothing to search; the 77
    // shows that the index is left unwritten.
    for (int count : {0, -3}) {
        int index = 77;
        EXPECT_EQ(show(Color(0, 0, 0, 255)), show(Color::getClosestColor(Color::Red, index, palette, count)));
        EXPECT_EQ(77, index);
    }
    int index = 77;
    EXPECT_EQ(show(Color(0, 0, 0, 255)), show(Color::getClosestColor(Color::Red, index, nullptr, 5)));
    EXPECT_EQ(77, index);
}
