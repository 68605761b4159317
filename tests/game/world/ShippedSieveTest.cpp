// The sieve level as shipped, played through a real World and its rules:
// the tank holds black ooze over water. A cut through the dirt plug in its
// floor drops both onto the grate, which lets the water through to the goal
// and holds every drop of ooze; a cut through the right bank sends both down
// the side shaft, which has no grate, and the ooze breaks the goal's machine.
// Left alone, the ooze sinks under the water onto the plug; cut then, it
// clogs the grate, and the way on is the tank's wall cut just above it.
#include "game/objects/Grate.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::GameState;

namespace {

// Long enough for the water to run through the grate into the goal.
constexpr int PLAY_STEPS = 3600;

class ShippedSieveTest : public ShippedLevelFixture {
protected:
    ShippedSieveTest() : ShippedLevelFixture("/Varno/Levels/LP_THREE/sieve.png") {}
    void found() override
    {
        grate = named<Varno::Grate>("grate");
        ASSERT_NE(nullptr, grate);
    }
    // Ooze below the grate's bars, on its way to the goal.
    int oozeThroughTheGrate() const
    {
        int through = 0;
        Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
        for (int i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p != nullptr && p->alive && p->pos.y < grate->getWorldPosition().y - 1.0f)
                ++through;
        }
        return through;
    }

    // The cuts the level asks for: down through the tank's plug onto the
    // grate, and through the pocket's dirt wall at the channel's left end.
    void cutThePlug() { stroke(106, 33, 106, 39); }
    void cutThePocket() { stroke(94, 53, 101, 53); }
    // The shortcut it warns against: through the right bank into the side shaft.
    void cutTheBank(int row = 30) { stroke(131, row, 139, row); }

    Varno::Grate* grate = nullptr;
};

} // namespace

TEST_F(ShippedSieveTest, Play_ThroughTheGrateTheWaterWinsWithThreeStarsAndTheOozeStaysBehind)
{
    int const ooze = live(GC::FLUID_TYPE_BLACK_OOZE);
    ASSERT_GT(ooze, 0);
    ASSERT_GT(live(GC::FLUID_TYPE_WATER), 0);
    cutThePlug();
    cutThePocket();
    bool occluded = false;
    int const wonAt = playOut(PLAY_STEPS, [&](int) {
        occluded = occluded || grate->shouldOccludeVacuums();
        ASSERT_EQ(0, oozeThroughTheGrate());
    });
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
    EXPECT_EQ(ooze, live(GC::FLUID_TYPE_BLACK_OOZE)) << "every drop of ooze stays on the grate";
    EXPECT_EQ(0, oozeThroughTheGrate());
    EXPECT_TRUE(occluded) << "the ooze piled up on the grate";
}

TEST_F(ShippedSieveTest, Play_AWrongPlanWinsLessOrBreaksTheMachine)
{
    struct Case {
        char const* name;
        bool plug;
        int bankRow; // 0: no cut through the bank
        bool won;
        int loss;
        int stars;
    };
    for (Case const& c : {Case{"no cut", false, 0, false, GameState::LOSS_NONE, 0},
                          Case{"the plug alone", true, 0, true, GameState::LOSS_NONE, 2},
                          Case{"the bank", false, 30, false, GameState::LOSS_GENERATOR_KILLED, -1},
                          Case{"the bank high up, the ooze still on top", false, 15, false,
                               GameState::LOSS_GENERATOR_KILLED, -1}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        if (c.plug)
            cutThePlug();
        if (c.bankRow > 0)
            cutTheBank(c.bankRow);
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_EQ(c.won, wonAt >= 0);
        EXPECT_EQ(c.loss != GameState::LOSS_NONE, rules->isGameOver());
        EXPECT_EQ(c.loss, rules->getLossReason());
        for (int i = 0; i < 120; ++i)
            step();
        if (c.stars >= 0) {
            EXPECT_EQ(c.stars, starsHatched());
        }
    }
}

// Twenty seconds untouched (when the idle line speaks), the ooze lies under
// the water on the plug: the plug cut then drops it first, it settles on the
// grate and holds the water back, and nothing moves. A cut through the bank
// just above the ooze lets the water down the side shaft, and the level is won.
TEST_F(ShippedSieveTest, Play_OnceTheOozeHasSunkThePlugClogsTheGrateAndTheBankCutJustAboveTheOozeWins)
{
    for (int i = 0; i < 1800; ++i)
        step();
    cutThePlug();
    EXPECT_LT(playOut(2500), 0) << "the water passed the grate";
    EXPECT_FALSE(rules->isGameOver()) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(0, oozeThroughTheGrate());
    EXPECT_TRUE(grate->shouldOccludeVacuums()) << "the ooze lies on the grate";

    // The bank's lowest dirt over the rock sill that keeps the sunk ooze in.
    cutTheBank(21);
    EXPECT_GE(playOut(5000), 0) << "loss reason " << rules->getLossReason();
}

