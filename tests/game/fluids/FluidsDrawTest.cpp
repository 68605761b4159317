// The fluid's vertex buffer, render targets and passes on the headless GL,
// read back as pixels at each graphics quality.
#include "FluidsTestSupport.h"

#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/app/GameSettings.h"
#include "game/fluids/FluidBackgroundDrawParameters.h"
#include "support/ShippedContentScope.h"
#include "support/SolidTexture.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace FluidsTests {
namespace {

using Tavrin::AABB;
using Tavrin::Color;
using Varno::Fluids;

int const STEAM = GC::FLUID_TYPE_STEAM;
int const WATER = GC::FLUID_TYPE_WATER;
int const OOZE = GC::FLUID_TYPE_BLACK_OOZE;

// The channels of these three colours are multiples of 17 (51 is 3 x 17, 204 is 12 x 17), so a
// target with 4 bits a channel can hold them without rounding.
Color const BACKDROP(51, 51, 51, 255);
Color const BEHIND_WATER(204, 0, 0, 255);
Color const DECOR(255, 0, 255, 255);

// Draws a solid colour over the whole camera into the background target.
struct Backdrop {
    // The argument arrives untyped, so the cast holds only while the fluid passes a
    // FluidBackgroundDrawParameters. The count lets a test tell whether the background was asked
    // for at all.
    void onDraw(void* p)
    {
        auto* record = static_cast<Varno::FluidBackgroundDrawParameters*>(p);
        ++calls;
        record->spriteBatch->drawQuad(0, texture, record->cameraPos, 0.0f, record->cameraSize, Color::White,
                                      Tavrin::VCBM_MODULATE);
    }
    // The callback is bound to this object's address, so the Backdrop must outlive the last draw
    // that uses it. The tests keep it as a local and do all their drawing before it goes out of
    // scope.
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<Backdrop>>(
            new Tavrin::MemberCallback<Backdrop>(this, &Backdrop::onDraw)));
    }
    Tavrin::SharedPtr<Tavrin::Texture> texture = TestSupport::SolidTexture::make(BEHIND_WATER);
    int calls = 0;
};

