/*
 * Draws text, lines, circles, triangles and quads through SpriteBatch and checks the outcome on
 * two levels: the vertices, layers and blend sections a batch holds before its flush, and the
 * pixels on screen after it. The fixture builds a small font page and a white texture as PNG
 * images and feeds a font whose metrics give whole numbers in the expectations. Recording tests
 * start a batch, draw, read getLayers() through the helpers and flush last; pixel tests flush
 * first and then sample the frame. Many cases are tables whose rows get a batch of their own, so
 * that one row's actions cannot reach the next.
 */
#include "engine/graphics/SpriteBatch.h"

#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture2D.h"
#include "support/FileSearchScope.h"
#include "support/FontFeed.h"
#include "support/FontXml.h"
#include "support/GLCallLog.h"
#include "support/LogCapture.h"
#include "support/NearestPng.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Tavrin::BitmapFont;
using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::PositionTextureColorVert;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;
using Tavrin::VCBM_ADD;
using Tavrin::VCBM_MODULATE;
using TestSupport::FontXml;

namespace {

float const PI = 3.14159265f;
// It only has to differ from the real layer numbers the tables pass, such as 3.
int const FRESH = 1000; // a call without a layer argument, in the tables below
SpriteBatch::Justification const LEFT = SpriteBatch::JUSTIFY_LEFT;
SpriteBatch::Justification const CENTER = SpriteBatch::JUSTIFY_CENTER;
SpriteBatch::Justification const RIGHT = SpriteBatch::JUSTIFY_RIGHT;
// B's texture rectangle on the 16x16 page.
float const B_U = 0.25f;
// B occupies texels 4 to 8 of the 16 texel wide page, so it starts at 4 / 16 and spans 4 / 16. The
// clipping expectations take fractions of this span.
float const B_DU = 0.25f;

// Lets a test loop over the batch modes by number; the loops below run from 1 to 4.
SpriteBatch::BatchMode mode(int value) { return static_cast<SpriteBatch::BatchMode>(value); }

// Flattens the pending vertices of a batch, layer by layer and action by action. The result is a
// copy, so it may be used after the batch has been flushed, unlike a reference to one of the
// actions.
std::vector<PositionTextureColorVert> allVerts(SpriteBatch const& batch)
{
    std::vector<PositionTextureColorVert> verts;
    for (auto const& layer : batch.getLayers())
        for (SpriteBatch::DrawAction const* action : layer.second)
            verts.insert(verts.end(), action->verts.begin(), action->verts.end());
    return verts;
}

// Adds up the vertex counts of the blend sections. Compared with the size of allVerts(), it shows
// whether the sections account for every recorded vertex: two glyphs must give 12 both ways.
int sectionTotal(SpriteBatch const& batch)
{
    int total = 0;
    for (auto const& layer : batch.getLayers())
        for (SpriteBatch::DrawAction const* action : layer.second)
            for (SpriteBatch::BlendSection const& section : action->blendSections)
                total += section.count;
    return total;
}

// One glyph quad read back from its six strip vertices.
struct Quad {
    // Midpoint of two opposite corners, which holds at any rotation.
    Vector2 centre;
    float width;
    float height;
    // Texture coordinate at the quad's left edge; du is the span from there to the right edge.
    // Together they show which part of a glyph survived clipping.
    float u;
    float du;
};

// Reads each run of six vertices as one quad, so it fits batches that hold nothing but quads; a
// circle or triangle among them would shift the grouping. The first and last strip vertices are
// doubled corners, which is why the distinct corners start at index 1. An incomplete run at the
// end is ignored.
std::vector<Quad> quadsIn(std::vector<PositionTextureColorVert> const& verts)
{
    std::vector<Quad> quads;
    for (size_t i = 0; i + 6 <= verts.size(); i += 6) {
        PositionTextureColorVert const& lowLeft = verts[i + 1];
        PositionTextureColorVert const& lowRight = verts[i + 2];
        PositionTextureColorVert const& highLeft = verts[i + 3];
        Quad q;
        q.centre = Vector2((lowRight.x + highLeft.x) / 2, (lowRight.y + highLeft.y) / 2);
        // Measured along the quad's own edges instead of the screen axes, so that a turned glyph
        // reports the same size as an upright one: 16 by 20 for A at scale 4, whatever the angle.
        q.width = std::hypot(lowRight.x - lowLeft.x, lowRight.y - lowLeft.y);
        q.height = std::hypot(highLeft.x - lowLeft.x, highLeft.y - lowLeft.y);
        q.u = lowLeft.u;
        q.du = lowRight.u - lowLeft.u;
        quads.push_back(q);
    }
    return quads;
}

class SpriteBatchDrawingTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on after a failed base setup.
        if (HasFatalFailure())
            return;
        freshStateCache();
        // Opened before the first image is loaded, since the textures below are named by paths
        // such as /white.png that are relative to the temporary directory.
        search.reset(new TestSupport::FileSearchScope(content.path(), {""}));

