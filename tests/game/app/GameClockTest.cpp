// The game's clocks come from the platform: a headless run's frame clock,
// seed and date reach the game as set.
#include "game/app/GameClock.h"

#include "support/HeadlessPlatformScope.h"

#include <gtest/gtest.h>

#include <ctime>

using Varno::GameClock;

namespace {

TEST(GameClock, AHeadlessRunsFrameClockSeedAndDayReachTheGame)
{
    TestSupport::HeadlessPlatformScope platform({"--frame-ms=1000/30", "--seed=31337", "--date=2031-03-17"});
    ASSERT_TRUE(platform.started());
    EXPECT_EQ(31337u, GameClock::randomSeed());
    EXPECT_EQ(0, GameClock::frameMilliseconds());
    platform.frames(31);
    EXPECT_EQ(1033, GameClock::frameMilliseconds());
    std::time_t const now = GameClock::calendarNow();
    std::tm local = {};
    ASSERT_NE(nullptr, localtime_r(&now, &local));
    EXPECT_EQ(2031 - 1900, local.tm_year);
    EXPECT_EQ(2, local.tm_mon);
    EXPECT_EQ(17, local.tm_mday);
    EXPECT_EQ(12, local.tm_hour);
    EXPECT_EQ(1, local.tm_sec);
}

TEST(GameClock, WithoutAPlatformTheGameReadsTheWallClock)
{
    std::time_t const before = std::time(nullptr);
    std::time_t const now = GameClock::calendarNow();
    int64_t const milliseconds = GameClock::frameMilliseconds();
    std::time_t const after = std::time(nullptr);
    EXPECT_LE(before, now);
    EXPECT_GE(after, now);
    EXPECT_LE(static_cast<int64_t>(before) * 1000, milliseconds);
    // time() reads the coarse clock, which may lag the fine one by a tick:
    // at a second's turn the milliseconds may already be in the next second.
    EXPECT_GT(static_cast<int64_t>(after + 1) * 1000 + 50, milliseconds);
}

} // namespace