// Draws fluids with plain colours and reads the frame back. A test picks the quality with
// setLevel, builds the fluid with makeFluids, places particles with blob, then calls drawFrame and
// samples with at. Quality, framerate, screen size and the fluid descriptions are shared by the
// whole process, so SetUp changes them and TearDown puts them back for the next test.
class FluidsDrawTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        mSavedLevel = Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
        mSavedFramerate = Varno::GameSettings::TargetFramerate;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        // The one decor texture the tests spawn with: an opaque colour.
        writePng("/Varno/Textures/part_water_bubble_2.png", 2, 2, TestSupport::Colors(4, DECOR));
        // White leaves a vertex colour unchanged when the two are multiplied, so the pixels can be
        // compared directly with the colours in the descriptions.
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = TestSupport::SolidTexture::make(Color::White);
    }
    void TearDown() override
    {
        // The fluid goes first, while the textures and the base fixture's setup that it was drawn
        // with are still there.
        fluids.reset();
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
        Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(mSavedLevel);
        Varno::GameSettings::TargetFramerate = mSavedFramerate;
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        TextureFixture::TearDown();
    }

    // This changes only the platform's level. A fluid that already exists keeps its targets until
    // it is rebuilt, recreateFluidRTTs is called or a draw finds them absent, so most tests set
    // the level before makeFluids.
    void setLevel(unsigned level) { Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(level); }

    // The new fluid is built before reset destroys the old one, so the two exist side by side for
    // a moment.
    void makeFluids() { fluids.reset(new Fluids(400, AABB(Vector2(0, 0), Vector2(100, 60)))); }

    // A fresh particle of radius 3 units: a round octagon.
    int blob(int type, Vector2 const& pos, float temperature = 0.0f)
    {
        int const slot = fluids->addParticle(type, GC::FluidDescriptions[type].particleMass, pos, temperature);
        // The size is a full width, so 6 gives the radius of 3. It is written straight into the
        // particle, and no test that uses blob steps the fluid afterwards.
        fluids->getParticlesForFluid(type)->getParticle(slot)->size = Vector2(6, 6);
        return slot;
    }

    // The world's drawing: a camera over the level, the backdrop, then the fluid.
    void drawFrame()
    {
        using Tavrin::GraphicsGL;
        // The viewport covers the whole context because at() scales world positions by the full
        // WIDTH and HEIGHT.
        GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(mCameraPos, mCameraSize);
        glClearColor(BACKDROP.r / 255.0f, BACKDROP.g / 255.0f, BACKDROP.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The world draws with ordinary alpha blending in force.
        GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        fluids->draw(batch, mCameraPos, mCameraSize);
        // A failed ASSERT leaves only drawFrame. The calling test carries on with its pixel checks
        // unless it looks for the failure itself.
        ASSERT_EQ(0u, GraphicsGL::checkForError());
    }

    // Maps a world point to the pixel that contains it, counting from the camera's lower left
    // corner. With the camera at (50, 30) and 100 wide, x = 50 falls at half of WIDTH and x = 0 at
    // pixel 0. The point must lie inside the view: x = 100 would give WIDTH, one past the last
    // pixel.
    TestSupport::GLContext::Pixel at(Vector2 const& world)
    {
        float const x = (world.x - (mCameraPos.x - mCameraSize.x / 2)) / mCameraSize.x * TestSupport::GLContext::WIDTH;
        float const y = (world.y - (mCameraPos.y - mCameraSize.y / 2)) / mCameraSize.y * TestSupport::GLContext::HEIGHT;
        return gl().readPixel(int(std::floor(x)), int(std::floor(y)));
    }

    // Render targets hold 4 bits a channel: a step of 17, and a little for filtering.
    static void expectNear(Color const& expected, TestSupport::GLContext::Pixel const& pixel, int tolerance = 20)
    {
        // Alpha is left out of the comparison, and a tolerance of 0 asks for the exact colour.
        EXPECT_NEAR(expected.r, pixel[0], tolerance);
        EXPECT_NEAR(expected.g, pixel[1], tolerance);
        EXPECT_NEAR(expected.b, pixel[2], tolerance);
    }

    Vector2 mCameraPos = Vector2(50, 30);
    // 100 by 56.25 is 16:9, the same shape as the 1280 x 720 target. The view spans y from 1.875
    // to 58.125, just inside the level's 0 to 60.
    Vector2 mCameraSize = Vector2(100, 56.25f);
    Tavrin::SpriteBatch batch;
    std::unique_ptr<Fluids> fluids;
    unsigned mSavedLevel = 0;
    int mSavedFramerate = 0;
    Vector2 mSavedScreen;
};

TEST_F(FluidsDrawTest, RenderTargets_PerQuality)
{
    struct Row {
        unsigned level;
        Vector2 fluid;
        Vector2 background;
    };
    // Levels 1024 and 512 share the full sizes and 128 halves them. In each row the background
    // target is half the fluid target in both directions.
    Row const rows[] = {
        {1024, Vector2(1280, 720), Vector2(640, 360)},
        {512, Vector2(1280, 720), Vector2(640, 360)},
        {128, Vector2(640, 360), Vector2(320, 180)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.level);
        setLevel(row.level);
        makeFluids();
        ASSERT_FALSE(fluids->getFluidTarget().isNull());
        ASSERT_FALSE(fluids->getBackgroundTarget().isNull());
        EXPECT_EQ(row.fluid, fluids->getFluidTarget()->getContentSize());
        EXPECT_EQ(row.background, fluids->getBackgroundTarget()->getContentSize());
    }
    // At 64 a new fluid gets no targets at all, because it is drawn straight into the frame.
    setLevel(64);
    makeFluids();
    EXPECT_TRUE(fluids->getFluidTarget().isNull());
    EXPECT_TRUE(fluids->getBackgroundTarget().isNull());
}

