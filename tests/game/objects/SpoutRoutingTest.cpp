// What spouts do with the particles that touch them: drains swallow them,
// forwarders share them out by percentage, black ooze breaks a forwarder's
// vacuum and the particlinator, which explodes when its break has played.
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Generator.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/Spout.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace ObjectTests;
using Varno::Spout;

namespace {

// Offers particles to spouts by hand and follows where they end up: in a target's queue, in a
// generator, or still in the fluid. The fixture holds the fake world and the fluids; a test builds
// spouts from property rows, links them, then calls touch, which plays the World's part and
// removes the particle if the spout says so. The particlinator tests add a machine with an
// animated sprite fed by a forwarder, and step it to see its animations, queue and explosion.
constexpr float STEP = 1.0f / 60.0f;

// A spout with a body of side 2 at its position, as its definition file would give it.
class BodySpout : public Spout {
public:
    BodySpout(Vector2 const& at, Varno::Fluids* fluids) : Spout(at, 0.0f, Vector2(1, 1), fluids)
    {
        // At scale 1 this square reaches one unit to each side of the position, so the default
        // touch point (0.2, 0.1) lies inside a spout at the origin.
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
};

// Records the fan reports a forwarder sends.
struct FanLog {
    void onState(void* p)
    {
        auto const* record = static_cast<Varno::InteractiveObject::VacuumStateCallbackParameters const*>(p);
        states.push_back(record->on);
    }
    // Kept in order of arrival, so {true, false} means one start followed by one stop, with no
    // repeated report.
    std::vector<bool> states;
};

// Counts the spout's reports of forwarded particles.
struct StateLog {
    void onState(void* p)
    {
        // The cast must match the record the spout sends; the values are copied, so the record
        // need not outlive the call.
        auto const* record = static_cast<Spout::SpoutStateCallbackParameters const*>(p);
        fluidTypes.push_back(record->fluidType);
        positions.push_back(record->position);
    }
    std::vector<int> fluidTypes;
    std::vector<Vector2> positions;
};

class SpoutRoutingTest : public testing::Test {
protected:
    SpoutRoutingTest() : fluids(400, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50))) {}

    std::unique_ptr<BodySpout> spout(std::vector<std::pair<std::string, std::string>> const& rows,
                                     Vector2 const& at = Vector2(0, 0))
    {
        // The caller owns the spout. Links between spouts are plain pointers, so a target has to
        // stay alive while a forwarder may still route to it.
        std::unique_ptr<BodySpout> made(new BodySpout(at, &fluids));
        made->setWorld(&world);
        complete(*made, props(rows));
        return made;
    }

    // A particle inside the spout's body, offered to it as the World would.
    bool touch(Spout& s, int fluidType, Vector2 const& at = Vector2(0.2f, 0.1f))
    {
        Varno::ParticleDescription d;
        d.fluidType = fluidType;
        d.particleIndex = fluids.addParticle(fluidType, 1.0f, at, at, 0.0f);
        bool remove = false;
        // Polygon 0 is the body. The spout only answers through remove; taking the particle out of
        // the fluid is left to the caller, so a refused one stays there.
        s.particleHasCollided(&fluids, d, 0, remove);
        if (remove)
            fluids.removeParticle(d);
        return remove;
    }

    // The spouts hold plain pointers to the world and the fluids. As members of the base fixture
    // both outlast the spouts a test or a derived fixture makes.
    FakeWorld world;
    Varno::Fluids fluids;
};

} // namespace

