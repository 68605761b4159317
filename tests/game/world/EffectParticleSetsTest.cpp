/*
 * Checks the particle sets behind the visual effects: their sizes and damping, which of them
 * gravity moves, and how ribbons sway and curl. The fixture makes the sets anew for each test; the
 * motion tests then add resting particles, step time by hand and read back position or turn.
 * Gravity is tested through the common update, while ribbons are stepped through the static ribbon
 * function, so the two do not mix.
 */
#include "game/world/EffectParticleSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Tavrin::ParticleSet;
using Tavrin::RibbonParticle;
using Tavrin::RibbonParticleSet;
using Tavrin::Vector2;
using Varno::EffectParticleSets;

namespace {

class EffectParticleSetsTest : public ::testing::Test {
protected:
    // Four different sizes, so that a swapped argument shows up in the capacity checks.
    void SetUp() override { mSets.create(4, 3, 2, 5); }

    // A particle at rest at the origin; its slot.
    template <class Set>
    int addAtRest(Set* set, float life, bool useForce = true)
    {
        int slot = -1;
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the slot.
        EXPECT_TRUE(set->addParticle(1.0f, Vector2(), Vector2(), 0.0f, Vector2(1, 1), Vector2(), Vector2(), life,
                                     0.0f, 0, slot));
        set->getParticle(slot)->useForce = useForce;
        return slot;
    }

    EffectParticleSets mSets;
};

TEST_F(EffectParticleSetsTest, Sets_MadeWithTheirSizesAndTheRibbonsDampedBothWays)
{
    EXPECT_EQ(4u, mSets.getParticles()->getCapacity());
    EXPECT_EQ(3u, mSets.getTopParticles()->getCapacity());
    EXPECT_EQ(2u, mSets.getHazeParticles()->getCapacity());
    EXPECT_EQ(5u, mSets.getFanRibbons(0)->getCapacity());
    EXPECT_FLOAT_EQ(0.02f, mSets.getFanRibbons(0)->getDamping());
    EXPECT_FLOAT_EQ(-0.02f, mSets.getFanRibbons(1)->getDamping());
    EXPECT_EQ(mSets.getFanRibbons(1), mSets.getFanRibbons(7));
    mSets.clear();
    EXPECT_EQ(nullptr, mSets.getParticles());
    EXPECT_EQ(nullptr, mSets.getTopParticles());
    EXPECT_EQ(nullptr, mSets.getHazeParticles());
    EXPECT_EQ(nullptr, mSets.getFanRibbons(0));
    EXPECT_EQ(nullptr, mSets.getFanRibbons(1));
    // Has no expectation after it: the point is that an update with the sets gone returns
    // normally.
    mSets.update(0.1f);
}

TEST_F(EffectParticleSetsTest, Update_GravityPullsTheEffectsThatFeelForceButNotTheHaze)
{
    struct Row {
        ParticleSet* set;
        bool useForce;
        bool falls;
    };
    std::vector<Row> const rows = {{mSets.getParticles(), true, true},     {mSets.getParticles(), false, false},
                                   {mSets.getTopParticles(), true, true},  {mSets.getTopParticles(), false, false},
                                   {mSets.getHazeParticles(), true, false}};
    std::vector<int> slots;
    for (Row const& row : rows)
        slots.push_back(addAtRest(row.set, 10.0f, row.useForce));
    // Two updates, so that speed gained in the first has a step in which to move the particle.
    mSets.update(0.1f);
    mSets.update(0.1f);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        float const y = rows[i].set->getParticle(slots[i])->pos.y;
        if (rows[i].falls)
            EXPECT_LT(y, 0.0f);
        else
            EXPECT_FLOAT_EQ(0.0f, y);
    }
}

TEST_F(EffectParticleSetsTest, Ribbons_SwayAndOnlyCurlingOnesCurlOffPastHalfTheirLifeToTheirModesSide)
{
    RibbonParticleSet<10>* set = mSets.getFanRibbons(0);
    // Mode 0 curls one way, mode 2 the other, mode 1 not at all.
    std::vector<int> slots;
    for (int mode = 0; mode < 3; ++mode) {
        slots.push_back(addAtRest(set, 1.0f));
        set->getParticle(slots.back())->mode = mode;
    }
    // Life drops from 1 to 0.75, still above half, so all three modes only sway, by 0.035 *
    // sin(11.25).
    EffectParticleSets::updateRibbons(set, 0.25f, true);
    for (int slot : slots)
        EXPECT_NEAR(0.035f * std::sin(15.0f * 0.75f), set->getParticle(slot)->turn, 1e-5f);
    // At 0.25 left, mode 2 starts from a value between 0.15 and 0.225 and is scaled by 1.175 in
    // the same update. The next update scales it again by 1.175, though its step is 0.1 and not
    // 0.5: growth goes by update, not by time.
    EffectParticleSets::updateRibbons(set, 0.5f, true);
    float const first = set->getParticle(slots[2])->turn;
    EXPECT_GE(first, 0.15f * 1.175f - 1e-5f);
    EXPECT_LE(first, 0.225f * 1.175f + 1e-5f);
    EXPECT_LT(set->getParticle(slots[0])->turn, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, set->getParticle(slots[1])->turn);
    EffectParticleSets::updateRibbons(set, 0.1f, true);
    EXPECT_NEAR(first * 1.175f, set->getParticle(slots[2])->turn, 1e-5f);

    RibbonParticleSet<10>* back = mSets.getFanRibbons(1);
    int const swaying = addAtRest(back, 1.0f);
    // Also down to 0.25 left, but with curling off the ribbon goes on swaying past half its life.
    EffectParticleSets::updateRibbons(back, 0.75f, false);
    EXPECT_NEAR(0.035f * std::sin(15.0f * 0.25f), back->getParticle(swaying)->turn, 1e-5f);
}

} // namespace
