// The World's lifecycle, the level image turned into cells and fluids, and the
// level object file.
#include "WorldTestSupport.h"

#include "engine/animation/CharacterManager.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/Spout.h"
#include "game/world/WorldTerrain.h"
#include "support/LogCapture.h"

#include <cmath>
#include <memory>

using namespace WorldTests;
using Varno::World;

// Adds nothing to the fixture but a suite name. The fixture's done counter adds up over the loads
// of one test, so tests that load in a loop set it back to 0 where they check it.
class WorldLoadTest : public WorldFixture {};

TEST_F(WorldLoadTest, Lifecycle_AWorldThatNeverLoadedDeletesCleanly)
{
    std::unique_ptr<World> world(new World(0.8f, 90));
    EXPECT_FALSE(world->hasLevel());
    EXPECT_TRUE(world->getObjects().empty());
    // 72.8 is (90 + 1) x 0.8: the minimum grid width plus one cell, times the cell size. Both axes
    // use this width, and y is negative because the texture runs the other way.
    EXPECT_FLOAT_EQ(1.0f / 72.8f, world->getTerrain().getUVScale().x);
    EXPECT_FLOAT_EQ(-1.0f / 72.8f, world->getTerrain().getUVScale().y);
    // Deletes here, inside the test, rather than at the end of its scope.
    world.reset();
}

TEST_F(WorldLoadTest, Lifecycle_ObjectsAreDeletedOnceEachLastFirst)
{
    // Declared outside the block because the objects write their tags into it as the World deletes
    // them; it has to outlive the World.
    std::vector<std::string> deaths;
    {
        World world(0.8f, 90);
        world.addObject(new TestObject(Vector2(0, 0), false, &deaths, "a"));
        world.addObject(new TestObject(Vector2(0, 0), false, &deaths, "b"));
        world.addObject(new TestObject(Vector2(0, 0), false, &deaths, "c"));
    }
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), deaths);
}

// A pixel takes the nearest palette colour, alpha aside: what its cell
// becomes, and which fluid (-1 none) it seeds there, shows which.
TEST_F(WorldLoadTest, Colours_NearestPaletteIndexWithTiesToTheLower)
{
    struct Row {
        Tavrin::Color colour;
        int paletteIndex;
        int cellMaterial;
        int seededFluid;
    };
    // The seed colours leave their cell empty and put a particle there instead, while rock stays
    // as a material. The fully transparent black still becomes ooze, which shows that alpha plays
    // no part.
    std::vector<Row> const rows = {
        {Tavrin::Color(43, 33, 254, 255), GC::MATERIAL_WATER_SEED, GC::MATERIAL_EMPTY, GC::FLUID_TYPE_WATER},
        {Tavrin::Color(20, 20, 20, 255), GC::MATERIAL_OOZE_SEED, GC::MATERIAL_EMPTY, GC::FLUID_TYPE_BLACK_OOZE},
        {Tavrin::Color(0, 0, 0, 0), GC::MATERIAL_OOZE_SEED, GC::MATERIAL_EMPTY, GC::FLUID_TYPE_BLACK_OOZE},
        {Tavrin::Color(255, 255, 255, 255), GC::MATERIAL_EMPTY, GC::MATERIAL_EMPTY, -1},
        {Tavrin::Color(35, 59, 44, 255), GC::MATERIAL_ROCK, GC::MATERIAL_ROCK, -1},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        Row const& row = rows[i];
        SCOPED_TRACE(row.paletteIndex);
        // The pixel in the level's first cell, the rest white (empty); a name
        // of its own, as a level image read once is kept.
        TestSupport::Colors pixels(64, Tavrin::Color(255, 255, 255, 255));
        pixels[0] = row.colour;
        std::string const name = "colours" + std::to_string(i);
        writePng("/" + name + ".png", 8, 8, pixels);
        auto world = load(name);
        ASSERT_TRUE(world->hasLevel());
        EXPECT_EQ(row.cellMaterial, world->getMaterialInfo(0, 0)->material);
        for (int fluid = 0; fluid < 3; ++fluid) {
            Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(fluid);
            // One pixel can give a particle because cell (0, 0) lies on the pattern that seeds
            // every third cell, where x and y leave the same remainder by 3.
            EXPECT_EQ(fluid == row.seededFluid ? 1 : 0, set->getLiveCount()) << fluid;
        }
        // Plain ooze, not the hot or the cold seed.
        if (row.seededFluid == GC::FLUID_TYPE_BLACK_OOZE) {
            EXPECT_EQ(0.0f, world->getFluids()->getParticlesForFluid(row.seededFluid)->getParticle(0)->temperature);
        }
    }
}

