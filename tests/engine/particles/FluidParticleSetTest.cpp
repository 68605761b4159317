/*
 * Checks the fluid particles from slot handling and the movement step through to the vertices,
 * indices and pixels they are drawn with. Particles are placed by addAt() or addMoving(), and
 * tests then edit position, trail, temperature or density before asking for output. Most drawing
 * tests write into plain arrays and need no GL context. The pixel test draws the strip layout and
 * the indexed corner layout and expects equal frames, and the batch test looks at the vertices
 * that reach a SpriteBatch.
 */
#include "engine/particles/FluidParticleSet.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/FluidParticleSetCallbackParameters.h"
#include "support/GLTest.h"
#include "support/PixelTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using Tavrin::Color;
using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::PositionTextureColorVert;
using Tavrin::SharedPtr;
using Tavrin::Vector2;

namespace {

// The three colours differ in red, green and blue, so taking the wrong one shows in each of those
// channels.
Color const COLD(10, 20, 30, 255);
Color const NORMAL(40, 50, 60, 255);
Color const HOT(70, 80, 90, 255);

// A live particle at pos with its whole history there, as the fluid adds one.
int addAt(FluidParticleSet& set, Vector2 const& pos, float size = 2.0f, float temperature = 0.0f)
{
    // Needs a free slot: takeSlot() returns -1 when the set is full, and getParticle(-1) is null.
    int const slot = set.takeSlot();
    FluidParticle& p = *set.getParticle(slot);
    p.pos = pos;
    // An old position equal to the current one means no motion in the Verlet step.
    p.oldPos = pos;
    p.mass = 1.0f;
    p.invMass = 1.0f;
    p.size = Vector2(size, size);
    p.temperature = temperature;
    // With the whole trail at the head, the particle is drawn as a round octagon; tests that want
    // a stretched teardrop move these points afterwards.
    for (Vector2& point : p.trail)
        point = pos;
    return slot;
}

float distance(PositionTextureColorVert const& v, Vector2 const& p)
{
    return std::hypot(v.x - p.x, v.y - p.y);
}

bool sameColour(PositionTextureColorVert const& v, Color const& c)
{
    return v.r == c.r && v.g == c.g && v.b == c.b && v.a == c.a;
}

// Uses static members because the callback is built from a plain function pointer with no object
// behind it. The count outlives a test, so a test must zero it first.
struct UpdateCounter {
    static void count(void* parameters)
    {
        ++calls;
        seen = static_cast<Tavrin::FluidParticleSetCallbackParameters*>(parameters)->particleSet;
    }
    static int calls;
    static FluidParticleSet* seen;
};
int UpdateCounter::calls = 0;
FluidParticleSet* UpdateCounter::seen = nullptr;

TEST(FluidParticleSetTest, Slots_TakenInAscendingOrderAndFreedToTheFront)
{
    FluidParticleSet set;
    set.initParticles(4);
    EXPECT_EQ(4u, set.getMaxParticles());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, set.takeSlot());
    EXPECT_EQ(-1, set.takeSlot());
    EXPECT_EQ(4, set.getLiveCount());
    // Slot 2 is now the only free one. Releasing it again or releasing an index outside the set
    // returns false, and the next take hands out 2.
    EXPECT_TRUE(set.releaseSlot(2));
    EXPECT_FALSE(set.releaseSlot(2));
    EXPECT_FALSE(set.releaseSlot(9));
    EXPECT_EQ(2, set.takeSlot());
    EXPECT_TRUE(set.releaseSlot(3));
    // Slots 0 to 2 are live after 3 is freed, so the highest index drops from 3 to 2.
    EXPECT_EQ(2, set.getHighestIndex());
    // With four particles the valid indices are 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(nullptr, set.getParticle(4));
    EXPECT_EQ(nullptr, set.getParticle(-1));
}

