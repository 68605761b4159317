// The terrain clean-up, the collision segments and particles against them.
#include "WorldTestSupport.h"

#include "game/world/GameState.h"
#include "game/world/WorldTerrain.h"

#include <cmath>

using namespace WorldTests;
using Varno::World;
using Varno::WorldTerrain;

// Loads small levels drawn as rows of characters and checks what the terrain clean-up leaves of
// their cells, where the collision segments lie, and how particles meet the ground and the level's
// edges. A level has to be written before it is loaded by name, and the clean-up has already run
// when the load returns. The particle fixture further down adds a ready dirt floor and places
// single particles with a chosen step, most of them then resolved directly, without a full world
// update. Rows count from the top and a cell is 0.8 wide, so a level of 20 by 10 cells spans x -8
// to 8 and y 4 down to -4.
class WorldTerrainTest : public WorldFixture {
protected:
    // Cells of material m, as "x,y" texts.
    static int count(World const& world, int m)
    {
        int n = 0;
        for (int y = 0; y < world.getGrid()->getRows(); ++y)
            for (int x = 0; x < world.getGrid()->getColumns(); ++x)
                n += material(world, x, y) == m ? 1 : 0;
        return n;
    }
    // Fills w by h cells from column x0, row y0. Nothing is clipped, so the rectangle must lie
    // inside the rows.
    static void put(std::vector<std::string>& rows, int x0, int y0, int w, int h, char c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                rows[size_t(y)][size_t(x)] = c;
    }
};

// Three algae cells go in and two come out: (12,6) and (13,7) touch at a corner, while (8,3) has
// no neighbour. The dots are built from what survives, so their number must match.
TEST_F(WorldTerrainTest, CleanUp_LoneCellsGoDiagonalAlgaeStay)
{
    std::vector<std::string> rows = filled(20, 12, '.');
    rows[3][3] = 'd';
    rows[3][8] = 'a';
    rows[6][12] = 'a';
    rows[7][13] = 'a';
    writeLevel("lv", rows);
    auto world = load("lv");
    EXPECT_EQ(0, count(*world, GC::MATERIAL_DIRT));
    EXPECT_EQ(2, count(*world, GC::MATERIAL_ALGAE));
    EXPECT_EQ(2u, world->getAlgaeDots().size());
}

// 10 x 10 is 100 cells; losing one at each corner leaves 96. The corners are at 6 and 6 + 10 - 1 =
// 15.
TEST_F(WorldTerrainTest, CleanUp_ASquareLosesItsCornersThenIsStable)
{
    std::vector<std::string> rows = filled(24, 24, '.');
    put(rows, 6, 6, 10, 10, 'd');
    writeLevel("lv", rows);
    auto world = load("lv");
    EXPECT_EQ(96, count(*world, GC::MATERIAL_DIRT));
    for (auto corner : {std::pair<int, int>{6, 6}, {15, 6}, {6, 15}, {15, 15}})
        EXPECT_EQ(0, material(*world, corner.first, corner.second));
    // A second pass over the cleaned grid must change nothing, or terrain would shrink with each
    // rebuild.
    world->getTerrain().rebuildPolygonsForGrid();
    EXPECT_EQ(96, count(*world, GC::MATERIAL_DIRT));
}

TEST_F(WorldTerrainTest, CleanUp_AnIsolatedTwoByTwoGoesAndAHoleBecomesThreeByThree)
{
    std::vector<std::string> rows = filled(24, 20, 'r');
    put(rows, 0, 0, 24, 3, '.');
    put(rows, 3, 5, 12, 12, 'd');
    // One empty cell inside the dirt block. It grows by one cell each way, to columns 7 to 9 and
    // rows 9 to 11, and (6,10) just beside it stays dirt.
    rows[10][8] = '.';
    put(rows, 18, 0, 6, 3, '.');
    writeLevel("lv", rows);
    std::vector<std::string> two = filled(12, 12, '.');
    put(two, 5, 5, 2, 2, 'd');
    writeLevel("two", two);
    auto world = load("lv");
    for (int y = 9; y <= 11; ++y)
        for (int x = 7; x <= 9; ++x)
            EXPECT_EQ(0, material(*world, x, y)) << x << "," << y;
    EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 6, 10));
    auto small = load("two");
    EXPECT_EQ(0, count(*small, GC::MATERIAL_DIRT));
}

