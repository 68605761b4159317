// The second pack's balloon level played through a real World and its rules:
// a cut through the cap opens the shaft, a cut through the plug lets the pool
// down onto the intake, the spout fills the balloon until it comes off, and
// it rises into the vacuum, which wins the level. Left alone, the balloon
// stays tied and empty and the level is neither won nor lost.
#include "WorldTestSupport.h"

#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/GameState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WorldTests;
using Varno::World;

namespace {

// Loads the built level for each test and finds its three main objects by name. The tests then act
// through touches and frames alone and read the outcome from the level's rules.
class FloatUpPlayTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Levels", "Objects"});
        world.reset(new World(0.8f, 90));
        world->loadLevel("/Varno/Levels/LP_TWO/float_up.png", done.callback());
        ASSERT_EQ(1, done.count);
        ASSERT_TRUE(world->hasLevel());
        // The cast gives null for a missing name and for an object of another class alike, so the
        // assertions below catch both.
        balloon = dynamic_cast<Varno::WaterBalloon*>(named("balloon"));
        filler = dynamic_cast<Varno::Spout*>(named("filler"));
        vacuum = dynamic_cast<Varno::PuffwickVacuum*>(named("ceiling"));
        ASSERT_NE(nullptr, balloon);
        ASSERT_NE(nullptr, filler);
        ASSERT_NE(nullptr, vacuum);
    }
    void TearDown() override
    {
        // Ends the World while the base fixture's set-up still stands. Left to the member's
        // destructor, it would outlive the base TearDown.
        world.reset();
        WorldFixture::TearDown();
    }

    Varno::InteractiveObject* named(std::string const& name)
    {
        for (Varno::InteractiveObject* object : world->getObjects())
            if (name == object->getName())
                return object;
        return nullptr;
    }
    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    // One frame of the in-game screen's world side: steps from an accumulator.
    void frame()
    {
        float const dt = 1.0f / 60.0f;
        // Adds one and a half steps of time per frame, so frames run one and two world steps in
        // turn, near enough: 1500 frames make about 2250 steps. What is left over stays in the
        // accumulator for the next frame.
        mAccumulator += 1.5f * dt;
        world->preUpdate(dt);
        while (mAccumulator >= dt) {
            world->update(dt);
            mAccumulator -= dt;
        }
        world->postUpdate(dt);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // A finger down at one cell, moved in half-cell steps to the other, one frame each.
    void stroke(Vector2 const& from, Vector2 const& to)
    {
        // The cap stroke spans 34 cells of 0.8, or 27.2 units, which makes about 68 moves. Two
        // equal points give 0 moves, so the loop and its division are skipped and the stroke
        // becomes a tap.
        int const n = int(std::ceil((to - from).length() / 0.4f));
        world->handleTouchDown(1, from);
        frame();
        Vector2 last = from;
        for (int i = 1; i <= n; ++i) {
            Vector2 const p = from + (to - from) * (float(i) / float(n));
            // Takes the new point and the one before it, so last may move on only after this call.
            world->handleTouchMoved(1, p, last);
            last = p;
            frame();
        }
        world->handleTouchUp(1, to);
        frame();
    }
    // The player's two cuts: across the cap, then down through the plug.
    void cutTheWay()
    {
        // The cap goes first, so the shaft is already open when the pool starts to run and the
        // balloon fills.
        stroke(cell(89, 54), cell(123, 54));
        stroke(cell(42, 44), cell(42, 63));
    }
    // Counts dirt cells in a rectangle with both corners included. Rows grow downwards, so y0 is
    // the upper one.
    int dirtLeft(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += material(*world, x, y) == GC::MATERIAL_DIRT ? 1 : 0;
        return n;
    }

    std::unique_ptr<World> world;
    Varno::WaterBalloon* balloon = nullptr;
    Varno::Spout* filler = nullptr;
    Varno::PuffwickVacuum* vacuum = nullptr;
    float mAccumulator = 0.0f;
};

