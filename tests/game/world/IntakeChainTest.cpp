// The intake chain: how many times a drop an intake takes can count for the
// goals, over relays that hand it on to spouts above other intakes.
#include "game/world/IntakeChain.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Varno::IntakeChain;

TEST(IntakeChainTest, CountsFollowTheRelaysToEveryFeedingIntakeADropCanPass)
{
    int32_t const U = IntakeChain::UNBOUNDED;
    struct Row {
        char const* name;
        std::vector<bool> feeds;
        std::vector<std::pair<int, int>> relays;
        std::vector<int32_t> counts;
    };
    std::vector<Row> const rows = {
        {"feeding intakes alone", {true, true}, {}, {1, 1}},
        {"an intake that feeds nothing and hands on nothing", {false}, {}, {0}},
        // A lift: the intake at the bottom sends its drops up to fall into the goal's.
        {"a relay to a feeding intake", {false, true}, {{0, 1}}, {1, 1}},
        {"a relay whose spout reaches no intake", {false, true}, {}, {0, 1}},
        // The chute: the first intake counts its drop and hands it on over the second.
        {"a feeding intake handing on to another", {true, true}, {{0, 1}}, {2, 1}},
        {"three in a row, a relay between", {true, false, true, true}, {{0, 1}, {1, 2}, {2, 3}}, {3, 2, 2, 1}},
        {"the longer of two ways", {true, true, true}, {{0, 1}, {0, 2}, {1, 2}}, {3, 2, 1}},
        // The particlinator: its spout throws the drops back into the intake that fed it.
        {"a feeding intake that hands drops back to itself", {true}, {{0, 0}}, {U}},
        {"a loop through a feeding intake, and one leading into it", {false, true, false}, {{0, 1}, {1, 2}, {2, 1}},
         {U, U, U}},
        // Relays in a ring that feeds nothing: a drop goes round, and counts once where it leaves.
        {"a ring of relays, one way out to a feeding intake", {false, false, true}, {{0, 1}, {1, 0}, {1, 2}},
         {1, 1, 1}},
        {"a relay to an intake out of range is ignored", {false}, {{0, 3}, {-1, 0}}, {0}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        IntakeChain chain;
        chain.reset(int(row.feeds.size()));
        for (size_t i = 0; i < row.feeds.size(); ++i)
            chain.setFeedsGoal(int(i), row.feeds[i]);
        for (std::pair<int, int> const& relay : row.relays)
            chain.addRelay(relay.first, relay.second);
        EXPECT_EQ(row.counts, chain.counts());
    }
}

TEST(IntakeChainTest, AResetChainForgetsItsFeedsAndRelays)
{
    IntakeChain chain;
    chain.reset(2);
    chain.setFeedsGoal(1, true);
    chain.addRelay(1, 1);
    ASSERT_EQ((std::vector<int32_t>{0, IntakeChain::UNBOUNDED}), chain.counts());
    chain.reset(2);
    EXPECT_EQ((std::vector<int32_t>{0, 0}), chain.counts());
}