TEST_F(WorldLoadTest, Grid_BoundsCellCentresAndVisBlocks)
{
    writeLevel("lv", filled(90, 60, '.'));
    auto world = load("lv");
    ASSERT_TRUE(world->hasLevel());
    EXPECT_EQ(1, done.count);
    // 90 x 0.8 is 72 and 60 x 0.8 is 48, and the grid is centred on the origin, so it reaches 36
    // and 24 to each side.
    EXPECT_FLOAT_EQ(-36.0f, world->getBounds().min.x);
    EXPECT_FLOAT_EQ(-24.0f, world->getBounds().min.y);
    EXPECT_FLOAT_EQ(36.0f, world->getBounds().max.x);
    EXPECT_FLOAT_EQ(24.0f, world->getBounds().max.y);
    Varno::GridCell c;
    c.x = 5;
    c.y = 7;
    // The first centre is half a cell in from the upper left corner: -36 + 0.4 and 24 - 0.4. Rows
    // count downwards, so cell (5, 7) has its centre at (-31.6, 18).
    EXPECT_NEAR(-35.6f + 0.8f * 5, world->getGrid()->getCellPos(c).x, 1e-4);
    EXPECT_NEAR(23.6f - 0.8f * 7, world->getGrid()->getCellPos(c).y, 1e-4);
    EXPECT_EQ(3, world->getTerrain().getVisBlockGrid()->getColumns());
    EXPECT_EQ(2, world->getTerrain().getVisBlockGrid()->getRows());
}

TEST_F(WorldLoadTest, Grid_SixtyFourWideGivesThreeBlockColumnsAndRaisesTheMinimumWidth)
{
    writeLevel("lv", filled(64, 8, '.'));
    // The minimum width of 40 is below the level's 64 columns, so the load has to raise it. The
    // background scale then follows the raised width plus one cell: 65 x 0.8 is 52.
    auto world = load("lv", 0.8f, 40);
    ASSERT_TRUE(world->hasLevel());
    EXPECT_EQ(3, world->getTerrain().getVisBlockGrid()->getColumns());
    EXPECT_EQ(64, world->getStats().minGridWidth);
    EXPECT_FLOAT_EQ(1.0f / (65.0f * 0.8f), world->getStats().backgroundUVScale);
}

TEST_F(WorldLoadTest, Fluids_AWaterAreaSeedsEveryThirdCellAtRestAndLeavesItEmpty)
{
    std::vector<std::string> rows = filled(12, 9, '.');
    for (int y = 2; y < 8; ++y)
        rows[size_t(y)] = "..wwwwwwww..";
    writeLevel("lv", rows);
    auto world = load("lv");
    ASSERT_TRUE(world->hasLevel());
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int expected = 0;
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 10; ++x) {
            EXPECT_EQ(0, material(*world, x, y));
            // Works out the expected count from the rule instead of fixing a number. Rows 2 to 7
            // give 3, 3, 2, 3, 3 and 2 cells, so 16 particles for 48 water cells.
            if (x % 3 == y % 3)
                ++expected;
        }
    EXPECT_EQ(expected, water->getLiveCount());
    // The highest index is itself a slot that may be in use, hence <=. Slots below it can be dead
    // and are passed over.
    for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
        Tavrin::FluidParticle const* p = water->getParticle(i);
        if (!p->alive)
            continue;
        Varno::GridCell const c = world->getGrid()->getCellForPos(p->pos);
        EXPECT_EQ(c.x % 3, c.y % 3);
        EXPECT_EQ(world->getGrid()->getCellPos(c), p->pos);
        // A particle's speed is the step from oldPos to pos, so equal positions mean it starts at
        // rest.
        EXPECT_EQ(p->pos, p->oldPos);
    }
}

