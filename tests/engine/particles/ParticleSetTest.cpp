/*
 * Checks the plain particle set from the outside: handing out slots, stepping, ageing, fading and
 * drawing. The first group of tests needs no graphics; it adds particles, calls updateParticles
 * and reads the records back through getParticle. The second group records into a SpriteBatch and
 * inspects the vertices before the batch is flushed, so no pixels are read. Many tests walk a
 * table of rows and build a fresh set per row, so that free slots and the highest index do not
 * carry over. The expected numbers in the rows are worked out by hand from the rule under test.
 */
#include "engine/particles/ParticleSet.h"

#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/ParticleSlots.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Particle;
using Tavrin::ParticleSet;
using Tavrin::PositionTextureColorVert;
using Tavrin::SharedPtr;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;

namespace {

// Adds a resting particle of mass 1 with the given life.
int add(ParticleSet& set, float life, Vector2 const& pos = Vector2(0, 0))
{
    // Neither a slot nor the -1 that a refused add reports, so an index that was never written
    // stands out.
    int index = -2;
    // The position is passed as the old position too. A step moves by the difference of the two,
    // so the particle stays put unless a test changes oldPos.
    set.addParticle(1.0f, pos, pos, 0.0f, Vector2(1, 1), Vector2(), Vector2(), life, 0.0f, 0, index);
    return index;
}

} // namespace

// The highest index starts at -1 here, while an empty ribbon set reports 0. Code that loops up to
// the highest index has to allow for both.
TEST(ParticleSetTest, NewSetListsEverySlotFreeAndNothingInUse)
{
    ParticleSet set(4);
    EXPECT_EQ(4u, set.getCapacity());
    EXPECT_EQ(4u, set.getFreeCount());
    EXPECT_EQ(-1, set.getHighestIndex());
    EXPECT_EQ(0, set.getLiveCount());
    EXPECT_EQ(4u, set.getMaxParticles());
    EXPECT_FLOAT_EQ(1.0f, set.getOmegaDamping());
    EXPECT_FLOAT_EQ(1e-4f, set.getDamping());
    EXPECT_FALSE(set.hasUpdateCallback());

    // Reads a slot that was never handed out: the records exist from construction, and these are
    // their values before an add.
    Particle const& p = *set.getParticle(3);
    EXPECT_EQ(Vector2(1, 1), p.size);
    EXPECT_EQ(Vector2(0, 0), p.pos);
    EXPECT_FLOAT_EQ(0.0f, p.mass);
    EXPECT_FLOAT_EQ(0.0f, p.invMass);
    EXPECT_FLOAT_EQ(-1.0f, p.lifeLeft);
    EXPECT_FLOAT_EQ(-1.0f, p.lifeTime);
    EXPECT_FLOAT_EQ(0.1f, p.fadeOutTime);
    EXPECT_FLOAT_EQ(0.0f, p.fadeInTime);
    EXPECT_FALSE(p.alive);
    EXPECT_FALSE(p.useForce);

    // Comes last because taking the slots uses up the free ones counted above.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), TestSupport::takeEverySlot(set)) << "slots are handed out in ascending order";
}

// A set built with capacity 0 can be sized later, but just once: with slots already present,
// initParticles logs and changes nothing, even when the requested number is smaller.
TEST(ParticleSetTest, InitParticlesFillsAnEmptySetAndRefusesAFilledOne)
{
    ParticleSet set(0);
    set.initParticles(3);
    EXPECT_EQ(3u, set.getCapacity());
    EXPECT_EQ(3u, set.getFreeCount());
    EXPECT_EQ(3u, set.getMaxParticles());

    // A particle at a position other than the default makes a rebuilt or cleared slot 0 visible
    // further down.
    int const taken = add(set, 5.0f, Vector2(4, 4));
    EXPECT_EQ(0, taken);
    // Created before the call so that the message of the refused call is caught.
    TestSupport::LogCapture log;
    set.initParticles(2);
    EXPECT_TRUE(log.contains("already holds"));
    EXPECT_EQ(3u, set.getCapacity());
    EXPECT_EQ(Vector2(4, 4), set.getParticle(taken)->pos) << "the live particle stays where it was";
    // Slot 0 is missing from the list because its particle still holds it; the refusal did not
    // refill the free list.
    EXPECT_EQ(std::vector<int>({1, 2}), TestSupport::takeEverySlot(set));
}

