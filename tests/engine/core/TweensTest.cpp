/*
 * Checks a set of easing functions and the lookups that find them by number or by name. One table
 * lists each function with its number and three expected values, and the parameterized tests run
 * once for each row. Plain tests after them cover what the table cannot: times outside the
 * duration, numbers and functions that are not in the table, and names with a direction.
 */
#include "engine/core/Tweens.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Tavrin::Tweens;

struct EasingRow {
    char const* name;
    Tweens::EasingFunction function;
    // The tweened curve writes this number into its binary form, so renumbering would change what
    // existing buffers mean.
    int type;
    // Values for b = 2, c = 8, d = 4 at t = 1, 2 and 3, worked out by hand.
    float atQuarter;
    float atHalf;
    float atThreeQuarters;
};

std::vector<EasingRow> const EASINGS = {
    { "linearTween", &Tweens::linearTween, 0, 4.0f, 6.0f, 8.0f },
    { "quadraticEaseIn", &Tweens::quadraticEaseIn, 1, 2.5f, 4.0f, 6.5f },
    { "quadraticEaseOut", &Tweens::quadraticEaseOut, 2, 5.5f, 8.0f, 9.5f },
    { "quadraticEaseInOut", &Tweens::quadraticEaseInOut, 3, 3.0f, 6.0f, 9.0f },
    { "quadraticEaseOutIn", &Tweens::quadraticEaseOutIn, 4, 5.0f, 6.0f, 7.0f },
    { "cubicEaseIn", &Tweens::cubicEaseIn, 5, 2.125f, 3.0f, 5.375f },
    { "cubicEaseOut", &Tweens::cubicEaseOut, 6, 6.625f, 9.0f, 9.875f },
    { "cubicEaseInOut", &Tweens::cubicEaseInOut, 7, 2.5f, 6.0f, 9.5f },
    { "cubicEaseOutIn", &Tweens::cubicEaseOutIn, 8, 5.5f, 6.0f, 6.5f },
    { "quarticEaseIn", &Tweens::quarticEaseIn, 9, 2.03125f, 2.5f, 4.53125f },
    { "quarticEaseOut", &Tweens::quarticEaseOut, 10, 7.46875f, 9.5f, 9.96875f },
    { "quarticEaseInOut", &Tweens::quarticEaseInOut, 11, 2.25f, 6.0f, 9.75f },
    { "quarticEaseOutIn", &Tweens::quarticEaseOutIn, 12, 5.75f, 6.0f, 6.25f },
    { "quinticEaseIn", &Tweens::quinticEaseIn, 13, 2.0078125f, 2.25f, 3.8984375f },
    { "quinticEaseOut", &Tweens::quinticEaseOut, 14, 8.1015625f, 9.75f, 9.9921875f },
    { "quinticEaseInOut", &Tweens::quinticEaseInOut, 15, 2.125f, 6.0f, 9.875f },
    { "quinticEaseOutIn", &Tweens::quinticEaseOutIn, 16, 5.875f, 6.0f, 6.125f },
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row is printed as raw bytes.
void PrintTo(EasingRow const& row, std::ostream* out)
{
    *out << row.name;
}

class Easing : public testing::TestWithParam<EasingRow> {};

// Test name suffixes must be unique and made of letters, digits and underscores, which holds for
// the function names in the table.
std::string rowName(testing::TestParamInfo<EasingRow> const& info)
{
    return info.param.name;
}

} // namespace

TEST_P(Easing, StartsAtStartValueAndEndsAtEndValue)
{
    EasingRow const& row = GetParam();
    EXPECT_FLOAT_EQ(2.0f, row.function(0.0f, 2.0f, 8.0f, 4.0f));
    EXPECT_FLOAT_EQ(10.0f, row.function(4.0f, 2.0f, 8.0f, 4.0f));
    // A falling curve with a short duration: the end is -3 + -1.5 = -4.5.
    EXPECT_FLOAT_EQ(-3.0f, row.function(0.0f, -3.0f, -1.5f, 0.75f));
    EXPECT_FLOAT_EQ(-4.5f, row.function(0.75f, -3.0f, -1.5f, 0.75f));
}

TEST_P(Easing, PassesThroughKnownQuarterPoints)
{
    EasingRow const& row = GetParam();
    EXPECT_FLOAT_EQ(row.atQuarter, row.function(1.0f, 2.0f, 8.0f, 4.0f));
    EXPECT_FLOAT_EQ(row.atHalf, row.function(2.0f, 2.0f, 8.0f, 4.0f));
    EXPECT_FLOAT_EQ(row.atThreeQuarters, row.function(3.0f, 2.0f, 8.0f, 4.0f));
}

// Dividing by the duration would give NaN at t = 0 and an infinity at the other times. The rule is
// to return b + c, here 10, whatever the time.
TEST_P(Easing, ZeroDurationGivesEndValueAtAnyTime)
{
    EasingRow const& row = GetParam();
    for (float t : { 0.0f, 0.5f, 3.0f, -1.0f }) {
        float value = row.function(t, 2.0f, 8.0f, 0.0f);
        EXPECT_FLOAT_EQ(10.0f, value) << "t = " << t;
    }
}

