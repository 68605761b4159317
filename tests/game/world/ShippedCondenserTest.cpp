// The condenser level as shipped, played through a real World and its rules:
// a cut through the dirt plug lets the steam rise into the corridor, the fan
// drives it along the ceiling to the icicle, and the water the icicle drips
// falls down the shaft past the star seeds into the goal; without the cut the
// steam stays in its chamber and the level is not won.
#include "game/objects/Fan.h"
#include "game/objects/IcyHot.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;
// Long enough for the steam to rise, cross the corridor and drip into the goal.
constexpr int PLAY_STEPS = 4800;

class ShippedCondenserTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        mBuilt = std::string(VARNO_CONTENT_BUILD_DIR);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2, mBuilt);
        loadCondenser();
    }
    void loadCondenser()
    {
        done = DoneCounter();
        world.reset(new World(0.8f, 90));
        world->loadLevel("/Varno/Levels/LP_TWO/condenser.png", done.callback());
        ASSERT_TRUE(world->hasLevel());
        ASSERT_EQ(1, done.count);
        fan = named<Varno::Fan>("fan");
        icicle = named<Varno::IcyHot>("icicle");
        rules = world->getGameState();
        ASSERT_NE(nullptr, fan);
        ASSERT_NE(nullptr, icicle);
        ASSERT_NE(nullptr, rules);
    }
    void TearDown() override
    {
        world.reset();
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

    // The cut the level asks for: down through the dirt plug into the steam.
    void cutThePlug() { strokeWorld(*world, cell(118, 51), cell(118, 67), [&] { step(); }); }

    int liveCount(int fluid) { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }

    // Plays until won or lost or out of steps; the step of the win, or -1.
    int playOut()
    {
        for (int i = 0; i < PLAY_STEPS; ++i) {
            step();
            if (rules->isGameWon())
                return i;
            if (rules->isGameOver())
                return -1;
        }
        return -1;
    }

    int starsHatched() const { return rules->getNumSecondaryGoalSuccesses(Varno::StarSeed::ST_NORMAL); }

    std::unique_ptr<World> world;
    std::string mBuilt;
    Varno::Fan* fan = nullptr;
    Varno::IcyHot* icicle = nullptr;
    Varno::GameState* rules = nullptr;
};

} // namespace

TEST_F(ShippedCondenserTest, CutThroughThePlug_TheFanDrivesTheSteamToTheIcicleAndItsDripsWin)
{
    // The icicle cools the level: the rules count on the water it will drip.
    EXPECT_EQ(std::vector<Varno::IcyHot*>{icicle}, world->getIcyHots());
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    cutThePlug();
    EXPECT_GE(playOut(), 0);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_EQ(3, starsHatched());
    EXPECT_LT(liveCount(GC::FLUID_TYPE_STEAM), steam);
}

TEST_F(ShippedCondenserTest, WithoutACut_TheSteamStaysInItsChamberAndTheLevelIsNotWon)
{
    int const steam = liveCount(GC::FLUID_TYPE_STEAM);
    EXPECT_EQ(-1, playOut());
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_EQ(steam, liveCount(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, liveCount(GC::FLUID_TYPE_WATER));
}

TEST_F(ShippedCondenserTest, StoppedFan_TheSteamDriftsOverOnlyLongAfter)
{
    cutThePlug();
    int const blown = playOut();
    ASSERT_GE(blown, 0);
    loadCondenser();
    cutThePlug();
    fan->setMotorOn(false);
    int const drifted = playOut();
    // Without the wind the level may still be won, but much later.
    EXPECT_TRUE(drifted < 0 || drifted > blown + blown / 2) << blown << " " << drifted;
}
