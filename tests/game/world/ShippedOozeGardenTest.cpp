// The ooze garden as shipped, played through a real World and its rules: a
// pond of black ooze on a rock floor with a dirt plug; a cut through the plug
// lets the ooze fall through the chute's seed and slide down to the intake
// that feeds the goal machine. Cuts into the pocket beside the pond and into
// the bed under the chute feed the other two seeds; without a cut nothing
// moves and the level is not won.
#include "game/objects/Door.h"
#include "game/objects/Generator.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace WorldTests;

namespace {

// Long enough for the ooze to fall, slide down the chute and fill the goal.
constexpr int PLAY_STEPS = 3600;

class ShippedOozeGardenTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadGarden();
    }
    void loadGarden()
    {
        loadShipped("/Varno/Levels/LP_BONUS/ooze_garden.png");
        if (HasFatalFailure())
            return;
        machine = named<Varno::Generator>("goal_machine");
        ASSERT_NE(nullptr, machine);
    }

    void settle()
    {
        for (int i = 0; i < 60; ++i)
            step();
    }
    // The cut the level asks for: down through the plug in the pond's floor.
    void cutThePlug() { stroke(65, 31, 65, 38); }
    void cutThePocketWall() { stroke(33, 26, 42, 26); }
    // Down through the lid under the ooze's landing on the chute's floor.
    void cutTheBedLid() { stroke(64, 79, 63, 90); }

    int ooze() const
    {
        return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE)->getLiveCount();
    }
    bool seedLeft(char const* name) const { return named<Varno::StarSeed>(name) != nullptr; }

    // Plays to the decision, then on a little for seeds still filling.
    int playOutAndLinger()
    {
        int const wonAt = playOut(PLAY_STEPS);
        for (int i = 0; i < 120; ++i)
            step();
        return wonAt;
    }

    Varno::Generator* machine = nullptr;
};

} // namespace

TEST_F(ShippedOozeGardenTest, Load_APondOfOozeAboveAMachineThatTakesOnlyOoze)
{
    EXPECT_TRUE(world->isBonusLevel());
    EXPECT_GT(ooze(), 200) << "the pond holds the level's ooze";
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount());
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
    for (char const* name : {"star_chute", "star_pocket", "star_bed"}) {
        auto* seed = named<Varno::StarSeed>(name);
        ASSERT_NE(nullptr, seed) << name;
        EXPECT_EQ(GC::FLUID_TYPE_BLACK_OOZE, seed->getAllowedFluid()) << name;
    }
    auto* intake = named<Varno::InteractiveObject>("intake");
    ASSERT_NE(nullptr, intake);
    // The pond's floor is rock but for the plug; the plug is dirt.
    EXPECT_EQ(GC::MATERIAL_ROCK, material(*world, 50, 33));
    EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 65, 33));
}

TEST_F(ShippedOozeGardenTest, Play_WithoutACutTheOozeStaysInThePondAndTheLevelIsNotWon)
{
    int const start = ooze();
    // Held as one body on the floor: no drop ever leaves the pond.
    float const floor = cell(65, 32).y;
    int below = 0;
    EXPECT_LT(playOut(PLAY_STEPS, [&](int) {
                  Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
                  for (int32_t i = 0; i <= set->getHighestIndex(); ++i)
                      below += set->getParticle(i)->alive && set->getParticle(i)->pos.y < floor ? 1 : 0;
              }),
              0);
    EXPECT_EQ(0, below);
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_EQ(start, ooze());
    EXPECT_FALSE(machine->isOn()) << "the machine was never fed";
    EXPECT_EQ(0, starsHatched());
}

TEST_F(ShippedOozeGardenTest, Play_TheCutThroughThePlugFeedsTheMachineAndWinsWithTheChutesSeed)
{
    settle();
    cutThePlug();
    for (int y = 32; y <= 37; ++y)
        ASSERT_EQ(GC::MATERIAL_EMPTY, material(*world, 65, y)) << "row " << y;
    int const wonAt = playOutAndLinger();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_FALSE(machine->isBroken());
    auto* door = named<Varno::Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(Varno::Door::GOAL_PARTICLES, door->getLitCount());
    // Only the seed under the plug lies on the ooze's way.
    EXPECT_EQ(1, starsHatched());
    EXPECT_FALSE(seedLeft("star_chute"));
    EXPECT_TRUE(seedLeft("star_pocket"));
    EXPECT_TRUE(seedLeft("star_bed"));
}

TEST_F(ShippedOozeGardenTest, Play_CutsIntoThePocketAndTheBedBeforeThePlug_HatchAllThreeSeeds)
{
    settle();
    cutThePocketWall();
    cutTheBedLid();
    cutThePlug();
    int const wonAt = playOutAndLinger();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_EQ(3, starsHatched());
}
