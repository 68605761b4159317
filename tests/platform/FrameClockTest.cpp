#include "platform/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>

using Ovtv::FrameClock;

namespace {

FrameClock lengthOf(uint32_t numerator, uint32_t denominator)
{
    FrameClock clock;
    EXPECT_TRUE(clock.setLength(numerator, denominator)) << numerator << "/" << denominator;
    return clock;
}

TEST(FrameClock, CountsWholeMillisecondsOfTheFramesSoFar)
{
    struct Row {
        uint32_t numerator;
        uint32_t denominator;
        uint64_t frames;
        int64_t milliseconds;
    };
    for (Row const& row : std::vector<Row>{{40, 1, 0, 0},
                                           {40, 1, 1, 40},
                                           {40, 1, 25, 1000},
                                           {1000, 30, 1, 33},
                                           {1000, 30, 2, 66},
                                           {1000, 30, 3, 100},
                                           {1000, 30, 30, 1000},
                                           {335, 10, 3, 100},
                                           {1000, 1, 4294967296ull, 4294967296000ll}}) {
        FrameClock const clock = lengthOf(row.numerator, row.denominator);
        EXPECT_EQ(row.milliseconds, clock.millisecondsAfter(row.frames))
            << row.numerator << "/" << row.denominator << " after " << row.frames;
    }
    EXPECT_EQ(40, FrameClock().millisecondsAfter(1));
}

TEST(FrameClock, FramesHoldWholeSamplesThatAddUpToTheirLengths)
{
    struct Row {
        uint32_t numerator;
        uint32_t denominator;
        // Every frame holds one of these two counts.
        size_t fewest;
        size_t most;
    };
    for (Row const& row : std::vector<Row>{{40, 1, 640, 640},
                                           {1000, 60, 266, 267},
                                           {1000, 30, 533, 534},
                                           {335, 10, 536, 536},
                                           {1, 3, 5, 6}}) {
        SCOPED_TRACE(std::to_string(row.numerator) + "/" + std::to_string(row.denominator));
        FrameClock const clock = lengthOf(row.numerator, row.denominator);
        EXPECT_EQ(0u, clock.samplesOfFrame(0, 16000));
        uint64_t total = 0;
        for (uint64_t frame = 1; frame <= 900; ++frame) {
            size_t const count = clock.samplesOfFrame(frame, 16000);
            ASSERT_TRUE(count == row.fewest || count == row.most) << frame << ": " << count;
            total += count;
            ASSERT_EQ(frame * row.numerator * 16 / row.denominator, total) << frame;
        }
    }
    // Far into a run the count still holds.
    FrameClock const thirtieth = lengthOf(1000, 30);
    uint64_t const late = 4000000000ull;
    EXPECT_EQ(late * 16000 / 30 - (late - 1) * 16000 / 30, thirtieth.samplesOfFrame(late, 16000));
}

TEST(FrameClock, RefusesLengthsOfNothingOverASecondOrPastTheLimit)
{
    struct Row {
        uint32_t numerator;
        uint32_t denominator;
        bool accepted;
    };
    for (Row const& row : std::vector<Row>{{1000, 1, true},
                                           {1, 1000, true},
                                           {1000000, 1000, true},
                                           {0, 1, false},
                                           {1, 0, false},
                                           {1001, 1, false},
                                           {1000001, 1000001, false},
                                           {1, 1000001, false}}) {
        FrameClock clock;
        EXPECT_EQ(row.accepted, clock.setLength(row.numerator, row.denominator))
            << row.numerator << "/" << row.denominator;
        if (!row.accepted) {
            EXPECT_EQ(40u, clock.numerator());
            EXPECT_EQ(1u, clock.denominator());
        }
    }
}

} // namespace
