/*
 * These tests run a SpriteBatch through recording and flushing, and check the vertices and layers
 * it collects, the GL draw calls it issues and the pixels that reach the screen. Most cases are
 * tables whose rows build a fresh batch, start it in a numbered mode, record quads or strips and
 * then flush. What was recorded has to be inspected before the flush, because flushing empties the
 * batch; draw calls and pixels can only be checked afterwards. The shared fixture resets the
 * cached GL state, supplies two small textures with known texels and restores the default
 * projection, so that rows and tests don't depend on what ran before them.
 */
#include "engine/graphics/SpriteBatch.h"

#include "engine/core/FileManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture2D.h"
#include "support/AllocationCount.h"
#include "support/FileSearchScope.h"
#include "support/GLCallLog.h"
#include "support/LogCapture.h"
#include "support/NearestPng.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <memory>
#include <string>
#include <vector>


using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::PositionTextureColorVert;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;
using Tavrin::VertexColorBlendMode;
using Tavrin::VCBM_ADD;
using Tavrin::VCBM_MODULATE;
using Cache = Tavrin::GraphicsGL;
using Pixel = TestSupport::GLContext::Pixel;

namespace {

float const PI = 3.14159265f;
// Helpers compare the layer argument with this value and pick the overload without a layer, so no
// row can use 1000 as a real layer number.
int const FRESH = 1000; // a call without a layer argument, in the tables below

Color const RED(220, 30, 30);
Color const GREEN(30, 200, 40);
Color const BLUE(40, 50, 230);
Color const BLACK(0, 0, 0);
// The 2x2 picture of texture A: top-left, top-right, bottom-left, bottom-right.
Color const TEXELS[4] = {Color(200, 40, 40), Color(40, 200, 40), Color(40, 40, 200), Color(200, 200, 40)};

// Lets the tables hold plain integers, including 7, which lies outside the four modes. By the
// expectations below, modes 1 and 4 put all calls on layer 0 while 2 and 3 honour layers; modes 3
// and 4 gather quads by texture as they are recorded, while 1 and 2 keep an action per call and
// join neighbours at the flush.
SpriteBatch::BatchMode mode(int value) { return static_cast<SpriteBatch::BatchMode>(value); }

// One glDrawArrays call as the tests see it: the texture bound at that moment, the first vertex
// and the vertex count. Equality lets whole vectors of draws be compared in a single expectation.
struct Draw {
    unsigned texture;
    int first;
    int count;
    bool operator==(Draw const& o) const { return texture == o.texture && first == o.first && count == o.count; }
};

// GoogleTest finds this by argument-dependent lookup when an expectation fails, so it has to stay
// in the same namespace as Draw. Without it a mismatch would be printed as raw bytes.
void PrintTo(Draw const& d, std::ostream* out)
{
    *out << "{tex " << d.texture << ", first " << d.first << ", count " << d.count << "}";
}

// The draws in a call log with the texture bound at each one.
std::vector<Draw> drawsIn(TestSupport::GLCallLog const& log, unsigned boundAtStart)
{
    // The log is replayed in order, carrying the last bound texture forward. The caller supplies
    // the texture bound before the log began, since a draw that reuses it may have no bind line of
    // its own.
    std::vector<Draw> draws;
    unsigned bound = boundAtStart;
    for (std::string const& line : log.mCalls) {
        // A line counts only if sscanf converts all its arguments: two for a bind, three for a
        // draw. Other GL calls fail to match and are skipped. The %lx conversion accepts the 0x
        // prefix, but it is also spelled out in the format.
        unsigned long a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), "glBindTexture(0x%lx, 0x%lx)", &a, &b) == 2)
            bound = static_cast<unsigned>(b);
        else if (std::sscanf(line.c_str(), "glDrawArrays(0x%lx, 0x%lx, 0x%lx)", &a, &b, &c) == 3)
            draws.push_back(Draw{bound, int(b), int(c)});
    }
    return draws;
}

std::vector<SpriteBatch::DrawAction*> allActions(SpriteBatch const& batch)
{
    // Flattens the layers in ascending layer order, and within a layer in list order. The pointers
    // still belong to the batch, so their contents must be read before the flush clears them.
    std::vector<SpriteBatch::DrawAction*> actions;
    for (auto const& layer : batch.getLayers())
        actions.insert(actions.end(), layer.second.begin(), layer.second.end());
    return actions;
}

bool near(Pixel const& p, Color const& c, int tolerance = 2)
{
    // Compares red, green and blue only. The tolerance of 2 per channel absorbs rounding when
    // blending scales 8-bit values.
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// Fixture for the tests that need a GL context. It owns a temporary content directory, the search
// scope that points at it, and two 2x2 textures: A has four different texels, so orientation and
// UV mistakes show, and B is plain green.
class SpriteBatchTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before any GL state or texture is touched.
        if (HasFatalFailure())
            return;
        // The cached state outlives a single test, so it is reset first; the blend function is
        // then set through the cache, so that the record and GL start out in agreement.
        Cache::getState() = Cache::State();
        Cache::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        search.reset(new TestSupport::FileSearchScope(content.path(), {""}));
        textureA = loadPng("/a.png", 2, 2, std::vector<Color>(TEXELS, TEXELS + 4));
        textureB = loadPng("/b.png", 2, 2, std::vector<Color>(4, GREEN));
        // A name of zero or below means there is no usable GL texture. Stopping here also keeps
        // the unsigned conversions below from turning a negative name into a large valid-looking
        // one.
        ASSERT_GT(textureA->mGLName, 0);
        ASSERT_GT(textureB->mGLName, 0);
        nameA = unsigned(textureA->mGLName);
        nameB = unsigned(textureB->mGLName);
        // The projection is GL state that the projection test changes, so it is set again for each
        // test that reads screen positions.
        SpriteBatch::setDefaultProjectionMatrix();
    }

    void TearDown() override
    {
        // Ends the search scope while the directory object it was built from still exists; content
        // is a member and is destroyed only after TearDown.
        search.reset();
        PixelTest::TearDown();
    }

    SharedPtr<Texture> loadPng(std::string const& name, int w, int h, std::vector<Color> const& pixels)
    {
        return TestSupport::loadNearestPng(content, name, w, h, pixels);
    }

    SharedPtr<Texture> texture(char which) { return which == 'A' ? textureA : textureB; }

    // One whole-texture quad of A or B, on a layer or (FRESH) without one.
    void quad(SpriteBatch& batch, int layer, char which, VertexColorBlendMode blend = VCBM_MODULATE)
    {
        // Position and size are fixed because callers look at grouping, layers and draw calls
        // rather than at pixels. Each call records six vertices, which is where the multiples of
        // six in the tables come from.
        Vector2 const centre(50, 50);
        Vector2 const size(20, 20);
        if (layer == FRESH)
            batch.drawQuad(texture(which), centre, 0, size, Rect::UnitRect, Color::White, blend);
        else
            batch.drawQuad(layer, texture(which), centre, 0, size, Rect::UnitRect, Color::White, blend);
    }

    // Records an untextured 100x100 quad. At the default centre it covers x 250 to 350 and y 150
    // to 250, so a test can probe (300, 200) for its colour and (400, 200) for untouched
    // background.
    void colouredQuad(SpriteBatch& batch, int layer, Color const& colour, Vector2 const& centre = Vector2(300, 200))
    {
        if (layer == FRESH)
            batch.drawQuadColored(centre, 0, Vector2(100, 100), colour);
        else
            batch.drawQuadColored(layer, centre, 0, Vector2(100, 100), colour);
    }

    // The screen pixel a quarter of the way in from each corner of a 100x100 quad.
    std::vector<Pixel> quadrants(Vector2 const& centre)
    {
        // A 2x2 picture stretched over 100x100 gives each texel a 50x50 block, so offsets of 25
        // land in the middle of the blocks, away from edges. The order matches TEXELS: top-left,
        // top-right, bottom-left, bottom-right.
        return {screenPixel(centre + Vector2(-25, -25)), screenPixel(centre + Vector2(25, -25)),
                screenPixel(centre + Vector2(-25, 25)), screenPixel(centre + Vector2(25, 25))};
    }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> search;
    SharedPtr<Texture> textureA;
    SharedPtr<Texture> textureB;
    unsigned nameA = 0;
    unsigned nameB = 0;
};

