/*
 * Pins the arithmetic that turns clock readings into the time step of a frame. A reading becomes
 * milliseconds wrapped to 32 bits, two readings become a measured step in seconds, and the game
 * state then decides whether that step is kept, clamped or replaced. The last two tests chain
 * these stages on awkward readings.
 */
#include "game/app/FrameTimeStep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Varno::FrameTimeStep;

namespace {

struct StepRow {
    char const* what;
    float measured;
    bool inPuppetShow;
    bool levelOn;
    bool isQ17;
    float expected;
};

// A puppet show comes first and passes the measured step through. A level clamps it to 1/35..1/25
// s, or to 1/55..1/45 s with isQ17. Otherwise the measurement is ignored for a fixed 1/55 or 1/105
// s.
TEST(FrameTimeStepTest, StepForState_FollowsTheTablePerChipAndState)
{
    std::vector<StepRow> const rows = {
        {"menu, slower chip", 0.3f, false, false, false, 1.0f / 55.0f},
        {"menu, faster chip", 0.001f, false, false, true, 1.0f / 105.0f},
        {"level, slower, short frame", 0.01f, false, true, false, 1.0f / 35.0f},
        {"level, slower, in range", 0.03f, false, true, false, 0.03f},
        {"level, slower, long frame", 0.05f, false, true, false, 1.0f / 25.0f},
        {"level, slower, at the upper limit", 1.0f / 25.0f, false, true, false, 1.0f / 25.0f},
        {"level, slower, at the lower limit", 1.0f / 35.0f, false, true, false, 1.0f / 35.0f},
        {"level, faster, short frame", 0.01f, false, true, true, 1.0f / 55.0f},
        {"level, faster, in range", 0.02f, false, true, true, 0.02f},
        {"level, faster, long frame", 0.03f, false, true, true, 1.0f / 45.0f},
        {"puppet show, slower, unchanged", 0.5f, true, false, false, 0.5f},
        {"puppet show wins over a level", 0.001f, true, true, true, 0.001f},
        {"puppet show keeps a zero step", 0.0f, true, false, true, 0.0f},
    };
    for (StepRow const& row : rows) {
        EXPECT_FLOAT_EQ(row.expected,
                        FrameTimeStep::stepForState(row.measured, row.inPuppetShow, row.levelOn, row.isQ17))
            << row.what;
    }
}

// Part milliseconds are cut off, and the total keeps its low 32 bits read as signed: 2147483 s and
// 648000 us make 2147483648, one past the largest value, hence -2147483648.
TEST(FrameTimeStepTest, ClockMilliseconds_WrapsIn32BitsAndKeepsTheSign)
{
    struct Row {
        int64_t seconds;
        int64_t microseconds;
        int64_t expected;
    };
    std::vector<Row> const rows = {
        {0, 999, 0},
        {1, 500000, 1500},
        {2147483, 647999, 2147483647},
        {2147483, 648000, -2147483648LL},
        {4294967, 296000, 0},
        {4294967, 295999, -1},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, FrameTimeStep::clockMilliseconds(row.seconds, row.microseconds))
            << row.seconds << " s " << row.microseconds << " us";
}

TEST(FrameTimeStepTest, MeasuredStep_IsTheDifferenceInSeconds)
{
    EXPECT_FLOAT_EQ(0.016f, FrameTimeStep::measuredStep(1016, 1000));
    EXPECT_FLOAT_EQ(0.0f, FrameTimeStep::measuredStep(-5, -5));
    EXPECT_FLOAT_EQ(0.010f, FrameTimeStep::measuredStep(5, -5));
}

TEST(FrameTimeStepTest, FirstFrame_HugeMeasuredStepIsHiddenOutsideALevel)
{
    // 1700000000250 ms wraps to -807048966. Against a previous reading of 0 the unsigned
    // difference is about 1.8e16 seconds, which only the fixed steps hide.
    int64_t const now = FrameTimeStep::clockMilliseconds(1700000000, 250000);
    float const measured = FrameTimeStep::measuredStep(now, 0);
    EXPECT_GT(measured, 1000.0f);
    EXPECT_FLOAT_EQ(1.0f / 55.0f, FrameTimeStep::stepForState(measured, false, false, false));
    EXPECT_FLOAT_EQ(1.0f / 105.0f, FrameTimeStep::stepForState(measured, false, false, true));
}

TEST(FrameTimeStepTest, ClockGoingBackwards_ReadsAsAVeryLongFrame)
{
    // The difference of -16 is taken as an unsigned 64-bit number, 2^64 - 16, so a level clamps it
    // to its longest step, not its shortest.
    float const measured = FrameTimeStep::measuredStep(1000, 1016);
    EXPECT_FLOAT_EQ(18446744073709551600.0f / 1000.0f, measured);
    EXPECT_FLOAT_EQ(1.0f / 25.0f, FrameTimeStep::stepForState(measured, false, true, false));
    EXPECT_FLOAT_EQ(1.0f / 45.0f, FrameTimeStep::stepForState(measured, false, true, true));
    EXPECT_FLOAT_EQ(measured, FrameTimeStep::stepForState(measured, true, true, false));
}

} // namespace