TEST_F(SpoutRoutingTest, Ranges_EachShareFollowsThePreviousOne)
{
    struct Row {
        std::vector<float> shares;
        std::vector<std::pair<int, int>> ranges;
    };
    // Both ends of a range are inclusive. The first ends at share * 100 - 1, and each later one
    // starts after the previous end and ends at start + share * 100. Shares of 0.25 and 0.75 give
    // 0 to 24, then 25 to 25 + 75 = 100. A single share of 1 therefore stops at 99.
    for (Row const& row : std::vector<Row>{
             {{0.5f, 0.5f}, {{0, 49}, {50, 100}}},
             {{0.33f, 0.33f, 0.33f}, {{0, 32}, {33, 66}, {67, 100}}},
             {{1.0f}, {{0, 99}}},
             {{0.25f, 0.75f}, {{0, 24}, {25, 100}}},
         }) {
        auto forwarder = spout({{"SpoutType", "forwarder"}});
        std::vector<std::unique_ptr<BodySpout>> targets;
        for (float share : row.shares) {
            // Kept in the vector because the forwarder receives only a plain pointer.
            targets.push_back(spout({}));
            forwarder->addConnectedSpout(targets.back().get(), share);
        }
        EXPECT_EQ(row.ranges, forwarder->getConnectedSpoutRanges());
        EXPECT_EQ(row.shares.size(), forwarder->getConnectedSpouts().size());
    }
}

TEST_F(SpoutRoutingTest, Forwarder_SharesCaughtParticlesByRollAndReportsEach)
{
    auto forwarder = spout({{"SpoutType", "forwarder"}});
    StateLog log;
    forwarder->setStateCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<StateLog>(&log, &StateLog::onState)));
    auto first = spout({});
    auto second = spout({});
    forwarder->addConnectedSpout(first.get(), 0.5f);
    forwarder->addConnectedSpout(second.get(), 0.5f);
    // A fixed seed repeats the same rolls on each run.
    std::srand(17);
    for (int i = 0; i < 400; ++i)
        EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    // The ranges 0 to 49 and 50 to 100 leave no gap, so none of the 400 particles is lost between
    // the two queues.
    EXPECT_EQ(400u, first->getQueueLength() + second->getQueueLength());
    // An even split of 400 has a standard deviation of 10, so the margin of 40 is four deviations
    // wide.
    EXPECT_NEAR(200.0, double(first->getQueueLength()), 40.0);
    ASSERT_EQ(400u, log.fluidTypes.size());
    // For a particle passed on to a spout the report carries -1, not the water type.
    EXPECT_EQ(-1, log.fluidTypes[0]);
    // The intake lies one local scale below the forwarder.
    EXPECT_NEAR(-1.0f, log.positions[0].y, 1e-5f);
    // A forwarder is no wall: it gives the particle no push.
    Varno::ParticleDescription d;
    d.fluidType = GC::FLUID_TYPE_WATER;
    d.particleIndex = fluids.addParticle(d.fluidType, 1.0f, Vector2(0.2f, 0.1f), Vector2(0.2f, 0.1f), 0.0f);
    // With both targets off there is nowhere to route to, so the particle must be refused.
    first->setOn(false);
    second->setOn(false);
    // Set to true beforehand, so the forwarder has to clear it itself.
    bool remove = true;
    forwarder->particleHasCollided(&fluids, d, 0, remove);
    EXPECT_FALSE(remove);
    EXPECT_NEAR(0.1f, fluids.getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex)->pos.y, 1e-6f);
}

TEST_F(SpoutRoutingTest, Forwarder_ARefusingTargetLeavesTheParticle)
{
    auto forwarder = spout({{"SpoutType", "forwarder"}});
    auto touchSpout = spout({{"SpoutType", "touchspout"}, {"FluidType", "water"}});
    // A touch spout starts out endless; being connected as a target is what ends that.
    EXPECT_TRUE(touchSpout->isEndless());
    forwarder->addConnectedSpout(touchSpout.get(), 1.0f);
    // A touch target pours only what it is handed, and only while held.
    EXPECT_FALSE(touchSpout->isEndless());
    EXPECT_EQ(0u, touchSpout->getQueueLength());
    // Not held yet, so the target refuses and the particle stays in the fluid; after the touch
    // down the same offer is accepted.
    EXPECT_FALSE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    touchSpout->handleTouchDown(Vector2(0, 0));
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    EXPECT_EQ(1u, touchSpout->getQueueLength());
}