TEST_F(WorldTerrainTest, CleanUp_AOneCellTunnelEndsThreeWideTwoAtItsBottom)
{
    std::vector<std::string> rows = filled(20, 20, 'd');
    put(rows, 0, 0, 20, 4, '.');
    put(rows, 0, 17, 20, 3, 'r');
    // The tunnel is column 10, rows 4 to 9, open to the air above.
    put(rows, 10, 4, 1, 6, '.');
    writeLevel("lv", rows);
    auto world = load("lv");
    for (int y = 4; y <= 9; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(0, material(*world, 9, y));
        EXPECT_EQ(0, material(*world, 10, y));
        // Row 9 is the tunnel's last: there it widens to the left but not to the right, so column
        // 11 keeps its dirt.
        EXPECT_EQ(y < 9 ? 0 : GC::MATERIAL_DIRT, material(*world, 11, y));
    }
    EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 10, 10));
}

// The direction decides how the ambiguous value 3 goes on: 2 forward, 1 backward. The values 0 and
// 15, with none or all of the four bits set, give 0.
TEST_F(WorldTerrainTest, Strips_StraightAndCornerCodes)
{
    EXPECT_EQ(2, WorldTerrain::_getEdgeTypeStraightAfterMe(3, WorldTerrain::MOVE_FORWARD));
    EXPECT_EQ(1, WorldTerrain::_getEdgeTypeStraightAfterMe(3, WorldTerrain::MOVE_BACKWARD));
    EXPECT_EQ(0, WorldTerrain::_getEdgeTypeStraightAfterMe(0, WorldTerrain::MOVE_FORWARD));
    EXPECT_EQ(0, WorldTerrain::_getEdgeTypeStraightAfterMe(15, WorldTerrain::MOVE_BACKWARD));
    std::vector<std::string> rows = filled(8, 8, '.');
    put(rows, 2, 2, 2, 2, 'r');
    rows[3][2] = 'r';
    writeLevel("lv", rows);
    World world(0.8f, 90);
    world.loadLevel("/lv.png", done.callback());
    EXPECT_EQ(0, world.getTerrain()._getGridContourValue(Varno::GridCell{6, 6}));
}

TEST_F(WorldTerrainTest, Segments_AFlatFloorFacesUpAndSolidBelowIsLinked)
{
    std::vector<std::string> rows = filled(20, 10, '.');
    put(rows, 0, 6, 20, 4, 'd');
    writeLevel("lv", rows);
    auto world = load("lv");
    World::MaterialInfo const* top = world->getMaterialInfo(8, 6);
    ASSERT_EQ(Varno::COLLISION_EDGE, top->collision);
    // Row 6 begins 6 * 0.8 = 4.8 below the top at y 4, hence -0.8.
    EXPECT_NEAR(-0.8f, top->segmentStart.y, 1e-4);
    EXPECT_NEAR(-0.8f, top->segmentEnd.y, 1e-4);
    EXPECT_LT(top->segmentStart.x, top->segmentEnd.x);
    EXPECT_EQ(GC::MATERIAL_DIRT, top->segmentMaterial);
    // Edge indices are column + row * columns, here 128. The link reaches one row below the
    // surface; row 8 already has none.
    EXPECT_EQ(8 + 6 * 20, world->getMaterialInfo(8, 7)->nearestEdgeIndex);
    EXPECT_EQ(-1, world->getMaterialInfo(8, 8)->nearestEdgeIndex);
    // x -50 is far left of the level, which starts at -8, yet the answer is the dirt found at that
    // height.
    EXPECT_EQ(GC::MATERIAL_DIRT, services(*world).getMaterialForPosition(Vector2(-50.0f, -2.0f)));
}

