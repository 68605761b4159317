// The finger's dig, explosions with their push on fluid and their reach on
// level objects, and the shape fill and patch search they rest on.
#include "WorldTestSupport.h"

#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/Collectible.h"
#include "game/app/GameSettings.h"
#include "game/world/GameState.h"
#include "support/ChannelTableScope.h"
#include "support/MediaCallLog.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace WorldTests;
using Varno::GridCell;
using Varno::World;

namespace {

GridCell cellOf(World const& world, Vector2 const& pos) { return world.getGrid()->getCellForPos(pos); }

// A looping sound the World keeps as its dig loop.
Tavrin::SharedPtr<Tavrin::SoundEffectInstance> digLoop()
{
    // A loop is fed in chunks: it must hold at least two.
    uint32_t const size = 2 * Tavrin::SOUND_CHUNK_BYTES;
    char* data = new char[size];
    std::memset(data, 0, size);
    Tavrin::SharedPtr<Tavrin::SoundResource> resource(new Tavrin::SoundResource(data, size, true));
    return Tavrin::SharedPtr<Tavrin::SoundEffectInstance>(
        new Tavrin::SoundEffectInstance(resource, Tavrin::SoundEffectInstance::CGT_EFFECTS, 1.0f, "", true));
}

} // namespace

// Adds a channel table to the World fixture. The table is set up after the base and taken down
// before it, so it exists only while the base fixture is in place.
class WorldDigTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        channels.reset(new TestSupport::ChannelTableScope);
    }
    void TearDown() override
    {
        channels.reset();
        WorldFixture::TearDown();
    }
    std::unique_ptr<TestSupport::ChannelTableScope> channels;
    // Cells of a material whose centres lie within r of p, and of it outside.
    void expectDisc(World const& world, Vector2 const& p, float r, int inside, int outside)
    {
        // Goes over the whole grid, so it catches cells dug too far out as well as cells missed
        // inside the disc.
        for (int y = 0; y < world.getGrid()->getRows(); ++y) {
            for (int x = 0; x < world.getGrid()->getColumns(); ++x) {
                GridCell c;
                c.x = x;
                c.y = y;
                Vector2 const d = world.getGrid()->getCellPos(c) - p;
                // Squares are compared, which saves the root. The test is strict: a cell whose
                // centre is exactly r away counts as outside, so with r = 2 a centre 2 cells
                // straight to the side is left alone if cells are 1 wide.
                int const expected = d.x * d.x + d.y * d.y < r * r ? inside : outside;
                // Fatal, so a wrong radius is reported once with its cell and not for each of up
                // to 1200 cells.
                ASSERT_EQ(expected, material(world, x, y)) << x << "," << y;
            }
        }
    }
};

TEST_F(WorldDigTest, Tap_DigsADiscOfTheTouchRadiusBiggerInABonusLevel)
{
    struct Row {
        char const* xml;
        float radius;
    };
    // The same tap on the same dirt; only the BonusLevel property differs, and with it the radius
    // expected.
    std::vector<Row> const rows = {
        {"", GC::TOUCH_RADIUS},
        {"<Objects><Properties><Property name=\"BonusLevel\" value=\"1\"/></Properties></Objects>",
         GC::TOUCH_RADIUS_BONUS},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.radius);
        writeLevel("dirt", filled(40, 30, 'd'), row.xml);
        std::unique_ptr<World> world = load("dirt");
        // The tap is moved to the centre of a cell, so the disc lies evenly on the grid. The
        // origin is on the line between columns 19 and 20, and the offset of 0.1 settles which
        // cell is taken.
        Vector2 const p = world->getGrid()->getCellPos(cellOf(*world, Vector2(0.1f, 0.1f)));
        tap(*world, p);
        expectDisc(*world, p, row.radius, GC::MATERIAL_EMPTY, GC::MATERIAL_DIRT);
        EXPECT_EQ(1, world->getStats().cutCount);
    }
}

