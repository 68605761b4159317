// The condenser level as shipped, played through a real World and its rules:
// the steam waits in the flue at the far left under its dirt plug. A cut
// through the plug lets it rise into the corridor across the top, the fan
// drives it along the ceiling to the icicle at the far end, and the icicle
// drips it as water onto the dirt shelf across the shaft: cut, the shelf lets
// the water fall past two seeds into the goal, and a cut through the pocket's
// wall before the shelf's feeds the third. A cut through the mouth beside the
// plug instead lets the steam up into a cave sealed in rock, where nothing
// cools it: the level is lost for it. Untouched, the steam stays where it is.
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
constexpr int PLAY_STEPS = 7200;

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

    // Up through the flue's plug into the steam.
    void cutTheFlue() { stroke(26, 54, 26, 61); }
    // Up through the dirt mouth in the ceiling of the flue's top, into the cave.
    void cutTheCaveMouth() { stroke(39, 61, 39, 55); }
    // Down through the shelf across the shaft under the icicle.
    void cutTheShelf() { stroke(189, 37, 189, 44); }
    // Across the pocket's wall, at the shelf's height.
    void cutThePocketWall() { stroke(173, 37, 180, 37); }

    int liveCount(int fluid) { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }
    int playOut() { return ShippedLevelFixture::playOut(PLAY_STEPS); }
    // Hatched, whether it is still fading out or gone.
    bool hatched(char const* name) const
    {
        auto* seed = named<Varno::StarSeed>(name);
        return seed == nullptr || seed->getState() == Varno::StarSeed::SS_HATCHED;
    }
    void settle()
    {
        for (int i = 0; i < 120; ++i)
            step();
    }

    Varno::Fan* fan = nullptr;
    Varno::IcyHot* icicle = nullptr;
};

} // namespace

// Two stars: the flue and the shelf; the drips fall straight past the
// shaft's and the fall's seeds, and the pocket's stays dry.
TEST_F(ShippedCondenserTest, TheFlueAndTheShelf_TheFanDrivesTheSteamToTheIcicleAndItsDripsWinWithTwoStars)
{
    // The icicle cools the level: the rules count on the water it will drip.
    EXPECT_EQ(std::vector<Varno::IcyHot*>{icicle}, world->getObjectLists().icyHots());
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    cutTheFlue();
    cutTheShelf();
    ASSERT_GE(playOut(), 0) << "loss reason " << rules->getLossReason();
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_LT(liveCount(GC::FLUID_TYPE_STEAM), steam);
    settle();
    EXPECT_EQ(2, starsHatched());
    EXPECT_TRUE(hatched("star_shaft"));
    EXPECT_TRUE(hatched("star_fall"));
    EXPECT_FALSE(hatched("star_pocket"));
}

// Three stars: the pocket's wall before the shelf, the drips pooled on the
// shelf run into the pocket first; the shelf cut once its seed hatched.
TEST_F(ShippedCondenserTest, ThePocketWallBeforeTheShelf_HatchesAllThreeStars)
{
    cutTheFlue();
    cutThePocketWall();
    int waited = 0;
    for (; waited < PLAY_STEPS && !hatched("star_pocket"); ++waited)
        step();
    ASSERT_TRUE(hatched("star_pocket")) << "the pocket's seed never hatched";
    EXPECT_FALSE(rules->isGameWon()) << "the shelf still holds the water back";
    cutTheShelf();
    ASSERT_GE(playOut(), 0) << "loss reason " << rules->getLossReason();
    settle();
    EXPECT_EQ(3, starsHatched());
}

// The steam rises into the cave, and once what is left under the plug is
// fewer drops than the goal needs, the level is lost, for the steam shut away
// from the icicle, with all of it still there.
TEST_F(ShippedCondenserTest, TheCaveMouth_TheSteamRisesIntoTheSealedCaveAndTheLevelIsLostForIt)
{
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    cutTheCaveMouth();
    EXPECT_EQ(-1, playOut());
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(Varno::GameState::LOSS_STEAM_STRANDED, rules->getLossReason());
    EXPECT_EQ(steam, liveCount(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
}

// While enough steam still waits under the plug the level is not lost: the
// plug and the shelf cut a little after the mouth still win it.
TEST_F(ShippedCondenserTest, TheCaveMouthThenThePlugSoonAfter_StillWins)
{
    cutTheCaveMouth();
    for (int i = 0; i < 60; ++i)
        step();
    ASSERT_FALSE(rules->isGameOver());
    cutTheFlue();
    cutTheShelf();
    ASSERT_GE(playOut(), 0) << "loss reason " << rules->getLossReason();
    EXPECT_TRUE(rules->isGameWon());
}

TEST_F(ShippedCondenserTest, Untouched_TheSteamStaysInItsChamberAndTheLevelIsNotWon)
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
    cutTheFlue();
    cutTheShelf();
    int const blown = playOut();
    ASSERT_GE(blown, 0);
    loadCondenser();
    cutTheFlue();
    cutTheShelf();
    fan->setMotorOn(false);
    int const drifted = playOut();
    // Without the wind the level may still be won, but much later.
    EXPECT_TRUE(drifted < 0 || drifted > blown + blown / 2) << blown << " " << drifted;
}