class WorldParticleTest : public WorldTerrainTest {
protected:
    void SetUp() override
    {
        WorldTerrainTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it has to be asked for
        // here before files are written.
        if (HasFatalFailure())
            return;
        std::vector<std::string> rows = filled(20, 10, '.');
        put(rows, 0, 6, 20, 4, 'd');
        writeLevel("lv", rows);
        writeLevel("bonus", rows, "<Objects><Properties><Property name='BonusLevel' value='1'/></Properties></Objects>");
    }
    // Speed is held as position minus old position, so the step is what the particle moves per
    // update.
    Tavrin::FluidParticle* add(World& world, int type, Vector2 const& pos, Vector2 const& step)
    {
        int const i = world.getFluids()->addParticle(type, 1.0f, pos, pos - step, 0.0f);
        Tavrin::FluidParticle* p = world.getFluids()->getParticlesForFluid(type)->getParticle(i);
        // The trail is where a particle stuck in solid ground is put back to, so it gets a known
        // point.
        for (auto& t : p->trail)
            t = pos - step;
        return p;
    }
};

// The floor is at -0.8 and the radius 0.1, so both end at -0.7. The falling one keeps its sideways
// 0.05, and its -0.2 turns into 0.2 / 5 = 0.04 upward.
TEST_F(WorldParticleTest, Terrain_AtTheRadiusNotMovedIntoItBouncesAtAFifth)
{
    auto world = load("lv");
    Tavrin::FluidParticle* resting = add(*world, 1, Vector2(0.3f, -0.8f + 0.1f), Vector2(0, 0));
    Tavrin::FluidParticle* falling = add(*world, 1, Vector2(2.3f, -0.85f), Vector2(0.05f, -0.2f));
    world->_resolveParticleCollisions();
    EXPECT_NEAR(-0.7f, resting->pos.y, 1e-5);
    EXPECT_NEAR(-0.7f, falling->pos.y, 1e-5);
    EXPECT_NEAR(0.05f, falling->pos.x - falling->oldPos.x, 1e-5);
    EXPECT_NEAR(0.04f, falling->pos.y - falling->oldPos.y, 1e-5);
}

TEST_F(WorldParticleTest, Terrain_InsideSolidGoesBackToAFreeTrailPoint)
{
    auto world = load("lv");
    // y -2.5 is in row 8, too deep for a linked edge. The old position and trail are at -2.5 + 3.0
    // = 0.5, in open air; the particle returns there with no speed left.
    Tavrin::FluidParticle* p = add(*world, 1, Vector2(0.3f, -2.5f), Vector2(0, -3.0f));
    world->_resolveParticleCollisions();
    EXPECT_NEAR(0.5f, p->pos.y, 1e-5);
    EXPECT_EQ(p->pos, p->oldPos);
}