TEST_F(WorldDigTest, Tap_PlaysOneSoundOfGroupZeroOnlyWhenDirtWent)
{
    content.write("Varno/Audio/dig.raw", std::string(32, '\1'));
    // Group 0 must hold a sound before the first tap, or there would be nothing to play and the
    // log would stay empty.
    Tavrin::SoundManager::getInstancePtr()->addSound(0, "/Varno/Audio/dig.raw", false, 1.0f, true, false, false);
    // The level is built in place: columns 0 to 19 are dirt and columns 20 to 39 rock, so a tap
    // left of the middle digs and a tap right of it does not.
    writeLevel("half", [] {
        std::vector<std::string> rows = filled(40, 30, 'r');
        for (int y = 0; y < 30; ++y)
            rows[size_t(y)].replace(0, 20, std::string(20, 'd'));
        return rows;
    }());
    std::unique_ptr<World> world = load("half");
    TestSupport::MediaCallLog log;
    tap(*world, Vector2(-8.0f, 0.0f));
    EXPECT_EQ(1u, log.named("PlayBuffer").size());
    // The log keeps counting from the first tap, so a total that is still 1 means that the tap on
    // rock played nothing.
    tap(*world, Vector2(8.0f, 0.0f));
    EXPECT_EQ(1u, log.named("PlayBuffer").size());
}

TEST_F(WorldDigTest, Drag_RunsTheDigLoopAndPausesItOnAStrokeRemovingNothing)
{
    // The top ten rows are air over dirt, so one finger can go from a stroke that digs to one that
    // does not, and back.
    std::vector<std::string> rows = filled(40, 30, 'd');
    for (int y = 0; y < 10; ++y)
        rows[size_t(y)] = std::string(40, '.');
    writeLevel("shelf", rows);
    std::unique_ptr<World> world = load("shelf");
    TestSupport::MediaCallLog log;
    // Hands the World its dig loop through the report that takes loaded sounds, so no file has to
    // be loaded. The record keeps a shared pointer to the instance, which keeps the raw pointer
    // below good to the end of the test.
    Tavrin::SoundManager::SoundEffectInstanceLoadedParameters arrived{1, 0, digLoop(), Tavrin::PropertyList()};
    services(*world).getReports()->_gotOtherSE(arrived);
    Tavrin::SoundEffectInstance* loop = arrived.instance.get();

    world->handleTouchDown(1, Vector2(-10.0f, -5.0f));
    world->handleTouchMoved(1, Vector2(-8.0f, -5.0f), Vector2(-10.0f, -5.0f));
    // Touches are only queued when they arrive; preUpdate works through them and then starts or
    // pauses the loop, so each state is read after one.
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(Tavrin::SoundEffectInstance::STATE_PLAYING, loop->getState());
    // Up in the air the stroke removes nothing.
    world->handleTouchMoved(1, Vector2(-8.0f, 10.0f), Vector2(-8.0f, 9.0f));
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(Tavrin::SoundEffectInstance::STATE_PAUSED, loop->getState());
    // Back in the dirt with the finger still down: the loop was paused, not dropped, and plays on.
    world->handleTouchMoved(1, Vector2(4.0f, -5.0f), Vector2(2.0f, -5.0f));
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(Tavrin::SoundEffectInstance::STATE_PLAYING, loop->getState());
    world->handleTouchUp(1, Vector2(4.0f, -5.0f));
    // Lifting the finger pauses the loop too, though the last stroke did remove dirt.
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(Tavrin::SoundEffectInstance::STATE_PAUSED, loop->getState());
    // The whole stroke is cleared, capsule-shaped, between its points.
    GridCell const mid = cellOf(*world, Vector2(-9.0f, -5.0f));
    EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, mid.x, mid.y));
}