TEST(SpriteBatchVertex, LayoutIsTheInterleavedTwentyByteRecord)
{
    // Four floats take 16 bytes and four colour bytes bring the record to 20. Size and offsets are
    // both pinned, since padding or a reordered member would make GL read the wrong bytes from
    // interleaved data.
    EXPECT_EQ(20u, sizeof(PositionTextureColorVert));
    std::vector<std::pair<size_t, size_t>> const offsets = {
        {offsetof(PositionTextureColorVert, x), 0},  {offsetof(PositionTextureColorVert, y), 4},
        {offsetof(PositionTextureColorVert, u), 8},  {offsetof(PositionTextureColorVert, v), 12},
        {offsetof(PositionTextureColorVert, r), 16}, {offsetof(PositionTextureColorVert, g), 17},
        {offsetof(PositionTextureColorVert, b), 18}, {offsetof(PositionTextureColorVert, a), 19},
    };
    for (auto const& row : offsets)
        EXPECT_EQ(row.second, row.first);
}

// Checks the three teardrop tables against each other. The angles go from 0 to PI, alternating
// between the positive and negative side; an offset is (-sin, cos) of its angle, and a UV maps
// that offset from the range -1..1 to 0..1. Angle 0 gives offset (0, 1) and UV (0.5, 1).
TEST(SpriteBatchTables, TeardropOffsetsAndUVsFollowTheirAngles)
{
    float const expectedAngles[8] = {0, PI / 4, -PI / 4, PI / 2, -PI / 2, 3 * PI / 4, -3 * PI / 4, PI};
    for (int k = 0; k < 8; ++k) {
        float const a = SpriteBatch::mTeardropAngles[k];
        Vector2 const offset = SpriteBatch::mTeardropOffsets[k];
        Vector2 const uv = SpriteBatch::mTeardropUVs[k];
        EXPECT_FLOAT_EQ(expectedAngles[k], a) << k;
        EXPECT_NEAR(-std::sin(a), offset.x, 1e-6) << k;
        EXPECT_NEAR(std::cos(a), offset.y, 1e-6) << k;
        EXPECT_NEAR(0.5f + 0.5f * offset.x, uv.x, 1e-6) << k;
        EXPECT_NEAR(0.5f + 0.5f * offset.y, uv.y, 1e-6) << k;
    }
    // Literal values for angle PI/4, independent of the formula above: the offset is (-0.7071,
    // 0.7071), so u = 0.5 - 0.353553 = 0.146447 and v = 0.5 + 0.353553 = 0.853553.
    EXPECT_NEAR(0.146447f, SpriteBatch::mTeardropUVs[1].x, 1e-6);
    EXPECT_NEAR(0.853553f, SpriteBatch::mTeardropUVs[1].y, 1e-6);
}

TEST(SpriteBatchState, ConstructedBatchIsNotStartedAndEmpty)
{
    SpriteBatch batch;
    // Mode 0 is the not-started state, which a flush also returns to. Calling start without an
    // argument selects BM_OPTIMAL_LAYERS.
    EXPECT_EQ(0, batch.getBatchMode());
    EXPECT_EQ(0, batch.getNextLayer());
    EXPECT_EQ(0, batch.getCurrentLayer());
    EXPECT_TRUE(batch.getLayers().empty());
    batch.start();
    EXPECT_EQ(SpriteBatch::BM_OPTIMAL_LAYERS, batch.getBatchMode());
}

// A quad is recorded as its four corners with the first and last repeated, six vertices in all. At
// angle PI/2 the corner (-2, 1) turns into (-1, -2), and adding the centre (10, 20) gives the (9,
// 18) of the second row.
TEST_F(SpriteBatchTest, QuadBuilderPlacesRotatedCornersInStripOrder)
{
    struct Row {
        float angle;
        std::vector<Vector2> positions;
    };
    // Centre (10, 20), size (4, 2): corners (-2, 1), (2, 1), (-2, -1), (2, -1) turned by the angle.
    std::vector<Row> const rows = {
        {0, {{8, 21}, {8, 21}, {12, 21}, {8, 19}, {12, 19}, {12, 19}}},
        {PI / 2, {{9, 18}, {9, 18}, {9, 22}, {11, 18}, {11, 22}, {11, 22}}},
        {PI, {{12, 19}, {12, 19}, {8, 19}, {12, 21}, {8, 21}, {8, 21}}},
    };
    // The same for all angles: rotation moves the positions, while each corner keeps its texture
    // coordinate. The first corner, at +y before rotation, takes v = 1.
    std::vector<Vector2> const uvs = {{0, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {1, 0}};
    for (Row const& row : rows) {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL);
        batch.drawQuad(textureA, Vector2(10, 20), row.angle, Vector2(4, 2), Rect(0, 0, 1, 1), Color::White,
                       VCBM_MODULATE);
        std::vector<SpriteBatch::DrawAction*> actions = allActions(batch);
        ASSERT_EQ(1u, actions.size());
        std::vector<PositionTextureColorVert> const& verts = actions[0]->verts;
        ASSERT_EQ(6u, verts.size()) << row.angle;
        // Positions pass through sine and cosine and so get a tolerance, whereas the UVs are taken
        // straight from the rectangle and must match exactly.
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(row.positions[i].x, verts[i].x, 1e-5) << row.angle << " vertex " << i;
            EXPECT_NEAR(row.positions[i].y, verts[i].y, 1e-5) << row.angle << " vertex " << i;
            EXPECT_EQ(uvs[i], Vector2(verts[i].u, verts[i].v)) << row.angle << " vertex " << i;
        }
        EXPECT_EQ(nameA, actions[0]->textureName);
        batch.flush();
    }
}

