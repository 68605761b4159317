// The secret level as shipped, played through a real World and its rules:
// the reservoir lies sunk under the level, sealed in dirt; a cut through its
// side wall lets the water to the lift's intake, which hands it up to the
// spout at the top, and a cut through the shelf under that spout lets it
// down to the goal.
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

using namespace WorldTests;

namespace {

constexpr int PLAY_STEPS = 3600;

class ShippedSunkenReservoirTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        load();
    }
    void load() { loadShipped("/Varno/Levels/s1_water_level.png"); }
    void cutTheReservoirWall() { stroke(64, 100, 77, 100); }
    void cutTheShelf() { stroke(130, 38, 130, 46); }
    void cutThePocketWall() { stroke(97, 36, 104, 36); }
    void wait(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step();
    }
};

} // namespace

TEST_F(ShippedSunkenReservoirTest, Play_TheWallThenTheShelf_WinsOnTheLiftedWater)
{
    wait(60);
    cutTheReservoirWall();
    wait(300);
    EXPECT_FALSE(rules->isGameWon()) << "the shelf holds the lifted water";
    cutTheShelf();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    // The lift's fall and the fall below the shelf lie on the way; the pocket does not.
    EXPECT_EQ(2, starsHatched());
}

TEST_F(ShippedSunkenReservoirTest, Play_ThePocketWallCutToo_HatchesAllThreeStars)
{
    wait(60);
    cutTheReservoirWall();
    cutThePocketWall();
    wait(300);
    cutTheShelf();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedSunkenReservoirTest, Play_WithoutTheWallCutNothingIsLiftedAndTheLevelIsNotWon)
{
    wait(60);
    cutTheShelf();
    EXPECT_LT(playOut(PLAY_STEPS), 0);
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_EQ(0, starsHatched());
}
