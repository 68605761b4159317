// The fluid's once-a-frame work: trails, decor motion and bubble spawning.
#include "FluidsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace FluidsTests {
namespace {

int const WATER = GC::FLUID_TYPE_WATER;

// The base class supplies the fluids object, add, particle and DT. Each test calls makeFluids
// before it touches a particle or the decor.
class FluidsDecorTest : public FluidsFixture {};

TEST_F(FluidsDecorTest, TexturesAreListedByKind)
{
    makeFluids();
    // The five lists below hold the numbers 0 to 21 once each, which makes the 22 textures counted
    // here.
    EXPECT_EQ(22u, fluids->getDecorTextures().size());
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 6}), fluids->getDecorTextureIndices(Varno::Fluids::DK_STEAM));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), fluids->getDecorTextureIndices(Varno::Fluids::DK_WATER));
    EXPECT_EQ((std::vector<int32_t>{7, 8, 9, 10, 11}), fluids->getDecorTextureIndices(Varno::Fluids::DK_BLACK_OOZE));
    EXPECT_EQ((std::vector<int32_t>{12, 13, 14, 15, 16}),
              fluids->getDecorTextureIndices(Varno::Fluids::DK_COLD_BLACK_OOZE));
    EXPECT_EQ((std::vector<int32_t>{17, 18, 19, 20, 21}),
              fluids->getDecorTextureIndices(Varno::Fluids::DK_HOT_BLACK_OOZE));
}

TEST_F(FluidsDecorTest, TrailsShiftAndTheNewestPointIsThePosition)
{
    makeFluids();
    int const a = add(WATER, Vector2(10, 10));
    // Moving the particle by hand leaves updatePerFrame as the only thing that can change the
    // trail. One shift puts (11, 10) in entry 0 and leaves the starting point in entry 7, so a new
    // particle's trail must start out filled with its position.
    particle(WATER, a).pos = Vector2(11, 10);
    fluids->updatePerFrame(DT);
    EXPECT_EQ(Vector2(11, 10), particle(WATER, a).trail[0]);
    EXPECT_EQ(Vector2(10, 10), particle(WATER, a).trail[1]);
    EXPECT_EQ(Vector2(10, 10), particle(WATER, a).trail[7]);
}

TEST_F(FluidsDecorTest, BubblesSpawnOnTheFirstCallAndEvery22ndAfter)
{
    std::srand(7);
    makeFluids();
    // The loop below repeats its positions after 100 particles: i = 0, 100, 200 and 300 all land
    // on (1.25, 1.25), in 20 columns and 5 rows set 2.5 apart.
    fluids->setAccelerometer(Vector2(0, 0));
    // Four water particles in each of 100 cells, held still.
    for (int i = 0; i < 400; ++i)
        add(WATER, Vector2(1.25f + 2.5f * float(i % 100 % 20), 1.25f + 2.5f * float(i % 100 / 20)));
    fluids->update(DT);
    Tavrin::ParticleSet& decor = *fluids->getDecorParticles();
    std::vector<int> spawnedAt;
    // The 45 calls are just enough to see three spawns: 1, 1 + 22 = 23 and 23 + 22 = 45.
    for (int call = 1; call <= 45; ++call) {
        int const before = decor.getLiveCount();
        fluids->updatePerFrame(DT);
        if (decor.getLiveCount() > before)
            spawnedAt.push_back(call);
    }
    EXPECT_EQ((std::vector<int>{1, 23, 45}), spawnedAt);
}

TEST_F(FluidsDecorTest, TwoParticlesOfATypeNeverMakeABubble)
{
    std::srand(7);
    makeFluids();
    for (int i = 0; i < 200; ++i)
        add(WATER, Vector2(1.25f + 2.5f * float(i % 100 % 20), 1.25f + 2.5f * float(i % 100 / 20)));
    fluids->setAccelerometer(Vector2(0, 0));
    fluids->update(DT);
    // These 115 calls take in six spawning turns (1, 23, 45, 67, 89 and 111), with two particles
    // at each position instead of four.
    for (int call = 0; call < 23 * 5; ++call)
        fluids->updatePerFrame(DT);
    EXPECT_EQ(0, fluids->getDecorParticles()->getLiveCount());
}

TEST_F(FluidsDecorTest, DecorOutsideItsFluidFadesWithinATenthAndIsPushedByWater)
{
    makeFluids();
    fluids->updatePerFrame(DT);
    Tavrin::ParticleSet& decor = *fluids->getDecorParticles();
    int index = -1;
    ASSERT_TRUE(decor.addParticle(1.0f, Vector2(50, 30), Vector2(50, 30), 0.0f, Vector2(1, -1), Vector2(), Vector2(),
                                  3.0f, 0.0f, 1, index));
    fluids->updatePerFrame(DT);
    Tavrin::Particle const& p = *decor.getParticle(index);
    // Being outside its fluid cuts the remaining life to 0.1, and the same call already takes DT
    // off it.
    EXPECT_NEAR(0.1f - DT, p.lifeLeft, 1e-5f);
    EXPECT_FLOAT_EQ(0.1f, p.fadeOutTime);
    // An empty cell counts as water: rise 8 per frame.
    EXPECT_GT(p.pos.y, 30.0f);
    // Eleven calls in all have to use up the tenth of a second, so this count depends on DT.
    for (int call = 0; call < 10; ++call)
        fluids->updatePerFrame(DT);
    EXPECT_EQ(0, decor.getLiveCount());
}

} // namespace
} // namespace FluidsTests
