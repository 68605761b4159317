// How pipes look: a segmented pipe's straight pieces and its corner and end
// sprites (named, turned upright, looked up by corner angle), the repeating
// pieces, the smooth pipe's textured strip, and frames read back that show a
// pipe where its outline is.
#include "ObjectTestSupport.h"

#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "game/objects/Pipe.h"
#include "support/PixelTest.h"
#include "support/ShippedContentScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ObjectTests::props;
using Tavrin::Vector2;
using Varno::InteractiveObject;
using Varno::Pipe;

namespace {

// Checks how a pipe's path becomes pictures, first through the sprites and strip vertices it
// builds and then through pixels read back from drawn frames. Pipes come either bare, with just
// the listed keys, or from a definition file; some tests then pass a path straight to
// updateVisualsByPath, which replaces the sprites. Sprites are found by name, where the number in
// a corner or cap name is that of its path point. For the frame tests, drawFrame clears to black,
// draws and flushes, and lit then reads one point. Drawing needs the graphics context set up by
// the base fixture.
float const PI = 3.14159265358979f;
std::string const SEGMENTED = "/Varno/Objects/pipe_segmented.hs";

class PipeVisualsTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on without a working context.
        if (HasFatalFailure())
            return;
        content.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        freshStateCache();
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the pipes and their sprites go while the content scope and the
        // base fixture are still up.
        pipes.clear();
        content.reset();
        PixelTest::TearDown();
    }

    // A bare pipe of scale 1 with only these properties (the definition file's none).
    Pipe& bare(std::vector<std::pair<std::string, std::string>> const& rows, Vector2 const& scale = Vector2(1, 1))
    {
        pipes.emplace_back(new Pipe(Vector2(0.0f, 0.0f), 0.0f, scale));
        pipes.back()->init("", props(rows), done.callback());
        return *pipes.back();
    }

    // A pipe loaded from a definition file like the World loads one.
    Pipe& make(std::string const& file, std::vector<std::pair<std::string, std::string>> const& rows,
               Vector2 const& scale = Vector2(1, 1))
    {
        pipes.emplace_back(new Pipe(Vector2(0.0f, 0.0f), 0.0f, scale));
        pipes.back()->init(file, props(rows), done.callback());
        return *pipes.back();
    }

    // The sprites of both lists by name.
    static std::vector<std::string> names(Pipe& pipe)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < pipe.getSpriteCount(); ++i)
            out.push_back(pipe.getSpriteAt(int(i))->getName());
        for (size_t i = 0; i < pipe.getBackgroundSpriteCount(); ++i)
            out.push_back(pipe.getBackgroundSpriteAt(int(i))->getName());
        return out;
    }
    // Searches the foreground list alone; a background sprite gives null here although names would
    // list it.
    static Tavrin::Sprite* named(Pipe& pipe, std::string const& name)
    {
        for (size_t i = 0; i < pipe.getSpriteCount(); ++i) {
            if (name == pipe.getSpriteAt(int(i))->getName())
                return pipe.getSpriteAt(int(i));
        }
        return nullptr;
    }
    // The texture file a sprite shows.
    static std::string textureOf(Tavrin::Sprite* sprite)
    {
        return sprite->getCurrentAnimation()->mTexture->getFileName();
    }

    void drawFrame(Pipe& pipe)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        // All background layers go into the batch before the first foreground layer, so the pipe's
        // own sprites can cover them.
        for (int layer = 0; layer < 3; ++layer)
            pipe.drawBackground(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        for (int layer = 0; layer < 3; ++layer)
            pipe.draw(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        // The pixels can be read only after this, since the batch holds the draws until it is
        // flushed.
        batch.flush();
    }
    bool lit(Vector2 const& at)
    {
        TestSupport::GLContext::Pixel const p = worldPixel(at);
        // The frame is cleared to black, so any picture raises the sum of red, green and blue;
        // alpha is left out because the clear sets it to full.
        return p[0] + p[1] + p[2] > 60;
    }

    std::unique_ptr<TestSupport::ShippedContentScope> content;
    ObjectTests::Completion done;
    std::vector<std::unique_ptr<Pipe>> pipes;
};

} // namespace

