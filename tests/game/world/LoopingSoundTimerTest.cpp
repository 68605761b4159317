/*
 * Checks LoopingSoundTimer in three uses: a countdown that refreshes keep alive, a count of holds,
 * and a fade driven by such a count. Calls change the timer or the count, and step or stepFade
 * then advances time by hand and says whether to play or pause. In a fade, 0 is full sound and
 * FADE_SILENT is silence.
 */
#include "game/world/LoopingSoundTimer.h"

#include <gtest/gtest.h>

#include <vector>

using Varno::LoopingSoundTimer;

namespace {

constexpr LoopingSoundTimer::Action PAUSE = LoopingSoundTimer::ACTION_PAUSE;
constexpr LoopingSoundTimer::Action PLAY = LoopingSoundTimer::ACTION_PLAY;
constexpr float FADE = 1.0f;

// One fade step: what the sound does and the timer after it.
struct FadeRow {
    LoopingSoundTimer::Action action;
    float timer;
};

// Steps run on the same timer, so each row starts from where the previous one ended.
void expectFadeSteps(LoopingSoundTimer& timer, float dt, std::vector<FadeRow> const& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].action, timer.stepFade(dt, FADE));
        EXPECT_FLOAT_EQ(rows[i].timer, timer.getTimer());
    }
}

TEST(LoopingSoundTimerTest, Timed_PlaysWhileTheRefreshedTimerRunsAndPausesTheStepItRunsOut)
{
    LoopingSoundTimer timer;
    EXPECT_EQ(PAUSE, timer.step(0.1f));
    EXPECT_TRUE(timer.refresh(0.3f));
    EXPECT_EQ(PLAY, timer.step(0.1f));
    EXPECT_EQ(PLAY, timer.step(0.1f));
    // About 0.1 is left here; the refresh sets the timer back to 0.3 rather than adding to it, and
    // returns false because the sound was already running.
    EXPECT_FALSE(timer.refresh(0.3f));
    EXPECT_FLOAT_EQ(0.3f, timer.getTimer());
    EXPECT_EQ(PLAY, timer.step(0.2f));
    EXPECT_EQ(PAUSE, timer.step(0.2f));
    EXPECT_EQ(PAUSE, timer.step(0.2f));
    EXPECT_TRUE(timer.refresh(0.3f));
}

TEST(LoopingSoundTimerTest, Held_HeldWhileAnySourceHoldsAndAReleaseWithoutAHoldIsNone)
{
    LoopingSoundTimer timer;
    // The count stops at 0, so the stray release cannot cancel a later hold.
    timer.release();
    EXPECT_EQ(0, timer.getCount());
    timer.hold();
    timer.hold();
    timer.release();
    EXPECT_TRUE(timer.isHeld());
    timer.release();
    EXPECT_FALSE(timer.isHeld());
    timer.hold();
    EXPECT_EQ(1, timer.getCount());
}

TEST(LoopingSoundTimerTest, Faded_TheFirstHoldOfAnAudibleSoundFadesInAndTheLastReleaseFadesOut)
{
    LoopingSoundTimer timer(LoopingSoundTimer::FADE_SILENT);
    EXPECT_EQ(PAUSE, timer.stepFade(0.25f, FADE));
    EXPECT_TRUE(timer.fadeHold(true, FADE));
    EXPECT_FALSE(timer.fadeHold(true, FADE));
    EXPECT_EQ(2, timer.getCount());
    // Fading in counts down from FADE: 1.0, 0.5, 0.0, then stays there.
    expectFadeSteps(timer, 0.5f, {{PLAY, 0.5f}, {PLAY, 0.0f}, {PLAY, 0.0f}});
    timer.fadeRelease();
    EXPECT_FLOAT_EQ(0.0f, timer.getTimer());
    timer.fadeRelease();
    // Fading out counts up from 0; reaching FADE pauses and turns the timer to FADE_SILENT.
    expectFadeSteps(timer, 0.5f,
                    {{PLAY, 0.5f}, {PAUSE, LoopingSoundTimer::FADE_SILENT}, {PAUSE, LoopingSoundTimer::FADE_SILENT}});
}

TEST(LoopingSoundTimerTest, Faded_AnInaudibleHoldCountsWithoutFadingAndSilenceKeepsTheCount)
{
    LoopingSoundTimer timer(LoopingSoundTimer::FADE_SILENT);
    EXPECT_FALSE(timer.fadeHold(false, FADE));
    EXPECT_EQ(1, timer.getCount());
    EXPECT_FLOAT_EQ(LoopingSoundTimer::FADE_SILENT, timer.getTimer());
    // This is the second hold, yet it starts the fade because the timer was still silent.
    EXPECT_TRUE(timer.fadeHold(true, FADE));
    timer.silence();
    EXPECT_EQ(2, timer.getCount());
    EXPECT_EQ(PAUSE, timer.stepFade(0.25f, FADE));
}

TEST(LoopingSoundTimerTest, Faded_AReleaseBelowNoneLeavesTheTimerAsItIs)
{
    LoopingSoundTimer timer(0.5f);
    timer.fadeRelease();
    // Unlike release, fadeRelease lets the count go below zero.
    EXPECT_EQ(-1, timer.getCount());
    EXPECT_FLOAT_EQ(0.5f, timer.getTimer());
    timer.fadeRelease();
    EXPECT_FLOAT_EQ(0.0f, timer.getTimer());
}

} // namespace