        // A red with a yellow top row; B green on its left half, cyan on its
        // right; e-acute blue.
        std::vector<Color> pixels(16 * 16, Color(0, 0, 0, 0));
        // Writes row by row with row 0 as the top of the image. Later fills overwrite earlier
        // ones, so the yellow row has to come after the red block it covers. Texels outside the
        // three glyphs stay transparent.
        auto fill = [&](int x0, int y0, int w, int h, Color c) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    pixels[size_t(y) * 16 + x] = c;
        };
        fill(0, 0, 4, 5, Color::Red);
        fill(0, 0, 4, 1, Color::Yellow);
        fill(4, 0, 2, 5, Color::Green);
        fill(6, 0, 2, 5, Color::Cyan);
        fill(8, 0, 4, 5, Color::Blue);
        page = loadPng("/Fonts/tiny_0.png", 16, 16, pixels);
        white = loadPng("/white.png", 2, 2, std::vector<Color>(4, Color::White));
        // The names are checked while still signed. pageName is converted to unsigned, where a
        // negative name would turn into a large number that looks valid.
        ASSERT_GE(page->mGLName, 0);
        ASSERT_GE(white->mGLName, 0);
        pageName = unsigned(page->mGLName);

        TestSupport::feedFont(font, FontXml::tiny().text());
        // The font's page 0. The XML supplies the metrics, and the texture is attached by hand at
        // the index that the glyphs' page number refers to.
        font.mPageTextures.push_back(page);
        SpriteBatch::setDefaultProjectionMatrix();
    }

    void TearDown() override
    {
        // Ends the file search scope while the directory it points at still exists; content is
        // destroyed later, together with the fixture.
        search.reset();
        PixelTest::TearDown();
    }

    SharedPtr<Texture> loadPng(std::string const& name, int w, int h, std::vector<Color> const& pixels)
    {
        return TestSupport::loadNearestPng(content, name, w, h, pixels);
    }

    void expectColour(Vector2 const& p, Color const& c, std::string const& why)
    {
        // The check is not fatal, so one wrong sample does not hide the remaining ones of the same
        // glyph, and the message names the case, the position and the colour found.
        TestSupport::GLContext::Pixel const pixel = screenPixel(p);
        EXPECT_TRUE(isColour(pixel, c)) << why << " at (" << p.x << ", " << p.y << "): " << describe(pixel);
    }

    // A covers pen + k * (1..5, 2..7), its top row yellow; one column of
    // k pixels left of it is free.
    void expectA(Vector2 const& pen, float k, std::string const& why)
    {
        // Samples lie half a pixel inside or outside an edge, which is a pixel centre. At k = 4
        // and pen (400, 200), A covers x 404 to 420 and y 208 to 228, with yellow down to 212: the
        // first sample is (404.5, 208.5) and the one left of A is (403.5, 216). Nothing is sampled
        // to the right of A, where another glyph may follow.
        expectColour(pen + Vector2(k + 0.5f, 2 * k + 0.5f), Color::Yellow, why + ": A top left");
        expectColour(pen + Vector2(5 * k - 0.5f, 3 * k - 0.5f), Color::Yellow, why + ": A top right");
        expectColour(pen + Vector2(k + 0.5f, 3 * k + 0.5f), Color::Red, why + ": A body");
        expectColour(pen + Vector2(5 * k - 0.5f, 7 * k - 0.5f), Color::Red, why + ": A bottom right");
        expectColour(pen + Vector2(k - 0.5f, 4 * k), Color::Black, why + ": left of A");
        expectColour(pen + Vector2(3 * k, 2 * k - 0.5f), Color::Black, why + ": above A");
        expectColour(pen + Vector2(3 * k, 7 * k + 0.5f), Color::Black, why + ": below A");
    }

    // B covers pen + k * (0..4, 2..7), green then cyan.
    void expectB(Vector2 const& pen, float k, std::string const& why)
    {
        // The change from green to cyan at 2 * k shows that the texture is neither mirrored nor
        // shifted. The black sample left of B needs a gap after the glyph before it: A ends at 5 *
        // k and the next pen is at 6 * k, so a B moved left by the kerning would cover that
        // sample.
        expectColour(pen + Vector2(0.5f, 2 * k + 0.5f), Color::Green, why + ": B top left");
        expectColour(pen + Vector2(2 * k - 0.5f, 7 * k - 0.5f), Color::Green, why + ": B left half");
        expectColour(pen + Vector2(2 * k + 0.5f, 2 * k + 0.5f), Color::Cyan, why + ": B right half");
        expectColour(pen + Vector2(4 * k - 0.5f, 7 * k - 0.5f), Color::Cyan, why + ": B bottom right");
        expectColour(pen + Vector2(-0.5f, 4 * k), Color::Black, why + ": left of B");
        expectColour(pen + Vector2(4 * k + 0.5f, 4 * k), Color::Black, why + ": right of B");
        expectColour(pen + Vector2(2 * k, 7 * k + 0.5f), Color::Black, why + ": below B");
    }

    // e-acute covers pen + k * (0..4, 0..5), blue.
    void expectE(Vector2 const& pen, float k, std::string const& why)
    {
        // Unlike A and B, this glyph starts at the pen's own height, with no offset of two rows
        // above it.
        expectColour(pen + Vector2(0.5f, 0.5f), Color::Blue, why + ": e-acute top left");
        expectColour(pen + Vector2(4 * k - 0.5f, 5 * k - 0.5f), Color::Blue, why + ": e-acute bottom right");
        expectColour(pen + Vector2(4 * k + 0.5f, 2 * k), Color::Black, why + ": right of e-acute");
    }

    // True as soon as one pixel of the whole frame has a colour other than black. Alpha is left
    // out of the comparison, so a cleared frame counts as dark whatever its alpha.
    bool anyLit()
    {
        std::vector<uint8_t> const pixels =
            gl().readPixels(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0)
                return true;
        return false;
    }

    // The glyph quads one text call records, in order.
    std::vector<Quad> textQuads(std::string const& text, Vector2 const& position, float angle, float scale,
                                SpriteBatch::Justification justification)
    {
        // The quads are copied out before the flush, so the caller gets plain values and no batch
        // is left open.
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        batch.drawString(&font, text, position, angle, scale, Color::White, justification);
        std::vector<Quad> quads = quadsIn(allVerts(batch));
        batch.flush();
        return quads;
    }

    // Same as textQuads() for clipped text. Only glyphs that were recorded appear, so an index
    // counts the surviving quads and not the characters: when the first of two is clipped away,
    // entry 0 is the second.
    std::vector<Quad> clippedQuads(std::string const& text, Vector2 const& position, Rect const& clip, float angle,
                                   float scale, SpriteBatch::Justification justification)
    {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        batch.drawStringClipped(&font, text, position, clip, angle, scale, Color::White, justification);
        std::vector<Quad> quads = quadsIn(allVerts(batch));
        batch.flush();
        return quads;
    }

    // Declared before search, so that it is destroyed after it; the scope was created from this
    // directory's path.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> search;
    SharedPtr<Texture> page;
    SharedPtr<Texture> white;
    // page's GL name in the unsigned form that DrawAction::textureName is compared with.
    unsigned pageName = 0;
    BitmapFont font;
};

// Checks positions on screen. Centring moves each line left by half its own width: at scale 4, A
// measures 24 and starts at 400 - 12 = 388, while AB measures 4 * (6 - 1 + 7) = 48 and starts at
// 376. Right justification moves every line by the widest one instead, so the short line A also
// starts at 400 - 48 = 352.
TEST_F(SpriteBatchDrawingTest, TextDrawsEachGlyphWhereItsJustificationScaleAndLinesPutIt)
{
    struct Glyph {
        char letter; // 'A', 'B' or 'e' (e-acute)
        Vector2 pen;
    };
    // In the table, justification is an int so that a row can pass 7, which is none of the named
    // values; 0 is centre, 1 right and 2 left. The literals are split after an escape because a
    // hexadecimal escape takes in every hex digit that follows, and the letters A and B are such
    // digits.
    struct Row {
        std::string name;
        std::string text;
        int justification;
        float scale;
        std::vector<Glyph> glyphs;
    };
    // Pen (400, 200). A advances 6, B 7, e-acute 5; lines are 20 apart.
    // Measured widths include the (A, B) kerning of -1, drawing does not.
    std::vector<Row> const rows = {
        {"left", "A", 2, 4, {{'A', {400, 200}}}},
        {"left at scale 2", "A", 2, 2, {{'A', {400, 200}}}},
        {"kerning is not drawn", "AB", 2, 4, {{'A', {400, 200}}, {'B', {424, 200}}}},
        {"two-byte character", "\xC3\xA9" "B", 2, 4, {{'e', {400, 200}}, {'B', {420, 200}}}},
        {"line feed", "A\nB", 2, 4, {{'A', {400, 200}}, {'B', {400, 280}}}},
        {"carriage return and line separator", "A\rB\xE2\x80\xA8" "A", 2, 2,
         {{'A', {400, 200}}, {'B', {400, 240}}, {'A', {400, 280}}}},
        {"unknown justification is left", "A", 7, 4, {{'A', {400, 200}}}},
        {"centred", "A", 0, 4, {{'A', {388, 200}}}},
        {"centred lines each on their own width", "A\nAB", 0, 4,
         {{'A', {388, 200}}, {'A', {376, 280}}, {'B', {400, 280}}}},
        {"centred at scale 2", "AB", 0, 2, {{'A', {388, 200}}, {'B', {400, 200}}}},
        {"right by the whole text's width", "A\nAB", 1, 4,
         {{'A', {352, 200}}, {'A', {352, 280}}, {'B', {376, 280}}}},
        {"right at scale 2", "AB", 1, 2, {{'A', {376, 200}}, {'B', {388, 200}}}},
    };
    for (Row const& row : rows) {
        // The rows share one frame and draw around the same pen, so glyphs left over from the
        // previous row would spoil the black samples.
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        batch.drawString(&font, row.text, Vector2(400, 200), 0, row.scale, Color::White,
                         static_cast<SpriteBatch::Justification>(row.justification));
        batch.flush();
        for (Glyph const& glyph : row.glyphs) {
            if (glyph.letter == 'A')
                expectA(glyph.pen, row.scale, row.name);
            else if (glyph.letter == 'B')
                expectB(glyph.pen, row.scale, row.name);
            else
                expectE(glyph.pen, row.scale, row.name);
        }
    }
}

