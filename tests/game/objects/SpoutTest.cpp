// Spouts pouring into the fluid: rates, endless and finite queues, touch
// spouts, the blocked mouth, a full fluid, the valve and the touch sounds.
#include "engine/graphics/Sprite.h"
#include "game/fluids/Fluids.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/SoundsByLength.h"
#include "game/objects/Spout.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>

using namespace ObjectTests;
using Varno::Spout;

namespace {

// Sixty updates make one second, so the step counts in these tests read as sixtieths of a second:
// 30 steps are half a second.
constexpr float STEP = 1.0f / 60.0f;

// Tests make spouts through spout(), which pour into the shared pool unless handed another one.
// The spouts are given the addresses of world and fluids, and being locals of the test body they
// are gone before those members are destroyed.
class SpoutTest : public testing::Test {
protected:
    SpoutTest() : fluids(200, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50))) {}

    // A spout at the origin pouring straight up, made from the rows given.
    std::unique_ptr<Spout> spout(std::vector<std::pair<std::string, std::string>> const& rows,
                                 Varno::Fluids* into = nullptr)
    {
        // The world is set before the rows are completed. The angle row goes in ahead of the
        // caller's rows, so 90 degrees, straight up, holds for each test that names no angle.
        std::unique_ptr<Spout> made(new Spout(Vector2(0, 0), 0.0f, Vector2(1, 1), into != nullptr ? into : &fluids));
        made->setWorld(&world);
        std::vector<std::pair<std::string, std::string>> all = {{"ExpulsionAngle", "90"}};
        all.insert(all.end(), rows.begin(), rows.end());
        complete(*made, props(all));
        return made;
    }

    // Counts the shared pool only. A test that passes its own Fluids to spout() has to read that
    // pool's live count itself.
    int water() { return fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(); }

    // The steps (1-based) on which a particle appeared, over n steps.
    std::vector<int> releaseSteps(Spout& s, int n)
    {
        // The live count is compared before and after each update. A step that releases two
        // particles is listed twice, so the size of the result is the number released. Particles
        // already in the pool are left out because the count starts from them, and a count that
        // falls adds nothing.
        std::vector<int> steps;
        int before = water();
        for (int i = 1; i <= n; ++i) {
            s.update(STEP);
            int const now = water();
            for (int k = before; k < now; ++k)
                steps.push_back(i);
            before = now;
        }
        return steps;
    }

    FakeWorld world;
    Varno::Fluids fluids;
};

} // namespace

