// Floaters and water balloons in a real World: made from the level's object
// file, a floater keeping its shape when dropped on the floor and resting on
// an object, and the pops the World itself causes reaching the level rules.
#include "WorldTestSupport.h"

#include "game/fluids/Fluids.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/GameState.h"

#include <cmath>

using namespace WorldTests;
using Varno::Floater;
using Varno::GameState;
using Varno::InteractiveObject;
using Varno::WaterBalloon;
using Varno::World;

namespace {

// An octagon of radius 1, clockwise.
std::string const PAD = "<InteractiveObject><Shapes><Shape>"
                        "<Point pos='0 1'/><Point pos='0.7071 0.7071'/><Point pos='1 0'/><Point pos='0.7071 -0.7071'/>"
                        "<Point pos='0 -1'/><Point pos='-0.7071 -0.7071'/><Point pos='-1 0'/><Point pos='-0.7071 0.7071'/>"
                        "</Shape></Shapes></InteractiveObject>";

// Shoelace sum: each edge adds the cross product of its two end points, and half the total is the
// area. A clockwise outline sums to a negative number, hence the fabs. For the octagon in PAD each
// edge gives about -0.7071, eight make -5.657, and the result is 2.828. An empty polygon gives 0,
// as the loop does not run.
float area(std::vector<Vector2> const& polygon)
{
    float twice = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vector2 const& a = polygon[i];
        // The modulo joins the last point back to the first; without it the closing edge would
        // read past the end.
        Vector2 const& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

// Builds one object element for the level file. Its Filename is fixed to pad.hs, so SetUp must
// have written that file before a level is loaded. The text in more goes in unescaped beside the
// other properties, so it has to be whole Property elements.
std::string object(std::string const& name, std::string const& type, Vector2 const& at,
                   std::string const& more = std::string())
{
    return "<Object name='" + name + "'><AbsoluteLocation value='" + std::to_string(at.x) + " " + std::to_string(at.y) +
           "'/><Properties><Property name='Type' value='" + type +
           "'/><Property name='Filename' value='/Varno/Objects/pad.hs'/>" + more + "</Properties></Object>";
}

// Forwards a balloon's reports to the World, keeping the reasons.
struct Forward {
    // The cast is unchecked, so this may be registered for balloon reports alone. The reason is
    // stored before the World is called, so the list shows what the balloon sent, whatever the
    // World then does with it.
    void onReport(void* p)
    {
        auto const* record = static_cast<WaterBalloon::WaterBalloonCallbackParameters*>(p);
        reasons.push_back(record->reason);
        services(*world).getReports()->_waterBalloonCallback(*record);
    }
    World* world = nullptr;
    std::vector<int> reasons;
};

class WorldFloaterTest : public WorldFixture {
protected:
    // A fatal failure in the base SetUp returns from that function but not from this one, so it is
    // asked for before the content directory is used.
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        content.write("Varno/Objects/pad.hs", PAD);
        // 16 x 16 units; the dirt floor's surface lies at y = -4.
        rows = filled(20, 20, '.');
        // Rows count down from the top at y = 8 and a cell is 0.8 high, so row 15 begins at 8 - 15
        // * 0.8 = -4. Tests that need another terrain change a copy of these rows.
        for (int y = 15; y < 20; ++y)
            rows[size_t(y)] = std::string(20, 'd');
    }
    // Steps the World at a fixed 1/60 s, so 2.0 seconds are 120 updates and 0.5 are 30; a fraction
    // of a step is cut off. It calls update alone, without preUpdate or postUpdate.
    void run(World& world, float seconds)
    {
        for (int i = 0; i < int(seconds * 60.0f); ++i)
            world.update(1.0f / 60.0f);
    }
    std::vector<std::string> rows;
};

} // namespace

