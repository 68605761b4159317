// The goal chain in a real World: the factory's generators, doors and
// portals, the portal doors named and linked to generators, and levels
// played at fixed steps in which fluid reaching a generator lights the
// door and wins, or a wrong fluid kills the generator and loses.
#include "WorldTestSupport.h"

#include "engine/graphics/Sprite.h"
#include "game/objects/Door.h"
#include "game/objects/Generator.h"
#include "game/objects/Portal.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/world/GameState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::Door;
using Varno::Generator;
using Varno::InteractiveObject;
using Varno::Portal;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;

// Hands every particle that touches it to its generator, as a forwarding
// intake does; what the generator takes leaves the fluid.
class Feeder : public InteractiveObject {
public:
    Feeder(Vector2 const& position, float halfWidth)
        : InteractiveObject(position, 0.0f, Vector2(1.0f, 1.0f), true, false)
    {
        setLocalShapes({{Vector2(-halfWidth, -0.5f), Vector2(-halfWidth, 0.5f), Vector2(halfWidth, 0.5f),
                         Vector2(halfWidth, -0.5f)}});
    }
    void particleHasCollided(Varno::Fluids* fluids, Varno::ParticleDescription const& particle, int shape,
                             bool& remove) override
    {
        remove = false;
        Tavrin::FluidParticle const* p = fluids->getParticlesForFluid(particle.fluidType)->getParticle(particle.particleIndex);
        if (generator != nullptr && p != nullptr && generator->addParticles(particle.fluidType, 1, p->temperature)) {
            remove = true;
            ++fed;
            return;
        }
        _handleCollision(fluids, particle, shape);
    }

    Generator* generator = nullptr;
    int fed = 0;
};

} // namespace

class WorldGoalTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The shipped definition, sprite and texture files behind the test's own.
        mBuilt = std::string(VARNO_CONTENT_BUILD_DIR);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2, mBuilt);
    }
    void TearDown() override
    {
        world.reset();
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mBuilt);
        WorldFixture::TearDown();
    }

    static std::string object(std::string const& name, std::string const& cell,
                              std::vector<std::pair<std::string, std::string>> const& properties)
    {
        std::string xml = "<Object name='" + name + "'><GridLocation value='" + cell + "'/><Properties>";
        for (auto const& p : properties)
            xml += "<Property name='" + p.first + "' value='" + p.second + "'/>";
        return xml + "</Properties></Object>";
    }

    template <class T>
    T* named(std::string const& name) const
    {
        for (InteractiveObject* o : world->getObjects()) {
            if (name == o->getName())
                return dynamic_cast<T*>(o);
        }
        return nullptr;
    }

    // 40 x 30 cells in a rock box: a block of fluid over a feeder on the
    // floor, and a sealed pool of water at the side that never runs out,
    // more than the goal needs, so the level is not lost for want of water.
    void writeBasin(std::string const& name, char fluid, std::string const& objects)
    {
        std::vector<std::string> rows = filled(40, 30, '.');
        for (int y = 0; y < 30; ++y) {
            rows[size_t(y)][0] = rows[size_t(y)][39] = 'r';
            if (y >= 26)
                rows[size_t(y)] = std::string(40, 'r');
        }
        for (int y = 2; y < 12; ++y)
            rows[size_t(y)].replace(8, 12, std::string(12, fluid));
        for (int y = 13; y < 26; ++y)
            rows[size_t(y)].replace(28, 9, y == 13 || y == 25 ? "rrrrrrrrr" : "r.......r");
        for (int y = 14; y < 25; ++y)
            rows[size_t(y)].replace(29, 7, "wwwwwww");
        writeLevel(name, rows, "<Objects>" + objects + "</Objects>");
    }

    std::string goalObjects(char const* allowed) const
    {
        return object("goal", "30,8", {{"Type", "portal"}, {"Filename", "/Varno/Objects/portal.hs"}}) +
               object("gen", "24,20",
                      {{"Type", "generator"},
                       {"Filename", "/Varno/Objects/generator.hs"},
                       {"AllowedFluids", allowed},
                       {"ConnectedDoor0", "PORTAL_DOOR_0"}});
    }

    // The feeder on the floor under the fluid block, fed to the named generator.
    Feeder* addFeeder()
    {
        Vector2 const floor = world->getGrid()->getCellPos(Varno::GridCell{14, 25});
        auto* feeder = new Feeder(floor, 5.0f);
        feeder->generator = named<Generator>("gen");
        world->addObject(feeder);
        return feeder;
    }

    // The objects as the World draws them, under a camera of 16 x 9 units
    // (80 pixels per unit) centred on a point; the pixel under a world point.
    void drawObjects(Vector2 centre)
    {
        Vector2 size(16.0f, 9.0f);
        Vector2 const savedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(centre, size);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        world->draw(&batch, centre, size, World::DRAW_OBJECTS);
        batch.flush();
        Tavrin::ScreenCoord::sScreenSize = savedScreen;
        mCamera = centre;
    }
    TestSupport::GLContext::Pixel at(Vector2 const& p)
    {
        return gl().readPixel(int(std::floor((p.x - mCamera.x) * 80.0f + TestSupport::GLContext::WIDTH / 2.0f)),
                              int(std::floor((p.y - mCamera.y) * 80.0f + TestSupport::GLContext::HEIGHT / 2.0f)));
    }
    static bool is(TestSupport::GLContext::Pixel const& p, Tavrin::Color const& c)
    {
        return p[0] == c.r && p[1] == c.g && p[2] == c.b;
    }
    static std::string describe(TestSupport::GLContext::Pixel const& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }

    void step()
    {
        world->preUpdate(STEP);
        world->update(STEP);
        world->postUpdate(STEP);
    }

    std::unique_ptr<World> world;
    std::string mBuilt;
    Vector2 mCamera;
};