// A band of each material, eight cells wide, the full height of the level.
class WorldMaterialsTest : public WorldDigTest {
protected:
    void SetUp() override
    {
        WorldDigTest::SetUp();
        // Each of the 30 rows gets eight cells for each of the six keys, 48 columns in all.
        std::vector<std::string> rows(30);
        for (std::string& row : rows) {
            for (char c : std::string(keys))
                row += std::string(8, c);
        }
        writeLevel("bands", rows);
        world = load("bands");
    }
    // Centre of the band of one material.
    Vector2 band(char key) const
    {
        // The index of the key times eight is the first column of its band, and four more is about
        // its middle: 'a' has index 2, so column 2 x 8 + 4 = 20 in the band from 16 to 23. The key
        // must be one of those in keys.
        GridCell c;
        c.x = int(std::string(keys).find(key)) * 8 + 4;
        c.y = 15;
        return world->getGrid()->getCellPos(c);
    }
    int at(Vector2 const& p) const { return services(*world).getMaterialForPosition(p); }

    // The order sets where each band lies. SetUp and band both read this one string, so the level
    // and the lookup cannot drift apart.
    char const* keys = "draics";
    std::unique_ptr<World> world;
};

TEST_F(WorldMaterialsTest, Finger_RemovesOnlyDirt)
{
    struct Row {
        char key;
        int after;
    };
    for (Row const& row : std::vector<Row>{{'d', GC::MATERIAL_EMPTY},
                                           {'r', GC::MATERIAL_ROCK},
                                           {'i', GC::MATERIAL_ICE},
                                           {'a', GC::MATERIAL_ALGAE},
                                           {'c', GC::MATERIAL_COAL}}) {
        SCOPED_TRACE(row.key);
        tap(*world, band(row.key));
        // After the tap, a second touch strokes four units down through the same band, so both
        // ways of digging are tried on each material. The stroke takes effect only in the
        // preUpdate below.
        world->handleTouchDown(2, band(row.key) + Vector2(0, 2));
        world->handleTouchMoved(2, band(row.key) + Vector2(0, -2), band(row.key) + Vector2(0, 2));
        world->handleTouchUp(2, band(row.key));
        world->preUpdate(1.0f / 60.0f);
        EXPECT_EQ(row.after, at(band(row.key)));
    }
}

TEST_F(WorldMaterialsTest, Explosion_ClearsDirtRockCoalAndIceButNotAlgaeOrSolid)
{
    struct Row {
        char key;
        int after;
    };
    // Both counts are taken before the first blast, to be compared with what is left after the
    // last one.
    size_t const algae = world->getAlgaeDots().size();
    size_t const coal = world->getCoalDots().size();
    for (Row const& row : std::vector<Row>{{'d', GC::MATERIAL_EMPTY},
                                           {'r', GC::MATERIAL_EMPTY},
                                           {'c', GC::MATERIAL_EMPTY},
                                           {'i', GC::MATERIAL_EMPTY},
                                           {'a', GC::MATERIAL_ALGAE},
                                           {'s', GC::MATERIAL_SOLID}}) {
        SCOPED_TRACE(row.key);
        services(*world).goExplosion(band(row.key), 3.0f, 100.0f, false, false);
        EXPECT_EQ(row.after, at(band(row.key)));
        // Two units from the centre is still within the radius of 3 and within the band, so the
        // blast is checked away from its middle as well.
        EXPECT_EQ(row.after, at(band(row.key) + Vector2(2.0f, 0.0f)));
    }
    // The algae keep their dots; the coal cells that went lose theirs.
    EXPECT_EQ(algae, world->getAlgaeDots().size());
    // Only fewer, not none: the band is 30 rows high and a blast of radius 3 leaves most of its
    // coal standing.
    EXPECT_GT(coal, world->getCoalDots().size());
    EXPECT_TRUE(Varno::GameSettings::didExplode);
}

