// Level objects made by the World's factory: built at the cell size, read
// from their definition files with the level's values over the defaults, and
// every one completing once so that the load ends once.
#include "game/world/World.h"
#include "support/LogCapture.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace WorldTests;

// Writes object definition files and levels with an object list, loads them, and inspects what the
// World built. Values pass from a definition's default properties, through the properties the
// level gives the object, to the getters of the finished object. The definitions have to be in
// place before load is called, because the load reads them. One test then runs the frame steps as
// well, so that falling fluid meets an object's outline.
class WorldObjectsTest : public WorldFixture {};

// One object has a definition file and the other names a file that does not exist. Both must still
// report completion, since an object that stayed silent would leave the load waiting for it.
TEST_F(WorldObjectsTest, Factory_ObjectsFromDefinitionFilesCompleteAndTheLoadEndsOnce)
{
    // Made before the load, because the message about the missing file is logged while the load
    // runs.
    TestSupport::LogCapture log;
    // VelDamping is given here and again in the level, Interactive only here. The finished box
    // must therefore show 0.75 from the level and still be interactive from the file.
    content.write("Varno/Objects/box.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos='-1 -1'/><Point pos='-1 1'/><Point pos='1 1'/>"
                  "<Point pos='1 -1'/></Shape></Shapes>"
                  "<Sprites><Sprite filename='/Varno/Sprites/none.xml' gridSize='2 2'/></Sprites>"
                  "<DefaultProperties><Property name='VelDamping' value='0.5'/>"
                  "<Property name='Interactive' value='1'/></DefaultProperties></InteractiveObject>");
    // The second object is called grate, which is also a type the factory knows, but its Type says
    // Windmill. The kind has to come from the property and not from the name.
    writeLevel("lv", filled(10, 10, '.'),
               "<Objects>"
               "<Object name='box'><AbsoluteLocation value='0 0'/><Properties>"
               "<Property name='Filename' value='/Varno/Objects/box.hs'/>"
               "<Property name='VelDamping' value='0.75'/></Properties></Object>"
               "<Object name='grate'><Properties><Property name='Type' value='Windmill'/>"
               "<Property name='Filename' value='/Varno/Objects/missing.hs'/></Properties></Object>"
               "</Objects>");
    auto world = load("lv");
    EXPECT_EQ(1, done.count);
    EXPECT_EQ(0, world->getStats().pendingLoads);
    // An ASSERT, as both objects are indexed below.
    ASSERT_EQ(2u, world->getObjects().size());

    Varno::InteractiveObject* box = world->getObjects()[0];
    EXPECT_TRUE(box->isComplete());
    EXPECT_FLOAT_EQ(0.75f, box->getVelDamping());
    EXPECT_TRUE(box->isInteractive());
    // Built at the cell size: the 2 x 2 outline spans 1.6.
    ASSERT_EQ(1u, box->getShapes().size());
    // Point 2 of the file is (1, 1), so its x becomes 1 x 0.8 = 0.8.
    EXPECT_NEAR(0.8f, box->getShapes()[0][2].x, 1e-5f);
    EXPECT_EQ(world.get(), static_cast<Varno::World*>(box->getWorld()));

    // A type the factory does not know is a plain object, complete all the same.
    Varno::InteractiveObject* grate = world->getObjects()[1];
    EXPECT_EQ(Varno::InteractiveObject::OT_PLAIN, grate->getObjectType());
    EXPECT_TRUE(grate->isOn());
    // With no file read and no property in the level, the interactive flag stays off, unlike the
    // box's.
    EXPECT_FALSE(grate->isInteractive());
    EXPECT_TRUE(grate->isComplete());
    EXPECT_TRUE(log.contains("missing.hs"));
}