TEST_F(SpoutRoutingTest, Forwarder_ADestroyedTargetLeavesAGapInTheRolls)
{
    auto forwarder = spout({{"SpoutType", "forwarder"}});
    auto first = spout({});
    auto second = spout({});
    forwarder->addConnectedSpout(first.get(), 0.5f);
    forwarder->addConnectedSpout(second.get(), 0.5f);
    forwarder->notifyObjectDestroyed(first.get());
    ASSERT_EQ(1u, forwarder->getConnectedSpouts().size());
    EXPECT_EQ(second.get(), forwarder->getConnectedSpouts()[0]);
    // The remaining range is not widened to fill the hole: rolls from 0 to 49 now find no target.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{50, 100}}), forwarder->getConnectedSpoutRanges());
    std::srand(5);
    int taken = 0;
    for (int i = 0; i < 400; ++i)
        taken += touch(*forwarder, GC::FLUID_TYPE_WATER) ? 1 : 0;
    // The particles removed from the fluid and the ones queued must agree, so a roll into the gap
    // does not destroy a particle.
    EXPECT_EQ(size_t(taken), second->getQueueLength());
    EXPECT_NEAR(200.0, double(taken), 40.0);

    // Objects it does not hold change nothing.
    auto stranger = spout({});
    forwarder->notifyObjectDestroyed(stranger.get());
    forwarder->notifyObjectDestroyed(nullptr);
    EXPECT_EQ(1u, forwarder->getConnectedSpouts().size());
}

TEST_F(SpoutRoutingTest, Drain_SwallowsWhileOnAndIsSolidWhenOff)
{
    auto drain = spout({{"SpoutType", "drain"}});
    EXPECT_TRUE(touch(*drain, GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(touch(*drain, GC::FLUID_TYPE_BLACK_OOZE));
    drain->setOn(false);
    Varno::ParticleDescription d;
    d.fluidType = GC::FLUID_TYPE_WATER;
    // One of the two points is inside the body at y = 0.9 and the other above it at 1.5, so the
    // nearest way out is the top edge at y = 1.
    d.particleIndex = fluids.addParticle(d.fluidType, 1.0f, Vector2(0.0f, 0.9f), Vector2(0.0f, 1.5f), 0.0f);
    bool remove = true;
    drain->particleHasCollided(&fluids, d, 0, remove);
    EXPECT_FALSE(remove);
    // Pushed out to the top edge.
    EXPECT_NEAR(1.0f, fluids.getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex)->pos.y, 1e-5f);
}

TEST_F(SpoutRoutingTest, Vacuum_BlackOozeBreaksAForwardersVacuumOnce)
{
    FanLog fans;
    auto forwarder = std::unique_ptr<BodySpout>(new BodySpout(Vector2(0, 0), &fluids));
    forwarder->setWorld(&world);
    // The callbacks are set before the properties, because the first report comes while VacuumOn
    // is being applied.
    forwarder->setFanCallbacks(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<FanLog>(&fans, &FanLog::onState)),
        Tavrin::SharedPtr<Tavrin::Callback>());
    complete(*forwarder, props({{"SpoutType", "forwarder"}, {"VacuumOn", "1"}, {"VacuumMaxD", "4"}}));
    // The vacuum's area is added as a polygon after the body, which is index 0.
    ASSERT_EQ(1, forwarder->getVacuumShapeIndex());
    ASSERT_EQ((std::vector<bool>{true}), fans.states);
    auto target = spout({});
    forwarder->addConnectedSpout(target.get(), 1.0f);

    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE));
    EXPECT_TRUE(forwarder->isMouthBlocked());
    EXPECT_FALSE(forwarder->isVacuumOn());
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE));
    // The second ooze particle meets a vacuum that is already broken and sends no further report.
    EXPECT_EQ((std::vector<bool>{true, false}), fans.states);
    // Still routed: both went on.
    EXPECT_EQ(2u, target->getQueueLength());
    // Water still passes a broken forwarder; as a target it refuses.
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    auto feeder = spout({{"SpoutType", "forwarder"}}, Vector2(10, 0));
    feeder->addConnectedSpout(forwarder.get(), 1.0f);
    // The feeder at (10, 0) finds its one target refusing, so the water stays in the fluid.
    EXPECT_FALSE(touch(*feeder, GC::FLUID_TYPE_WATER, Vector2(10.2f, 0.1f)));
}

