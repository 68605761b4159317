/*
 * Checks the arithmetic that turns a count of frames into milliseconds and sound samples. A
 * frame's length is a fraction of a millisecond count, such as 1000/30, and both results are
 * rounded down from the whole run so far, so that no error builds up from frame to frame. The
 * tests go from small worked numbers to products wider than 64 bits, and end with the lengths that
 * setLength refuses.
 */
#include "platform/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using Ovtv::FrameClock;

namespace {

// Uses EXPECT because ASSERT works only in functions that return nothing. After a refused length
// the test therefore goes on with a clock that still has its default.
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
    // At 1000/30 the times are 33, 66 and 100: three frames are exactly 100 ms, where adding up a
    // rounded 33 would give 99. The last row has a frame count just past 32 bits.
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
    // A clock that was never given a length counts 40 ms frames.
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
    // At 16000 samples a second a millisecond holds 16. A frame of 1000/60 ms is then worth 266.67
    // samples and holds 266 or 267, while 33.5 ms gives exactly 536 every time.
    for (Row const& row : std::vector<Row>{{40, 1, 640, 640},
                                           {1000, 60, 266, 267},
                                           {1000, 30, 533, 534},
                                           {335, 10, 536, 536},
                                           {1, 3, 5, 6}}) {
        SCOPED_TRACE(std::to_string(row.numerator) + "/" + std::to_string(row.denominator));
        FrameClock const clock = lengthOf(row.numerator, row.denominator);
        // Frames count from 1, so frame 0 is the time before the first and holds nothing.
        EXPECT_EQ(0u, clock.samplesOfFrame(0, 16000));
        uint64_t total = 0;
        for (uint64_t frame = 1; frame <= 900; ++frame) {
            size_t const count = clock.samplesOfFrame(frame, 16000);
            ASSERT_TRUE(count == row.fewest || count == row.most) << frame << ": " << count;
            total += count;
            // The sum of all frames so far must equal the rounded-down length of the whole run.
            // Single frames may differ by one sample, but the total never drifts.
            ASSERT_EQ(frame * row.numerator * 16 / row.denominator, total) << frame;
        }
    }
    // Far into a run the count still holds.
    FrameClock const thirtieth = lengthOf(1000, 30);
    uint64_t const late = 4000000000ull;
    // A frame's share is the total up to its end less the total up to its start. Here these
    // products still fit in 64 bits, so the test can work them out directly.
    EXPECT_EQ(late * 16000 / 30 - (late - 1) * 16000 / 30, thirtieth.samplesOfFrame(late, 16000));
}

// Where frames x numerator or frames x numerator x rate pass 64 bits, which a
// 32-bit processor has no wider type for.
TEST(FrameClock, StaysExactWhereTheProductsPassSixtyFourBits)
{
    struct Milliseconds {
        uint32_t numerator;
        uint32_t denominator;
        uint64_t frames;
        int64_t milliseconds;
    };
    // In the first row frames x numerator is about 9.2 x 10^21, far past 64 bits, though the
    // result still fits. Dividing before multiplying would avoid the overflow but lose the
    // remainder that other rows depend on.
    for (Milliseconds const& row : std::vector<Milliseconds>{
             {1000000, 1000, 9223372036854774ull, 9223372036854774000ll},
             {999999, 1000000, 9223372036854775813ull, 9223362813482738958ll},
             {1, 1000000, 18446744073709551615ull, 18446744073709ll},
             {999983, 999979, 9223335000000000000ull, 9223371894114776410ll},
             {1000, 30, 144115188075855873ull, 4803839602528529100ll},
             {333667, 1000, 27642397598123ull, 9223355879372907ll}}) {
        EXPECT_EQ(row.milliseconds, lengthOf(row.numerator, row.denominator).millisecondsAfter(row.frames))
            << row.numerator << "/" << row.denominator << " after " << row.frames;
    }
    struct Samples {
        uint32_t numerator;
        uint32_t denominator;
        uint32_t rate;
        uint64_t frame;
        size_t samples;
    };
    // A frame of 1000000/1000 ms lasts a second and so holds as many samples as the rate, even at
    // the highest frame number. At 1/1000000 ms a frame is worth far less than one sample, and
    // this one holds none.
    for (Samples const& row : std::vector<Samples>{{1000000, 1000, 4294967295u, 18446744073709551615ull, 4294967295u},
                                                   {999983, 999979, 4294967295u, 12345678901234567ull, 4294984u},
                                                   {1, 1000000, 44100u, 18446744073709551615ull, 0u},
                                                   {1000, 30, 48000u, 9223372036854775815ull, 1600u}}) {
        EXPECT_EQ(row.samples, lengthOf(row.numerator, row.denominator).samplesOfFrame(row.frame, row.rate))
            << row.numerator << "/" << row.denominator << " at " << row.rate << ", frame " << row.frame;
    }
}