TEST_F(SpoutTest, Release_FiveAtTwoPerSecondComeHalfASecondApartThenStop)
{
    // Two per second is one every 30 steps, so the five are due at steps 30, 60, 90, 120 and 150,
    // each give or take one. The remaining 450 steps would show any particle beyond the fifth.
    auto s = spout({{"SpoutType", "openspout"}, {"FluidType", "water"}, {"NumberParticles", "5"},
                    {"ParticlesPerSecond", "2"}});
    EXPECT_EQ(5u, s->getQueueLength());
    std::vector<int> const steps = releaseSteps(*s, 600);
    ASSERT_EQ(5u, steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(30.0 * double(i + 1), steps[i], 1.0) << "particle " << i;
    EXPECT_EQ(0u, s->getQueueLength());
    // An empty queue reports -1 as its first fluid.
    EXPECT_EQ(-1, s->getFirstQueuedFluid());
}

TEST_F(SpoutTest, Release_TheFirstAtOnePerSecondLeavesAfterAboutOneSecond)
{
    // With no ParticlesPerSecond row the spout pours one per second. Seventy steps take in the
    // first release at about 60 and end well before the second at about 120.
    auto s = spout({{"FluidType", "water"}, {"NumberParticles", "3"}});
    std::vector<int> const steps = releaseSteps(*s, 70);
    ASSERT_EQ(1u, steps.size());
    EXPECT_NEAR(60, steps[0], 1);
}

TEST_F(SpoutTest, Release_EndlessNeverRunsDryAndAZeroCountEndsIt)
{
    for (char const* count : {"-1", ""}) {
        // Each pass gets a fresh pool, so its live count starts at zero. It is declared before the
        // spout that pours into it and so outlives it. The 60 particles expected stay far below
        // its limit of 200.
        Varno::Fluids steam(200, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
        std::vector<std::pair<std::string, std::string>> rows = {{"FluidType", "steam"}, {"ParticlesPerSecond", "6"}};
        // The row is added only when there is a text for it, so the spout is also tried with its
        // count left out, which is endless just as -1 is.
        if (*count != '\0')
            rows.push_back({"NumberParticles", count});
        auto s = spout(rows, &steam);
        EXPECT_TRUE(s->isEndless()) << count;
        for (int i = 0; i < 600; ++i)
            s->update(STEP);
        EXPECT_NEAR(60, steam.getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount(), 1) << count;
        // An endless supply is a single queue entry that stays in place after some 60 releases, so
        // here the queue length says nothing about how much is left to pour.
        EXPECT_EQ(1u, s->getQueueLength());
        EXPECT_EQ(GC::FLUID_TYPE_STEAM, s->getFirstQueuedFluid());

        // Setting the properties again on a spout that is already pouring replaces its supply: a
        // count of zero clears the endless flag and empties the queue at once.
        s->setProperties(props({{"FluidType", "steam"}, {"NumberParticles", "0"}}));
        EXPECT_FALSE(s->isEndless());
        EXPECT_EQ(0u, s->getQueueLength());
    }
}

TEST_F(SpoutTest, Release_ParticlesLeaveTheMouthAlongTheExpulsionAngleAtTheirSpeed)
{
    // At 60 per second one particle leaves on each step. Speed is read as the distance between pos
    // and oldPos, so a speed of 3 shows as 3 / 60 = 0.05 along y and nothing along x.
    auto s = spout({{"FluidType", "water"}, {"OffsetToMouth", "0 2"}, {"ParticleSpeed", "3"},
                    {"ParticlesPerSecond", "60"}});
    s->update(STEP);
    ASSERT_EQ(1, water());
    Tavrin::FluidParticle const* p = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(
        s->getRecentParticle(0).particleIndex);
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(0.0f, p->pos.x, 1e-5f);
    EXPECT_NEAR(2.0f, p->pos.y, 1e-5f);
    EXPECT_NEAR(0.0f, (p->pos - p->oldPos).x, 1e-5f);
    EXPECT_NEAR(3.0f * STEP, (p->pos - p->oldPos).y, 1e-5f);

    // The next one spawns on the same point: the first is pushed aside, its speed kept.
    s->update(STEP);
    ASSERT_EQ(2, water());
    // The push has to move pos and oldPos together. If only pos moved, the shift would count as
    // speed and this difference would no longer be 0.05.
    Vector2 const step = p->pos - p->oldPos;
    EXPECT_GT((p->pos - Vector2(0, 2)).length(), 0.001f);
    EXPECT_NEAR(3.0f * STEP, step.y, 1e-5f);
}

// A drop within 2.5 of the spawn point goes as far again from it, pass after
// pass while still within reach, three passes at the most; one on the point
// itself goes the way the spout pours.
TEST_F(SpoutTest, Release_TheDropsWithinReachOfTheSpawnPointGoAsFarAgain)
{
    // The numbers fit a pass that doubles the distance and adds 0.001. From 1 it goes to 2.001 and
    // then 4.003, which is out of reach. From 0 it goes to 0.001, 0.003 and 0.007, where the limit
    // of three passes ends it. A drop at exactly 2.5 stays put, so the reach excludes its edge.
    std::vector<PushedDrop> const rows = {
        {Vector2(1, 0), Vector2(4.003f, 0)},
        {Vector2(0.5f, 0.5f), Vector2(2.0021f, 2.0021f)},
        {Vector2(-2.5f, 0), Vector2(-2.5f, 0)},
        {Vector2(0, 0), Vector2(0, 0.007f)},
    };
    Vector2 const mouth(0, 2);
    for (PushedDrop const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset.x << " " << row.offset.y);
        // A spout of its own: the drops of the rows before are none of its recent ones.
        auto s = spout({{"FluidType", "water"}, {"OffsetToMouth", "0 2"}, {"ParticleSpeed", "0"},
                        {"ParticlesPerSecond", "60"}});
        // The drops of earlier rows stay in the shared pool, so each row counts from what is
        // already there.
        int const before = water();
        s->update(STEP);
        Tavrin::FluidParticle* first =
            fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(s->getRecentParticle(0).particleIndex);
        ASSERT_NE(nullptr, first);
        // The drop is moved after its own release and before the next one, because it is the
        // second release that pushes it.
        placeAtRest(*first, mouth + row.offset);
        s->update(STEP);
        ASSERT_EQ(before + 2, water());
        expectLandedAtRest(*first, mouth, row.landed);
    }
}

TEST_F(SpoutTest, Touch_ATouchSpoutRefusesItsCountAndPoursOnlyWhileHeld)
{
    // A count on a touch spout leaves its queue empty, so even a held finger brings nothing in 300
    // steps, which is five seconds. The spout below has no count row and does pour.
    auto refused = spout({{"SpoutType", "touchspout"}, {"FluidType", "water"}, {"NumberParticles", "3"}});
    EXPECT_TRUE(refused->isInteractive());
    EXPECT_FALSE(refused->isOn());
    EXPECT_EQ(0u, refused->getQueueLength());
    refused->handleTouchDown(Vector2(0, 0));
    EXPECT_TRUE(releaseSteps(*refused, 300).empty());

    auto held = spout({{"SpoutType", "touchspout"}, {"FluidType", "water"}, {"ParticlesPerSecond", "10"}});
    EXPECT_TRUE(releaseSteps(*held, 60).empty());
    held->handleTouchDown(Vector2(0, 0));
    EXPECT_NEAR(10.0, double(releaseSteps(*held, 60).size()), 1.0);
    // Sliding off keeps the finger and the flow.
    EXPECT_TRUE(held->handleLostTouch());
    EXPECT_TRUE(held->isOn());
    held->handleTouchUp(Vector2(0, 0));
    EXPECT_TRUE(releaseSteps(*held, 60).empty());
}

TEST_F(SpoutTest, Admission_RefusesWhenOffFullBlockedOrGoing)
{
    // The threshold caps the queue: two feeds of one particle fill it, and the third is refused
    // without changing the length.
    auto s = spout({{"ParticleQueueThreshold", "2"}});
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_FALSE(s->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_EQ(2u, s->getQueueLength());

    auto off = spout({});
    off->setOn(false);
    EXPECT_FALSE(off->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));

    auto going = spout({});
    going->setRemove(true);
    EXPECT_FALSE(going->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));

    // The box goes in last because all the spouts here share one world, and at the origin it would
    // cover the mouths of the earlier ones too. The new spout then gets one step with the box in
    // place before the feed is tried.
    world.solid.push_back(Tavrin::AABB(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f)));
    auto blocked = spout({});
    blocked->update(STEP);
    EXPECT_FALSE(blocked->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_EQ(0u, blocked->getQueueLength());
}