TEST_F(SpoutRoutingTest, Vacuum_OozeWithoutAVacuumBreaksNothing)
{
    auto forwarder = spout({{"SpoutType", "forwarder"}});
    auto target = spout({});
    forwarder->addConnectedSpout(target.get(), 1.0f);
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE));
    EXPECT_FALSE(forwarder->isMouthBlocked());
    target->setOn(false);
    // Ooze gets no special treatment without a vacuum: when the target is off it is refused like
    // water.
    EXPECT_FALSE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE));
}

namespace {

// A particlinator with one piece whose sprite has its three animations.
class ParticlinatorTest : public SpoutRoutingTest {
protected:
    void SetUp() override
    {
        machine.reset(new BodySpout(Vector2(0, 0), &fluids));
        machine->setWorld(&world);
        // Sprite 0 is added before the properties name it by that index.
        piece = new Tavrin::Sprite("piece", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
        using Mode = Tavrin::SpriteAnimation;
        piece->addAnimation(TestSupport::framedAnimation("IDLE", 1, 4.0f, Mode::PM_LOOP));
        piece->addAnimation(TestSupport::framedAnimation("SHOOT", 2, 4.0f, Mode::PM_LOOP));
        // This one plays once, so it comes to an end, which the explosion waits for; the other two
        // loop.
        piece->addAnimation(TestSupport::framedAnimation("BREAK", 3, 6.0f, Mode::PM_ONCE));
        machine->addSprite(piece, Vector2(0, 0), 0.0f, Vector2(1, 1), true, Varno::InteractiveObject::DL_BACK);
        complete(*machine, props({{"SpoutType", "particlinator"},
                                  {"ParticlinatorSprites", "0"},
                                  {"IdleAnimation", "IDLE"},
                                  {"ShootAnimation", "SHOOT"},
                                  {"BreakAnimation", "BREAK"},
                                  {"ParticlesPerSecond", "4"},
                                  {"OffsetToMouth", "0 1"}}));
        // Its body spans x from 4 to 6, clear of the machine's -1 to 1, so the tests touch it at
        // (5.2, 0.1).
        forwarder = spout({{"SpoutType", "forwarder"}}, Vector2(5, 0));
        forwarder->addConnectedSpout(machine.get(), 1.0f);
    }

    std::string playing() const
    {
        // An empty name stands for no animation, so the tests can compare without checking for
        // null.
        return piece->getCurrentAnimation().isNull() ? std::string() : piece->getCurrentAnimation()->getName();
    }

    std::unique_ptr<BodySpout> machine;
    // Declared after machine and so destroyed before it, which means the link to the machine does
    // not outlive its target.
    std::unique_ptr<BodySpout> forwarder;
    Tavrin::Sprite* piece = nullptr;
};

} // namespace

TEST_F(ParticlinatorTest, ShootsHalfASecondAfterEachFeedAndMakesNoParticles)
{
    ASSERT_EQ(1u, machine->getParticlinatorPieces().size());
    // One step lets the idle animation start before anything is fed.
    machine->update(STEP);
    EXPECT_EQ("IDLE", playing());
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER, Vector2(5.2f, 0.1f)));
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER, Vector2(5.2f, 0.1f)));
    EXPECT_EQ(2u, machine->getQueueLength());
    int const before = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount();
    int shootSteps = 0;
    for (int i = 0; i < 60; ++i) {
        machine->update(STEP);
        shootSteps += playing() == "SHOOT" ? 1 : 0;
    }
    // Half a second is 30 steps, with one step of slack for rounding. The two feeds came together,
    // so their times do not add up to a full second.
    EXPECT_NEAR(30, shootSteps, 1);
    EXPECT_EQ("IDLE", playing());
    EXPECT_EQ(0u, machine->getQueueLength());
    // The queue has emptied, yet the number of live water particles is unchanged: the machine uses
    // up what it is fed.
    EXPECT_EQ(before, fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
}