TEST_F(WorldLoadTest, Decorations_TheFirstFourthAndSeventhCoalCellsGlow)
{
    std::vector<std::string> rows = filled(12, 8, 'r');
    rows[3] = "rcccccccccrr";
    rows[4] = "rcccccccccrr";
    writeLevel("lv", rows);
    auto world = load("lv");
    ASSERT_TRUE(world->hasLevel());
    // The clean-up may take lone cells; read the dots made by the load in order.
    std::vector<bool> glows;
    for (auto const& entry : world->getCoalDots())
        glows.push_back(entry.second.glow);
    ASSERT_EQ(18u, glows.size());
    // The count runs on over both rows of nine instead of starting again: dots 0, 3, 6, 9, 12 and
    // 15 glow, 6 of the 18.
    for (size_t i = 0; i < glows.size(); ++i)
        EXPECT_EQ(i % 3 == 0, glows[i]) << i;
}

TEST_F(WorldLoadTest, Decorations_AlgaeDrawnInTheImageShowsFullyGrownAndStaysSo)
{
    std::vector<std::string> rows = filled(12, 8, 'r');
    rows[3] = "raaaaaaaaarr";
    rows[4] = "raaaaaaaaarr";
    writeLevel("lv", rows);
    auto world = load("lv");
    ASSERT_TRUE(world->hasLevel());
    ASSERT_FALSE(world->getAlgaeDots().empty());
    // The first pass looks at the dots as the load left them, the second after one update, so a
    // dot that began to grow afresh on the first frame would fail.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        for (auto const& entry : world->getAlgaeDots()) {
            World::AlgaeDot const& dot = entry.second;
            EXPECT_GE(dot.fullSize.x, 1.8f);
            EXPECT_EQ(dot.fullSize, dot.size);
            EXPECT_GE(dot.time, World::ALGAE_GROW_TIME);
        }
        world->update(0.04f);
    }
}

TEST_F(WorldLoadTest, Faults_AnImageWithoutPixelsOrTooSmallEndsTheLoadOnce)
{
    TestSupport::LogCapture log;
    // 3 by 3 is too small for a level, while other tests here load 8 by 8. The name "missing"
    // below has no file at all.
    writeLevel("tiny", filled(3, 3, 'd'));
    content.write("broken.png", "not a picture");
    for (std::string name : {"tiny", "broken", "missing"}) {
        SCOPED_TRACE(name);
        done.count = 0;
        auto world = load(name);
        // A failed load still reports to its caller, and does so once. The caller has to ask
        // hasLevel, since the callback comes either way and the fluids are null after a failure.
        EXPECT_EQ(1, done.count);
        EXPECT_FALSE(world->hasLevel());
        EXPECT_EQ(nullptr, world->getFluids());
    }
}

TEST_F(WorldLoadTest, ObjectFile_NamesLinksAngleAndBonus)
{
    TestSupport::LogCapture log;
    writeLevel("lv", filled(10, 10, '.'),
               "<Objects>"
               "<Object><Properties><Property name='Angle' value='90'/></Properties></Object>"
               "<Object><GridLocation value='2,3'/></Object>"
               "<Object name='twin'><AbsoluteLocation value='1.5 -2'/></Object>"
               "<Object name='twin'><Properties><Property name='Type' value='Spout'/>"
               "<Property name='ConnectedSpout0' value='twin'/><Property name='ConnectedSpout2' value='x'/></Properties></Object>"
               "<Properties><Property name='BonusLevel' value='1'/><Property name='LevelTag' value='tag'/></Properties>"
               "</Objects>");
    auto world = load("lv");
    ASSERT_EQ(4u, world->getObjects().size());
    // An object without a name is called by its index in the file.
    EXPECT_STREQ("0", world->getObjects()[0]->getName());
    EXPECT_STREQ("1", world->getObjects()[1]->getName());
    // The file gives angles in degrees and the object holds radians: 90 becomes 1.5707963.
    EXPECT_NEAR(1.5707963f, world->getObjects()[0]->getWorldAngle(), 1e-6);
    EXPECT_EQ(world->getGrid()->getCellPos(Varno::GridCell{2, 3}), world->getObjects()[1]->getWorldPosition());
    EXPECT_EQ(Vector2(1.5f, -2.0f), world->getObjects()[2]->getWorldPosition());
    // The cast succeeds only if the Type property really made a Spout and not a plain object.
    auto* spout = dynamic_cast<Varno::Spout*>(world->getObjects()[3]);
    ASSERT_NE(nullptr, spout);
    EXPECT_TRUE(world->isBonusLevel());
    EXPECT_EQ("tag", world->getWorldlocationTag());
    EXPECT_EQ(1, done.count);
    // Only link 0 is read, and 'twin' names the later object.
    ASSERT_EQ(1u, spout->getConnectedSpouts().size());
    // Objects 2 and 3 are both called 'twin'. The later one wins the name, so the spout is linked
    // to itself. There is no link 1, and link 2 beyond the gap is not looked up, so 'x' is not
    // reported as unknown either.
    EXPECT_EQ(spout, spout->getConnectedSpouts()[0]);
    EXPECT_FALSE(log.contains("'x'"));
}