// The arguments differ from one another, so two of them swapped on the way into the record would
// show up.
TEST(ParticleSetTest, AddParticleFillsTheFrontFreeSlotFromItsArguments)
{
    struct Row {
        std::string why;
        float mass;
        // The inverse is stored for the step to multiply with: mass 2 gives 0.5. Mass 0 is stored
        // as 0 and not as infinity, which is what makes such a particle ignore force.
        float expectedInvMass;
        float life;
    };
    std::vector<Row> const rows = {
        {"mass 2", 2.0f, 0.5f, 3.0f},
        {"mass 0 feels no force", 0.0f, 0.0f, 1.5f},
        {"immortal", 4.0f, 0.25f, -1.0f},
    };
    for (Row const& row : rows) {
        ParticleSet set(3);
        set.getParticle(0)->fadeOutTime = 9.0f; // left over from an earlier user
        int index = -2;
        ASSERT_TRUE(set.addParticle(row.mass, Vector2(1, 2), Vector2(0, 1), 30.0f, Vector2(5, 6), Vector2(7, 8),
                                    Vector2(9, 10), row.life, 12.0f, 2, index))
            << row.why;
        // The checks below read slot 0, so they mean nothing if the particle went elsewhere.
        ASSERT_EQ(0, index) << row.why;
        Particle const& p = *set.getParticle(0);
        EXPECT_FLOAT_EQ(row.mass, p.mass) << row.why;
        EXPECT_FLOAT_EQ(row.expectedInvMass, p.invMass) << row.why;
        EXPECT_FLOAT_EQ(30.0f, p.angle) << row.why;
        EXPECT_EQ(Vector2(1, 2), p.pos) << row.why;
        EXPECT_EQ(Vector2(0, 1), p.oldPos) << row.why;
        EXPECT_EQ(Vector2(7, 8), p.vel) << row.why;
        EXPECT_EQ(Vector2(9, 10), p.force) << row.why;
        EXPECT_EQ(Vector2(5, 6), p.size) << row.why;
        // The target size starts equal to the size, so a particle does not grow or shrink until a
        // caller sets another growToSize.
        EXPECT_EQ(Vector2(5, 6), p.growToSize) << row.why;
        EXPECT_FLOAT_EQ(row.life, p.lifeLeft) << row.why;
        EXPECT_FLOAT_EQ(row.life, p.lifeTime) << row.why;
        EXPECT_FLOAT_EQ(12.0f, p.omega) << row.why;
        EXPECT_EQ(2, p.textureIndex) << row.why;
        EXPECT_TRUE(p.alive) << row.why;
        EXPECT_TRUE(p.useForce) << row.why;
        // An add writes 0.5, replacing both the 9 left in the slot and the 0.1 of an unused
        // record. A caller who wants another fade has to set it after adding.
        EXPECT_FLOAT_EQ(0.5f, p.fadeOutTime) << row.why;
        EXPECT_EQ(1, set.getLiveCount()) << row.why;
        EXPECT_EQ(0, set.getHighestIndex()) << row.why;
        EXPECT_EQ(std::vector<int>({1, 2}), TestSupport::takeEverySlot(set)) << row.why;
    }
}


