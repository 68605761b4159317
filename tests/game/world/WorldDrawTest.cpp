// The sample level drawn headless as the in-game screen will draw it: fills and
// backdrops installed, fixed steps, then draw with every flag under the
// camera's projection; the frame is read back at each graphics quality.
#include "WorldTestSupport.h"

#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/LogCapture.h"
#include "support/SolidTexture.h"

#include <cmath>
#include <filesystem>

using namespace WorldTests;
using Varno::World;

namespace {

typedef TestSupport::GLContext::Pixel Pixel;

std::string describe(Pixel const& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

} // namespace

class WorldDrawTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        namespace fs = std::filesystem;
        fs::path const built = fs::path(VARNO_CONTENT_BUILD_DIR) / "Varno";
        fs::path const here = fs::path(content.path()) / "Varno";
        fs::create_directories(here / "Data");
        for (char const* folder : {"Textures", "Curves", "Levels"})
            fs::copy(built / folder, here / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(built / "Data/textureSettings.xml", here / "Data/textureSettings.xml",
                      fs::copy_options::overwrite_existing);
        textures->loadTextureSettings("/Varno/Data/textureSettings.xml");
        mSavedLevel = Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = TestSupport::SolidTexture::make(Tavrin::Color::White);
    }
    void TearDown() override
    {
        world.reset();
        for (GC::FluidDescription& row : GC::FluidDescriptions)
            row.colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
        Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = mSavedLevel;
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        WorldFixture::TearDown();
    }