#ifdef __SIZEOF_INT128__
// Against the 128-bit products, where the compiler has them (x86-64), over
// the corners of every length, frame count and rate.
TEST(FrameClock, AgreesWithOneHundredTwentyEightBitArithmetic)
{
    // The __extension__ mark keeps a pedantic build from warning about the non-standard type.
    __extension__ typedef unsigned __int128 Wide;
    std::vector<std::pair<uint32_t, uint32_t>> const lengths = {
        {1, 1}, {40, 1}, {1000, 30}, {1000, 1}, {1, 1000000}, {1000000, 1000}, {999983, 999979}, {999999, 1000000}};
    // The values sit on and beside the powers of two where a carry could go wrong. Zero is left
    // out because frame - 1 below would wrap round.
    std::vector<uint64_t> const frames = {
        1, 2, 3, 999979, 4294967295ull, 4294967296ull, 4294967297ull, 1ull << 53, 9223372036854775807ull,
        9223372036854775808ull, 12345678901234567890ull, 18446744073709551614ull, 18446744073709551615ull};
    std::vector<uint32_t> const rates = {1, 8000, 44100, 48000, 4294967295u};
    for (auto const& [numerator, denominator] : lengths) {
        FrameClock const clock = lengthOf(numerator, denominator);
        for (uint64_t const frame : frames) {
            // For long frames and high counts the quotient itself passes 64 bits. The cast keeps
            // its low 64 bits, and the clock is held to the same result.
            EXPECT_EQ(static_cast<int64_t>(static_cast<Wide>(frame) * numerator / denominator),
                      clock.millisecondsAfter(frame))
                << numerator << "/" << denominator << " after " << frame;
            for (uint32_t const rate : rates) {
                // The 1000 in the divisor turns milliseconds into seconds, to match a rate in
                // samples per second. The largest product stays under 2^116, so the reference
                // itself cannot overflow.
                Wide const perFrame = static_cast<Wide>(numerator) * rate;
                Wide const divisor = static_cast<Wide>(denominator) * 1000;
                EXPECT_EQ(static_cast<size_t>(frame * perFrame / divisor - (frame - 1) * perFrame / divisor),
                          clock.samplesOfFrame(frame, rate))
                    << numerator << "/" << denominator << " at " << rate << ", frame " << frame;
            }
        }
    }
}
#endif

TEST(FrameClock, RefusesLengthsOfNothingOverASecondOrPastTheLimit)
{
    struct Row {
        uint32_t numerator;
        uint32_t denominator;
        bool accepted;
    };
    // Both parts must lie between 1 and 1000000, and the length may not pass 1000 ms.
    // 1000001/1000001 is only 1 ms but is refused for its parts; 1001/1 is refused for its length.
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
            // A refused length must not be taken over even in part: the clock still has its
            // default of 40/1.
            EXPECT_EQ(40u, clock.numerator());
            EXPECT_EQ(1u, clock.denominator());
        }
    }
}

} // namespace
