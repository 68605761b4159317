/*
 * Checks filled circle sectors and curved arrows, both by sampling pixels and by reading the
 * static vertex and colour arrays that a draw call leaves filled. fanPoint() is the independent
 * model of where an angle lies, and most expectations go through it. The sector holds its sweep
 * between 0 and 360 degrees and mirrors in y when its flag is clear, while the arrow follows a
 * negative sweep backwards and mirrors in x. The last test covers the GL state left after both
 * calls.
 */
#include "engine/graphics/CircleHelper.h"
#include "engine/graphics/GraphicsGL.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tavrin::CircleHelper;
using Tavrin::Color;
using Tavrin::Vector2;

float const RADIUS = 200.0f;
Color const BLACK(0, 0, 0);
Color const PIE(255, 128, 0);

float radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

// A point of the fan at the given angle: (-sin, cos) turning from the top
// towards the left, mirrored in y for a clear flag, then rotated.
Vector2 fanPoint(float degrees, float scale, bool flag, float rotation)
{
    // With the flag set, 0 degrees is (0, 1) and 90 degrees is (-1, 0). The mirror comes before
    // the rotation; swapping them would turn a mirrored sector the wrong way.
    Vector2 p(-std::sin(radians(degrees)) * scale, std::cos(radians(degrees)) * scale);
    if (!flag)
        p.y = -p.y;
    float const c = std::cos(radians(rotation));
    float const s = std::sin(radians(rotation));
    return Vector2(c * p.x - s * p.y, s * p.x + c * p.y);
}

// Reads an x, y pair from the shared array, so the result belongs to the most recent draw call and
// must be read before another one.
Vector2 vert(int index) { return Vector2(CircleHelper::mVerts[index * 2], CircleHelper::mVerts[index * 2 + 1]); }

void expectPoint(Vector2 const& expected, Vector2 const& actual, std::string const& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
}

class CircleHelperTest : public TestSupport::PixelTest {};

// Angles in inside must show the sector's colour and those in outside the background. Both are
// turned into points with the row's own flag and rotation.
struct SectorRow {
    char const* what;
    float sweep;
    bool flag;
    float rotation;
    std::vector<float> inside;  // fan angles, degrees
    std::vector<float> outside;
};

TEST_F(CircleHelperTest, SectorCoversExactlyItsSweep)
{
    // Sweeps outside 0 to 360 are held at the nearer limit, not wrapped: 450 fills the disc
    // instead of leaving a quarter, and -90 draws nothing. At 350 the sample at 355 shows that the
    // final triangle is cut short.
    std::vector<SectorRow> const rows = {
        {"quarter", 90, true, 0, {3, 45, 87}, {93, 180, 270, 357}},
        {"100 degrees", 100, true, 0, {45, 95, 98}, {102, 105, 180, 357}},
        {"full disc", 360, true, 0, {1, 90, 180, 270, 359}, {}},
        {"quarter, flag clear", 90, false, 0, {3, 45, 87}, {93, 180, 270, 357}},
        {"quarter, rotated", 90, true, 90, {3, 45, 87}, {93, 180, 270, 357}},
        {"just short of a turn", 350, true, 0, {5, 180, 345}, {355}},
        {"negative sweep", -90, true, 0, {}, {3, 45, 87, 180, 270, 315, 357}},
        {"no sweep", 0, true, 0, {}, {3, 45, 180, 357}},
        {"a full turn", 360, false, 30, {1, 120, 250, 359}, {}},
        {"two turns", 720, true, 0, {1, 90, 180, 270, 359}, {}},
        {"a turn and a quarter", 450, true, 0, {1, 120, 250, 359}, {}},
    };
    for (SectorRow const& row : rows) {
        // Rows share one screen, so pixels of the row before would otherwise show up as failures
        // in the outside angles.
        glClear(GL_COLOR_BUFFER_BIT);
        CircleHelper::drawFilledCircleSegment(Vector2(0, 0), row.rotation, RADIUS, row.sweep, row.flag, PIE);
        for (float angle : row.inside) {
            // The rim is made of straight edges that dip to about 0.995 of the radius, so samples
            // at 0.7 and 1.1 are clear of it on either side.
            auto const pixel = worldPixel(fanPoint(angle, RADIUS * 0.7f, row.flag, row.rotation));
            EXPECT_TRUE(isColour(pixel, PIE)) << row.what << ": " << angle << " degrees is " << describe(pixel);
        }
        for (float angle : row.outside) {
            auto const pixel = worldPixel(fanPoint(angle, RADIUS * 0.7f, row.flag, row.rotation));
            EXPECT_TRUE(isColour(pixel, BLACK)) << row.what << ": " << angle << " degrees is " << describe(pixel);
        }
        // Nothing beyond the radius, whatever the sweep.
        for (float angle : {0.0f, 45.0f, 135.0f, 225.0f, 315.0f}) {
            auto const pixel = worldPixel(fanPoint(angle, RADIUS * 1.1f, row.flag, row.rotation));
            EXPECT_TRUE(isColour(pixel, BLACK)) << row.what << ": outside the rim at " << angle;
        }
    }
}

