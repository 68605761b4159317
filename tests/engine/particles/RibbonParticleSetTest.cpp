/*
 * Checks the ribbon set, whose particles keep a trail of past positions and are drawn as a strip
 * along it. The first tests cover slots, stepping and trails without graphics; the draw tests
 * examine recorded vertices, and the last one reads pixels. Moving and recording are separate
 * calls: updateParticles moves and ages the particles, and updateTrails then stores their
 * positions. A negative life selects a different way of drawing, a single turned quad instead of
 * the strip.
 */
#include "engine/particles/RibbonParticleSet.h"

#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/LogCapture.h"
#include "support/ParticleSlots.h"
#include "support/PixelTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::PositionTextureColorVert;
using Tavrin::SharedPtr;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;

namespace {

typedef Tavrin::RibbonParticleSet<10> Ribbons;
typedef Tavrin::RibbonParticle<10> Ribbon;

// The size of (6, 0) gives a strip 6 wide whose ends are not lengthened, since size.y sets how far
// they reach. With the default positions the particle is at rest.
int add(Ribbons& set, float life, Vector2 const& pos = Vector2(0, 0), Vector2 const& oldPos = Vector2(0, 0))
{
    int index = -2;
    set.addParticle(1.0f, pos, oldPos, 0.0f, Vector2(6, 0), Vector2(), Vector2(), life, 0.0f, 0, index);
    return index;
}

} // namespace

// Unlike the plain set, an empty ribbon set reports 0 as its highest index, so that value alone
// does not show that slot 0 is in use.
TEST(RibbonParticleSetTest, NewSetHasEverySlotFreeInAscendingOrder)
{
    Ribbons set(3);
    EXPECT_EQ(3u, set.getCapacity());
    EXPECT_EQ(3u, set.getFreeCount());
    EXPECT_EQ(0, set.getHighestIndex());
    EXPECT_EQ(0, set.getLiveCount());
    EXPECT_EQ(3, set.getMaxParticles());
    // Two vertices for each of the ten points, plus one repeated at either end: 2 * 10 + 2.
    EXPECT_EQ(22, set.getVertexCount());
    EXPECT_FLOAT_EQ(1e-4f, set.getDamping());
    EXPECT_FALSE(set.hasUpdateCallback());

    Ribbon const& p = *set.getParticle(2);
    EXPECT_EQ(10, p.numPoints);
    EXPECT_EQ(1, p.mode);
    EXPECT_FLOAT_EQ(0.0f, p.turn);
    EXPECT_FLOAT_EQ(-1.0f, p.lifeLeft);
    EXPECT_FLOAT_EQ(0.1f, p.fadeOutTime);
    EXPECT_EQ(Vector2(1, 1), p.size);
    EXPECT_FALSE(p.alive);

    EXPECT_EQ(std::vector<int>({0, 1, 2}), TestSupport::takeEverySlot(set)) << "slots are handed out in ascending order";
}

// Besides the fields shared with the plain particle, an add has to reset what belongs to the
// trail. A slot may have been used before, and its old turn or points would otherwise show in the
// new ribbon.
TEST(RibbonParticleSetTest, AddParticleFillsTheRecordAndStartsTheTrailAtThePosition)
{
    struct Row {
        std::string why;
        float mass;
        float expectedInvMass;
    };
    std::vector<Row> const rows = {{"mass 4", 4.0f, 0.25f}, {"mass 0", 0.0f, 0.0f}};
    for (Row const& row : rows) {
        Ribbons set(2);
        set.getParticle(0)->turn = 3.0f; // left by an earlier user
        int index = -2;
        ASSERT_TRUE(set.addParticle(row.mass, Vector2(1, 2), Vector2(0, 1), 45.0f, Vector2(5, 6), Vector2(7, 8),
                                    Vector2(9, 10), 2.5f, 11.0f, 12, index));
        ASSERT_EQ(0, index) << row.why;
        Ribbon const& p = *set.getParticle(0);
        EXPECT_FLOAT_EQ(row.mass, p.mass) << row.why;
        EXPECT_FLOAT_EQ(row.expectedInvMass, p.invMass) << row.why;
        EXPECT_FLOAT_EQ(45.0f, p.angle) << row.why;
        EXPECT_EQ(Vector2(1, 2), p.pos) << row.why;
        EXPECT_EQ(Vector2(0, 1), p.oldPos) << row.why;
        EXPECT_EQ(Vector2(7, 8), p.vel) << row.why;
        EXPECT_EQ(Vector2(9, 10), p.force) << row.why;
        EXPECT_EQ(Vector2(5, 6), p.size) << row.why;
        EXPECT_EQ(Vector2(5, 6), p.growToSize) << row.why;
        EXPECT_FLOAT_EQ(2.5f, p.lifeLeft) << row.why;
        EXPECT_FLOAT_EQ(2.5f, p.lifeTime) << row.why;
        EXPECT_FLOAT_EQ(11.0f, p.omega) << row.why;
        EXPECT_EQ(12, p.textureIndex) << row.why;
        EXPECT_TRUE(p.alive) << row.why;
        EXPECT_TRUE(p.useForce) << row.why;
        EXPECT_FLOAT_EQ(0.5f, p.fadeOutTime) << row.why;
        EXPECT_FLOAT_EQ(0.0f, p.turn) << row.why;
        // All ten points start at the new position, so the trail has no length until the particle
        // has moved and been recorded.
        for (Vector2 const& point : p.points)
            EXPECT_EQ(Vector2(1, 2), point) << row.why;
        EXPECT_EQ(1, set.getLiveCount()) << row.why;
        EXPECT_EQ(std::vector<int>({1}), TestSupport::takeEverySlot(set)) << row.why;
    }
}