TEST_F(WorldDigTest, Explosion_PushesFluidInsideTheRadiusOnly)
{
    writeLevel("air", filled(40, 30, '.'));
    std::unique_ptr<World> world = load("air");
    Varno::Fluids* fluids = world->getFluids();
    // One particle lies well inside the radius of 4, one exactly on it, and one of another fluid
    // on the opposite side of the centre.
    int const near = fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(2.0f, 0.0f), 0.0f);
    int const edge = fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(0.0f, -4.0f), 0.0f);
    int const ooze = fluids->addParticle(GC::FLUID_TYPE_BLACK_OOZE, 1.0f, Vector2(-1.0f, 0.0f), 0.0f);
    services(*world).goExplosion(Vector2(0.0f, 0.0f), 4.0f, 50.0f, false, false);
    Tavrin::FluidParticleSet* water = fluids->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    // The push points straight away from the centre with the full power of 50. It does not weaken
    // with distance: the water at 2 and the ooze at 1 get the same strength, in opposite
    // directions.
    EXPECT_NEAR(50.0f, water->getParticle(near)->force.x, 1e-3f);
    EXPECT_NEAR(0.0f, water->getParticle(near)->force.y, 1e-3f);
    // Exactly at the radius there is no push at all, so the reach is strict.
    EXPECT_EQ(0.0f, water->getParticle(edge)->force.length());
    EXPECT_NEAR(-50.0f, fluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE)->getParticle(ooze)->force.x, 1e-3f);
}

TEST_F(WorldDigTest, Explosion_ReachesObjectsByKindAndDistance)
{
    writeLevel("air", filled(60, 40, '.'));
    std::unique_ptr<World> world = load("air");
    float const r = 5.0f;
    // A seed is reached when the blast comes within its cut radius, given in cells and so turned
    // into world units here. The two seeds below stand 0.05 on either side of that limit.
    float const seedReach = r + float(GC::STAR_SEED_CUT_RADIUS) * world->getCellSize();
    using IO = Varno::InteractiveObject;
    auto add = [&](int type, Vector2 const& at) {
        auto* object = new KindObject(type, at);
        world->addObject(object);
        return object;
    };
    // For a bomb the limit is the radius of the blast plus the bomb's own: 5 + 2 = 7. One bomb
    // stands at 6.9 and is set off, the other at 7.1 and is not.
    Tavrin::PropertyList smallBlast;
    smallBlast.setValueForKey("BlastRadius", Tavrin::Property("2"));
    Varno::Bomb* chained = addBomb(*world, Vector2(r + 1.9f, 0.0f), smallBlast);
    Varno::Bomb* farBomb = addBomb(*world, Vector2(-(r + 2.1f), 0.0f), smallBlast);
    Varno::StarSeed* seed = addStarSeed(*world, Vector2(0.0f, seedReach - 0.05f));
    Varno::StarSeed* farSeed = addStarSeed(*world, Vector2(0.0f, -(seedReach + 0.05f)));
    TestSupport::StarGoalReports seedGoals;
    seed->setGoalCallback(seedGoals.callback());
    KindObject* balloon = add(IO::OT_WATER_BALLOON, Vector2(3.0f, 3.0f));
    // At exactly r balloons and icy-hots are spared, which the edge objects show, while the spout
    // below at the same distance is taken once the blast asks for spouts.
    KindObject* edgeBalloon = add(IO::OT_WATER_BALLOON, Vector2(-r, 0.0f));
    KindObject* icyHot = add(IO::OT_ICY_HOT, Vector2(1.0f, -1.0f));
    KindObject* edgeIcyHot = add(IO::OT_ICY_HOT, Vector2(0.0f, r));
    KindObject* spout = add(IO::OT_SPOUT, Vector2(0.0f, -r));
    KindObject* pipe = add(IO::OT_PIPE, Vector2(10.0f, 10.0f));
    // The ends are offsets from the pipe's own place at (10, 10), so the start lies at (0, 5),
    // exactly r from the blast, and the other end at (10, 10). The point of the pipe nearest to
    // the blast is therefore its start.
    pipe->pipeStart = Vector2(-10.0f, -10.0f + r);
    pipe->pipeEnd = Vector2(0.0f, 0.0f);

    services(*world).goExplosion(Vector2(0.0f, 0.0f), r, 100.0f, false, false);
    // Set off by the blast: no flash, straight into the explosion.
    EXPECT_EQ(Varno::Bomb::BS_LIT, chained->getBombState());
    EXPECT_EQ("BOMB_EXPLODE", bombAnimation(*chained));
    EXPECT_EQ(Varno::Bomb::BS_IDLE, farBomb->getBombState());
    EXPECT_EQ(Varno::StarSeed::SS_DEAD, seed->getState());
    EXPECT_TRUE(seed->getRemove());
    EXPECT_EQ(Varno::StarSeed::SS_IDLE, farSeed->getState());
    EXPECT_FALSE(farSeed->getRemove());
    // The seed reports its goal as failed, once.
    EXPECT_EQ(std::vector<bool>{false}, seedGoals.successes);
    EXPECT_EQ(std::vector<int>{6}, balloon->pops);
    EXPECT_TRUE(edgeBalloon->pops.empty());
    EXPECT_TRUE(icyHot->getRemove());
    EXPECT_FALSE(edgeIcyHot->getRemove());
    // Spouts and pipes only when the explosion asks for them.
    EXPECT_FALSE(spout->getRemove());
    EXPECT_TRUE(pipe->bursts.empty());

    // The same blast again, now with both flags set. No update has run in between, so the objects
    // marked by the first blast are still in the World and are met a second time.
    services(*world).goExplosion(Vector2(0.0f, 0.0f), r, 100.0f, true, true);
    EXPECT_TRUE(spout->getRemove());
    ASSERT_EQ(1u, pipe->bursts.size());
    // The burst is at the nearest point of the pipe in world coordinates, (0, r), not at the
    // pipe's own position.
    EXPECT_FLOAT_EQ(0.0f, pipe->bursts[0].x);
    EXPECT_FLOAT_EQ(r, pipe->bursts[0].y);
    // The killed seed is marked for removal and is not killed twice.
    EXPECT_EQ(std::vector<bool>{false}, seedGoals.successes);
}