TEST_F(ParticlinatorTest, OozeBreaksItThenItExplodesOnceAndIsRemoved)
{
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE, Vector2(5.2f, 0.1f)));
    EXPECT_FALSE(machine->isOn());
    EXPECT_EQ("BREAK", playing());
    EXPECT_EQ(0u, machine->getQueueLength());
    // A broken machine is fed no further.
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_BLACK_OOZE, Vector2(5.2f, 0.1f)));
    EXPECT_EQ("BREAK", playing());

    // Three frames at six per second: the break ends after half a second.
    for (int i = 0; i < 25; ++i)
        machine->update(STEP);
    // 25 steps are about 0.42 seconds, short of the half second; the 20 that follow bring it to
    // 0.75.
    EXPECT_FALSE(machine->getRemove());
    EXPECT_TRUE(world.explosions.empty());
    for (int i = 0; i < 20; ++i)
        machine->update(STEP);
    EXPECT_TRUE(machine->getRemove());
    // Several steps have passed since the break ended, so a count of one shows that the explosion
    // does not repeat.
    ASSERT_EQ(1u, world.explosions.size());
    FakeWorld::Explosion const& blast = world.explosions[0];
    EXPECT_FLOAT_EQ(4000.0f, blast.power);
    EXPECT_FLOAT_EQ(2.0f, blast.radius);
    EXPECT_NEAR(0.0f, blast.pos.x, 1e-5f);
    // The blast sits at the mouth, which OffsetToMouth "0 1" puts one unit above the machine.
    EXPECT_NEAR(1.0f, blast.pos.y, 1e-5f);
    EXPECT_TRUE(blast.explodePipes);
    EXPECT_FALSE(blast.destroySpouts);
    // Going: it takes nothing more.
    EXPECT_FALSE(machine->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
}

TEST_F(ParticlinatorTest, PiecesComeFromEachListInTurn)
{
    // The sprite list sets the number of pieces, and the other lists are matched to it by
    // position. An entry that is no number, here x, becomes sprite 0, and a list that runs out
    // leaves an empty name.
    auto s = spout({{"ParticlinatorSprites", "2 x 1"}, {"IdleAnimation", "A B"}, {"BreakAnimation", "Z"}});
    std::vector<Spout::ParticlinatorPiece> const& pieces = s->getParticlinatorPieces();
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ(2, pieces[0].spriteIndex);
    EXPECT_EQ(0, pieces[1].spriteIndex);
    EXPECT_EQ(1, pieces[2].spriteIndex);
    EXPECT_EQ("B", pieces[1].idleAnimation);
    EXPECT_EQ("", pieces[2].idleAnimation);
    EXPECT_EQ("Z", pieces[0].breakAnimation);
    EXPECT_EQ("", pieces[1].shootAnimation);
}

namespace {

std::unique_ptr<Varno::Generator> generator(std::vector<std::pair<std::string, std::string>> const& rows)
{
    // Placed at x = 20, well away from the bodies of the spouts in these tests.
    std::unique_ptr<Varno::Generator> made(new Varno::Generator(Vector2(20, 0), 0.0f, Vector2(1, 1)));
    complete(*made, props(rows));
    return made;
}

} // namespace