TEST_F(PipeVisualsTest, Segmented_ATwoPointPipeHasOneStraightPieceAndEndCapsWhenAsked)
{
    Pipe& plain = bare({{"SegmentedCorners", "180:/caps/end"}, {"PathPoints", "0 0,10 0"}});
    EXPECT_EQ(std::vector<std::string>{"PipeSprite1"}, names(plain));
    Tavrin::Sprite* piece = named(plain, "PipeSprite1");
    ASSERT_NE(nullptr, piece);
    // One unit picture covers the segment: centred halfway at 5, scaled to the length 10 by the
    // default width 1.8. The 180 entry alone adds no caps, as they have to be asked for.
    EXPECT_EQ(Vector2(5.0f, 0.0f), piece->getLocalPosition());
    EXPECT_EQ(Vector2(10.0f, 1.8f), piece->getLocalScale());
    EXPECT_EQ("/Varno/Textures/pipes_texture.png", textureOf(piece));
    EXPECT_EQ(InteractiveObject::DL_BACK, plain.getSpriteLayer(0));

    Pipe& capped = bare({{"SegmentedCorners", "90:/caps/elbow,180:/caps/end"},
                         {"SegmentedSpritesAddEndcaps", "1"},
                         {"SegmentedSprite_AngleOffset", "30"},
                         {"SegmentedSprite_CornerScaleFactor", "2"},
                         {"PathPoints", "0 0,10 0"}});
    // The corner keys are read after the path, and still shape its pictures.
    EXPECT_EQ((std::vector<std::string>{"PipeSprite1", "ElbowSprite1", "ElbowSprite2"}), names(capped));
    for (char const* name : {"ElbowSprite1", "ElbowSprite2"}) {
        SCOPED_TRACE(name);
        Tavrin::Sprite* cap = named(capped, name);
        ASSERT_NE(nullptr, cap);
        // An end counts as a straight 180 corner, so the cap takes that entry and not the elbow.
        // Its size is the width times the factor, 1.8 × 2 = 3.6, and the offset given in degrees
        // ends up in radians.
        EXPECT_EQ("/caps/end.png", textureOf(cap));
        EXPECT_NEAR(30.0f * PI / 180.0f, cap->getLocalAngle(), 1e-5f);
        EXPECT_EQ(Vector2(3.6f, 3.6f), cap->getLocalScale());
    }
    EXPECT_EQ(Vector2(0.0f, 0.0f), named(capped, "ElbowSprite1")->getLocalPosition());
    EXPECT_EQ(Vector2(10.0f, 0.0f), named(capped, "ElbowSprite2")->getLocalPosition());
    // One layer in front of the straight pieces, which lie in DL_BACK.
    EXPECT_EQ(InteractiveObject::DL_MIDDLE, capped.getSpriteLayer(1));
}

TEST_F(PipeVisualsTest, Segmented_ACornerTakesTheEntryNearestItsAngleAndTiesGoToTheSmallerKey)
{
    // Paths (0, 0), (10, 0), then the third point.
    struct Row {
        char const* corners;
        Vector2 third;
        char const* expected; // empty: no corner sprite
    };
    // The key is the angle between the two legs, so straight on is 180 and not 0. Going up from
    // (10, 0) to (10, 10) gives 90, and on to (20, 10) gives 135. Keys 80 and 100 are equally far
    // from 90, so 80 wins. A dash as the name means no sprite for that angle.
    std::vector<Row> const rows = {
        {"45:/c/sharp,90:/c/right,180:/c/straight", Vector2(10, 10), "/c/right.png"},
        {"80:/c/eighty,100:/c/hundred", Vector2(10, 10), "/c/eighty.png"},
        {"45:/c/sharp,90:/c/right,135:/c/gentle", Vector2(20, 10), "/c/gentle.png"},
        {"45:/c/sharp,90:/c/right,180:-", Vector2(20, 0), ""},
        {"", Vector2(10, 10), ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.corners) + " | " + std::to_string(row.third.x) + " " + std::to_string(row.third.y));
        Pipe& pipe = bare({{"SegmentedCorners", row.corners}});
        pipe.updateVisualsByPath({Vector2(0, 0), Vector2(10, 0), row.third});
        Tavrin::Sprite* corner = named(pipe, "ElbowSprite2");
        if (*row.expected == '\0') {
            EXPECT_EQ(nullptr, corner);
            // The full list is compared because named would miss a corner placed among the
            // background sprites.
            EXPECT_EQ((std::vector<std::string>{"PipeSprite1", "PipeSprite2"}), names(pipe));
            continue;
        }
        ASSERT_NE(nullptr, corner);
        EXPECT_EQ(row.expected, textureOf(corner));
        EXPECT_EQ(Vector2(10.0f, 0.0f), corner->getLocalPosition());
    }
}

