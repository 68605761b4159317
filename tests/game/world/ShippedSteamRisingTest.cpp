// The steam level as shipped, played through a real World and its rules: a
// dig through the dirt plug lets the rising steam up the shaft to the hood
// that feeds the boiler, which wins; the tank's water, spilled by a cut
// through its wall before the plug is dug, fills the three star seeds on
// its way down.
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

using namespace WorldTests;

namespace {

constexpr int PLAY_STEPS = 3600;

class ShippedSteamRisingTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadShipped("/Varno/Levels/LP_TWO/steam_rising.png");
    }
    void digThePlug() { stroke(106, 82, 106, 101); }
    void cutTheTankWall() { stroke(88, 36, 92, 36); }
    void wait(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step();
    }
};

} // namespace

TEST_F(ShippedSteamRisingTest, Load_ThreeStarSeedsOfWater)
{
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
}

TEST_F(ShippedSteamRisingTest, Play_TheTankSpilledFirstThenThePlugDug_WinsWithAllThreeStars)
{
    wait(60);
    cutTheTankWall();
    // The water runs down the shaft and gathers on the plug.
    wait(600);
    EXPECT_EQ(3, starsHatched());
    digThePlug();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedSteamRisingTest, Play_ThePlugAloneWinsOnSteamButFillsNoSeed)
{
    wait(60);
    digThePlug();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(0, starsHatched()) << "the steam rises past the seeds";
}

TEST_F(ShippedSteamRisingTest, Play_WithoutTheDigTheSteamNeverReachesTheHood)
{
    wait(60);
    cutTheTankWall();
    EXPECT_LT(playOut(PLAY_STEPS), 0);
    EXPECT_FALSE(rules->isGameWon());
}