TEST_F(WorldLoadTest, ObjectFile_BonusLevelOnlyForTheWholeNumberOne)
{
    struct Row {
        std::string value;
        bool bonus;
    };
    // "1x" tells a full read of the value from one that stops at the first letter, as atoi does,
    // which would give 1.
    for (Row const& row : std::vector<Row>{{"1", true}, {"2", false}, {"text", false}, {"1x", false}}) {
        SCOPED_TRACE(row.value);
        writeLevel("lv", filled(8, 8, '.'),
                   "<Objects><Properties><Property name='BonusLevel' value='" + row.value +
                       "'/></Properties></Objects>");
        auto world = load("lv");
        EXPECT_EQ(row.bonus, world->isBonusLevel());
    }
}

TEST_F(WorldLoadTest, ObjectFile_RegionBoxAndInitialVelocity)
{
    std::vector<std::string> rows = filled(10, 10, '.');
    for (int y = 3; y <= 5; ++y)
        rows[size_t(y)] = "..www.....";
    writeLevel("lv", rows,
               "<Objects><Region tlCell='2,3' brCell='4,5'><Properties>"
               "<Property name='InitialVelocity' value='3 -6'/></Properties></Region>"
               "<Region brCell='1,1'/></Objects>");
    auto world = load("lv");
    // The second region has no tlCell and is dropped, leaving one.
    ASSERT_EQ(1u, world->getRegions().size());
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    // The box covers the 3 x 3 water cells at x 2 to 4 and y 3 to 5. By the every-third-cell rule
    // each row seeds one of them: (3, 3), (4, 4) and (2, 5).
    ASSERT_EQ(3, water->getLiveCount());
    for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
        Tavrin::FluidParticle const* p = water->getParticle(i);
        if (!p->alive)
            continue;
        // The velocity is in units per second and is stored as one step of 1/60 second: 3 becomes
        // 0.05 and -6 becomes -0.1.
        EXPECT_NEAR(3.0f / 60.0f, p->pos.x - p->oldPos.x, 1e-5);
        EXPECT_NEAR(-6.0f / 60.0f, p->pos.y - p->oldPos.y, 1e-5);
    }
}