// The corner is turned to the direction of the leg leaving it, up for π/2 and down for -π/2. One
// picture serves both senses: the clockwise turn gets a negative x scale.
TEST_F(PipeVisualsTest, Segmented_ATurnOfOneSenseMirrorsItsCornerAndFacesTheWayOut)
{
    Pipe& pipe = bare({{"SegmentedCorners", "90:/c/right"}});
    pipe.updateVisualsByPath({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)});
    Tavrin::Sprite* left = named(pipe, "ElbowSprite2");
    ASSERT_NE(nullptr, left);
    EXPECT_NEAR(PI / 2.0f, left->getLocalAngle(), 1e-5f);
    EXPECT_GT(left->getLocalScale().x, 0.0f);
    pipe.updateVisualsByPath({Vector2(0, 0), Vector2(10, 0), Vector2(10, -10)});
    // Looked up again, since the second path rebuilds the pictures and the first pointer may no
    // longer be good.
    Tavrin::Sprite* right = named(pipe, "ElbowSprite2");
    ASSERT_NE(nullptr, right);
    EXPECT_NEAR(-PI / 2.0f, right->getLocalAngle(), 1e-5f);
    EXPECT_LT(right->getLocalScale().x, 0.0f);
}

TEST_F(PipeVisualsTest, Segmented_PiecesAreTurnedSoTheTextureStaysUpright)
{
    struct Row {
        char const* what;
        Vector2 to;
        float drawnAngle;
    };
    // Right and up are turned by a further π, while left and down keep their own direction. Both
    // horizontal pieces thus end at π, and 1.5π and -0.5π are the same orientation, so the way a
    // path is drawn doesn't flip its texture.
    std::vector<Row> const rows = {
        {"right", Vector2(10, 0), PI},
        {"left", Vector2(-10, 0), PI},
        {"up", Vector2(0, 10), 1.5f * PI},
        {"down", Vector2(0, -10), -0.5f * PI},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Pipe& pipe = bare({});
        pipe.updateVisualsByPath({Vector2(0, 0), row.to});
        ASSERT_EQ(1u, pipe.getSpriteCount());
        EXPECT_NEAR(row.drawnAngle, pipe.getSpriteAt(0)->getLocalAngle(), 1e-5f);
    }
}

TEST_F(PipeVisualsTest, Segmented_ShortEndPiecesAreLengthenedOutward)
{
    Pipe& pipe = bare({{"SegmentedSprite_EndSegmentMinDistance", "4"}, {"SegmentedSpritesAddEndcaps", "1"},
                       {"SegmentedCorners", "180:/c/end"}});
    // The end pieces are 1 long and the minimum is 4. The first keeps its inner end at 1 and now
    // starts at -3, centre -1; the last keeps 11 and now ends at 15, centre 13. The caps move out
    // with them to -3 and 15.
    pipe.updateVisualsByPath({Vector2(0, 0), Vector2(1, 0), Vector2(11, 0), Vector2(12, 0)});
    // The first piece now starts 4 before its end, the last ends 4 after its start.
    EXPECT_EQ(Vector2(-1.0f, 0.0f), named(pipe, "PipeSprite1")->getLocalPosition());
    EXPECT_FLOAT_EQ(4.0f, named(pipe, "PipeSprite1")->getLocalScale().x);
    EXPECT_EQ(Vector2(13.0f, 0.0f), named(pipe, "PipeSprite3")->getLocalPosition());
    EXPECT_EQ(Vector2(-3.0f, 0.0f), named(pipe, "ElbowSprite1")->getLocalPosition());
    EXPECT_EQ(Vector2(15.0f, 0.0f), named(pipe, "ElbowSprite4")->getLocalPosition());
}