TEST(FluidParticleSetTest, Step_DampedVerletOverLiveSlotsThenTheCallback)
{
    FluidParticleSet set;
    set.initParticles(3);
    UpdateCounter::calls = 0;
    set.setUpdateCallback(SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&UpdateCounter::count)));
    // The set has no live particle yet, which shows that the callback runs once per step even when
    // nothing moves.
    set.updateParticles(0.1f);
    EXPECT_EQ(1, UpdateCounter::calls);
    EXPECT_EQ(&set, UpdateCounter::seen);

    set.setDamping(0.5f);
    int const a = addAt(set, Vector2(0, 0));
    FluidParticle& p = *set.getParticle(a);
    // Gives the particle a last step of 2 along x. Damping 0.5 keeps half of it, so x moves from 0
    // to 1; force 200 over mass 2 gives 100, times 0.01 is 1 along y.
    p.oldPos = Vector2(-2, 0);
    p.mass = 2.0f;
    p.invMass = 0.5f;
    p.force = Vector2(0, 200);
    set.updateParticles(0.1f);
    // 2 * (1 - 0.5) along x, force / mass * dt^2 along y.
    EXPECT_FLOAT_EQ(1.0f, p.pos.x);
    EXPECT_FLOAT_EQ(1.0f, p.pos.y);
    EXPECT_EQ(Vector2(0, 0), p.oldPos);
    // Velocity is the distance of this step over its time: 1 / 0.1 = 10.
    EXPECT_FLOAT_EQ(10.0f, p.vel.x);
    // The step uses up the force, so whoever drives the particles must add it again before each
    // update.
    EXPECT_EQ(Vector2(0, 0), p.force);
    EXPECT_EQ(2, UpdateCounter::calls);
}

// Room for four particles and forty vertices, which is exactly ten strip vertices for each of
// them.
class TeardropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.initParticles(4);
        verts.assign(40, PositionTextureColorVert());
    }
    // Colours by temperature and returns the number of vertices written. The count restarts at 0,
    // so each call writes from verts[0] and replaces what an earlier call left there. The room is
    // given in vertices.
    unsigned drawTemperature(unsigned room, int every = 1, bool pick = true, int trail = 7, float extra = 0.0f)
    {
        unsigned count = 0;
        set.drawIntoVertBuffer(verts.data(), room, count, COLD, NORMAL, HOT, every, pick, trail, extra);
        return count;
    }
    FluidParticleSet set;
    std::vector<PositionTextureColorVert> verts;
};

TEST_F(TeardropTest, FreshParticleIsARoundOctagonOfRadiusPlusExtra)
{
    addAt(set, Vector2(5, 7), 2.0f);
    // Size 2 is a diameter, so the radius is 1, and the extra 0.5 makes 1.5. Eight corners plus a
    // repeated first and last one give ten vertices.
    ASSERT_EQ(10u, drawTemperature(40, 1, true, 7, 0.5f));
    for (int v = 0; v < 10; ++v)
        EXPECT_NEAR(1.5f, distance(verts[size_t(v)], Vector2(5, 7)), 1e-5f) << v;
    // Doubled ends join the strips; texture coordinates follow the corners.
    EXPECT_EQ(verts[0].x, verts[1].x);
    EXPECT_EQ(verts[8].y, verts[9].y);
    EXPECT_FLOAT_EQ(0.5f, verts[1].u);
    EXPECT_FLOAT_EQ(1.0f, verts[1].v);
    EXPECT_FLOAT_EQ(0.0f, verts[8].v);
}

TEST_F(TeardropTest, TrailIndexIsClampedAndStretchesTowardTheTail)
{
    struct Row {
        int trailIndex;
        float tailX;
    };
    // Index -3 is clamped to 0, which is the head itself, and 9 to 7, the last trail point; plain
    // 7 must give the same result as 9.
    for (Row const& row : {Row{-3, 0.0f}, Row{9, 10.0f}, Row{7, 10.0f}}) {
        SCOPED_TRACE(row.trailIndex);
        FluidParticleSet local;
        local.initParticles(1);
        int const a = addAt(local, Vector2(0, 0), 2.0f);
        FluidParticle& p = *local.getParticle(a);
        for (int k = 1; k < 8; ++k)
            p.trail[k] = Vector2(float(k), 0);
        // Moves the last point well away from the evenly spaced ones, so reading trail[6] at x = 6
        // by mistake would be noticed.
        p.trail[7] = Vector2(10, 0);
        unsigned count = 0;
        local.drawIntoVertBuffer(verts.data(), 40, count, COLD, NORMAL, HOT, 1, true, row.trailIndex, 0.0f);
        ASSERT_EQ(10u, count);
        // Corner 0 sits beyond the tail, on the far side from the head; a tail
        // at the head leaves the round octagon of radius 1.
        float const k = std::min(1.0f, row.tailX / 3.0f);
        // For a tail at 10, k is capped at 1 and the radius shrinks to 0.3, so corner 0 lies 10.3
        // from the head. For a tail at 0, k is 0 and the distance is the full radius 1.
        float const tailRadius = 1.0f * (1.0f - 0.7f * k);
        EXPECT_NEAR(row.tailX + tailRadius, distance(verts[0], Vector2(0, 0)), 1e-4f);
    }
}