// Water above the level and steam below it come back in; thrown farther than
// 24 units past the particle ceiling (water) or the bottom (steam), they never
// would for many seconds, and are given up. The level spans y -4 to 4.
TEST_F(WorldParticleTest, Edges_FluidStrayingFarOutsideIsGivenUpWhatStaysNearComesBack)
{
    struct Row {
        char const* name;
        int type;
        Vector2 pos;
        float screenTop;
        bool kept;
    };
    // Comparisons with NaN are false, so a plain "farther than" test would keep such a particle
    // for good.
    float const nan = std::nanf("");
    std::vector<Row> const rows = {
        {"water over the top", 1, Vector2(0.0f, 27.5f), 0.0f, true},
        {"water far over the top", 1, Vector2(0.0f, 28.5f), 0.0f, false},
        {"water far over the top, under a high screen", 1, Vector2(0.0f, 28.5f), 10.0f, true},
        {"water far over a high screen", 1, Vector2(0.0f, 34.5f), 10.0f, false},
        {"ooze far over the top", 2, Vector2(0.0f, 28.5f), 0.0f, false},
        {"steam under the bottom", 0, Vector2(0.0f, -27.5f), 0.0f, true},
        {"steam far under the bottom", 0, Vector2(0.0f, -28.5f), 0.0f, false},
        {"water at no number", 1, Vector2(nan, 0.0f), 0.0f, false},
        {"steam at no number", 0, Vector2(0.0f, nan), 0.0f, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto world = load("lv");
        // The ceiling is the higher of the level's top and the screen's: 4 + 24 = 28 with a screen
        // top of 0, 10 + 24 = 34 with 10. Steam's limit is -4 - 24 = -28.
        world->setShowTopEdge(false, row.screenTop);
        add(*world, row.type, row.pos, Vector2(0, 0));
        world->_resolveParticleCollisions();
        EXPECT_EQ(row.kept ? 1 : 0, world->getFluids()->getParticlesForFluid(row.type)->getLiveCount());
    }
}

// Shot straight up out of an open level, a drop is gone once it is 24 units
// over the top, and the rules count it gone: with no water left, the level is lost.
TEST_F(WorldParticleTest, Edges_ADropShotOutOfTheTopIsGoneAndTheRulesCountIt)
{
    auto world = load("lv");
    auto* goal = new KindObject(Varno::InteractiveObject::OT_PORTAL, Vector2(6.0f, -2.0f), "goal");
    goal->accepts = {GC::FLUID_TYPE_WATER};
    // The goal is needed twice: in the world as an object, and in the rules as what the water must
    // still reach. The drop starts at x -6, well clear of it.
    world->addObject(goal);
    world->getGameState()->init({goal}, {});
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    // 1.5 units a step: 90 units a second, upward.
    add(*world, GC::FLUID_TYPE_WATER, Vector2(-6.0f, 3.0f), Vector2(0.0f, 1.5f));
    float highest = 0.0f;
    int steps = 0;
    // Particle 0 may be read only while one is alive; the cap of 120 ends the loop if the drop
    // never goes.
    for (; steps < 120 && water->getLiveCount() > 0; ++steps) {
        highest = std::max(highest, water->getParticle(0)->pos.y);
        world->update(1.0f / 60.0f);
    }
    EXPECT_EQ(0, water->getLiveCount());
    // From y 3 to 28 is 25 units, about 17 steps at 1.5; the rest allows for slowing down.
    EXPECT_LT(steps, 30);
    EXPECT_GT(highest, 20.0f);
    // The height is taken before each update, so at most one step past the limit can be seen.
    EXPECT_LT(highest, 28.0f + 1.5f);
    EXPECT_TRUE(world->getGameState()->isGameOver());
    EXPECT_EQ(Varno::GameState::LOSS_NO_FLUID, world->getGameState()->getLossReason());
}

TEST_F(WorldParticleTest, Edges_RightSideRemovesSteamBelowStaysUnlessBonus)
{
    auto world = load("lv");
    // Lets the side exit time grow first, so that the zero below shows a reset by the leaving
    // water.
    world->update(1.0f / 60.0f);
    EXPECT_GT(world->getStats().sideExitTime, 0.0f);
    add(*world, 1, Vector2(8.5f, 2.0f), Vector2(0, 0));
    add(*world, 0, Vector2(0.0f, -4.5f), Vector2(0, 0));
    world->_resolveParticleCollisions();
    EXPECT_EQ(0.0f, world->getStats().sideExitTime);
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(1)->getLiveCount());
    EXPECT_EQ(1, world->getFluids()->getParticlesForFluid(0)->getLiveCount());
    // Same layout and same steam position; the BonusLevel property alone makes the difference.
    auto bonus = load("bonus");
    add(*bonus, 0, Vector2(0.0f, -4.5f), Vector2(0, 0));
    bonus->_resolveParticleCollisions();
    EXPECT_EQ(0, bonus->getFluids()->getParticlesForFluid(0)->getLiveCount());
}
