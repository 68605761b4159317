// The sample level drawn headless as the in-game screen will draw it: fills and
// backdrops installed, fixed steps, then draw with every flag under the
// camera's projection; the frame is read back at each graphics quality. Then
// the level played: a cut down to the goal wins it, a cut through the plug loses it.
#include "WorldTestSupport.h"

#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/world/GameState.h"
#include "game/world/WorldTerrain.h"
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
        mSavedLevel = Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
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
        Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(mSavedLevel);
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        WorldFixture::TearDown();
    }

    Tavrin::SharedPtr<Tavrin::Texture> texture(std::string const& name)
    {
        return textures->getTexture("/Varno/Textures/" + name + ".pvr", Tavrin::SharedPtr<Tavrin::Callback>(),
                                    Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    }

    // As the in-game screen makes its World: fills and backdrops before the load.
    void makeWorld(bool withFills, std::string const& level = "/Varno/Levels/LP_ONE/first_drops.png")
    {
        world.reset(new World(0.8f, 90));
        if (withFills) {
            for (char const* name : {"materials_dirt", "materials_stone_small", "materials_ice"})
                world->addMaterialTexture(texture(name));
        }
        world->setBackgroundTextures(texture("materials_rock_backdrop"), texture("materials_rock_backdrop-bright"));
        world->loadLevel(level, done.callback());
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
    Vector2 mCameraSize = Vector2(96.0f * 16.0f / 9.0f, 96.0f);
    float mAccumulator = 0.0f;
    unsigned mSavedLevel = 0;
    Vector2 mSavedScreen;
};

class WorldDrawQualityTest : public WorldDrawTest, public testing::WithParamInterface<unsigned> {};

TEST_P(WorldDrawQualityTest, FirstDrops_DirtOnTheShelfWaterInTheBasinRockAround)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(GetParam());
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    ASSERT_EQ(1, done.count);
    for (int i = 0; i < 20; ++i) {
        frame();
        if (HasFatalFailure())
            return;
    }
    keepFrame("WorldDraw_first_drops_" + std::to_string(GetParam()) + ".png");
    // The middle of the shelf, rows 50 to 57.
    for (Vector2 const& p : {cell(96, 54), cell(106, 52), cell(126, 54)}) {
        Pixel const pixel = at(p);
        EXPECT_TRUE(looksLikeDirt(pixel)) << describe(pixel);
    }
    // Water settled on the shelf: under a particle near the basin floor.
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int checked = 0;
    for (int32_t i = 0; i <= water->getHighestIndex() && checked < 5; ++i) {
        Tavrin::FluidParticle const* particle = water->getParticle(i);
        if (!particle->alive || particle->pos.y > cell(0, 44).y || std::fabs(particle->pos.x) > 16.0f)
            continue;
        Pixel const pixel = at(particle->pos);
        EXPECT_TRUE(looksLikeWater(pixel)) << describe(pixel);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Rock is the stone fill: a grey.
    Pixel const rock = at(cell(36, 90));
    EXPECT_LT(std::abs(int(rock[0]) - int(rock[2])), 40) << describe(rock);
    EXPECT_FALSE(looksLikeDirt(rock)) << describe(rock);

}

// The level played through: a finger cuts the terrain, the water finds its
// way on, and the rules decide the level.
class WorldPlayTest : public WorldDrawTest, public testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        WorldDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(GetParam());
        makeWorld(true);
        ASSERT_TRUE(world->hasLevel());
        // The goal on the chamber floor, taking more than half of the water
        // (of 200 drops, some 13 rest in the deep end by the side wall).
        goal = new KindObject(Varno::InteractiveObject::OT_PORTAL, cell(106, 78) + Vector2(0.0f, -0.2f), "goal");
        goal->accepts = {GC::FLUID_TYPE_WATER};
        goal->need = 105;
        goal->tellsNeed = true;
        world->addObject(goal);
        world->getGameState()->init({goal}, {});
    }

    // A finger put down at the first point, moved through the others one
    // frame each, lifted at the last.
    void stroke(std::vector<Vector2> const& points)
    {
        world->handleTouchDown(1, points.front());
        frame();
        for (size_t i = 1; i < points.size() && !HasFatalFailure(); ++i) {
            world->handleTouchMoved(1, points[i], points[i - 1]);
            frame();
        }
        world->handleTouchUp(1, points.back());
        frame();
    }
    // Straight down from one point to the other in steps of half a cell.
    std::vector<Vector2> line(Vector2 const& from, Vector2 const& to) const
    {
        std::vector<Vector2> points;
        int const n = int(std::ceil((from - to).length() / 0.4f));
        for (int i = 0; i <= n; ++i)
            points.push_back(from + (to - from) * (float(i) / float(n)));
        return points;
    }
    void frames(int n)
    {
        for (int i = 0; i < n && !HasFatalFailure(); ++i)
            frame();
    }
    int liveWater() { return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(); }
    // A water particle below the given height, drawn as water.
    bool waterShownBelow(float y)
    {
        Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
        for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* particle = water->getParticle(i);
            if (particle->alive && particle->pos.y < y && looksLikeWater(at(particle->pos)))
                return true;
        }
        return false;
    }

    KindObject* goal = nullptr;
};