TEST_F(FluidsDrawTest, RenderTargets_LowerQualityRebuildsSmallerThenKeepsThem)
{
    setLevel(1024);
    makeFluids();
    setLevel(128);
    fluids->recreateFluidRTTs();
    EXPECT_EQ(Vector2(640, 360), fluids->getFluidTarget()->getContentSize());
    // Only the address is kept, to show that the later call leaves the same object in place and
    // does not build an equal one.
    Tavrin::RenderTexture2D const* kept = fluids->getFluidTarget().get();
    // Level 64 needs no targets, yet the existing ones stay. This differs from a fluid first built
    // at 64, which has none.
    setLevel(64);
    fluids->recreateFluidRTTs();
    EXPECT_EQ(kept, fluids->getFluidTarget().get());
}

TEST_F(FluidsDrawTest, RefractionGrid_24StripsOf34VerticesWithAWobble)
{
    setLevel(1024);
    makeFluids();
    // The wobble's clock is static and carries over from earlier draws, so it is set to zero to
    // make the first corner's angle known.
    Fluids::elapsed = 0.0f;
    fluids->_buildRefractionGrid(Vector2(50, 30), Vector2(100, 60), 150);
    std::vector<Tavrin::PositionTextureColorVert> const& verts = fluids->getRefractionVerts();
    // 24 strips of 34 vertices make 816. The first two vertices share an x, as the upper and lower
    // point of a strip do.
    ASSERT_EQ(816u, verts.size());
    // The grid is centred on the given position: 50 - 50 = 0 and 30 + 30 = 60 give the upper left
    // corner first, and the last vertex is the lower right one at (100, 0).
    EXPECT_FLOAT_EQ(0.0f, verts[0].x);
    EXPECT_FLOAT_EQ(60.0f, verts[0].y);
    EXPECT_FLOAT_EQ(verts[0].x, verts[1].x);
    EXPECT_FLOAT_EQ(100.0f, verts[815].x);
    EXPECT_FLOAT_EQ(0.0f, verts[815].y);
    Vector2 const maxUV = fluids->getBackgroundTarget()->getMaxUV();
    // m = 0 at the first corner: du = cos 0, dv = sin 0.
    EXPECT_NEAR(0.005f, verts[0].u, 1e-6f);
    EXPECT_NEAR(maxUV.y, verts[0].v, 1e-6f);
    EXPECT_EQ(150, verts[0].r);
    EXPECT_EQ(0, verts[0].a);
    // Each build moves the clock on by 0.1, so building the grid twice for one frame would speed
    // up the wobble.
    EXPECT_FLOAT_EQ(0.1f, Fluids::elapsed);
}

TEST_F(FluidsDrawTest, VertexBuffer_EmptyFluidsHaveNoVerticesAndOozeColoursByTemperature)
{
    setLevel(64);
    makeFluids();
    fluids->_updateDrawBufferSubData(WATER, false);
    EXPECT_EQ(0, fluids->getVertexCount(WATER));
    // Temperatures -1, 0 and 1 pick the cold, plain and hot colours. The particles' vertices
    // follow in the order they were added, so their first corners are at 0, 8 and 16.
    blob(OOZE, Vector2(10, 10), -1.0f);
    blob(OOZE, Vector2(20, 10), 0.0f);
    blob(OOZE, Vector2(30, 10), 1.0f);
    fluids->_updateDrawBufferSubData(OOZE, false);
    // Eight corners a teardrop.
    ASSERT_EQ(24, fluids->getVertexCount(OOZE));
    // Each type has its own stretch of the shared vertex data, starting at its number times
    // getVertsPerFluid(). The factor 2 here stands for the ooze.
    Tavrin::PositionTextureColorVert const* region = fluids->getVertexData() + 2 * fluids->getVertsPerFluid();
    GC::FluidDescription const& ooze = GC::FluidDescriptions[OOZE];
    EXPECT_EQ(ooze.coldColor.b, region[0].b);
    EXPECT_EQ(ooze.color.b, region[8].b);
    EXPECT_EQ(ooze.hotColor.r, region[16].r);
    // Passing true selects the second set of colours, used for the outline. The vertices are
    // rewritten in place, so region still points at the first teardrop.
    fluids->_updateDrawBufferSubData(OOZE, true);
    EXPECT_EQ(ooze.coldColor2.g, region[0].g);
}

