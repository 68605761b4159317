// Spouts in a real level: made by the factory for "Type" spout, pouring into
// the World's fluid with its reports, their mouths in the terrain deciding the
// fluids on offer to the rules, and their links read from the object file.
#include "game/objects/Door.h"
#include "game/objects/Generator.h"
#include "game/objects/Spout.h"
#include "game/world/World.h"
#include "support/LogCapture.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>


using namespace WorldTests;
using Varno::Spout;
using Varno::World;

namespace {

// Sixty steps make one second of World time; the particle counts expected below are worked out
// from this.
constexpr float STEP = 1.0f / 60.0f;

// Fixture for levels whose objects are spouts. A test writes a level with its object file, loads
// it, and looks its spouts up by name. The lookup is repeated after steps that may remove objects,
// since a pointer kept from before could then point at a deleted spout.
class WorldSpoutTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Follows the base SetUp because the outline is written into the content that it prepares.
        writeSpoutOutline();
    }

    // Null has two meanings: no object has the name, or the first one that has it is not a Spout.
    // The removal tests rely on the first to show that a spout has left the World.
    static Spout* spoutNamed(Varno::World& world, std::string const& name)
    {
        for (Varno::InteractiveObject* object : world.getObjects()) {
            if (name == object->getName())
                return dynamic_cast<Spout*>(object);
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WorldSpoutTest, Factory_ASpoutPoursIntoTheWorldsFluidAndReports)
{
    writeLevel("lv", filled(30, 30, '.'),
               "<Objects>" +
                   spoutLine("open", "15,10",
                           propertyLine("SpoutType", "openspout") + propertyLine("FluidType", "water") +
                               propertyLine("ParticlesPerSecond", "10") + propertyLine("ExpulsionAngle", "-90") +
                               propertyLine("OffsetToMouth", "0 -1.5")) +
                   "</Objects>");
    auto world = load("lv");
    // The load callback has run exactly once by the time load returns, so the objects can be
    // looked up without stepping the World first.
    ASSERT_EQ(1, done.count);
    Spout* open = spoutNamed(*world, "open");
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(Varno::InteractiveObject::OT_SPOUT, open->getObjectType());
    EXPECT_TRUE(open->isComplete());
    // The properties give no NumberParticles, which makes this open spout an endless supply of its
    // fluid and of no other.
    EXPECT_TRUE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_WATER));
    EXPECT_FALSE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_STEAM));

    for (int i = 0; i < 60; ++i)
        world->update(STEP);
    int const poured = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount();
    // Ten particles a second for 60 steps of 1/60 s make 10. The tolerance of one covers a
    // particle due right at the end of the second.
    EXPECT_NEAR(10, poured, 1);
    // The World heard of the last one: its water sound timer runs.
    EXPECT_GT(world->getStats().spoutSoundTimer(GC::FLUID_TYPE_WATER), 0.0f);
}

TEST_F(WorldSpoutTest, Supply_AMouthInTheTerrainTakesItsFluidOffUntilDugFree)
{
    std::vector<std::string> rows = filled(30, 30, '.');
    // Rows 18 to 29 are dirt, so the two spouts at row 22 start with their mouths buried, while
    // the finite one at row 5 stands in the open.
    for (int y = 18; y < 30; ++y)
        rows[size_t(y)] = std::string(30, 'd');
    writeLevel("lv", rows,
               "<Objects>" +
                   spoutLine("buried", "10,22", propertyLine("SpoutType", "openspout") + propertyLine("FluidType", "steam")) +
                   spoutLine("held", "20,22", propertyLine("SpoutType", "touchspout") + propertyLine("FluidType", "blackooze")) +
                   spoutLine("finite", "25,5",
                           propertyLine("SpoutType", "openspout") + propertyLine("FluidType", "water") +
                               propertyLine("NumberParticles", "3")) +
                   "</Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    // Loaded with free mouths as far as anyone knows.
    EXPECT_TRUE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_TRUE(world->hasTouchSpoutFluidType(GC::FLUID_TYPE_BLACK_OOZE));
    // Its mouth is free, yet three particles are no endless supply, so the finite spout does not
    // put water on offer.
    EXPECT_FALSE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_WATER));

    // Blocked mouths are found in a step, not at load. That is why the same two queries answered
    // true just above and answer false from here on.
    world->update(STEP);
    EXPECT_TRUE(spoutNamed(*world, "buried")->isMouthBlocked());
    EXPECT_TRUE(spoutNamed(*world, "held")->isMouthBlocked());
    EXPECT_FALSE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_FALSE(world->hasTouchSpoutFluidType(GC::FLUID_TYPE_BLACK_OOZE));

    // Dig out the steam spout only.
    Vector2 const mouth = spoutNamed(*world, "buried")->getMouthPosition();
    // With both ends at the mouth the capsule is a circle of radius 4. The other spout sits ten
    // columns away and stays buried, which the last check confirms.
    world->clearMaterialInCapsule(mouth, mouth, 4.0f, std::vector<int>{GC::MATERIAL_DIRT}, false);
    // The dug mouth is noticed in this step; before it the steam would still be off.
    world->update(STEP);
    EXPECT_FALSE(spoutNamed(*world, "buried")->isMouthBlocked());
    EXPECT_TRUE(world->hasEndlessSpoutFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_FALSE(world->hasTouchSpoutFluidType(GC::FLUID_TYPE_BLACK_OOZE));
}

