// What the plain and the ribbon particle sets do alike, run on both kinds.
#include "engine/particles/ParticleSet.h"
#include "engine/particles/RibbonParticleSet.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using Tavrin::SharedPtr;
using Tavrin::Vector2;

namespace {

// Ten is the number of trail points per ribbon.
typedef Tavrin::RibbonParticleSet<10> Ribbons;

// The record each kind hands its update callback.
template <typename Set>
struct StepRecord;
// The two kinds name their record differently; these specialisations let one callback serve both.
template <>
struct StepRecord<Tavrin::ParticleSet> {
    typedef Tavrin::ParticleSetCallbackParameters Parameters;
};
template <>
struct StepRecord<Ribbons> {
    typedef Ribbons::RibbonParticleSetCallbackParameters Parameters;
};

// The callback is a plain function that gets a void pointer, so its results have to live in static
// members. Each kind of set has its own pair.
template <typename Set>
struct UpdateCounter {
    static void count(void* parameters)
    {
        ++calls;
        seen = static_cast<typename StepRecord<Set>::Parameters*>(parameters)->particleSet;
    }
    // These outlive a test, so whoever uses them resets them first.
    static int calls;
    static Set* seen;
};
template <typename Set>
int UpdateCounter<Set>::calls = 0;
template <typename Set>
Set* UpdateCounter<Set>::seen = nullptr;

// A resting particle of mass 1 at pos.
template <typename Set>
void addAt(Set& set, Vector2 const& pos)
{
    int index = -2;
    set.addParticle(1.0f, pos, pos, 0.0f, Vector2(1, 1), Vector2(), Vector2(), 1.0f, 0.0f, 0, index);
}

template <typename Set>
class ParticleSetsTest : public ::testing::Test {};

// Each typed test below runs once per type in this list; a further kind of set also needs its own
// StepRecord.
typedef ::testing::Types<Tavrin::ParticleSet, Ribbons> SetKinds;
TYPED_TEST_SUITE(ParticleSetsTest, SetKinds);

} // namespace

// A refused add returns false, sets the index to -1 and logs, leaving the live particles, their
// count and the highest index as they were. A set of capacity 0 is full from the start.
TYPED_TEST(ParticleSetsTest, FullSetRefusesWithADiagnosticAndKeepsItsParticles)
{
    TypeParam set(2);
    addAt(set, Vector2(1, 0));
    addAt(set, Vector2(2, 0));
    TestSupport::LogCapture log;
    // Starts as a plausible slot number, so the -1 below must come from the refused call.
    int index = 5;
    EXPECT_FALSE(set.addParticle(1.0f, Vector2(9, 9), Vector2(9, 9), 0, Vector2(1, 1), Vector2(), Vector2(), 1.0f,
                                 0.0f, 0, index));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(log.contains("No more free particles"));
    EXPECT_EQ(2, set.getLiveCount());
    EXPECT_EQ(1, set.getHighestIndex());
    EXPECT_EQ(Vector2(1, 0), set.getParticle(0)->pos);
    EXPECT_EQ(Vector2(2, 0), set.getParticle(1)->pos);

    TypeParam empty(0);
    EXPECT_FALSE(empty.addParticle(1.0f, Vector2(), Vector2(), 0, Vector2(1, 1), Vector2(), Vector2(), 1.0f, 0.0f,
                                   0, index));
    EXPECT_EQ(-1, index);
}

// Velocity is normally the displacement divided by dt. With dt 0 that division has to be left out,
// so the (5, 5) given at the add remains, although the two positions lie 2 apart.
TYPED_TEST(ParticleSetsTest, StepOfNoTimeKeepsTheVelocity)
{
    TypeParam set(1);
    int index = -1;
    set.addParticle(1.0f, Vector2(2, 0), Vector2(0, 0), 0, Vector2(1, 1), Vector2(5, 5), Vector2(), -1.0f, 0.0f, 0,
                    index);
    set.updateParticles(0.0f);
    EXPECT_EQ(Vector2(5, 5), set.getParticle(0)->vel);
    EXPECT_TRUE(std::isfinite(set.getParticle(0)->pos.x));
}

// Without a callback an update runs normally and calls nothing. Once one is set, each update calls
// it once, even though the set holds no particles.
TYPED_TEST(ParticleSetsTest, UpdateInvokesTheCallbackWithTheSet)
{
    typedef UpdateCounter<TypeParam> Counter;
    TypeParam set(1);
    Counter::calls = 0;
    Counter::seen = nullptr;
    set.updateParticles(0.1f);
    EXPECT_EQ(0, Counter::calls);
    set.setUpdateCallback(SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&Counter::count)));
    set.updateParticles(0.1f);
    set.updateParticles(0.1f);
    EXPECT_EQ(2, Counter::calls);
    // The record carries a pointer to the set being updated, not to a copy of it.
    EXPECT_EQ(&set, Counter::seen);
}