// Without an object file, or with an empty one, a level is its terrain and
// fluids; one whose bytes do not read as a level's objects is refused, as a
// damaged picture is, rather than played without its goal.
TEST_F(WorldLoadTest, ObjectFile_AMissingOneGivesTerrainAndFluidsOnlyAndADamagedOneIsRefused)
{
    std::string const whole = "<Objects><Object name=\"a\"><GridLocation value=\"2,2\"/></Object></Objects>";
    struct Case {
        char const* name;
        bool write;
        std::string xml;
        bool refused;
    };
    std::vector<Case> const cases = {
        {"no file", false, "", false},
        {"an empty file", true, "", false},
        {"not xml", true, "not xml <", true},
        {"another root", true, "<Things><Object/></Things>", true},
        {"cut in half", true, whole.substr(0, whole.size() / 2), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture log;
        // The case's index in the vector gives each level a name of its own, so no case meets a
        // file left by the one before.
        std::string const level = std::string("lv_") + std::to_string(&c - cases.data());
        if (c.write)
            content.write(level + ".xml", c.xml);
        // No objects are passed here, so the object file written just above stays as it is.
        writeLevel(level, filled(8, 8, 'r'));
        done.count = 0;
        auto world = load(level);
        EXPECT_EQ(1, done.count);
        EXPECT_EQ(!c.refused, world->hasLevel());
        EXPECT_TRUE(world->getObjects().empty());
        EXPECT_EQ(c.refused, log.contains("does not read as an Objects file; the level is refused"));
        // The two messages exclude each other: a missing or empty file is reported as such and the
        // level is still played, while a damaged one gives the refusal alone.
        EXPECT_EQ(!c.refused, log.contains("missing or empty; terrain and fluids only"));
    }
}

TEST_F(WorldLoadTest, ObjectFile_ParentLoopsAndSelfParentsAreSkipped)
{
    TestSupport::LogCapture log;
    writeLevel("lv", filled(8, 8, '.'),
               "<Objects>"
               "<Object name='a'><Properties><Property name='Parent' value='b'/></Properties></Object>"
               "<Object name='b'><Properties><Property name='Parent' value='a'/></Properties></Object>"
               "<Object name='c'><Properties><Property name='Parent' value='c'/><Property value='x'/></Properties></Object>"
               "</Objects>");
    auto world = load("lv");
    // A bad parent costs an object its parent, not its place: all three are still made. The
    // nameless property on 'c' is passed over in the same way.
    ASSERT_EQ(3u, world->getObjects().size());
    EXPECT_TRUE(log.contains("close a loop"));
    EXPECT_TRUE(log.contains("names itself"));
    EXPECT_TRUE(log.contains("without name or value"));
}

TEST_F(WorldLoadTest, ObjectFile_PortalsStarSeedsAndTheBonusPicksAreListed)
{
    Varno::registerObjectType("portal", testObjectOfType(Varno::InteractiveObject::OT_PORTAL));
    Varno::registerObjectType("star", testObjectOfType(Varno::InteractiveObject::OT_STAR_SEED));
    Varno::registerObjectType("waterballoon", testObjectOfType(Varno::InteractiveObject::OT_WATER_BALLOON));
    Varno::registerObjectType("puffwickvacuum", testObjectOfType(Varno::InteractiveObject::OT_PUFFWICK_VACUUM));
    auto file = [](std::string const& bonus) {
        std::string xml = "<Objects>";
        // "WaterBalloon" finds the type registered in lower case. The two balloons and the two
        // stars show how repeats are treated: the first balloon is the bonus pick, while both
        // stars are listed in file order.
        for (char const* type : {"portal", "star", "WaterBalloon", "waterballoon", "puffwickvacuum", "star"})
            xml += std::string("<Object><Properties><Property name='Type' value='") + type + "'/></Properties></Object>";
        return xml + "<Properties><Property name='BonusLevel' value='" + bonus + "'/></Properties></Objects>";
    };
    writeLevel("lv", filled(8, 8, '.'), file("1"));
    auto world = load("lv");
    std::vector<Varno::InteractiveObject*> const& objects = world->getObjects();
    ASSERT_EQ(6u, objects.size());
    EXPECT_EQ(std::vector<Varno::InteractiveObject*>{objects[0]}, world->getObjectLists().portals());
    EXPECT_EQ((std::vector<Varno::InteractiveObject*>{objects[1], objects[5]}), world->getObjectLists().starSeeds());
    EXPECT_EQ(objects[2], world->getObjectLists().bonusBalloon());
    EXPECT_EQ(objects[4], world->getObjectLists().bonusVacuum());

    // A normal level picks no bonus balloon; a reload forgets the old lists.
    writeLevel("lv", filled(8, 8, '.'), file("0"));
    // Loads into the same World, which replaces its objects. A list that kept its old entries
    // would hold two portals and four star seeds, half of them pointing to objects of the first
    // load.
    world->loadLevel("/lv.png", done.callback());
    EXPECT_EQ(nullptr, world->getObjectLists().bonusBalloon());
    EXPECT_EQ(nullptr, world->getObjectLists().bonusVacuum());
    EXPECT_EQ(1u, world->getObjectLists().portals().size());
    EXPECT_EQ(world->getObjects()[0], world->getObjectLists().portals()[0]);
    EXPECT_EQ(2u, world->getObjectLists().starSeeds().size());
}

TEST_F(WorldLoadTest, Lifecycle_ParentedObjectsAreDeletedOnceEach)
{
    std::vector<std::string> deaths;
    // The factory writes through a reference to deaths, so the vector is declared before the World
    // and outlives it. Nothing has died while the level loads, so each object gets the tag "100";
    // the test therefore counts deaths and does not look at their order.
    Varno::registerObjectType("tagged", [&deaths](World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<Varno::InteractiveObject*>(
            new TestObject(position, false, &deaths, std::to_string(deaths.size() + 100)));
    });
    writeLevel("lv", filled(8, 8, '.'),
               "<Objects>"
               "<Object name='root'><Properties><Property name='Type' value='tagged'/></Properties></Object>"
               "<Object name='kid'><Properties><Property name='Type' value='tagged'/>"
               "<Property name='Parent' value='root'/></Properties></Object>"
               "<Object name='grandkid'><Properties><Property name='Type' value='tagged'/>"
               "<Property name='Parent' value='kid'/></Properties></Object>"
               "</Objects>");
    {
        auto world = load("lv");
        ASSERT_EQ(3u, world->getObjects().size());
        EXPECT_TRUE(deaths.empty());
    }
    // Three levels of parenting, and still one death each: the World and a parent must not both
    // delete the same child.
    EXPECT_EQ(3u, deaths.size());
}

// The level editor's World lets the texture cache drop what nothing holds,
// once, before the character comes; a played level's World does not, and the
// cache ignores memory warnings again afterwards either way.
TEST_F(WorldLoadTest, Hero_TheEditorsWorldDropsUnheldTexturesBeforeTheCharacterComes)
{
    Varno::registerObjectType("portal", testObjectOfType(Varno::InteractiveObject::OT_PORTAL));
    writeLevel("lv", filled(8, 8, '.'),
               "<Objects><Object><GridLocation value='4,4'/><Properties><Property name='Type' value='portal'/>"
               "</Properties></Object></Objects>");
    writeLevel("unheld", filled(4, 4, '.'));
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    // The texture manager is shared by the whole process, so its setting is kept here and put back
    // at the end.
    bool const locked = textures->memoryWarningsLocked;
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "the editor's World" : "a played level's World");
        // The result is thrown away, so the cache alone holds this texture and is free to drop it.
        // It is asked for in each pass, so both start with it in the cache.
        textures->getTexture("/unheld.png");
        ASSERT_EQ(1u, textures->textures.count("/unheld.png"));
        textures->memoryWarningsLocked = true;
        std::unique_ptr<World> world(new World(0.8f, 90));
        // Has to be set before loadLevel, since the textures are dropped during the load.
        world->setLevelEditorMode(editor);
        done.count = 0;
        world->loadLevel("/lv.png", done.callback());
        ASSERT_EQ(1, done.count);
        ASSERT_NE(nullptr, world->getHero());
        EXPECT_EQ(editor ? 0u : 1u, textures->textures.count("/unheld.png"));
        EXPECT_TRUE(textures->memoryWarningsLocked);
    }
    textures->memoryWarningsLocked = locked;
}