TEST_F(SpoutTest, Admission_TheAddCallbackMayLowerTheCount)
{
    // The callback receives the address of the parameters and changes the count in place before
    // anything is queued. Six become three. One becomes zero by integer division, and a count of
    // zero is refused with the queue left as it was.
    struct Halver {
        void onAdd(void* p) { static_cast<Spout::SpoutParticleCallbackParameters*>(p)->count /= 2; }
    } halver;
    // The callback keeps the address of halver, which is declared first and therefore outlives the
    // spout.
    auto s = spout({});
    s->setParticleAddCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Halver>(&halver, &Halver::onAdd)));
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 6, 0.0f));
    EXPECT_EQ(3u, s->getQueueLength());
    EXPECT_FALSE(s->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_EQ(3u, s->getQueueLength());
}

TEST_F(SpoutTest, Mouth_TerrainWithinOneCellBlocksAndChangesRebuildTheSupply)
{
    // Cell size 1: the mouth at (0, 2) looks at the nine points one cell around it.
    struct Row {
        // Each patch of dirt is a box 0.2 wide centred here. At (1.5, 2) it spans x from 1.4 to
        // 1.6 and misses the point at x = 1, so the mouth stays open although dirt is near.
        Vector2 dirtAt;
        bool blocked;
    };
    for (Row const& row : std::vector<Row>{{Vector2(0, 2), true},
                                           {Vector2(1, 2), true},
                                           {Vector2(-1, 3), true},
                                           {Vector2(1, 1), true},
                                           {Vector2(1.5f, 2), false},
                                           {Vector2(0, 3.5f), false}}) {
        world.solid.assign(1, Tavrin::AABB(row.dirtAt - Vector2(0.1f, 0.1f), row.dirtAt + Vector2(0.1f, 0.1f)));
        // The world is shared by the rows, so the record of rebuilds has to start empty for the
        // counts below to belong to this spout.
        world.supplyRebuilds.clear();
        auto s = spout({{"SpoutType", "touchspout"}, {"FluidType", "water"}, {"OffsetToMouth", "0 2"},
                        {"ParticlesPerSecond", "10"}});
        s->handleTouchDown(Vector2(0, 0));
        std::vector<int> const steps = releaseSteps(*s, 60);
        EXPECT_EQ(row.blocked, s->isMouthBlocked()) << row.dirtAt.x << ", " << row.dirtAt.y;
        EXPECT_EQ(row.blocked, steps.empty());
        // A new spout counts as open, so finding dirt is a change and causes one rebuild, while a
        // mouth that was free all along causes none over the 60 steps.
        EXPECT_EQ(row.blocked ? 1u : 0u, world.supplyRebuilds.size());

        // Dug free: the flow resumes and the supply is set again.
        world.solid.clear();
        s->update(STEP);
        EXPECT_FALSE(s->isMouthBlocked());
        // Clearing the dirt is the second change for a blocked spout, hence two rebuilds in all. A
        // spout that was never blocked still has none.
        EXPECT_EQ(row.blocked ? 2u : 0u, world.supplyRebuilds.size());
        for (int kind : world.supplyRebuilds)
            EXPECT_EQ(Spout::ST_TOUCH, kind);
    }
}