TEST_F(SpoutRoutingTest, Generator_AnAcceptedParticleAlsoFeedsTheFirstGeneratorOnly)
{
    auto forwarder = spout({{"SpoutType", "forwarder"}});
    StateLog log;
    forwarder->setStateCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<StateLog>(&log, &StateLog::onState)));
    auto target = spout({});
    auto first = generator({{"AllowedFluids", "water"}});
    auto second = generator({{"AllowedFluids", "water"}});
    forwarder->addConnectedSpout(target.get(), 1.0f);
    forwarder->addGenerator(first.get());
    forwarder->addGenerator(second.get());
    EXPECT_TRUE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    EXPECT_EQ(1u, target->getQueueLength());
    // The one particle counts twice, once in the target's queue and once in the first generator,
    // and each gives its own report, hence the two log entries.
    EXPECT_EQ(1, first->getParticleData());
    EXPECT_EQ(0, second->getParticleData());
    EXPECT_EQ(2u, log.fluidTypes.size());

    // The spout refusing still leaves it to the generator; the generator refusing keeps it in the fluid.
    target->setOn(false);
    EXPECT_FALSE(touch(*forwarder, GC::FLUID_TYPE_WATER));
    // Reads 0 although it read 1 above: the refused particle was not counted, and the earlier one
    // does not show up again.
    EXPECT_EQ(0, first->getParticleData());
    // This forwarder has no target spout, so the generator alone decides whether a particle is
    // taken.
    auto alone = spout({{"SpoutType", "forwarder"}});
    alone->addGenerator(first.get());
    EXPECT_TRUE(touch(*alone, GC::FLUID_TYPE_WATER));
    EXPECT_EQ(1, first->getParticleData());
    // Water allowed blocks steam, which the generator then refuses unharmed.
    EXPECT_FALSE(touch(*alone, GC::FLUID_TYPE_STEAM));
    EXPECT_FALSE(first->isBroken());

    EXPECT_TRUE(alone->hasGenerator(first.get()));
    alone->notifyObjectDestroyed(first.get());
    EXPECT_FALSE(alone->hasGenerator(first.get()));
    // The destroyed generator was already unlinked, so there is nothing to remove and the call
    // says so.
    EXPECT_FALSE(alone->removeGenerator(first.get()));
}

TEST_F(SpoutRoutingTest, Generator_FluidSetsAreExchangedWhenLinked)
{
    using Set = std::set<GC::FluidType>;
    struct Row {
        std::vector<std::pair<std::string, std::string>> spoutRows;
        std::vector<std::pair<std::string, std::string>> generatorRows;
        Set generatorAllowed;
        Set generatorBlocked;
        Set spoutBlocked;
    };
    // If the spout names allowed fluids, the generator ends up with those: in the fourth row its
    // own blackooze gives way to steam, and both blocked sets end up empty. If the spout names
    // none, the generator keeps its own set, and the fluids this blocks are taken over by the
    // spout: allowing water blocks steam on both sides.
    for (Row const& row : std::vector<Row>{
             {{{"AllowedFluids", "water"}}, {}, {GC::FLUID_TYPE_WATER}, {}, {}},
             {{}, {{"AllowedFluids", "water"}}, {GC::FLUID_TYPE_WATER}, {GC::FLUID_TYPE_STEAM}, {GC::FLUID_TYPE_STEAM}},
             {{}, {{"AllowedFluids", "steam blackooze"}},
              {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_BLACK_OOZE}, {GC::FLUID_TYPE_WATER}, {GC::FLUID_TYPE_WATER}},
             {{{"AllowedFluids", "steam"}, {"BlockedFluids", "blackooze"}}, {{"AllowedFluids", "blackooze"}},
              {GC::FLUID_TYPE_STEAM}, {}, {}},
             {{{"BlockedFluids", "water"}}, {}, {}, {GC::FLUID_TYPE_WATER}, {GC::FLUID_TYPE_WATER}},
         }) {
        std::vector<std::pair<std::string, std::string>> rows = {{"SpoutType", "forwarder"}};
        rows.insert(rows.end(), row.spoutRows.begin(), row.spoutRows.end());
        auto forwarder = spout(rows);
        auto linked = generator(row.generatorRows);
        // The exchange happens inside this call, so both sides must have their properties by now.
        forwarder->addGenerator(linked.get());
        EXPECT_EQ(row.generatorAllowed, linked->getAllowedFluids());
        EXPECT_EQ(row.generatorBlocked, linked->getBlockedFluids());
        EXPECT_EQ(row.spoutBlocked, forwarder->getBlockedFluids());
    }
}

