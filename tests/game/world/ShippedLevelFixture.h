// A shipped level from the built content, played through a real World and
// its rules: objects found by name, cuts made by cell, steps until the rules
// decide.
#pragma once

#include "engine/core/FileManager.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"
#include "support/ChannelTableScope.h"
#include "support/LevelPlaying.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace WorldTests {

class ShippedLevelFixture : public WorldFixture {
protected:
    static constexpr float STEP = 1.0f / 60.0f;

    // A fixture over one level names its picture path: SetUp loads it, and
    // found() then finds (and asserts) the objects the tests need.
    ShippedLevelFixture() = default;
    explicit ShippedLevelFixture(char const* level) : mLevel(level) {}

    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The World draws from rand(): a played level starts from one seed
        // wherever its batch runs it, as the game starts from --seed.
        std::srand(1);
        mBuilt = std::string(VARNO_CONTENT_BUILD_DIR);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2, mBuilt);
        if (mLevel != nullptr)
            loadLevel();
    }
    void TearDown() override
    {
        world.reset();
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mBuilt);
        WorldFixture::TearDown();
    }

    // A fresh World on the level's picture path; the rules are the new world's.
    void loadShipped(char const* path)
    {
        done = DoneCounter();
        world.reset(new Varno::World(0.8f, 90));
        world->loadLevel(path, done.callback());
        ASSERT_TRUE(world->hasLevel());
        ASSERT_EQ(1, done.count);
        rules = world->getGameState();
        ASSERT_NE(nullptr, rules);
    }

    // The fixture's level afresh, its objects found again.
    void loadLevel()
    {
        loadShipped(mLevel);
        if (HasFatalFailure())
            return;
        found();
    }
    virtual void found() {}

    template <class T>
    T* named(std::string const& name) const
    {
        for (Varno::InteractiveObject* o : world->getObjects()) {
            if (name == o->getName())
                return dynamic_cast<T*>(o);
        }
        return nullptr;
    }

    int live(int fluid) const { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }

    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    void step() { TestSupport::stepWorld(*world); }

    // A finger down at one cell, moved to another a half cell a step, and up.
    void stroke(int x0, int y0, int x1, int y1)
    {
        strokeWorld(*world, cell(x0, y0), cell(x1, y1), [&] { step(); });
    }

    // Plays until won or lost or out of steps, watching each step; the step of
    // the win, or -1.
    int playOut(int steps, std::function<void(int)> const& watch = {})
    {
        return TestSupport::playUntilDecided(*world, *rules, steps, watch);
    }

    int starsHatched() const { return rules->getNumSecondaryGoalSuccesses(Varno::StarSeed::ST_NORMAL); }

    std::unique_ptr<Varno::World> world;
    std::string mBuilt;
    Varno::GameState* rules = nullptr;

private:
    char const* mLevel = nullptr;
};


// A shipped level whose objects sound: they play on a channel table of the
// test's own, gone with the World before the table.
class ShippedSoundLevelFixture : public ShippedLevelFixture {
protected:
    using ShippedLevelFixture::ShippedLevelFixture;

    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        mSound.reset(new TestSupport::ChannelTableScope());
    }
    void TearDown() override
    {
        world.reset();
        mSound.reset();
        ShippedLevelFixture::TearDown();
    }

    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace WorldTests
