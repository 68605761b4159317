// Star seeds made by the World's factory from a level file, with the World
// and the level rules as their receivers: the hole each finds in the dirt,
// the hatch the rules count as a star, the death the screen hears of, and
// the World's lists that forget them; and the poison seeds a challenge asks for.
#include "WorldTestSupport.h"

#include "game/world/GameState.h"
#include "game/world/WorldTerrain.h"

#include <fstream>
#include <sstream>

using namespace WorldTests;
using Varno::GameState;
using Varno::InteractiveObject;
using Varno::StarSeed;
using Varno::World;

namespace {

// The length of one step in seconds; pour adds one particle per step of this length.
constexpr float STEP = 1.0f / 60.0f;

// A seed's polygon of radius 1.4 and nothing else; no sprites to wait for.
char const* const STAR_FILE = "<InteractiveObject><Shapes><Shape><Point pos='0 1.4'/><Point pos='1.35 0.45'/>"
                              "<Point pos='0.85 -1.15'/><Point pos='-0.85 -1.15'/><Point pos='-1.35 0.45'/>"
                              "</Shape></Shapes></InteractiveObject>";

// Places a star seed by grid column and row. The file name is star.hs in each case, also for the
// poison test, where the level's requirement makes the World load another definition.
std::string starXml(std::string const& name, int column, int row)
{
    return "<Object name='" + name + "'><GridLocation value='" + std::to_string(column) + "," + std::to_string(row) +
           "'/><Properties><Property name='Type' value='star'/><Property name='Filename' "
           "value='/Varno/Objects/star.hs'/></Properties></Object>";
}

} // namespace

// Fixture with a level of solid dirt that holds a goal and two seeds, 16 columns apart so that
// what is poured on one does not reach the other. The World owns the seeds and deletes them some
// steps after they hatch or die; left and right are borrowed, and listed tells whether the World
// still has them.
class WorldStarSeedTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Registered before the load, which is when the factory is asked for "portal". The need of
        // 100000 is far above the few dozen particles poured here, so the goal is not met and the
        // level does not end during a test.
        Varno::registerObjectType("portal", [](World&, Vector2 const& position, float, Vector2 const&) {
            auto* portal = new KindObject(InteractiveObject::OT_PORTAL, position);
            portal->accepts = {GC::FLUID_TYPE_WATER};
            portal->need = 100000;
            // The cast gives the lambda the base pointer as its return type; without it the type
            // would be deduced as KindObject*.
            return static_cast<InteractiveObject*>(portal);
        });
        content.write("Varno/Objects/star.hs", STAR_FILE);
        writeLevel("stars", filled(40, 30, 'd'),
                   "<Objects><Object name='goal'><GridLocation value='3,3'/><Properties><Property name='Type' "
                   "value='portal'/></Properties></Object>" +
                       starXml("left", 12, 15) + starXml("right", 28, 15) + "</Objects>");
        world = load("stars");
        // The World writes to the fixture's flag through this pointer from now on, so TearDown
        // takes it back.
        world->setStarSeedDeathFlag(&died);
        ASSERT_EQ(2u, world->getObjectLists().starSeeds().size());
        // The list follows the object file here, "left" before "right". The tests depend on that
        // order, as nothing else tells the two apart.
        left = dynamic_cast<StarSeed*>(world->getObjectLists().starSeeds()[0]);
        right = dynamic_cast<StarSeed*>(world->getObjectLists().starSeeds()[1]);
        ASSERT_NE(nullptr, left);
        ASSERT_NE(nullptr, right);
    }
    void TearDown() override
    {
        // There is no World if SetUp stopped early. The flag is detached first, so nothing done
        // while the World is destroyed can write to it.
        if (world)
            world->setStarSeedDeathFlag(nullptr);
        world.reset();
        WorldFixture::TearDown();
    }

    // One particle into the seed's middle every step.
    void pour(StarSeed* seed, int fluidType, int steps)
    {
        // Read once before the loop, since the World may delete the seed during the steps that
        // follow.
        Vector2 const at = seed->getWorldPosition();
        for (int i = 0; i < steps; ++i) {
            world->getFluids()->addParticle(fluidType, 1.0f, at, 0.0f);
            world->update(STEP);
        }
    }
    // Compares addresses without looking into the seed, so it can also be asked about one the
    // World has deleted.
    bool listed(StarSeed* seed) const
    {
        std::vector<InteractiveObject*> const& seeds = world->getObjectLists().starSeeds();
        return std::find(seeds.begin(), seeds.end(), seed) != seeds.end();
    }
    int materialAt(Vector2 const& p) const { return services(*world).getMaterialForPosition(p); }

    std::unique_ptr<World> world;
    StarSeed* left = nullptr;
    StarSeed* right = nullptr;
    bool died = false;
};