TEST_F(CircleHelperTest, SectorIsDrawnAroundItsCentre)
{
    Vector2 const centre(-300, 100);
    CircleHelper::drawFilledCircleSegment(centre, 0, 50, 90, true, PIE);
    EXPECT_TRUE(isColour(worldPixel(centre + Vector2(-20, 20)), PIE));
    EXPECT_TRUE(isColour(worldPixel(centre + Vector2(20, 20)), BLACK));
    // The same offset taken from the world's origin stays black, so the centre has really moved
    // the sector.
    EXPECT_TRUE(isColour(worldPixel(Vector2(-20, 20)), BLACK));
}

TEST_F(CircleHelperTest, LastTriangleEndsExactlyOnTheSweep)
{
    struct Row {
        float sweep;
        int movedTriangle; // -1: none moved
    };
    // The moved triangle is the held sweep divided by 11.25, rounded down: 100 / 11.25 = 8.9 gives
    // 8. At 360 the result is 32, one past the last triangle, so none moves.
    std::vector<Row> const rows = {{90, 8}, {100, 8}, {0, 0}, {350, 31}, {360, -1}, {-90, 0}, {720, -1}};
    for (Row const& row : rows) {
        std::string const what = "sweep " + std::to_string(row.sweep);
        CircleHelper::drawFilledCircleSegment(Vector2(0, 0), 0, 1, row.sweep, true, PIE);
        float const held = row.sweep < 0 ? 0 : (row.sweep > 360 ? 360 : row.sweep);
        for (int triangle = 0; triangle < CircleHelper::NUM_SEGMENTS; ++triangle) {
            expectPoint(Vector2(0, 0), vert(triangle * 3), what);
            expectPoint(fanPoint(triangle * 11.25f, 1, true, 0), vert(triangle * 3 + 1), what);
            // Triangles after the moved one keep their full-circle points in the array; the pixel
            // test above shows that they are not drawn.
            float const end = triangle == row.movedTriangle ? held : (triangle + 1) * 11.25f;
            expectPoint(fanPoint(end, 1, true, 0), vert(triangle * 3 + 2), what + " triangle " + std::to_string(triangle));
        }
    }
    // At 90 degrees the ninth triangle has no area: both its outer points sit on (-1, 0).
    CircleHelper::drawFilledCircleSegment(Vector2(0, 0), 0, 1, 90, true, PIE);
    expectPoint(Vector2(-1, 0), vert(8 * 3 + 1), "ninth triangle start");
    expectPoint(Vector2(-1, 0), vert(8 * 3 + 2), "ninth triangle end");
}

TEST_F(CircleHelperTest, EveryFanVertexTakesTheColour)
{
    Color const colour(10, 20, 30, 40);
    // A sweep of 45 needs just a few triangles, yet the whole colour array must be filled, alpha
    // included.
    CircleHelper::drawFilledCircleSegment(Vector2(0, 0), 0, 1, 45, true, colour);
    for (int i = 0; i < CircleHelper::NUM_VERTS; ++i) {
        EXPECT_EQ(10, CircleHelper::mVertColors[i * 4]);
        EXPECT_EQ(20, CircleHelper::mVertColors[i * 4 + 1]);
        EXPECT_EQ(30, CircleHelper::mVertColors[i * 4 + 2]);
        EXPECT_EQ(40, CircleHelper::mVertColors[i * 4 + 3]);
    }
}

