// The generator: what it accepts, refuses and dies of, the kill animations
// of the shipped generator, its gear's slowing spin and the release of
// queued particles from its spawn point.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Generator.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/GLTest.h"
#include "support/ShippedContentScope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Generator;

namespace {

// At this step a rate of 60 particles a second means one attempt for each update.
constexpr float STEP = 1.0f / 60.0f;

// A world stand-in that also holds a fluid.
class FluidWorld : public FakeWorld {
public:
    FluidWorld() : fluids(new Varno::Fluids(100, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)))) {}
    Varno::Fluids* getFluids() override { return fluids.get(); }

    // The live particles of one fluid, by slot.
    std::vector<Tavrin::FluidParticle const*> live(int fluidType) const
    {
        std::vector<Tavrin::FluidParticle const*> out;
        Tavrin::FluidParticleSet const* set = fluids->getParticlesForFluid(fluidType);
        // The highest index is itself a slot in use, hence <=. Slots below it may be empty or hold
        // a dead particle, so both are tested before one is counted.
        for (int i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p != nullptr && p->alive)
                out.push_back(p);
        }
        return out;
    }

    // Public, so that a test can fill the fluid or make room in it without going through the
    // generator.
    std::unique_ptr<Varno::Fluids> fluids;
};

// Builds a generator from properties alone, without a definition file or sprites, so feeding,
// breaking and releasing are tested with no animation or gear present.
std::unique_ptr<Generator> generator(Tavrin::PropertyList const& list, Vector2 const& at = Vector2(0, 0),
                                     float angle = 0.0f, Vector2 const& scale = Vector2(1, 1))
{
    std::unique_ptr<Generator> g(new Generator(at, angle, scale));
    complete(*g, list);
    return g;
}

// The shipped generator, read from the content the build assembled.
class ShippedGeneratorTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here before the content is opened.
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mContent.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the content scope goes while the graphics
        // context is still there.
        mContent.reset();
        GLTest::TearDown();
    }

    // Reads the shipped definition and lays the level's properties over it, so a test has to name
    // only what it changes, such as the allowed fluids.
    std::unique_ptr<Generator> load(Tavrin::PropertyList const& level)
    {
        std::unique_ptr<Generator> g(new Generator(Vector2(0, 0), 0.0f, Vector2(0.8f, 0.8f)));
        g->init("/Varno/Objects/generator.hs", level, completion.callback());
        return g;
    }

    Completion completion;
    std::unique_ptr<TestSupport::ShippedContentScope> mContent;
};

} // namespace