TEST_F(SpriteBatchTest, QuadTextureRectanglesAndCornerColoursReachTheVertices)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_IMMEDIATE);
    Color const corners[4] = {RED, GREEN, BLUE, Color(1, 2, 3, 4)};
    // The rectangle is x, y, width, height, so u runs from 0.25 to 0.25 + 0.5 = 0.75 and v from
    // 0.5 to 0.5 + 0.25 = 0.75.
    batch.drawQuad(textureA, Vector2(0, 0), 0, Vector2(2, 2), Rect(0.25f, 0.5f, 0.5f, 0.25f), corners, VCBM_ADD);
    // The vector returned by allActions dies at the end of this statement, but the DrawAction
    // behind the pointer belongs to the batch, so the reference holds until the flush.
    std::vector<PositionTextureColorVert> const& verts = allActions(batch)[0]->verts;
    ASSERT_EQ(6u, verts.size());
    std::vector<Vector2> const uvs = {{0.25f, 0.75f}, {0.25f, 0.75f}, {0.75f, 0.75f},
                                      {0.25f, 0.5f},  {0.75f, 0.5f},  {0.75f, 0.5f}};
    // Corner colours follow the corner order of the positions and are doubled at the ends with
    // them. The last one has alpha 4, so the check also covers a colour that isn't opaque.
    std::vector<Color> const colours = {RED, RED, GREEN, BLUE, corners[3], corners[3]};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(uvs[i], Vector2(verts[i].u, verts[i].v)) << i;
        EXPECT_EQ(colours[i], Color(verts[i].r, verts[i].g, verts[i].b, verts[i].a)) << i;
    }
    batch.flush();
}

// Without an explicit rectangle the quad must use only the picture's share of the padded texture:
// 3/4 = 0.75 across and 5/8 = 0.625 down. Vertex 0 is the corner with the smallest u and largest
// v, and vertex 5 the opposite one.
TEST_F(SpriteBatchTest, QuadWithoutRectangleUsesTheTexturesOwnRegion)
{
    // A 3x5 picture is padded to 4x8, so only (0, 0, 0.75, 0.625) is picture.
    SharedPtr<Texture> padded = loadPng("/padded.png", 3, 5, std::vector<Color>(15, RED));
    ASSERT_GT(padded->mGLName, 0);
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    batch.drawQuad(2, padded, Vector2(0, 0), 0, Vector2(2, 2), Color::White, VCBM_MODULATE);
    std::vector<PositionTextureColorVert> const& verts = batch.getLayers().at(2).at(0)->verts;
    EXPECT_EQ(Vector2(0, 0.625f), Vector2(verts[0].u, verts[0].v));
    EXPECT_EQ(Vector2(0.75f, 0), Vector2(verts[5].u, verts[5].v));
    batch.flush();
}

// Joining repeats the first and last vertex, so that the triangles between two strips in the same
// draw have no area. Four vertices become six, and a single vertex becomes three copies. Without
// joining the vertices are appended as given.
TEST_F(SpriteBatchTest, VertexStripsDoubleTheEndsOnlyWhenJoined)
{
    struct Row {
        unsigned count;
        bool join;
        std::vector<int> order; // source index of each appended vertex
    };
    std::vector<Row> const rows = {
        {4, true, {0, 0, 1, 2, 3, 3}},
        {4, false, {0, 1, 2, 3}},
        {3, true, {0, 0, 1, 2, 2}},
        {1, true, {0, 0, 0}},
        {0, true, {}},
    };
    Vector2 const positions[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    Vector2 const uvs[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (Row const& row : rows) {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL);
        batch.drawVerts(textureA, row.count, row.join, positions, uvs, nullptr, VCBM_MODULATE);
        std::vector<SpriteBatch::DrawAction*> actions = allActions(batch);
        if (row.order.empty()) {
            // For zero vertices the test accepts either no action at all or an action without
            // vertices, so the choice between them is left open.
            EXPECT_TRUE(actions.empty() || actions[0]->verts.empty()) << row.count;
            continue;
        }
        ASSERT_EQ(1u, actions.size());
        SpriteBatch::DrawAction const& action = *actions[0];
        ASSERT_EQ(row.order.size(), action.verts.size()) << row.count << " " << row.join;
        ASSERT_EQ(1u, action.blendSections.size());
        // The blend section has to count the repeated end vertices too, because the flush takes
        // its draw counts from the sections.
        EXPECT_EQ(int(row.order.size()), action.blendSections[0].count);
        for (size_t i = 0; i < row.order.size(); ++i) {
            PositionTextureColorVert const& v = action.verts[i];
            EXPECT_EQ(positions[row.order[i]], Vector2(v.x, v.y)) << i;
            EXPECT_EQ(uvs[row.order[i]], Vector2(v.u, v.v)) << i;
            // A null colour array means opaque white for each vertex.
            EXPECT_EQ(Color(255, 255, 255, 255), Color(v.r, v.g, v.b, v.a)) << i;
        }
    }
}

TEST_F(SpriteBatchTest, StripColoursAreTakenPerVertex)
{
    Vector2 const positions[3] = {{0, 0}, {1, 0}, {0, 1}};
    Vector2 const uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    Color const colours[3] = {RED, GREEN, BLUE};
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_IMMEDIATE_LAYERS);
    // Three different colours, no joining and an explicit layer, so source index and vertex index
    // are the same and a colour applied to the whole strip would show up.
    batch.drawVerts(4, textureA, 3, false, positions, uvs, colours, VCBM_MODULATE);
    std::vector<PositionTextureColorVert> const& verts = batch.getLayers().at(4).at(0)->verts;
    ASSERT_EQ(3u, verts.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colours[i], Color(verts[i].r, verts[i].g, verts[i].b, verts[i].a));
}

