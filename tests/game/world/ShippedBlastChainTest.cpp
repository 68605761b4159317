// The bomb-chain level as shipped, played through a real World and its rules:
// a cut through the reservoir's floor floods the channel under it, the water
// lights the first bomb, each blast sets off the next, and the craters open
// the rock between the channel and the goal chamber; without the cut the
// bombs stay idle and the level is not won.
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
using Varno::InteractiveObject;
using Varno::World;

namespace {

// Long enough for the water to fall, the chain to go off and the goal to fill.
constexpr int PLAY_STEPS = 3600;

class ShippedBlastChainTest : public ShippedSoundLevelFixture {
protected:
    void SetUp() override
    {
        ShippedSoundLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        loadLevel();
    }
    void loadLevel()
    {
        loadShipped("/Varno/Levels/LP_TWO/blast_chain.png");
        if (HasFatalFailure())
            return;
        bombs.clear();
        for (char const* name : {"bomb_first", "bomb_second", "bomb_third"}) {
            bombs.push_back(named<Bomb>(name));
            ASSERT_NE(nullptr, bombs.back()) << name;
        }
    }

    // The cut the level asks for: down through the reservoir's floor.
    void cutTheFloor() { stroke(62, 29, 62, 37); }

    // Plays the level out, noting the step of the event the test waits for.
    int playOut()
    {
        return ShippedLevelFixture::playOut(PLAY_STEPS, [&](int i) {
            if (firstLitAt < 0 && named<Bomb>("bomb_first") != nullptr &&
                named<Bomb>("bomb_first")->getBombState() != Bomb::BS_IDLE)
                firstLitAt = i;
        });
    }
    int bombsLeft() const
    {
        int n = 0;
        for (char const* name : {"bomb_first", "bomb_second", "bomb_third"})
            n += named<Bomb>(name) != nullptr ? 1 : 0;
        return n;
    }

    std::vector<Bomb*> bombs;
    int firstLitAt = -1;
};

} // namespace

TEST_F(ShippedBlastChainTest, Load_ThreeIdleBombsEachWithinReachOfTheNext)
{
    for (size_t i = 0; i < bombs.size(); ++i) {
        SCOPED_TRACE(bombs[i]->getName());
        EXPECT_EQ(Bomb::BS_IDLE, bombs[i]->getBombState());
        EXPECT_FLOAT_EQ(10.0f, bombs[i]->getBlastRadius());
        EXPECT_EQ("BOMB_IDLE", bombAnimation(*bombs[i]));
        if (i > 0) {
            float const d = (bombs[i]->getWorldPosition() - bombs[i - 1]->getWorldPosition()).length();
            EXPECT_LT(d, bombs[i]->getBlastRadius() + bombs[i - 1]->getBlastRadius());
        }
    }
    // The first is out of the third's reach: the chain runs bomb by bomb.
    EXPECT_GT((bombs[2]->getWorldPosition() - bombs[0]->getWorldPosition()).length(), 20.0f);
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(Varno::StarSeed::ST_NORMAL));
}

TEST_F(ShippedBlastChainTest, Play_TheCutFloodsTheChannelTheChainOpensTheRockAndWins)
{
    for (int i = 0; i < 60; ++i)
        step();
    cutTheFloor();
    for (int y = 30; y <= 35; ++y)
        ASSERT_EQ(GC::MATERIAL_EMPTY, material(*world, 62, y)) << "row " << y;
    int const wonAt = playOut();
    ASSERT_GE(firstLitAt, 0) << "the water never reached the first bomb";
    EXPECT_EQ(0, bombsLeft());
    // The rock between the second and the third bomb is gone.
    Varno::GridCell const between = world->getGrid()->getCellForPos(cell(122, 54));
    EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, between.x, between.y));
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    EXPECT_GT(wonAt, firstLitAt);
    auto* door = named<Varno::Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(Varno::Door::GOAL_PARTICLES, door->getLitCount());
    // The channel's and the chamber's seeds lie on the water's way; the pocket's does not.
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(2, starsHatched());
    EXPECT_NE(nullptr, named<Varno::StarSeed>("star_pocket"));

}

TEST_F(ShippedBlastChainTest, Play_ACutThroughThePocketWallToo_HatchesAllThreeStars)
{
    for (int i = 0; i < 60; ++i)
        step();
    stroke(34, 25, 41, 25);
    cutTheFloor();
    int const wonAt = playOut();
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
}

TEST_F(ShippedBlastChainTest, Play_WithoutTheCutTheBombsStayIdleAndTheLevelIsNotWon)
{
    EXPECT_LT(playOut(), 0);
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_EQ(3, bombsLeft());
    for (Bomb* bomb : bombs)
        EXPECT_EQ(Bomb::BS_IDLE, bomb->getBombState());
    Varno::GridCell const between = world->getGrid()->getCellForPos(cell(122, 54));
    EXPECT_EQ(GC::MATERIAL_ROCK, material(*world, between.x, between.y));
    EXPECT_EQ(0, starsHatched());
}
