// What the World does with the level objects' reports: effect particles,
// sounds, its lists and counts, the star seed statistic and the screen's
// collectible callback. Each report is handed over as an object would.
#include "WorldTestSupport.h"

#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/core/DatabaseManager.h"
#include "engine/particles/RibbonParticleSet.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/world/GameState.h"
#include "support/ChannelTableScope.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Collectible.h"
#include "game/objects/IcyHot.h"
#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureBall.h"
#include "game/objects/WaterBalloon.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <cmath>
#include <set>

using namespace WorldTests;
using Tavrin::DatabaseManager;
using Tavrin::SoundEffectInstance;
using Tavrin::SoundManager;
using TestSupport::TestDatabase;
using Varno::GameState;
using Varno::InteractiveObject;
using Varno::World;

namespace {

// A sound's file is 320 bytes a unit of its group plus 32 a variant, so the
// bytes played tell the group and the variant.
uint32_t bytesOf(int group, int variant) { return uint32_t(group) * 320u + uint32_t(variant) * 32u; }

// A switch of that kind ("flip" or "momentary"), complete without a definition file.
Varno::Switch* makeSwitch(Vector2 const& position, char const* kind)
{
    // The caller owns the switch until it passes it to addObject; after that the world deletes it.
    auto* button = new Varno::Switch(position, 0.0f, Vector2(1.0f, 1.0f));
    Tavrin::PropertyList list;
    list.setValueForKey("SwitchType", Tavrin::Property(std::string(kind)));
    button->init("", list, Tavrin::SharedPtr<Tavrin::Callback>());
    return button;
}

// A fan whose mouth is its first polygon's first edge and whose airflow path
// is its second polygon.
class FanObject : public TestObject {
public:
    // The order of the two polygons matters: the mouth is taken from the first and the airflow
    // path from the second, so path must stay in second place.
    FanObject(Vector2 const& position, std::vector<Vector2> const& path) : TestObject(position, false)
    {
        setType(OT_FAN);
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}, path});
        makeVacuum(1, true);
    }
};

// A real temperature ball, hot (0) or cold (1), without a definition file.
Varno::TemperatureBall* makeBall(int temperature)
{
    // Here 1 means cold and any other number hot. The rows of the temperature source test use 1
    // for hot when the object is a ray, so the numbers can't be swapped between the two.
    auto* ball = new Varno::TemperatureBall(Vector2(2, 2), 0.0f, Vector2(1, 1));
    Tavrin::PropertyList keys;
    keys.setValueForKey("TemperatureType", Tavrin::Property(std::string(temperature == 1 ? "cold" : "hot")));
    ball->init("", keys, Tavrin::SharedPtr<Tavrin::Callback>());
    return ball;
}

// Walks the slots up to and including the highest index, skipping empty and dead ones; a null set
// gives an empty list. The pointers lead into the set itself, so take a new list after stepping
// the world instead of keeping an old one.
std::vector<Tavrin::Particle const*> liveParticles(Tavrin::ParticleSet const* set)
{
    std::vector<Tavrin::Particle const*> live;
    for (int32_t i = 0; set != nullptr && i <= set->getHighestIndex(); ++i) {
        Tavrin::Particle const* p = set->getParticle(i);
        if (p != nullptr && p->alive)
            live.push_back(p);
    }
    return live;
}

// Looks through the full fixed capacity of a fan's ribbon set. Unlike liveParticles it needs a set
// that isn't null.
std::vector<Tavrin::RibbonParticle<10> const*> liveRibbons(Tavrin::RibbonParticleSet<10>* set)
{
    std::vector<Tavrin::RibbonParticle<10> const*> live;
    for (int32_t i = 0; i < World::MAX_FAN_PARTICLES; ++i) {
        Tavrin::RibbonParticle<10> const* p = set->getParticle(i);
        if (p != nullptr && p->alive)
            live.push_back(p);
    }
    return live;
}

} // namespace

// Gives each test a loaded, empty 20 by 20 level and a sound list whose files can be told apart by
// length. Tests build a report record, hand it to the world's reports directly, and then read the
// effect sets, the object lists, the stats and the played sounds.
class WorldEventTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // looked for here before its results are used.
        if (HasFatalFailure())
            return;
        // The channel table has to be in place before the sound manager is started and the world
        // asks for its looping sounds.
        mSound.reset(new TestSupport::ChannelTableScope());
        std::string xml = "<SoundList>";
        for (int group : {10, 11, 12, 13, 80, 81, 82, 113, 200, 201, 250, 260, 320, 321}) {
            xml += "<Group id=\"" + std::to_string(group) + "\">";
            // Groups 200 and 201 are the balloon pop sounds, which are chosen by size and so need
            // three variants each. The other groups have one.
            int const variants = group == 200 || group == 201 ? 3 : 1;
            for (int v = 0; v < variants; ++v) {
                std::string const file = "/Varno/Audio/g" + std::to_string(group) + "_" + std::to_string(v) + ".raw";
                // The leading slash is dropped for writing, while the sound list keeps it. The
                // file's length is its identity: group 200, variant 2 gets 200 * 320 + 2 * 32 =
                // 64064 bytes.
                content.write(file.substr(1), std::string(bytesOf(group, v), 'x'));
                xml += "<Sound filename=\"" + file + "\"/>";
            }
            xml += "</Group>";
        }
        content.write("Varno/Audio/sounds.xml", xml + "</SoundList>");
        SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
        writeLevel("lv", filled(20, 20, '.'));
        world = load("lv");
        ASSERT_TRUE(world->hasLevel());
        ASSERT_EQ(1, done.count);
    }
    // Takes things down in the reverse of the order SetUp built them: the world goes while the
    // channel table its sounds use is still there, and the base fixture comes last. The database
    // is closed for each test, although just the star seed test opens one.
    void TearDown() override
    {
        world.reset();
        DatabaseManager::closeDatabase();
        mSound.reset();
        WorldFixture::TearDown();
    }

    // The sounds played since the last call, as (group, variant) pairs.
    std::vector<std::pair<int, int>> played()
    {
        // The log keeps each PlayBuffer call since the test began, so the whole list is decoded
        // and the part already reported is cut off. A length of 64064 gives group 64064 / 320 =
        // 200 and, from the remaining 64 bytes, variant 2. Ten variants in a group would spill
        // into the next group's numbers.
        std::vector<std::pair<int, int>> sounds;
        for (TestSupport::MediaCallLog::Call const& call : media.named("PlayBuffer")) {
            sounds.push_back({int(call.length / 320u), int(call.length % 320u / 32u)});
        }
        std::vector<std::pair<int, int>> const fresh(sounds.begin() + long(mSeen), sounds.end());
        // Moves the mark forward even when the caller ignores the result, which is how tests throw
        // away earlier sounds before the report they care about.
        mSeen = sounds.size();
        return fresh;
    }
    size_t effectCount() { return liveParticles(world->getStats().effectParticles).size(); }
    // Runs update alone, without preUpdate or postUpdate. The time is a float sum, so the number
    // of steps can be one off; callers keep their durations well away from the limits they test.
    void steps(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
            world->update(1.0f / 60.0f);
    }

    TestSupport::MediaCallLog media;
    std::unique_ptr<World> world;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;

