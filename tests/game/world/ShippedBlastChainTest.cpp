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
#include "support/ChannelTableScope.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WorldTests;
using Varno::Bomb;
using Varno::InteractiveObject;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;
// Long enough for the water to fall, the chain to go off and the goal to fill.
constexpr int PLAY_STEPS = 3600;

class ShippedBlastChainTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        mBuilt = std::string(VARNO_CONTENT_BUILD_DIR);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2, mBuilt);
        mSound.reset(new TestSupport::ChannelTableScope());
        loadLevel();
    }
    void loadLevel()
    {
        done = DoneCounter();
        world.reset(new World(0.8f, 90));
        world->loadLevel("/Varno/Levels/LP_TWO/blast_chain.png", done.callback());
        ASSERT_TRUE(world->hasLevel());
        ASSERT_EQ(1, done.count);
        bombs.clear();
        for (char const* name : {"bomb_first", "bomb_second", "bomb_third"}) {
            bombs.push_back(named<Bomb>(name));
            ASSERT_NE(nullptr, bombs.back()) << name;
        }
        rules = world->getGameState();
        ASSERT_NE(nullptr, rules);
    }
    void TearDown() override
    {
        world.reset();
        mSound.reset();
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mBuilt);
        WorldFixture::TearDown();
    }

    template <class T>
    T* named(std::string const& name) const
    {
        for (InteractiveObject* o : world->getObjects()) {
            if (name == o->getName())
                return dynamic_cast<T*>(o);
        }
        return nullptr;
    }

    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    void step()
    {
        world->preUpdate(STEP);
        world->update(STEP);
        world->postUpdate(STEP);
    }
    void stroke(int x0, int y0, int x1, int y1) { strokeWorld(*world, cell(x0, y0), cell(x1, y1), [&] { step(); }); }
    // The cut the level asks for: down through the reservoir's floor.
    void cutTheFloor() { stroke(62, 29, 62, 37); }

    // Plays until won or lost or out of steps; the step of the win, or -1.
    int playOut()
    {
        for (int i = 0; i < PLAY_STEPS; ++i) {
            step();
            if (firstLitAt < 0 && named<Bomb>("bomb_first") != nullptr &&
                named<Bomb>("bomb_first")->getBombState() != Bomb::BS_IDLE)
                firstLitAt = i;
            if (rules->isGameWon())
                return i;
            if (rules->isGameOver())
                return -1;
        }
        return -1;
    }
    int bombsLeft() const
    {
        int n = 0;
        for (char const* name : {"bomb_first", "bomb_second", "bomb_third"})
            n += named<Bomb>(name) != nullptr ? 1 : 0;
        return n;
    }
    int starsHatched() const { return rules->getNumSecondaryGoalSuccesses(Varno::StarSeed::ST_NORMAL); }

    std::unique_ptr<World> world;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
    std::string mBuilt;
    std::vector<Bomb*> bombs;
    Varno::GameState* rules = nullptr;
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