TEST_F(FluidsDrawTest, VertexBuffer_TailLengthByQualityAndFramerate)
{
    struct Row {
        unsigned level;
        int framerate;
        int type;
        int trail;
    };
    // At framerate setting 0, water takes the short tail from level 128 up but ooze only at 1024.
    // Setting 1 gives both the long tail even at 1024.
    Row const rows[] = {
        {64, 0, WATER, 7}, {128, 0, WATER, 3}, {1024, 0, WATER, 3},
        {64, 0, OOZE, 7},  {128, 0, OOZE, 7},  {1024, 0, OOZE, 3},
        {1024, 1, WATER, 7}, {1024, 1, OOZE, 7},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.level << " " << row.framerate << " " << row.type);
        setLevel(row.level);
        Varno::GameSettings::TargetFramerate = row.framerate;
        makeFluids();
        int const slot = blob(row.type, Vector2(50, 30));
        Tavrin::FluidParticle& p = *fluids->getParticlesForFluid(row.type)->getParticle(slot);
        // Spreading the trail 10 units apart makes each index readable from x: entry 3 lies at 80
        // and entry 7 at 120. Entry 0 keeps the particle's own position.
        for (int k = 1; k < 8; ++k)
            p.trail[k] = Vector2(50 + 10 * k, 30);
        fluids->_updateDrawBufferSubData(row.type, false);
        Tavrin::PositionTextureColorVert const& corner0 = fluids->getVertexData()[row.type * fluids->getVertsPerFluid()];
        // Corner 0 lies just beyond the tail point, whose x tells its index.
        EXPECT_NEAR(50.0f + 10.0f * row.trail, corner0.x, 3.0f);
    }
}

struct Expectation {
    unsigned level;
    bool refraction;
};

// Runs the pixel tests once for each graphics level given to the suite below, which GetParam
// returns.
class FluidsPixelTest : public FluidsDrawTest, public testing::WithParamInterface<unsigned> {};

TEST_P(FluidsPixelTest, BlobsShowBaseInsideOutlineAroundAndDecorOver)
{
    unsigned const level = GetParam();
    // From level 128 up the fluid passes through render targets, which brings in the background
    // callback and the rounding to 4 bits. At 64 it goes straight to the frame, so the checks can
    // ask for exact colours.
    bool const offscreen = level >= 128;
    setLevel(level);
    makeFluids();
    Backdrop backdrop;
    fluids->setBackgroundCallback(backdrop.callback());
    // The three blobs are at least 10 units apart while each reaches 3.5 with its outline, so no
    // sample picks up a neighbour's colour.
    Vector2 const water(35, 30);
    Vector2 const ooze(65, 30);
    Vector2 const decor(35, 40);
    blob(WATER, water);
    blob(WATER, decor);
    blob(OOZE, ooze);
    int index = -1;
    // The decor quad is 2 units wide and sits in the middle of a water blob, so its colour can
    // show only if it is drawn after the fluid.
    ASSERT_TRUE(fluids->getDecorParticles()->addParticle(1.0f, decor, decor, 0.0f, Vector2(2, -2), Vector2(), Vector2(),
                                                         3.0f, 0.0f, 1, index));
    drawFrame();
    EXPECT_EQ(offscreen ? 1 : 0, backdrop.calls);

    GC::FluidDescription const& w = GC::FluidDescriptions[WATER];
    GC::FluidDescription const& o = GC::FluidDescriptions[OOZE];
    // 3.25 lies between the blob's radius of 3 and the outline's outer edge at 3.5.
    Vector2 const ring(3.25f, 0);
    {
        SCOPED_TRACE("water");
        TestSupport::GLContext::Pixel const inside = at(water);
        // BEHIND_WATER has only red, so the background's share is 204 x 150 / 255 = 120 on the red
        // channel. The sum stops at 255, as blending does.
        if (offscreen) {
            // The background, at 150 of 255, added where the base left alpha.
            Color const refracted(uint8_t(std::min(255, w.color.r + BEHIND_WATER.r * 150 / 255)), w.color.g,
                                  w.color.b);
            expectNear(refracted, inside, 26);
        } else {
            expectNear(w.color, inside, 0);
        }
        expectNear(w.color2, at(water + ring), offscreen ? 20 : 0);
        expectNear(BACKDROP, at(water + Vector2(5, 0)), offscreen ? 20 : 0);
    }
    {
        SCOPED_TRACE("ooze");
        // The ooze must show its plain colour even off-screen: its base leaves no room for the
        // background that shines through the water.
        expectNear(o.color, at(ooze), offscreen ? 20 : 0);
        expectNear(o.color2, at(ooze + ring), offscreen ? 20 : 0);
        expectNear(BACKDROP, at(ooze - Vector2(5, 0)), offscreen ? 20 : 0);
    }
    {
        SCOPED_TRACE("decor");
        expectNear(DECOR, at(decor), 0);
    }
}