TEST_F(SpriteBatchDrawingTest, GlyphQuadsTurnAroundTheirCentresWhileTheOffsetsStayUpright)
{
    // At scale 4 A is 16 by 20 with its centre 12 right and 18 below its pen.
    std::vector<Quad> const turned = textQuads("AB", Vector2(400, 200), PI / 2, 4, LEFT);
    // Fatal, because the lines below index both quads.
    ASSERT_EQ(2u, turned.size());
    EXPECT_NEAR(412, turned[0].centre.x, 1e-3);
    EXPECT_NEAR(218, turned[0].centre.y, 1e-3);
    // The advance of 24 follows the angle: B's pen is 24 below A's.
    EXPECT_NEAR(408, turned[1].centre.x, 1e-3);
    // B's pen is (400, 224) after the turned advance. Its centre lies 8 right and 18 below that
    // pen, as it would without rotation, which gives (408, 242). Had the offset been turned as
    // well, the centre would be at (382, 232).
    EXPECT_NEAR(242, turned[1].centre.y, 1e-3);
    EXPECT_NEAR(16, turned[0].width, 1e-3);
    EXPECT_NEAR(20, turned[0].height, 1e-3);

    // The centres alone would be the same for unturned quads, so a single corner is checked to
    // prove that the quad itself is rotated.
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL);
    batch.drawString(&font, "A", Vector2(400, 200), PI / 2, 4, Color::White, LEFT);
    std::vector<PositionTextureColorVert> const verts = allVerts(batch);
    // The corner (-8, +10) turned by a quarter: (-10, -8) from the centre.
    ASSERT_EQ(6u, verts.size());
    EXPECT_NEAR(402, verts[0].x, 1e-3);
    EXPECT_NEAR(210, verts[0].y, 1e-3);
    batch.flush();
}

// The two text paths break lines differently, and this pins down both. Unclipped, the step of 80
// is turned with the text: at a quarter turn it becomes (-80, 0), so the second pen is (20, 200)
// and B's centre (28, 218). Clipped, the step is the base of 64 and goes straight down.
TEST_F(SpriteBatchDrawingTest, LineBreaksStepByLineHeightTurnedInTextAndByBaseStraightDownWhenClipped)
{
    // Large enough that no glyph is cut, so the clipped rows differ only in how they step.
    Rect const wide(0, 0, 2000, 2000);
    struct Row {
        std::string name;
        bool clipped;
        float angle;
        Vector2 secondCentre;
    };
    // B's centre is 8 right and 18 below its pen; one line is 80 at scale 4, the base 64.
    std::vector<Row> const rows = {
        {"unclipped", false, 0, {108, 298}},
        {"unclipped turned: the line step turns too", false, PI / 2, {28, 218}},
        {"clipped", true, 0, {108, 282}},
        {"clipped turned: from the turned pen straight down", true, PI / 2, {108, 310}},
    };
    // In the clipped rows x returns to the start of the line but y keeps what the turned advance
    // added. After one B at a quarter turn the pen is at (100, 228), the break adds 64 to reach
    // (100, 292), and the centre of the second B is (108, 310).
    for (Row const& row : rows) {
        std::vector<Quad> const quads = row.clipped ? clippedQuads("B\nB", Vector2(100, 200), wide, row.angle, 4, LEFT)
                                                    : textQuads("B\nB", Vector2(100, 200), row.angle, 4, LEFT);
        ASSERT_EQ(2u, quads.size()) << row.name;
        EXPECT_NEAR(row.secondCentre.x, quads[1].centre.x, 1e-3) << row.name;
        EXPECT_NEAR(row.secondCentre.y, quads[1].centre.y, 1e-3) << row.name;
    }
}

// A cut has to shorten the quad and its texture span by the same share, or the glyph would look
// squeezed. With the rectangle starting at x 108, B loses 8 of its 16 pixels: the quad runs from
// 108 to 116 and u from 0.375 over 0.125.
TEST_F(SpriteBatchDrawingTest, ClippedGlyphsAreCutAtTheRectangleAndKeepAdvancing)
{
    // One quad that should survive. The vertical centre and the height are the same in all rows,
    // so they are checked as constants in the loop.
    struct Expected {
        float centreX;
        float width;
        float u;
        float du;
    };
    // The second B starts at 100 + 4 * 7 = 128. With a rectangle from 116 the first B is skipped
    // yet still advances the pen, so the survivor is centred on 136. With a width of 117 the cut
    // is at 116: the first B just fits and the second is dropped. A width of 100.5 puts the cut at
    // 99.5, left of the pen, so nothing remains.
    struct Row {
        std::string name;
        std::string text;
        Rect clip;
        std::vector<Expected> quads;
    };
    // B at pen 100, scale 4: it spans x 100 to 116; the right edge cut is at x + width - 1.
    std::vector<Row> const rows = {
        {"inside", "B", {0, 0, 200, 50}, {{108, 16, B_U, B_DU}}},
        {"half left of the rectangle: right half", "B", {108, 0, 200, 50}, {{112, 8, B_U + B_DU / 2, B_DU / 2}}},
        {"over the right edge: left half", "B", {0, 0, 109, 50}, {{104, 8, B_U, B_DU / 2}}},
        {"wholly left is skipped but advances", "BB", {116, 0, 100, 50}, {{136, 16, B_U, B_DU}}},
        {"wholly right is skipped", "BB", {0, 0, 117, 50}, {{108, 16, B_U, B_DU}}},
        {"wider than the rectangle: cut at both edges", "B", {104, 0, 9, 50},
         {{108, 8, B_U + B_DU / 4, B_DU / 2}}},
        {"starting inside the last column: nothing", "B", {0, 0, 100.5f, 50}, {}},
        {"the rectangle's y and height do not clip", "B", {0, 900, 200, 1}, {{108, 16, B_U, B_DU}}},
    };
    for (Row const& row : rows) {
        std::vector<Quad> const quads = clippedQuads(row.text, Vector2(100, 200), row.clip, 0, 4, LEFT);
        // Fatal, so that the loop below never indexes past the shorter of the two lists.
        ASSERT_EQ(row.quads.size(), quads.size()) << row.name;
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_NEAR(row.quads[i].centreX, quads[i].centre.x, 1e-3) << row.name;
            EXPECT_NEAR(218, quads[i].centre.y, 1e-3) << row.name;
            EXPECT_NEAR(row.quads[i].width, quads[i].width, 1e-3) << row.name;
            EXPECT_NEAR(20, quads[i].height, 1e-3) << row.name;
            EXPECT_NEAR(row.quads[i].u, quads[i].u, 1e-6) << row.name;
            EXPECT_NEAR(row.quads[i].du, quads[i].du, 1e-6) << row.name;
        }
    }
}