TEST_F(WorldStarSeedTest, Load_EachSeedFindsAHoleOfRadiusFourInTheDirt)
{
    for (StarSeed* seed : {left, right}) {
        Vector2 const at = seed->getWorldPosition();
        EXPECT_EQ(GC::MATERIAL_EMPTY, materialAt(at));
        // The probes at 3.3 and 4.8 lie well to either side of the radius of 4, because the
        // terrain is made of cells and the rim does not follow the circle exactly.
        EXPECT_EQ(GC::MATERIAL_EMPTY, materialAt(at + Vector2(3.3f, 0.0f)));
        EXPECT_EQ(GC::MATERIAL_EMPTY, materialAt(at + Vector2(0.0f, -3.3f)));
        EXPECT_EQ(GC::MATERIAL_DIRT, materialAt(at + Vector2(4.8f, 0.0f)));
        EXPECT_EQ(GC::MATERIAL_DIRT, materialAt(at + Vector2(0.0f, 4.8f)));
    }
    EXPECT_EQ(2, world->getGameState()->getNumSecondaryGoalsOfType(StarSeed::ST_NORMAL));
}

TEST_F(WorldStarSeedTest, PlatinumSeed_ItsLoadCutsOnlyDirtRoundItAndBuildsTheHolesMesh)
{
    std::vector<std::string> rows = filled(40, 30, 'd');
    // Rock in columns 22 to 24 of rows 7 to 9, starting two columns from the seed at column 20 and
    // so reaching into the circle to be cut.
    for (int y = 7; y < 10; ++y)
        rows[size_t(y)].replace(22, 3, "rrr");
    writeLevel("platinum", rows);
    std::unique_ptr<World> level = load("platinum");
    KindObject seed(InteractiveObject::OT_STAR_SEED, level->getGrid()->getCellPos(Varno::GridCell{20, 8}));
    // platinumSeedLoaded takes the address of a pointer to the seed, not the seed itself, hence
    // this extra variable.
    InteractiveObject* loaded = &seed;
    Vector2 const at = seed.getWorldPosition();
    // Taken before the cut; a count that differs afterwards shows that the dirt was meshed anew
    // without a step of the World.
    int const before = level->getTerrain().getMeshVertexCount(Varno::GridCell{0, 0}, GC::MATERIAL_DIRT, false);
    ASSERT_EQ(GC::MATERIAL_ROCK, level->getMaterialInfo(22, 8)->material);
    // A null argument cuts nothing: the dirt at the seed is still there.
    level->platinumSeedLoaded(nullptr);
    EXPECT_EQ(GC::MATERIAL_DIRT, services(*level).getMaterialForPosition(at));

    level->platinumSeedLoaded(&loaded);
    EXPECT_EQ(GC::MATERIAL_EMPTY, services(*level).getMaterialForPosition(at));
    // Probed to the left, above and below; the right side is where the rock was put.
    EXPECT_EQ(GC::MATERIAL_EMPTY, services(*level).getMaterialForPosition(at + Vector2(-3.3f, 0.0f)));
    EXPECT_EQ(GC::MATERIAL_EMPTY, services(*level).getMaterialForPosition(at + Vector2(0.0f, 3.3f)));
    EXPECT_EQ(GC::MATERIAL_DIRT, services(*level).getMaterialForPosition(at + Vector2(-4.8f, 0.0f)));
    EXPECT_EQ(GC::MATERIAL_DIRT, services(*level).getMaterialForPosition(at + Vector2(0.0f, 4.8f)));
    // Rock inside the circle stays.
    EXPECT_EQ(GC::MATERIAL_ROCK, level->getMaterialInfo(22, 8)->material);
    // The meshes are built at once, not at the next frame's end.
    EXPECT_NE(before, level->getTerrain().getMeshVertexCount(Varno::GridCell{0, 0}, GC::MATERIAL_DIRT, false));
}