TEST_F(TeardropTest, ColourFollowsTheSignOfTheTemperature)
{
    addAt(set, Vector2(0, 0), 2.0f, -0.1f);
    addAt(set, Vector2(5, 0), 2.0f, 0.0f);
    addAt(set, Vector2(10, 0), 2.0f, 0.1f);
    // Teardrops are written in slot order, ten vertices each, so vertices 0, 10 and 20 belong to
    // the cold, neutral and hot particle.
    ASSERT_EQ(30u, drawTemperature(40));
    EXPECT_TRUE(sameColour(verts[0], COLD));
    EXPECT_TRUE(sameColour(verts[10], NORMAL));
    EXPECT_TRUE(sameColour(verts[20], HOT));
}

TEST_F(TeardropTest, EveryAndPickMultiplesDrawDisjointGroups)
{
    for (int i = 0; i < 4; ++i)
        addAt(set, Vector2(float(10 * i), 0));
    // Every 2 with pick on takes slots 0 and 2, at x = 0 and 20; with pick off it takes the
    // others, 1 and 3. Drawing both groups covers each particle once.
    EXPECT_EQ(20u, drawTemperature(40, 2, true));
    // Corners lie within radius 1 of their centre and the centres are 10 apart, so a tolerance of
    // 1.1 still identifies the particle.
    EXPECT_NEAR(0.0f, verts[3].x, 1.1f);
    EXPECT_NEAR(20.0f, verts[13].x, 1.1f);
    EXPECT_EQ(20u, drawTemperature(40, 2, false));
    EXPECT_NEAR(10.0f, verts[3].x, 1.1f);
    // Every index is a multiple of 1, so nothing is left over for pick off. A step of 0 draws
    // nothing, which spares callers a special case.
    EXPECT_EQ(0u, drawTemperature(40, 1, false));
    EXPECT_EQ(0u, drawTemperature(40, 0, true));
}

TEST_F(TeardropTest, WritersNeverPassTheirRoom)
{
    for (int i = 0; i < 4; ++i)
        addAt(set, Vector2(float(10 * i), 0));
    // A marker just past the room. Fifteen vertices hold one teardrop, and a second would cover
    // indices 10 to 19 and overwrite it.
    verts[15].x = 99.0f;
    EXPECT_EQ(10u, drawTemperature(15));
    EXPECT_EQ(99.0f, verts[15].x);
    std::vector<unsigned char> bytes(450, 0xAB);
    // This writer counts in bytes, both for the room and for its result. At 20 bytes a vertex, 400
    // bytes are two whole teardrops, and the filler after them must survive.
    EXPECT_EQ(400u, set.writeIntoBuffer(bytes.data(), 400, COLD, NORMAL, HOT, 1, true, 1));
    EXPECT_EQ(0xAB, bytes[400]);
}

TEST_F(TeardropTest, DensityColoursBlendAndAnEmptyRangeDoesNotDivide)
{
    int const a = addAt(set, Vector2(0, 0));
    set.getParticle(a)->density = 2.0f;
    unsigned count = 0;
    // Density 2 lies above the range 0 to 1. The colour must stay at the end of the blend between
    // the first two colours, without turning to HOT.
    set.drawIntoVertBuffer(verts.data(), 40, count, NORMAL, NORMAL, HOT, 0.0f, 1.0f, 1, true, 3, 0.0f);
    EXPECT_TRUE(sameColour(verts[0], NORMAL));
    count = 0;
    // Density 2 is halfway through 0 to 4, so each channel is halved: 200, 100, 50 become 100, 50,
    // 25, while alpha stays 255.
    set.drawIntoVertBuffer(verts.data(), 40, count, Color(0, 0, 0, 255), Color(200, 100, 50, 255), HOT, 0.0f, 4.0f,
                           1, true, 3, 0.0f);
    EXPECT_TRUE(sameColour(verts[0], Color(100, 50, 25, 255)));
    count = 0;
    // Both ends of the range are 1, so a plain blend would divide by zero. A density above it
    // takes the second colour, and rangeWeight gives 0 for a value below it.
    set.drawIntoVertBuffer(verts.data(), 40, count, COLD, NORMAL, HOT, 1.0f, 1.0f, 1, true, 3, 0.0f);
    EXPECT_TRUE(sameColour(verts[0], NORMAL));
    EXPECT_FLOAT_EQ(0.0f, FluidParticleSet::rangeWeight(0.5f, 1.0f, 1.0f));
}