// The checks go by index, since the objects stand in the World in the order of the file: floater,
// balloon, spout, tied balloon. The Type values differ in case on purpose, "WaterBalloon" and
// "waterballoon" both having to make a balloon.
TEST_F(WorldFloaterTest, Load_TheLevelFileMakesFloatersAndBalloonsAndTiesABalloonToItsSpout)
{
    writeLevel("made", rows,
               "<Objects>" + object("f", "floater", Vector2(0, 0)) + object("b", "WaterBalloon", Vector2(4, 0)) +
                   "<Object name='s'><AbsoluteLocation value='4 4'/><Properties><Property name='Type' value='spout'/>"
                   "</Properties></Object>" +
                   object("tied", "waterballoon", Vector2(-4, 0), "<Property name='ConnectedSpout' value='s'/>") +
                   "</Objects>");
    auto world = load("made");
    std::vector<InteractiveObject*> const& objects = world->getObjects();
    ASSERT_EQ(4u, objects.size());
    auto* floater = dynamic_cast<Floater*>(objects[0]);
    ASSERT_NE(nullptr, floater);
    EXPECT_EQ(InteractiveObject::OT_FLOATER, floater->getObjectType());
    // Eight matches the number of points in the PAD outline.
    EXPECT_EQ(8, floater->getBodySize());
    auto* balloon = dynamic_cast<WaterBalloon*>(objects[1]);
    ASSERT_NE(nullptr, balloon);
    EXPECT_EQ(nullptr, balloon->getAttachedSpout());
    auto* tied = dynamic_cast<WaterBalloon*>(objects[3]);
    ASSERT_NE(nullptr, tied);
    EXPECT_EQ(objects[2], tied->getAttachedSpout());
    // The tie must hold from both ends. The static_cast relies on index 2 being the spout, so
    // reordering the objects in the level text means changing the indices here.
    EXPECT_EQ(tied, static_cast<Varno::Spout*>(objects[2])->getBalloon());
}

TEST_F(WorldFloaterTest, Drop_AFloaterFallsOntoTheFloorAndKeepsItsArea)
{
    writeLevel("drop", rows, "<Objects>" + object("f", "floater", Vector2(0, 2)) + "</Objects>");
    auto world = load("drop");
    ASSERT_EQ(1u, world->getObjects().size());
    auto* floater = static_cast<Floater*>(world->getObjects()[0]);
    float const before = area(floater->getShapes()[0]);
    // The tolerance below is a share of this area, so a zero here would let a floater without any
    // extent pass.
    ASSERT_GT(before, 0.0f);
    run(*world, 2.0f);
    // The World owns the floater, so its presence is asserted before the plain pointer is used
    // again.
    ASSERT_EQ(1u, world->getObjects().size());
    float const after = area(floater->getShapes()[0]);
    EXPECT_NEAR(before, after, 0.06f * before);
    // It rests on the floor: its lowest point on the surface, its centre a radius above.
    EXPECT_NEAR(-4.0f, floater->getWorldAABB().min.y, 0.3f);
    float const resting = floater->getWorldPosition().y;
    EXPECT_NEAR(-4.0f + 0.8f, resting, 0.3f);
    // Another 30 steps tell a floater at rest from one that was just passing through the expected
    // height.
    run(*world, 0.5f);
    EXPECT_NEAR(resting, floater->getWorldPosition().y, 0.1f);
}