private:
    // Starts at zero for each test, as GoogleTest builds a new fixture object for each one.
    size_t mSeen = 0;
};

// The table checks which sound a report starts for each fluid, and that the spray particle comes
// regardless of sound. The second half checks how the waiting time between two starts is counted.
TEST_F(WorldEventTest, Spout_ASprayEachParticleAndTheFluidsSoundAtMostOncePerPlayLength)
{
    struct Row {
        char const* what;
        int fluidType;
        bool silent;
        bool suction;
        std::vector<std::pair<int, int>> sounds;
        bool vacuum; // the suction sound's timer is refreshed
    };
    // Suction refreshes the vacuum timer for ooze but not for steam, and a fluid type of -1 or 7
    // has no sound, yet still sprays.
    std::vector<Row> const rows = {
        {"water", GC::FLUID_TYPE_WATER, false, false, {{81, 0}}, false},
        {"ooze through a suction spout", GC::FLUID_TYPE_BLACK_OOZE, false, true, {{82, 0}}, true},
        {"steam through a suction spout", GC::FLUID_TYPE_STEAM, false, true, {{80, 0}}, false},
        {"silent", GC::FLUID_TYPE_WATER, true, true, {}, false},
        {"forwarded", -1, false, false, {}, false},
        {"a type without a sound entry", 7, false, false, {}, false},
    };
    KindObject spout(InteractiveObject::OT_SPOUT, Vector2(5, 5));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Half a second lets the last row's sound wait and vacuum timer run out. The steam row
        // relies on this, because it follows the ooze row that set the timer and expects it at
        // zero or below.
        steps(0.5f);
        played();
        // Earlier sprays may be alive or may have expired during the steps, so the count is taken
        // right before the report.
        size_t const before = effectCount();
        Varno::Spout::SpoutStateCallbackParameters record;
        record.spout = &spout;
        record.position = Vector2(4, 6);
        record.fluidType = row.fluidType;
        record.silent = row.silent;
        record.suction = row.suction;
        services(*world).getReports()->_spoutStateChangeCallback(record);
        EXPECT_EQ(row.sounds, played());
        EXPECT_EQ(before + 1, effectCount());
        if (row.vacuum)
            EXPECT_FLOAT_EQ(World::VACUUM_LIQUID_LENGTH, world->getStats().vacuumSoundTimer);
        else
            EXPECT_LE(world->getStats().vacuumSoundTimer, 0.0f);
    }

    // Within 0.3 s of the last water particle no second start; after it one.
    steps(0.5f);
    played();
    // Silent and suction keep their defaults here, and the first report is expected to sound.
    Varno::Spout::SpoutStateCallbackParameters water;
    water.spout = &spout;
    water.fluidType = GC::FLUID_TYPE_WATER;
    // Reports come at about 0, 0.2 and 0.4 s, and just the first one sounds. The third is more
    // than 0.3 s after the sound started but 0.2 s after the last particle, so each particle
    // starts the wait anew. The report after another 0.35 s of quiet sounds again.
    services(*world).getReports()->_spoutStateChangeCallback(water);
    steps(0.2f);
    services(*world).getReports()->_spoutStateChangeCallback(water);
    steps(0.2f);
    services(*world).getReports()->_spoutStateChangeCallback(water);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{81, 0}}), played());
    steps(0.35f);
    services(*world).getReports()->_spoutStateChangeCallback(water);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{81, 0}}), played());
}

// One particle is the spout's own spray; the second, if it comes, is the drop for the balloon. An
// empty balloon counts like one holding water.
TEST_F(WorldEventTest, Spout_AnAttachedBalloonOfWaterOrNothingGetsADropAndOneOfSteamNone)
{
    KindObject spout(InteractiveObject::OT_SPOUT, Vector2(5, 5));
    KindObject balloon(InteractiveObject::OT_WATER_BALLOON, Vector2(8, 2));
    struct Row {
        std::vector<int> contents;
        size_t particles;
    };
    for (Row const& row : std::vector<Row>{{{}, 2}, {{GC::FLUID_TYPE_WATER}, 2}, {{GC::FLUID_TYPE_STEAM}, 1}}) {
        // The trace shows the number of fluids held, so the water row and the steam row both print
        // 1.
        SCOPED_TRACE(row.contents.size());
        balloon.contents = row.contents;
        // No update runs between the rows, so earlier particles are still there and the count has
        // to be taken again.
        size_t const before = effectCount();
        Varno::Spout::SpoutStateCallbackParameters record;
        record.spout = &spout;
        record.position = Vector2(4, 6);
        record.fluidType = GC::FLUID_TYPE_WATER;
        record.balloon = &balloon;
        services(*world).getReports()->_spoutStateChangeCallback(record);
        EXPECT_EQ(before + row.particles, effectCount());
    }
}

// State 0 is a press and 1 a release. The loop sound belongs to the set of held switches rather
// than to one of them: it plays while the list has an entry and pauses when the last one leaves.
TEST_F(WorldEventTest, Switch_PressedListLoopSoundAndTheFlipSwitchPulse)
{
    Varno::Switch* flip = makeSwitch(Vector2(2, 2), "flip");
    Varno::Switch* other = makeSwitch(Vector2(6, 2), "momentary");
    world->addObject(flip);
    world->addObject(other);
    SoundEffectInstance* loop = world->getStats().switchSound;
    ASSERT_NE(nullptr, loop);
    // Sends what a switch would send on changing state, without changing the switch itself.
    auto report = [&](Varno::Switch* object, int state) {
        Varno::Switch::SwitchCallbackParameters record;
        record.switchObject = object;
        record.state = state;
        services(*world).getReports()->_switchStateChangeCallback(record);
    };

    // The press is reported twice on purpose; flip must still be listed once, ahead of other.
    report(flip, 0);
    report(flip, 0);
    report(other, 0);
    EXPECT_EQ((std::vector<InteractiveObject*>{flip, other}), world->getObjectLists().pressedSwitches());
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, loop->getState());
    // The flip switch is queued for the pulse animation and the momentary one is not, though both
    // were pressed.
    EXPECT_TRUE(world->getObjectLists().isListed(Varno::WorldObjects::OL_SWITCH_ANIMS, flip));
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_SWITCH_ANIMS, other));

    report(flip, 1);
    EXPECT_EQ((std::vector<InteractiveObject*>{other}), world->getObjectLists().pressedSwitches());
    // other is still held, so releasing flip must not silence the loop.
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, loop->getState());
    report(other, 1);
    EXPECT_TRUE(world->getObjectLists().pressedSwitches().empty());
    // Paused and not stopped, so that the next press can resume the same instance.
    EXPECT_EQ(SoundEffectInstance::STATE_PAUSED, loop->getState());
    // Releasing what is not held changes nothing; pressing again resumes the loop.
    report(other, 1);
    report(other, 0);
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, loop->getState());
}