TEST_F(WorldGoalTest, Load_PortalDoorsAreNamedTakenInAndLinkedToTheirGenerators)
{
    TestSupport::LogCapture log;
    writeLevel("goals", filled(40, 30, '.'),
               "<Objects>" +
                   object("a", "5,5", {{"Type", "Portal"}, {"Filename", "/Varno/Objects/portal.hs"}, {"NumberDoors", "2"}}) +
                   object("b", "30,5", {{"Type", "portal"}, {"Filename", "/Varno/Objects/portal.hs"}, {"NumberDoors", "2"}}) +
                   object("g0", "10,20",
                          {{"Type", "generator"}, {"AllowedFluids", "water"}, {"ConnectedDoor0", "PORTAL_DOOR_0"},
                           {"ConnectedDoor1", "PORTAL_DOOR_2"}}) +
                   object("g1", "20,20",
                          {{"Type", "Generator"}, {"AllowedFluids", "steam"}, {"ConnectedDoor0", "PORTAL_DOOR_1"},
                           {"ConnectedDoor1", "PORTAL_DOOR_7"}}) +
                   object("d", "25,25", {{"Type", "door"}}) + "</Objects>");
    world = load("goals");
    ASSERT_EQ(1, done.count);
    EXPECT_EQ(0, world->getStats().pendingLoads);
    ASSERT_EQ(9u, world->getObjects().size());
    ASSERT_EQ(2u, world->getObjectLists().portals().size());
    auto* a = dynamic_cast<Portal*>(world->getObjectLists().portals()[0]);
    auto* b = dynamic_cast<Portal*>(world->getObjectLists().portals()[1]);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(InteractiveObject::OT_DOOR, named<Door>("d")->getObjectType());

    // Counted down within a portal from its last door; the next portal
    // starts on the number the last one ended on, and the later name wins.
    ASSERT_EQ(2u, a->getDoors().size());
    ASSERT_EQ(2u, b->getDoors().size());
    EXPECT_STREQ("PORTAL_DOOR_0", a->getDoors()[0]->getName());
    EXPECT_STREQ("PORTAL_DOOR_1", a->getDoors()[1]->getName());
    EXPECT_STREQ("PORTAL_DOOR_1", b->getDoors()[0]->getName());
    EXPECT_STREQ("PORTAL_DOOR_2", b->getDoors()[1]->getName());
    for (Portal* portal : {a, b}) {
        for (Door* door : portal->getDoors()) {
            EXPECT_TRUE(door->isComplete());
            EXPECT_TRUE(door->hasLightMarkers());
            EXPECT_EQ(static_cast<Varno::WorldServices*>(world.get()), door->getWorld());
            EXPECT_EQ(1, std::count(world->getObjects().begin(), world->getObjects().end(), door));
            EXPECT_EQ(portal->getWorldPosition(), door->getWorldPosition());
        }
    }

    auto* g0 = named<Generator>("g0");
    auto* g1 = named<Generator>("g1");
    ASSERT_NE(nullptr, g0);
    ASSERT_NE(nullptr, g1);
    EXPECT_EQ((std::vector<Generator*>{g0}), a->getDoors()[0]->getGenerators());
    EXPECT_EQ((std::vector<Generator*>{g1}), b->getDoors()[0]->getGenerators());
    EXPECT_EQ((std::vector<Generator*>{g0}), b->getDoors()[1]->getGenerators());
    EXPECT_TRUE(a->getDoors()[1]->getGenerators().empty());
    EXPECT_EQ((std::vector<Door*>{a->getDoors()[0], b->getDoors()[1]}), g0->getDoors());
    // A door name that names nothing is skipped with a line.
    EXPECT_TRUE(log.contains("PORTAL_DOOR_7"));
    EXPECT_EQ(1u, g1->getDoors().size());
    // The rules take the portals' fluids.
    EXPECT_EQ((std::vector<int>{GC::FLUID_TYPE_WATER}), a->getAcceptableFluids());
    EXPECT_EQ((std::vector<int>{GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER}), b->getAcceptableFluids());
}