// The new position is pos + (pos - oldPos) * (1 - damping) + force * invMass * dt * dt. For "force
// over mass 2" that is 8 * 0.5 * 0.25 = 1 in x and -4 * 0.5 * 0.25 = -0.5 in y. Damping is applied
// per step and is not scaled by dt: with 0.02 a displacement of 1 becomes 0.98 although dt is 0.5.
TEST(ParticleSetTest, StepMovesByTheDampedDisplacementAndTheForceOverTheMass)
{
    struct Row {
        std::string why;
        float damping, mass, dt;
        Vector2 pos, oldPos, force;
        Vector2 expectedPos;
    };
    std::vector<Row> const rows = {
        {"coasting", 1e-4f, 1.0f, 1.0f, {10, 0}, {9, 0}, {0, 0}, {10.9999f, 0}},
        {"damping slows", 0.02f, 1.0f, 0.5f, {0, 0}, {0, -1}, {0, 0}, {0, 0.98f}},
        {"negative damping speeds up", -0.02f, 1.0f, 0.5f, {0, 0}, {-1, 0}, {0, 0}, {1.02f, 0}},
        {"force over mass 2", 0.0f, 2.0f, 0.5f, {0, 0}, {0, 0}, {8, -4}, {1, -0.5f}},
        {"mass 0 ignores force", 0.0f, 0.0f, 0.5f, {1, 1}, {0, 0}, {100, 100}, {2, 2}},
    };
    for (Row const& row : rows) {
        ParticleSet set(1);
        set.setDamping(row.damping);
        int index = -1;
        // The life of -1 keeps ageing out of the test, and the velocity passed in is zero because
        // the step works from the two positions instead.
        set.addParticle(row.mass, row.pos, row.oldPos, 0, Vector2(1, 1), Vector2(), row.force, -1.0f, 0.0f, 0,
                        index);
        set.updateParticles(row.dt);
        Particle const& p = *set.getParticle(0);
        EXPECT_NEAR(row.expectedPos.x, p.pos.x, 1e-5f) << row.why;
        EXPECT_NEAR(row.expectedPos.y, p.pos.y, 1e-5f) << row.why;
        // The position before the step becomes the old one, which carries the motion over to the
        // next step.
        EXPECT_EQ(row.pos, p.oldPos) << row.why;
        // Velocity is a result of the step, not an input: in "damping slows" 0.98 over 0.5 s gives
        // 1.96.
        EXPECT_NEAR((row.expectedPos.x - row.pos.x) / row.dt, p.vel.x, 1e-4f) << row.why;
        EXPECT_NEAR((row.expectedPos.y - row.pos.y) / row.dt, p.vel.y, 1e-4f) << row.why;
        // A lasting force therefore has to be set again before each step.
        EXPECT_EQ(Vector2(0, 0), p.force) << row.why << ": the force is used up";
    }
}


// The angle grows by omega per update, whatever dt is, so the turn depends on the number of
// updates. Omega is multiplied by its damping before it is added: 3 becomes 1.5 and then 0.75,
// taking the angle from 10 to 12.25. A factor of 1 keeps the spin whole, unlike setDamping, where
// 0 means no loss.
TEST(ParticleSetTest, SpinIsAddedOncePerStepWithItsDamping)
{
    struct Row {
        std::string why;
        float omegaDamping;
        int steps;
        float dt;
        float expectedAngle;
    };
    std::vector<Row> const rows = {
        {"one step", 1.0f, 1, 0.1f, 13.0f},
        {"half the step time, twice the steps: twice the turn", 1.0f, 2, 0.05f, 16.0f},
        {"damped spin", 0.5f, 2, 0.1f, 10.0f + 1.5f + 0.75f},
    };
    for (Row const& row : rows) {
        ParticleSet set(1);
        set.setOmegaDamping(row.omegaDamping);
        int index = -1;
        set.addParticle(1.0f, Vector2(), Vector2(), 10.0f, Vector2(1, 1), Vector2(), Vector2(), -1.0f,
                        3.0f, 0, index);
        for (int s = 0; s < row.steps; ++s)
            set.updateParticles(row.dt);
        EXPECT_FLOAT_EQ(row.expectedAngle, set.getParticle(0)->angle) << row.why;
    }
}

