// The pump room level as shipped, played through a real World and its rules:
// the reservoir freezes onto its ice plug, and a touch on the hot ray's
// button fires the beam that thaws it. Below, the pump across the shaft runs
// eight seconds and rests six: the fan, linked to the drain, turns with it
// and blows the falling water into it. A press as the fan stops lets the water
// fall past into the goal with all three seeds; a press while the pump runs,
// or just before it starts again, feeds the drain.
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
    }
    // A tap on the ray's button, as a finger gives it.
    void press()
    {
        world->handleTouchDown(1, ray->getWorldPosition());
        step();
        world->handleTouchUp(1, ray->getWorldPosition());
        step();
    }
    // Steps until the fan has stopped; false when it never did.
    bool untilTheFanStops()
    {
        for (int i = 0; i < CYCLE_STEPS; ++i) {
            bool const was = fan->isFanOn();
            step();
            if (was && !fan->isFanOn())
                return true;
        }
        return false;
    }
    bool plugHolds() const { return material(*world, 162, 27) == GC::MATERIAL_ICE; }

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
    EXPECT_TRUE(plugHolds()) << "nothing thaws the plug untouched";
    EXPECT_FALSE(rules->isGameWon());
}

TEST_F(ShippedPumpRoomTest, Play_APressAsTheFanStopsWinsWithThreeStars)
{
    ASSERT_TRUE(untilTheFanStops());
    press();
    int thawedAt = -1;
    for (int i = 0; i < 60 && thawedAt < 0; ++i) {
        step();
        if (!plugHolds())
            thawedAt = i;
    }
    ASSERT_GE(thawedAt, 0) << "the beam never reached the plug";
    EXPECT_FALSE(ray->isOn()) << "it fired off after the thaw";
    EXPECT_TRUE(world->getFrozenParticleCells().empty());
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedPumpRoomTest, Play_APressAtTheWrongTimeFeedsTheDrain)
{
    struct Case {
        char const* name;
        int stepsAfterTheStop;
        bool won;
        int stars;
    };
    // -1: pressed at once, while the pump runs from the start.
    for (Case const& c : {Case{"at once", -1, true, 2}, Case{"just before it starts again", 5 * 60, false, 2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        if (c.stepsAfterTheStop >= 0) {
            ASSERT_TRUE(untilTheFanStops());
            for (int i = 0; i < c.stepsAfterTheStop; ++i)
                step();
        } else {
            EXPECT_TRUE(drain->isVacuumOn());
        }
        press();
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_EQ(c.won, wonAt >= 0);
        if (!c.won) {
            EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
        }
        for (int i = 0; i < 120; ++i)
            step();
        EXPECT_EQ(c.stars, starsHatched());
    }
}