// The switch names a, b and an object that doesn't exist. b is linked but opts out of the pulse,
// and p is no switch but still names a, which the loader has to skip.
TEST_F(WorldEventTest, Switch_ItsConnectedObjectsAreLinkedAndPulseWithItUnlessTheySayNoPulse)
{
    auto at = [](char const* xy) { return std::string("<AbsoluteLocation value='") + xy + "'/>"; };
    writeLevel("linked", filled(20, 20, '.'),
               "<Objects>"
               "<Object name='sw'>" + at("-4 2") + "<Properties><Property name='Type' value='Switch'/>"
               "<Property name='ConnectedObject0' value='a'/><Property name='ConnectedObject1' value='b'/>"
               "<Property name='ConnectedObject2' value='nobody'/></Properties></Object>"
               "<Object name='a'>" + at("3 5") + "<Properties/></Object>"
               "<Object name='b'>" + at("6 -2") + "<Properties><Property name='NoPulse' value='1'/></Properties></Object>"
               "<Object name='p'>" + at("0 0") + "<Properties><Property name='ConnectedObject0' value='a'/></Properties></Object>"
               "</Objects>");
    // Must exist before the load, since the link warnings are written while the level loads.
    TestSupport::LogCapture log;
    world = load("linked");
    std::vector<InteractiveObject*> const& objects = world->getObjects();
    // The objects are listed in the order of the file, so the indices 0 to 3 below are sw, a, b
    // and p.
    ASSERT_EQ(4u, objects.size());
    auto* const button = dynamic_cast<Varno::Switch*>(objects[0]);
    ASSERT_NE(nullptr, button);
    // b is in the set too: NoPulse affects the effect, not the link.
    EXPECT_EQ((std::set<InteractiveObject*>{objects[1], objects[2]}), button->getConnectedObjects());
    // Two separate messages: one for a name that matches no object, one for a link on an object
    // that can't have it.
    EXPECT_TRUE(log.contains("links to 'nobody', which names no object"));
    EXPECT_TRUE(log.contains("link ConnectedObject of 'p' to 'a' skipped"));

    Varno::Switch::SwitchCallbackParameters record;
    record.switchObject = button;
    record.state = Varno::Switch::SS_PRESSED;
    services(*world).getReports()->_switchStateChangeCallback(record);
    // Counts pulse particles, texture 50, lying exactly on a position. That works because a pulse
    // stays where it was put and the four objects stand in different places.
    auto pulsesAt = [&](Vector2 const& where) {
        int n = 0;
        for (Tavrin::Particle const* p : liveParticles(world->getStats().effectParticles))
            n += p->textureIndex == 50 && p->pos == where ? 1 : 0;
        return n;
    };
    std::vector<int> atSwitch;
    std::vector<int> atA;
    // 45 steps cover 0.75 s. Index 30 is at about 0.52 s, between the second and third ring, and
    // index 44 is past the third. No ring has expired by then, so the counts only rise.
    for (int i = 0; i < 45; ++i) {
        world->update(1.0f / 60.0f);
        atSwitch.push_back(pulsesAt(button->getWorldPosition()));
        atA.push_back(pulsesAt(objects[1]->getWorldPosition()));
    }
    // One ring each at the start, past 1/3 s and past 2/3 s.
    EXPECT_EQ(atSwitch, atA);
    EXPECT_EQ(1, atA[0]);
    EXPECT_EQ(2, atA[30]);
    EXPECT_EQ(3, atA[44]);
    // Neither b, which says no pulse, nor p, which the switch doesn't drive, may have had a ring.
    EXPECT_EQ(0, pulsesAt(objects[2]->getWorldPosition()));
    EXPECT_EQ(0, pulsesAt(objects[3]->getWorldPosition()));
}

// The driven object dies between the press that queues the pulse and the update that would draw
// it.
TEST_F(WorldEventTest, Switch_ADeletedDrivenObjectGetsNoPulse)
{
    Varno::Switch* button = makeSwitch(Vector2(-4, 2), "flip");
    auto* driven = new TestObject(Vector2(3, 5), false);
    world->addObject(button);
    world->addObject(driven);
    button->connectObject(driven);
    Varno::Switch::SwitchCallbackParameters record;
    record.switchObject = button;
    record.state = Varno::Switch::SS_PRESSED;
    services(*world).getReports()->_switchStateChangeCallback(record);
    // Marks the object for removal; the update below deletes it, so driven must not be used after
    // that.
    driven->setRemove(true);
    world->update(1.0f / 60.0f);
    // Makes sure the object really is gone, otherwise the single pulse below would show nothing
    // about deletion.
    ASSERT_EQ(std::vector<InteractiveObject*>{button}, world->getObjects());
    std::vector<Tavrin::Particle const*> pulses;
    for (Tavrin::Particle const* p : liveParticles(world->getStats().effectParticles)) {
        if (p->textureIndex == 50)
            pulses.push_back(p);
    }
    // One ring instead of two, and it lies on the switch.
    ASSERT_EQ(1u, pulses.size());
    EXPECT_EQ(button->getWorldPosition(), pulses[0]->pos);
}