TEST(RibbonParticleSetTest, StepUsesTheSetsDampingAndLeavesTheSpinAlone)
{
    struct Row {
        std::string why;
        float damping, mass, dt;
        Vector2 pos, oldPos, force, expectedPos;
    };
    std::vector<Row> const rows = {
        {"fan streak damped by +0.02", 0.02f, 1.0f, 0.5f, {10, 0}, {9, 0}, {0, 0}, {10.98f, 0}},
        {"fan streak sped up by -0.02", -0.02f, 1.0f, 0.5f, {0, 10}, {0, 9}, {0, 0}, {0, 11.02f}},
        {"force over mass 2", 0.0f, 2.0f, 0.5f, {0, 0}, {0, 0}, {8, 4}, {1, 0.5f}},
        {"mass 0 ignores force", 0.0f, 0.0f, 0.5f, {0, 0}, {-1, 0}, {50, 50}, {1, 0}},
    };
    for (Row const& row : rows) {
        Ribbons set(1);
        set.setDamping(row.damping);
        int index = -1;
        set.addParticle(row.mass, row.pos, row.oldPos, 30.0f, Vector2(1, 1), Vector2(), row.force, 5.0f, 4.0f, 0,
                        index);
        set.updateParticles(row.dt);
        Ribbon const& p = *set.getParticle(0);
        EXPECT_NEAR(row.expectedPos.x, p.pos.x, 1e-5f) << row.why;
        EXPECT_NEAR(row.expectedPos.y, p.pos.y, 1e-5f) << row.why;
        EXPECT_EQ(row.pos, p.oldPos) << row.why;
        EXPECT_NEAR((row.expectedPos.x - row.pos.x) / row.dt, p.vel.x, 1e-4f) << row.why;
        EXPECT_NEAR((row.expectedPos.y - row.pos.y) / row.dt, p.vel.y, 1e-4f) << row.why;
        // The step uses the force up, so it acts once unless it is set again.
        EXPECT_EQ(Vector2(0, 0), p.force) << row.why;
        EXPECT_FLOAT_EQ(30.0f, p.angle) << row.why;
        EXPECT_FLOAT_EQ(4.0f, p.omega) << row.why;
        // Ageing subtracts dt: 5 - 0.5.
        EXPECT_FLOAT_EQ(4.5f, p.lifeLeft) << row.why;
    }
}