// A life of 0.15 survives the first step with 0.05 left and runs out in the second.
TEST(ParticleSetTest, ParticleWhoseLifeRunsOutDiesInPlaceAndItsSlotIsTakenNext)
{
    ParticleSet set(4);
    add(set, 10.0f);
    int const shortLived = add(set, 0.15f, Vector2(5, 5));
    add(set, 10.0f);
    // Gives the particle a displacement of one unit in x. Without it the check that a dying
    // particle is not moved would hold for a resting one as well.
    set.getParticle(shortLived)->oldPos = Vector2(4, 5);

    set.updateParticles(0.1f);
    EXPECT_TRUE(set.getParticle(shortLived)->alive);
    // Taken after the first step, which did move the particle.
    Vector2 const lastPos = set.getParticle(shortLived)->pos;

    set.updateParticles(0.1f);
    EXPECT_FALSE(set.getParticle(shortLived)->alive);
    EXPECT_EQ(lastPos, set.getParticle(shortLived)->pos) << "a dying particle is not moved";
    EXPECT_EQ(2, set.getLiveCount());
    // Slot 2 still lives above the freed slot, so the highest index does not drop.
    EXPECT_EQ(2, set.getHighestIndex());
    // Slot 1 goes to the front of the free list, ahead of slot 3, which was never used.
    EXPECT_EQ(std::vector<int>({1, 3}), TestSupport::takeEverySlot(set)) << "the freed slot comes first";
}

// The highest index is lowered past dead slots until it meets a live one, but not below 0. A value
// of 0 can therefore mean that slot 0 lives or that nothing does; getLiveCount tells the two
// apart. Lives of 0 and below do not run out.
TEST(ParticleSetTest, HighestIndexFallsToTheHighestLiveSlotAndStopsAtZero)
{
    struct Row {
        std::string why;
        std::vector<float> lives; // one particle per slot, in order
        int expectedHighest;
    };
    std::vector<Row> const rows = {
        {"the top one dies, one below lives", {5.0f, 0.05f, 0.05f, 0.05f}, 0},
        {"the top one dies, a middle one lives", {0.05f, 5.0f, 0.05f, 0.05f}, 1},
        {"every one dies", {0.05f, 0.05f, 0.05f}, 0},
        {"only slot 0, and it dies", {0.05f}, 0},
        {"a lower one dies, the top lives", {0.05f, 5.0f}, 1},
        {"immortal ones never die", {-1.0f, 0.0f}, 1},
    };
    for (Row const& row : rows) {
        // One slot per life, so the set is full before the step and each free slot afterwards
        // belongs to a particle that died.
        ParticleSet set(unsigned(row.lives.size()));
        for (float life : row.lives)
            add(set, life);
        // Longer than the 0.05 lives and far shorter than the 5.0 ones, so one step settles who
        // dies.
        set.updateParticles(0.1f);
        EXPECT_EQ(row.expectedHighest, set.getHighestIndex()) << row.why;
        int alive = 0;
        // Counts the alive flags independently, to confirm that the live and free counts agree
        // with the records.
        for (unsigned i = 0; i < set.getCapacity(); ++i)
            alive += set.getParticle(int32_t(i))->alive ? 1 : 0;
        EXPECT_EQ(alive, set.getLiveCount()) << row.why;
        EXPECT_EQ(row.lives.size() - size_t(alive), set.getFreeCount()) << row.why;
    }
}