TEST_F(FloatUpPlayTest, Load_ABalloonLevelWhoseRulesTrackTheBalloonTiedToItsSpout)
{
    EXPECT_TRUE(world->isBonusLevel());
    EXPECT_TRUE(world->getObjectLists().portals().empty());
    EXPECT_EQ(balloon, world->getObjectLists().bonusBalloon());
    EXPECT_EQ(vacuum, world->getObjectLists().bonusVacuum());
    EXPECT_EQ(1, vacuum->getTriggerShapeIndex());
    EXPECT_EQ(filler, balloon->getAttachedSpout());
    EXPECT_TRUE(balloon->getHeldFluids().empty());
    EXPECT_FALSE(filler->isMouthBlocked());
    EXPECT_GT(vacuum->getWorldPosition().y, balloon->getWorldPosition().y + 40.0f) << "the vacuum waits at the top";
}

TEST_F(FloatUpPlayTest, Cuts_TheBalloonFillsComesOffRisesIntoTheVacuumAndWins)
{
    Varno::GameState* rules = world->getGameState();
    frames(30);
    cutTheWay();
    EXPECT_EQ(0, dirtLeft(88, 50, 124, 57)) << "the cap is open";
    EXPECT_EQ(0, dirtLeft(38, 45, 46, 62)) << "the plug is open";

    float const start = balloon->getWorldPosition().y;
    bool filled = false;
    bool freed = false;
    float highest = start;
    int frame = 0;
    // The limit of 3000 frames is 50 seconds on screen and about 75 in the world; a level that
    // never wins ends the loop there and fails the assertion after it.
    for (; frame < 3000 && !rules->isGameWon(); ++frame) {
        // Needs this-> because the local counter hides the method of the same name.
        this->frame();
        ASSERT_FALSE(rules->isGameOver()) << "frame " << frame << ", reason " << rules->getLossReason();
        // Both flags latch: being full or tied is a passing state, and the checks come after the
        // loop.
        filled = filled || int(balloon->getHeldFluids().size()) == balloon->getMaxParticles();
        freed = freed || balloon->getAttachedSpout() == nullptr;
        highest = std::max(highest, balloon->getWorldPosition().y);
    }
    EXPECT_TRUE(filled) << "the spout filled it";
    EXPECT_TRUE(freed) << "full, it came off";
    EXPECT_GT(highest, start + 40.0f) << "it rose up the shaft";
    ASSERT_TRUE(rules->isGameWon()) << "after " << frame << " frames, at " << balloon->getWorldPosition().y;
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_TRUE(balloon->isScalingDown()) << "it shrinks into the vacuum";
    // Another second of play, to show that the shrinking balloon does not turn the win into a
    // loss.
    frames(60);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
}

TEST_F(FloatUpPlayTest, NoCuts_TheBalloonStaysTiedAndEmptyAndTheLevelIsNotWon)
{
    Varno::GameState* rules = world->getGameState();
    Vector2 const start = balloon->getWorldPosition();
    frames(1500);
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_EQ(filler, balloon->getAttachedSpout());
    EXPECT_TRUE(balloon->getHeldFluids().empty());
    // Leaves some room for the tied balloon to sway about its spout.
    EXPECT_LT((balloon->getWorldPosition() - start).length(), 3.0f);
}

TEST_F(FloatUpPlayTest, PlugOnly_TheFullBalloonIsHeldUnderTheCap)
{
    Varno::GameState* rules = world->getGameState();
    stroke(cell(42, 44), cell(42, 63));
    frames(1500);
    EXPECT_EQ(nullptr, balloon->getAttachedSpout());
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver()) << "reason " << rules->getLossReason();
    // Column 106 is the middle of the cap stroke, and row 57 the lowest row that the cuts test
    // counts as cap. World y grows upwards, so a smaller y lies below it.
    EXPECT_LT(balloon->getWorldPosition().y, cell(106, 57).y) << "under the cap";
}

} // namespace