TEST_F(WorldDigTest, BombCallback_ListsLitBombsAndExplodesWithoutArmingItself)
{
    writeLevel("air", filled(40, 30, '.'));
    std::unique_ptr<World> world = load("air");
    Varno::Bomb* bomb = addBomb(*world, Vector2(0.0f, 0.0f));
    Varno::Bomb* other = addBomb(*world, Vector2(3.0f, 0.0f));
    // The record is filled in by hand and passed straight to the report, so the bomb's own state
    // never changes. What the World does can then only come from the record.
    Varno::Bomb::BombStateCallbackParameters record;
    record.bomb = bomb;
    record.state = Varno::Bomb::BS_LIT;
    record.position = Vector2(0.0f, 0.0f);
    record.radius = 2.0f;
    record.power = 10.0f;
    services(*world).getReports()->_bombStateChangeCallback(record);
    // A record of the lit state puts its bomb on the list and does nothing to the bomb beside it.
    EXPECT_EQ(std::vector<Varno::Bomb*>{bomb}, world->getObjectLists().litBombs());
    EXPECT_EQ(Varno::Bomb::BS_IDLE, other->getBombState());
    // The same record with the exploding state makes the World set off a blast of radius 2 at the
    // origin.
    record.state = Varno::Bomb::BS_EXPLODING;
    services(*world).getReports()->_bombStateChangeCallback(record);
    // The bomb at the centre is left out of its own blast, or it would be lit again at distance
    // zero. The other stands 3 away, beyond the radius of 2, and is reached because its own blast
    // radius is added.
    EXPECT_EQ(Varno::Bomb::BS_IDLE, bomb->getBombState());
    EXPECT_EQ(Varno::Bomb::BS_LIT, other->getBombState());
    EXPECT_EQ("BOMB_EXPLODE", bombAnimation(*other));
}