TEST_F(PipeVisualsTest, Segmented_FewerThanTwoPointsLeaveNoSpriteAtAll)
{
    Pipe& pipe = make(SEGMENTED, {{"PathPoints", "0 0,10 0"}});
    ASSERT_EQ(1u, done.objects.size());
    // Makes sure there were sprites to lose before the short paths are tried.
    EXPECT_FALSE(names(pipe).empty());
    pipe.updateVisualsByPath({Vector2(3, 3)});
    EXPECT_TRUE(names(pipe).empty());
    pipe.updateVisualsByPath({});
    EXPECT_TRUE(names(pipe).empty());
}

TEST_F(PipeVisualsTest, Smooth_TheStripRunsTheTextureAlongBothSides)
{
    Pipe& pipe = bare({{"PipeType", "smooth"}, {"PipeWidth", "2"}, {"Smooth_Texture", "/Varno/Textures/pipes_texture.png"},
                       {"PathPoints", "0 0,4 0,8 0,12 0"}});
    std::vector<Vector2> const& outline = pipe.getSmoothOutline();
    // Asserted before the loop, which uses one count to index both arrays.
    ASSERT_EQ(size_t(pipe.getStripVertexCount()), outline.size());
    ASSERT_GE(outline.size(), 4u);
    std::vector<Vector2> const& uv = pipe.getStripTexCoords();
    std::vector<Vector2> const& world = pipe.getStripWorldVertices();
    size_t const n = outline.size();
    // The outline runs out along one side and back along the other, so the point opposite k is n -
    // 1 - k. The strip interleaves them: with n = 20, vertices 0 and 1 are outline points 0 and
    // 19, and 18 and 19 are points 9 and 10. Each pair shares its x in the texture, and y goes
    // from 0 to 1 across the width.
    for (size_t k = 0; k < n / 2; ++k) {
        EXPECT_EQ(outline[k], world[2 * k]);
        EXPECT_EQ(outline[n - 1 - k], world[2 * k + 1]);
        EXPECT_FLOAT_EQ(0.0f, uv[2 * k].y);
        EXPECT_FLOAT_EQ(1.0f, uv[2 * k + 1].y);
        EXPECT_FLOAT_EQ(uv[2 * k].x, uv[2 * k + 1].x);
    }
    // The texture repeats once every 6 units along the straight run.
    float const run = outline[n / 2 - 1].x - outline[0].x;
    EXPECT_GT(run, 10.0f);
    // Index n - 2 belongs to the last pair; with a run of about 12 its x is about 2.
    EXPECT_NEAR(run / 6.0f, uv[n - 2].x, 1e-3f);

    // Moved, the world vertices follow.
    pipe.setLocalPosition(Vector2(5, 5));
    // Moving the pipe is followed by this call, which recomputes the strip's world vertices along
    // with the global shape.
    pipe._updateGlobalShape(true);
    EXPECT_EQ(outline[0] + Vector2(5, 5), pipe.getStripWorldVertices()[0]);
}

TEST_F(PipeVisualsTest, Smooth_WithoutATextureTheStripShowsNothing)
{
    Pipe& pipe = bare({{"PipeType", "smooth"}, {"PathPoints", "0 0,4 0,8 0,12 0"}});
    EXPECT_FALSE(pipe.getSmoothOutline().empty());
    // The outline is still built without a texture, so it can't tell whether anything will be
    // drawn; the vertex count can.
    EXPECT_EQ(0, pipe.getStripVertexCount());
    drawFrame(pipe);
    EXPECT_FALSE(lit(Vector2(6, 0)));
}