// With a fade-in time, a particle younger than it is scaled by age / fadeInTime, where age is
// lifeTime - lifeLeft: (2 - 1.75) / 0.5 = 0.5. Otherwise the factor is lifeLeft / fadeOutTime,
// which may exceed 1: 1 / 0.5 doubles 200 to 400, held at 255. A fade time of 0 skips its
// division. The factor applies to alpha as well as to the colour channels.
TEST(ParticleSetTest, ColourFadesInThenOutAndNeverDividesByZero)
{
    Color const base(200, 100, 50, 250);
    struct Row {
        std::string why;
        float lifeTime, lifeLeft, fadeIn, fadeOut;
        Color expected;
    };
    std::vector<Row> const rows = {
        {"no fade-in, plenty of life: brighter, saturating", 2.0f, 1.0f, 0.0f, 0.5f, {255, 200, 100, 255}},
        {"no fade-in, half the fade-out left", 2.0f, 0.25f, 0.0f, 0.5f, {100, 50, 25, 125}},
        {"fade-in, age 0: transparent black", 2.0f, 2.0f, 0.5f, 0.5f, {0, 0, 0, 0}},
        {"fade-in, half way", 2.0f, 1.75f, 0.5f, 0.5f, {100, 50, 25, 125}},
        {"fade-in done, end fade", 2.0f, 0.5f, 0.5f, 0.5f, {200, 100, 50, 250}},
        {"no fade-out time: unchanged", 2.0f, 0.01f, 0.0f, 0.0f, base},
        {"life 0: invisible", 0.0f, 0.0f, 0.0f, 0.5f, {0, 0, 0, 0}},
        {"life 0 and no fade times: unchanged", 0.0f, 0.0f, 0.0f, 0.0f, base},
        {"tiny fade-out: saturates, no overflow", 2.0f, 1.0f, 0.0f, 1e-30f, {255, 255, 255, 255}},
    };
    ParticleSet set(1);
    for (Row const& row : rows) {
        // A loose record is enough, since the colour is worked out from the particle passed in and
        // not from a slot of the set.
        Particle p;
        p.lifeTime = row.lifeTime;
        p.lifeLeft = row.lifeLeft;
        p.fadeInTime = row.fadeIn;
        p.fadeOutTime = row.fadeOut;
        EXPECT_EQ(row.expected, set._getParticleColor(&p, base)) << row.why;
    }
}

// Opens a batch for each test and leaves it open, so that a test can draw and then read the
// recorded vertices before anything is flushed.
class ParticleSetDrawTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // textures would be made without working graphics.
        if (HasFatalFailure())
            return;
        // The cached GL state is static and would otherwise keep what an earlier test left in it.
        Tavrin::GraphicsGL::getState() = Tavrin::GraphicsGL::State();
        white = TestSupport::SolidTexture::make(Color::White);
        red = TestSupport::SolidTexture::make(Color::Red);
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    }

    void TearDown() override { batch.flush(); }

    // Joins the vertices of all draw actions, layer by layer. It has to be called while the batch
    // is still open.
    std::vector<PositionTextureColorVert> verts() const
    {
        std::vector<PositionTextureColorVert> all;
        for (auto const& layer : batch.getLayers())
            for (SpriteBatch::DrawAction const* action : layer.second)
                all.insert(all.end(), action->verts.begin(), action->verts.end());
        return all;
    }

    // Centre and side lengths of the quad recorded at the given vertex.
    struct Quad {
        Vector2 centre;
        float width;
        float height;
        Color colour;
    };
    // A quad takes six vertices, and its corners are the middle four; first is the index of the
    // leading extra one, so the second quad of a batch starts at 6. Corners a and d lie opposite
    // each other, which makes their midpoint the centre. Side lengths are measured with hypot so
    // that they also hold for a turned quad.
    static Quad quadAt(std::vector<PositionTextureColorVert> const& v, size_t first)
    {
        PositionTextureColorVert const& a = v[first + 1];
        PositionTextureColorVert const& b = v[first + 2];
        PositionTextureColorVert const& c = v[first + 3];
        PositionTextureColorVert const& d = v[first + 4];
        Quad q;
        q.centre = Vector2((a.x + d.x) / 2, (a.y + d.y) / 2);
        q.width = std::hypot(b.x - a.x, b.y - a.y);
        q.height = std::hypot(c.x - a.x, c.y - a.y);
        q.colour = Color(a.r, a.g, a.b, a.a);
        return q;
    }

    SharedPtr<Texture> white;
    SharedPtr<Texture> red;
    SpriteBatch batch;
};