// Confirms on screen what the quads promise: the remaining half must show its own texels. A whole
// glyph squeezed into the right half would put green at x 108.5, where cyan is expected.
TEST_F(SpriteBatchDrawingTest, ClippedTextShowsOnlyWhatLiesInsideTheRectangle)
{
    struct Row {
        std::string name;
        Rect clip;
        Color left;  // x 100 to 108
        Color right; // x 108 to 116
    };
    std::vector<Row> const rows = {
        {"cut on the left", {108, 0, 200, 50}, Color::Black, Color::Cyan},
        {"cut on the right", {0, 0, 109, 50}, Color::Green, Color::Black},
    };
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        batch.drawStringClipped(&font, "B", Vector2(100, 200), row.clip, 0, 4, Color::White, LEFT);
        batch.flush();
        // The centres of the first and last pixel of each half, at a height inside B, which covers
        // y 208 to 228.
        for (float x : {100.5f, 107.5f})
            expectColour(Vector2(x, 218), row.left, row.name);
        for (float x : {108.5f, 115.5f})
            expectColour(Vector2(x, 218), row.right, row.name);
    }
}

// The clipped path applies the same measured width as the unclipped one: centred text starts at
// 400 - 24 = 376 and right-justified text at 400 - 48 = 352, each plus 12 for A's centre.
TEST_F(SpriteBatchDrawingTest, ClippedTextStartsWhereItsJustificationPutsIt)
{
    // "AB" measures 4 * (6 - 1 + 7) = 48; A's centre is 12 right of the start.
    struct Row {
        SpriteBatch::Justification justification;
        float firstCentreX;
    };
    for (Row const& row : std::vector<Row>{{LEFT, 412}, {CENTER, 388}, {RIGHT, 364}}) {
        std::vector<Quad> const quads = clippedQuads("AB", Vector2(400, 200), Rect(0, 0, 2000, 50), 0, 4,
                                                     row.justification);
        ASSERT_EQ(2u, quads.size()) << row.justification;
        EXPECT_NEAR(row.firstCentreX, quads[0].centre.x, 1e-3) << row.justification;
        // B's pen is 24 further on and its centre 8 right of that, against 12 for A, so the
        // centres are 24 + 8 - 12 = 20 apart.
        EXPECT_NEAR(row.firstCentreX + 20, quads[1].centre.x, 1e-3) << row.justification;
    }
}

// A zero or negative size on either axis suppresses all the text. That includes the height,
// although a height of 1 far away from the text does not clip anything in the table above.
TEST_F(SpriteBatchDrawingTest, EmptyClipRectangleDrawsNothing)
{
    // The first would otherwise show B's part right of x 108.
    for (Rect const& clip : {Rect(108, 0, 0, 50), Rect(0, 0, 0, 0), Rect(0, 0, 200, 0), Rect(120, 0, -30, 50)}) {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        for (SpriteBatch::Justification j : {LEFT, CENTER, RIGHT})
            batch.drawStringClipped(&font, "BAB", Vector2(100, 200), clip, 0, 4, Color::White, j);
        EXPECT_TRUE(allVerts(batch).empty()) << clip.origin.x << " " << clip.size.x << " " << clip.size.y;
        batch.flush();
    }
}