TEST_F(TeardropTest, TwoPointTeardropStretchesOnlyBeyondSevenTenthsOfTheRadius)
{
    int const a = addAt(set, Vector2(0, 0), 2.0f);
    FluidParticle& p = *set.getParticle(a);
    // The radius is 1, and a tail 0.5 away is within 0.7 of it, so the shape stays a round octagon
    // about the head.
    p.trail[1] = Vector2(0.5f, 0);
    PositionTextureColorVert out[10];
    ASSERT_EQ(200u, set.writeIntoBuffer(out, sizeof out, COLD, NORMAL, HOT, 1, true, 1));
    for (PositionTextureColorVert const& v : out)
        EXPECT_NEAR(1.0f, distance(v, Vector2(0, 0)), 1e-5f);
    // A tail 4 away does stretch the shape: vertex 0 sits on a circle of radius 0.3 around the
    // tail, vertex 5 on the full radius around the head.
    p.trail[1] = Vector2(4, 0);
    ASSERT_EQ(200u, set.writeIntoBuffer(out, sizeof out, COLD, NORMAL, HOT, 1, true, 1));
    EXPECT_NEAR(0.3f, distance(out[0], Vector2(4, 0)), 1e-5f);
    EXPECT_NEAR(1.0f, distance(out[5], Vector2(0, 0)), 1e-5f);
}

// Particles moving in several directions, so that their teardrops stretch.
void addMoving(FluidParticleSet& set, int count)
{
    // Everything is computed from the index, so each run and each layout gets the same particles.
    // Heads spread over x from -100 to 99 and y from -60 to 59, and sizes run from 8 to 20.
    for (int i = 0; i < count; ++i) {
        Vector2 const head(float((i * 37) % 200) - 100.0f, float((i * 53) % 120) - 60.0f);
        int const slot = addAt(set, head, 8.0f + float(i % 5) * 3.0f);
        FluidParticle& p = *set.getParticle(slot);
        Vector2 const back(std::cos(0.7f * float(i)), std::sin(0.7f * float(i)));
        // The factor i % 4 sets the trail spacing: every fourth particle stays round, and the
        // others trail by up to 7 * 3 = 21 units. The head at trail[0] is left alone.
        for (int k = 1; k < 8; ++k)
            p.trail[k] = head + back * (float(k) * float(i % 4));
    }
}

TEST_F(TeardropTest, CornerLayoutIsTheStripWithoutItsJoins)
{
    FluidParticleSet local;
    local.initParticles(4);
    addMoving(local, 4);
    std::vector<PositionTextureColorVert> strip(40);
    std::vector<PositionTextureColorVert> corners(32);
    unsigned stripCount = 0;
    unsigned cornerCount = 0;
    local.drawIntoVertBuffer(strip.data(), 40, stripCount, COLD, NORMAL, HOT, 1, true, 3, 0.5f);
    local.drawIntoVertBuffer(corners.data(), 32, cornerCount, COLD, NORMAL, HOT, 1, true, 3, 0.5f,
                             FluidParticleSet::TL_CORNERS);
    ASSERT_EQ(40u, stripCount);
    ASSERT_EQ(32u, cornerCount);
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(testing::Message() << "teardrop " << t << " corner " << k);
            // Skips the repeated vertex at the start of each strip teardrop; the one at its end is
            // never reached. For teardrop 1, corner 0, strip vertex 11 is compared with corner
            // vertex 8.
            PositionTextureColorVert const& a = strip[size_t(10 * t + 1 + k)];
            PositionTextureColorVert const& b = corners[size_t(8 * t + k)];
            // Exact equality is intended: the layouts may differ in which vertices they store, but
            // not in the positions they compute.
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.u, b.u);
            EXPECT_EQ(a.v, b.v);
            EXPECT_TRUE(sameColour(b, Color(a.r, a.g, a.b, a.a)));
        }
    }
    // Eight vertices a teardrop of room: three fit in 31.
    cornerCount = 0;
    // Marks the first vertex of the fourth teardrop, which must not be started when only 31
    // vertices fit.
    corners[24].x = 99.0f;
    local.drawIntoVertBuffer(corners.data(), 31, cornerCount, COLD, NORMAL, HOT, 1, true, 3, 0.5f,
                             FluidParticleSet::TL_CORNERS);
    EXPECT_EQ(24u, cornerCount);
    EXPECT_EQ(99.0f, corners[24].x);
}

