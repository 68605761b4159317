// The first pack's first two levels as shipped, played through a real World
// and its rules, each won with all three stars by its plan: first_drops by a
// cut through the basin's side wall, before or after the dig down through the
// shelf; down_the_chute by the dig through the chute's plug, the helper spout
// held down and a cut through the log under the right outlet.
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

// The side wall cut high spills the top of the pool over the seed beyond it;
// cut low once the shelf is dug, it lets out the deep end that the shelf's cut
// cannot drain, a few seconds later, while the door still fills.
TEST_F(ShippedFirstPackTest, FirstDrops_TheSideWallAndTheShelfInEitherOrder_WinWithAllThreeStars)
{
    struct Row {
        char const* what;
        bool wallFirst;
        int wallRow;
        int between;
    };
    for (Row const& row : {Row{"the wall's middle, then the shelf", true, 46, 0},
                           Row{"the shelf, then the wall at the deep end", false, 52, 180}}) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/first_drops.png"));
        EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
        wait(60);
        if (row.wallFirst)
            stroke(134, row.wallRow, 141, row.wallRow);
        stroke(100, 47, 100, 59);
        stroke(102, 47, 102, 59);
        if (!row.wallFirst) {
            wait(row.between);
            ASSERT_FALSE(rules->isGameWon());
            stroke(134, row.wallRow, 141, row.wallRow);
        }
        int const wonAt = winAndSettle();
        ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
        EXPECT_EQ(3, starsHatched());
    }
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
    hold(118, 53, 120);
    stroke(104, 74, 104, 83);
    int const wonAt = winAndSettle();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}

// The helper hangs apart from its seed, in sight: a tap on it, as on the spot
// its seed covers, pours too little, and the level is won with the other two.
TEST_F(ShippedFirstPackTest, DownTheChute_WithoutTheHelperHeld_WinsWithoutItsStar)
{
    struct Row {
        char const* what;
        int tapX, tapY;
    };
    for (Row const& row : {Row{"no touch", -1, -1}, Row{"a tap on the helper", 118, 53},
                           Row{"a tap on its seed", 118, 65}}) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/down_the_chute.png"));
        Varno::InteractiveObject* helper = named<Varno::InteractiveObject>("helper");
        Varno::InteractiveObject* seed = named<Varno::InteractiveObject>("star_helper");
        ASSERT_NE(nullptr, helper);
        ASSERT_NE(nullptr, seed);
        // The spout's mouth is above the seed's top, not behind it.
        EXPECT_GT(helper->getWorldPosition().y - seed->getWorldPosition().y, 8.0f);
        wait(60);
        stroke(56, 15, 56, 24);
        if (row.tapX >= 0)
            hold(row.tapX, row.tapY, 1);
        stroke(104, 74, 104, 83);
        int const wonAt = winAndSettle();
        ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
        EXPECT_EQ(2, starsHatched()) << "the helper's seed fills only while the helper is held";
        EXPECT_NE(nullptr, named<Varno::StarSeed>("star_helper"));
    }
}