TEST_F(WorldStarSeedTest, Water_HatchesTheSeedTheRulesCountAStarAndTheWorldLetsItGo)
{
    pour(left, GC::FLUID_TYPE_WATER, 60);
    EXPECT_EQ(StarSeed::SS_HATCHED, left->getState());
    GameState* rules = world->getGameState();
    EXPECT_EQ(1, rules->getNumSecondaryGoalSuccesses(-1));
    EXPECT_EQ(0, rules->getNumSecondaryGoalFailures(-1));
    EXPECT_FALSE(died);
    // The other seed, a cave away, took nothing.
    EXPECT_EQ(0, right->getAbsorbed());
    // Hatching and leaving are separate: right after the pour the seed could still be asked for
    // its state, and these further steps let the World drop it from its list.
    for (int i = 0; i < 20; ++i)
        world->update(STEP);
    EXPECT_FALSE(listed(left));
    EXPECT_TRUE(listed(right));
    // The count stays once the seed is gone.
    EXPECT_EQ(1, rules->getNumSecondaryGoalSuccesses(-1));
}

TEST_F(WorldStarSeedTest, Ooze_KillsTheSeedTheScreenHearsOfItAndTheRulesCountAFailure)
{
    pour(right, GC::FLUID_TYPE_BLACK_OOZE, 12);
    EXPECT_TRUE(died);
    EXPECT_FALSE(listed(right));
    EXPECT_EQ(1, world->getGameState()->getNumSecondaryGoalFailures(-1));
    EXPECT_EQ(0, world->getGameState()->getNumSecondaryGoalSuccesses(-1));
    // A dead seed never hatches, however much water follows.
    pour(right, GC::FLUID_TYPE_WATER, 10);
    EXPECT_EQ(0, world->getGameState()->getNumSecondaryGoalSuccesses(-1));
}

TEST_F(WorldStarSeedTest, Explosion_KillsTheSeedAtOnceWithoutTheFade)
{
    // The blast is centred 2 to the side with radius 1, so it comes within 1 of the seed's middle.
    // The polygon reaches out to 1.35, so the blast overlaps it without covering its centre.
    services(*world).goExplosion(left->getWorldPosition() + Vector2(2.0f, 0.0f), 1.0f, 10.0f, false, false);
    // Checked before the World has made a step: flag, list and count have changed within the call
    // itself.
    EXPECT_TRUE(died);
    EXPECT_FALSE(listed(left));
    EXPECT_EQ(1, world->getGameState()->getNumSecondaryGoalFailures(-1));
    world->update(STEP);
    // The step after the blast leaves the other seed in its place and does not bring the dead one
    // back.
    EXPECT_EQ(1u, world->getObjectLists().starSeeds().size());
}