TEST(TeardropIndicesTest, SixTrianglesInTheStripsOrderPerTeardrop)
{
    // Eight corners make six triangles. In the strip, corner 0 is doubled, so its first real
    // triangle falls on an odd position, where GL swaps the first two vertices: hence 1, 0, 2 and
    // then 1, 2, 3 in turn. Keeping that order keeps the winding and the vertex sequence the same.
    uint16_t const first[18] = {1, 0, 2, 1, 2, 3, 3, 2, 4, 3, 4, 5, 5, 4, 6, 5, 6, 7};
    std::vector<uint16_t> out(36, 0xFFFF);
    ASSERT_EQ(2u, FluidParticleSet::writeTeardropIndices(out.data(), 2));
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(first[i], out[size_t(i)]) << i;
        EXPECT_EQ(first[i] + 8, out[size_t(18 + i)]) << i;
    }
}

TEST(TeardropIndicesTest, NoIndexPastSixteenBits)
{
    std::vector<uint16_t> out(size_t(8200) * FluidParticleSet::INDICES_PER_TEARDROP + 1, 0xABCD);
    // 8192 teardrops of 8 corners use indices 0 to 65535, all that sixteen bits can hold. The
    // result is the number of teardrops written, so the request for 8200 is cut short and the next
    // element keeps its filler.
    ASSERT_EQ(8192u, FluidParticleSet::writeTeardropIndices(out.data(), 8200));
    EXPECT_EQ(65535, out[size_t(8192) * FluidParticleSet::INDICES_PER_TEARDROP - 1]);
    EXPECT_EQ(0xABCD, out[size_t(8192) * FluidParticleSet::INDICES_PER_TEARDROP]);
}

class TeardropPixelTest : public TestSupport::PixelTest {
protected:
    // Binds the texture and points GL at the vertices, leaving the draw call to the caller. The
    // pointers refer to the vector's own memory, so it must stay alive and unresized until the
    // draw is done; endArrays() then switches the arrays off.
    void drawArrays(std::vector<PositionTextureColorVert> const& verts)
    {
        using Tavrin::GraphicsGL;
        GraphicsGL::setActiveTextureUnit(0);
        GraphicsGL::setTextureEnabled(true);
        GraphicsGL::bindTexture(unsigned(texture->getGLName()));
        // With a buffer bound, GL would take the pointers below as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The stride of 20 bytes covers two position floats, two texture floats and four colour
        // bytes.
        glVertexPointer(2, GL_FLOAT, 20, &verts[0].x);
        glTexCoordPointer(2, GL_FLOAT, 20, &verts[0].u);
        glColorPointer(4, GL_UNSIGNED_BYTE, 20, &verts[0].r);
        GraphicsGL::setVertexArrayEnabled(true);
        GraphicsGL::setTexCoordArrayEnabled(true);
        GraphicsGL::setColorArrayEnabled(true);
    }
    void endArrays()
    {
        using Tavrin::GraphicsGL;
        GraphicsGL::setVertexArrayEnabled(false);
        GraphicsGL::setTexCoordArrayEnabled(false);
        GraphicsGL::setColorArrayEnabled(false);
    }
    // Reads the frame and then clears it, so the next drawing starts from the same background as
    // the one before.
    std::vector<uint8_t> frame()
    {
        std::vector<uint8_t> pixels =
            gl().readPixels(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        glClear(GL_COLOR_BUFFER_BIT);
        return pixels;
    }
    // Half-transparent, so that where teardrops overlap the order shows.
    SharedPtr<Tavrin::Texture> texture = TestSupport::SolidTexture::make(Color(255, 255, 255, 128));
};

// The indexed teardrops must look exactly as the joined strip did: the same
// triangles, their corners in the same order, drawn in the same sequence.
TEST_F(TeardropPixelTest, IndexedCornersDrawTheStripsPixels)
{
    int const teardrops = 60;
    FluidParticleSet set;
    set.initParticles(unsigned(teardrops));
    addMoving(set, teardrops);
    std::vector<PositionTextureColorVert> strip(size_t(teardrops) * FluidParticleSet::VERTS_PER_TEARDROP);
    std::vector<PositionTextureColorVert> corners(size_t(teardrops) * FluidParticleSet::CORNERS_PER_TEARDROP);
    std::vector<uint16_t> indices(size_t(teardrops) * FluidParticleSet::INDICES_PER_TEARDROP);
    unsigned count = 0;
    // addMoving() leaves the temperature at 0, so all teardrops take the middle colour, whose
    // alpha of 160 lets overlaps show through.
    set.drawIntoVertBuffer(strip.data(), unsigned(strip.size()), count, COLD, Color(200, 120, 40, 160), HOT, 1,
                           true, 7, 0.5f);
    // A full buffer is required, since the draw below uses strip.size() and would otherwise
    // include vertices that were never written.
    ASSERT_EQ(strip.size(), count);
    count = 0;
    set.drawIntoVertBuffer(corners.data(), unsigned(corners.size()), count, COLD, Color(200, 120, 40, 160), HOT, 1,
                           true, 7, 0.5f, FluidParticleSet::TL_CORNERS);
    ASSERT_EQ(corners.size(), count);
    ASSERT_EQ(unsigned(teardrops), FluidParticleSet::writeTeardropIndices(indices.data(), unsigned(teardrops)));
    glClear(GL_COLOR_BUFFER_BIT);
    // Three pixels a unit: teardrops of 12 to 30 pixels' radius.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(3.0f, 3.0f, 1.0f);

    drawArrays(strip);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(strip.size()));
    endArrays();
    std::vector<uint8_t> const expected = frame();
    drawArrays(corners);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    endArrays();
    std::vector<uint8_t> const drawn = frame();
    glPopMatrix();

