// The frost beam level as shipped, played through a real World and its rules:
// a one-shot cold ray shoots along the corridor from the start, stopped by a
// dirt plug. Once the plug is cut the beam passes the glass pane in the
// dome's window and turns the first steam it meets to water at one shot, then
// fires off. That is the puff right behind the pane, walled from the dome by
// dirt, unless the wall is cut first and puff and dome are one steam: then
// the whole dome rains down the hole into the goal. The pane holds the steam
// like a wall all the while.
#include "game/objects/Door.h"
#include "game/objects/MirrorStopper.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace WorldTests;
using Varno::GameState;
using Varno::TemperatureRay;
using Varno::World;

namespace {

// Long enough for the rain to fill the goal.
constexpr int PLAY_STEPS = 3600;

class ShippedFrostBeamTest : public ShippedLevelFixture {
protected:
    ShippedFrostBeamTest() : ShippedLevelFixture("/Varno/Levels/LP_THREE/frost_beam.png") {}
    void found() override
    {
        ray = named<TemperatureRay>("ray");
        pane = named<Varno::MirrorStopper>("pane");
        ASSERT_NE(nullptr, ray);
        ASSERT_NE(nullptr, pane);
        for (char const* seed : {"star_floor", "star_hole", "star_pocket"})
            ASSERT_NE(nullptr, named<Varno::StarSeed>(seed)) << seed;
    }
    // Steam that got out of the dome, past the pane into the corridor.
    int steamPastThePane() const
    {
        int out = 0;
        Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_STEAM);
        for (int i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p != nullptr && p->alive && p->pos.x < pane->getWorldPosition().x - 1.0f)
                ++out;
        }
        return out;
    }
    // Hatched, whether it is still fading out or gone; a cold beam that hit
    // one would kill it, but none lies on its line.
    bool hatched(char const* name) const
    {
        auto* seed = named<Varno::StarSeed>(name);
        return seed == nullptr || seed->getState() == Varno::StarSeed::SS_HATCHED;
    }

    // The cuts the level asks for: along the corridor through the plug,
    // through the dirt between the puff and the dome, and down through the
    // lid of the pocket under the dome's floor.
    void cutThePlug() { stroke(30, 24, 40, 24); }
    void cutTheWall() { stroke(114, 24, 121, 24); }
    void cutTheLid() { stroke(162, 56, 162, 61); }
    void wait(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step();
    }

    TemperatureRay* ray = nullptr;
    Varno::MirrorStopper* pane = nullptr;
};

} // namespace

TEST_F(ShippedFrostBeamTest, Load_AColdOneShotRayWhoseBeamEndsAtThePlug)
{
    EXPECT_EQ(TemperatureRay::TT_COLD, ray->getTemperatureType());
    EXPECT_EQ(TemperatureRay::BT_ONE_SHOT, ray->getBeamType());
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(1, world->getStats().laserCount(World::RAY_COLD));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    int const steam = live(GC::FLUID_TYPE_STEAM);
    EXPECT_GT(steam, 0);
    wait(120);
    // Rightward along the corridor, ended short of the plug's first column.
    std::vector<Vector2> const& points = ray->getRayPoints();
    ASSERT_EQ(2u, points.size());
    EXPECT_NEAR(points[0].y, points[1].y, 0.01f);
    EXPECT_LT(points[1].x, cell(32, 24).x);
    EXPECT_GT(points[1].x, cell(30, 24).x);
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(steam, live(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(0, steamPastThePane()) << "the pane holds the steam in";
    EXPECT_FALSE(rules->isGameOver());
}

// Three stars: the pocket's lid and the puff's wall cut before the plug; the
// one shot turns puff and dome together to rain, which fills the pocket's
// seed on its way down.
TEST_F(ShippedFrostBeamTest, Play_TheLidAndTheWallBeforeThePlugRainTheWholeDomeForThreeStars)
{
    int const steam = live(GC::FLUID_TYPE_STEAM);
    cutTheLid();
    cutTheWall();
    wait(30);
    cutThePlug();
    int cooledAt = -1;
    for (int i = 0; i < 120 && cooledAt < 0; ++i) {
        step();
        if (live(GC::FLUID_TYPE_STEAM) == 0)
            cooledAt = i;
    }
    ASSERT_GE(cooledAt, 0) << "the beam never reached the steam";
    // One shot turned the whole cloud to water; the pane left no point in
    // the beam's path, which ran straight on past it into the dome.
    EXPECT_EQ(steam, live(GC::FLUID_TYPE_WATER));
    std::vector<Vector2> const& points = ray->getRayPoints();
    ASSERT_EQ(2u, points.size());
    EXPECT_GT(points[1].x, pane->getWorldPosition().x);
    step();
    EXPECT_FALSE(ray->isOn()) << "it fired off after cooling the steam";
    EXPECT_EQ(0, world->getStats().laserCount(World::RAY_COLD));
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    wait(120);
    EXPECT_EQ(3, starsHatched());
}

// The wall and the plug, the pocket's lid left: the dome rains past the
// pocket's seed, and the level is won with two stars.
TEST_F(ShippedFrostBeamTest, Play_TheWallAndThePlugWinWithTwoStars)
{
    cutTheWall();
    wait(30);
    cutThePlug();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    wait(120);
    EXPECT_EQ(2, starsHatched());
    EXPECT_FALSE(hatched("star_pocket"));
}

// The plug alone, or with the pocket's lid: the shot goes to the puff, whose
// little water cannot fill the goal, and the dome keeps its steam with no
// cold left to turn it; the level is lost at once.
TEST_F(ShippedFrostBeamTest, Play_ThePlugWithoutTheWallSpendsTheShotOnThePuffAndIsLost)
{
    for (bool lid : {false, true}) {
        SCOPED_TRACE(lid ? "the lid and the plug" : "the plug alone");
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        int const steam = live(GC::FLUID_TYPE_STEAM);
        if (lid)
            cutTheLid();
        cutThePlug();
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_LT(wonAt, 0);
        EXPECT_TRUE(rules->isGameOver());
        EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
        EXPECT_FALSE(ray->isOn()) << "the shot is spent";
        EXPECT_GT(live(GC::FLUID_TYPE_STEAM), steam / 2) << "the dome kept its steam";
        EXPECT_LT(live(GC::FLUID_TYPE_WATER), Varno::Door::GOAL_PARTICLES);
        EXPECT_EQ(0, steamPastThePane());
    }
}

// Cuts that leave the plug: the ray still waits, and nothing is decided.
TEST_F(ShippedFrostBeamTest, Play_WithoutThePlugTheRayWaitsAndNothingIsDecided)
{
    cutTheLid();
    cutTheWall();
    int const steam = live(GC::FLUID_TYPE_STEAM);
    EXPECT_LT(playOut(PLAY_STEPS), 0);
    EXPECT_FALSE(rules->isGameOver()) << "the ray still waits at the plug";
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(steam, live(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, steamPastThePane());
    EXPECT_EQ(0, starsHatched());
}