TEST_F(ShippedGeneratorTest, Kill_PlaysTheAnimationOfTheKillingFluidsTemperature)
{
    struct Case {
        float temperature;
        char const* animation;
        int killHeat;
    };
    // The sign of the temperature decides: above zero is hot, below zero is cold, exactly zero is
    // neutral. The size does not matter, so -0.5 is already enough for cold.
    for (Case const& c : {Case{3.0f, "HEAT_KILL", Generator::KH_HOT}, Case{-0.5f, "COLD_KILL", Generator::KH_COLD},
                          Case{0.0f, "GOO_KILL", Generator::KH_NEUTRAL}}) {
        SCOPED_TRACE(c.animation);
        // A new generator for each case, because a broken one does not change its animation again.
        std::unique_ptr<Generator> g = load(props({{"AllowedFluids", "water"}}));
        ASSERT_TRUE(g->isComplete());
        ASSERT_EQ(std::set<int>{0}, g->getGeneratorSprites());
        Tavrin::Sprite* body = g->getSpriteAt(0);
        ASSERT_NE(nullptr, body);
        EXPECT_FALSE(g->isBroken());

        // Steam is not in the allowed set, so it kills. The call still returns true: the particle
        // that does the damage is taken in, not turned away.
        EXPECT_TRUE(g->addParticles(GC::FLUID_TYPE_STEAM, 1, c.temperature));
        EXPECT_TRUE(g->isBroken());
        EXPECT_EQ(c.killHeat, g->getKillHeat());
        ASSERT_FALSE(body->getCurrentAnimation().isNull());
        EXPECT_EQ(c.animation, body->getCurrentAnimation()->getName());
        // Dead: its own fluid is refused, any other silently taken.
        EXPECT_FALSE(g->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
        EXPECT_TRUE(g->addParticles(GC::FLUID_TYPE_BLACK_OOZE, 1, 0.0f));
        // Neither the killing particle nor those fed afterwards are counted.
        EXPECT_EQ(0, g->getParticleData());
        // The black ooze fed after the kill would call for the neutral animation, but the one from
        // the first kill stays.
        EXPECT_EQ(c.animation, body->getCurrentAnimation()->getName());
    }
}

TEST_F(ShippedGeneratorTest, Gear_TurnsAtFullSpeedForASecondThenSlowsToAStop)
{
    // Steps of 1/8 s keep the timer exact.
    float const dt = 0.125f;
    std::unique_ptr<Generator> g = load(props({{"AllowedFluids", "water"}}));
    ASSERT_EQ(1, g->getGearSpriteIndex());
    Tavrin::Sprite* gear = g->getSpriteAt(1);
    ASSERT_NE(nullptr, gear);
    float const start = gear->getLocalAngle();
    // Without a feed the spin timer is empty, so an update must leave the gear where it is.
    g->update(dt);
    EXPECT_FLOAT_EQ(start, gear->getLocalAngle());

    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_TRUE(g->isOn());
    // A feed sets the timer to 2 seconds. Eight steps of 0.125 use up one of them, and the gear
    // turns at full speed while at least one second is left.
    for (int i = 0; i < 8; ++i)
        g->update(dt);
    // 5 rad/s for the first second.
    EXPECT_NEAR(start + 5.0f, gear->getLocalAngle(), 1e-4f);
    for (int i = 0; i < 8; ++i)
        g->update(dt);
    // Then in proportion to the time left: 7/8, 6/8 ... 0 of full speed.
    EXPECT_NEAR(start + 5.0f + 5.0f * dt * 3.5f, gear->getLocalAngle(), 1e-4f);
    // Sixteen steps of 1/8 add up to exactly 2, so the timer ends at zero with no rounding rest
    // that would keep the generator on.
    EXPECT_FALSE(g->isOn());
    float const stopped = gear->getLocalAngle();
    for (int i = 0; i < 8; ++i)
        g->update(dt);
    EXPECT_FLOAT_EQ(stopped, gear->getLocalAngle());

    // A new feed brings it back to full speed at once.
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    g->update(dt);
    // One step after the feed the timer is at 1.875, above one second, so the gear turns the full
    // 0.625 radians with no run-up.
    EXPECT_NEAR(stopped + 5.0f * dt, gear->getLocalAngle(), 1e-4f);
}

TEST(GeneratorTest, Feeding_AcceptsAllowedFluidsAndCountsThemForTheDoors)
{
    std::unique_ptr<Generator> g = generator(props({{"AllowedFluids", "water blackooze"}}));
    EXPECT_EQ((std::set<GC::FluidType>{GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE}), g->getAllowedFluids());
    EXPECT_FALSE(g->isOn());
    EXPECT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 3, 0.0f));
    // An allowed fluid is accepted at any temperature tried here; heat only matters once a fluid
    // is not allowed and kills.
    EXPECT_TRUE(g->addParticles(GC::FLUID_TYPE_BLACK_OOZE, 2, 5.0f));
    EXPECT_TRUE(g->isOn());
    // The second feed sets the timer to 2 again and does not add to it, so steady feeding cannot
    // build up a longer spin.
    EXPECT_FLOAT_EQ(2.0f, g->getSpinTimer());
    EXPECT_FALSE(g->isBroken());
    EXPECT_EQ(5, g->getParticleData());
    // Reading the count also clears it: 3 + 2 = 5 the first time, then 0, so a caller gets each
    // particle only once.
    EXPECT_EQ(0, g->getParticleData());
}