TEST_F(SpoutTest, Mouth_OnlyTouchAndEndlessOpenSpoutsRebuildTheSupply)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> rows;
        std::vector<int> rebuilds;
    };
    // Two updates run against the same dirt, yet at most one rebuild is expected, because it
    // follows the change and not the blocked state itself. The open spout with a count of 4 is
    // finite and causes none.
    for (Row const& row : std::vector<Row>{
             {{{"SpoutType", "openspout"}, {"FluidType", "water"}}, {Spout::ST_OPEN}},
             {{{"SpoutType", "openspout"}, {"FluidType", "water"}, {"NumberParticles", "4"}}, {}},
             {{{"SpoutType", "touchspout"}, {"FluidType", "water"}}, {Spout::ST_TOUCH}},
             {{{"SpoutType", "drain"}}, {}},
         }) {
        world.solid.assign(1, Tavrin::AABB(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f)));
        world.supplyRebuilds.clear();
        auto s = spout(row.rows);
        s->update(STEP);
        s->update(STEP);
        EXPECT_EQ(row.rebuilds, world.supplyRebuilds) << row.rows[0].second;
    }
}

TEST_F(SpoutTest, Release_AFullFluidKeepsTheQueueAndResumesWhenFreed)
{
    // The pool holds two particles. At 60 per second all five would be out within a few steps, but
    // only two fit, and the other three must stay queued instead of being lost. Freeing one place
    // lets exactly one more out on the next step.
    Varno::Fluids small(2, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    auto s = spout({{"FluidType", "water"}, {"NumberParticles", "5"}, {"ParticlesPerSecond", "60"}}, &small);
    Tavrin::FluidParticleSet* set = small.getParticlesForFluid(GC::FLUID_TYPE_WATER);
    for (int i = 0; i < 30; ++i)
        s->update(STEP);
    EXPECT_EQ(2, set->getLiveCount());
    EXPECT_EQ(3u, s->getQueueLength());

    small.removeParticle(s->getRecentParticle(0));
    s->update(STEP);
    EXPECT_EQ(2, set->getLiveCount());
    EXPECT_EQ(2u, s->getQueueLength());
}

TEST_F(SpoutTest, Valve_TurnsTo135DegreesInHalfASecondAndBack)
{
    auto s = spout({});
    auto* valve = new Tavrin::Sprite("valve", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    s->addSprite(valve, Vector2(0, 0), 0.0f, Vector2(1, 1), true, Varno::InteractiveObject::DL_MIDDLE);
    // The sprite is added before the index is set, so index 0 names a sprite that is there.
    s->setProperties(props({{"ValveIndex", "0"}}));
    struct Row {
        bool on;
        int steps;
        float degrees;
    };
    // The rows run on one spout, each starting where the last ended. The valve turns 135 / 30 =
    // 4.5 degrees a step: 15 steps give 67.5, and 30 give 135, where it stops. Switched off, 10
    // steps take back 45 and leave 90, and the next 30 are more than enough to reach 0 and stay
    // there.
    for (Row const& row : std::vector<Row>{{true, 15, 67.5f}, {true, 15, 135.0f}, {true, 30, 135.0f},
                                           {false, 10, 90.0f}, {false, 30, 0.0f}}) {
        s->setOn(row.on);
        for (int i = 0; i < row.steps; ++i)
            s->update(STEP);
        // The sprite's angle is in radians; the divisor is the number of radians in a degree.
        EXPECT_NEAR(row.degrees, valve->getLocalAngle() / 0.017453292f, 0.01f) << row.on << " " << row.steps;
    }
}

TEST_F(SpoutTest, Valve_AnIndexOutsideTheSpritesTurnsNothing)
{
    // The spout has one sprite, so only index 0 is valid; 1 is the first past the end and -1 lies
    // below the range. Thirty steps would turn a real valve all the way, so an angle still at zero
    // shows that nothing was picked.
    for (char const* index : {"1", "-1", "7"}) {
        auto s = spout({});
        auto* sprite = new Tavrin::Sprite("body", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
        s->addSprite(sprite, Vector2(0, 0), 0.0f, Vector2(1, 1), true, Varno::InteractiveObject::DL_MIDDLE);
        s->setProperties(props({{"ValveIndex", index}}));
        for (int i = 0; i < 30; ++i)
            s->update(STEP);
        EXPECT_FLOAT_EQ(0.0f, sprite->getLocalAngle()) << index;
    }
}

TEST_F(SpoutTest, Timers_AnOpenSpoutPoursOnlyInItsOnSteps)
{
    // The timers give one second on, one second off, then start over. The 55 steps checked for
    // silence end at step 115, short of the switch at 120. The last 65 take in the five remaining
    // off steps and the whole next on second.
    auto s = spout({{"FluidType", "water"}, {"ParticlesPerSecond", "10"}, {"Timer0", "1 1"}, {"Timer1", "0 1"}});
    EXPECT_NEAR(10.0, double(releaseSteps(*s, 60).size()), 1.0);
    EXPECT_TRUE(releaseSteps(*s, 55).empty());
    EXPECT_FALSE(s->isOn());
    EXPECT_NEAR(10.0, double(releaseSteps(*s, 65).size()), 1.0);
}

TEST_F(SpoutTest, BadInput_UnknownTypeAndFluidTextsTakeTheirFallbacksWithALine)
{
    struct Row {
        char const* key;
        char const* text;
        int spoutType;
        int fluid;
        char const* logged; // empty: nothing logged
    };
    // Type and fluid names match whatever their case. An unknown type falls back to the forwarder
    // and an unknown fluid to water, each with a logged line. Rows that set only the type queue no
    // fluid, hence -1; rows that set only the fluid keep the open type.
    for (Row const& row : std::vector<Row>{
             {"SpoutType", "TouchSpout", Spout::ST_TOUCH, -1, ""},
             {"SpoutType", "DRAIN", Spout::ST_DRAIN, -1, ""},
             {"SpoutType", "Particlinator", Spout::ST_PARTICLINATOR, -1, ""},
             {"SpoutType", "forwarder", Spout::ST_FORWARDER, -1, ""},
             {"SpoutType", "geyser", Spout::ST_FORWARDER, -1, "SpoutType 'geyser'"},
             {"SpoutType", "", Spout::ST_FORWARDER, -1, "SpoutType ''"},
             {"FluidType", "BlackOoze", Spout::ST_OPEN, GC::FLUID_TYPE_BLACK_OOZE, ""},
             {"FluidType", "steam", Spout::ST_OPEN, GC::FLUID_TYPE_STEAM, ""},
             {"FluidType", "lava", Spout::ST_OPEN, GC::FLUID_TYPE_WATER, "FluidType 'lava'"},
         }) {
        // The capture has to exist before the spout is made, since the texts are read, and any
        // complaint logged, while spout() runs.
        TestSupport::LogCapture log;
        auto s = spout({{row.key, row.text}});
        EXPECT_EQ(row.spoutType, s->getSpoutType()) << row.text;
        EXPECT_EQ(row.fluid, s->getFirstQueuedFluid()) << row.text;
        if (*row.logged != '\0')
            EXPECT_TRUE(log.contains(row.logged)) << row.text;
        else
            EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << row.text;
    }
}

TEST_F(SpoutTest, Properties_TemperatureAndCutHoleFollowTheirTexts)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> rows;
        float temperature;
        bool cutsHole;
    };
    // An unknown temperature text such as "warm" gives 0, the same as no text. NoCutHole works as
    // a flag: 7 suppresses the hole just as 1 does, while 0 or no row lets it be cut.
    for (Row const& row : std::vector<Row>{
             {{{"FluidTemperature", "HOT"}, {"FluidType", "water"}}, GC::TEMP_THRESHOLD, true},
             {{{"FluidTemperature", "cold"}, {"FluidType", "water"}, {"NoCutHole", "1"}}, -GC::TEMP_THRESHOLD, false},
             {{{"FluidTemperature", "warm"}, {"FluidType", "water"}, {"NoCutHole", "7"}}, 0.0f, false},
             {{{"FluidType", "water"}, {"NoCutHole", "0"}}, 0.0f, true},
         }) {
        auto s = spout(row.rows);
        // Each row names a fluid so that the queue has a front entry, which is where the
        // temperature is kept.
        EXPECT_FLOAT_EQ(row.temperature, s->getQueueFront().temperature);
        EXPECT_EQ(row.cutsHole, s->cutsHole());
    }
}

namespace {

// Touch sounds are 90 and 91 bytes long, so each play shows by its length.
class SpoutSoundTest : public SpoutTest {
protected:
    void SetUp() override
    {
        mSounds.reset(new SoundsByLength(
            {Spout::SOUND_GROUP_TOUCH_DOWN, Spout::SOUND_GROUP_TOUCH_UP, Spout::SOUND_GROUP_PARTICLINATOR}));
    }
    // The spouts of a test body are already destroyed when this runs, so none of them outlives the
    // sounds.
    void TearDown() override { mSounds.reset(); }

    std::vector<uint32_t> plays() const { return mSounds->lengths(); }

    std::unique_ptr<SoundsByLength> mSounds;
};

} // namespace

TEST_F(SpoutSoundTest, Touch_DownAndUpPlayTheirSounds)
{
    // The move between down and up must add no sound of its own, so the list holds exactly two
    // plays, in the order they were made.
    auto s = spout({{"SpoutType", "touchspout"}});
    s->handleTouchDown(Vector2(0, 0));
    s->handleTouchMoved(Vector2(1, 0), Vector2(0, 0));
    s->handleTouchUp(Vector2(1, 0));
    EXPECT_EQ((std::vector<uint32_t>{90u, 91u}), plays());
}

TEST_F(SpoutSoundTest, Particlinator_TheFirstFeedPlaysItsSoundOnce)
{
    // No step runs between the feeds, so the second arrives while the first particle is still
    // queued. Both are accepted, but only one play is recorded.
    auto s = spout({{"SpoutType", "particlinator"}});
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 1, 0.0f));
    EXPECT_TRUE(s->addParticles(GC::FLUID_TYPE_WATER, 2, 0.0f));
    EXPECT_EQ((std::vector<uint32_t>{350u}), plays());
}