// Off-screen, only the part of the targets the passes can reach is cleared
// and laid over the frame: what a fluid left there a frame before never shows,
// and everywhere away from the fluid the frame is the backdrop, exactly.
TEST_P(FluidsPixelTest, AFluidThatMovedLeavesTheFrameUntouchedWhereItWasAndAwayFromIt)
{
    setLevel(GetParam());
    makeFluids();
    Backdrop backdrop;
    fluids->setBackgroundCallback(backdrop.callback());
    Vector2 const before(20, 45);
    Vector2 const after(70, 15);
    int const slot = blob(WATER, before);
    drawFrame();
    // This confirms that the first frame really drew the blob. Without it, the check that nothing
    // is left behind could pass on a fluid that never appeared.
    expectNear(GC::FluidDescriptions[WATER].color2, at(before + Vector2(3.25f, 0)), 20);
    // The same Fluids object is kept, and with it the same targets, so leftovers from the first
    // frame would still be in them.
    fluids->removeParticle(Varno::ParticleDescription{WATER, slot});
    blob(WATER, after);
    drawFrame();
    // An enabled scissor test would also limit glClear, so the next frame's clear would miss part
    // of the screen.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the frame's later drawing is not cut";

    // Beyond the outline's reach (3 + 0.5 units) and the medium target's filtering.
    float const reach = 5.0f;
    int wrong = 0;
    // Samples start 0.2 inside the view and stop before its far edge, where at() would name a
    // pixel outside the frame.
    for (float y = mCameraPos.y - mCameraSize.y / 2 + 0.2f; y < mCameraPos.y + mCameraSize.y / 2; y += 0.7f) {
        for (float x = mCameraPos.x - mCameraSize.x / 2 + 0.2f; x < mCameraPos.x + mCameraSize.x / 2; x += 0.7f) {
            Vector2 const point(x, y);
            if ((point - after).length() < reach)
                continue;
            TestSupport::GLContext::Pixel const p = at(point);
            // The comparison is exact because the untouched frame still holds the clear colour.
            // The counter rises only on a mismatch, and only the first five are described so that
            // a broken frame does not flood the log.
            if ((p[0] != BACKDROP.r || p[1] != BACKDROP.g || p[2] != BACKDROP.b) && ++wrong <= 5)
                ADD_FAILURE() << "not the backdrop at (" << x << ", " << y << "): " << int(p[0]) << " " << int(p[1])
                              << " " << int(p[2]);
        }
    }
    EXPECT_EQ(0, wrong);
    expectNear(GC::FluidDescriptions[WATER].color2, at(after + Vector2(3.25f, 0)), 20);
}

INSTANTIATE_TEST_SUITE_P(Qualities, FluidsPixelTest, testing::Values(1024u, 128u, 64u));

// No call to recreateFluidRTTs is made here, so draw itself has to notice that the higher level
// needs targets.
TEST_F(FluidsDrawTest, Draw_RaisedQualityWithoutTargetsMakesThemFirst)
{
    setLevel(64);
    makeFluids();
    blob(WATER, Vector2(35, 30));
    setLevel(1024);
    drawFrame();
    ASSERT_FALSE(fluids->getFluidTarget().isNull());
    EXPECT_EQ(Vector2(1280, 720), fluids->getFluidTarget()->getContentSize());
    // No background callback is set in this test, so it checks the outline and leaves the body
    // alone.
    expectNear(GC::FluidDescriptions[WATER].color2, at(Vector2(38.25f, 30)));
}