TEST(GeneratorTest, Feeding_ABlockedFluidIsRefusedWithoutHarmEvenWhenAllowed)
{
    std::unique_ptr<Generator> g = generator(props({{"AllowedFluids", "water"}}));
    // The blocked set is looked at before the allowed one and before the kill. Water is in both
    // sets and is refused; steam is not allowed and would kill if it were not blocked.
    g->setBlockedFluids({GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_STEAM});
    EXPECT_FALSE(g->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_FALSE(g->addParticles(GC::FLUID_TYPE_STEAM, 1, 4.0f));
    EXPECT_FALSE(g->isBroken());
    EXPECT_FALSE(g->isOn());
    EXPECT_EQ(0, g->getParticleData());
    // Ooze is neither blocked nor allowed: it kills.
    EXPECT_TRUE(g->addParticles(GC::FLUID_TYPE_BLACK_OOZE, 1, 0.0f));
    EXPECT_TRUE(g->isBroken());
    EXPECT_EQ(Generator::KH_NEUTRAL, g->getKillHeat());
}

// An empty allowed set accepts nothing, so any unblocked fluid is a killing one. A set handed over
// after completion works too, provided it arrives before the first particle.
TEST(GeneratorTest, Feeding_WithoutAllowedFluidsTheFirstParticleKillsUnlessASpoutHandsItASet)
{
    std::unique_ptr<Generator> bare = generator(props({}));
    EXPECT_TRUE(bare->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_TRUE(bare->isBroken());

    std::unique_ptr<Generator> linked = generator(props({}));
    linked->setAllowedFluids({GC::FLUID_TYPE_WATER});
    EXPECT_TRUE(linked->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_FALSE(linked->isBroken());
    EXPECT_EQ(1, linked->getParticleData());
}

TEST(GeneratorTest, Release_QueuedParticlesLeaveTheSpawnPointAtTheirRateAndNeutralTemperature)
{
    FluidWorld world;
    // At (2, 1), scale 2, turned by 90 degrees: the offset (1, 0) lands at (2, 3).
    std::unique_ptr<Generator> g(new Generator(Vector2(2, 1), 1.5707964f, Vector2(2, 2)));
    g->setWorld(&world);
    // The rate of 2.9 is cut to the whole number 2, which gives an interval of half a second.
    complete(*g, props({{"AllowedFluids", "steam"},
                        {"SpawnOffset", "1 0"},
                        {"ParticlesPerSecond", "2.9"},
                        {"ParticleSpeed", "3"},
                        {"SpawnDirection", "1 0"}}));
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_STEAM, 3, 7.0f));
    EXPECT_EQ(3u, g->getQueuedCount());
    EXPECT_EQ(GC::FLUID_TYPE_STEAM, g->nextFluidInQueue());

    // Quarter-second steps at 2 per second: an attempt every second step, the
    // first of which only takes the world's fluid.
    float const dt = 0.25f;
    // The first attempt, at 0.5 seconds, releases nothing, so particles appear at steps 4, 6 and
    // 8; three steps must leave the fluid empty.
    for (int i = 0; i < 3; ++i)
        g->update(dt);
    EXPECT_EQ(0u, world.live(GC::FLUID_TYPE_STEAM).size());
    g->update(dt);
    ASSERT_EQ(1u, world.live(GC::FLUID_TYPE_STEAM).size());
    Tavrin::FluidParticle const* p = world.live(GC::FLUID_TYPE_STEAM)[0];
    EXPECT_NEAR(2.0f, p->pos.x, 1e-4f);
    EXPECT_NEAR(3.0f, p->pos.y, 1e-4f);
    // The steam was fed at 7 degrees of its own scale, but the queue keeps only the fluid type, so
    // it comes out at 0.
    EXPECT_FLOAT_EQ(0.0f, p->temperature);
    // Moving along the turned direction (0, 1) at speed 3.
    EXPECT_NEAR(2.0f, p->oldPos.x, 1e-4f);
    // The old position lies one step of motion behind: 3 - 3 x 0.25 = 2.25. The scale of 2
    // enlarges the offset but not the speed.
    EXPECT_NEAR(3.0f - 3.0f * dt, p->oldPos.y, 1e-4f);
    g->update(dt);
    EXPECT_EQ(1u, world.live(GC::FLUID_TYPE_STEAM).size());
    g->update(dt);
    EXPECT_EQ(2u, world.live(GC::FLUID_TYPE_STEAM).size());

    // The third particle leaves at step 8; the remaining steps show that an empty queue releases
    // nothing more.
    for (int i = 0; i < 6; ++i)
        g->update(dt);
    EXPECT_EQ(3u, world.live(GC::FLUID_TYPE_STEAM).size());
    EXPECT_EQ(0u, g->getQueuedCount());
    EXPECT_EQ(-1, g->nextFluidInQueue());
    for (Tavrin::FluidParticle const* q : world.live(GC::FLUID_TYPE_STEAM))
        EXPECT_FLOAT_EQ(0.0f, q->temperature);
}

TEST(GeneratorTest, Release_WithoutASpawnOffsetParticlesAreCountedButNeverReleased)
{
    FluidWorld world;
    // The missing key is what counts: an offset of "0 0" is a valid spawn point, as the next test
    // shows.
    std::unique_ptr<Generator> g = generator(props({{"AllowedFluids", "water"}, {"ParticlesPerSecond", "60"}}));
    g->setWorld(&world);
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 4, 0.0f));
    // Two seconds at 60 a second would be ample for four particles, so an empty fluid means that
    // none was queued.
    for (int i = 0; i < 120; ++i)
        g->update(STEP);
    EXPECT_EQ(0u, world.live(GC::FLUID_TYPE_WATER).size());
    EXPECT_EQ(-1, g->nextFluidInQueue());
    EXPECT_EQ(4, g->getParticleData());
}