// Fixes the strip layout of each operation. Shapes that can be joined double their first and last
// vertex: 4 + 2 for a quad, 3 + 2 for a triangle, 8 + 2 for a circle. The plain strip keeps its 4
// vertices, and text takes 6 for each glyph, spaces included.
TEST_F(SpriteBatchDrawingTest, EachOperationAppendsItsVertexCount)
{
    Vector2 const positions[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    Vector2 const uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Color const corners[4] = {Color::Red, Color::Green, Color::Blue, Color::White};
    Vector2 const c(50, 50);
    Vector2 const s(10, 10);
    struct Row {
        std::string name;
        std::function<void(SpriteBatch&)> draw;
        size_t verts;
    };
    std::vector<Row> const rows = {
        {"quad with rectangle", [&](SpriteBatch& b) { b.drawQuad(white, c, 0, s, Rect::UnitRect, Color::White, VCBM_MODULATE); }, 6},
        {"quad with corner colours", [&](SpriteBatch& b) { b.drawQuad(white, c, 0, s, Rect::UnitRect, corners, VCBM_MODULATE); }, 6},
        {"quad over its own region", [&](SpriteBatch& b) { b.drawQuad(white, c, 0, s, Color::White, VCBM_MODULATE); }, 6},
        {"coloured quad", [&](SpriteBatch& b) { b.drawQuadColored(c, 0, s, Color::White); }, 6},
        {"line", [&](SpriteBatch& b) { b.drawLineColored(Vector2(0, 0), Vector2(5, 5), 2, Color::White); }, 6},
        {"triangle", [&](SpriteBatch& b) { b.drawTri(white, positions, uvs, nullptr, VCBM_MODULATE); }, 5},
        {"joined strip", [&](SpriteBatch& b) { b.drawVerts(white, 4, true, positions, uvs, nullptr, VCBM_MODULATE); }, 6},
        {"plain strip", [&](SpriteBatch& b) { b.drawVerts(white, 4, false, positions, uvs, nullptr, VCBM_MODULATE); }, 4},
        {"circle", [&](SpriteBatch& b) { b.drawCircle(white, c, 5, Color::White, VCBM_MODULATE); }, 10},
        {"coloured circle", [&](SpriteBatch& b) { b.drawCircleColored(c, 5, Color::White); }, 10},
        {"text of two glyphs", [&](SpriteBatch& b) { b.drawString(&font, "AB", c, 0, 1, Color::White, LEFT); }, 12},
        {"a space is a quad too", [&](SpriteBatch& b) { b.drawString(&font, " ", c, 0, 1, Color::White, LEFT); }, 6},
        {"line breaks add none", [&](SpriteBatch& b) { b.drawString(&font, "A\n\nB", c, 0, 1, Color::White, CENTER); }, 12},
        {"empty text", [&](SpriteBatch& b) { b.drawString(&font, "", c, 0, 1, Color::White, RIGHT); }, 0},
        {"clipped text", [&](SpriteBatch& b) { b.drawStringClipped(&font, "AB", c, Rect(0, 0, 500, 50), 0, 1, Color::White, LEFT); }, 12},
    };
    // Each operation must record the same number of vertices in every mode; the modes may differ
    // in how they group them. The second check catches vertices that no blend section covers.
    for (int m = 1; m <= 4; ++m) {
        for (Row const& row : rows) {
            SpriteBatch batch;
            batch.start(mode(m));
            row.draw(batch);
            EXPECT_EQ(row.verts, allVerts(batch).size()) << row.name << ", mode " << m;
            EXPECT_EQ(int(row.verts), sectionTotal(batch)) << row.name << ", mode " << m;
            batch.flush();
        }
    }
}

// Without a layer argument, a call in a layered mode goes one above the current layer: after a
// quad on 5 it lands on 6. An explicit layer is taken as given, even when it is lower than the
// current one. In modes 1 and 4 everything goes to layer 0, whatever layer was passed.
TEST_F(SpriteBatchDrawingTest, LayeredAndFreshFormsFollowTheLayerRule)
{
    Vector2 const positions[3] = {{0, 0}, {10, 0}, {0, 10}};
    Vector2 const uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    Vector2 const c(50, 50);
    struct Op {
        std::string name;
        std::function<void(SpriteBatch&, int)> draw; // layer, or FRESH
        // False for operations that have no overload with a layer; these run only with FRESH.
        bool layered;
    };
    // Joins the two overloads of an operation into one callable that picks by the layer value. The
    // functions are captured by copy because the arguments are gone by the time the table is used.
    auto both = [](std::function<void(SpriteBatch&, int)> layered, std::function<void(SpriteBatch&)> fresh) {
        return [layered, fresh](SpriteBatch& b, int layer) {
            if (layer == FRESH)
                fresh(b);
            else
                layered(b, layer);
        };
    };
    std::vector<Op> const ops = {
        {"quad", both([&](SpriteBatch& b, int l) { b.drawQuad(l, white, c, 0, c, Color::White, VCBM_MODULATE); },
                      [&](SpriteBatch& b) { b.drawQuad(white, c, 0, c, Color::White, VCBM_MODULATE); }), true},
        {"coloured quad", both([&](SpriteBatch& b, int l) { b.drawQuadColored(l, c, 0, c, Color::White); },
                               [&](SpriteBatch& b) { b.drawQuadColored(c, 0, c, Color::White); }), true},
        {"triangle", both([&](SpriteBatch& b, int l) { b.drawTri(l, white, positions, uvs, nullptr, VCBM_MODULATE); },
                          [&](SpriteBatch& b) { b.drawTri(white, positions, uvs, nullptr, VCBM_MODULATE); }), true},
        {"circle", both([&](SpriteBatch& b, int l) { b.drawCircle(l, white, c, 5, Color::White, VCBM_MODULATE); },
                        [&](SpriteBatch& b) { b.drawCircle(white, c, 5, Color::White, VCBM_MODULATE); }), true},
        {"text", both([&](SpriteBatch& b, int l) { b.drawString(l, &font, "A", c, 0, 1, Color::White, LEFT); },
                      [&](SpriteBatch& b) { b.drawString(&font, "A", c, 0, 1, Color::White, LEFT); }), true},
        {"clipped text",
         both([&](SpriteBatch& b, int l) { b.drawStringClipped(l, &font, "A", c, Rect(0, 0, 500, 500), 0, 1, Color::White, LEFT); },
              [&](SpriteBatch& b) { b.drawStringClipped(&font, "A", c, Rect(0, 0, 500, 500), 0, 1, Color::White, LEFT); }),
         true},
        {"line", [&](SpriteBatch& b, int) { b.drawLineColored(Vector2(0, 0), c, 2, Color::White); }, false},
        {"coloured circle", [&](SpriteBatch& b, int) { b.drawCircleColored(c, 5, Color::White); }, false},
    };
    for (int m = 1; m <= 4; ++m) {
        bool const layeredMode = m == 2 || m == 3;
        for (Op const& op : ops) {
            for (int layer : {3, FRESH}) {
                if (layer != FRESH && !op.layered)
                    continue;
                SpriteBatch batch;
                batch.start(mode(m));
                // Gives the batch a current layer other than 0, so that the explicit 3, the fresh
                // 6 and the unlayered 0 can be told apart.
                batch.drawQuadColored(5, c, 0, c, Color::White);
                // Number of actions on each layer before the operation, used to show that only the
                // expected layer changes.
                std::map<int, size_t> before;
                for (auto const& entry : batch.getLayers())
                    before[entry.first] = entry.second.size();
                size_t const vertsBefore = allVerts(batch).size();
                op.draw(batch, layer);
                int const expected = !layeredMode ? 0 : layer == FRESH ? 6 : 3;
                EXPECT_EQ(expected, batch.getCurrentLayer()) << op.name << ", mode " << m << ", layer " << layer;
                ASSERT_EQ(1u, batch.getLayers().count(expected)) << op.name << ", mode " << m;
                EXPECT_GT(allVerts(batch).size(), vertsBefore) << op.name << ", mode " << m;
                for (auto const& entry : batch.getLayers()) {
                    // Looking up a layer that was not there before yields 0, so an unexpected new
                    // layer with actions on it fails this comparison too.
                    if (entry.first != expected) {
                        EXPECT_EQ(before[entry.first], entry.second.size()) << op.name << ", mode " << m;
                    }
                }
                batch.flush();
            }
        }
    }
}

// Builds the same shape as a line and as a coloured quad and compares them corner by corner. The
// quad is centred on the midpoint, as wide as the line is long and as high as its thickness. From
// (4, 4) to (1, 0) the difference is (-3, -4), so the length is 5 and the centre (2.5, 2).
TEST_F(SpriteBatchDrawingTest, LineIsAnUntexturedQuadFromStartToEnd)
{
    struct Row {
        Vector2 start;
        Vector2 end;
        Vector2 centre;
        float angle;
        float length;
    };
    std::vector<Row> const rows = {
        {{0, 0}, {10, 0}, {5, 0}, 0, 10},
        {{0, 0}, {0, 10}, {0, 5}, PI / 2, 10},
        {{4, 4}, {1, 0}, {2.5f, 2}, std::atan2(-4.0f, -3.0f), 5},
    };
    for (Row const& row : rows) {
        SpriteBatch line;
        SpriteBatch quad;
        line.start(SpriteBatch::BM_OPTIMAL);
        quad.start(SpriteBatch::BM_OPTIMAL);
        line.drawLineColored(row.start, row.end, 2, Color::Red);
        quad.drawQuadColored(row.centre, row.angle, Vector2(row.length, 2), Color::Red);
        ASSERT_EQ(1u, line.getLayers().at(0).size());
        // Refers into the batch, so it is read only before the flush at the end of the loop.
        SpriteBatch::DrawAction const& action = *line.getLayers().at(0)[0];
        EXPECT_EQ(0u, action.textureName);
        ASSERT_EQ(1u, action.blendSections.size());
        EXPECT_EQ(VCBM_MODULATE, action.blendSections[0].mode);
        std::vector<PositionTextureColorVert> const got = allVerts(line);
        std::vector<PositionTextureColorVert> const want = allVerts(quad);
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(want[i].x, got[i].x, 1e-4) << i;
            EXPECT_NEAR(want[i].y, got[i].y, 1e-4) << i;
        }
        line.flush();
        quad.flush();
    }
}

