// The bomb-chain level as shipped, played through a real World and its rules:
// water dug along the dirt band beside the reservoir lights the first bomb of
// the chain, each blast sets off the next, and the craters open the rock down
// to the goal chamber. The bomb under the reservoir's dirt floor is the trap:
// a cut through the floor lights it, and its crater drops the water into the
// sealed pit below, which loses the level. Untouched, every bomb stays idle.
#include "game/objects/Bomb.h"
#include "game/objects/Door.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WorldTests;
using Varno::Bomb;
using Varno::GameState;
using Varno::InteractiveObject;
using Varno::World;

namespace {

// Long enough for the water to run, the chain to go off and the goal to fill.
constexpr int PLAY_STEPS = 3600;

char const* const kChain[] = {"bomb_first", "bomb_second", "bomb_third"};

class ShippedBlastChainTest : public ShippedSoundLevelFixture {
protected:
    void SetUp() override
    {
        ShippedSoundLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadShipped("/Varno/Levels/LP_TWO/blast_chain.png");
        if (HasFatalFailure())
            return;
        for (char const* name : kChain) {
            chain.push_back(named<Bomb>(name));
            ASSERT_NE(nullptr, chain.back()) << name;
        }
        pit = named<Bomb>("bomb_pit");
        ASSERT_NE(nullptr, pit);
        for (int i = 0; i < 60; ++i)
            step();
    }

    // The way the level asks for: along the band from the reservoir's right
    // wall to the first bomb's hollow.
    void digTheBand() { stroke(84, 24, 106, 24); }
    // The obvious cut, and the wrong one: down through the floor over the pit's bomb.
    void cutTheFloor() { stroke(62, 29, 62, 35); }
    void cutThePocketWall() { stroke(34, 25, 41, 25); }

    // Plays the level out, noting the step each watched bomb was lit.
    int playOut()
    {
        return ShippedLevelFixture::playOut(PLAY_STEPS, [&](int i) {
            if (firstLitAt < 0 && litOrGone("bomb_first"))
                firstLitAt = i;
            if (pitLitAt < 0 && litOrGone("bomb_pit"))
                pitLitAt = i;
        });
    }
    bool litOrGone(char const* name) const
    {
        Bomb const* bomb = named<Bomb>(name);
        return bomb == nullptr || bomb->getBombState() != Bomb::BS_IDLE;
    }
    int chainLeft() const
    {
        int n = 0;
        for (char const* name : kChain)
            n += named<Bomb>(name) != nullptr ? 1 : 0;
        return n;
    }
    int rockAt(int x, int y) const
    {
        Varno::GridCell const c = world->getGrid()->getCellForPos(cell(x, y));
        return material(*world, c.x, c.y);
    }
    void settle()
    {
        for (int i = 0; i < 120; ++i)
            step();
    }

    std::vector<Bomb*> chain;
    Bomb* pit = nullptr;
    int firstLitAt = -1;
    int pitLitAt = -1;
};

} // namespace

TEST_F(ShippedBlastChainTest, Load_TheChainRunsBombByBombAndThePitsBombIsOutOfItsReach)
{
    auto reach = [](Bomb* a, Bomb* b) {
        return (a->getWorldPosition() - b->getWorldPosition()).length() < a->getBlastRadius() + b->getBlastRadius();
    };
    for (size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(chain[i]->getName());
        EXPECT_EQ(Bomb::BS_IDLE, chain[i]->getBombState());
        EXPECT_FLOAT_EQ(10.0f, chain[i]->getBlastRadius());
        EXPECT_EQ("BOMB_IDLE", bombAnimation(*chain[i]));
        if (i > 0) {
            EXPECT_TRUE(reach(chain[i], chain[i - 1]));
        }
        EXPECT_FALSE(reach(chain[i], pit)) << "the trap sets off none of the chain";
    }
    EXPECT_FALSE(reach(chain[0], chain[2])) << "the first reaches the third only through the second";
    EXPECT_EQ(Bomb::BS_IDLE, pit->getBombState());
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
}

// Two stars: the band's seed on the water's way and the chamber's under the
// last crater; the pocket's wants a cut of its own.
TEST_F(ShippedBlastChainTest, Play_TheBandLightsTheChainWhichOpensTheRockAndWinsWithTwoStars)
{
    digTheBand();
    int const wonAt = playOut();
    ASSERT_GE(firstLitAt, 0) << "the water never reached the first bomb";
    EXPECT_EQ(0, chainLeft());
    EXPECT_EQ(GC::MATERIAL_EMPTY, rockAt(129, 48)) << "the rock between the second and the third bomb is gone";
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_GT(wonAt, firstLitAt);
    EXPECT_EQ(pitLitAt, -1) << "the floor held, and the pit's bomb with it";
    auto* door = named<Varno::Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(Varno::Door::GOAL_PARTICLES, door->getLitCount());
    settle();
    EXPECT_EQ(2, starsHatched());
    EXPECT_NE(nullptr, named<Varno::StarSeed>("star_pocket"));
}

TEST_F(ShippedBlastChainTest, Play_ThePocketWallAndThenTheBand_HatchesAllThreeStars)
{
    cutThePocketWall();
    digTheBand();
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    settle();
    EXPECT_EQ(3, starsHatched());
}

// The floor's cut lights the trap: its crater opens the pit under the
// reservoir, the water drops into it and lies there on rock, and the chain,
// out of its reach, stays idle. The rules call it lost.
TEST_F(ShippedBlastChainTest, Play_TheFloorsCutSetsOffThePitsBombAndTheWaterIsLostInThePit)
{
    cutTheFloor();
    EXPECT_LT(playOut(), 0);
    EXPECT_GE(pitLitAt, 0) << "the water never reached the pit's bomb";
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
    EXPECT_EQ(3, chainLeft());
    for (Bomb* bomb : chain)
        EXPECT_EQ(Bomb::BS_IDLE, bomb->getBombState());
    EXPECT_EQ(GC::MATERIAL_ROCK, rockAt(129, 48));
    EXPECT_EQ(0, starsHatched());
}

TEST_F(ShippedBlastChainTest, Untouched_EveryBombStaysIdleAndTheLevelIsNotWon)
{
    EXPECT_LT(playOut(), 0);
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_EQ(3, chainLeft());
    for (Bomb* bomb : chain)
        EXPECT_EQ(Bomb::BS_IDLE, bomb->getBombState());
    EXPECT_EQ(Bomb::BS_IDLE, pit->getBombState());
    EXPECT_EQ(GC::MATERIAL_ROCK, rockAt(129, 48));
    EXPECT_EQ(0, starsHatched());
}