    Tavrin::SharedPtr<Tavrin::Texture> texture(std::string const& name)
    {
        return textures->getTexture("/Varno/Textures/" + name + ".pvr", Tavrin::SharedPtr<Tavrin::Callback>(),
                                    Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    }

    // As the in-game screen makes its World: fills and backdrops before the load.
    void makeWorld(bool withFills)
    {
        world.reset(new World(0.8f, 90));
        if (withFills) {
            for (char const* name : {"materials_dirt", "materials_stone_small", "materials_ice"})
                world->addMaterialTexture(texture(name));
        }
        world->setBackgroundTextures(texture("materials_rock_backdrop"), texture("materials_rock_backdrop-bright"));
        world->loadLevel("/Varno/Levels/LP_ONE/first_drops.png", done.callback());
    }

    // One frame of the screen: steps from an accumulator, then the drawing.
    void frame()
    {
        float const dt = 1.0f / 60.0f;
        mAccumulator += 1.5f * dt;
        world->preUpdate(dt);
        while (mAccumulator >= dt) {
            world->update(dt);
            mAccumulator -= dt;
        }
        world->postUpdate(dt);
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(mCameraPos, mCameraSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world->draw(&batch, mCameraPos, mCameraSize, World::DRAW_TERRAIN | World::DRAW_FLUIDS | World::DRAW_OBJECTS);
        batch.flush();
        ASSERT_EQ(0u, Tavrin::GraphicsGL::checkForError());
    }

    // The frame as a picture in the working folder, to look at when a check fails.
    void keepFrame(std::string const& name)
    {
        int const w = TestSupport::GLContext::WIDTH;
        int const h = TestSupport::GLContext::HEIGHT;
        std::vector<uint8_t> const rows = gl().readPixels(0, 0, w, h);
        std::vector<uint8_t> picture(rows.size());
        for (int y = 0; y < h; ++y)
            std::copy(rows.begin() + size_t(y) * w * 4, rows.begin() + size_t(y + 1) * w * 4,
                      picture.begin() + size_t(h - 1 - y) * w * 4);
        Ovtv::PngWriter::save(name, w, h, picture.data());
    }

    Pixel at(Vector2 const& p)
    {
        float const x = (p.x - (mCameraPos.x - mCameraSize.x / 2)) / mCameraSize.x * TestSupport::GLContext::WIDTH;
        float const y = (p.y - (mCameraPos.y - mCameraSize.y / 2)) / mCameraSize.y * TestSupport::GLContext::HEIGHT;
        return gl().readPixel(int(std::floor(x)), int(std::floor(y)));
    }
    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    // The texture's own browns, whatever the noise: red over green over blue.
    static bool looksLikeDirt(Pixel const& p) { return p[0] > p[1] && p[1] > p[2] && p[0] > p[2] + 40; }
    static bool looksLikeWater(Pixel const& p) { return p[2] > p[0] + 40 && p[1] > p[0] + 40; }

    std::unique_ptr<World> world;
    Tavrin::SpriteBatch batch;
    Vector2 mCameraPos = Vector2(0, 0);
    Vector2 mCameraSize = Vector2(48.0f * 16.0f / 9.0f, 48.0f);
    float mAccumulator = 0.0f;
    unsigned mSavedLevel = 0;
    Vector2 mSavedScreen;
};

class WorldDrawQualityTest : public WorldDrawTest, public testing::WithParamInterface<unsigned> {};

TEST_P(WorldDrawQualityTest, FirstDrops_DirtOnTheShelfWaterInTheBasinRockAround)
{
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = GetParam();
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    ASSERT_EQ(1, done.count);
    for (int i = 0; i < 20; ++i) {
        frame();
        if (HasFatalFailure())
            return;
    }
    keepFrame("WorldDraw_first_drops_" + std::to_string(GetParam()) + ".png");
    // The middle of the shelf, rows 25 to 28.
    for (Vector2 const& p : {cell(40, 27), cell(45, 26), cell(55, 27)}) {
        Pixel const pixel = at(p);
        EXPECT_TRUE(looksLikeDirt(pixel)) << describe(pixel);
    }
    // Water settled on the shelf: under a particle near the basin floor.
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int checked = 0;
    for (int32_t i = 0; i <= water->getHighestIndex() && checked < 5; ++i) {
        Tavrin::FluidParticle const* particle = water->getParticle(i);
        if (!particle->alive || particle->pos.y > cell(0, 22).y || std::fabs(particle->pos.x) > 8.0f)
            continue;
        Pixel const pixel = at(particle->pos);
        EXPECT_TRUE(looksLikeWater(pixel)) << describe(pixel);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Rock is the stone fill: a grey.
    Pixel const rock = at(cell(10, 45));
    EXPECT_LT(std::abs(int(rock[0]) - int(rock[2])), 40) << describe(rock);
    EXPECT_FALSE(looksLikeDirt(rock)) << describe(rock);

    // The dig down through the shelf, and the water reaching the chamber,
    // continue this run once the finger digs.
}

INSTANTIATE_TEST_SUITE_P(Qualities, WorldDrawQualityTest, testing::Values(1024u, 64u));

TEST_F(WorldDrawTest, NoFills_NoTerrainIsDrawnAndTheRockTextureStaysClear)
{
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = 64;
    makeWorld(false);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    // The backdrop shows where the shelf is: the same dark picture as in the air.
    Pixel const shelf = at(cell(45, 27));
    EXPECT_FALSE(looksLikeDirt(shelf)) << describe(shelf);
    EXPECT_LT(int(shelf[0]), 120) << describe(shelf);
    ASSERT_FALSE(world->getRockRTT().isNull());
    EXPECT_TRUE(world->getRockRTT()->bind());
    Pixel const cleared = gl().readPixel(4, 4);
    world->getRockRTT()->unbind();
    EXPECT_EQ(0, cleared[0]);
    EXPECT_EQ(0, cleared[1]);
    EXPECT_EQ(0, cleared[2]);
}

TEST_F(WorldDrawTest, Flags_WithoutTheTerrainBitTheShelfShowsTheBackdrop)
{
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = 64;
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(looksLikeDirt(at(cell(45, 27))));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world->draw(&batch, mCameraPos, mCameraSize, 0);
    batch.flush();
    Pixel const shelf = at(cell(45, 27));
    EXPECT_FALSE(looksLikeDirt(shelf)) << describe(shelf);
}

TEST_F(WorldDrawTest, Recreate_AfterANewContextTheTerrainIsDrawnAgain)
{
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = 64;
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    int const fill = world->getMeshVertexCount(Varno::GridCell{1, 0}, GC::MATERIAL_DIRT, false);
    TestSupport::LogCapture log;
    world->recreateGraphicsContext();
    EXPECT_TRUE(log.contains("World::recreateGraphicsContext()"));
    EXPECT_EQ(fill, world->getMeshVertexCount(Varno::GridCell{1, 0}, GC::MATERIAL_DIRT, false));
    frame();
    if (HasFatalFailure())
        return;
    for (Vector2 const& p : {cell(40, 27), cell(55, 27)})
        EXPECT_TRUE(looksLikeDirt(at(p))) << describe(at(p));
    Pixel const rock = at(cell(10, 45));
    EXPECT_FALSE(looksLikeDirt(rock)) << describe(rock);
}