// In the layered modes a call with a layer raises the next fresh layer to at least one above it,
// and never lowers it. For 5, 2, FRESH the counter becomes 6, stays 6, then the fresh call takes 6
// and leaves 7. The counter starts at 0, so layers -4 and -2 leave it at 0. In modes 1 and 4 the
// argument is ignored and the counter stays at 0.
TEST_F(SpriteBatchTest, LayerOfEachCallFollowsTheMode)
{
    struct Row {
        int mode;
        std::vector<int> calls; // layer argument, or FRESH
        std::vector<int> layers; // where each call went
        int nextLayer;
    };
    std::vector<Row> const rows = {
        {3, {5, 2, FRESH}, {5, 2, 6}, 7},
        {2, {5, 2, FRESH}, {5, 2, 6}, 7},
        {3, {FRESH, FRESH, FRESH}, {0, 1, 2}, 3},
        {2, {-1, FRESH}, {-1, 0}, 1},
        {3, {-4, -2}, {-4, -2}, 0},
        {1, {7, FRESH, -3}, {0, 0, 0}, 0},
        {4, {7, FRESH, -3}, {0, 0, 0}, 0},
    };
    for (Row const& row : rows) {
        SpriteBatch batch;
        batch.start(mode(row.mode));
        for (size_t i = 0; i < row.calls.size(); ++i) {
            colouredQuad(batch, row.calls[i], RED);
            // Checked after each call, because the current layer is overwritten by the next one.
            // The count confirms that the layer really exists in the map.
            EXPECT_EQ(row.layers[i], batch.getCurrentLayer()) << "mode " << row.mode << " call " << i;
            EXPECT_EQ(1u, batch.getLayers().count(row.layers[i])) << "mode " << row.mode << " call " << i;
        }
        EXPECT_EQ(row.nextLayer, batch.getNextLayer()) << "mode " << row.mode;
        batch.flush();
        // A flush puts both counters back to 0, so fresh layers start from the bottom again in the
        // next frame.
        EXPECT_EQ(0, batch.getCurrentLayer());
        EXPECT_EQ(0, batch.getNextLayer());
    }
}

// All quads of a row cover the same spot, so the pixel there shows which was drawn last. In
// layered modes that is the highest layer whatever the call order, and a fresh layer lies above
// those used so far; in modes 1 and 4 it is the last call.
TEST_F(SpriteBatchTest, LaterLayersCoverEarlierOnes)
{
    struct Row {
        int mode;
        std::vector<std::pair<int, Color>> calls;
        Color expected;
    };
    std::vector<Row> const rows = {
        {3, {{2, RED}, {1, BLUE}, {-1, GREEN}}, RED},
        {3, {{-1, RED}, {0, BLUE}}, BLUE},
        {3, {{0, BLUE}, {-1, RED}}, BLUE},
        {2, {{2, RED}, {1, BLUE}}, RED},
        {3, {{FRESH, RED}, {FRESH, BLUE}}, BLUE},
        {2, {{5, RED}, {2, GREEN}, {FRESH, BLUE}}, BLUE},
        // One layer: the call order decides.
        {1, {{5, RED}, {1, BLUE}}, BLUE},
        {4, {{5, RED}, {1, BLUE}}, BLUE},
        {4, {{1, BLUE}, {5, RED}}, RED},
    };
    for (Row const& row : rows) {
        // Rows share one framebuffer, so the previous row's quad has to be wiped or it could
        // satisfy this row's check.
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start(mode(row.mode));
        for (auto const& call : row.calls)
            colouredQuad(batch, call.first, call.second);
        batch.flush();
        Pixel const pixel = screenPixel(Vector2(300, 200));
        EXPECT_TRUE(isColour(pixel, row.expected)) << "mode " << row.mode << ": " << describe(pixel);
        // A point 50 pixels beyond the quad's right edge must stay black, which rules out a quad
        // that is too large or a screen filled with one colour.
        EXPECT_TRUE(isColour(screenPixel(Vector2(400, 200)), BLACK)) << "mode " << row.mode;
    }
}

// Separates what is recorded from what is drawn. Modes 3 and 4 reuse the action of the same
// texture on a layer, so A, B, A gives two actions and A is drawn once with 12 vertices. Modes 1
// and 2 record three actions and merge only neighbours at the flush: A, A, B is drawn as 12 and 6,
// but A, B, A stays three draws.
TEST_F(SpriteBatchTest, GroupingOfDrawActionsFollowsTheMode)
{
    struct Row {
        int mode;
        std::vector<std::pair<int, char>> calls; // layer (or FRESH), texture
        size_t actions;                          // recorded before the flush
        std::vector<std::pair<char, int>> draws; // texture and vertex count of each glDrawArrays
    };
    std::vector<Row> const rows = {
        {3, {{1, 'A'}, {1, 'B'}, {1, 'A'}}, 2, {{'A', 12}, {'B', 6}}},
        {4, {{1, 'A'}, {1, 'B'}, {1, 'A'}}, 2, {{'A', 12}, {'B', 6}}},
        {2, {{1, 'A'}, {1, 'B'}, {1, 'A'}}, 3, {{'A', 6}, {'B', 6}, {'A', 6}}},
        {2, {{1, 'A'}, {1, 'A'}, {1, 'B'}}, 3, {{'A', 12}, {'B', 6}}},
        {1, {{1, 'A'}, {1, 'B'}, {1, 'A'}}, 3, {{'A', 6}, {'B', 6}, {'A', 6}}},
        {1, {{1, 'A'}, {1, 'A'}, {1, 'B'}}, 3, {{'A', 12}, {'B', 6}}},
        // Fresh layers are never merged with one another.
        {3, {{FRESH, 'A'}, {FRESH, 'A'}}, 2, {{'A', 6}, {'A', 6}}},
        {2, {{FRESH, 'A'}, {FRESH, 'A'}}, 2, {{'A', 6}, {'A', 6}}},
        // Ascending layers, whatever the call order.
        {3, {{2, 'A'}, {1, 'B'}, {2, 'A'}}, 2, {{'B', 6}, {'A', 12}}},
        {2, {{2, 'A'}, {-1, 'B'}}, 2, {{'B', 6}, {'A', 6}}},
        // Textures of one layer in the order they were first used there.
        {3, {{0, 'B'}, {0, 'A'}, {0, 'B'}, {0, 'A'}}, 2, {{'B', 12}, {'A', 12}}},
    };
    for (Row const& row : rows) {
        SpriteBatch batch;
        batch.start(mode(row.mode));
        for (auto const& call : row.calls)
            quad(batch, call.first, call.second);
        EXPECT_EQ(row.actions, allActions(batch).size()) << "mode " << row.mode;
        // One blend run per strip, so every draw starts at its strip's first vertex.
        std::vector<Draw> expected;
        for (auto const& draw : row.draws)
            expected.push_back(Draw{draw.first == 'A' ? nameA : nameB, 0, draw.second});
        // Read just before the flush, because a first draw with the texture already bound may log
        // no bind, and drawsIn then needs this value to name it.
        unsigned const bound = Cache::getState().textureUnits[0].boundTexture;
        TestSupport::GLCallLog log;
        batch.flush();
        EXPECT_EQ(expected, drawsIn(log, bound)) << "mode " << row.mode;
    }
}