// The strip runs across the octagon from y = 2 down to y = -2 in left and right pairs, with each
// end point doubled for joining.
TEST_F(SpriteBatchDrawingTest, CircleIsTheOctagonWithDoubledEnds)
{
    // The diagonal points of a circle of radius 2 lie at 2 * cos 45 degrees on both axes.
    float const r = 1.41421356f;
    std::vector<Vector2> const expected = {{0, 2},   {0, 2},   {-r, r}, {r, r},   {-2, 0},
                                           {2, 0},   {-r, -r}, {r, -r}, {0, -2}, {0, -2}};
    // Four different values, so that swapped channels would show.
    Color const colour(10, 20, 30, 40);
    for (bool textured : {true, false}) {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        if (textured)
            batch.drawCircle(white, Vector2(0, 0), 2, colour, VCBM_ADD);
        else
            batch.drawCircleColored(Vector2(0, 0), 2, colour);
        SpriteBatch::DrawAction const& action = *batch.getLayers().at(0).at(0);
        EXPECT_EQ(textured ? unsigned(white->mGLName) : 0u, action.textureName);
        ASSERT_EQ(1u, action.blendSections.size());
        EXPECT_EQ(textured ? VCBM_ADD : VCBM_MODULATE, action.blendSections[0].mode);
        EXPECT_EQ(10, action.blendSections[0].count);
        ASSERT_EQ(expected.size(), action.verts.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            PositionTextureColorVert const& v = action.verts[i];
            EXPECT_NEAR(expected[i].x, v.x, 1e-3) << i;
            EXPECT_NEAR(expected[i].y, v.y, 1e-3) << i;
            // The texture's unit square spans the circle's bounding square: the factor is 1 / (2 *
            // 2), so x = -2 maps to 0, 0 to 0.5 and 2 to 1. The untextured circle carries the same
            // coordinates.
            EXPECT_NEAR(0.5f + 0.25f * expected[i].x, v.u, 1e-5) << i;
            EXPECT_NEAR(0.5f + 0.25f * expected[i].y, v.v, 1e-5) << i;
            EXPECT_EQ(colour, Color(v.r, v.g, v.b, v.a)) << i;
        }
        batch.flush();
    }
}

TEST_F(SpriteBatchDrawingTest, TriangleIsAJoinedThreeVertexStrip)
{
    Vector2 const positions[3] = {{1, 2}, {3, 4}, {5, 6}};
    Vector2 const uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    Color const colours[3] = {Color::Red, Color::Green, Color::Blue};
    // Which of the three input points each strip vertex takes. The repeated ends add only
    // triangles without area, so nothing extra is drawn where strips are joined.
    std::vector<int> const order = {0, 0, 1, 2, 2};
    // The cast gives both list elements one pointer type; a bare nullptr would leave the type of
    // the list undeducible. Null colours must come out as opaque white.
    for (Color const* given : {static_cast<Color const*>(nullptr), colours}) {
        SpriteBatch batch;
        batch.start(SpriteBatch::BM_IMMEDIATE);
        batch.drawTri(white, positions, uvs, given, VCBM_MODULATE);
        std::vector<PositionTextureColorVert> const verts = allVerts(batch);
        ASSERT_EQ(order.size(), verts.size());
        for (size_t i = 0; i < order.size(); ++i) {
            PositionTextureColorVert const& v = verts[i];
            EXPECT_EQ(positions[order[i]], Vector2(v.x, v.y)) << i;
            EXPECT_EQ(uvs[order[i]], Vector2(v.u, v.v)) << i;
            Color const want = given != nullptr ? given[order[i]] : Color(255, 255, 255, 255);
            EXPECT_EQ(want, Color(v.r, v.g, v.b, v.a)) << i;
        }
        batch.flush();
    }
}

// The shapes lie far apart, so each sample tests one of them. The triangle's long edge is x + y =
// 300, which puts (145, 145) inside with 290 and (160, 160) outside with 320.
TEST_F(SpriteBatchDrawingTest, ShapesCoverTheirPixels)
{
    Vector2 const tri[3] = {{100, 100}, {200, 100}, {100, 200}};
    Vector2 const uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    SpriteBatch batch;
    batch.start();
    batch.drawTri(white, tri, uvs, nullptr, VCBM_MODULATE);
    batch.drawLineColored(Vector2(300, 300), Vector2(500, 400), 10, Color::Red);
    batch.drawCircleColored(Vector2(700, 300), 50, Color::Green);
    batch.flush();

    expectColour(Vector2(120, 120), Color::White, "inside the triangle");
    expectColour(Vector2(145, 145), Color::White, "inside, near the long edge");
    expectColour(Vector2(160, 160), Color::Black, "beyond the long edge");
    expectColour(Vector2(95, 150), Color::Black, "left of the triangle");

    // The line runs along (2, 1)/sqrt 5; (-1, 2)/sqrt 5 is across it.
    expectColour(Vector2(400, 350), Color::Red, "the line's middle");
    expectColour(Vector2(310, 305), Color::Red, "near its start");
    expectColour(Vector2(400 - 1.79f, 350 + 3.58f), Color::Red, "4 across, within the half width");
    expectColour(Vector2(400 - 2.68f, 350 + 5.37f), Color::Black, "6 across, outside");
    expectColour(Vector2(510, 405), Color::Black, "past its end");

    // Points of the octagon at 45 degree steps reach the radius; between
    // them its edge is at 0.924 of it.
    float const r = 50;
    expectColour(Vector2(700, 300), Color::Green, "the circle's centre");
    expectColour(Vector2(700 + 0.97f * r, 300), Color::Green, "near a point of the octagon");
    expectColour(Vector2(700 + 0.68f * r, 300 - 0.68f * r), Color::Green, "near the diagonal point");
    expectColour(Vector2(700 + 1.04f * r, 300), Color::Black, "past the radius");
    // At 22.5 degrees the sample is 48 from the centre, inside a true circle of radius 50 but
    // beyond the octagon's edge at about 46.2.
    expectColour(Vector2(700 + 0.96f * r * 0.924f, 300 + 0.96f * r * 0.383f), Color::Black,
                 "between two points, outside the octagon's edge");
}