// Slots are visited in ascending order and each freed one goes to the front of the free list, so
// the last to be freed is the first to be reused: when 1 and 2 die, the order is 2, 1. The highest
// index falls to the top live slot and stops at 0.
TEST(RibbonParticleSetTest, DyingParticlesFreeTheirSlotsAndLowerTheHighestIndex)
{
    struct Row {
        std::string why;
        std::vector<float> lives;
        int expectedHighest;
        std::vector<int> expectedFree;
    };
    std::vector<Row> const rows = {
        {"top dies, slot 0 lives", {5.0f, 0.05f, 0.05f}, 0, {2, 1}},
        {"top dies, middle lives", {0.05f, 5.0f, 0.05f}, 1, {2, 0}},
        {"all die", {0.05f, 0.05f}, 0, {1, 0}},
        {"life -1 and 0 never die", {-1.0f, 0.0f, 0.05f}, 1, {2}},
        {"a slot above stays free", {0.05f, 5.0f, 5.0f, /* unused */}, 2, {0}},
    };
    for (Row const& row : rows) {
        // One slot more than there are lives, to show that a slot never used is handed out after
        // the freed ones.
        Ribbons set(unsigned(row.lives.size()) + 1);
        for (float life : row.lives)
            add(set, life);
        set.updateParticles(0.1f);
        EXPECT_EQ(row.expectedHighest, set.getHighestIndex()) << row.why;
        // The list of freed slots also tells how many died: three lives and two freed slots leave
        // one particle.
        EXPECT_EQ(int(row.lives.size() - row.expectedFree.size()), set.getLiveCount()) << row.why;
        std::vector<int> expected = row.expectedFree;
        expected.push_back(int(row.lives.size())); // the never-used last slot
        EXPECT_EQ(expected, TestSupport::takeEverySlot(set)) << row.why;
    }
}

// Covers a slot's whole cycle: in use, freed, left alone during a further step, then taken again.
TEST(RibbonParticleSetTest, FreedSlotIsTakenNextAndADeadParticleIsNotMoved)
{
    Ribbons set(3);
    add(set, 5.0f);
    // The old position lies one unit behind, so the particle would move to x 5 if it were stepped.
    int const dying = add(set, 0.05f, Vector2(4, 4), Vector2(3, 4));
    set.updateParticles(0.1f);
    EXPECT_EQ(Vector2(4, 4), set.getParticle(dying)->pos);
    EXPECT_EQ(0, set.getHighestIndex());
    set.updateParticles(0.1f);
    EXPECT_EQ(Vector2(4, 4), set.getParticle(dying)->pos);
    // Slot 1 is taken again ahead of slot 2, which was never used, and the highest index rises
    // with it.
    EXPECT_EQ(dying, add(set, 1.0f, Vector2(9, 9), Vector2(9, 9)));
    EXPECT_EQ(1, set.getHighestIndex());
    for (Vector2 const& point : set.getParticle(dying)->points)
        EXPECT_EQ(Vector2(9, 9), point) << "the reused slot starts a fresh trail";
}

// Point 0 is the newest position, and each recording shifts the others back by one. After 3
// updates the x values are 4, 3, 2 and then 1 for the rest, since the trail began filled with the
// start. Nine updates leave the start in the last point, ten push it out, and after 15 the trail
// runs from 16 down to 7.
TEST(RibbonParticleSetTest, TrailKeepsTheLastTenPositionsNewestFirst)
{
    for (int updates : {1, 3, 9, 10, 15}) {
        Ribbons set(1);
        // Without damping each step repeats the last displacement exactly, which keeps the
        // expected positions whole numbers.
        set.setDamping(0.0f);
        add(set, -1.0f, Vector2(1, 0), Vector2(0, 0)); // one unit along x per step
        for (int u = 0; u < updates; ++u) {
            // The order matters: recording after the move puts the new position, not the previous
            // one, at the head.
            set.updateParticles(0.1f);
            set.updateTrails();
        }
        Ribbon const& p = *set.getParticle(0);
        for (int k = 0; k < 10; ++k) {
            // After u updates the particle is at 1 + u; before the first it sat at 1.
            int const step = updates - k;
            float const expectedX = step >= 0 ? 1.0f + float(step) : 1.0f;
            EXPECT_NEAR(expectedX, p.points[k].x, 1e-4f) << updates << " updates, point " << k;
            EXPECT_FLOAT_EQ(0.0f, p.points[k].y);
        }
    }
}


// The highest index is 0 even with no slots at all, so a loop that includes it would reach a
// record that does not exist unless the capacity is considered too.
TEST(RibbonParticleSetTest, EmptyPoolUpdatesAndRecordsWithoutTouchingAnything)
{
    Ribbons set(0);
    set.updateParticles(0.1f);
    set.updateTrails();
    EXPECT_EQ(0, set.getHighestIndex());
    EXPECT_EQ(0, set.getLiveCount());
}