// One layer and one texture give a single action, but GL state has to change between blend modes,
// so consecutive quads with the same mode share a section. The sections of 12, 6 and 6 vertices
// then start at 0, 12 and 18. The second run of VCBM_MODULATE isn't folded into the first, which
// would change the drawing order.
TEST_F(SpriteBatchTest, BlendModeRunsBecomeSectionsAndDraws)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    for (VertexColorBlendMode blend : {VCBM_MODULATE, VCBM_MODULATE, VCBM_ADD, VCBM_MODULATE})
        quad(batch, 3, 'A', blend);
    std::vector<SpriteBatch::DrawAction*> actions = allActions(batch);
    ASSERT_EQ(1u, actions.size());
    std::vector<SpriteBatch::BlendSection> const& sections = actions[0]->blendSections;
    ASSERT_EQ(3u, sections.size());
    std::vector<std::pair<VertexColorBlendMode, int>> const expected = {
        {VCBM_MODULATE, 12}, {VCBM_ADD, 6}, {VCBM_MODULATE, 6}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].first, sections[i].mode) << i;
        EXPECT_EQ(expected[i].second, sections[i].count) << i;
    }
    unsigned const bound = Cache::getState().textureUnits[0].boundTexture;
    TestSupport::GLCallLog log;
    batch.flush();
    EXPECT_EQ((std::vector<Draw>{{nameA, 0, 12}, {nameA, 12, 6}, {nameA, 18, 6}}), drawsIn(log, bound));
}

// In modes 1 and 2 each quad has its own action, so blend runs can only be joined while flushing.
// Two VCBM_ADD quads followed by a VCBM_MODULATE one become a draw of 12 vertices from 0 and one
// of 6 from 12; the start of 12 shows that all three sit in one vertex array.
TEST_F(SpriteBatchTest, MergedImmediateActionsJoinMatchingRuns)
{
    struct Row {
        std::vector<VertexColorBlendMode> blends;
        std::vector<Draw> draws; // texture filled in below
    };
    std::vector<Row> const rows = {
        {{VCBM_MODULATE, VCBM_MODULATE}, {{0, 0, 12}}},
        {{VCBM_ADD, VCBM_ADD, VCBM_MODULATE}, {{0, 0, 12}, {0, 12, 6}}},
        {{VCBM_MODULATE, VCBM_ADD}, {{0, 0, 6}, {0, 6, 6}}},
    };
    for (int batchMode : {1, 2}) {
        for (Row const& row : rows) {
            SpriteBatch batch;
            batch.start(mode(batchMode));
            for (VertexColorBlendMode blend : row.blends)
                quad(batch, 0, 'A', blend);
            std::vector<Draw> expected = row.draws;
            for (Draw& draw : expected)
                draw.texture = nameA;
            unsigned const bound = Cache::getState().textureUnits[0].boundTexture;
            TestSupport::GLCallLog log;
            batch.flush();
            EXPECT_EQ(expected, drawsIn(log, bound)) << "mode " << batchMode;
        }
    }
}

// Ties the vertex order, the UVs and the y-down projection together: texel 0 must appear at the
// top-left of the screen. A flip in any one of them would swap rows or columns of the four
// different texels.
TEST_F(SpriteBatchTest, TexturedQuadShowsThePictureUpright)
{
    SpriteBatch batch;
    batch.start();
    batch.drawQuad(textureA, Vector2(300, 300), 0, Vector2(100, 100), Color::White, VCBM_MODULATE);
    batch.flush();
    std::vector<Pixel> const seen = quadrants(Vector2(300, 300));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(isColour(seen[i], TEXELS[i])) << i << ": " << describe(seen[i]);
}

// At PI/2 the texels seen are 2, 0, 3, 1: the bottom-left texel has moved to the top-left and the
// top-left one to the top-right. Rows for both PI/2 and -PI/2 are needed to notice a reversed
// direction, since PI looks the same either way.
TEST_F(SpriteBatchTest, RotationTurnsThePictureAroundItsCentre)
{
    struct Row {
        float angle;
        int texel[4]; // texel seen in the screen's top-left, top-right, bottom-left, bottom-right quadrant
    };
    // y grows downwards on screen, so a positive angle turns clockwise.
    std::vector<Row> const rows = {
        {0, {0, 1, 2, 3}},
        {PI / 2, {2, 0, 3, 1}},
        {PI, {3, 2, 1, 0}},
        {-PI / 2, {1, 3, 0, 2}},
    };
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_IMMEDIATE);
        batch.drawQuad(textureA, Vector2(300, 300), row.angle, Vector2(100, 100), Rect::UnitRect, Color::White,
                       VCBM_MODULATE);
        batch.flush();
        std::vector<Pixel> const seen = quadrants(Vector2(300, 300));
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(isColour(seen[i], TEXELS[row.texel[i]]))
                << "angle " << row.angle << " quadrant " << i << ": " << describe(seen[i]);
    }
}

