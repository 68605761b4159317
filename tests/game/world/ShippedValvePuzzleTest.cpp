// The valve puzzle as shipped, played through a real World and its rules:
// a cut through the reservoir's floor over the slide lets the water ride the
// smooth pipe across the pit into the shaft, where it presses the momentary
// switch at the foot; the gate's motor runs only while the water presses it.
// A cut left of the slide drops the water into the pit's drain.
#include "game/objects/Door.h"
#include "game/objects/Pipe.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <set>


using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::Switch;

namespace {

constexpr int PLAY_STEPS = 3600;

class ShippedValvePuzzleTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadValvePuzzle();
    }
    void loadValvePuzzle()
    {
        pressedAt = -1;
        loadShipped("/Varno/Levels/LP_TWO/valve_puzzle.png");
        if (HasFatalFailure())
            return;
        valve = named<Switch>("valve");
        gate = named<InteractiveObject>("gate");
        ASSERT_NE(nullptr, valve);
        ASSERT_NE(nullptr, gate);
        gateStart = gate->getWorldPosition();
    }
    int playOut()
    {
        return ShippedLevelFixture::playOut(PLAY_STEPS, [&](int i) {
            if (pressedAt < 0 && valve->isSwitchedOn())
                pressedAt = i;
        });
    }
    float gateRise() const { return (gate->getWorldPosition().y - gateStart.y) / 0.8f; }

    Switch* valve = nullptr;
    InteractiveObject* gate = nullptr;
    Vector2 gateStart;
    int pressedAt = -1;
};

} // namespace

TEST_F(ShippedValvePuzzleTest, Load_AMomentarySwitchRunsTheGateAndASmoothPipeSpansThePit)
{
    EXPECT_EQ(Switch::SM_MOMENTARY, valve->getSwitchMode());
    EXPECT_FALSE(valve->isSwitchedOn());
    EXPECT_EQ(std::set<InteractiveObject*>{gate}, valve->getConnectedObjects());
    auto* slide = named<Varno::Pipe>("slide");
    ASSERT_NE(nullptr, slide);
    EXPECT_EQ(Varno::Pipe::PT_SMOOTH, slide->getPipeType());
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
}

TEST_F(ShippedValvePuzzleTest, Play_ACutOverTheSlidePressesTheValveOpensTheGateAndWins)
{
    for (int i = 0; i < 60; ++i)
        step();
    stroke(66, 21, 66, 28);
    int const wonAt = playOut();
    ASSERT_GE(pressedAt, 0) << "the water never pressed the valve";
    EXPECT_NEAR(10.0f, gateRise(), 0.05f) << "the gate stands at the top of its slot";
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_GT(wonAt, pressedAt);
    // The slide's and the shaft's seeds lie on the water's way; the pocket's does not.
    EXPECT_EQ(2, starsHatched());
}

TEST_F(ShippedValvePuzzleTest, Play_ACutThroughThePocketWallToo_HatchesAllThreeStars)
{
    for (int i = 0; i < 60; ++i)
        step();
    stroke(37, 19, 37, 19);
    stroke(66, 21, 66, 28);
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedValvePuzzleTest, Play_WithoutWaterOnTheValveTheGateStaysShutAndTheLevelIsNotWon)
{
    struct Case {
        char const* name;
        bool cut;
    };
    // Left of the slide the water falls past it into the pit's drain.
    for (Case const& c : {Case{"no cut", false}, Case{"a cut left of the slide", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadValvePuzzle());
        if (c.cut)
            stroke(41, 21, 41, 28);
        EXPECT_LT(playOut(), 0);
        EXPECT_LT(pressedAt, 0);
        EXPECT_FALSE(rules->isGameWon());
        EXPECT_FLOAT_EQ(0.0f, gateRise());
    }
}
