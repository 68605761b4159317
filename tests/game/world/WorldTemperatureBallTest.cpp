// Temperature balls in a real level, made by the level loader from the
// shipped hot and cold balls: set into water, steam, black ooze or onto ice,
// each changes that pool once and is gone, or leaves it alone and stays.
#include "game/fluids/Fluids.h"
#include "game/objects/TemperatureBall.h"
#include "game/world/World.h"
#include "support/ChannelTableScope.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::TemperatureBall;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;

class WorldTemperatureBallTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Objects", "Sprites", "Textures"});
        mSound.reset(new TestSupport::ChannelTableScope());
    }
    void TearDown() override
    {
        world.reset();
        mSound.reset();
        WorldFixture::TearDown();
    }

    // A ball of that kind at cell (50, 30) of an empty level, with an ice block under it when asked.
    TemperatureBall* loadBall(std::string const& kind, bool ice)
    {
        std::vector<std::string> rows = filled(100, 60, '.');
        if (ice) {
            for (int y = 30; y < 36; ++y)
                rows[size_t(y)].replace(44, 12, std::string(12, 'i'));
        }
        // A name of its own each time: a level image once read is kept.
        std::string const name = "lv" + std::to_string(++mLoads);
        writeLevel(name, rows,
                   "<Objects><Object name='ball'><GridLocation value='50,30'/><Properties>"
                   "<Property name='Type' value='TemperatureBall'/>"
                   "<Property name='Filename' value='/Varno/Objects/temperatureball_" + kind + ".hs'/>"
                   "<Property name='GravityScale' value='0'/></Properties></Object></Objects>");
        world = load(name);
        EXPECT_EQ(1, done.count);
        for (InteractiveObject* o : world->getObjects())
            return dynamic_cast<TemperatureBall*>(o);
        return nullptr;
    }
    // A square pool of fluid round a point, 0.5 apart.
    void pool(int fluid, Vector2 const& centre)
    {
        for (int y = -4; y <= 4; ++y) {
            for (int x = -4; x <= 4; ++x)
                world->getFluids()->addParticle(fluid, 1.0f, centre + Vector2(0.5f * float(x), 0.5f * float(y)), 0.0f);
        }
    }
    int live(int fluid) const { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }
    int cells(int materialType) const
    {
        int n = 0;
        for (int y = 0; y < world->getGrid()->getRows(); ++y) {
            for (int x = 0; x < world->getGrid()->getColumns(); ++x)
                n += material(*world, x, y) == materialType ? 1 : 0;
        }
        return n;
    }
    bool held(InteractiveObject const* object) const
    {
        std::vector<InteractiveObject*> const& objects = world->getObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            world->preUpdate(STEP);
            world->update(STEP);
            world->postUpdate(STEP);
        }
    }

    std::unique_ptr<World> world;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
    int mLoads = 0;
};

} // namespace