// A half-by-half rectangle fills the quad with a single texel, while half the texture in one
// direction repeats two texels across the other. The lower half, for example, shows texels 2 and 3
// in both rows of quadrants.
TEST_F(SpriteBatchTest, UVRectangleSelectsThePartOfTheTexture)
{
    struct Row {
        Rect texRect;
        int texel[4];
    };
    std::vector<Row> const rows = {
        {Rect(0, 0, 0.5f, 0.5f), {0, 0, 0, 0}},
        {Rect(0.5f, 0.5f, 0.5f, 0.5f), {3, 3, 3, 3}},
        {Rect(0, 0.5f, 1, 0.5f), {2, 3, 2, 3}},
        {Rect(0.5f, 0, 0.5f, 1), {1, 1, 3, 3}},
    };
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL);
        batch.drawQuad(7, textureA, Vector2(300, 300), 0, Vector2(100, 100), row.texRect, Color::White,
                       VCBM_MODULATE);
        batch.flush();
        std::vector<Pixel> const seen = quadrants(Vector2(300, 300));
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(isColour(seen[i], TEXELS[row.texel[i]])) << "quadrant " << i << ": " << describe(seen[i]);
    }
}

TEST_F(SpriteBatchTest, VertexColourBlendModesCombineAsTheirNamesSay)
{
    // Texel (200, 40, 40) under vertex colour (40, 60, 80) on a (50, 50, 50)
    // background, with the owner's blend function additive.
    struct Row {
        VertexColorBlendMode blend;
        Color expected;
    };
    std::vector<Row> const rows = {
        // Modulated, then added to the background by the owner's blend.
        {VCBM_MODULATE, Color(50 + 31, 50 + 9, 50 + 13)},
        // Added to the texel, then drawn with straight alpha over the background.
        {VCBM_ADD, Color(240, 100, 120)},
    };
    for (Row const& row : rows) {
        glClearColor(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Set through the cache rather than with a direct GL call, so that the flush can find the
        // owner's function there and put it back.
        Cache::setAlphaBlending(true, GL_ONE, GL_ONE);
        SpriteBatch batch;
        batch.start();
        batch.drawQuad(textureA, Vector2(300, 300), 0, Vector2(100, 100), Rect(0, 0, 0.5f, 0.5f),
                       Color(40, 60, 80), row.blend);
        batch.flush();
        Pixel const pixel = screenPixel(Vector2(300, 300));
        EXPECT_TRUE(near(pixel, row.expected)) << row.blend << ": " << describe(pixel);
    }
}

// Covers a batch that ends in either blend mode, because a last section with VCBM_ADD leaves the
// texture environment and blend function changed unless the flush restores them.
TEST_F(SpriteBatchTest, FlushLeavesModulateAndTheOwnersBlendFunction)
{
    for (VertexColorBlendMode last : {VCBM_MODULATE, VCBM_ADD}) {
        // Differs from the blend function chosen in SetUp, so a flush that put back a fixed
        // default instead of the owner's values would fail.
        Cache::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL);
        quad(batch, 0, 'A', VCBM_MODULATE);
        quad(batch, 0, 'A', last);
        batch.flush();
        // These values come from GL itself, while the last expectation reads the cache. Both have
        // to agree, or later cached calls could skip a change that GL still needs.
        GLint envMode = 0, source = 0, destination = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(GL_MODULATE, envMode) << last;
        EXPECT_EQ(GL_ONE, source) << last;
        EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, destination) << last;
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(VCBM_MODULATE, Cache::getState().textureUnits[0].vertexColorBlendMode);
    }
}

TEST_F(SpriteBatchTest, UntexturedQuadsSwitchTexturingOff)
{
    SpriteBatch batch;
    batch.start();
    batch.drawQuadColored(Vector2(300, 300), 0, Vector2(100, 100), BLUE);
    // Texture name 0 marks an untextured action, and the flush answers it by disabling
    // GL_TEXTURE_2D, so the vertex colour reaches the screen unchanged.
    EXPECT_EQ(0u, allActions(batch)[0]->textureName);
    batch.flush();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(isColour(screenPixel(Vector2(300, 300)), BLUE));
}

// Covers coloured quads, textured quads and strips, with and without a layer. A dropped call must
// not create a layer or advance the counter, and the flush that follows must not touch GL.
TEST_F(SpriteBatchTest, DrawCallsBeforeStartAreDropped)
{
    SpriteBatch batch;
    TestSupport::GLCallLog log;
    colouredQuad(batch, 2, RED);
    colouredQuad(batch, FRESH, RED);
    quad(batch, 1, 'A');
    quad(batch, FRESH, 'B');
    Vector2 const points[3] = {{0, 0}, {1, 0}, {0, 1}};
    batch.drawVerts(textureA, 3, true, points, points, nullptr, VCBM_MODULATE);
    EXPECT_TRUE(batch.getLayers().empty());
    EXPECT_EQ(0, batch.getNextLayer());
    batch.flush();
    EXPECT_TRUE(log.mCalls.empty());
    EXPECT_TRUE(isColour(screenPixel(Vector2(300, 200)), BLACK));
}

TEST_F(SpriteBatchTest, EmptyFlushIssuesNoGLCallAndTheBatchStaysUsable)
{
    SpriteBatch batch;
    // One batch goes through all four modes, so each round also shows that an empty flush leaves
    // it ready for another start. The mode is back at 0 after each.
    for (int batchMode : {1, 2, 3, 4}) {
        TestSupport::GLCallLog log;
        batch.start(mode(batchMode));
        batch.flush();
        batch.flush(); // a second flush without a start does nothing either
        EXPECT_TRUE(log.mCalls.empty()) << "mode " << batchMode;
        EXPECT_EQ(0, batch.getBatchMode());
    }
    // Drawing for real after the empty rounds shows that the batch wasn't left in a state that
    // swallows calls.
    batch.start();
    colouredQuad(batch, FRESH, GREEN);
    batch.flush();
    EXPECT_TRUE(isColour(screenPixel(Vector2(300, 200)), GREEN));
}

// The start call stores the value as given, but recording and flushing act on the four known modes
// only. The flush doesn't end such a session either: the mode still reads 7 afterwards, where a
// known mode would have gone back to 0.
TEST_F(SpriteBatchTest, ModeOutsideTheFourRecordsAndFlushesNothing)
{
    SpriteBatch batch;
    batch.start(mode(7));
    colouredQuad(batch, 1, RED);
    TestSupport::GLCallLog log;
    batch.flush();
    EXPECT_TRUE(batch.getLayers().empty());
    EXPECT_TRUE(log.mCalls.empty());
    EXPECT_EQ(7, batch.getBatchMode());
}