TEST_P(WorldPlayTest, FirstDrops_ACutDownThroughTheShelfFillsTheGoalAndWins)
{
    Varno::GameState* rules = world->getGameState();
    frames(60);
    if (HasFatalFailure())
        return;
    std::string const name = "WorldPlay_shelf_" + std::to_string(GetParam());
    keepFrame(name + "_before.png");
    for (int y = 50; y <= 57; ++y)
        EXPECT_TRUE(looksLikeDirt(at(cell(106, y)))) << "row " << y << " " << describe(at(cell(106, y)));
    EXPECT_FALSE(rules->isGameOver());

    stroke(line(cell(106, 48), cell(106, 58)));
    if (HasFatalFailure())
        return;
    keepFrame(name + "_cut.png");
    for (int y = 50; y <= 57; ++y)
        EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, 106, y)) << "row " << y;
    // The cut throws dirt crumbs that live up to a second; past them the cut shows no dirt.
    frames(61);
    if (HasFatalFailure())
        return;
    keepFrame(name + "_cut_settled.png");
    for (int y = 50; y <= 57; ++y)
        EXPECT_FALSE(looksLikeDirt(at(cell(106, y)))) << "row " << y << " " << describe(at(cell(106, y)));
    // Rock is no dirt: the finger left it.
    EXPECT_EQ(GC::MATERIAL_ROCK, material(*world, 106, 82));

    bool shownInTheChamber = false;
    for (int i = 0; i < 1200 && !rules->isGameWon() && !HasFatalFailure(); ++i) {
        frame();
        if (!shownInTheChamber && waterShownBelow(cell(106, 60).y)) {
            shownInTheChamber = true;
            keepFrame(name + "_chamber.png");
        }
        ASSERT_FALSE(rules->isGameOver()) << "frame " << i << ", reason " << rules->getLossReason();
    }
    keepFrame(name + "_won.png");
    EXPECT_TRUE(shownInTheChamber);
    EXPECT_TRUE(goal->isOn());
    EXPECT_GE(goal->arrived, goal->need);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
    EXPECT_EQ(Varno::GameState::LOSS_NONE, rules->getLossReason());
    frames(30);
    EXPECT_FALSE(rules->isGameOver());
}

TEST_P(WorldPlayTest, FirstDrops_ACutThroughThePlugLetsTheWaterOutAndLoses)
{
    Varno::GameState* rules = world->getGameState();
    frames(60);
    if (HasFatalFailure())
        return;
    std::string const name = "WorldPlay_plug_" + std::to_string(GetParam());
    Pixel const plug = at(cell(138, 46));
    EXPECT_TRUE(looksLikeDirt(plug)) << describe(plug);
    int const start = liveWater();

    // Right of the plug, so that the finger's reach keeps off the shelf's corner.
    Vector2 const right(0.4f, 0.0f);
    stroke(line(cell(139, 44) + right, cell(139, 49) + right + Vector2(0.0f, 0.4f)));
    if (HasFatalFailure())
        return;
    keepFrame(name + "_cut.png");
    for (int y = 44; y <= 49; ++y)
        for (int x = 136; x <= 139; ++x)
            EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, x, y)) << x << ", " << y;
    EXPECT_FALSE(looksLikeDirt(at(cell(138, 46)))) << describe(at(cell(138, 46)));
    // The shelf under the basin is whole, as is the deep end's floor and the
    // wall beside it, below the plug's cut.
    for (int y = 50; y <= 57; ++y)
        EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 124, y)) << "row " << y;
    for (int y = 54; y <= 57; ++y)
        EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 135, y)) << "row " << y;
    for (int x = 136; x <= 139; ++x)
        EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, x, 53)) << "column " << x;

    bool outOfTheBasin = false;
    for (int i = 0; i < 1800 && !rules->isGameOver() && !HasFatalFailure(); ++i) {
        frame();
        if (!outOfTheBasin && liveWater() < start) {
            outOfTheBasin = true;
            keepFrame(name + "_leaving.png");
        }
    }
    keepFrame(name + "_lost.png");
    EXPECT_TRUE(outOfTheBasin);
    // Lost as soon as the water left is too little for the goal, not once the last drop is gone.
    EXPECT_LT(liveWater(), goal->need - goal->arrived);
    EXPECT_GT(liveWater(), 0);
    EXPECT_EQ(0, goal->arrived);
    EXPECT_FALSE(goal->isOn());
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_FALSE(rules->isGameWon());
    EXPECT_EQ(Varno::GameState::LOSS_NO_FLUID, rules->getLossReason());
}