TEST_F(WorldGoalTest, Play_WaterReachingTheGeneratorLightsTheDoorAndWins)
{
    writeBasin("basin", 'w', goalObjects("water"));
    world = load("basin");
    ASSERT_EQ(1, done.count);
    auto* portal = named<Portal>("goal");
    auto* generator = named<Generator>("gen");
    auto* door = named<Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, portal);
    ASSERT_NE(nullptr, generator);
    ASSERT_NE(nullptr, door);
    ASSERT_EQ((std::vector<Generator*>{generator}), door->getGenerators());
    Feeder* feeder = addFeeder();
    Varno::GameState* rules = world->getGameState();

    bool spun = false;
    bool drawn = false;
    int wonAt = -1;
    for (int i = 0; i < 1200 && wonAt < 0; ++i) {
        step();
        spun = spun || generator->isOn();
        if (!drawn && door->getLitCount() == 7) {
            // The lights as the World draws them: the door at scale 0.8 puts
            // a light cell of 0.8 x 1.44 below its upper-left marker at (-1.6, 4).
            drawn = true;
            Vector2 const p = door->getWorldPosition();
            drawObjects(p);
            auto light = [&](int column, int row) {
                return p + Vector2(-1.6f + (float(column) + 0.5f) * 0.8f, 4.0f - (float(row) + 0.5f) * 1.44f);
            };
            EXPECT_TRUE(is(at(light(3, 0)), Door::COLOR_TOP_COOL)) << describe(at(light(3, 0)));
            EXPECT_TRUE(is(at(light(2, 1)), Tavrin::Color(45, 205, 229))) << describe(at(light(2, 1)));
            EXPECT_TRUE(is(at(light(3, 2)), Tavrin::Color(45, 186, 229))) << describe(at(light(3, 2)));
            EXPECT_TRUE(is(at(light(1, 2)), Door::COLOR_OFF)) << describe(at(light(1, 2)));
            EXPECT_TRUE(is(at(light(0, 0)), Door::COLOR_OFF)) << describe(at(light(0, 0)));
        }
        ASSERT_FALSE(rules->isGameOver()) << "step " << i << ", reason " << rules->getLossReason();
        if (rules->isGameWon())
            wonAt = i;
    }
    ASSERT_GE(wonAt, 0);
    EXPECT_TRUE(drawn);
    // 20 lights come on one per 0.05 s at least after the first particle arrives.
    EXPECT_GT(float(wonAt) * STEP, 1.0f);
    EXPECT_GE(feeder->fed, Door::GOAL_PARTICLES);
    EXPECT_TRUE(spun);
    EXPECT_FALSE(generator->isBroken());
    EXPECT_EQ(Door::GOAL_PARTICLES, door->getLitCount());
    EXPECT_TRUE(door->isFull());
    EXPECT_TRUE(portal->isOn());
    // The one door of a portal is never opened by it.
    EXPECT_FALSE(door->isOpened());
    EXPECT_EQ(feeder->fed - Door::GOAL_PARTICLES, rules->getGoalOverflow());
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_FALSE(rules->isGameOver());
}

TEST_F(WorldGoalTest, Play_AFluidTheGeneratorDoesNotTakeKillsItAndLosesByItsTemperature)
{
    struct Case {
        char fluid;
        char const* animation;
        int reason;
    };
    for (Case const& c : {Case{'o', "GOO_KILL", Varno::GameState::LOSS_GENERATOR_KILLED},
                          Case{'h', "HEAT_KILL", Varno::GameState::LOSS_GENERATOR_KILLED_HOT},
                          Case{'k', "COLD_KILL", Varno::GameState::LOSS_GENERATOR_KILLED_COLD}}) {
        SCOPED_TRACE(c.animation);
        // A level of its own each: pictures are kept by name.
        std::string const name = std::string("basin_") + c.fluid;
        writeBasin(name, c.fluid, goalObjects("water"));
        world = load(name);
        auto* generator = named<Generator>("gen");
        ASSERT_NE(nullptr, generator);
        addFeeder();
        Varno::GameState* rules = world->getGameState();
        for (int i = 0; i < 600 && !rules->isGameOver(); ++i)
            step();
        EXPECT_TRUE(generator->isBroken());
        ASSERT_FALSE(generator->getSpriteAt(0)->getCurrentAnimation().isNull());
        EXPECT_EQ(c.animation, generator->getSpriteAt(0)->getCurrentAnimation()->getName());
        EXPECT_TRUE(rules->isGameOver());
        EXPECT_EQ(c.reason, rules->getLossReason());
        EXPECT_FALSE(rules->isGameWon());
        world.reset();
    }
}