TEST_P(Easing, TypeNumberMapsBothWays)
{
    EasingRow const& row = GetParam();
    EXPECT_EQ(row.function, Tweens::getEasingFunctionForTweenType(Tweens::Type(row.type)));
    EXPECT_EQ(row.type, Tweens::getTweenTypeForEasingFunction(row.function));
}

// The tests above run only through this line: four tests for 17 rows make 68.
INSTANTIATE_TEST_SUITE_P(AllSeventeen, Easing, testing::ValuesIn(EASINGS), rowName);

TEST(Tweens, ExamplesOnAnotherScale)
{
    EXPECT_FLOAT_EQ(2.5f, Tweens::quadraticEaseIn(1.0f, 0.0f, 10.0f, 2.0f));
    EXPECT_FLOAT_EQ(7.5f, Tweens::quadraticEaseOut(1.0f, 0.0f, 10.0f, 2.0f));
    // The time 0.5 is the middle of the first half, which covers 4 of the change of 8: 4 * (1 -
    // 0.5^3) = 3.5.
    EXPECT_FLOAT_EQ(3.5f, Tweens::cubicEaseOutIn(0.5f, 0.0f, 8.0f, 2.0f));
}

// Callers that need a bounded result must limit the time themselves. Quadratic in at twice the
// duration gives 10 * 2^2 = 40, and linear at -2 of 4 gives 2 - 4 = -2.
TEST(Tweens, TimesOutsideTheDurationAreNotClamped)
{
    EXPECT_FLOAT_EQ(40.0f, Tweens::quadraticEaseIn(4.0f, 0.0f, 10.0f, 2.0f));
    EXPECT_FLOAT_EQ(14.0f, Tweens::linearTween(6.0f, 2.0f, 8.0f, 4.0f));
    EXPECT_FLOAT_EQ(-2.0f, Tweens::linearTween(-2.0f, 2.0f, 8.0f, 4.0f));
    // -c*u*(u-2)+b with u = 3.
    EXPECT_FLOAT_EQ(-30.0f, Tweens::quadraticEaseOut(6.0f, 0.0f, 10.0f, 2.0f));
}

TEST(Tweens, NumbersOutsideTheTableGiveLinear)
{
    // -1 and 17 are the nearest numbers on either side of the table.
    for (int type : { -1, 17, 100, -100 }) {
        EXPECT_EQ(&Tweens::linearTween, Tweens::getEasingFunctionForTweenType(Tweens::Type(type)))
            << "type " << type;
    }
}

namespace {
float notAnEasing(float, float, float, float)
{
    return 0.0f;
}
} // namespace

// 0 is also the number of linearTween, so a caller cannot tell an unknown function from the linear
// one by this result.
TEST(Tweens, UnknownFunctionGivesTypeZero)
{
    EXPECT_EQ(0, Tweens::getTweenTypeForEasingFunction(&notAnEasing));
    EXPECT_EQ(0, Tweens::getTweenTypeForEasingFunction(nullptr));
}

// Only the sign of the direction counts, so -5 acts like -1 and 7 like 1, and 0 gives linear. For
// the dual names a negative direction means in-out and a positive one out-in.
TEST(Tweens, FunctionForString)
{
    struct Row {
        char const* name;
        int direction;
        Tweens::EasingFunction expected;
    };
    std::vector<Row> const rows = {
        { "quadratic", -1, &Tweens::quadraticEaseIn },
        { "quadratic", 1, &Tweens::quadraticEaseOut },
        { "quadratic", 0, &Tweens::linearTween },
        { "cubic", -5, &Tweens::cubicEaseIn },
        { "cubic", 7, &Tweens::cubicEaseOut },
        { "cubic", 0, &Tweens::linearTween },
        { "quartic", -1, &Tweens::quarticEaseIn },
        { "quartic", 1, &Tweens::quarticEaseOut },
        { "quintic", -1, &Tweens::quinticEaseIn },
        { "quintic", 1, &Tweens::quinticEaseOut },
        { "dual quadratic", -1, &Tweens::quadraticEaseInOut },
        { "dual quadratic", 1, &Tweens::quadraticEaseOutIn },
        { "dual cubic", -1, &Tweens::cubicEaseInOut },
        { "dual cubic", 1, &Tweens::cubicEaseOutIn },
        { "dual quartic", -1, &Tweens::quarticEaseInOut },
        { "dual quartic", 1, &Tweens::quarticEaseOutIn },
        { "dual quintic", -1, &Tweens::quinticEaseInOut },
        { "dual quintic", 1, &Tweens::quinticEaseOutIn },
        { "dual quintic", 0, &Tweens::linearTween },
        // Names are matched exactly.
        { "Quadratic", -1, &Tweens::linearTween },
        { "Cubic", 1, &Tweens::linearTween },
        { "Dual cubic", 1, &Tweens::linearTween },
        { "cubic ", 1, &Tweens::linearTween },
        { "dualcubic", 1, &Tweens::linearTween },
        { "linear", 1, &Tweens::linearTween },
        { "", -1, &Tweens::linearTween },
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.expected, Tweens::getEasingFunctionForString(row.name, row.direction))
            << "\"" << row.name << "\" direction " << row.direction;
    }
}