TEST_F(CircleHelperTest, ArrowEndsInATipAndTwoBarbsTenDegreesBack)
{
    struct Row {
        float sweep;
        float barb;
    };
    // The barbs lie ten degrees back towards the start, so their side depends on the sign: 90
    // gives 80, but -90 gives -80.
    for (Row const& row : std::vector<Row>{{90, 80}, {-90, -80}, {200, 190}}) {
        std::string const what = "sweep " + std::to_string(row.sweep);
        CircleHelper::drawCurvedArrow(Vector2(0, 0), 0, 1, row.sweep, true, 2, PIE);
        // The arc has 32 points spaced sweep / 32 apart, about 2.8 degrees for a sweep of 90, and
        // stops one short of the end. The tip at index 32 completes it.
        for (int i = 0; i < 32; ++i)
            expectPoint(fanPoint(row.sweep * i / 32, 1, true, 0), vert(i), what + " arc point " + std::to_string(i));
        expectPoint(fanPoint(row.sweep, 1, true, 0), vert(32), what + " tip");
        expectPoint(fanPoint(row.barb, 1.1f, true, 0), vert(33), what + " outer barb");
        expectPoint(fanPoint(row.barb, 0.85f, true, 0), vert(34), what + " inner barb");
        expectPoint(fanPoint(row.sweep, 1, true, 0), vert(35), what + " closing tip");
    }
}

TEST_F(CircleHelperTest, ArrowDrawsItsArcMirroredInXWhenTheFlagIsClear)
{
    for (bool flag : {true, false}) {
        glClear(GL_COLOR_BUFFER_BIT);
        CircleHelper::drawCurvedArrow(Vector2(0, 0), 0, RADIUS, 90, flag, 6, PIE);
        // The arrow's flag mirrors x, unlike the sector's, which mirrors y, so fanPoint() with a
        // clear flag would give the wrong point here.
        float const side = flag ? 1.0f : -1.0f;
        // The arc runs from the top towards -x (or +x when mirrored).
        Vector2 const onArc(side * -std::sin(radians(45)) * RADIUS, std::cos(radians(45)) * RADIUS);
        Vector2 const otherSide(-onArc.x, onArc.y);
        EXPECT_TRUE(isColour(worldPixel(onArc), PIE)) << "flag " << flag;
        EXPECT_TRUE(isColour(worldPixel(otherSide), BLACK)) << "flag " << flag;
        EXPECT_TRUE(isColour(worldPixel(Vector2(0, 0)), BLACK)) << "flag " << flag;
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(6.0f, width);
    }
    // The arrow leaves its line width set in GL, so it is put back to 1 for whatever draws next.
    glLineWidth(1.0f);
}

TEST_F(CircleHelperTest, LeavesTexturingAndArraysOffAndTheModelviewAsItWas)
{
    // Texturing is turned on first so that finding it off later is the helpers' doing. The
    // translation likewise makes a modelview reset to identity show up.
    Tavrin::GraphicsGL::setTextureEnabled(true);
    glTranslatef(3, 4, 0);
    GLfloat before[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    CircleHelper::drawFilledCircleSegment(Vector2(10, 10), 30, 50, 180, true, PIE);
    CircleHelper::drawCurvedArrow(Vector2(10, 10), 30, 50, 180, true, 1, PIE);

    GLfloat after[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "modelview element " << i;
    // The tracked state and GL's own answers are both checked, because a mismatch would let later
    // code skip a state change it needs.
    Tavrin::GraphicsGL::State const& state = Tavrin::GraphicsGL::getState();
    EXPECT_TRUE(state.blendingEnabled);
    EXPECT_FALSE(state.textureUnits[state.activeTextureUnit].textureEnabled);
    EXPECT_FALSE(state.vertexArrayEnabled);
    EXPECT_FALSE(state.colorArrayEnabled);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

} // namespace
