// The pump room level as shipped, played through a real World and its rules:
// a touch on the hot ray's button fires the beam along the hall, which thaws
// the first ice on its way: the icicle first, its water running down the
// chute of its pit into the shaft, and on a second press the frozen
// waterfall over the shaft. Across the shaft the pump runs eight seconds and
// rests six: the fan, linked to the drain, turns with it and blows the
// falling water into the drain, past the seed in the drain's recess. One thaw
// wants the pump running, for that seed, and the other resting, for the seed
// below the pump and the goal; both while it runs, and the drain takes too
// much.
#include "game/objects/Fan.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::GameState;
using Varno::TemperatureRay;

namespace {

// Long enough for the thawed water to reach the goal past a pump cycle or two.
constexpr int PLAY_STEPS = 3600;
// Steps of one whole pump cycle, eight seconds on and six off.
constexpr int CYCLE_STEPS = 14 * 60;
// Steps for a beam to cross the hall and thaw what it meets.
constexpr int BEAM_STEPS = 60;

class ShippedPumpRoomTest : public ShippedLevelFixture {
protected:
    ShippedPumpRoomTest() : ShippedLevelFixture("/Varno/Levels/LP_THREE/pump_room.png") {}
    void found() override
    {
        ray = named<TemperatureRay>("ray");
        fan = named<Varno::Fan>("fan");
        drain = named<Varno::Spout>("drain");
        ASSERT_NE(nullptr, ray);
        ASSERT_NE(nullptr, fan);
        ASSERT_NE(nullptr, drain);
        for (char const* seed : {"star_hall", "star_wind", "star_fall"})
            ASSERT_NE(nullptr, named<Varno::StarSeed>(seed)) << seed;
    }
    // A tap on the ray's button, as a finger gives it.
    void press()
    {
        world->handleTouchDown(1, ray->getWorldPosition());
        step();
        world->handleTouchUp(1, ray->getWorldPosition());
        step();
    }
    // Steps until the fan has stopped (or started); false when it never did.
    bool untilTheFanTurns(bool on)
    {
        for (int i = 0; i < CYCLE_STEPS; ++i) {
            bool const was = fan->isFanOn();
            step();
            if (was != on && fan->isFanOn() == on)
                return true;
        }
        return false;
    }
    bool untilTheFanStops() { return untilTheFanTurns(false); }
    void wait(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step();
    }
    bool icicleHolds() const { return material(*world, 146, 20) == GC::MATERIAL_ICE; }
    bool waterfallHolds() const { return material(*world, 158, 26) == GC::MATERIAL_ICE; }
    // Hatched, whether it is still fading out or gone; no beam here kills one.
    bool hatched(char const* name) const
    {
        auto* seed = named<Varno::StarSeed>(name);
        return seed == nullptr || seed->getState() == Varno::StarSeed::SS_HATCHED;
    }

    TemperatureRay* ray = nullptr;
    Varno::Fan* fan = nullptr;
    Varno::Spout* drain = nullptr;
};

} // namespace

TEST_F(ShippedPumpRoomTest, Load_TheFanTurnsWithItsDrainAndTheRayWaitsForATouch)
{
    EXPECT_EQ(drain, fan->getDrain());
    EXPECT_EQ(Varno::Spout::ST_DRAIN, drain->getSpoutType());
    EXPECT_EQ(TemperatureRay::TT_HOT, ray->getTemperatureType());
    EXPECT_EQ(TemperatureRay::BT_TOUCH, ray->getBeamType());
    EXPECT_FALSE(ray->isOn());
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    // The fan reports its first state on its first step.
    step();
    EXPECT_TRUE(fan->isFanOn());
    int on = 0;
    int off = 0;
    int changes = 0;
    for (int i = 0; i < 2 * CYCLE_STEPS; ++i) {
        bool const was = fan->isFanOn();
        step();
        ASSERT_EQ(drain->isVacuumOn(), fan->isFanOn()) << "step " << i;
        (fan->isFanOn() ? on : off) += 1;
        changes += was != fan->isFanOn() ? 1 : 0;
    }
    // Eight seconds on and six off, twice over.
    EXPECT_NEAR(2 * 8 * 60, on, 4);
    EXPECT_NEAR(2 * 6 * 60, off, 4);
    EXPECT_EQ(4, changes);
    EXPECT_FALSE(ray->isOn());
    EXPECT_TRUE(icicleHolds() && waterfallHolds()) << "nothing thaws the ice untouched";
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
}