TEST_F(SpoutRoutingTest, Emitter_SitsAtTheMouthAndRunsWhileTheParticlinatorShoots)
{
    auto machine = spout({{"SpoutType", "particlinator"},
                          {"OffsetToMouth", "0 1.5"},
                          {"ParticleEmitter", "/Varno/Particles/none.emitter"}});
    Tavrin::ParticleEmitter* emitter = machine->getEmitter();
    ASSERT_NE(nullptr, emitter);
    EXPECT_EQ(Vector2(0.0f, 1.5f), emitter->getLocalPosition());
    // Without an EmitterAngle key the emitter is turned by half a circle, which is pi.
    EXPECT_FLOAT_EQ(3.14159274f, emitter->getLocalAngle());
    // A second description replaces the first; the angle comes from the key.
    machine->setProperties(props({{"ParticleEmitter", "/Varno/Particles/other.emitter"}, {"EmitterAngle", "90"}}));
    // Fetched again because the second description made a new emitter; the earlier pointer must no
    // longer be used.
    emitter = machine->getEmitter();
    ASSERT_NE(nullptr, emitter);
    // The key is in degrees and the angle in radians: 90 becomes pi / 2.
    EXPECT_NEAR(1.5707963f, emitter->getLocalAngle(), 1e-6f);

    machine->update(STEP);
    EXPECT_FALSE(emitter->isActive());
    EXPECT_TRUE(machine->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    machine->update(STEP);
    EXPECT_TRUE(emitter->isActive());
    // Together with the step above this makes 32 steps, about 0.53 seconds, just past the half
    // second of shooting.
    for (int i = 0; i < 31; ++i)
        machine->update(STEP);
    EXPECT_FALSE(emitter->isActive());
}

TEST_F(SpoutRoutingTest, BadInput_AnAbsurdShareOrCountIsBoundedWithALine)
{
    struct Row {
        float share;
        std::pair<int, int> range;
        bool logged;
    };
    // Shares that are not a number or are absurdly large count as 0, which gives the end 0 * 100 -
    // 1 = -1, a range that no roll can hit. A share of 2 is kept, ending at 199, and is not
    // logged.
    for (Row const& row : std::vector<Row>{{std::nanf(""), {0, -1}, true},
                                           {1e30f, {0, -1}, true},
                                           {-1e30f, {0, -1}, true},
                                           {2.0f, {0, 199}, false}}) {
        // A new capture for each row keeps one row's line from satisfying the next.
        TestSupport::LogCapture log;
        auto forwarder = spout({{"SpoutType", "forwarder"}});
        auto target = spout({});
        forwarder->addConnectedSpout(target.get(), row.share);
        ASSERT_EQ(1u, forwarder->getConnectedSpoutRanges().size());
        EXPECT_EQ(row.range, forwarder->getConnectedSpoutRanges()[0]) << row.share;
        EXPECT_EQ(row.logged, log.contains("share")) << row.share;
    }

    TestSupport::LogCapture log;
    auto s = spout({{"ParticleQueueThreshold", "2000000000"}});
    // The call still reports success although it takes only MAX_PARTICLES_PER_ADD of the two
    // billion; the log line is the one sign of the cut.
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 2000000000, 0.0f));
    EXPECT_EQ(size_t(Spout::MAX_PARTICLES_PER_ADD), s->getQueueLength());
    EXPECT_TRUE(log.contains("2000000000 particles asked for at once"));
}