// Keeps a batch open during each test, as the plain set's fixture does, but builds on a base that
// can also read back what was drawn.
class RibbonParticleSetDrawTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked for here.
        if (HasFatalFailure())
            return;
        freshStateCache();
        white = TestSupport::SolidTexture::make(Color::White);
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    }

    void TearDown() override
    {
        // The batch is flushed while the texture it may still refer to exists. The texture is then
        // released before the base class tears down; left alone, it would last until the fixture
        // is destroyed, after that.
        batch.flush();
        white = SharedPtr<Texture>();
        PixelTest::TearDown();
    }

    // Collects the vertices in layer order; to be called before the flush.
    std::vector<PositionTextureColorVert> verts() const
    {
        std::vector<PositionTextureColorVert> all;
        for (auto const& layer : batch.getLayers())
            for (SpriteBatch::DrawAction const* action : layer.second)
                all.insert(all.end(), action->verts.begin(), action->verts.end());
        return all;
    }

    // One live ribbon whose trail runs from (100, 0) back to (10, 0).
    static void straightTrail(Ribbon& p)
    {
        // Index 0 is the head, in keeping with the newest-first order of recorded trails.
        for (int j = 0; j < 10; ++j)
            p.points[j] = Vector2(100.0f - 10.0f * float(j), 0.0f);
    }

    SharedPtr<Texture> white;
    SpriteBatch batch;
};

// Each point gives two vertices, half of size.x to either side of the trail. The offset (0, 5),
// turned by 90 degrees to (-5, 0), shifts the whole strip. With size.y 4 each end reaches 2
// further: the head lies at 100 - 5 + 2 = 97 and the tail at 10 - 5 - 2 = 3. Across the strip u
// goes from 1 to 0, and along it v goes from 0 at the head to 1 at the tail.
TEST_F(RibbonParticleSetDrawTest, StripRunsAlongTheTrailWithItsWidthEndsAndTextureCoordinates)
{
    Ribbons set(1);
    int index = -1;
    set.addParticle(1.0f, Vector2(100, 0), Vector2(100, 0), 0.0f, Vector2(6, 4), Vector2(), Vector2(), 1.0f, 0.0f,
                    0, index);
    Ribbon& p = *set.getParticle(0);
    // Written straight into the record, so the test depends on neither stepping nor recording.
    straightTrail(p);
    p.offset = Vector2(0, 5);
    p.angle = 90.0f; // turns the offset to (-5, 0)
    set.drawParticles(batch, white, Color::White, 3);
    ASSERT_EQ(1u, batch.getLayers().count(3));
    std::vector<PositionTextureColorVert> const v = verts();
    ASSERT_EQ(22u, v.size());
    float const tol = 0.05f;
    for (int j = 0; j < 10; ++j) {
        // The ends reach a further half of size.y: forward at the head, back at the tail.
        float const x = 100.0f - 10.0f * float(j) - 5.0f + (j == 0 ? 2.0f : 0.0f) - (j == 9 ? 2.0f : 0.0f);
        // The 1 skips the repeated first vertex: point 0 uses vertices 1 and 2, point 9 uses 19
        // and 20.
        PositionTextureColorVert const& left = v[size_t(2 * j + 1)];
        PositionTextureColorVert const& right = v[size_t(2 * j + 2)];
        EXPECT_NEAR(x, left.x, tol) << "point " << j;
        EXPECT_NEAR(3.0f, left.y, tol) << "point " << j;
        EXPECT_NEAR(x, right.x, tol) << "point " << j;
        EXPECT_NEAR(-3.0f, right.y, tol) << "point " << j;
        EXPECT_FLOAT_EQ(1.0f, left.u);
        EXPECT_FLOAT_EQ(0.0f, right.u);
        EXPECT_FLOAT_EQ(float(j) / 9.0f, left.v);
        EXPECT_FLOAT_EQ(float(j) / 9.0f, right.v);
    }
    // The first and last vertices are doubled. In a triangle strip such repeats form triangles
    // without area, which lets separate strips share one draw.
    EXPECT_EQ(v[1].x, v[0].x);
    EXPECT_EQ(v[1].y, v[0].y);
    EXPECT_EQ(v[20].x, v[21].x);
    EXPECT_EQ(v[20].v, v[21].v);
}