// 16-bit indices reach 8192 teardrops: a larger set is drawn in parts, and
// its teardrops past that number still show.
TEST_F(FluidsDrawTest, Draw_ASetPastSixteenBitIndicesShowsItsLastTeardrops)
{
    setLevel(64);
    // The bounds reach down to -100 so that the hidden particles at (-60, -60) are inside the
    // level while the camera, which starts at x = 0, does not see them. With 8 vertices each, 8192
    // teardrops use up indices 0 to 65535, and the next one would need 65536.
    fluids.reset(new Fluids(8200, AABB(Vector2(-100, -100), Vector2(100, 60))));
    // The first 8192 out of the camera's sight, cheap to clip.
    for (int i = 0; i < 8192; ++i)
        blob(WATER, Vector2(-60, -60));
    // This particle is the 8193rd, the first that the opening part of the draw cannot hold.
    Vector2 const last(70, 30);
    blob(WATER, last);
    drawFrame();
    expectNear(GC::FluidDescriptions[WATER].color, at(last), 0);
    expectNear(GC::FluidDescriptions[WATER].color2, at(last + Vector2(3.25f, 0)), 0);
}

TEST_F(FluidsDrawTest, Draw_AMissingFluidTextureStillDrawsTheFluid)
{
    setLevel(64);
    // The row is emptied before the fluid is built, so the texture is absent for both construction
    // and drawing. The exact base colour below means its absence must act like plain white.
    GC::FluidDescriptions[WATER].colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
    makeFluids();
    blob(WATER, Vector2(35, 30));
    drawFrame();
    expectNear(GC::FluidDescriptions[WATER].color, at(Vector2(35, 30)), 0);
}

// The value the game's tuning file gives a float, empty when it gives none.
std::string shippedTuning(std::string const& name)
{
    std::ifstream file(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/tweakables.csv");
    // The type and both separators belong to the match, so a longer name with the same beginning
    // is not taken for this one. For a line "NAME;float;0.5" the result is "0.5", the rest of the
    // line after the head.
    std::string const head = name + ";float;";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, head.size(), head) == 0)
            return line.substr(head.size());
    }
    // A file that cannot be opened ends up here too, since the first getline fails, so callers
    // must treat an empty result as an error.
    return std::string();
}

// The fluid drawn with the game's own pictures and tuning.
class FluidsShippedLookTest : public FluidsDrawTest {
protected:
    void SetUp() override
    {
        FluidsDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        // The scope comes before the loading below, whose paths are meant to be found in the
        // game's own content.
        mContent.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        textures->loadTextureSettings("/Varno/Data/textureSettings.xml");
        Tavrin::SharedPtr<Tavrin::Texture> const picture = textures->getTexture("/Varno/Textures/water_color.png");
        ASSERT_FALSE(picture.isNull());
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = picture;
        std::string const low = shippedTuning("PARTICLE_SIZE_DENSITY_MIN");
        std::string const high = shippedTuning("PARTICLE_SIZE_DENSITY_MAX");
        // An absent entry stops the setup here, because an empty string is no usable number for
        // the tweak.
        ASSERT_FALSE(low.empty());
        ASSERT_FALSE(high.empty());
        mLow.reset(new ScopedTweak("PARTICLE_SIZE_DENSITY_MIN", low, "0"));
        mHigh.reset(new ScopedTweak("PARTICLE_SIZE_DENSITY_MAX", high, "1"));
    }
    void TearDown() override
    {
        // Things are released in the reverse of their setup: the fluid, then the tweaks, the
        // pictures, the content scope and finally the base fixture.
        fluids.reset();
        mHigh.reset();
        mLow.reset();
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
        mContent.reset();
        FluidsDrawTest::TearDown();
    }