TEST_F(WorldSpoutTest, Links_ConnectedSpoutsTakeTheirSharesAndOtherTargetsAreSkipped)
{
    TestSupport::LogCapture log;
    // The fourth link names "box", an object without a Type, so it is no spout to connect to. It
    // comes last in the list, and the three good links keep their order.
    writeLevel("lv", filled(30, 30, '.'),
               "<Objects>" +
                   spoutLine("fwd", "5,5",
                           propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedSpout0", "a") +
                               propertyLine("ConnectedSpoutProbability0", "0.33") + propertyLine("ConnectedSpout1", "b") +
                               propertyLine("ConnectedSpoutProbability1", "0.33") + propertyLine("ConnectedSpout2", "c") +
                               propertyLine("ConnectedSpoutProbability2", "0.33") + propertyLine("ConnectedSpout3", "box")) +
                   spoutLine("a", "10,5", "") + spoutLine("b", "15,5", "") + spoutLine("c", "20,5", "") +
                   "<Object name='box'><Properties/></Object></Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    Spout* forwarder = spoutNamed(*world, "fwd");
    ASSERT_NE(nullptr, forwarder);
    ASSERT_EQ(3u, forwarder->getConnectedSpouts().size());
    EXPECT_EQ(spoutNamed(*world, "a"), forwarder->getConnectedSpouts()[0]);
    EXPECT_EQ(spoutNamed(*world, "c"), forwarder->getConnectedSpouts()[2]);
    // Both ends of a range are included. Three shares of 0.33 add up to 0.99, yet the ranges cover
    // 0 to 100 without a hole: the last one runs on to 100.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 32}, {33, 66}, {67, 100}}), forwarder->getConnectedSpoutRanges());
    EXPECT_TRUE(log.contains("link ConnectedSpout of 'fwd' to 'box' skipped"));
}

// A spout linked to a goal spout (either way round) feeds it: the feeder is
// listed among the World's spouts and the level takes the goal's preset.
TEST_F(WorldSpoutTest, Links_ASpoutFeedingAGoalSpoutIsListedWithTheGoalsPreset)
{
    // One pair of linked spouts. "from" carries the link to "to"; feeder names the one expected in
    // the World's spout list, and null means that the list stays empty.
    struct Case {
        char const* name;
        std::string fromProperties;
        std::string toProperties;
        char const* feeder;
        char const* preset;
    };
    std::string const goal = propertyLine("Goal", "1") + propertyLine("GoalPreset", "Tolvar");
    // In the second case the goal holds the link, so the feeder is the link's target. The third
    // has the same link without a goal, which shows that a connection alone lists nothing.
    std::vector<Case> const cases = {
        {"to a goal", propertyLine("SpoutType", "forwarder"), goal, "from", "Tolvar"},
        {"from a goal", goal, "", "to", "Tolvar"},
        {"no goal", propertyLine("SpoutType", "forwarder"), "", nullptr, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeLevel("lv", filled(30, 30, '.'),
                   "<Objects>" + spoutLine("from", "5,5", c.fromProperties + propertyLine("ConnectedSpout0", "to")) +
                       spoutLine("to", "20,5", c.toProperties) + "</Objects>");
        // The counter belongs to the fixture and would otherwise carry over from the load of the
        // case before.
        done.count = 0;
        auto world = load("lv");
        ASSERT_EQ(1, done.count);
        ASSERT_EQ(1u, spoutNamed(*world, "from")->getConnectedSpouts().size());
        std::vector<Varno::InteractiveObject*> expected;
        if (c.feeder != nullptr)
            expected.push_back(spoutNamed(*world, c.feeder));
        // Compared as a whole list, so the goal spout itself turning up in it would fail as well.
        EXPECT_EQ(expected, world->getObjectLists().spouts());
        EXPECT_EQ(c.preset, world->getStats().goalPreset);
        // A feeder the level loses leaves the list.
        if (c.feeder != nullptr) {
            // The position is read from the spout while it still exists. The blast has a radius of
            // 3 and the other spout is 15 columns off, so the feeder alone is hit.
            services(*world).goExplosion(spoutNamed(*world, c.feeder)->getWorldPosition(), 3.0f, 10.0f, false, true);
            // The spout is gone after this step, and the lookup below turns null; its entry in the
            // list has to go with it, or the World would keep a dangling pointer there.
            world->update(STEP);
            ASSERT_EQ(nullptr, spoutNamed(*world, c.feeder));
            EXPECT_TRUE(world->getObjectLists().spouts().empty());
        }
    }
}

// Links of one kind are applied in the order of the linking objects' names,
// not of the file: two feeders of one goal are listed by name.
TEST_F(WorldSpoutTest, Links_OfOneKindAreAppliedInTheOrderOfTheLinkingNames)
{
    std::string const feeds = propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedSpout0", "goal");
    // The file names the feeders in exactly the reverse of their alphabetical order, so a list in
    // file order would fail and could not pass by chance.
    writeLevel("lv", filled(40, 30, '.'),
               "<Objects>" + spoutLine("zeta", "5,5", feeds) + spoutLine("mid", "10,5", feeds) + spoutLine("alpha", "15,5", feeds) +
                   spoutLine("goal", "30,5", propertyLine("Goal", "1")) + "</Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    EXPECT_EQ((std::vector<Varno::InteractiveObject*>{spoutNamed(*world, "alpha"), spoutNamed(*world, "mid"),
                                                      spoutNamed(*world, "zeta")}),
              world->getObjectLists().spouts());
}