// Before the first recording the ten points coincide, so the trail has no direction to lay the
// width across. The vertices must all fall on the position; dividing by the zero length would give
// values that are not numbers. The ends are not lengthened either, although size.y is 4.
TEST_F(RibbonParticleSetDrawTest, FreshParticleDrawsAStripOfZeroWidth)
{
    Ribbons set(1);
    int index = -1;
    set.addParticle(1.0f, Vector2(40, 30), Vector2(40, 30), 0.0f, Vector2(6, 4), Vector2(), Vector2(), 1.0f, 0.0f,
                    0, index);
    set.drawParticles(batch, white, Color::White, 0);
    std::vector<PositionTextureColorVert> const v = verts();
    ASSERT_EQ(22u, v.size());
    for (PositionTextureColorVert const& vert : v) {
        EXPECT_FLOAT_EQ(40.0f, vert.x);
        EXPECT_FLOAT_EQ(30.0f, vert.y);
    }
}

// The factor is lifeLeft / fadeOutTime and is not limited to 1: a life of 2 over 0.5 gives 4,
// which turns 50 into 200 and saturates the other channels. A life of 0 still draws the full
// strip, in transparent black, as only a negative life changes the shape. A fade time of 0 leaves
// the tint as it is.
TEST_F(RibbonParticleSetDrawTest, ColourIsTheTintTimesLifeOverFadeTime)
{
    Color const tint(200, 100, 50, 250);
    struct Row {
        std::string why;
        float life, fadeTime;
        Color expected;
    };
    std::vector<Row> const rows = {
        {"half the fade left", 0.25f, 0.5f, {100, 50, 25, 125}},
        {"the whole fade left", 0.5f, 0.5f, tint},
        {"more life than the fade: brighter, saturating", 2.0f, 0.5f, {255, 255, 200, 255}},
        {"life 0: black and transparent", 0.0f, 0.5f, {0, 0, 0, 0}},
        {"no fade time: the tint, not a division by zero", 0.0f, 0.0f, tint},
        {"a tiny fade time saturates without overflow", 1.0f, 1e-30f, {255, 255, 255, 255}},
    };
    for (Row const& row : rows) {
        Ribbons set(1);
        add(set, row.life);
        // Set after the add, which writes 0.5 itself.
        set.getParticle(0)->fadeOutTime = row.fadeTime;
        straightTrail(*set.getParticle(0));
        batch.flush();
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        set.drawParticles(batch, white, tint, 0);
        std::vector<PositionTextureColorVert> const v = verts();
        ASSERT_EQ(22u, v.size()) << row.why;
        for (PositionTextureColorVert const& vert : v)
            EXPECT_EQ(row.expected, Color(vert.r, vert.g, vert.b, vert.a)) << row.why;
    }
}

// With a life below 0 the trail is ignored and one quad of the particle's size is drawn, with no
// fade. Its offset (10, 0) turns by 90 degrees to (0, 10), which moves the centre from (50, 50) to
// (50, 60).
TEST_F(RibbonParticleSetDrawTest, ImmortalParticleDrawsAsATurnedQuadInTheTint)
{
    Ribbons set(1);
    int index = -1;
    set.addParticle(1.0f, Vector2(50, 50), Vector2(50, 50), 90.0f, Vector2(8, 4), Vector2(), Vector2(), -1.0f, 0.0f,
                    0, index);
    set.getParticle(0)->offset = Vector2(10, 0);
    Color const tint(10, 20, 30, 40);
    set.drawParticles(batch, white, tint, 0);
    std::vector<PositionTextureColorVert> const v = verts();
    ASSERT_EQ(6u, v.size());
    // Vertices 1 and 4 are opposite corners, so their midpoint is the centre.
    EXPECT_NEAR(50.0f, (v[1].x + v[4].x) / 2, 1e-3f);
    EXPECT_NEAR(60.0f, (v[1].y + v[4].y) / 2, 1e-3f);
    EXPECT_NEAR(8.0f, std::hypot(v[2].x - v[1].x, v[2].y - v[1].y), 1e-3f);
    EXPECT_NEAR(4.0f, std::hypot(v[3].x - v[1].x, v[3].y - v[1].y), 1e-3f);
    EXPECT_EQ(tint, Color(v[1].r, v[1].g, v[1].b, v[1].a));
}