    ASSERT_EQ(expected.size(), drawn.size());
    size_t covered = 0;
    size_t different = 0;
    // Four bytes a pixel; red, green and blue are compared, alpha is not.
    for (size_t i = 0; i < expected.size(); i += 4) {
        covered += expected[i] != 0 ? 1 : 0;
        bool const same = expected[i] == drawn[i] && expected[i + 1] == drawn[i + 1] && expected[i + 2] == drawn[i + 2];
        // Counts each differing pixel but describes only the first five, to keep a broad failure
        // readable.
        if (!same && ++different <= 5)
            ADD_FAILURE() << "pixel " << i / 4 << ": strip " << int(expected[i]) << " " << int(expected[i + 1]) << " "
                          << int(expected[i + 2]) << ", indexed " << int(drawn[i]) << " " << int(drawn[i + 1]) << " "
                          << int(drawn[i + 2]);
    }
    EXPECT_EQ(0u, different);
    // Two empty frames would also be equal, so enough pixels must have been drawn for the
    // comparison to mean anything.
    EXPECT_GT(covered, 20000u) << "the teardrops cover the frame's middle";
}

class FluidBatchTest : public TestSupport::GLTest {};

TEST_F(FluidBatchTest, TeardropsJoinTheBatchActionOfTheirTextureAndLayer)
{
    FluidParticleSet set;
    set.initParticles(3);
    addAt(set, Vector2(0, 0));
    addAt(set, Vector2(10, 0));
    SharedPtr<Tavrin::Texture> texture = TestSupport::SolidTexture::make(Color::White);
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    set.drawParticlesTeardrop(batch, texture, HOT, 2);
    Tavrin::SpriteBatch::DrawAction* action =
        batch._getDrawActionForTextureOnLayer(2, unsigned(texture->getGLName()));
    // Two live particles of ten vertices each; the third slot was never taken and adds nothing.
    ASSERT_EQ(20u, action->verts.size());
    EXPECT_TRUE(sameColour(action->verts[0], HOT));
    ASSERT_FALSE(action->blendSections.empty());
    // One blend section spans both teardrops, so they can go out in a single draw.
    EXPECT_EQ(20, action->blendSections.back().count);
    set.drawParticles(batch, texture, COLD, HOT, 2, 0.0f, 1.0f);
    // drawParticles adds six vertices for each of the two particles to the same action, because
    // texture and layer match: 20 + 12 = 32.
    EXPECT_EQ(32u, action->verts.size());
    batch.flush();
}

} // namespace
