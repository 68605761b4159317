// The mirror thaw level as shipped, played through a real World and its
// rules: two hot one-shot rays wait from the start behind dirt plugs, and
// either thaws the frozen reservoir at its first touch, then fires off. Ray
// A's beam goes straight up the shaft under the reservoir and burns the seed
// in it on its way; ray B's goes round by two mirrors onto the reservoir's
// top and spares it. With both plugs cut the second beam boils the thawed
// water, and the steam has nothing to cool it.
#include "game/objects/Mirror.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WorldTests;
using Varno::GameState;
using Varno::TemperatureRay;
using Varno::World;

namespace {

// Long enough for the reservoir to drain into the goal.
constexpr int PLAY_STEPS = 3600;

class ShippedMirrorThawTest : public ShippedLevelFixture {
protected:
    ShippedMirrorThawTest() : ShippedLevelFixture("/Varno/Levels/LP_TWO/mirror_thaw.png") {}
    void found() override
    {
        rayA = named<TemperatureRay>("ray_a");
        rayB = named<TemperatureRay>("ray_b");
        ASSERT_NE(nullptr, rayA);
        ASSERT_NE(nullptr, rayB);
        ASSERT_NE(nullptr, named<Varno::Mirror>("mirror_1"));
        ASSERT_NE(nullptr, named<Varno::Mirror>("mirror_2"));
        for (char const* seed : {"star_shaft", "star_slide", "star_fall"})
            ASSERT_NE(nullptr, named<Varno::StarSeed>(seed)) << seed;
    }

    // The plugs across ray B's tunnel and under the shaft, over ray A.
    void cutPlugB() { stroke(25, 90, 35, 90); }
    void cutPlugA() { stroke(99, 65, 109, 65); }

    bool iceHolds() const { return material(*world, 104, 30) == GC::MATERIAL_ICE; }
    bool seedLeft(char const* name) const { return named<Varno::StarSeed>(name) != nullptr; }
    // Steps until the ice is gone, or -1.
    int untilThawed(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            step();
            if (!iceHolds())
                return i;
        }
        return -1;
    }
    int playOut() { return ShippedLevelFixture::playOut(PLAY_STEPS); }

    TemperatureRay* rayA = nullptr;
    TemperatureRay* rayB = nullptr;
};

} // namespace

TEST_F(ShippedMirrorThawTest, Load_TwoHotOneShotRaysEachStoppedByItsPlug)
{
    for (TemperatureRay* ray : {rayA, rayB}) {
        EXPECT_EQ(TemperatureRay::TT_HOT, ray->getTemperatureType());
        EXPECT_EQ(TemperatureRay::BT_ONE_SHOT, ray->getBeamType());
        EXPECT_TRUE(ray->isOn());
    }
    EXPECT_EQ(2, world->getStats().laserCount(World::RAY_HOT));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    step();
    // Each beam straight up from its muzzle to its plug's dirt.
    std::vector<Vector2> const& a = rayA->getRayPoints();
    std::vector<Vector2> const& b = rayB->getRayPoints();
    ASSERT_EQ(2u, a.size());
    ASSERT_EQ(2u, b.size());
    // The world's y runs up: the beams rise, and end below the plugs' last rows.
    EXPECT_GT(a[1].y, a[0].y);
    EXPECT_GT(b[1].y, b[0].y);
    EXPECT_LT(a[1].y, cell(104, 67).y) << "ray A's beam ends under its plug";
    EXPECT_LT(b[1].y, cell(30, 93).y) << "ray B's beam ends under its plug";
    for (int i = 0; i < 600; ++i)
        step();
    EXPECT_TRUE(iceHolds());
    EXPECT_TRUE(rayA->isOn() && rayB->isOn()) << "both beams still wait at their plugs";
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
}

// Three stars: plug B cut, the beam turned by both mirrors thaws the
// reservoir from above, and the water runs down past all three seeds.
TEST_F(ShippedMirrorThawTest, Play_ThePlugBeforeTheMirrorsThawsTheReservoirAndWinsWithThreeStars)
{
    for (int i = 0; i < 60; ++i)
        step();
    cutPlugB();
    ASSERT_GE(untilThawed(120), 0) << "the beam never reached the ice: " << rayB->getRayPoints().size() << " points";
    // The muzzle, a bounce off each mirror and the end on the ice.
    EXPECT_EQ(4u, rayB->getRayPoints().size());
    step();
    EXPECT_FALSE(rayB->isOn()) << "it fired off after melting the ice";
    EXPECT_TRUE(rayA->isOn()) << "ray A still waits at its plug";
    EXPECT_TRUE(seedLeft("star_shaft"));
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

// The plain cut: plug A, whose beam goes straight up the shaft, burns the
// seed in it and then thaws the reservoir; the level is won with two stars.
TEST_F(ShippedMirrorThawTest, Play_ThePlugUnderTheShaftBurnsItsSeedAndWinsWithTwoStars)
{
    for (int i = 0; i < 60; ++i)
        step();
    cutPlugA();
    ASSERT_GE(untilThawed(120), 0);
    EXPECT_FALSE(seedLeft("star_shaft")) << "the beam burnt the seed on its way";
    EXPECT_EQ(1, rules->getNumSecondaryGoalFailures(Varno::StarSeed::ST_NORMAL));
    step();
    EXPECT_FALSE(rayA->isOn());
    EXPECT_TRUE(rayB->isOn());
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(2, starsHatched());
}

// Both plugs cut, either way about: the first beam thaws the reservoir, the
// second meets its water and boils it all, and the level is lost.
TEST_F(ShippedMirrorThawTest, Play_BothPlugsCutBoilTheThawedWaterAndLose)
{
    for (bool bFirst : {true, false}) {
        SCOPED_TRACE(bFirst ? "plug B first" : "plug A first");
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        for (int i = 0; i < 60; ++i)
            step();
        if (bFirst) {
            cutPlugB();
            cutPlugA();
        } else {
            cutPlugA();
            cutPlugB();
        }
        EXPECT_LT(playOut(), 0);
        EXPECT_TRUE(rules->isGameOver());
        EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
        EXPECT_EQ(0, live(GC::FLUID_TYPE_WATER)) << "all of it boiled";
    }
}