// A strip needs two points, and n points give 2 * n + 2 vertices: 6 for two, 22 for ten. numPoints
// is open to callers, so drawing limits it to what the trail holds: 50 counts as 10, and zero or a
// negative count draws nothing.
TEST_F(RibbonParticleSetDrawTest, TrailOfFewerThanTwoPointsDrawsNothing)
{
    struct Row {
        std::string why;
        int numPoints;
        size_t expectedVerts;
    };
    std::vector<Row> const rows = {
        {"one point", 1, 0},
        {"no point", 0, 0},
        {"a negative count", -3, 0},
        {"two points", 2, 6},
        {"more than the trail holds: held to it", 50, 22},
    };
    for (Row const& row : rows) {
        Ribbons set(1);
        add(set, 1.0f);
        straightTrail(*set.getParticle(0));
        set.getParticle(0)->numPoints = row.numPoints;
        batch.flush();
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        set.drawParticles(batch, white, Color::White, 0);
        EXPECT_EQ(row.expectedVerts, verts().size()) << row.why;
    }

    // A set whose trails hold one point.
    Tavrin::RibbonParticleSet<1> single(1);
    int index = -1;
    single.addParticle(1.0f, Vector2(0, 0), Vector2(-1, 0), 0.0f, Vector2(6, 0), Vector2(), Vector2(), 1.0f, 0.0f, 0,
                       index);
    // Moves and records once, so the shifting of points is exercised on a trail that has just one.
    single.updateParticles(0.1f);
    single.updateTrails();
    batch.flush();
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    single.drawParticles(batch, white, Color::White, 0);
    EXPECT_EQ(0u, verts().size());
}

// The particle that dies is given a full-length trail first, so that its strip would show if it
// were drawn by mistake.
TEST_F(RibbonParticleSetDrawTest, DeadParticlesAndAnEmptyPoolDrawNothing)
{
    Ribbons set(2);
    add(set, 0.05f);
    straightTrail(*set.getParticle(0));
    set.updateParticles(0.1f);
    set.drawParticles(batch, white, Color::White, 0);
    Ribbons empty(0);
    empty.drawParticles(batch, white, Color::White, 0);
    EXPECT_EQ(0u, verts().size());
}

// Runs the whole chain of step, record, draw and flush, and then reads the pixels. After 12
// updates of 30 pixels the head is at -150 + 360 = 210, and the tenth position back, from update
// 3, is -60.
TEST_F(RibbonParticleSetDrawTest, MovingParticleLeavesAStripAlongItsPath)
{
    Ribbons set(1);
    set.setDamping(0.0f);
    int index = -1;
    // 30 pixels to the right per update, starting at (-150, -100).
    set.addParticle(1.0f, Vector2(-150, -100), Vector2(-180, -100), 0.0f, Vector2(8, 0), Vector2(), Vector2(), 100.0f,
                    0.0f, 0, index);
    for (int u = 0; u < 12; ++u) {
        // The step time only ages the particle here: with no force and no damping the displacement
        // stays 30 whatever dt is. A life of 100 easily outlasts the 12 steps.
        set.updateParticles(1.0f / 60.0f);
        set.updateTrails();
    }
    // The last ten positions run from x = -60 to x = 210.
    set.drawParticles(batch, white, Color::Green, 0);
    // The batch only records until now; the pixels exist after the flush.
    batch.flush();

    // The outer two samples lie 5 pixels inside the ends at -60 and 210.
    for (float x : {-55.0f, 0.0f, 100.0f, 205.0f})
        EXPECT_TRUE(isColour(worldPixel(Vector2(x, -100.5f)), Color::Green))
            << "on the path at x " << x << ": " << describe(worldPixel(Vector2(x, -100.5f)));
    // A width of 8 around y -100 covers -104 to -96, so these lie just inside it and the next pair
    // just outside.
    for (float y : {-97.5f, -103.5f})
        EXPECT_TRUE(isColour(worldPixel(Vector2(100, y)), Color::Green)) << "inside the width at y " << y;
    for (float y : {-95.0f, -106.0f})
        EXPECT_TRUE(isColour(worldPixel(Vector2(100, y)), Color::Black)) << "outside the width at y " << y;
    // The particle did pass x -120, after its first update, but that point has since dropped off
    // the trail. The other two lie 6 pixels past the ends, which size.y 0 does not lengthen.
    for (float x : {-120.0f, -66.0f, 216.0f})
        EXPECT_TRUE(isColour(worldPixel(Vector2(x, -100.5f)), Color::Black))
            << "off the recorded part of the path at x " << x;
}