TEST_F(SpriteBatchDrawingTest, TextColourAndBlendModeComeFromTheCallAndTheFont)
{
    Color const colour(200, 100, 50, 25);
    // Changes the fixture's font for this test only, as googletest builds a new fixture object for
    // each test.
    font.mVertexColorBlendMode = VCBM_ADD;
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    batch.drawString(&font, "AB", Vector2(0, 0), 0, 1, colour, LEFT);
    SpriteBatch::DrawAction const& action = *batch.getLayers().at(0).at(0);
    EXPECT_EQ(pageName, action.textureName);
    // Both glyphs share page and blend mode, so they have to end up in one section.
    ASSERT_EQ(1u, action.blendSections.size());
    EXPECT_EQ(VCBM_ADD, action.blendSections[0].mode);
    for (PositionTextureColorVert const& v : action.verts)
        EXPECT_EQ(colour, Color(v.r, v.g, v.b, v.a));
    batch.flush();
}

// The text alternates between two pages, yet there must be two actions of 12 vertices each and not
// four of 6: a glyph joins the action its page already has on the layer.
TEST_F(SpriteBatchDrawingTest, GlyphsGatherPerPageTextureOnTheLayer)
{
    std::vector<Color> const blank(16 * 16, Color::White);
    SharedPtr<Texture> second = loadPng("/Fonts/tiny_1.png", 16, 16, blank);
    ASSERT_GE(second->mGLName, 0);
    FontXml xml = FontXml::tiny();
    xml.pages = {"tiny_0.png", "tiny_1.png"};
    xml.glyphs[1].page = 1;
    BitmapFont twoPages;
    TestSupport::feedFont(twoPages, xml.text());
    // The order matters, because a glyph's page number is the index into this list.
    twoPages.mPageTextures = {page, second};

    SpriteBatch batch;
    batch.start(SpriteBatch::BM_OPTIMAL);
    batch.drawString(&twoPages, "ABAB", Vector2(0, 0), 0, 1, Color::White, LEFT);
    SpriteBatch::DrawActionList const& actions = batch.getLayers().at(0);
    ASSERT_EQ(2u, actions.size());
    EXPECT_EQ(pageName, actions[0]->textureName);
    EXPECT_EQ(12u, actions[0]->verts.size());
    EXPECT_EQ(unsigned(second->mGLName), actions[1]->textureName);
    EXPECT_EQ(12u, actions[1]->verts.size());
    batch.flush();
}

// Text looks for an existing action of its page even in immediate mode, and takes the first one
// rather than the latest. Both strings therefore join the page quad drawn before the white one,
// giving 6 + 12 + 6 = 24 vertices, while the white action stays at 6.
TEST_F(SpriteBatchDrawingTest, ImmediateTextJoinsTheLayersFirstActionOfItsPage)
{
    SpriteBatch batch;
    batch.start(SpriteBatch::BM_IMMEDIATE);
    batch.drawQuad(page, Vector2(10, 10), 0, Vector2(4, 4), Color::White, VCBM_MODULATE);
    batch.drawQuad(white, Vector2(10, 10), 0, Vector2(4, 4), Color::White, VCBM_MODULATE);
    batch.drawString(&font, "AB", Vector2(0, 0), 0, 1, Color::White, LEFT);
    batch.drawString(&font, "A", Vector2(0, 0), 0, 1, Color::White, LEFT);
    SpriteBatch::DrawActionList const& actions = batch.getLayers().at(0);
    ASSERT_EQ(2u, actions.size());
    EXPECT_EQ(pageName, actions[0]->textureName);
    EXPECT_EQ(6u + 12u + 6u, actions[0]->verts.size());
    EXPECT_EQ(6u, actions[1]->verts.size());
    batch.flush();

    // Every other operation takes an action of its own in the immediate modes.
    batch.start(SpriteBatch::BM_IMMEDIATE_LAYERS);
    batch.drawCircle(4, white, Vector2(10, 10), 2, Color::White, VCBM_MODULATE);
    batch.drawCircle(4, white, Vector2(10, 10), 2, Color::White, VCBM_MODULATE);
    batch.drawQuadColored(4, Vector2(10, 10), 0, Vector2(4, 4), Color::White);
    batch.drawQuadColored(4, Vector2(10, 10), 0, Vector2(4, 4), Color::White);
    EXPECT_EQ(4u, batch.getLayers().at(4).size());
    batch.flush();
}

// A quad or triangle finds its action by texture, and the operations in between must not disturb
// that. The white quad is drawn, other shapes follow, and a second white quad must extend the same
// action instead of a wrong or new one.
TEST_F(SpriteBatchDrawingTest, CirclesColouredQuadsAndTextLeaveTheLastLookupAlone)
{
    Vector2 const positions[3] = {{0, 0}, {10, 0}, {0, 10}};
    Vector2 const uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    // The texture's one action on a layer, or null.
    auto actionOf = [](SpriteBatch const& batch, unsigned name) -> SpriteBatch::DrawAction const* {
        // Walks the whole layer without stopping at the first match, so that a second action of
        // the same texture is reported.
        SpriteBatch::DrawAction const* found = nullptr;
        for (SpriteBatch::DrawAction const* action : batch.getLayers().at(0)) {
            if (action->textureName == name) {
                EXPECT_EQ(nullptr, found) << "two actions of texture " << name;
                found = action;
            }
        }
        return found;
    };
    for (int m : {3, 4}) {
        SpriteBatch batch;
        batch.start(mode(m));
        batch.drawQuad(0, white, Vector2(10, 10), 0, Vector2(4, 4), Color::White, VCBM_MODULATE);
        SpriteBatch::DrawAction const* const quads = actionOf(batch, unsigned(white->mGLName));
        ASSERT_NE(nullptr, quads);
        // Saved as a number because quads points at the live action, which grows with later calls.
        size_t const quadVerts = quads->verts.size();
        batch.drawCircle(0, page, Vector2(0, 0), 2, Color::White, VCBM_MODULATE);
        // Takes no layer, so in mode 3, which is layered, it goes to a layer of its own; the calls
        // after it name layer 0 and return there.
        batch.drawCircleColored(Vector2(0, 0), 2, Color::White);
        batch.drawQuadColored(0, Vector2(0, 0), 0, Vector2(2, 2), Color::White);
        batch.drawString(0, &font, "AB", Vector2(0, 0), 0, 1, Color::White, LEFT);
        batch.drawQuad(0, white, Vector2(20, 10), 0, Vector2(4, 4), Color::White, VCBM_MODULATE);
        EXPECT_EQ(quads, actionOf(batch, unsigned(white->mGLName))) << "mode " << m;
        EXPECT_LT(quadVerts, quads->verts.size()) << "mode " << m;
        SpriteBatch::DrawAction const* const pages = actionOf(batch, pageName);
        // The page may or may not have an action on layer 0 at this point, and both are accepted.
        // If it has one, the triangle must extend it; if not, the triangle must create it.
        size_t const pageVerts = pages == nullptr ? 0 : pages->verts.size();
        batch.drawTri(0, page, positions, uvs, nullptr, VCBM_MODULATE);
        EXPECT_EQ(pages == nullptr ? actionOf(batch, pageName) : pages, actionOf(batch, pageName)) << "mode " << m;
        ASSERT_NE(nullptr, actionOf(batch, pageName));
        EXPECT_LT(pageVerts, actionOf(batch, pageName)->verts.size()) << "mode " << m;
        batch.flush();
    }
}