TEST_F(PipeVisualsTest, Frame_ASegmentedPipeShowsWhereItsOutlineIs)
{
    // 40 pixels a unit: a pipe of width 3.6 from (-5, 0) to (5, 0) is 144 pixels high.
    Pipe& pipe = make(SEGMENTED, {{"PathPoints", "-5 0,5 0,5 5"}}, Vector2(40, 40));
    ASSERT_EQ(1u, done.objects.size());
    drawFrame(pipe);
    // Half the width is 1.8 × 40 = 72 and the arm going up is centred on x = 200, so it covers 128
    // to 272. The points lie on the run, near its left end and on the arm; those below lie above
    // and under the run, 60 past its end, and left of the arm.
    for (Vector2 const& inside : {Vector2(-150, 0), Vector2(60, 25), Vector2(-190, -30), Vector2(200, 150)})
        EXPECT_TRUE(lit(inside)) << inside.x << " " << inside.y << " " << describe(worldPixel(inside));
    for (Vector2 const& outside : {Vector2(-150, 100), Vector2(-150, -100), Vector2(-260, 0), Vector2(100, 150)})
        EXPECT_FALSE(lit(outside)) << outside.x << " " << outside.y << " " << describe(worldPixel(outside));
}

TEST_F(PipeVisualsTest, Frame_ARepeatingPieceIsDrawnOnceAsAQuadNotStretched)
{
    Pipe& pipe = make(SEGMENTED, {{"SegmentedSprite_StraightRepeatStep", "2"}, {"PathPoints", "-5 0,5 0"}},
                      Vector2(40, 40));
    Tavrin::Sprite* piece = named(pipe, "PipeSprite1");
    ASSERT_NE(nullptr, piece);
    // With a repeat step the sprite stays in the list but is hidden, and draw puts the repeated
    // quad in its place. Were it visible too, the stretched picture would be drawn as well.
    EXPECT_FALSE(piece->isVisible());
    drawFrame(pipe);
    EXPECT_TRUE(lit(Vector2(-150, 0))) << describe(worldPixel(Vector2(-150, 0)));
    EXPECT_FALSE(lit(Vector2(-150, 100)));

    Pipe& stretched = make(SEGMENTED, {{"PathPoints", "-5 0,5 0"}}, Vector2(40, 40));
    // The same path without the step, to show that the key is what hides the sprite.
    EXPECT_TRUE(named(stretched, "PipeSprite1")->isVisible());
}

TEST_F(PipeVisualsTest, Frame_ASmoothPipeDrawsItsStripInTheMiddlePass)
{
    Pipe& pipe = bare({{"PipeType", "smooth"}, {"PipeWidth", "1.5"}, {"Smooth_Texture", "/Varno/Textures/pipes_texture.png"},
                       {"PathPoints", "-5 0,-2 4,2 4,5 0"}},
                      Vector2(40, 40));
    ASSERT_GT(pipe.getStripVertexCount(), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // Drawn by hand with the middle layer left out, so the first check fails if the strip goes
    // into either of the other passes.
    pipe.draw(&batch, InteractiveObject::DL_BACK, false, 0.2f);
    pipe.draw(&batch, InteractiveObject::DL_FRONT, false, 0.2f);
    batch.flush();
    EXPECT_FALSE(lit(Vector2(0, 120)));
    drawFrame(pipe);
    // The curve's top at its middle: 0.75 x 4 = 3 units up.
    EXPECT_TRUE(lit(Vector2(0, 120))) << describe(worldPixel(Vector2(0, 120)));
    // Half the width is 0.75 × 40 = 30, so at x = 0 the strip covers about 90 to 150. 100 lies
    // within it; 0, under the arch, and 170, above it, stay dark.
    EXPECT_TRUE(lit(Vector2(0, 100))) << describe(worldPixel(Vector2(0, 100)));
    EXPECT_FALSE(lit(Vector2(0, 0)));
    EXPECT_FALSE(lit(Vector2(0, 170)));
}
