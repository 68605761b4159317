// Two Spouts as shipped, played through a real World and its rules: each
// spout pours onto the dirt band; a shaft straight down takes its water to
// the funnel, whose plug at the neck lets it on to the chamber's seed and the
// intake. A shaft turned aside into the room beside it fills the room's cup,
// whose seed hatches before a cut through the cup's floor sends the water on;
// the straight way passes both rooms by. The same plan wins the same stars
// every run.
#include "game/objects/Door.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace WorldTests;

namespace {

// Long enough for both spouts to run dry and the goal to fill.
constexpr int PLAY_STEPS = 3600;
// The spouts' sprays draw on the random generator: each run meets other draws.
unsigned const RANDOM_SEEDS[] = {1u, 7u, 2024u};

struct Side {
    char const* seed;
    int spout;
    int room;
};
Side const LEFT = {"star_left", 56, 76};
Side const RIGHT = {"star_right", 154, 134};

class ShippedTwoSpoutsTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadShipped("/Varno/Levels/LP_ONE/two_spouts.png");
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    void straightShaft(Side const& side) { stroke(side.spout, 22, side.spout, 51); }
    // Down from the spout, then aside into the room's cup.
    void shaftIntoTheRoom(Side const& side)
    {
        stroke(side.spout, 22, side.spout, 36);
        stroke(side.spout, 36, side.room, 40);
    }
    void cutTheCupFloor(Side const& side) { stroke(side.room, 42, side.room, 51); }
    void cutTheNeck() { stroke(106, 71, 106, 80); }

    // Plays to the decision, then on a little for seeds still filling.
    int playOutAndLinger()
    {
        int const wonAt = playOut(PLAY_STEPS);
        steps(120);
        return wonAt;
    }
    bool seedLeft(char const* name) const { return named<Varno::StarSeed>(name) != nullptr; }
    // Hatched, whether it is still fading out or gone.
    bool hatched(char const* name) const
    {
        auto* seed = named<Varno::StarSeed>(name);
        return seed == nullptr || seed->getState() == Varno::StarSeed::SS_HATCHED;
    }
};

} // namespace

TEST_F(ShippedTwoSpoutsTest, Load_EachRoomIsAClosedCupWithItsSeedOnTheFloor)
{
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    for (Side const& side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side.seed);
        ASSERT_NE(nullptr, named<Varno::StarSeed>(side.seed));
        // The cup: air around the seed, in the hollow it sits in, and dirt under it down to the funnel.
        EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, side.room, 45));
        for (int y = 46; y <= 49; ++y)
            EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, side.room, y)) << "row " << y;
        EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, side.room, 50));
        // The straight way under the spout is dirt, apart from the room.
        EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, side.spout, 40));
    }
}

TEST_F(ShippedTwoSpoutsTest, Play_StraightShaftsWinWithTheChambersSeedAlone)
{
    for (unsigned seed : RANDOM_SEEDS) {
        SCOPED_TRACE("random seed " + std::to_string(seed));
        std::srand(seed);
        ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/two_spouts.png"));
        steps(60);
        straightShaft(LEFT);
        straightShaft(RIGHT);
        cutTheNeck();
        int const wonAt = playOutAndLinger();
        ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
        EXPECT_EQ(1, starsHatched());
        EXPECT_FALSE(seedLeft("star_chamber"));
        EXPECT_TRUE(seedLeft("star_left"));
        EXPECT_TRUE(seedLeft("star_right"));
    }
}

TEST_F(ShippedTwoSpoutsTest, Play_ShaftsIntoTheRoomsThenTheirFloors_HatchAllThreeEveryRun)
{
    for (unsigned seed : RANDOM_SEEDS) {
        SCOPED_TRACE("random seed " + std::to_string(seed));
        std::srand(seed);
        ASSERT_NO_FATAL_FAILURE(loadShipped("/Varno/Levels/LP_ONE/two_spouts.png"));
        // Both shafts into the rooms; the seeds hatch in their cups; then the
        // cups' floors and the neck.
        steps(60);
        shaftIntoTheRoom(LEFT);
        shaftIntoTheRoom(RIGHT);
        steps(600);
        for (Side const& side : {LEFT, RIGHT})
            EXPECT_TRUE(hatched(side.seed)) << side.seed << " in its cup, before its floor was cut";
        cutTheCupFloor(LEFT);
        cutTheCupFloor(RIGHT);
        cutTheNeck();
        int const wonAt = playOutAndLinger();
        ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
        EXPECT_EQ(3, starsHatched());
        auto* door = named<Varno::Door>("PORTAL_DOOR_0");
        ASSERT_NE(nullptr, door);
        EXPECT_EQ(Varno::Door::GOAL_PARTICLES, door->getLitCount());
    }
}