TEST_F(WorldTemperatureBallTest, Pools_EachBallChangesWhatItTouchesOnceOrLeavesItAndStays)
{
    int const none = -1;
    int const onIce = -2;
    struct Row {
        char const* what;
        char const* kind;
        int fluid;
        bool changes;
        // What the level holds afterwards: water, steam, ice cells compared with before.
        int water;
        int steam;
        bool moreIce;
        bool lessIce;
    };
    int const full = 81;
    std::vector<Row> const rows = {
        {"cold ball in water freezes it", "cold", GC::FLUID_TYPE_WATER, true, 0, 0, true, false},
        {"hot ball in water boils it", "hot", GC::FLUID_TYPE_WATER, true, 0, full, false, false},
        {"cold ball in steam condenses it", "cold", GC::FLUID_TYPE_STEAM, true, full, 0, false, false},
        {"hot ball in steam does nothing", "hot", GC::FLUID_TYPE_STEAM, false, 0, full, false, false},
        {"hot ball on ice melts it", "hot", onIce, true, none, 0, false, true},
        {"cold ball on ice does nothing", "cold", onIce, false, 0, 0, false, false},
        {"black ooze never triggers a hot ball", "hot", GC::FLUID_TYPE_BLACK_OOZE, false, 0, 0, false, false},
        {"black ooze never triggers a cold ball", "cold", GC::FLUID_TYPE_BLACK_OOZE, false, 0, 0, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        done = DoneCounter();
        TemperatureBall* ball = loadBall(row.kind, row.fluid == onIce);
        ASSERT_NE(nullptr, ball);
        ASSERT_NE(nullptr, ball->getBody());
        EXPECT_EQ(std::string(row.kind) == "cold" ? TemperatureBall::TT_COLD : TemperatureBall::TT_HOT,
                  ball->getTemperatureType());
        if (row.fluid >= 0)
            pool(row.fluid, ball->getWorldPosition());
        int const iceBefore = cells(GC::MATERIAL_ICE);
        // Ice sits under the ball's lower half; a ball at rest there touches it.
        steps(3);
        EXPECT_EQ(!row.changes, held(ball));
        if (row.water != none) {
            EXPECT_EQ(row.water, live(GC::FLUID_TYPE_WATER));
        }
        EXPECT_EQ(row.steam, live(GC::FLUID_TYPE_STEAM));
        int const iceAfter = cells(GC::MATERIAL_ICE);
        EXPECT_EQ(row.moreIce, iceAfter > iceBefore) << iceBefore << " -> " << iceAfter;
        EXPECT_EQ(row.lessIce, iceAfter < iceBefore) << iceBefore << " -> " << iceAfter;
        if (row.fluid == GC::FLUID_TYPE_BLACK_OOZE) {
            EXPECT_EQ(full, live(GC::FLUID_TYPE_BLACK_OOZE));
        }
    }
}

TEST_F(WorldTemperatureBallTest, Once_AfterItsEffectTheBallIsGoneAndASecondPoolKeepsItsWater)
{
    TemperatureBall* ball = loadBall("hot", false);
    ASSERT_NE(nullptr, ball);
    Vector2 const at = ball->getWorldPosition();
    pool(GC::FLUID_TYPE_WATER, at);
    steps(3);
    ASSERT_FALSE(held(ball));
    EXPECT_EQ(81, live(GC::FLUID_TYPE_STEAM));
    // A fresh pool where the ball was: nothing is left to boil it.
    pool(GC::FLUID_TYPE_WATER, at + Vector2(20.0f, 0.0f));
    int const steam = live(GC::FLUID_TYPE_STEAM);
    steps(5);
    EXPECT_GT(live(GC::FLUID_TYPE_WATER), 0);
    EXPECT_LE(live(GC::FLUID_TYPE_STEAM), steam) << "no water boiled";
}

TEST_F(WorldTemperatureBallTest, GonePool_AContactWhoseParticleIsTakenBeforeTheUpdateLeavesTheBallForTheNext)
{
    TemperatureBall* ball = loadBall("cold", false);
    ASSERT_NE(nullptr, ball);
    Varno::Fluids* fluids = world->getFluids();
    Varno::ParticleDescription drop;
    drop.fluidType = GC::FLUID_TYPE_WATER;
    drop.particleIndex = fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, ball->getWorldPosition(), 0.0f);
    bool remove = false;
    ball->particleHasCollided(fluids, drop, 0, remove);
    ASSERT_TRUE(ball->isCollisionPending());
    // Taken by something else in the same step: no pool is left to freeze.
    fluids->removeParticle(drop);
    int const ice = cells(GC::MATERIAL_ICE);
    ball->update(STEP);
    EXPECT_FALSE(ball->isCollisionPending());
    EXPECT_FALSE(ball->getRemove()) << "the ball keeps its one effect";
    EXPECT_EQ(ice, cells(GC::MATERIAL_ICE));
    // The next pool it touches freezes.
    pool(GC::FLUID_TYPE_WATER, ball->getWorldPosition());
    steps(3);
    EXPECT_FALSE(held(ball));
    EXPECT_GT(cells(GC::MATERIAL_ICE), ice);
}