TEST_F(WorldSpoutTest, Links_ASpoutTheWorldRemovesLeavesAGap)
{
    // "a" stands far from both others, so that a blast of radius 3 round it leaves the forwarder
    // and "b" untouched.
    writeLevel("lv", filled(40, 30, '.'),
               "<Objects>" +
                   spoutLine("fwd", "5,5",
                           propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedSpout0", "a") +
                               propertyLine("ConnectedSpoutProbability0", "0.5") + propertyLine("ConnectedSpout1", "b") +
                               propertyLine("ConnectedSpoutProbability1", "0.5")) +
                   spoutLine("a", "30,20", "") + spoutLine("b", "10,5", "") + "</Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    Spout* a = spoutNamed(*world, "a");
    ASSERT_NE(nullptr, a);
    // An explosion that destroys spouts reaches only "a".
    services(*world).goExplosion(a->getWorldPosition(), 3.0f, 10.0f, false, true);
    world->update(STEP);
    EXPECT_EQ(nullptr, spoutNamed(*world, "a"));
    // Looked up afresh after the step and not kept from before it.
    Spout* forwarder = spoutNamed(*world, "fwd");
    ASSERT_EQ(1u, forwarder->getConnectedSpouts().size());
    EXPECT_EQ(spoutNamed(*world, "b"), forwarder->getConnectedSpouts()[0]);
    // "b" keeps the range 50 to 100 that it had beside "a". The shares are not worked out again,
    // so 0 to 49 now belongs to no spout: that is the gap.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{50, 100}}), forwarder->getConnectedSpoutRanges());
}

TEST_F(WorldSpoutTest, Links_APouredParticleReachesTheForwardersGenerator)
{
    // The intake lies six rows below the open spout in the same column, in the way of the falling
    // drops. The generator is placed off to the side at -8 8, so particles reach it through the
    // link and not by falling on it.
    writeLevel("lv", filled(30, 30, '.'),
               "<Objects>" +
                   spoutLine("open", "15,8",
                           propertyLine("FluidType", "water") + propertyLine("ParticlesPerSecond", "20") +
                               propertyLine("ExpulsionAngle", "-90") + propertyLine("OffsetToMouth", "0 -1.5")) +
                   spoutLine("intake", "15,14", propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedGenerator0", "gen")) +
                   "<Object name='gen'><AbsoluteLocation value='-8 8'/><Properties>"
                   "<Property name='Type' value='Generator'/><Property name='AllowedFluids' value='water'/>"
                   "</Properties></Object></Objects>");
    auto world = load("lv");
    ASSERT_EQ(1, done.count);
    Spout* intake = spoutNamed(*world, "intake");
    ASSERT_NE(nullptr, intake);
    ASSERT_EQ(1u, intake->getGenerators().size());
    Varno::Generator* generator = intake->getGenerators()[0];
    EXPECT_EQ(std::string("gen"), generator->getName());
    // Linked with water allowed: steam is what the intake blocks.
    EXPECT_EQ((std::set<GC::FluidType>{GC::FLUID_TYPE_STEAM}), generator->getBlockedFluids());
    // Drops thrown high over the open top stay in the fluid under a screen top far above.
    world->setShowTopEdge(false, 1000.0f);
    int counted = 0;
    for (int i = 0; i < 180; ++i) {
        world->update(STEP);
        // Read after each step and added up. This gives a total because the generator's figure
        // covers one step; a running total would be counted again and again and overshoot the
        // balance below.
        counted += generator->getParticleData();
    }
    // Needed beside the balance below, which would also hold if nothing had been taken in and all
    // 60 drops were still in the fluid.
    EXPECT_GT(counted, 20);
    // What was counted left the fluid: about 60 were poured in 3 s.
    int const live = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount();
    // 180 steps are 3 s, and 20 a second make 60. A drop counted but left in the fluid would be in
    // both figures and push the sum above that.
    EXPECT_NEAR(60, live + counted, 1);
}

// The shipped level: two spouts on timers, an intake feeding the
// particlinator behind it and the goal's generator.
TEST_F(WorldSpoutTest, Content_TwoSpoutsPourThroughTheDugBandIntoTheIntake)
{
    // This test runs on the level as built, with the objects and sprites it refers to, so these
    // folders are copied before the World loads it.
    copyBuiltContent({"Levels", "Objects", "Sprites"});
    // The spouts' spread draws from rand(): the same pour wherever the batch runs this.
    std::srand(1);
    Varno::World world(0.8f, 90);
    world.loadLevel("/Varno/Levels/LP_ONE/two_spouts.png", done.callback());
    ASSERT_TRUE(world.hasLevel());
    ASSERT_EQ(1, done.count);
    // The tag is the level's file name without folder and extension.
    EXPECT_EQ("two_spouts", world.getWorldlocationTag());

    Spout* left = spoutNamed(world, "spout_left");
    Spout* right = spoutNamed(world, "spout_right");
    Spout* intake = spoutNamed(world, "intake");
    Spout* machine = spoutNamed(world, "particlinator");
    // Checked together before the first use, since the lines below dereference all four.
    ASSERT_TRUE(left != nullptr && right != nullptr && intake != nullptr && machine != nullptr);
    EXPECT_EQ(100u, left->getQueueLength());
    EXPECT_TRUE(left->isOn());
    EXPECT_TRUE(right->isOn());
    EXPECT_EQ(Spout::ST_FORWARDER, intake->getSpoutType());
    EXPECT_GE(intake->getVacuumShapeIndex(), 0);
    EXPECT_EQ(Spout::ST_PARTICLINATOR, machine->getSpoutType());
    ASSERT_EQ(1u, intake->getConnectedSpouts().size());
    EXPECT_EQ(machine, intake->getConnectedSpouts()[0]);
    ASSERT_EQ(1u, intake->getGenerators().size());
    Varno::Generator* generator = intake->getGenerators()[0];
    // Finite spouts on timers offer no endless supply.
    EXPECT_FALSE(world.hasEndlessSpoutFluidType(GC::FLUID_TYPE_WATER));

    // Dig below each spout and through the plug at the funnel's neck.
    Varno::Grid const* grid = world.getGrid();
    std::vector<int> const dirt = {GC::MATERIAL_DIRT};
    // One upright shaft under each spout, from row 22 down to row 50 and 3.2 to either side of its
    // column.
    for (int column : {56, 154})
        world.clearMaterialInCapsule(grid->getCellPos(Varno::GridCell{column, 22}),
                                     grid->getCellPos(Varno::GridCell{column, 50}), 3.2f, dirt, false);
    // A level cut along row 74, from column 86 to 124, which opens the neck between the two
    // shafts.
    world.clearMaterialInCapsule(grid->getCellPos(Varno::GridCell{86, 74}), grid->getCellPos(Varno::GridCell{124, 74}),
                                 4.0f, dirt, false);
    // The goal door collects what the generator counts.
    ASSERT_EQ(1u, generator->getDoors().size());
    Varno::Door const* door = generator->getDoors()[0];
    bool shot = false;
    for (int i = 0; i < 3000; ++i) {
        world.update(STEP);
        // The timer is above zero just for a while after a shot, so the sight of it is kept;
        // reading it after the loop could miss a shot made earlier.
        shot = shot || machine->getShootTimer() > 0.0f;
    }
    ASSERT_EQ(1u, door->getInputs().size());
    // What the door has received so far plus what the generator still holds, so the result does
    // not depend on when the last hand-over took place.
    int const counted = door->getInputs()[0].received + generator->getParticleData();
    EXPECT_EQ(0u, left->getQueueLength());
    EXPECT_EQ(0u, right->getQueueLength());
    // 3000 steps are 50 s, time enough to empty both queues of their 100. The bound is low because
    // some drops go to the particlinator and others may not reach the intake.
    EXPECT_GT(counted, 10) << counted;
    // The particlinator took its share too and shot.
    EXPECT_TRUE(shot);
}

TEST_F(WorldSpoutTest, TemperatureSources_ColdAndHotSpoutsCountByKindAndQueue)
{
    int const unlimited = World::UNLIMITED_SOURCE;
    struct Row {
        char const* what;
        std::string properties;
        int cooling;
        int heating;
    };
    // A touch spout counts as one source whatever its fluid, if it is cold or hot. An open spout
    // of ooze counts as unlimited when endless and as one when finite, its five particles
    // notwithstanding. Cold water from an endless open spout counts as nothing, and so does a
    // spout without a temperature.
    std::vector<Row> const rows = {
        {"cold touch spout of water", propertyLine("SpoutType", "touchspout") + propertyLine("FluidTemperature", "cold") +
                                          propertyLine("FluidType", "water"), 1, 0},
        {"hot touch spout", propertyLine("SpoutType", "touchspout") + propertyLine("FluidTemperature", "hot") +
                                propertyLine("FluidType", "water"), 0, 1},
        {"endless open spout of cold ooze", propertyLine("SpoutType", "openspout") + propertyLine("FluidTemperature", "cold") +
                                                propertyLine("FluidType", "blackooze"), unlimited, 0},
        {"finite open spout of hot ooze", propertyLine("SpoutType", "openspout") + propertyLine("FluidTemperature", "hot") +
                                              propertyLine("FluidType", "blackooze") + propertyLine("NumberParticles", "5"),
         0, 1},
        {"endless open spout of cold water", propertyLine("SpoutType", "openspout") +
                                                 propertyLine("FluidTemperature", "cold") + propertyLine("FluidType", "water"),
         0, 0},
        {"touch spout of neutral water", propertyLine("SpoutType", "touchspout") + propertyLine("FluidType", "water"), 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        writeLevel("lv", filled(30, 30, '.'), "<Objects>" + spoutLine("s", "15,10", row.properties) + "</Objects>");
        // A new World for each row, so no source from the row before is left in the counts.
        std::unique_ptr<World> world = load("lv");
        ASSERT_NE(nullptr, spoutNamed(*world, "s"));
        EXPECT_EQ(row.cooling, world->coolingElementCount());
        EXPECT_EQ(row.heating, world->heatingElementCount());
    }
}
