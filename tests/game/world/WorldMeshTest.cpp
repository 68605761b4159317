// The terrain meshes: rectangles of whole cells, smoothing and outline strips,
// which blocks a change marks for rebuilding, and the rebuild after a change.
#include "WorldTestSupport.h"

#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/world/WorldTerrain.h"
#include "support/SolidTexture.h"

#include <cmath>

using namespace WorldTests;
using Varno::GridCell;
using Varno::World;
using Varno::WorldTerrain;

class WorldMeshTest : public WorldFixture {
protected:
    static void put(std::vector<std::string>& rows, int x0, int y0, int w, int h, char c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                rows[size_t(y)][size_t(x)] = c;
    }
    // A World that has its fill textures installed before the load, as the screens do.
    std::unique_ptr<World> loadWithTextures(std::string const& name, int textureCount)
    {
        std::unique_ptr<World> world(new World(0.8f, 90));
        for (int i = 0; i < textureCount; ++i)
            world->addMaterialTexture(TestSupport::SolidTexture::make(Tavrin::Color::White));
        world->loadLevel("/" + name + ".png", done.callback());
        return world;
    }
};

TEST_F(WorldMeshTest, Flags_AChangeNearABlockBorderMarksTheNeighbourToo)
{
    // 96 x 96: four block columns and rows; row 48 lies in the middle of block row 1.
    writeLevel("lv", filled(96, 96, '.'));
    auto world = load("lv");
    struct Row {
        int column;
        std::vector<int> blocks; // block columns flagged in block row 1
    };
    std::vector<Row> const rows = {{42, {0, 1}}, {43, {1}}, {54, {1, 2}}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.column);
        world->preUpdate(1.0f / 60.0f);
        world->clearCell(GridCell{row.column, 48});
        for (int by = 0; by < 4; ++by) {
            for (int bx = 0; bx < 4; ++bx) {
                bool const expected = by == 1 && std::find(row.blocks.begin(), row.blocks.end(), bx) != row.blocks.end();
                EXPECT_EQ(expected, world->getTerrain().isVisBlockFlagged(bx, by)) << bx << "," << by;
            }
        }
    }
    world->preUpdate(1.0f / 60.0f);
    EXPECT_FALSE(world->getTerrain().isVisBlockFlagged(1, 1));
}

TEST_F(WorldMeshTest, Fill_ASolidBlockIsOneRectangleWhateverTexturesAreInstalled)
{
    // Fewer than three fill textures must not stop the meshes.
    writeLevel("lv", filled(32, 32, 'd'));
    for (int textures : {0, 1, 3}) {
        SCOPED_TRACE(textures);
        auto world = loadWithTextures("lv", textures);
        EXPECT_EQ(6, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, false));
        EXPECT_EQ(0, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, true));
        EXPECT_EQ(0, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_ROCK, false));
    }
}

TEST_F(WorldMeshTest, Fill_AnLShapeSplitsIntoTwoRectanglesRightThenDown)
{
    // Dirt against ice has no edge, so its fill is rectangles only.
    std::vector<std::string> rows = filled(32, 32, 'i');
    put(rows, 0, 0, 10, 20, 'd');
    put(rows, 10, 10, 10, 10, 'd');
    writeLevel("lv", rows);
    auto world = loadWithTextures("lv", 3);
    std::vector<WorldTerrain::TerrainVert> fill;
    std::vector<WorldTerrain::TerrainVert> outline;
    world->getTerrain().createPolygonsForGrid(fill, outline, GridCell{0, 0}, GC::MATERIAL_DIRT);
    ASSERT_EQ(12u, fill.size());
    EXPECT_TRUE(outline.empty());
    // (left, top) twice, (left, bottom), (right, top), (right, bottom) twice.
    struct Corner {
        size_t index;
        float x, y;
    };
    std::vector<Corner> const corners = {{0, -12.8f, 12.8f}, {1, -12.8f, 12.8f}, {2, -12.8f, -3.2f},
                                         {3, -4.8f, 12.8f},  {4, -4.8f, -3.2f},  {5, -4.8f, -3.2f},
                                         {6, -4.8f, 4.8f},   {8, -4.8f, -3.2f},  {9, 3.2f, 4.8f},
                                         {11, 3.2f, -3.2f}};
    for (Corner const& c : corners) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(c.x, fill[c.index].x, 1e-4);
        EXPECT_NEAR(c.y, fill[c.index].y, 1e-4);
    }
    EXPECT_EQ(12, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, false));
}