// A second start changes the mode and resets the next layer to 0, but leaves the recorded layers
// and the current layer alone. The fresh quad therefore goes to layer 0, below the earlier one on
// layer 4.
TEST_F(SpriteBatchTest, RestartWhileRecordingKeepsWhatWasRecorded)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_IMMEDIATE_LAYERS);
    colouredQuad(batch, 4, RED, Vector2(300, 200));
    EXPECT_EQ(5, batch.getNextLayer());
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    EXPECT_EQ(0, batch.getNextLayer());
    EXPECT_EQ(4, batch.getCurrentLayer());
    // Placed 300 pixels to the right so the two quads don't overlap and both can be seen, whatever
    // their layer order.
    colouredQuad(batch, FRESH, BLUE, Vector2(600, 200));
    EXPECT_EQ(0, batch.getCurrentLayer());
    batch.flush();
    EXPECT_TRUE(isColour(screenPixel(Vector2(300, 200)), RED));
    EXPECT_TRUE(isColour(screenPixel(Vector2(600, 200)), BLUE));
}

TEST_F(SpriteBatchTest, MissingTexturesDropTheCallWithADiagnostic)
{
    // No file of that name is written to the content directory, so the texture object exists but
    // never gets a GL name. That is a different case from the null pointer in the first row, and
    // it has its own message.
    SharedPtr<Texture> unloaded = Tavrin::static_pointer_cast<Texture>(Tavrin::createTexture2D("/none.png"));
    struct Row {
        SharedPtr<Texture> texture;
        char const* diagnostic;
    };
    std::vector<Row> const rows = {
        {SharedPtr<Texture>(), "without a texture"},
        {unloaded, "has no GL texture"},
    };
    Vector2 const points[3] = {{0, 0}, {1, 0}, {0, 1}};
    for (Row const& row : rows) {
        for (int batchMode : {2, 3}) {
            // A new capture for each row and mode, so a message from an earlier round can't
            // satisfy this one.
            TestSupport::LogCapture capture;
            SpriteBatch batch;
            batch.start(mode(batchMode));
            batch.drawQuad(row.texture, Vector2(1, 1), 0, Vector2(1, 1), Color::White, VCBM_MODULATE);
            batch.drawQuad(3, row.texture, Vector2(1, 1), 0, Vector2(1, 1), Rect::UnitRect, Color::White,
                           VCBM_MODULATE);
            batch.drawVerts(row.texture, 3, true, points, points, nullptr, VCBM_MODULATE);
            EXPECT_TRUE(batch.getLayers().empty()) << row.diagnostic;
            // Still 0 although one call named layer 3, so the texture is checked before the layer
            // counter is moved.
            EXPECT_EQ(0, batch.getNextLayer()) << row.diagnostic;
            EXPECT_TRUE(capture.contains(row.diagnostic));
            batch.flush();
        }
    }
}

TEST_F(SpriteBatchTest, StripsWithoutCoordinatesOrQuadsWithoutColoursAreDropped)
{
    Vector2 const points[3] = {{0, 0}, {1, 0}, {0, 1}};
    TestSupport::LogCapture capture;
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    batch.drawVerts(textureA, 3, true, nullptr, points, nullptr, VCBM_MODULATE);
    batch.drawVerts(1, textureA, 3, true, points, nullptr, nullptr, VCBM_MODULATE);
    // The cast picks the overload that takes an array of corner colours; a bare nullptr wouldn't
    // say which drawQuad is meant.
    batch.drawQuad(textureA, Vector2(1, 1), 0, Vector2(1, 1), Rect::UnitRect, static_cast<Color const*>(nullptr),
                   VCBM_MODULATE);
    EXPECT_TRUE(batch.getLayers().empty());
    EXPECT_TRUE(capture.contains("without positions or texture coordinates"));
    EXPECT_TRUE(capture.contains("without its corner colours"));
    batch.flush();
}

// The first lookup for a layer and texture creates an action, and later ones return the same
// pointer. New actions are appended to the layer's list in order of creation.
TEST_F(SpriteBatchTest, LookupByTextureOnLayerFindsOrCreatesTheAction)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    SpriteBatch::DrawAction* first = batch._getDrawActionForTextureOnLayer(2, nameA);
    SpriteBatch::DrawAction* second = batch._getDrawActionForTextureOnLayer(2, nameB);
    // The parameter is unsigned but the layers are signed, so -3 passed this way must come back as
    // layer -3 and sort first, not as a huge layer on top.
    SpriteBatch::DrawAction* below = batch._getDrawActionForTextureOnLayer(static_cast<unsigned>(-3), nameA);
    EXPECT_EQ(first, batch._getDrawActionForTextureOnLayer(2, nameA));
    EXPECT_NE(first, second);
    EXPECT_NE(first, below);
    EXPECT_EQ(nameB, second->textureName);
    EXPECT_EQ((SpriteBatch::DrawActionList{first, second}), batch.getLayers().at(2));
    EXPECT_EQ((SpriteBatch::DrawActionList{below}), batch.getLayers().at(-3));
    EXPECT_EQ(-3, batch.getLayers().begin()->first);
    // Geometry that outside code appends to a looked-up action is drawn.
    first->verts.push_back(PositionTextureColorVert{0, 0, 0, 0, 0, 0, 0, 0});
    // The flush takes its vertex counts from the sections, so code that appends vertices itself
    // must add a matching section. The two other actions stay empty and add no draw.
    first->blendSections.push_back(SpriteBatch::BlendSection{VCBM_MODULATE, 1});
    unsigned const bound = Cache::getState().textureUnits[0].boundTexture;
    TestSupport::GLCallLog log;
    batch.flush();
    EXPECT_EQ((std::vector<Draw>{{nameA, 0, 1}}), drawsIn(log, bound));
}

// The sections claim 3 + 9 + 2 = 14 vertices but only 4 exist. The first draws 3, the second is
// cut to the 1 that is left, and the third has nothing left and issues no draw.
TEST_F(SpriteBatchTest, SectionCountsNeverMakeGLReadPastTheVertices)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL);
    SpriteBatch::DrawAction* action = batch._getDrawActionForTextureOnLayer(0, 0);
    for (int i = 0; i < 4; ++i)
        action->verts.push_back(PositionTextureColorVert{0, 0, 0, 0, 0, 0, 0, 0});
    action->blendSections = {{VCBM_MODULATE, 3}, {VCBM_ADD, 9}, {VCBM_MODULATE, 2}};
    TestSupport::GLCallLog log;
    batch.flush();
    // Name 0 is untextured and needn't cause a bind, so the log is read with 0 as the starting
    // texture.
    EXPECT_EQ((std::vector<Draw>{{0, 0, 3}, {0, 3, 1}}), drawsIn(log, 0));
}