// The shipped goal levels: every object loads, the portal's doors are named,
// taken in and fed by their generators, their lights in the fluid's colours.
TEST_F(WorldGoalTest, Shipped_GoalLevelsWireTheirGeneratorsToThePortalDoors)
{
    struct Case {
        char const* level;
        size_t objects;
        std::vector<std::vector<char const*>> generatorsPerDoor;
        Tavrin::Color top;
    };
    std::vector<Case> const cases = {
        {"LP_ONE/first_drops", 9, {{"generator"}}, Door::COLOR_TOP_COOL},
        {"LP_ONE/down_the_chute", 16, {{"gen_left"}, {"gen_right"}}, Door::COLOR_TOP_COOL},
        {"LP_TWO/steam_rising", 8, {{"boiler"}}, Door::COLOR_TOP_HEAT},
        {"LP_TWO/floodgate", 10, {{"generator"}}, Door::COLOR_TOP_COOL},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.level);
        world.reset(new World(0.8f, 90));
        done.count = 0;
        world->loadLevel(std::string("/Varno/Levels/") + c.level + ".png", done.callback());
        ASSERT_TRUE(world->hasLevel());
        EXPECT_EQ(1, done.count);
        EXPECT_EQ(0, world->getStats().pendingLoads);
        EXPECT_EQ(c.objects, world->getObjects().size());
        for (InteractiveObject* o : world->getObjects())
            EXPECT_TRUE(o->isComplete()) << o->getName();
        auto* portal = named<Portal>("goal");
        ASSERT_NE(nullptr, portal);
        ASSERT_EQ(std::vector<InteractiveObject*>{portal}, world->getObjectLists().portals());
        ASSERT_EQ(c.generatorsPerDoor.size(), portal->getDoors().size());
        for (size_t d = 0; d < c.generatorsPerDoor.size(); ++d) {
            Door* door = portal->getDoors()[d];
            EXPECT_EQ("PORTAL_DOOR_" + std::to_string(d), door->getName());
            EXPECT_TRUE(door->hasLightMarkers());
            std::vector<Generator*> expected;
            for (char const* name : c.generatorsPerDoor[d])
                expected.push_back(named<Generator>(name));
            EXPECT_EQ(expected, door->getGenerators());
            EXPECT_EQ(c.top, door->getTopColor());
        }
        EXPECT_FALSE(portal->getAcceptableFluids().empty());
    }
}

// The whole chain with real spouts: an open spout pours into a forwarding
// intake, which hands each particle to its generator; the door fills and
// the portal wins the level.
TEST_F(WorldGoalTest, Chain_AnOpenSpoutPoursIntoTheIntakeTheDoorFillsAndTheLevelIsWon)
{
    std::vector<std::string> rows = filled(40, 30, '.');
    for (int y = 0; y < 30; ++y) {
        rows[size_t(y)][0] = rows[size_t(y)][39] = 'r';
        if (y >= 26)
            rows[size_t(y)] = std::string(40, 'r');
    }
    writeLevel("chain", rows,
               "<Objects>" + goalObjects("water") +
                   object("tap", "14,6",
                          {{"Type", "spout"},
                           {"Filename", "/Varno/Objects/spout.hs"},
                           {"FluidType", "water"},
                           {"NumberParticles", "60"},
                           {"ParticlesPerSecond", "20"},
                           {"ExpulsionAngle", "-90"},
                           {"OffsetToMouth", "0 -1"}}) +
                   object("intake", "14,25",
                          {{"Type", "spout"},
                           {"Filename", "/Varno/Objects/goal_intake.hs"},
                           {"ConnectedGenerator0", "gen"}}) +
                   "</Objects>");
    world = load("chain");
    ASSERT_EQ(1, done.count);
    auto* door = named<Door>("PORTAL_DOOR_0");
    auto* generator = named<Generator>("gen");
    ASSERT_NE(nullptr, door);
    ASSERT_NE(nullptr, generator);
    Varno::GameState* rules = world->getGameState();
    int wonAt = -1;
    for (int i = 0; i < 1800 && wonAt < 0; ++i) {
        step();
        ASSERT_FALSE(rules->isGameOver()) << "step " << i << ", reason " << rules->getLossReason();
        if (rules->isGameWon())
            wonAt = i;
    }
    ASSERT_GE(wonAt, 0);
    EXPECT_EQ(Door::GOAL_PARTICLES, door->getLitCount());
    EXPECT_TRUE(door->isFull());
    EXPECT_TRUE(named<Portal>("goal")->isOn());
    EXPECT_FALSE(generator->isBroken());
}