TEST_F(ShippedPumpRoomTest, Play_TheFirstPressThawsTheIcicleOnlyAndTheSecondTheWaterfall)
{
    step();
    press();
    wait(BEAM_STEPS);
    EXPECT_FALSE(icicleHolds());
    EXPECT_TRUE(waterfallHolds()) << "the beam stops at the first ice it thaws";
    EXPECT_FALSE(ray->isOn()) << "it fired off after the thaw";
    // Well after the icicle's water has gone down the pit.
    wait(4 * 60);
    press();
    wait(BEAM_STEPS);
    EXPECT_FALSE(waterfallHolds());
    EXPECT_TRUE(world->getFrozenParticleCells().empty());
}

// The icicle while the pump runs: its little water goes down the drain
// before any reaches the recess's seed; the waterfall as the fan stops falls
// past the seeds under it and below the pump into the goal: two stars.
TEST_F(ShippedPumpRoomTest, Play_TheIcicleWhileThePumpRunsAndTheWaterfallAsItStopsWinsWithTwoStars)
{
    step();
    ASSERT_TRUE(fan->isFanOn());
    press();
    ASSERT_TRUE(untilTheFanStops());
    EXPECT_FALSE(hatched("star_fall")) << "none of the icicle's water fell past the running fan";
    press();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    wait(120);
    EXPECT_EQ(2, starsHatched());
    EXPECT_TRUE(hatched("star_hall"));
    EXPECT_TRUE(hatched("star_fall"));
    EXPECT_FALSE(hatched("star_wind"));
}

// One press, in either half of the cycle: the icicle's water alone is too
// little for the goal, and the level waits for the waterfall.
TEST_F(ShippedPumpRoomTest, Play_TheIcicleAloneNeverWins)
{
    for (bool const pumpRuns : {true, false}) {
        SCOPED_TRACE(pumpRuns ? "while the pump runs" : "while it rests");
        loadLevel();
        step();
        if (!pumpRuns) {
            ASSERT_TRUE(untilTheFanStops());
        }
        press();
        EXPECT_LT(playOut(PLAY_STEPS), 0);
        EXPECT_FALSE(rules->isGameWon());
        EXPECT_FALSE(rules->isGameOver()) << "the waterfall still holds the goal's water";
        EXPECT_TRUE(waterfallHolds());
        EXPECT_FALSE(hatched("star_hall"));
    }
}

// Both thaws while the pump rests: all the water falls straight down the
// shaft, and none reaches the seed in the drain's recess.
TEST_F(ShippedPumpRoomTest, Play_BothThawsWhileThePumpRestsWinWithTwoStars)
{
    ASSERT_TRUE(untilTheFanStops());
    press();
    wait(150);
    ASSERT_FALSE(fan->isFanOn());
    press();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    wait(120);
    EXPECT_EQ(2, starsHatched());
    EXPECT_TRUE(hatched("star_hall"));
    EXPECT_TRUE(hatched("star_fall"));
    EXPECT_FALSE(hatched("star_wind"));
}

// Three stars: the icicle while the pump rests, its water falling past the
// seed below the pump and waiting in the goal's way; the waterfall once it
// runs again, blown across into the recess's seed, while what passes the fan
// tops the icicle's water up to the goal's fill.
TEST_F(ShippedPumpRoomTest, Play_TheIcicleWhileThePumpRestsAndTheWaterfallWhileItRunsWinsWithThreeStars)
{
    ASSERT_TRUE(untilTheFanStops());
    press();
    ASSERT_TRUE(untilTheFanTurns(true));
    EXPECT_TRUE(hatched("star_fall")) << "the icicle's water fell past the resting fan";
    EXPECT_FALSE(hatched("star_wind"));
    wait(60);
    press();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    wait(120);
    EXPECT_EQ(3, starsHatched());
}

// Both thaws while the pump runs: the fan holds the water over the shaft and
// blows it into the drain, which takes too much for the goal.
TEST_F(ShippedPumpRoomTest, Play_BothThawsWhileThePumpRunsFeedTheDrainAndAreLost)
{
    step();
    press();
    wait(140);
    ASSERT_TRUE(fan->isFanOn());
    press();
    int const wonAt = playOut(PLAY_STEPS);
    EXPECT_LT(wonAt, 0);
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
}