// Each state has its own number of particles and its own sound, and only death raises the death
// flag, unlists the seed and adds to the saved count.
TEST_F(WorldEventTest, StarSeed_EffectsAndSoundsByState)
{
    TestSupport::TempDir dir;
    std::string const path = dir.file("save.db");
    // StarSeedsKilled starts at 4 so that an added kill shows as 5 rather than as a new row, and
    // Other is there to show that no other row is touched.
    ASSERT_TRUE(TestDatabase::make(path, {"CREATE TABLE PlayerData (ID INTEGER PRIMARY KEY, EventName TEXT NOT NULL "
                                          "UNIQUE, EventValue INTEGER, EventStringValue TEXT)",
                                          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('StarSeedsKilled', 4)",
                                          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('Other', 9)"}));
    ASSERT_TRUE(DatabaseManager::openDatabase(path));

    struct Row {
        char const* what;
        int state;
        GC::FluidType fluid;
        size_t particles;
        int group;
        bool dead;
    };
    // The hatch sound goes by the seed's fluid: steam has its own.
    std::vector<Row> const rows = {
        {"a steam seed hatches", Varno::StarSeed::SS_HATCHED, GC::FLUID_TYPE_STEAM, 10, 11, false},
        {"a water seed hatches", Varno::StarSeed::SS_HATCHED, GC::FLUID_TYPE_WATER, 10, 10, false},
        {"another state", 2, GC::FLUID_TYPE_STEAM, 3, 13, false},
        {"it dies", Varno::StarSeed::SS_DEAD, GC::FLUID_TYPE_BLACK_OOZE, 6, 12, true},
    };
    // The world keeps the address of this local, which is why the pointer is cleared again at the
    // end of the test, before the fixture takes the world down.
    bool died = false;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh level for each: the effects of the last one are not counted.
        world = load("lv");
        died = false;
        world->setStarSeedDeathFlag(&died);
        Varno::StarSeed* seed = addStarSeed(*world, Vector2(10, 10));
        world->listObject(Varno::WorldObjects::OL_STAR_SEEDS, seed);
        // Drops whatever played while the level was loaded and set up.
        played();
        Varno::StarSeed::StarSeedStateCallbackParameters record;
        record.star = seed;
        record.state = row.state;
        record.position = Vector2(10, 10);
        record.fluidType = row.fluid;
        services(*world).getReports()->_starSeedStateChangeCallback(record);
        EXPECT_EQ(row.particles, effectCount());
        EXPECT_EQ((std::vector<std::pair<int, int>>{{row.group, 0}}), played());
        EXPECT_EQ(row.dead, died);
        // The seed stays listed unless it died.
        EXPECT_EQ(!row.dead, world->getObjectLists().isListed(Varno::WorldObjects::OL_STAR_SEEDS, seed));
    }
    // Four reports were sent but one was a death, so 4 becomes 5.
    EXPECT_EQ((std::vector<std::string>{"StarSeedsKilled|5", "Other|9"}),
              TestDatabase::rows(path, "SELECT EventName, EventValue FROM PlayerData ORDER BY ID"));
    // died goes out of scope before TearDown destroys the world, so the world must not keep its
    // address.
    world->setStarSeedDeathFlag(nullptr);
}

// A particle's first step is its position minus its old position. The ten start on one point and
// differ in oldPos alone, so each one's step must be 0.8 long.
TEST_F(WorldEventTest, StarSeed_TheHatchRingFliesOutwardAtItsRadius)
{
    Varno::StarSeed::StarSeedStateCallbackParameters record;
    record.state = Varno::StarSeed::SS_HATCHED;
    record.position = Vector2(10, 10);
    services(*world).getReports()->_starSeedStateChangeCallback(record);
    auto const ring = liveParticles(world->getStats().effectParticles);
    ASSERT_EQ(10u, ring.size());
    for (Tavrin::Particle const* p : ring) {
        EXPECT_EQ(Vector2(10, 10), p->pos);
        EXPECT_NEAR(0.8f, (p->pos - p->oldPos).length(), 1e-4f);
        EXPECT_EQ(36, p->textureIndex);
    }
}

// The variant goes by the total number of particles: up to 10 gives 0, 11 to 25 gives 1, and 26 or
// more gives 2. Steam adds a sound of group 201. How far the burst reaches goes by the reason
// instead: the object hit doubles it to 0.4, while the larger balloon under a hot ray keeps 0.2.
TEST_F(WorldEventTest, Balloon_PopSoundsBySizeAndBurstDistance)
{
    struct Row {
        char const* what;
        int water;
        int steam;
        int reason;
        std::vector<std::pair<int, int>> sounds;
        float reach; // the largest offset component the burst may have
        bool far;    // some offset beyond the normal reach
    };
    // The rows sit on both sides of each limit, 10 and 11, then 25 and 26. The mixed row has 25 +
    // 5 = 30 particles, so the water alone would give variant 1 and the total gives 2. The last
    // two reasons are no pops and must stay silent.
    std::vector<Row> const rows = {
        {"10 particles", 10, 0, GameState::BALLOON_TAPPED, {{200, 0}}, 0.2f, false},
        {"11 particles", 11, 0, GameState::BALLOON_POPPED, {{200, 1}}, 0.2f, false},
        {"25 particles", 25, 0, GameState::BALLOON_EXPLOSION, {{200, 1}}, 0.2f, false},
        {"26 particles", 26, 0, GameState::BALLOON_OBJECT_HIT, {{200, 2}}, 0.4f, true},
        {"30 with 5 steam", 25, 5, GameState::BALLOON_HOT_RAY, {{200, 2}, {201, 0}}, 0.2f, false},
        {"fluid added", 30, 0, GameState::BALLOON_FLUID_ADDED, {}, 0.0f, false},
        {"off its spout", 30, 0, GameState::BALLOON_OFF_SPOUT, {}, 0.0f, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        world = load("lv");
        played();
        auto* balloon = new KindObject(InteractiveObject::OT_WATER_BALLOON, Vector2(10, 10));
        world->addObject(balloon);
        // Makes it the bonus balloon, so the test can see a pop clear that entry and the other
        // reasons leave it.
        world->listObject(Varno::WorldObjects::OL_BONUS_BALLOON, balloon);
        GameState::BalloonRecord record;
        record.balloon = balloon;
        record.reason = row.reason;
        record.contents.assign(size_t(row.water), GC::FLUID_TYPE_WATER);
        record.contents.insert(record.contents.end(), size_t(row.steam), GC::FLUID_TYPE_STEAM);
        services(*world).getReports()->_waterBalloonCallback(record);
        EXPECT_EQ(row.sounds, played());
        auto const burst = liveParticles(world->getStats().effectParticles);
        // A row expects a burst exactly when it expects a sound, so the sounds tell which rows are
        // pops.
        bool const pops = !row.sounds.empty();
        EXPECT_EQ(pops ? 10u : 0u, burst.size());
        EXPECT_EQ(pops ? nullptr : balloon, world->getObjectLists().bonusBalloon());
        float largest = 0.0f;
        for (Tavrin::Particle const* p : burst) {
            // The reversed first step. Each component is measured by itself, since the reach
            // limits x and y separately and not the length.
            Vector2 const offset = p->oldPos - p->pos;
            largest = std::max(largest, std::max(std::fabs(offset.x), std::fabs(offset.y)));
        }
        EXPECT_LE(largest, row.reach + 1e-4f);
        // A far burst must have at least one component beyond 0.2, which tells it from a normal
        // burst that merely stays under 0.4.
        EXPECT_EQ(row.far, largest > 0.2f + 1e-4f);
    }
}

// The balloon holds one particle each of water, steam and ooze. A pop puts each back as its own
// fluid, a cold ray turns them into water and freezes it, and the filling and detaching reasons
// leave them inside.
TEST_F(WorldEventTest, Balloon_APopLetsItsFluidOutAndAColdRayLetsItAllOutAsWaterThatFreezes)
{
    struct Row {
        char const* what;
        int reason;
        // -1 skips the water check, used for the cold ray, where water freezes as soon as it is
        // out.
        int water; // live particles afterwards
        int steam;
        int ooze;
        size_t frozenCells;
    };
    std::vector<Row> const rows = {
        {"tapped", GameState::BALLOON_TAPPED, 1, 1, 1, 0},
        {"stretched", GameState::BALLOON_STRETCHED, 1, 1, 1, 0},
        {"explosion", GameState::BALLOON_EXPLOSION, 1, 1, 1, 0},
        {"floater hit", GameState::BALLOON_FLOATER_HIT, 1, 1, 1, 0},
        {"hot ray", GameState::BALLOON_HOT_RAY, 1, 1, 1, 0},
        // All three come out as water; the pool it names freezes at once.
        {"cold ray", GameState::BALLOON_COLD_RAY, -1, 0, 0, 1},
        {"fluid added", GameState::BALLOON_FLUID_ADDED, 0, 0, 0, 0},
        {"fluid from its spout", GameState::BALLOON_FLUID_FROM_SPOUT, 0, 0, 0, 0},
        {"off its spout", GameState::BALLOON_OFF_SPOUT, 0, 0, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        world = load("lv");
        // This one really holds fluids, as the test is about what leaves the balloon and not just
        // about the contents listed in the record.
        auto* balloon = new TestBalloon(Vector2(1, 1));
        balloon->fill({GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_BLACK_OOZE});
        world->addObject(balloon);
        GameState::BalloonRecord record;
        record.balloon = balloon;
        record.reason = row.reason;
        record.contents = balloon->getHeldFluids();
        services(*world).getReports()->_waterBalloonCallback(record);
        Varno::Fluids* fluids = world->getFluids();
        if (row.water >= 0) {
            EXPECT_EQ(row.water, fluids->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
        }
        EXPECT_EQ(row.steam, fluids->getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount());
        EXPECT_EQ(row.ooze, fluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE)->getLiveCount());
        EXPECT_EQ(row.frozenCells, world->getFrozenParticleCells().size());
        // What it let out it holds no more.
        bool const released = row.steam > 0 || row.frozenCells > 0;
        // Steam is back in the world after a pop but not after a cold ray, where the frozen cell
        // is the sign, so both are needed to tell a release. Without one the three particles must
        // still be held.
        EXPECT_EQ(released ? 0u : 3u, balloon->getHeldFluids().size());
    }
}

TEST_F(WorldEventTest, Balloon_AnEmptyBalloonUnderAColdRayCoolsNoOtherPool)
{
    // The empty balloon's answer {0, 0} would name this steam particle.
    ASSERT_EQ(0, world->getFluids()->addParticle(GC::FLUID_TYPE_STEAM, 1.0f, Vector2(3, 3), 0.0f));
    auto* balloon = new TestBalloon(Vector2(1, 1));
    world->addObject(balloon);
    GameState::BalloonRecord record;
    record.balloon = balloon;
    record.reason = GameState::BALLOON_COLD_RAY;
    // The record's contents are left empty, as is the balloon.
    services(*world).getReports()->_waterBalloonCallback(record);
    // The steam is still steam and no water has appeared, so the ray cooled nothing that wasn't
    // the balloon's.
    EXPECT_EQ(1, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount());
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
}

// Filling shows as drops at the spout on about half of the calls, and only while the balloon is
// attached. Nothing pops, so fluid and bonus entry stay as they were.
TEST_F(WorldEventTest, Balloon_FluidFromItsSpoutDropsAtTheSpoutOneCallInTwo)
{
    auto* spoutObject = new Varno::Spout(Vector2(4, 7), 0.0f, Vector2(1, 1), world->getFluids());
    world->addObject(spoutObject);
    Varno::Spout& spout = *spoutObject;
    auto* balloon = new TestBalloon(Vector2(4, 2));
    world->addObject(balloon);
    world->listObject(Varno::WorldObjects::OL_BONUS_BALLOON, balloon);
    GameState::BalloonRecord record;
    record.balloon = balloon;
    record.reason = GameState::BALLOON_FLUID_FROM_SPOUT;
    record.contents.assign(1, GC::FLUID_TYPE_WATER);

    // A free balloon has no spout to drop at.
    for (int i = 0; i < 20; ++i)
        services(*world).getReports()->_waterBalloonCallback(record);
    // With a chance of one half per call, twenty calls without a drop would come about by luck
    // less than once in a million, so zero means the balloon has no spout to drop at.
    EXPECT_EQ(0u, effectCount());

    balloon->attachToSpout(&spout);
    // The link has to be known from the spout's side as well before the drops are counted.
    ASSERT_EQ(balloon, spout.getBalloon());
    // About 60 drops are expected from 120 calls. The limits, more than 30 and fewer than 90, are
    // over five standard deviations away, so a random run shouldn't fail.
    int const calls = 120;
    for (int i = 0; i < calls; ++i)
        services(*world).getReports()->_waterBalloonCallback(record);
    auto const drops = liveParticles(world->getStats().effectParticles);
    EXPECT_GT(drops.size(), size_t(calls / 4));
    EXPECT_LT(drops.size(), size_t(calls * 3 / 4));
    for (Tavrin::Particle const* p : drops) {
        // The drops lie on the spout at (4, 7) and not on the balloon, which was placed at (4, 2).
        EXPECT_EQ(spout.getWorldPosition(), p->pos);
        EXPECT_LE(std::fabs(p->oldPos.x - p->pos.x), 0.1f + 1e-4f);
        EXPECT_LE(std::fabs(p->oldPos.y - p->pos.y), 0.1f + 1e-4f);
        EXPECT_EQ(36, p->textureIndex);
        EXPECT_GE(p->size.x, 0.75f);
        EXPECT_LE(p->size.x, 1.25f);
    }
    // Filling is no pop: nothing let out, and the balloon is still the bonus one.
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
    EXPECT_EQ(balloon, world->getObjectLists().bonusBalloon());
}

// b1 names a real spout and gets tied to it. b2 names another balloon, which exists but is of the
// wrong type, so the link must be skipped and logged.
TEST_F(WorldEventTest, Balloon_ItsConnectedSpoutTiesItToThatSpoutOnly)
{
    // Registers type names of the test's own, so the loader can build these objects from the
    // level's Type property.
    Varno::registerObjectType("testballoon", [](World&, Vector2 const& position, float, Vector2 const&) {
        return static_cast<InteractiveObject*>(new TestBalloon(position));
    });
    Varno::registerObjectType("testspout", [](World& world, Vector2 const& position, float, Vector2 const&) {
        // The spout works on the fluids of the world being loaded, so they are taken from the
        // factory's argument and not from the fixture's world, which is still the old one during
        // the load.
        return static_cast<InteractiveObject*>(new Varno::Spout(position, 0.0f, Vector2(1, 1), world.getFluids()));
    });
    writeLevel("tied", filled(20, 20, '.'),
               "<Objects>"
               "<Object name='s'><Properties><Property name='Type' value='testspout'/></Properties></Object>"
               "<Object name='box'><Properties><Property name='Type' value='testballoon'/></Properties></Object>"
               "<Object name='b1'><Properties><Property name='Type' value='testballoon'/>"
               "<Property name='ConnectedSpout' value='s'/></Properties></Object>"
               "<Object name='b2'><Properties><Property name='Type' value='testballoon'/>"
               "<Property name='ConnectedSpout' value='box'/></Properties></Object>"
               "</Objects>");
    TestSupport::LogCapture log;
    world = load("tied");
    std::vector<InteractiveObject*> const& objects = world->getObjects();
    ASSERT_EQ(4u, objects.size());
    // The static_cast is valid because the testballoon factory above created these objects; list
    // order follows the file, so 2 and 3 are b1 and b2.
    EXPECT_EQ(objects[0], static_cast<Varno::WaterBalloon*>(objects[2])->getAttachedSpout());
    EXPECT_EQ(nullptr, static_cast<Varno::WaterBalloon*>(objects[3])->getAttachedSpout());
    EXPECT_TRUE(log.contains("link ConnectedSpout of 'b2' to 'box' skipped"));
}

// The beams meet at (8, 8). Two updates pass without either being cut, and the one postUpdate that
// follows finds the crossing for both.
TEST_F(WorldEventTest, TemperatureRay_CrossingBeamsAreCheckedInThePostUpdateOnly)
{
    // A hot beam along y = 8 and a cold one along x = 8, both from outside the other's path.
    auto* hot = addTemperatureRay(*world, Vector2(2, 8), 0.0f, "hot");
    auto* cold = addTemperatureRay(*world, Vector2(8, 2), 90.0f, "cold");
    world->addObject(makeBall(0));
    world->preUpdate(1.0f / 60.0f);
    world->update(1.0f / 60.0f);
    world->update(1.0f / 60.0f);
    EXPECT_FALSE(hot->hasHit());
    EXPECT_FALSE(cold->hasHit());
    EXPECT_EQ(2u, hot->getRayPoints().size());
    // One postUpdate stands for both updates, so it gets their summed time: 2 * 1/60 = 1/30.
    world->postUpdate(1.0f / 30.0f);
    EXPECT_TRUE(hot->hasHit());
    EXPECT_TRUE(cold->hasHit());
    ASSERT_EQ(2u, hot->getRayPoints().size());
    ASSERT_EQ(2u, cold->getRayPoints().size());
    // Point 0 is where a beam starts and point 1 where it ends. Cut at the crossing, the
    // horizontal beam ends at x = 8 and the vertical one at y = 8.
    EXPECT_NEAR(8.0f, hot->getRayPoints()[1].x, 1e-3f);
    EXPECT_NEAR(8.0f, cold->getRayPoints()[1].y, 1e-3f);
}

// Checks how many cooling and heating sources the world counts for one object at a time. A firing
// ray counts once, an idle touch ray counts as unlimited because it can still be set off, and an
// idle one-shot ray counts for nothing.
TEST_F(WorldEventTest, TemperatureSources_IcyHotsBallsAndRaysCountAsTheRulesAsk)
{
    int const touch = 1;
    int const oneShot = 0;
    struct Row {
        char const* what;
        int type;
        // Read differently by type: 1 is cold for a ball but hot for a ray.
        int temperature;
        int beam;
        // Used for rays alone, where it becomes StartActive; balls and plain objects ignore it.
        bool on;
        int cooling;
        int heating;
    };
    std::vector<Row> const rows = {
        {"cold ball", InteractiveObject::OT_TEMPERATURE_BALL, 1, 0, true, 1, 0},
        {"hot ball", InteractiveObject::OT_TEMPERATURE_BALL, 0, 0, true, 0, 1},
        {"cold ray firing", InteractiveObject::OT_TEMPERATURE_RAY, 0, oneShot, true, 1, 0},
        {"idle cold touch ray", InteractiveObject::OT_TEMPERATURE_RAY, 0, touch, false, World::UNLIMITED_SOURCE, 0},
        {"idle cold one-shot ray", InteractiveObject::OT_TEMPERATURE_RAY, 0, oneShot, false, 0, 0},
        {"idle hot touch ray", InteractiveObject::OT_TEMPERATURE_RAY, 1, touch, false, 0, World::UNLIMITED_SOURCE},
        {"hot ray firing", InteractiveObject::OT_TEMPERATURE_RAY, 1, touch, true, 0, 1},
        {"plain object", InteractiveObject::OT_PLAIN, 1, touch, true, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs an empty world, or the sources of the earlier rows would add up.
        world = load("lv");
        if (row.type == InteractiveObject::OT_TEMPERATURE_RAY) {
            Tavrin::PropertyList keys;
            keys.setValueForKey("RayBeamType", Tavrin::Property(row.beam == touch ? "touch" : "oneshot"));
            keys.setValueForKey("StartActive", Tavrin::Property(row.on ? 1 : 0));
            addTemperatureRay(*world, Vector2(2, 2), 90.0f, row.temperature == 1 ? "hot" : "cold", keys);
        } else if (row.type == InteractiveObject::OT_TEMPERATURE_BALL) {
            world->addObject(makeBall(row.temperature));
        } else {
            world->addObject(new TestObject(Vector2(2, 2), false));
        }
        EXPECT_EQ(row.cooling, world->coolingElementCount());
        EXPECT_EQ(row.heating, world->heatingElementCount());
    }
    // Every listed icy-hot cools.
    world = load("lv");
    for (int i = 0; i < 2; ++i) {
        auto* icyHot = new Varno::IcyHot(Vector2(float(i), 0), 0.0f, Vector2(1, 1), world->getFluids());
        Tavrin::PropertyList cold;
        cold.setValueForKey("TemperatureType", Tavrin::Property(std::string("cold")));
        cold.setValueForKey("ObjectType", Tavrin::Property(std::string("icicle")));
        icyHot->init("", cold, Tavrin::SharedPtr<Tavrin::Callback>());
        world->addObject(icyHot);
        // The test lists the icy-hot itself, in addition to adding it to the world, because the
        // count goes by this list.
        world->listObject(Varno::WorldObjects::OL_ICY_HOTS, icyHot);
    }
    EXPECT_EQ(2, world->coolingElementCount());
    EXPECT_EQ(0, world->heatingElementCount());
}

// Each accepted event eats one hider, in list order, and leaves a puff of five particles. The
// event must be a marker and its number must be 0; either one alone does nothing.
TEST_F(WorldEventTest, Chomp_OnlyMarkerZeroEatsTheFirstAlgaeHiderWithAPuff)
{
    std::vector<std::string> deaths;
    // Not a hider, so it must survive. It also records which objects it was told had been
    // destroyed.
    auto* plain = new TestObject(Vector2(0, 0), false);
    auto* first = new TestObject(Vector2(3, 4), false, &deaths, "first");
    auto* second = new TestObject(Vector2(-3, 4), false, &deaths, "second");
    first->setType(InteractiveObject::OT_ALGAE_HIDER);
    second->setType(InteractiveObject::OT_ALGAE_HIDER);
    world->addObject(plain);
    world->addObject(first);
    world->addObject(second);
    struct Row {
        char const* what;
        Tavrin::AnimationEventType type;
        int marker;
        // The deaths so far, not those of this row, as the rows share one world.
        std::vector<std::string> deaths;
    };
    // The second row has number 0 but the wrong event type, so it fails on the type alone. The
    // last row finds no hider and must change nothing.
    std::vector<Row> const rows = {
        {"another marker", Tavrin::AET_MARKER, 1, {}},
        {"not a marker", Tavrin::AnimationEventType(4), 0, {}},
        {"marker 0", Tavrin::AET_MARKER, 0, {"first"}},
        {"marker 0 again", Tavrin::AET_MARKER, 0, {"first", "second"}},
        {"no hider left", Tavrin::AET_MARKER, 0, {"first", "second"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Tavrin::AnimationEventCallbackParameters event{nullptr, row.marker, row.type};
        services(*world).getReports()->_tolvarChompAnimationCallback(event);
        EXPECT_EQ(row.deaths, deaths);
        // No update runs in between, so the puffs pile up: 5 after the first hider, 10 after the
        // second, and still 10 when none is left.
        EXPECT_EQ(5u * row.deaths.size(), effectCount());
    }
    EXPECT_EQ(std::vector<InteractiveObject*>{plain}, world->getObjects());
    // Both hiders are deleted by now; only their addresses are compared, which also shows the
    // order they were eaten in.
    EXPECT_EQ((std::vector<InteractiveObject*>{first, second}), plain->destroyed);
    for (Tavrin::Particle const* p : liveParticles(world->getStats().effectParticles))
        EXPECT_TRUE(p->pos == Vector2(3, 4) || p->pos == Vector2(-3, 4));
    // Whatever is left goes while the record of deaths still exists.
    world.reset();
}

// With the tilt along x, the water moves sideways and its y stays at 0. The tilt therefore
// replaces the downward pull instead of being added to it.
TEST_F(WorldEventTest, Tilt_TurnsTheFluidsGravity)
{
    Varno::Fluids* fluids = world->getFluids();
    int const index = fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(0, 0), 0.0f);
    world->setAccelerometer(Vector2(1, 0));
    for (int i = 0; i < 10; ++i)
        world->update(1.0f / 60.0f);
    Vector2 const at = fluids->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(index)->pos;
    EXPECT_GT(at.x, 0.01f);
    EXPECT_NEAR(0.0f, at.y, 1e-4f);
}

// The report needs pack 0, level 9 and exactly one cut; each other row changes one of these and
// must not report.
TEST_F(WorldEventTest, OneCut_ConfidenceOnlyForTheOneCutLevelDoneInOneCut)
{
    // These settings are static and shared with other tests, so they are saved here and put back
    // at the end.
    GC::StorylineType const storyline = Varno::GameSettings::currentStoryline;
    int const pack = Varno::GameSettings::currentLevelPackIndex;
    int const level = Varno::GameSettings::currentLevelIndex;
    struct Row {
        char const* what;
        int pack;
        int level;
        int cuts;
        bool reported;
    };
    std::vector<Row> const rows = {
        {"the level in one cut", 0, 9, 1, true},
        {"no cut yet", 0, 9, 0, false},
        {"two cuts", 0, 9, 2, false},
        {"another level", 0, 8, 1, false},
        {"another pack", 1, 9, 1, false},
    };
    // A cut is a finger that removed dirt, counted when it lifts.
    writeLevel("dirt", filled(20, 20, 'd'));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // A new world starts with no cuts and nothing reported, so the rows can't affect each
        // other.
        world = load("dirt");
        Varno::GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        Varno::GameSettings::currentLevelPackIndex = row.pack;
        Varno::GameSettings::currentLevelIndex = row.level;
        // Each pass is a complete touch, down and up, followed by a preUpdate. The next cut starts
        // one unit further along x, where there is still dirt to remove.
        for (int i = 0; i < row.cuts; ++i) {
            world->handleTouchDown(1, Vector2(float(i), 0));
            world->handleTouchUp(1, Vector2(float(i), 0));
            world->preUpdate(1.0f / 60.0f);
        }
        // Guards the check below: without the intended number of cuts a missing report would mean
        // nothing.
        ASSERT_EQ(row.cuts, world->getStats().cutCount);
        world->checkOneTimeAchievements();
        EXPECT_EQ(row.reported, world->getStats().singleCutReported);
    }
    Varno::GameSettings::currentStoryline = storyline;
    Varno::GameSettings::currentLevelPackIndex = pack;
    Varno::GameSettings::currentLevelIndex = level;
}

// The sound timer follows the first fan on and the last fan off. With two on and one off it keeps
// its full length, and it drops to 0 when the count does. No update runs, so the timer holds
// exactly what the reports set.
TEST_F(WorldEventTest, Fan_CountsAndTheSoundRampPerType)
{
    ASSERT_NE(nullptr, world->getStats().fanSound(1));
    TestObject fan(Vector2(3, 3), false);
    auto report = [&](int type, bool on) {
        InteractiveObject::VacuumStateCallbackParameters record;
        record.object = &fan;
        record.fromDrain = type;
        record.on = on;
        services(*world).getReports()->_fanCallback(record);
    };
    report(1, true);
    EXPECT_EQ(1, world->getStats().fanCount(1));
    EXPECT_FLOAT_EQ(GC::FAN_ACTIVATE_LENGTH, world->getStats().fanTimer(1));
    report(1, true);
    EXPECT_EQ(2, world->getStats().fanCount(1));
    report(1, false);
    EXPECT_EQ(1, world->getStats().fanCount(1));
    EXPECT_FLOAT_EQ(GC::FAN_ACTIVATE_LENGTH, world->getStats().fanTimer(1));
    report(1, false);
    EXPECT_EQ(0, world->getStats().fanCount(1));
    EXPECT_FLOAT_EQ(0.0f, world->getStats().fanTimer(1));
    // Type 0 had no report, so its count is still 0 and its timer still at -1.
    EXPECT_EQ(0, world->getStats().fanCount(0));
    EXPECT_FLOAT_EQ(-1.0f, world->getStats().fanTimer(0));
    // Types without an entry are ignored.
    report(2, true);
    report(-1, false);
    // Asking for the count of a type without an entry gives 0.
    EXPECT_EQ(0, world->getStats().fanCount(2));
}

// Tries path lengths on both sides of the limit of four, with both fan types. Each type has its
// own ribbon set, so the count is taken from the set of the row's type.
TEST_F(WorldEventTest, FanParticles_OnlyAPathOfFourPointsOrMoreEmitsRibbons)
{
    world->postUpdate(1.0f / 60.0f);
    struct Row {
        char const* what;
        size_t pathPoints;
        int type;
        bool emits;
    };
    std::vector<Row> const rows = {
        {"three points, blowing", 3, 0, false},
        {"three points, sucking", 3, 1, false},
        {"four points, blowing", 4, 0, true},
        {"six points, sucking", 6, 1, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Builds a zigzag with x rising by one and y switching between 4 and 5, so that
        // neighbouring points never coincide.
        std::vector<Vector2> path;
        for (size_t i = 0; i < row.pathPoints; ++i)
            path.push_back(Vector2(2.0f + float(i), 4.0f + float(i % 2)));
        FanObject fan(Vector2(10, 10), path);
        size_t const before = liveRibbons(world->getStats().fanRibbons[row.type]).size();
        InteractiveObject::VacuumParticleCallbackParameters record;
        record.object = &fan;
        record.fromDrain = row.type;
        // The test asks only for more ribbons than before, so it doesn't depend on a single call
        // emitting one.
        for (int i = 0; i < 300; ++i)
            services(*world).getReports()->_fanParticleCallback(record);
        size_t const after = liveRibbons(world->getStats().fanRibbons[row.type]).size();
        EXPECT_EQ(row.emits, after > before);
    }
    // A fan without a path emits nothing.
    TestObject plain(Vector2(10, 10), false);
    InteractiveObject::VacuumParticleCallbackParameters record;
    record.object = &plain;
    record.fromDrain = 0;
    size_t const before = liveRibbons(world->getStats().fanRibbons[0]).size();
    for (int i = 0; i < 100; ++i)
        services(*world).getReports()->_fanParticleCallback(record);
    EXPECT_EQ(before, liveRibbons(world->getStats().fanRibbons[0]).size());
}

// The count is kept per ray type and the sound plays while it is above 0. A surplus "off" stops at
// 0; if it went to -1, the next ray switched on would bring the count to 0 and stay silent.
TEST_F(WorldEventTest, TemperatureRay_CountsNeverGoNegativeAndAnIdleRaysSoundPauses)
{
    SoundEffectInstance* cold = world->getStats().laserSound(World::RAY_COLD);
    ASSERT_NE(nullptr, cold);
    auto report = [&](int type, bool on) {
        Varno::TemperatureRay::StateChangeCallbackParameters record;
        record.rayType = type;
        record.on = on;
        services(*world).getReports()->_temperatureRayStateChangeCallback(record);
    };
    report(World::RAY_COLD, true);
    report(World::RAY_COLD, true);
    // Hot had no ray on, so this is an "off" without an "on"; it must leave the cold count alone
    // too.
    report(World::RAY_HOT, false);
    EXPECT_EQ(2, world->getStats().laserCount(World::RAY_COLD));
    EXPECT_EQ(0, world->getStats().laserCount(World::RAY_HOT));
    // The playing state is checked after an update, whereas the pause below is expected straight
    // from the last "off" report.
    world->update(1.0f / 60.0f);
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, cold->getState());
    report(World::RAY_COLD, false);
    // One of the two cold rays is still on.
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, cold->getState());
    report(World::RAY_COLD, false);
    EXPECT_EQ(0, world->getStats().laserCount(World::RAY_COLD));
    EXPECT_EQ(SoundEffectInstance::STATE_PAUSED, cold->getState());
    report(World::RAY_COLD, false);
    EXPECT_EQ(0, world->getStats().laserCount(World::RAY_COLD));
    report(5, true);
    // Type 5 has no entry, so the report is dropped and the count reads 0.
    EXPECT_EQ(0, world->getStats().laserCount(5));
}

// Three states are reported at the same place and one particle results, so the other two added
// nothing. Frost goes into the top set, not the effect set that the other reports use.
TEST_F(WorldEventTest, IcyHot_OnlyItsFrostingStateDropsOneFrostParticle)
{
    for (int state : {0, 2, int(World::ICY_HOT_FROSTING)}) {
        Varno::IcyHot::StateChangeCallbackParameters record;
        record.state = state;
        record.position = Vector2(6, 6);
        services(*world).getReports()->_icyHotStateChangeCallback(record);
    }
    auto const frost = liveParticles(world->getStats().topParticles);
    ASSERT_EQ(1u, frost.size());
    EXPECT_GE(frost[0]->textureIndex, 73);
    EXPECT_LE(frost[0]->textureIndex, 75);
    // x may be up to 0.5 off to either side, while y is exactly the reported one.
    EXPECT_NEAR(6.0f, frost[0]->pos.x, 0.5f + 1e-4f);
    EXPECT_FLOAT_EQ(6.0f, frost[0]->pos.y);
    // It falls.
    EXPECT_GT(frost[0]->oldPos.y, frost[0]->pos.y);
}

// Collecting does two things: it sets up a burst for a later update, and it tells the screen, if
// the screen has registered a callback.
TEST_F(WorldEventTest, Collectible_BurstAtItsPositionAndTheScreensCallbackHearsOfIt)
{
    struct Heard {
        // Copies the record, so the test can still read it after the callback has returned.
        void got(void* p) { records.push_back(*static_cast<World::CollectibleCollectedRecord*>(p)); }
        std::vector<World::CollectibleCollectedRecord> records;
    } heard;
    KindObject gem(InteractiveObject::OT_COLLECTIBLE, Vector2(7, 3), "gem_blue");
    Varno::Collectible::FoundRecord record;
    record.collectible = &gem;
    // Without a callback only the burst is set.
    services(*world).getReports()->_collectibleCollected(record);
    // The countdown is still at its starting value because no update has run in this test.
    EXPECT_EQ(2, world->getStats().collectBurstCountdown);
    EXPECT_EQ(Vector2(7, 3), world->getStats().collectBurstPos);

    world->setCollectibleCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Heard>(&heard, &Heard::got)));
    services(*world).getReports()->_collectibleCollected(record);
    // One and not two, since the first report came before the callback was registered and isn't
    // made up for later.
    ASSERT_EQ(1u, heard.records.size());
    EXPECT_EQ("gem_blue", heard.records[0].imageName);
    EXPECT_EQ(Vector2(7, 3), heard.records[0].position);
    EXPECT_EQ(Vector2(0, 0), heard.records[0].size);
    // Going through the callback with a null record must be harmless and must not reach the
    // screen.
    Varno::reportTo(services(*world).getReports(), &Varno::WorldReports::_collectibleCollected)->invoke(nullptr);
    EXPECT_EQ(1u, heard.records.size());
}

// The vacuum reports whatever reaches it, and the game state has to pick out the one balloon it
// tracks. The floater goes first, so a win can't be left over from the balloon.
TEST_F(WorldEventTest, PuffwickVacuum_TheTrackedBalloonReachingTheVacuumReachesTheRules)
{
    auto* balloon = new KindObject(InteractiveObject::OT_WATER_BALLOON, Vector2(10, 10));
    auto* other = new KindObject(InteractiveObject::OT_FLOATER, Vector2(12, 10));
    auto* vacuum = new KindObject(InteractiveObject::OT_PUFFWICK_VACUUM, Vector2(10, 18));
    for (InteractiveObject* object : {static_cast<InteractiveObject*>(balloon), static_cast<InteractiveObject*>(other),
                                      static_cast<InteractiveObject*>(vacuum)})
        world->addObject(object);
    ASSERT_NE(nullptr, world->getGameState());
    // Names the balloon as the tracked one; without this neither object would count.
    world->getGameState()->init(balloon);
    Varno::PuffwickVacuum::PuffwickVacuumCallbackParameters record;
    record.vacuum = vacuum;
    record.object = other;
    services(*world).getReports()->_puffwickVacuumCallback(record);
    // Another object is neither shrunk nor does it win the game.
    EXPECT_EQ(0, other->scaleDowns);
    EXPECT_FALSE(world->getGameState()->isGameWon());
    record.object = balloon;
    services(*world).getReports()->_puffwickVacuumCallback(record);
    // Shrunk exactly once, by the second report.
    EXPECT_EQ(1, balloon->scaleDowns);
    EXPECT_TRUE(world->getGameState()->isGameWon());
    // A null record must simply be ignored.
    Varno::reportTo(services(*world).getReports(), &Varno::WorldReports::_puffwickVacuumCallback)->invoke(nullptr);
}