// A level whose challenge asks for poison seeds builds its seeds from the
// shipped star_poison.hs: black ooze fills them and water kills them.
TEST_F(WorldFixture, PoisonSeeds_TheShippedPoisonSeedFillsWithOozeAndDiesOfWater)
{
    std::ifstream shipped(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Objects/star_poison.hs");
    ASSERT_TRUE(shipped.good()) << "the poison seed's definition is shipped";
    std::stringstream definition;
    definition << shipped.rdbuf();
    // The test reads from its own content folder, so the built definition is copied there before
    // the level is loaded.
    content.write("Varno/Objects/star_poison.hs", definition.str());
    Varno::registerObjectType("portal", [](World&, Vector2 const& position, float, Vector2 const&) {
        auto* portal = new KindObject(InteractiveObject::OT_PORTAL, position);
        portal->need = 100000;
        return static_cast<InteractiveObject*>(portal);
    });
    writeLevel("poison", filled(40, 30, 'd'),
               "<Objects><Object name='goal'><GridLocation value='3,3'/><Properties><Property name='Type' "
               "value='portal'/></Properties></Object>" +
                   starXml("oozed", 12, 15) + starXml("watered", 28, 15) + "</Objects>");
    World world(0.8f, 90);
    std::string requirements = "tolvarseeds";
    // Set before loadLevel, because the seeds are made during the load and the requirement decides
    // which definition they are built from.
    world.setLevelRequirements(requirements);
    world.loadLevel("/poison.png", done.callback());
    ASSERT_EQ(1, done.count);
    ASSERT_EQ(2u, world.getObjectLists().starSeeds().size());
    auto* oozed = dynamic_cast<StarSeed*>(world.getObjectLists().starSeeds()[0]);
    auto* watered = dynamic_cast<StarSeed*>(world.getObjectLists().starSeeds()[1]);
    ASSERT_NE(nullptr, oozed);
    ASSERT_NE(nullptr, watered);
    for (StarSeed* seed : {oozed, watered}) {
        // The object file says star.hs; that the seeds report star_poison.hs shows the exchange
        // took place.
        EXPECT_EQ("/Varno/Objects/star_poison.hs", seed->getFilename());
        EXPECT_EQ(GC::FLUID_TYPE_BLACK_OOZE, seed->getAllowedFluid());
        EXPECT_EQ(GC::FLUID_TYPE_STEAM, seed->getIgnoreFluid());
        EXPECT_FALSE(seed->getFillTexture().isNull());
    }
    // The same pour as in the star seed fixture, for a World that is local to this test. The
    // position is again read once, ahead of the steps.
    auto pour = [&](StarSeed* seed, int fluidType, int steps) {
        Vector2 const at = seed->getWorldPosition();
        for (int i = 0; i < steps; ++i) {
            world.getFluids()->addParticle(fluidType, 1.0f, at, 0.0f);
            world.update(STEP);
        }
    };
    // Steam goes first, while the seed is still idle, so anything absorbed here could come from
    // nothing else.
    pour(oozed, GC::FLUID_TYPE_STEAM, 20);
    EXPECT_EQ(0, oozed->getAbsorbed()) << "steam neither fills nor kills it";
    EXPECT_EQ(StarSeed::SS_IDLE, oozed->getState());
    // A seed that hatches or dies leaves the World, which deletes it: from
    // here on only the rules and the World's list are asked.
    GameState* rules = world.getGameState();
    pour(oozed, GC::FLUID_TYPE_BLACK_OOZE, 60);
    EXPECT_EQ(1, rules->getNumSecondaryGoalSuccesses(-1)) << "ooze hatches it";
    EXPECT_EQ(0, rules->getNumSecondaryGoalFailures(-1));
    // Besides showing that the hatched seed is gone, this makes sure that the other still exists
    // before it is poured on.
    ASSERT_EQ((std::vector<InteractiveObject*>{watered}), world.getObjectLists().starSeeds());
    pour(watered, GC::FLUID_TYPE_WATER, 12);
    // The success from the first seed stays at one: the second adds to the failures and to nothing
    // else.
    EXPECT_EQ(1, rules->getNumSecondaryGoalSuccesses(-1));
    EXPECT_EQ(1, rules->getNumSecondaryGoalFailures(-1)) << "water kills it";
}