TEST_F(WorldObjectsTest, Particles_APlainObjectIsSolidToTheFluid)
{
    // The outline is 18 by 2 cells, which gives 14.4 by 1.6 units in a level 16 units wide.
    content.write("Varno/Objects/box.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos='-9 -1'/><Point pos='-9 1'/><Point pos='9 1'/>"
                  "<Point pos='9 -1'/></Shape></Shapes></InteractiveObject>");
    std::vector<std::string> rows = filled(20, 20, '.');
    // Three rows of eight water cells, in columns 6 to 13. They start well above the shelf at row
    // 12, so the water has to fall onto it.
    for (int y = 2; y < 5; ++y)
        rows[size_t(y)] = "......wwwwwwww......";
    writeLevel("lv", rows,
               "<Objects><Object name='shelf'><GridLocation value='10,12'/><Properties>"
               "<Property name='Filename' value='/Varno/Objects/box.hs'/></Properties></Object></Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    // The shelf spans the level; what water is left lies on it.
    float const top = world->getObjects()[0]->getWorldAABB().max.y;
    // 240 frames of 1/60 make four seconds, enough for the water to fall and settle.
    for (int i = 0; i < 240; ++i) {
        world->preUpdate(1.0f / 60.0f);
        world->update(1.0f / 60.0f);
        world->postUpdate(1.0f / 60.0f);
    }
    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int resting = 0;
    // The highest index is itself a slot, hence <=. Slots below it can be null or hold a dead
    // particle, and those are skipped.
    for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
        Tavrin::FluidParticle const* p = water->getParticle(i);
        if (p == nullptr || !p->alive)
            continue;
        // A particle may sit up to 0.3 below the shelf's top; one that passed through and still
        // lives further down fails here.
        EXPECT_GT(p->pos.y, top - 0.3f);
        ++resting;
    }
    // Without this, a set with no living particle would pass the loop unchecked.
    EXPECT_GT(resting, 0);
}

// Every "Type" the levels use builds its own kind, whatever its case; anything
// else is the plain object.
TEST_F(WorldObjectsTest, Factory_EveryTypeBuildsItsKind)
{
    using IO = Varno::InteractiveObject;
    struct Row {
        char const* type;
        IO::ObjectType kind;
    };
    // Three names are in mixed case to show that case does not matter.
    std::vector<Row> const rows = {
        {"algaehider", IO::OT_ALGAE_HIDER},     {"bomb", IO::OT_BOMB},
        {"collectible", IO::OT_COLLECTIBLE},    {"door", IO::OT_DOOR},
        {"fan", IO::OT_FAN},                    {"floater", IO::OT_FLOATER},
        {"fluidconverter", IO::OT_FLUID_CONVERTER}, {"generator", IO::OT_GENERATOR},
        {"icyhot", IO::OT_ICY_HOT},             {"portal", IO::OT_PORTAL},
        {"spout", IO::OT_SPOUT},                {"star", IO::OT_STAR_SEED},
        {"switch", IO::OT_SWITCH},              {"temperatureball", IO::OT_TEMPERATURE_BALL},
        {"TemperatureRay", IO::OT_TEMPERATURE_RAY}, {"waterballoon", IO::OT_WATER_BALLOON},
        {"mirror", IO::OT_MIRROR},              {"Mirror_Stopper", IO::OT_MIRROR_STOPPER},
        {"grate", IO::OT_GRATE},                {"pipe", IO::OT_PIPE},
        {"PuffwickVacuum", IO::OT_PUFFWICK_VACUUM}, {"windmill", IO::OT_PLAIN},
        {"", IO::OT_PLAIN},
    };
    std::string xml = "<Objects>";
    // Each object is named after its row, o0 for the first, so a result can be traced back to its
    // row.
    for (size_t i = 0; i < rows.size(); ++i)
        xml += "<Object name='o" + std::to_string(i) + "'><AbsoluteLocation value='5 5'/><Properties>"
               "<Property name='Type' value='" + rows[i].type + "'/></Properties></Object>";
    writeLevel("kinds", filled(10, 10, '.'), xml + "</Objects>");
    auto world = load("kinds");
    // A portal brings a door of its own, so the objects are found by name.
    std::map<std::string, IO*> byName;
    // A name used twice would keep the later object.
    for (IO* object : world->getObjects())
        byName[object->getName()] = object;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].type);
        // Indexing the map with an unknown name adds a null entry, so an object that was not built
        // is caught by the ASSERT.
        IO* object = byName["o" + std::to_string(i)];
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(rows[i].kind, object->getObjectType());
    }
}