INSTANTIATE_TEST_SUITE_P(Qualities, WorldDrawQualityTest, testing::Values(1024u, 64u));
INSTANTIATE_TEST_SUITE_P(Qualities, WorldPlayTest, testing::Values(1024u, 64u));

TEST_F(WorldDrawTest, NoFills_NoTerrainIsDrawnAndTheRockTextureStaysClear)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(64);
    makeWorld(false);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    // The backdrop shows where the shelf is: the same dark picture as in the air.
    Pixel const shelf = at(cell(106, 54));
    EXPECT_FALSE(looksLikeDirt(shelf)) << describe(shelf);
    EXPECT_LT(int(shelf[0]), 120) << describe(shelf);
    ASSERT_FALSE(world->getTerrain().getRockRTT().isNull());
    EXPECT_TRUE(world->getTerrain().getRockRTT()->bind());
    Pixel const cleared = gl().readPixel(4, 4);
    world->getTerrain().getRockRTT()->unbind();
    EXPECT_EQ(0, cleared[0]);
    EXPECT_EQ(0, cleared[1]);
    EXPECT_EQ(0, cleared[2]);
}

// The dots are premultiplied, as the World blends them: where an algae dot's
// quad reaches past every dot's disc, the backdrop stays as it is; the middle
// of a dot is green.
TEST_F(WorldDrawTest, AlgaeDots_GreenInTheMiddleAndNothingAddedAtTheCornersOfTheirQuads)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(64);
    // A diagonal pair: the clean-up keeps it, where it takes a lone cell.
    std::vector<std::string> rows = filled(90, 60, '.');
    rows[30][45] = 'a';
    rows[31][46] = 'a';
    writeLevel("algae_pair", rows);
    world.reset(new World(0.8f, 90));
    world->setBackgroundTextures(texture("materials_rock_backdrop"), texture("materials_rock_backdrop-bright"));
    world->loadLevel("/algae_pair.png", done.callback());
    ASSERT_TRUE(world->hasLevel());
    ASSERT_EQ(2u, world->getAlgaeDots().size());
    frame();
    if (HasFatalFailure())
        return;
    int corners = 0;
    for (auto const& entry : world->getAlgaeDots()) {
        World::AlgaeDot const& dot = entry.second;
        Pixel const middle = at(dot.pos);
        EXPECT_GT(int(middle[1]), int(middle[0]) + 40) << describe(middle);
        float const c = std::cos(dot.angle);
        float const s = std::sin(dot.angle);
        for (Vector2 const& corner : {Vector2(1, 1), Vector2(-1, 1), Vector2(-1, -1), Vector2(1, -1)}) {
            Vector2 const local = corner * (0.45f * dot.size.x);
            Vector2 const p = dot.pos + Vector2(local.x * c - local.y * s, local.x * s + local.y * c);
            bool clear = true;
            for (auto const& other : world->getAlgaeDots())
                clear = clear && (p - other.second.pos).length() > 0.47f * other.second.size.x;
            if (!clear)
                continue;
            ++corners;
            Pixel const pixel = at(p);
            EXPECT_LE(int(pixel[1]), int(pixel[0]) + 10) << describe(pixel);
        }
    }
    EXPECT_GT(corners, 0);
}