TEST_F(WorldDigTest, ShapeFill_StampsEmptyCellsUnderTheShapeOrAllWithOverwrite)
{
    std::vector<std::string> rows = filled(40, 30, '.');
    // Air in columns 0 to 19, dirt from column 20 on.
    for (int y = 0; y < 30; ++y)
        rows[size_t(y)].replace(20, 20, std::string(20, 'd'));
    writeLevel("split", rows);
    std::unique_ptr<World> world = load("split");
    // Side 2 around the boundary between air and dirt.
    TestObject block(world->getGrid()->getCellPos(cellOf(*world, Vector2(0.0f, 0.0f))), false);
    // Without overwrite only empty cells take the material. Half a unit to the left is air and
    // turns solid, half a unit to the right is dirt and stays, and 3 to the left is outside the
    // shape and stays empty.
    world->_fillMaterialGridUsingObjectShape(&block, GC::MATERIAL_SOLID, false);
    EXPECT_EQ(GC::MATERIAL_SOLID, services(*world).getMaterialForPosition(block.getWorldPosition() + Vector2(-0.5f, 0.0f)));
    EXPECT_EQ(GC::MATERIAL_DIRT, services(*world).getMaterialForPosition(block.getWorldPosition() + Vector2(0.5f, 0.0f)));
    EXPECT_EQ(GC::MATERIAL_EMPTY, services(*world).getMaterialForPosition(block.getWorldPosition() + Vector2(-3.0f, 0.0f)));
    // With overwrite the dirt under the same shape is stamped too.
    world->_fillMaterialGridUsingObjectShape(&block, GC::MATERIAL_SOLID, true);
    EXPECT_EQ(GC::MATERIAL_SOLID, services(*world).getMaterialForPosition(block.getWorldPosition() + Vector2(0.5f, 0.0f)));
}

TEST_F(WorldDigTest, MaterialPool_FindsTheFourConnectedPatch)
{
    // Rock all round, so the patch can only end where the ice does.
    std::vector<std::string> rows = filled(40, 30, 'r');
    // An ice patch of 3 x 2 and one ice cell touching it only at a corner.
    rows[10].replace(10, 3, "iii");
    rows[11].replace(10, 3, "iii");
    // Row 12, column 13 touches the patch only diagonally, at row 11, column 12. A search that
    // also went over corners would answer 7.
    rows[12].replace(13, 1, "i");
    writeLevel("ice", rows);
    std::unique_ptr<World> world = load("ice");
    GridCell start;
    start.x = 11;
    start.y = 10;
    // Cold on ice changes nothing and answers the size of the patch it reached.
    EXPECT_EQ(6, services(*world).changeMaterialPoolTemperature(start, Varno::WorldServices::TEMP_COOL));
}

TEST_F(WorldDigTest, Dig_TellsTheCollectiblesItReachesHowFarTheyAreUncovered)
{
    writeCollectibleDefinition();
    writeLevel("dirt", filled(40, 30, 'd'), "<Objects>" + collectibleXml(Vector2(0.0f, 0.0f), "") + "</Objects>");
    std::unique_ptr<World> world = load("dirt");
    // The list is checked before its first entry is taken, so a level that lost its object ends in
    // the assertion below.
    auto* gem = world->getObjects().empty() ? nullptr : dynamic_cast<Varno::Collectible*>(world->getObjects()[0]);
    ASSERT_NE(nullptr, gem);
    std::vector<int> states;
    // Three taps that come closer: 12 away misses the gem, 3.2 away bares part of it, and one at
    // its centre bares the rest. The order matters, since the dirt already gone stays gone.
    for (Vector2 const& p : {Vector2(-12.0f, 0.0f), Vector2(3.2f, 0.0f), Vector2(0.0f, 0.0f)}) {
        tap(*world, p);
        // Read straight after the tap with no update between, so it is the dig itself that tells
        // the collectible.
        states.push_back(gem->getExposedState());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), states);
}