// Incomplete UTF-8 at the end and an embedded zero byte both end the text: what came before is
// drawn and nothing stands in for the broken character.
TEST_F(SpriteBatchDrawingTest, CharacterCutOffByTheEndEndsTheText)
{
    struct Row {
        std::string text;
        size_t quads;
    };
    // The last string is built with an explicit length, since a plain literal would be cut at its
    // zero byte and the B would never be part of the text.
    std::vector<Row> const rows = {
        {"A\xC3", 1}, {"\xE2\x82", 0}, {"AB\xF0\x9F\x98", 2}, {std::string("A\0B", 3), 1},
    };
    // Also with a font that holds no glyph for code 0, whose fallback glyph
    // must not be drawn past the end.
    BitmapFont noZero;
    TestSupport::feedFont(noZero, FontXml::tiny().text());
    noZero.mGlyphs.erase(0);
    noZero.mPageTextures.push_back(page);
    for (BitmapFont* f : {&font, &noZero}) {
        for (Row const& row : rows) {
            // Centred and right-justified text is measured before it is drawn, so these rows also
            // take the measuring code through the broken endings.
            for (SpriteBatch::Justification j : {LEFT, CENTER, RIGHT}) {
                SpriteBatch batch;
                batch.start();
                batch.drawString(f, row.text, Vector2(100, 100), 0, 1, Color::White, j);
                batch.drawStringClipped(f, row.text, Vector2(100, 100), Rect(0, 0, 500, 500), 0, 1, Color::White,
                                        j);
                // Each row is drawn twice, unclipped and clipped, at 6 vertices a glyph: one glyph
                // gives 12.
                EXPECT_EQ(row.quads * 12, allVerts(batch).size()) << row.text.size() << " bytes, " << j;
                batch.flush();
            }
        }
    }
}

// None of these fonts may record a vertex or light a pixel. They differ in whether a warning is
// logged: a font that holds nothing at all is silent, whereas a missing font or a page without a
// usable texture is reported.
TEST_F(SpriteBatchDrawingTest, FontsWithoutPagesOrGlyphsDrawNothing)
{
    BitmapFont empty;
    BitmapFont noPages;
    TestSupport::feedFont(noPages, FontXml::tiny().text());
    BitmapFont unloadedPage;
    TestSupport::feedFont(unloadedPage, FontXml::tiny().text());
    // There is no such image, so the pointer is set but the texture has no GL name, in contrast to
    // the empty pointer below. It is created before the log capture starts, so messages from
    // loading it are not counted as drawing warnings.
    unloadedPage.mPageTextures.push_back(Tavrin::static_pointer_cast<Texture>(Tavrin::createTexture2D("/none.png")));
    BitmapFont emptyPage;
    TestSupport::feedFont(emptyPage, FontXml::tiny().text());
    emptyPage.mPageTextures.push_back(SharedPtr<Texture>());
    struct Row {
        std::string name;
        BitmapFont* font;
        bool reported;
    };
    std::vector<Row> const rows = {
        {"empty font", &empty, false},
        {"no page textures", &noPages, true},
        {"page without GL texture", &unloadedPage, true},
        {"empty page pointer", &emptyPage, true},
        {"no font", nullptr, true},
    };
    for (Row const& row : rows) {
        // One capture for each row, so that a warning from one font is not credited to the next.
        TestSupport::LogCapture log;
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        for (SpriteBatch::Justification j : {LEFT, CENTER, RIGHT}) {
            batch.drawString(row.font, "AB\nA", Vector2(100, 100), 0, 4, Color::White, j);
            batch.drawStringClipped(row.font, "AB", Vector2(100, 100), Rect(0, 0, 500, 500), 0, 4, Color::White, j);
        }
        EXPECT_TRUE(allVerts(batch).empty()) << row.name;
        batch.flush();
        EXPECT_FALSE(anyLit()) << row.name;
        EXPECT_EQ(row.reported, log.countAtLeast(Tavrin::Logger::LOG_WARNING) > 0) << row.name;
    }
}

// A label drawn every frame on a page whose texture is gone says so once, not
// once a text and frame.
TEST_F(SpriteBatchDrawingTest, APageWithoutItsTextureIsReportedOnceHoweverOftenItIsDrawn)
{
    BitmapFont unloadedPage;
    TestSupport::feedFont(unloadedPage, FontXml::tiny().text());
    unloadedPage.mPageTextures.push_back(Tavrin::static_pointer_cast<Texture>(Tavrin::createTexture2D("/none.png")));
    TestSupport::LogCapture log;
    // Three frames of four texts with two glyphs make 24 attempts to use the page. The batch is
    // new in each frame, so the fact that the page was already reported has to be kept somewhere
    // that outlives a batch.
    for (int frame = 0; frame < 3; ++frame) {
        SpriteBatch batch;
        batch.start();
        for (int text = 0; text < 4; ++text)
            batch.drawString(&unloadedPage, "AB", Vector2(100, 100), 0, 4, Color::White, LEFT);
        batch.flush();
    }
    size_t said = 0;
    // Counts only this message; other log lines do not affect the result.
    for (TestSupport::LogCapture::Line const& line : log.mLines)
        said += line.text.find("has no texture for page 0") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, said) << log.text();
}

// Draw calls on a batch that has not been started are dropped, not queued: they create no layers,
// even with an explicit layer number, and do not move the next layer.
TEST_F(SpriteBatchDrawingTest, DrawingOperationsBeforeStartRecordNothing)
{
    Vector2 const positions[3] = {{0, 0}, {10, 0}, {0, 10}};
    SpriteBatch batch;
    batch.drawTri(white, positions, positions, nullptr, VCBM_MODULATE);
    batch.drawLineColored(Vector2(0, 0), Vector2(5, 5), 1, Color::White);
    batch.drawCircle(white, Vector2(0, 0), 2, Color::White, VCBM_MODULATE);
    batch.drawCircleColored(Vector2(0, 0), 2, Color::White);
    batch.drawString(&font, "AB", Vector2(0, 0), 0, 1, Color::White, LEFT);
    batch.drawStringClipped(3, &font, "AB", Vector2(0, 0), Rect(0, 0, 100, 100), 0, 1, Color::White, LEFT);
    EXPECT_TRUE(batch.getLayers().empty());
    EXPECT_EQ(0, batch.getNextLayer());
    // Nothing was handed out either: a start and flush draw nothing.
    TestSupport::GLCallLog log;
    // If anything had been kept from the calls above, this start and flush would issue a draw call
    // for it.
    batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    batch.flush();
    EXPECT_EQ(0u, log.count("glDrawArrays"));
}

} // namespace
