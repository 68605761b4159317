// first_drops as shipped, left to run for its first 2,000 steps: the bits of
// every live particle after each step are pinned (tests/golden), so the x86-64
// build and the television's 32-bit ARM build must compute the same fluid.
#include "ShippedLevelFixture.h"
#include "support/FluidStateHash.h"
#include "support/GoldenFile.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

using namespace WorldTests;
using TestSupport::GoldenFile;

namespace {

class PinnedFluidStepsTest : public ShippedLevelFixture {
protected:
    PinnedFluidStepsTest() : ShippedLevelFixture("/Varno/Levels/LP_ONE/first_drops.png") {}
};

TEST_F(PinnedFluidStepsTest, FirstDropsStepsToThePinnedBitsEveryStep)
{
    std::string const path = std::string(VARNO_SOURCE_DIR) + "/tests/golden/first_drops_fluid_steps.txt";
    std::vector<std::string> made;
    Varno::Fluids& fluids = *world->getFluids();
    int mostAlive = 0;
    for (int steps = 1; steps <= 2000; ++steps) {
        step();
        int alive = 0;
        for (int type = 0; type < 3; ++type)
            alive += fluids.getParticlesForFluid(type)->getLiveCount();
        mostAlive = alive > mostAlive ? alive : mostAlive;
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d %016" PRIx64, steps, alive, TestSupport::fluidStateHash(fluids));
        made.push_back(line);
    }
    // The level's water falls from the start: the hashes cover a moving fluid.
    EXPECT_GT(mostAlive, 100);
    if (GoldenFile::repinning()) {
        ASSERT_TRUE(GoldenFile::write(path,
                                      "first_drops' first 2,000 steps untouched: step, live particles and the hash of\n"
                                      "every live particle's bits (support/FluidStateHash.h). Re-pinned by\n"
                                      "VARNO_REPIN=1 (docs/testing.md).",
                                      made));
        return;
    }
    std::vector<std::string> const pinned = GoldenFile::read(path);
    ASSERT_FALSE(pinned.empty()) << path << " is missing; VARNO_REPIN=1 writes it";
    EXPECT_EQ("", GoldenFile::firstDifference(pinned, made)) << path;
}

} // namespace