TEST_F(WorldDrawTest, Flags_WithoutTheTerrainBitTheShelfShowsTheBackdrop)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(64);
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(looksLikeDirt(at(cell(106, 54))));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world->draw(&batch, mCameraPos, mCameraSize, 0);
    batch.flush();
    Pixel const shelf = at(cell(106, 54));
    EXPECT_FALSE(looksLikeDirt(shelf)) << describe(shelf);
}

// What a level draws as terrain must be terrain the World shows: a solid cell
// well inside its material looks different with the terrain bit than without
// it. Algae and coal are drawn as their dots, with or without the bit.
TEST_F(WorldDrawTest, ShippedLevels_EverySolidCellDrawnShowsTerrain)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(64);
    int const w = TestSupport::GLContext::WIDTH;
    int const h = TestSupport::GLContext::HEIGHT;
    std::vector<std::string> const levels = shippedLevelSources();
    ASSERT_FALSE(levels.empty());
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        done = DoneCounter();
        makeWorld(true, "/Varno/Levels/" + level + ".png");
        ASSERT_EQ(1, done.count);
        frame();
        if (HasFatalFailure())
            return;
        std::vector<uint8_t> const drawn = gl().readPixels(0, 0, w, h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world->draw(&batch, mCameraPos, mCameraSize, 0);
        batch.flush();
        std::vector<uint8_t> const bare = gl().readPixels(0, 0, w, h);
        Varno::Grid const* grid = world->getGrid();
        int unseen = 0;
        // Two cells in from any other material, clear of the edge strips between them.
        for (int y = 2; y + 2 < grid->getRows(); ++y) {
            for (int x = 2; x + 2 < grid->getColumns(); ++x) {
                int const m = material(*world, x, y);
                if (m == GC::MATERIAL_EMPTY || m == GC::MATERIAL_ALGAE || m == GC::MATERIAL_COAL)
                    continue;
                bool inside = true;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        inside = inside && material(*world, x + dx, y + dy) == m;
                if (!inside)
                    continue;
                Vector2 const p = cell(x, y);
                int const px = int(std::floor((p.x - (mCameraPos.x - mCameraSize.x / 2)) / mCameraSize.x * w));
                int const py = int(std::floor((p.y - (mCameraPos.y - mCameraSize.y / 2)) / mCameraSize.y * h));
                // The cell's middle 3 x 3 pixels: one texel of a fill may
                // happen to match the backdrop, a cell left undrawn matches it all.
                int difference = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        int const qx = std::min(std::max(px + ox, 0), w - 1);
                        int const qy = std::min(std::max(py + oy, 0), h - 1);
                        size_t const at = (size_t(qy) * w + size_t(qx)) * 4;
                        for (int c = 0; c < 3; ++c)
                            difference = std::max(difference, std::abs(int(drawn[at + c]) - int(bare[at + c])));
                    }
                }
                if (difference <= 24 && ++unseen <= 5)
                    ADD_FAILURE() << "cell " << x << ", " << y << " of material " << m << " shows the backdrop";
            }
        }
        EXPECT_EQ(0, unseen);
    }
}

TEST_F(WorldDrawTest, Recreate_AfterANewContextTheTerrainIsDrawnAgain)
{
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(64);
    makeWorld(true);
    ASSERT_TRUE(world->hasLevel());
    frame();
    if (HasFatalFailure())
        return;
    int const fill = world->getTerrain().getMeshVertexCount(Varno::GridCell{3, 1}, GC::MATERIAL_DIRT, false);
    ASSERT_GT(fill, 0);
    TestSupport::LogCapture log;
    world->recreateGraphicsContext();
    EXPECT_TRUE(log.contains("World::recreateGraphicsContext()"));
    EXPECT_EQ(fill, world->getTerrain().getMeshVertexCount(Varno::GridCell{3, 1}, GC::MATERIAL_DIRT, false));
    frame();
    if (HasFatalFailure())
        return;
    for (Vector2 const& p : {cell(96, 54), cell(126, 54)})
        EXPECT_TRUE(looksLikeDirt(at(p))) << describe(at(p));
    Pixel const rock = at(cell(36, 90));
    EXPECT_FALSE(looksLikeDirt(rock)) << describe(rock);
}