TEST_F(WorldLoadTest, Hero_APortalLevelGetsTheSharedCharacterEvenWithoutItsFiles)
{
    Varno::registerObjectType("portal", testObjectOfType(Varno::InteractiveObject::OT_PORTAL));
    std::string const portal = "<Object><GridLocation value='4,4'/><Properties><Property name='Type' value='portal'/>"
                               "</Properties></Object>";
    struct Row {
        std::string objects;
        std::string properties;
        bool hero;
    };
    // It takes a portal and a normal level to get the character: the second row has the portal but
    // is a bonus level, the third has no portal.
    std::vector<Row> const rows = {
        {portal, "", true},
        {portal, "<Property name='BonusLevel' value='1'/>", false},
        {"<Object/>", "", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.objects + row.properties);
        writeLevel("lv", filled(8, 8, '.'),
                   "<Objects>" + row.objects + "<Properties>" + row.properties + "</Properties></Objects>");
        TestSupport::LogCapture log;
        auto world = load("lv");
        ASSERT_TRUE(world->hasLevel());
        EXPECT_EQ(1, done.count);
        // The World loaded next uses the same counter, and the row after this one expects to read
        // 1 again.
        done.count = 0;
        if (!row.hero) {
            EXPECT_EQ(nullptr, world->getHero());
            continue;
        }
        ASSERT_NE(nullptr, world->getHero());
        // The World does not make a character of its own; it takes the one the CharacterManager
        // keeps under this id.
        EXPECT_EQ(Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(World::HERO_ACTOR_ID),
                  world->getHero());
        // A frame has to run even though the character's files are absent.
        world->postUpdate(1.0f / 60.0f);
        // A second level takes the same character.
        auto next = load("lv");
        // Both Worlds are alive here and hold the same pointer, so what one does to the character
        // the other sees.
        EXPECT_EQ(world->getHero(), next->getHero());
        done.count = 0;
    }
}