    // Frames of the world: trails and decor, a step, the walls twice; then
    // the pool without its bubbles, which would stand in front of it.
    void settle(AABB const& box, int frames)
    {
        float const dt = 1.0f / 60.0f;
        for (int i = 0; i < frames; ++i) {
            fluids->updatePerFrame(dt);
            fluids->update(dt);
            // Constraints and walls are applied as a pair, twice a step, because correcting one
            // can upset the other.
            for (int pass = 0; pass < 2; ++pass) {
                fluids->applyParticleConstraints();
                applyWalls(*fluids, box);
            }
        }
        Tavrin::ParticleSet* decor = fluids->getDecorParticles();
        // getHighestIndex is itself a valid slot, hence the <=. Slots below it may be dead and are
        // skipped.
        for (int32_t i = 0; i <= decor->getHighestIndex(); ++i) {
            if (decor->getParticle(i)->alive)
                decor->removeParticle(i);
        }
    }

    // Returns a bool where expectNear reports a failure, so the pool test can count gaps and
    // search for an edge pixel by pixel.
    static bool near(Color const& expected, TestSupport::GLContext::Pixel const& p, int tolerance)
    {
        return std::abs(expected.r - p[0]) <= tolerance && std::abs(expected.g - p[1]) <= tolerance
               && std::abs(expected.b - p[2]) <= tolerance;
    }
    static std::string describe(TestSupport::GLContext::Pixel const& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }

    // Held by pointer so that SetUp can create them after the base fixture is ready and TearDown
    // can end them before it goes.
    std::unique_ptr<TestSupport::ShippedContentScope> mContent;
    std::unique_ptr<ScopedTweak> mLow;
    std::unique_ptr<ScopedTweak> mHigh;
};

// The decor is blended as premultiplied colour: around a bubble's ring its
// picture adds nothing.
TEST_F(FluidsShippedLookTest, Bubble_ARingWithTheBackdropInsideAndAround)
{
    setLevel(64);
    makeFluids();
    std::vector<int32_t> const& bubbles = fluids->getDecorTextureIndices(Fluids::DK_WATER);
    ASSERT_FALSE(bubbles.empty());
    Vector2 const centre(50, 30);
    int index = -1;
    ASSERT_TRUE(fluids->getDecorParticles()->addParticle(1.0f, centre, centre, 0.0f, Vector2(4, -4), Vector2(),
                                                         Vector2(), 3.0f, 0.0f, bubbles.back(), index));
    drawFrame();
    EXPECT_TRUE(near(BACKDROP, at(centre), 2)) << describe(at(centre));
    // The quad reaches 2 units from the centre on each axis. The point at (1.8, 1.8) is about 2.55
    // away, inside the quad but outside a ring of radius 2, where a picture blended wrongly would
    // show as a square.
    Vector2 const corner = centre + Vector2(1.8f, 1.8f);
    EXPECT_TRUE(near(BACKDROP, at(corner), 2)) << describe(at(corner));
    TestSupport::GLContext::Pixel const ring = at(centre + Vector2(1.6f, 0));
    // The ring must raise blue from the backdrop's 51 to above 111, so a faint tint does not
    // count.
    EXPECT_GT(int(ring[2]), BACKDROP.b + 60) << describe(ring);
}

// A pool settled in a box under the game's tuning: one surface, its outline
// at its edge, backdrop around.
class FluidsPoolTest : public FluidsShippedLookTest, public testing::WithParamInterface<unsigned> {};

