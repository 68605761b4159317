/*
 * Checks the search that gathers a pool of fluid particles outwards from a first one. Each test
 * places particles in a set, runs the search with a policy and perhaps a terrain test, and
 * compares the slots found. The layouts are small enough to work out by hand from the reach of 1.5
 * and the near distance of 0.5.
 */
#include "game/world/FluidPoolSearch.h"

#include "game/app/GameConstants.h"
#include "game/world/World.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using Tavrin::FluidParticleSet;
using Tavrin::Vector2;
using Varno::FluidPoolSearch;
using Varno::World;

namespace {

// Particles at rest at the given points, slots 0, 1, ... in order.
struct Row {
    float temperature;
    Vector2 pos;
};

class FluidPoolSearchTest : public ::testing::Test {
protected:
    void place(std::vector<Row> const& rows)
    {
        mSet.initParticles(unsigned(rows.size()));
        for (Row const& row : rows) {
            Tavrin::FluidParticle& p = *mSet.getParticle(mSet.takeSlot());
            p.pos = row.pos;
            // Equal old and new positions make the particle's path a point; the crossing test
            // overwrites this.
            p.oldPos = row.pos;
            p.temperature = row.temperature;
        }
    }
    template <class Policy>
    std::set<unsigned> poolOf(unsigned first, Policy policy, FluidPoolSearch::TerrainTest terrain = nullptr)
    {
        std::set<unsigned> pool;
        FluidPoolSearch(&mSet, 1.5f, 0.5f, terrain).find(first, pool, policy);
        return pool;
    }
    FluidParticleSet mSet;
};

TEST_F(FluidPoolSearchTest, Reach_NeighboursWithinReachChainAndAGapEndsThePool)
{
    place({{0, Vector2(0, 0)}, {0, Vector2(1, 0)}, {0, Vector2(2, 0)}, {0, Vector2(5, 0)}, {0, Vector2(6, 0)}});
    EXPECT_EQ((std::set<unsigned>{0, 1, 2}), poolOf(0, World::ConsiderPoolAny()));
    EXPECT_EQ((std::set<unsigned>{3, 4}), poolOf(4, World::ConsiderPoolAny()));
}

TEST_F(FluidPoolSearchTest, Reach_TwoWhosePathsCrossInTheStepMeetWhereverTheirHeadsAre)
{
    // The heads of 0 and 1 are about 3.16 apart, but their paths cross at the origin. The third
    // rests 3 units from the nearest path and stays out.
    place({{0, Vector2(0, -1)}, {0, Vector2(3, 0)}, {0, Vector2(0, 4)}});
    mSet.getParticle(0)->oldPos = Vector2(0, 1);
    mSet.getParticle(1)->oldPos = Vector2(-1, 0);
    EXPECT_EQ((std::set<unsigned>{0, 1}), poolOf(0, World::ConsiderPoolAny()));
}

TEST_F(FluidPoolSearchTest, Terrain_KeepsApartOnlyPairsBeyondTheNearDistance)
{
    place({{0, Vector2(0, 0)}, {0, Vector2(0.4f, 0)}, {0, Vector2(1.4f, 0)}});
    auto wall = [](Vector2 const&) { return true; };
    EXPECT_EQ((std::set<unsigned>{0, 1}), poolOf(0, World::ConsiderPoolAny(), wall));
    // The pair 1 and 2 has its midpoint at 0.9, in the wall, but 0 and 2 are 1.4 apart with theirs
    // at 0.7, in the open, so 2 joins through 0.
    auto farWall = [](Vector2 const& p) { return p.x > 0.8f; };
    EXPECT_EQ((std::set<unsigned>{0, 1, 2}), poolOf(0, World::ConsiderPoolAny(), farWall));
}

TEST_F(FluidPoolSearchTest, Policy_TheFirstAlwaysJoinsAndOnlyTakenParticlesCarryThePoolOn)
{
    float const hot = GC::TEMP_THRESHOLD;
    float const cold = -GC::TEMP_THRESHOLD;
    // From 0, boiling takes 1 but refuses the cold 2, and 3 is 2 units from 1, so the chain ends.
    // From 2, which joins as the first, both hot neighbours are in reach.
    place({{0, Vector2(0, 0)}, {hot, Vector2(1, 0)}, {cold, Vector2(2, 0)}, {hot, Vector2(3, 0)}});
    EXPECT_EQ((std::set<unsigned>{0, 1}), poolOf(0, World::ConsiderPoolBoiling()));
    EXPECT_EQ((std::set<unsigned>{0}), poolOf(0, World::ConsiderPoolFreezing()));
    EXPECT_EQ((std::set<unsigned>{1, 2, 3}), poolOf(2, World::ConsiderPoolBoiling()));
    EXPECT_EQ((std::set<unsigned>{0, 1, 2, 3}), poolOf(3, World::ConsiderPoolAny()));
}

TEST_F(FluidPoolSearchTest, First_ARemovedOrMissingParticleHasNoPool)
{
    place({{0, Vector2(0, 0)}, {0, Vector2(1, 0)}});
    // Particle 1 still lives within reach, yet a dead first particle starts no pool. Slot 7 lies
    // beyond the set's two.
    ASSERT_TRUE(mSet.releaseSlot(0));
    EXPECT_TRUE(poolOf(0, World::ConsiderPoolAny()).empty());
    EXPECT_TRUE(poolOf(7, World::ConsiderPoolAny()).empty());
    std::set<unsigned> pool;
    FluidPoolSearch(nullptr, 1.5f, 0.5f, nullptr).find(0, pool, World::ConsiderPoolAny());
    EXPECT_TRUE(pool.empty());
}

} // namespace
