// The first pack's first two levels as shipped, played through a real World
// and its rules, each won with all three stars by its plan: first_drops by a
// cut through the basin's side wall and the dig down through the shelf;
// down_the_chute by the dig through the chute's plug, the helper spout held
// down and a cut through the log under the right outlet.
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

using namespace WorldTests;

namespace {

constexpr int PLAY_STEPS = 3600;

class ShippedFirstPackTest : public ShippedLevelFixture {
protected:
    void wait(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step();
    }
    // A finger held on one cell for a number of steps.
    void hold(int x, int y, int steps)
    {
        world->handleTouchDown(1, cell(x, y));
        wait(steps);
        world->handleTouchUp(1, cell(x, y));
        step();
    }
    int winAndSettle()
    {
        int const wonAt = playOut(PLAY_STEPS);
        wait(120);
        return wonAt;
    }
};

} // namespace

TEST_F(ShippedFirstPackTest, FirstDrops_TheSideWallThenTheShelf_WinsWithAllThreeStars)
{
    ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/first_drops.png"));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    wait(60);
    stroke(134, 46, 141, 46);
    stroke(100, 47, 100, 59);
    stroke(102, 47, 102, 59);
    int const wonAt = winAndSettle();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedFirstPackTest, FirstDrops_TheShelfAlone_WinsWithoutTheCornerStar)
{
    ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/first_drops.png"));
    wait(60);
    stroke(100, 47, 100, 59);
    stroke(102, 47, 102, 59);
    int const wonAt = winAndSettle();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(2, starsHatched()) << "only the side wall's cut feeds the ramp's corner";
}

TEST_F(ShippedFirstPackTest, DownTheChute_ThePlugTheHelperAndTheLog_WinWithAllThreeStars)
{
    ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/down_the_chute.png"));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    wait(60);
    stroke(56, 15, 56, 24);
    // The helper pours only while it is held, into its seed below.
    hold(112, 62, 120);
    stroke(104, 74, 104, 83);
    int const wonAt = winAndSettle();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedFirstPackTest, DownTheChute_WithoutTheHelperHeld_WinsWithoutItsStar)
{
    ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/down_the_chute.png"));
    wait(60);
    stroke(56, 15, 56, 24);
    stroke(104, 74, 104, 83);
    int const wonAt = winAndSettle();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(2, starsHatched()) << "the helper's seed fills only from the helper";
    EXPECT_NE(nullptr, named<Varno::StarSeed>("star_helper"));
}
