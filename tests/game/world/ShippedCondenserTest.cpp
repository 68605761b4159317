// The condenser level as shipped, played through a real World and its rules:
// a cut through the dirt plug lets the steam rise into the corridor, the fan
// drives it along the ceiling to the icicle, and the water the icicle drips
// falls down the shaft past the star seeds into the goal; without the cut the
// steam stays in its chamber and the level is not won.
#include "game/objects/Fan.h"
#include "game/objects/IcyHot.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::World;

namespace {

// Long enough for the steam to rise, cross the corridor and drip into the goal.
constexpr int PLAY_STEPS = 4800;

class ShippedCondenserTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadCondenser();
    }
    void loadCondenser()
    {
        loadShipped("/Varno/Levels/LP_TWO/condenser.png");
        if (HasFatalFailure())
            return;
        fan = named<Varno::Fan>("fan");
        icicle = named<Varno::IcyHot>("icicle");
        ASSERT_NE(nullptr, fan);
        ASSERT_NE(nullptr, icicle);
    }


    // The cut the level asks for: down through the dirt plug into the steam.
    void cutThePlug() { strokeWorld(*world, cell(118, 51), cell(118, 67), [&] { step(); }); }

    int liveCount(int fluid) { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }

    int playOut() { return ShippedLevelFixture::playOut(PLAY_STEPS); }


    Varno::Fan* fan = nullptr;
    Varno::IcyHot* icicle = nullptr;
};

} // namespace

TEST_F(ShippedCondenserTest, CutThroughThePlug_TheFanDrivesTheSteamToTheIcicleAndItsDripsWin)
{
    // The icicle cools the level: the rules count on the water it will drip.
    EXPECT_EQ(std::vector<Varno::IcyHot*>{icicle}, world->getIcyHots());
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    cutThePlug();
    EXPECT_GE(playOut(), 0);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_EQ(3, starsHatched());
    EXPECT_LT(liveCount(GC::FLUID_TYPE_STEAM), steam);
}

TEST_F(ShippedCondenserTest, WithoutACut_TheSteamStaysInItsChamberAndTheLevelIsNotWon)
{
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    EXPECT_EQ(-1, playOut());
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_EQ(steam, liveCount(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
}

TEST_F(ShippedCondenserTest, StoppedFan_TheSteamDriftsOverOnlyLongAfter)
{
    cutThePlug();
    int const blown = playOut();
    ASSERT_GE(blown, 0);
    loadCondenser();
    cutThePlug();
    fan->setMotorOn(false);
    int const drifted = playOut();
    // Without the wind the level may still be won, but much later.
    EXPECT_TRUE(drifted < 0 || drifted > blown + blown / 2) << blown << " " << drifted;
}