// The offset is turned by the particle's angle before it is added: (4, 0) at 90 degrees becomes
// (0, 4), so the centre is (100, 54). The width follows the age. Up to apexStart it runs from
// startSize to size: age 0.5 of 1 gives 2 + 8 * 0.5 = 6. Between the apexes it stays at 10. After
// apexEnd it heads for growToSize: age 3 is half way from 2 to 4, giving 15. Easing replaces the
// fraction by its sine at the start and by one minus its cosine at the end.
TEST_F(ParticleSetDrawTest, QuadSitsAtTheTurnedOffsetWithTheSizeOfItsPhase)
{
    struct Row {
        std::string why;
        float lifeTime, lifeLeft, apexStart, apexEnd;
        bool slerpStart, slerpEnd;
        float expectedWidth;
    };
    // startSize 2, size 10, growToSize 20 (widths; heights are half).
    std::vector<Row> const rows = {
        {"growing, linear", 4.0f, 3.5f, 1.0f, 2.0f, false, false, 6.0f},
        {"growing, eased", 4.0f, 3.5f, 1.0f, 2.0f, true, false, 2.0f + 8.0f * std::sin(0.5f * 1.5707963f)},
        {"plateau", 4.0f, 2.5f, 1.0f, 2.0f, false, false, 10.0f},
        {"ending, linear", 4.0f, 1.0f, 1.0f, 2.0f, false, false, 15.0f},
        {"ending, eased", 4.0f, 1.0f, 1.0f, 2.0f, false, true, 10.0f + 10.0f * (1 - std::cos(0.5f * 1.5707963f))},
        {"immortal keeps its size", -1.0f, -1.0f, 1.0f, 2.0f, false, false, 10.0f},
        {"life 0 with no phases: its size, not a division by zero", 0.0f, 0.0f, 0.0f, 0.0f, false, false, 10.0f},
    };
    for (Row const& row : rows) {
        ParticleSet set(1);
        int index = -1;
        set.addParticle(1.0f, Vector2(100, 50), Vector2(100, 50), 90.0f, Vector2(10, 5), Vector2(), Vector2(),
                        row.lifeTime, 0.0f, 0, index);
        Particle& p = *set.getParticle(0);
        // Sets the age directly; reaching it through updateParticles would mix stepping into the
        // test.
        p.lifeLeft = row.lifeLeft;
        p.offset = Vector2(4, 0);
        p.startSize = Vector2(2, 1);
        p.growToSize = Vector2(20, 10);
        p.apexStart = row.apexStart;
        p.apexEnd = row.apexEnd;
        p.sizeSlerpStart = row.slerpStart;
        p.sizeSlerpEnd = row.slerpEnd;
        p.fadeOutTime = 0.0f;
        // Starts each row with an empty batch, so the six vertices counted below are its own.
        batch.flush();
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        set.drawParticles(batch, white, Color::White, 0);
        std::vector<PositionTextureColorVert> const v = verts();
        ASSERT_EQ(6u, v.size()) << row.why;
        Quad const q = quadAt(v, 0);
        EXPECT_NEAR(100.0f, q.centre.x, 1e-3f) << row.why << ": the offset turned a quarter";
        EXPECT_NEAR(54.0f, q.centre.y, 1e-3f) << row.why;
        EXPECT_NEAR(row.expectedWidth, q.width, 1e-3f) << row.why;
        // The sizes in this test are twice as wide as high, so the height is half the width in
        // each phase.
        EXPECT_NEAR(row.expectedWidth / 2, q.height, 1e-3f) << row.why;
    }
}