TEST_F(SpriteBatchTest, FlushedActionsAreRecycledWithTheirStorage)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_IMMEDIATE_LAYERS);
    for (int i = 0; i < 5; ++i)
        quad(batch, 1, 'A');
    // A copy of the list, since the flush empties the batch's layers and a reference into them
    // wouldn't last. The pointers stay usable because the batch keeps its actions for reuse.
    SpriteBatch::DrawActionList const used = batch.getLayers().at(1);
    ASSERT_EQ(5u, used.size());
    SpriteBatch::DrawAction* firstUsed = used.front();
    batch.flush();
    // Measured after the flush so that growth during it is included; the recycled action must then
    // come back with exactly this much storage.
    size_t const capacity = firstUsed->verts.capacity();
    batch.start(SpriteBatch::BM_IMMEDIATE_LAYERS);
    SpriteBatch::DrawAction* next = batch._getDrawAction();
    EXPECT_EQ(firstUsed, next);
    EXPECT_TRUE(next->verts.empty());
    EXPECT_TRUE(next->blendSections.empty());
    EXPECT_EQ(capacity, next->verts.capacity());
    // The other four come back too before anything new is made.
    std::set<SpriteBatch::DrawAction*> handed{next};
    for (int i = 0; i < 4; ++i)
        handed.insert(batch._getDrawAction());
    EXPECT_EQ(std::set<SpriteBatch::DrawAction*>(used.begin(), used.end()), handed);
    batch.flush();
}

// Draws one frame of everything the batch records: textures, layers, fresh
// layers, strips, untextured quads and both blend modes.
void drawFrame(SpriteBatch& batch, SpriteBatch::BatchMode batchMode, SharedPtr<Texture> const& a,
               SharedPtr<Texture> const& b)
{
    Vector2 const points[4] = {{10, 10}, {20, 10}, {10, 20}, {20, 20}};
    Vector2 const uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Color const corners[4] = {RED, GREEN, BLUE, Color::White};
    batch.start(batchMode);
    for (int i = 0; i < 40; ++i) {
        // A reference avoids copying the shared pointer on each pass. Every third quad uses b, the
        // layer argument cycles through -1, 0, 1 and 2, and every fifth quad is VCBM_ADD, so
        // textures, layers and blend modes change out of step with each other.
        SharedPtr<Texture> const& texture = i % 3 == 0 ? b : a;
        batch.drawQuad(i % 4 - 1, texture, Vector2(20.0f + i, 30), 0.1f * i, Vector2(8, 8), Rect::UnitRect,
                       Color::White, i % 5 == 0 ? VCBM_ADD : VCBM_MODULATE);
    }
    batch.drawQuad(a, Vector2(100, 100), 0, Vector2(10, 10), Color::White, VCBM_MODULATE);
    batch.drawQuad(2, b, Vector2(100, 100), 0, Vector2(10, 10), Rect::UnitRect, corners, VCBM_ADD);
    batch.drawQuadColored(Vector2(60, 60), 0.5f, Vector2(30, 5), GREEN);
    batch.drawQuadColored(1, Vector2(60, 60), 0, Vector2(5, 5), BLUE);
    batch.drawVerts(2, a, 4, true, points, uvs, nullptr, VCBM_MODULATE);
    batch.drawVerts(b, 4, false, points, uvs, corners, VCBM_ADD);
    batch.flush();
}

// The first frame lets the batch grow its actions, vertex arrays and layers. An identical second
// frame must then run entirely on that storage, in all four modes. The batch is created per mode,
// so the storage reused is what that same mode built up.
TEST_F(SpriteBatchTest, RepeatedFrameAllocatesNothing)
{
    for (int batchMode : {1, 2, 3, 4}) {
        SpriteBatch batch;
        drawFrame(batch, mode(batchMode), textureA, textureB);
        TestSupport::countAllocations(true);
        drawFrame(batch, mode(batchMode), textureA, textureB);
        // Counting stops before the expectation, so allocations made by the test framework aren't
        // included.
        TestSupport::countAllocations(false);
        EXPECT_EQ(0, TestSupport::allocationCount()) << "mode " << batchMode;
    }
}

TEST_F(SpriteBatchTest, ProjectionsKeepDepthZeroVisibleAndMapTheCorners)
{
    // Each row draws a 20x10 quad at a corner of the projection's space and
    // reads the screen pixel (y down) that must show it.
    struct Row {
        bool camera;
        Vector2 centre;
        Vector2 screen;
    };
    float const W = 1280, H = 720;
    // The default projection uses pixels with y down, so a quad centred at (10, 5) covers 0..20 by
    // 0..10 and contains (5, 3). The camera maps 200x100 units to 1280x720 with y up: centre (10,
    // 95) covers y 90 to 100, which is the top 72 pixels and the left 128.
    std::vector<Row> const rows = {
        {false, {10, 5}, {5, 3}},
        {false, {W - 10, H - 5}, {W - 5, H - 3}},
        {false, {W - 10, 5}, {W - 5, 3}},
        // Camera: centre (100, 50), size (200, 100), y up: (0, 100) is the top-left.
        {true, {10, 95}, {5, 3}},
        {true, {190, 5}, {W - 5, H - 3}},
        {true, {10, 5}, {5, H - 3}},
    };
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        Vector2 centre(100, 50);
        Vector2 size(200, 100);
        if (row.camera)
            SpriteBatch::setCameraProjectionMatrix(centre, size);
        else
            SpriteBatch::setDefaultProjectionMatrix();
        // GL returns the matrix column by column, so element 14 is the z translation. For a point
        // at z = 0 under an orthographic projection it is the clip depth itself, which must lie
        // strictly between -1 and 1 for sprites to survive clipping.
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // Depth of z = 0 after the projection: inside the clip range.
        EXPECT_GT(projection[14], -1.0f);
        EXPECT_LT(projection[14], 1.0f);
        SpriteBatch batch;
        batch.start();
        batch.drawQuadColored(row.centre, 0, Vector2(20, 10), RED);
        batch.flush();
        Pixel const pixel = screenPixel(row.screen);
        EXPECT_TRUE(isColour(pixel, RED)) << "camera " << row.camera << " at " << row.screen.x << ", "
                                          << row.screen.y << ": " << describe(pixel);
        // The middle of the screen must stay black, which shows that the quad is confined to its
        // corner and hasn't been stretched over the whole view.
        EXPECT_TRUE(isColour(screenPixel(Vector2(W / 2, H / 2)), BLACK));
    }
}

} // namespace