// Both floaters start at y = 4, each above a test object at y = 0. Those two objects differ in
// place and type alone, so the different landing heights come from the type.
TEST_F(WorldFloaterTest, Drop_AFloaterLandsOnAnObjectButFallsThroughAStarSeed)
{
    writeLevel("objects", rows, "<Objects>" + object("f", "floater", Vector2(0, 4)) +
                                    object("g", "floater", Vector2(5, 4)) + "</Objects>");
    auto world = load("objects");
    auto* block = new TestObject(Vector2(0, 0), false);
    auto* seed = new TestObject(Vector2(5, 0), false);
    seed->setType(InteractiveObject::OT_STAR_SEED);
    // Added after the load, these come behind the two floaters, which therefore keep indices 0 and
    // 1.
    world->addObject(block);
    world->addObject(seed);
    auto* onBlock = static_cast<Floater*>(world->getObjects()[0]);
    auto* throughSeed = static_cast<Floater*>(world->getObjects()[1]);
    run(*world, 2.0f);
    // The block's top is at y = 1; the star seed's is no obstacle, so the floor (-4) is.
    EXPECT_NEAR(1.0f, onBlock->getWorldAABB().min.y, 0.3f);
    EXPECT_NEAR(-4.0f, throughSeed->getWorldAABB().min.y, 0.3f);
    EXPECT_FALSE(block->hitBy.empty());
    EXPECT_TRUE(seed->hitBy.empty());
}

TEST_F(WorldFloaterTest, Pops_AnExplosionCoalAndAPoppingObjectPopTheBalloonAndTheRulesLoseTheLevel)
{
    struct Row {
        char const* what;
        int reason;
    };
    for (Row const& row : std::vector<Row>{{"explosion", WaterBalloon::WBCR_EXPLOSION},
                                           {"coal", WaterBalloon::WBCR_COAL},
                                           {"popping object", WaterBalloon::WBCR_POPPING_OBJECT}}) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> level = rows;
        // The coal needs no action later on, as the terrain itself is the cause. Rows 8 to 12
        // reach from y = 1.6 down to -2.4, so the balloon at the origin starts inside the band.
        if (row.reason == WaterBalloon::WBCR_COAL) {
            for (int y = 8; y < 13; ++y)
                level[size_t(y)] = std::string(20, 'c');
        }
        // Pictures are kept by name, so each row needs a level name of its own; a shared one could
        // bring back the terrain of the row before.
        std::string const name = std::string("pops_") + std::to_string(row.reason);
        writeLevel(name, level, "<Objects>" + object("b", "waterballoon", Vector2(0, 0),
                                                       "<Property name='InitialParticles' value='water 4'/>") +
                                      "</Objects>");
        auto world = load(name);
        ASSERT_EQ(1u, world->getObjects().size());
        auto* balloon = static_cast<WaterBalloon*>(world->getObjects()[0]);
        Forward forward;
        // The callback holds the plain address of this local, so it has to be alive while the
        // balloon can still report.
        forward.world = world.get();
        balloon->setBalloonCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Forward>(&forward, &Forward::onReport)));
        GameState* rules = world->getGameState();
        rules->init(balloon);
        if (row.reason == WaterBalloon::WBCR_EXPLOSION) {
            services(*world).goExplosion(Vector2(0, 0), 6.0f, 1.0f, false, false);
        } else if (row.reason == WaterBalloon::WBCR_POPPING_OBJECT) {
            auto* spikes = new TestObject(Vector2(0, 0), false);
            Tavrin::PropertyList pops;
            pops.setValueForKey("PopsBalloons", Tavrin::Property("1"));
            spikes->init("", pops, Tavrin::SharedPtr<Tavrin::Callback>());
            world->addObject(spikes);
        }
        world->update(1.0f / 60.0f);
        world->update(1.0f / 60.0f);
        // Comparing the whole list also demands a single report: a second pop in the other update
        // would make it two entries long and fail.
        EXPECT_EQ(std::vector<int>{row.reason}, forward.reasons);
        // Its four particles are in the fluids now (coal may boil them), and it is gone.
        Varno::Fluids* fluids = world->getFluids();
        EXPECT_EQ(4, fluids->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount() +
                         fluids->getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount());
        for (InteractiveObject* object : world->getObjects())
            EXPECT_NE(InteractiveObject::OT_WATER_BALLOON, object->getObjectType());
        rules->update(1.0f / 60.0f);
        EXPECT_TRUE(rules->isGameOver());
        EXPECT_EQ(GameState::LOSS_BALLOON_POPPED, rules->getLossReason());
    }
}
