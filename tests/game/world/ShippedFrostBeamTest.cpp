// The frost beam level as shipped, played through a real World and its rules:
// a one-shot cold ray shoots along the corridor from the start, stopped by a
// dirt plug. Once the plug is cut the beam passes the glass pane that closes
// the steam's dome, cools the steam into water at one shot and fires off; the
// rain runs down the hole into the goal. The pane holds the steam like a
// wall all the while; without the cut the steam stays and nothing is won.
#include "game/objects/MirrorStopper.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace WorldTests;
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

    // The cuts the level asks for: along the corridor through the plug, and
    // down through the lid of the pocket under the dome's floor.
    void cutThePlug() { stroke(69, 16, 80, 16); }
    void cutTheLid() { stroke(192, 44, 192, 48); }

    TemperatureRay* ray = nullptr;
    Varno::MirrorStopper* pane = nullptr;
};

} // namespace

TEST_F(ShippedFrostBeamTest, Load_AColdOneShotRayWhoseBeamEndsAtThePlug)
{
    EXPECT_EQ(TemperatureRay::TT_COLD, ray->getTemperatureType());
    EXPECT_EQ(TemperatureRay::BT_ONE_SHOT, ray->getBeamType());
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(1, world->getLaserCount(World::RAY_COLD));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    int const steam = live(GC::FLUID_TYPE_STEAM);
    EXPECT_GT(steam, 0);
    for (int i = 0; i < 120; ++i)
        step();
    // Rightward along the corridor, ended short of the plug's first column.
    std::vector<Vector2> const& points = ray->getRayPoints();
    ASSERT_EQ(2u, points.size());
    EXPECT_NEAR(points[0].y, points[1].y, 0.01f);
    EXPECT_LT(points[1].x, cell(70, 16).x);
    EXPECT_GT(points[1].x, cell(68, 16).x);
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(steam, live(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(0, steamPastThePane()) << "the pane holds the steam in";
}

TEST_F(ShippedFrostBeamTest, Play_TheCutLetsTheBeamThroughThePaneAndTheRainWinsWithThreeStars)
{
    int const steam = live(GC::FLUID_TYPE_STEAM);
    cutThePlug();
    cutTheLid();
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
    EXPECT_EQ(0, world->getLaserCount(World::RAY_COLD));
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedFrostBeamTest, Play_AWrongPlanWinsLessOrNothing)
{
    struct Case {
        char const* name;
        bool plug;
        bool lid;
        bool won;
        int stars;
    };
    for (Case const& c : {Case{"no cut", false, false, false, 0}, Case{"the lid alone", false, true, false, 0},
                          Case{"the plug alone", true, false, true, 2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        int const steam = live(GC::FLUID_TYPE_STEAM);
        if (c.plug)
            cutThePlug();
        if (c.lid)
            cutTheLid();
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_EQ(c.won, wonAt >= 0);
        if (!c.won) {
            EXPECT_FALSE(rules->isGameOver()) << "the ray still waits at the plug";
            EXPECT_TRUE(ray->isOn());
            EXPECT_EQ(steam, live(GC::FLUID_TYPE_STEAM));
            EXPECT_EQ(0, steamPastThePane());
        }
        for (int i = 0; i < 120; ++i)
            step();
        EXPECT_EQ(c.stars, starsHatched());
    }
}
