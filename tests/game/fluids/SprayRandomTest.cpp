// The spray's random numbers: the game's seed decides them, and they spread
// over the whole range the spray draws from.
#include "game/fluids/SprayRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Varno::SprayRandom;

TEST(SprayRandomTest, TheGameSeedDecidesTheSequence)
{
    // The only thing that differs between runs is the argument of std::srand, so equal draws show
    // that seedFromGame takes its seed from the C library's generator.
    auto drawAfterSeed = [](unsigned seed) {
        std::srand(seed);
        SprayRandom random;
        random.seedFromGame();
        std::vector<uint32_t> draws;
        for (int i = 0; i < 8; ++i)
            draws.push_back(random.below(10001u));
        return draws;
    };
    std::vector<uint32_t> const first = drawAfterSeed(7);
    EXPECT_EQ(first, drawAfterSeed(7));
    EXPECT_NE(first, drawAfterSeed(8));
    // A seed of 1 gives the sequence std::rand has when srand was never called, so later tests see
    // the usual start.
    std::srand(1);
}

TEST(SprayRandomTest, DrawsCoverTheSpanEvenly)
{
    struct Row {
        uint32_t span;
        int draws;
    };
    for (Row const& row : {Row{1, 100}, Row{2, 4000}, Row{3, 6000}, Row{10, 20000}}) {
        SCOPED_TRACE(row.span);
        SprayRandom random;
        // A fixed seed makes the counts the same in every run, so the tolerance below cannot fail
        // by chance.
        random.seed(row.span);
        std::vector<int> counts(row.span, 0);
        for (int i = 0; i < row.draws; ++i) {
            uint32_t const value = random.below(row.span);
            ASSERT_LT(value, row.span);
            ++counts[value];
        }
        int const expected = row.draws / int(row.span);
        // For a span of 3, 6000 draws give 2000 expected per value with 201 allowed either way.
        for (int count : counts)
            EXPECT_NEAR(expected, count, expected / 10 + 1);
    }
}

TEST(SprayRandomTest, StepsReachBothEndsOfTheirRange)
{
    SprayRandom random;
    random.seed(3);
    float low = 2.0f;
    float high = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        // Steps of 0.0001 from 1 to 2 make 10001 values, so 200000 draws hit each about 20 times
        // on average, enough to meet both ends.
        float const value = random.steps(1.0f, 0.0001f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_FLOAT_EQ(1.0f, low);
    EXPECT_FLOAT_EQ(2.0f, high);
}

} // namespace