TEST(GeneratorTest, Release_AFullFluidKeepsTheParticleQueuedUntilThereIsRoom)
{
    FluidWorld world;
    std::unique_ptr<Generator> g = generator(
        props({{"AllowedFluids", "water"}, {"SpawnOffset", "0 0"}, {"ParticlesPerSecond", "60"}}));
    g->setWorld(&world);
    std::vector<Varno::ParticleDescription> filler;
    // Adds water until a negative index says that the fluid is full, so the test does not rely on
    // how the capacity is shared out.
    for (;;) {
        Varno::ParticleDescription d;
        d.fluidType = GC::FLUID_TYPE_WATER;
        d.particleIndex = world.fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(-30, -30), 0.0f);
        if (d.particleIndex < 0)
            break;
        filler.push_back(d);
    }
    // Guards the calls to back and front below, which are undefined on an empty vector.
    ASSERT_FALSE(filler.empty());
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 2, 0.0f));
    // Ten steps make several attempts. Each fails for lack of room and must put nothing out and
    // drop nothing from the queue.
    for (int i = 0; i < 10; ++i)
        g->update(STEP);
    EXPECT_EQ(2u, g->getQueuedCount());
    world.fluids->removeParticle(filler.back());
    // One free slot lets out exactly one particle on the next step, so the queue goes from 2 to 1
    // and the fluid is full again.
    g->update(STEP);
    EXPECT_EQ(1u, g->getQueuedCount());
    EXPECT_EQ(GC::FLUID_TYPE_WATER, g->nextFluidInQueue());
    world.fluids->removeParticle(filler.front());
    g->update(STEP);
    EXPECT_EQ(0u, g->getQueuedCount());
}
