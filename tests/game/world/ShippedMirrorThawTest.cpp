// The mirror thaw level as shipped, played through a real World and its
// rules: the hot ray's beam, turned by two mirrors, is stopped by the dirt
// plug in the corridor until a cut goes through it; then it reaches the ice
// plug under the reservoir, the ice melts and the water runs down past the
// mirror and into the goal. Without the cut the ice holds and the level is
// not won.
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
using Varno::InteractiveObject;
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
        ray = named<TemperatureRay>("ray");
        ASSERT_NE(nullptr, ray);
        ASSERT_NE(nullptr, named<Varno::Mirror>("mirror_a"));
        ASSERT_NE(nullptr, named<Varno::Mirror>("mirror_b"));
    }



    // The cut the level asks for: along the corridor through the dirt plug.
    void cutThePlug() { stroke(130, 52, 141, 52); }

    bool iceHolds() const { return material(*world, 115, 35) == GC::MATERIAL_ICE; }

    int playOut() { return ShippedLevelFixture::playOut(PLAY_STEPS); }


    TemperatureRay* ray = nullptr;
};

} // namespace

TEST_F(ShippedMirrorThawTest, Load_AHotOneShotRayShootingAtTheDirtPlugThroughTheFirstMirror)
{
    EXPECT_EQ(TemperatureRay::TT_HOT, ray->getTemperatureType());
    EXPECT_EQ(TemperatureRay::BT_ONE_SHOT, ray->getBeamType());
    EXPECT_TRUE(ray->isOn());
    EXPECT_EQ(1, world->getLaserCount(World::RAY_HOT));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    step();
    // Up the shaft, left along the corridor, stopped by the plug's dirt.
    std::vector<Vector2> const& points = ray->getRayPoints();
    ASSERT_EQ(3u, points.size());
    EXPECT_LT(points[2].x, points[1].x);
    // The plug spans columns 132 to 139: the beam ends a half width short of its last column.
    EXPECT_GT(points[2].x, cell(139, 52).x) << "the beam ends at the plug";
    EXPECT_LT(points[2].x, cell(140, 52).x) << "the beam ends at the plug";
    EXPECT_TRUE(ray->isOn());
    EXPECT_TRUE(iceHolds());
}

TEST_F(ShippedMirrorThawTest, Play_TheCutThroughThePlugLetsTheBeamThawTheIceAndTheWaterWins)
{
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_TRUE(iceHolds());
    cutThePlug();
    int thawedAt = -1;
    for (int i = 0; i < 120 && thawedAt < 0; ++i) {
        step();
        if (!iceHolds())
            thawedAt = i;
    }
    ASSERT_GE(thawedAt, 0) << "the beam never reached the ice: " << ray->getRayPoints().size() << " points";
    // Both mirrors turned it: the muzzle, two bounces and the end under the ice.
    EXPECT_EQ(4u, ray->getRayPoints().size());
    step();
    EXPECT_FALSE(ray->isOn()) << "it fired off after melting the ice";
    EXPECT_EQ(0, world->getLaserCount(World::RAY_HOT));
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    // The seeds in the shaft, the hole and the fall all lie on the water's way.
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedMirrorThawTest, Play_WithoutTheCutTheIceHoldsAndTheLevelIsNotWon)
{
    struct Case {
        char const* name;
        bool cut;
    };
    // A cut beside the corridor, in the reservoir's dirt bank, frees nothing.
    for (Case const& c : {Case{"no cut", false}, Case{"a cut in the bank", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        if (c.cut)
            stroke(96, 20, 97, 30);
        EXPECT_LT(playOut(), 0);
        EXPECT_TRUE(iceHolds());
        EXPECT_TRUE(ray->isOn()) << "the beam still waits at the plug";
        EXPECT_FALSE(rules->isGameWon());
        EXPECT_EQ(0, starsHatched());
    }
}