TEST_F(ParticleSetDrawTest, ScaleAndFadeApplyOnlyInTheScaledForm)
{
    ParticleSet set(2);
    int index = -1;
    set.addParticle(1.0f, Vector2(0, 0), Vector2(0, 0), 0, Vector2(4, 2), Vector2(), Vector2(), 0.25f, 0.0f, 0,
                    index);
    set.addParticle(1.0f, Vector2(50, 0), Vector2(50, 0), 0, Vector2(4, 2), Vector2(), Vector2(), -1.0f, 0.0f, 0,
                    index);
    Color const tint(200, 100, 50, 250);
    // The long form takes a scale, 4 * 3 = 12 wide here, and a flag that is false to draw the
    // plain tint.
    set.drawParticles(batch, white, tint, 0, 3.0f, false);
    std::vector<PositionTextureColorVert> v = verts();
    ASSERT_EQ(12u, v.size());
    EXPECT_NEAR(12.0f, quadAt(v, 0).width, 1e-3f);
    EXPECT_EQ(tint, quadAt(v, 0).colour) << "not faded";
    EXPECT_EQ(tint, quadAt(v, 6).colour);

    batch.flush();
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    // The short form draws at the particle's own size and with fading: 0.25 s left of a 0.5 s fade
    // halves the tint.
    set.drawParticles(batch, white, tint, 0);
    v = verts();
    ASSERT_EQ(12u, v.size());
    EXPECT_NEAR(4.0f, quadAt(v, 0).width, 1e-3f);
    EXPECT_EQ(Color(100, 50, 25, 125), quadAt(v, 0).colour) << "faded by 0.25 of 0.5 s";
    EXPECT_EQ(tint, quadAt(v, 6).colour) << "an immortal particle never fades";
}

// A particle's textureIndex selects from the list. An index past its end, here 7 with two
// textures, is logged and that particle skipped, while the others are still drawn.
TEST_F(ParticleSetDrawTest, TextureListDrawsEachParticleWithItsTextureAndSkipsOnesOutsideIt)
{
    ParticleSet set(3);
    int index = -1;
    for (int texture : {1, 0, 7})
        set.addParticle(1.0f, Vector2(), Vector2(), 0, Vector2(1, 1), Vector2(), Vector2(), -1.0f, 0.0f, texture,
                        index);
    TestSupport::LogCapture log;
    set.drawParticles(batch, std::vector<SharedPtr<Texture>>{white, red}, Color::White, 2);
    EXPECT_TRUE(log.contains("texture 7"));
    // The layer is looked up with at() below, which throws when it is missing.
    ASSERT_EQ(1u, batch.getLayers().count(2));
    std::vector<unsigned> names;
    size_t total = 0;
    // Sums over the actions and searches their names, so the test does not depend on the order in
    // which the batch keeps them.
    for (SpriteBatch::DrawAction const* action : batch.getLayers().at(2)) {
        names.push_back(action->textureName);
        total += action->verts.size();
    }
    EXPECT_EQ(12u, total) << "two quads, the third particle is not drawn";
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), unsigned(red->mGLName)));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), unsigned(white->mGLName)));
}

// The first particle dies in the step but stays in slot 0, below the highest index, so drawing has
// to skip it by its state.
TEST_F(ParticleSetDrawTest, DeadParticlesAreNotDrawn)
{
    ParticleSet set(2);
    add(set, 0.05f, Vector2(0, 0));
    add(set, 5.0f, Vector2(30, 0));
    set.updateParticles(0.1f);
    set.drawParticles(batch, white, Color::White, 0);
    std::vector<PositionTextureColorVert> const v = verts();
    ASSERT_EQ(6u, v.size());
    // Shows that the one quad belongs to the survivor and not to the dead particle at x 0.
    EXPECT_NEAR(30.0f, quadAt(v, 0).centre.x, 1e-3f);
}
