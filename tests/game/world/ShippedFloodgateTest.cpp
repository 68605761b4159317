// The floodgate level as shipped, played through a real World and its rules:
// a cut through the reservoir's floor above the switch drops the water onto
// it, the switch runs the gate's motor, the gate rises out of the tunnel and
// the water reaches the goal; without that cut, or with one that misses the
// switch, the gate stays shut and the level is not won.
#include "game/objects/Door.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::Switch;
using Varno::World;

namespace {

// Long enough for the water to fall, the gate to rise and the goal to fill.
constexpr int PLAY_STEPS = 3600;

class ShippedFloodgateTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadFloodgate();
    }
    void loadFloodgate()
    {
        switchedAt = -1;
        loadShipped("/Varno/Levels/LP_TWO/floodgate.png");
        if (HasFatalFailure())
            return;
        button = named<Switch>("switch");
        gate = named<InteractiveObject>("gate");
        ASSERT_NE(nullptr, button);
        ASSERT_NE(nullptr, gate);
        gateStart = gate->getWorldPosition();
    }



    // The cut the level asks for: down through the floor above the switch.
    void cutAboveTheSwitch() { stroke(62, 29, 62, 37); }

    // Plays the level out, noting the step of the event the test waits for.
    int playOut()
    {
        return ShippedLevelFixture::playOut(PLAY_STEPS, [&](int i) {
            if (switchedAt < 0 && button->isSwitchedOn())
                switchedAt = i;
        });
    }

    // How far the gate has risen, in cells.
    float gateRise() const { return (gate->getWorldPosition().y - gateStart.y) / 0.8f; }

    Switch* button = nullptr;
    InteractiveObject* gate = nullptr;
    Vector2 gateStart;
    int switchedAt = -1;
};

} // namespace

TEST_F(ShippedFloodgateTest, Load_TheFlipSwitchRunsTheGatesMotorAndTheGateIsOnItsTrack)
{
    EXPECT_EQ(Switch::SM_FLIP, button->getSwitchMode());
    EXPECT_FALSE(button->isSwitchedOn());
    EXPECT_EQ(std::set<InteractiveObject*>{gate}, button->getConnectedObjects());
    EXPECT_FALSE(gate->isMotorRunning());
    EXPECT_FALSE(gate->isDraggable()) << "only the switch opens the gate";
    std::vector<Vector2> path;
    bool closed = true;
    ASSERT_TRUE(gate->getMotorPath(path, closed));
    EXPECT_FALSE(closed);
    ASSERT_EQ(2u, path.size());
    EXPECT_NEAR(0.0f, path[1].x - path[0].x, 0.001f);
    EXPECT_GT(path[1].y, path[0].y) << "the gate rises";
    int tracks = 0;
    for (InteractiveObject* o : world->getObjects())
        tracks += std::string(o->getName()).rfind(World::AUTOTRACK_PREFIX, 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, tracks);
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
}

TEST_F(ShippedFloodgateTest, Play_TheCutAboveTheSwitchOpensTheGateAndWins)
{
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_FALSE(button->isSwitchedOn());
    cutAboveTheSwitch();
    for (int y = 30; y <= 35; ++y)
        ASSERT_EQ(GC::MATERIAL_EMPTY, material(*world, 62, y)) << "row " << y;
    int const wonAt = playOut();
    ASSERT_GE(switchedAt, 0) << "the water never reached the switch";
    EXPECT_EQ(1, gate->getMotorOnCount());
    EXPECT_NEAR(10.0f, gateRise(), 0.05f) << "the gate stands at the top of its slot";
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_GT(wonAt, switchedAt);
    auto* door = named<Varno::Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(Varno::Door::GOAL_PARTICLES, door->getLitCount());
    // The pit's and the fall's seeds lie on the water's way; the pocket's does not.
    EXPECT_EQ(2, starsHatched());
}

TEST_F(ShippedFloodgateTest, Play_ACutThroughThePocketWallToo_HatchesAllThreeStars)
{
    for (int i = 0; i < 60; ++i)
        step();
    stroke(34, 25, 41, 25);
    cutAboveTheSwitch();
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedFloodgateTest, Play_WithoutTheRightCutTheGateStaysShutAndTheLevelIsNotWon)
{
    struct Case {
        char const* name;
        bool cut;
    };
    // Beside the shelf the water falls straight into the pit, past the switch.
    for (Case const& c : {Case{"no cut", false}, Case{"a cut beside the shelf", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadFloodgate());
        if (c.cut)
            stroke(80, 29, 80, 37);
        EXPECT_LT(playOut(), 0);
        EXPECT_FALSE(button->isSwitchedOn());
        EXPECT_FALSE(rules->isGameWon());
        EXPECT_FLOAT_EQ(0.0f, gateRise());
        auto* door = named<Varno::Door>("PORTAL_DOOR_0");
        ASSERT_NE(nullptr, door);
        EXPECT_EQ(0, door->getLitCount()) << "no water past the gate";
        // The missed cut let the water down: it filled the pit's seed, and stopped at the gate.
        EXPECT_EQ(c.cut ? 1 : 0, starsHatched());
    }
}