// The first level as shipped: one cut down through the shelf lets the water
// fall to the intake on the chamber floor, which fills the door and wins.
TEST_F(WorldGoalTest, Chain_FirstDropsIsWonByOneCutThroughItsShelf)
{
    world.reset(new World(0.8f, 90));
    world->loadLevel("/Varno/Levels/LP_ONE/first_drops.png", done.callback());
    ASSERT_TRUE(world->hasLevel());
    Varno::GameState* rules = world->getGameState();
    auto cell = [&](int x, int y) { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); };
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_FALSE(rules->isGameOver());
    // A finger down at the shelf's top, through it a half cell a step, and up.
    strokeWorld(*world, cell(106, 48), cell(106, 58), [&] { step(); });
    for (int y = 50; y <= 57; ++y)
        ASSERT_EQ(GC::MATERIAL_EMPTY, material(*world, 106, y)) << "row " << y;
    auto* door = named<Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    int wonAt = -1;
    for (int i = 0; i < 3600 && wonAt < 0; ++i) {
        step();
        ASSERT_FALSE(rules->isGameOver()) << "step " << i << ", reason " << rules->getLossReason();
        if (rules->isGameWon())
            wonAt = i;
    }
    ASSERT_GE(wonAt, 0);
    EXPECT_EQ(Door::GOAL_PARTICLES, door->getLitCount());
    EXPECT_FALSE(named<Generator>("generator")->isBroken());
}

// The second pack's first level as shipped: one cut down through the dirt
// plug over the steam chamber lets the steam rise up the shaft to the hood,
// which feeds the boiler behind the goal door.
TEST_F(WorldGoalTest, Chain_SteamRisingIsWonByOneCutThroughThePlugOverItsSteam)
{
    world.reset(new World(0.8f, 90));
    world->loadLevel("/Varno/Levels/LP_TWO/steam_rising.png", done.callback());
    ASSERT_TRUE(world->hasLevel());
    Varno::GameState* rules = world->getGameState();
    auto cell = [&](int x, int y) { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); };
    for (int i = 0; i < 30; ++i)
        step();
    strokeWorld(*world, cell(106, 78), cell(106, 97), [&] { step(); });
    for (int y = 80; y <= 95; ++y)
        ASSERT_EQ(GC::MATERIAL_EMPTY, material(*world, 106, y)) << "row " << y;
    int wonAt = -1;
    for (int i = 0; i < 3600 && wonAt < 0; ++i) {
        step();
        ASSERT_FALSE(rules->isGameOver()) << "step " << i << ", reason " << rules->getLossReason();
        if (rules->isGameWon())
            wonAt = i;
    }
    ASSERT_GE(wonAt, 0);
    EXPECT_EQ(Door::GOAL_PARTICLES, named<Door>("PORTAL_DOOR_0")->getLitCount());
}

// A spout may hand its generator a fluid set of its own; the door's colours
// follow that set whatever the order of the objects in the file.
TEST_F(WorldGoalTest, Links_DoorsAreLinkedAfterTheSpoutsHaveHandedTheirGeneratorsTheirFluids)
{
    writeLevel("steamy", filled(40, 30, '.'),
               "<Objects>" + goalObjects("water") +
                   object("intake", "14,25",
                          {{"Type", "spout"},
                           {"Filename", "/Varno/Objects/goal_intake.hs"},
                           {"AllowedFluids", "steam"},
                           {"ConnectedGenerator0", "gen"}}) +
                   "</Objects>");
    world = load("steamy");
    auto* door = named<Door>("PORTAL_DOOR_0");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ((std::set<GC::FluidType>{GC::FLUID_TYPE_STEAM}), named<Generator>("gen")->getAllowedFluids());
    EXPECT_EQ(Door::COLOR_TOP_HEAT, door->getTopColor());
    EXPECT_EQ(Door::COLOR_BOTTOM_HEAT, door->getBottomColor());
    EXPECT_EQ((std::vector<int>{GC::FLUID_TYPE_STEAM}), named<Portal>("goal")->getAcceptableFluids());
}