TEST_P(FluidsPoolTest, SettledPool_OneSurfaceWithItsOutlineAtTheEdge)
{
    unsigned const level = GetParam();
    bool const offscreen = level >= 128;
    setLevel(level);
    makeFluids();
    Backdrop backdrop;
    fluids->setBackgroundCallback(backdrop.callback());
    AABB const box(Vector2(30, 10), Vector2(50, 50));
    // 15 columns and 10 rows set 1.3 apart fill x from 31 to 49.2 and y from 11 to 22.7, so the
    // 150 particles start inside the box.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            fluids->addParticle(WATER, GC::FluidDescriptions[WATER].particleMass,
                                Vector2(31.0f + 1.3f * x, 11.0f + 1.3f * y), 0.0f);
    // 240 frames of 1/60 second give the pool four seconds to come to rest. The speed check below
    // guards against measuring it while it still moves.
    settle(box, 240);
    drawFrame();

    Tavrin::FluidParticleSet const& water = *fluids->getParticlesForFluid(WATER);
    // The hull starts inside out, so the first live particle replaces all four limits.
    AABB hull(Vector2(1e9f, 1e9f), Vector2(-1e9f, -1e9f));
    float fastest = 0.0f;
    for (int32_t i = 0; i <= water.getHighestIndex(); ++i) {
        Tavrin::FluidParticle const& p = *water.getParticle(i);
        if (!p.alive)
            continue;
        hull.min = Vector2(std::min(hull.min.x, p.pos.x), std::min(hull.min.y, p.pos.y));
        hull.max = Vector2(std::max(hull.max.x, p.pos.x), std::max(hull.max.y, p.pos.y));
        fastest = std::max(fastest, p.vel.length());
    }
    // The count shows that no particle was lost through the walls, which would otherwise stretch
    // or shrink the hull.
    ASSERT_EQ(150, water.getLiveCount());
    ASSERT_LT(fastest, 3.0f) << "the pool has not settled";

    GC::FluidDescription const& w = GC::FluidDescriptions[WATER];
    // Offscreen the background, at 150 of 255, is added where the base left alpha.
    Color const body = offscreen ? Color(uint8_t(std::min(255, w.color.r + BEHIND_WATER.r * 150 / 255)), w.color.g,
                                         w.color.b)
                                 : w.color;
    // Render targets hold 4 bits a channel and the medium one is scaled up.
    int const tolerance = offscreen ? 26 : 2;

    int gaps = 0;
    // The hull runs through the outermost particle centres. Staying half a unit inside it keeps
    // the samples off the uneven border, and steps of 0.25 are fine enough to find small holes
    // between particles.
    for (float y = hull.min.y + 0.5f; y <= hull.max.y - 0.5f; y += 0.25f) {
        for (float x = hull.min.x + 0.5f; x <= hull.max.x - 0.5f; x += 0.25f) {
            TestSupport::GLContext::Pixel const p = at(Vector2(x, y));
            if (!near(body, p, tolerance) && ++gaps <= 5)
                ADD_FAILURE() << "not the fluid's body at (" << x << ", " << y << "): " << describe(p);
        }
    }
    EXPECT_EQ(0, gaps);

    // Up each column from inside: the body, then the outline, then the backdrop
    // within a head radius and the outline's half unit above the top particle.
    float const reach = 0.5f * w.particleSizeMax + 0.5f + 0.25f;
    for (float x : {hull.min.x + 2.0f, 0.5f * (hull.min.x + hull.max.x), hull.max.x - 2.0f}) {
        SCOPED_TRACE(x);
        bool outline = false;
        // The value -1 means no backdrop was found. It lies below the pool, so the check against
        // hull.max.y then fails.
        float edge = -1.0f;
        for (float y = hull.max.y - 0.5f; y <= hull.max.y + reach + 1.0f; y += 0.05f) {
            TestSupport::GLContext::Pixel const p = at(Vector2(x, y));
            // Once seen, the outline stays noted. It is tested before the backdrop, which ends the
            // climb.
            outline = outline || near(w.color2, p, tolerance);
            if (near(BACKDROP, p, tolerance)) {
                edge = y;
                break;
            }
        }
        EXPECT_TRUE(outline);
        EXPECT_GT(edge, hull.max.y);
        EXPECT_LT(edge, hull.max.y + reach);
    }

    // One point above, left, right and below the pool, each half a unit past its reach. The side
    // points use y = 15, a height at which the pool would show if it leaked through the walls.
    for (Vector2 const& outside : {Vector2(40, hull.max.y + reach + 0.5f), Vector2(box.min.x - reach - 0.5f, 15),
                                   Vector2(box.max.x + reach + 0.5f, 15), Vector2(40, box.min.y - reach - 0.5f)}) {
        TestSupport::GLContext::Pixel const p = at(outside);
        EXPECT_TRUE(near(BACKDROP, p, tolerance)) << outside.x << ", " << outside.y << ": " << describe(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, FluidsPoolTest, testing::Values(1024u, 128u, 64u));

} // namespace
} // namespace FluidsTests