TEST_F(WorldMeshTest, Outline_ADirtFloorGetsAStripAlongItsTopAndAStepAddsTriangles)
{
    std::vector<std::string> rows = filled(32, 20, '.');
    put(rows, 0, 12, 32, 8, 'd');
    writeLevel("flat", rows);
    put(rows, 16, 11, 16, 1, 'd');
    writeLevel("step", rows);
    auto flat = loadWithTextures("flat", 3);
    std::vector<WorldTerrain::TerrainVert> fill;
    std::vector<WorldTerrain::TerrainVert> outline;
    flat->getTerrain().createPolygonsForGrid(fill, outline, GridCell{0, 0}, GC::MATERIAL_DIRT);
    EXPECT_EQ(6u, fill.size());
    ASSERT_GE(outline.size(), 4u);
    // The surface is the top of row 12, at y = 8 - 12 x 0.8; the strip is 0.9 wide.
    float const surface = 8.0f - 12.0f * 0.8f;
    for (WorldTerrain::TerrainVert const& v : outline) {
        EXPECT_NEAR(surface, v.y, 0.45f + 1e-3f);
        EXPECT_FLOAT_EQ(0.5f, v.u1);
        EXPECT_EQ(140, v.r);
    }

    auto step = loadWithTextures("step", 3);
    std::vector<WorldTerrain::TerrainVert> stepFill;
    outline.clear();
    step->getTerrain().createPolygonsForGrid(stepFill, outline, GridCell{0, 0}, GC::MATERIAL_DIRT);
    // Two rectangles, then five vertices per smoothing triangle.
    ASSERT_GT(stepFill.size(), 12u);
    EXPECT_EQ(0u, (stepFill.size() - 12u) % 5u);
}

TEST_F(WorldMeshTest, Rebuild_AHoleGetsNewMeshesAndSegmentsInThePostUpdate)
{
    std::vector<std::string> rows = filled(96, 40, '.');
    put(rows, 0, 20, 96, 20, 'd');
    writeLevel("lv", rows);
    auto world = loadWithTextures("lv", 3);
    int const before = world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, false);
    world->preUpdate(1.0f / 60.0f);
    // A 3 x 3 hole in the surface of block 0.
    for (int y = 20; y < 23; ++y)
        for (int x = 14; x < 17; ++x)
            world->clearCell(GridCell{x, y});
    world->postUpdate(1.0f / 60.0f);
    EXPECT_NE(before, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, false));
    EXPECT_EQ(Varno::COLLISION_NONE, world->getMaterialInfo(15, 21)->collision);
    EXPECT_EQ(Varno::COLLISION_EDGE, world->getMaterialInfo(15, 23)->collision);
}

TEST_F(WorldMeshTest, Fill_AMeshLongerThanItsBufferKeepsItsCountAndDrawsCut)
{
    // Dirt and ice as a checkerboard: every dirt cell is its own rectangle.
    std::vector<std::string> rows = filled(32, 32, 'i');
    for (int y = 0; y < 32; ++y)
        for (int x = (y % 2); x < 32; x += 2)
            rows[size_t(y)][size_t(x)] = 'd';
    writeLevel("lv", rows);
    auto world = loadWithTextures("lv", 3);
    EXPECT_EQ(512 * 6, world->getTerrain().getMeshVertexCount(GridCell{0, 0}, GC::MATERIAL_DIRT, false));
    Tavrin::SpriteBatch batch;
    Vector2 centre(0, 0);
    Vector2 size(48, 27);
    Tavrin::SpriteBatch::setCameraProjectionMatrix(centre, size);
    world->draw(&batch, centre, size, World::DRAW_TERRAIN);
    batch.flush();
    EXPECT_EQ(0u, Tavrin::GraphicsGL::checkForError());
}
