// The end of a level load: effect sets, particle textures, curves, the rock
// render texture and the meshes, then the caller's callback once.
#include "WorldTestSupport.h"

#include "engine/core/CurveManager.h"
#include "game/world/WorldTerrain.h"
#include "support/LogCapture.h"

#include <algorithm>

using namespace WorldTests;
using Varno::World;

// Checks what a finished load leaves behind, mostly through the World's stats. The curve cache is
// shared by the whole process, so it is emptied before the base class tears down.
class WorldLoadDoneTest : public WorldFixture {
protected:
    void TearDown() override
    {
        // Curves are cached by name; the next test writes its own.
        Tavrin::CurveManager::getInstancePtr()->optimize();
        WorldFixture::TearDown();
    }
};

TEST_F(WorldLoadDoneTest, Done_OnceWithEffectsTexturesAndColoursAndTouchesDropped)
{
    writeLevel("lv", filled(90, 60, '.'));
    World world(0.8f, 90);
    // These touches come before there is a level; the load has to empty the queue rather than play
    // them into the new level.
    world.handleTouchDown(1, Vector2(0, 0));
    world.handleTouchMoved(1, Vector2(1, 0), Vector2(0, 0));
    world.loadLevel("/lv.png", done.callback());
    // The count is read straight after loadLevel, so the callback has to have run before that call
    // returns.
    EXPECT_EQ(1, done.count);
    EXPECT_EQ(0, world.getStats().pendingLoads);
    EXPECT_EQ(0u, world.getStats().touchQueueLength);
    ASSERT_EQ(size_t(World::NUM_PARTICLE_TEXTURES), world.getStats().particleTextures.size());
    // A named copy keeps the list in existence for the whole loop.
    Varno::WorldStats const stats = world.getStats();
    for (auto const& texture : stats.particleTextures)
        EXPECT_FALSE(texture.isNull());
    ASSERT_EQ(3u, world.getStats().coalColors.size());
    EXPECT_EQ(Tavrin::Color(255, 218, 148, 255), world.getStats().coalColors[0]);
    EXPECT_EQ(Tavrin::Color(150, 10, 0, 255), world.getStats().coalColors[2]);
    EXPECT_EQ(std::vector<int>{GC::MATERIAL_DIRT}, world.getStats().diggableMaterials);
    ASSERT_NE(nullptr, world.getStats().effectParticles);
    ASSERT_NE(nullptr, world.getStats().topParticles);
    ASSERT_FALSE(world.getTerrain().getRockRTT().isNull());
    EXPECT_EQ(Vector2(512, 256), world.getTerrain().getRockRTT()->getContentSize());

    // A second level on the same World keeps the same lists.
    world.loadLevel("/lv.png", done.callback());
    // The counter runs on from the first load. A reload that appended to its lists would show here
    // as 6 coal colours instead of 3.
    EXPECT_EQ(2, done.count);
    EXPECT_EQ(size_t(World::NUM_PARTICLE_TEXTURES), world.getStats().particleTextures.size());
    EXPECT_EQ(3u, world.getStats().coalColors.size());
}

TEST_F(WorldLoadDoneTest, Textures_TheListRunsInItsOrderAndMissingFilesGiveThePlaceholder)
{
    writeLevel("lv", filled(8, 8, '.'));
    TestSupport::LogCapture log;
    auto world = load("lv");
    // Each pair ties an index to a file. Entries 0 and 12 mark both ends of the 13 dig textures,
    // so the rock ones start at 13; part_smoke_white.png stands in the list twice, at 36 and 62.
    std::vector<std::pair<size_t, std::string>> const names = {
        {0, "part_dig_1.png"},       {12, "part_dig_13.png"},     {13, "part_rock_1.png"},
        {32, "part_exit.png"},       {36, "part_smoke_white.png"}, {50, "obj_pulse.png"},
        {62, "part_smoke_white.png"}, {67, "part_hot_bubble_2.png"}, {70, "part_sparkle_3.png"}};
    for (auto const& row : names) {
        SCOPED_TRACE(row.first);
        // A texture whose file is missing still reports the path that was asked for, which is how
        // the order can be checked without the pictures.
        EXPECT_EQ("/Varno/Textures/" + row.second, world->getStats().particleTextures[row.first]->getFileName());
    }
    EXPECT_TRUE(log.contains("part_dig_1.png' not found"));
    // Indices past the list, up to 78, stand for textures of the list.
    Varno::WorldStats const stats = world->getStats();
    ASSERT_EQ(size_t(79), stats.effectTextures.size());
    for (size_t index = 71; index <= 78; ++index) {
        SCOPED_TRACE(index);
        Tavrin::Texture const* standIn = stats.effectTextures[index].get();
        ASSERT_NE(nullptr, standIn);
        EXPECT_TRUE(std::any_of(stats.particleTextures.begin(), stats.particleTextures.end(),
                                [&](auto const& texture) { return texture.get() == standIn; }));
    }
    EXPECT_EQ(stats.particleTextures[5].get(), stats.effectTextures[5].get());
}

TEST_F(WorldLoadDoneTest, Curves_TheRockingCurveRepeatsAndAMissingOneIsThePlaceholder)
{
    writeLevel("lv", filled(8, 8, '.'));
    {
        TestSupport::LogCapture log;
        auto world = load("lv");
        ASSERT_FALSE(world->getStats().algaeRockingCurve.isNull());
        // The placeholder is a curve whose keys span nothing, not a null pointer.
        EXPECT_EQ(Vector2(0, 0), world->getStats().algaeRockingCurve->getMinMaxKeyPosition());
        EXPECT_TRUE(log.contains("rocking_curve.xml"));
        EXPECT_EQ(1, done.count);
    }
    // The first World has gone with its block. Dropping the cached placeholder makes the next load
    // read the file written below.
    Tavrin::CurveManager::getInstancePtr()->optimize();
    writeText("/Varno/Curves/rocking_curve.xml", "<Curve type=\"linear\"><Keys><Key position=\"0\" value=\"0\"/>"
                                                 "<Key position=\"1\" value=\"1\"/></Keys></Curve>");
    auto world = load("lv");
    Tavrin::SharedPtr<Tavrin::Curve> const rocking = world->getStats().algaeRockingCurve;
    EXPECT_NEAR(0.25f, rocking->evaluate(0.25f), 1e-4);
    // Position 1.25 lies past the last key and wraps to 0.25; a curve that held its end value
    // would give 1.
    EXPECT_NEAR(0.25f, rocking->evaluate(1.25f), 1e-4);
}
