// The World's sounds: asked for by group when it is made, each filed under its
// own group's type, and stopped together.
#include "WorldTestSupport.h"

#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

using namespace WorldTests;
using Tavrin::SoundEffectInstance;
using Tavrin::SoundManager;
using Varno::World;

namespace {

// Each group's file is as long as its number in hundredths of a second, so the
// sound a World holds tells which group it came from.
float secondsOf(int group) { return float(group) / 100.0f; }

} // namespace

// Fixture for a World built over a sound list of the test's own. A test calls soundList first and
// makes its World after, because the World asks for its groups while it is being constructed; a
// list written later would leave its sounds null. Every generated file has its own length, so the
// tests tell sounds apart by duration instead of by pointer or name.
class WorldSoundTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A fatal failure inside the base SetUp ends just that function, so it has to be looked
        // for here before more is set up on top.
        if (HasFatalFailure())
            return;
        mSound.reset(new TestSupport::ChannelTableScope());
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the channel table goes before what the base
        // fixture made.
        mSound.reset();
        WorldFixture::TearDown();
    }
    // A sound list with one sound in each of these groups.
    void soundList(std::vector<int> const& groups)
    {
        std::string xml = "<SoundList>";
        for (int group : groups) {
            // Group 70 gets 70 * 320 = 22400 bytes, which is 11200 samples or 0.70 s at the rate
            // of 16000 given to init. The list keeps the leading slash of the path, while
            // content.write gets it without.
            std::string const file = "/Varno/Audio/g" + std::to_string(group) + ".raw";
            // 16 kHz, two bytes a sample.
            content.write(file.substr(1), std::string(size_t(group) * 320u, 'x'));
            xml += "<Group id=\"" + std::to_string(group) + "\"><Sound filename=\"" + file + "\"/></Group>";
        }
        content.write("Varno/Audio/sounds.xml", xml + "</SoundList>");
        // Comes last, since the list and the files it names have to be on disk when the manager
        // reads them.
        SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
    }
    // No group has a negative length, so a missing sound fails a duration check with -1 instead of
    // being dereferenced.
    static float seconds(SoundEffectInstance const* sound) { return sound != nullptr ? sound->getDuration() : -1.0f; }

    TestSupport::MediaCallLog media;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

// The spouts lack their middle group, the fans and rays their first. Filing by order of arrival
// would put 72 in the water slot and 321 in the cold ray's.
TEST_F(WorldSoundTest, Arrival_EachSoundIsFiledUnderItsOwnGroupAndAMissingGroupShiftsNoOther)
{
    // 71, 250 and 320 are missing.
    soundList({1, 70, 72, 113, 260, 261, 321});
    World world(0.8f, 90);
    struct Row {
        char const* what;
        SoundEffectInstance const* sound;
        int group; // 0: none
    };
    // Neighbouring groups differ by 0.01 s, a hundred times the tolerance of 1e-4 below, so 260
    // and 261 cannot be mistaken for each other.
    std::vector<Row> const rows = {
        {"dig", world.getStats().digSound, 1},
        {"spout steam", world.getStats().spoutSound(0), 70},
        {"spout water", world.getStats().spoutSound(1), 0},
        {"spout ooze", world.getStats().spoutSound(2), 72},
        {"switch", world.getStats().switchSound, 113},
        {"fan blowing", world.getStats().fanSound(0), 0},
        {"fan sucking", world.getStats().fanSound(1), 260},
        {"vacuum", world.getStats().vacuumSound, 261},
        {"cold ray", world.getStats().laserSound(0), 0},
        {"hot ray", world.getStats().laserSound(1), 321},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.group == 0)
            EXPECT_EQ(nullptr, row.sound);
        else
            EXPECT_NEAR(secondsOf(row.group), seconds(row.sound), 1e-4);
    }
}

TEST_F(WorldSoundTest, Arrival_NoTypeReachesPastItsList)
{
    // 70 and 250 fill the first spout and fan slots; 73 and 322 lie just past the spout and ray
    // groups and belong to no slot.
    soundList({70, 73, 250, 322});
    World world(0.8f, 90);
    EXPECT_EQ(nullptr, world.getStats().spoutSound(-1));
    EXPECT_EQ(nullptr, world.getStats().spoutSound(World::NUM_SPOUT_SOUNDS));
    EXPECT_EQ(nullptr, world.getStats().fanSound(World::NUM_FAN_SOUNDS));
    EXPECT_EQ(nullptr, world.getStats().laserSound(World::NUM_LASER_SOUNDS));

    // Records naming groups beyond a list, handed straight to its filing, change nothing.
    TestSupport::LogCapture log;
    // Receives the manager's answer. The callback hands over a bare pointer, so the record is
    // copied out, to be altered and filed again after the call.
    struct Catch {
        void got(void* p) { record = *static_cast<SoundManager::SoundEffectInstanceLoadedParameters*>(p); }
        SoundManager::SoundEffectInstanceLoadedParameters record{};
    } caught;
    SoundManager::getInstancePtr()->newSoundSpecific(
        73, 0, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Catch>(&caught, &Catch::got)),
        Tavrin::PropertyList());
    // A real sound has to be in the record: with a null one the filing would refuse for that
    // reason and the group check would go untested.
    ASSERT_FALSE(caught.record.instance.isNull());
    struct Stray {
        void (Varno::WorldReports::*file)(Varno::WorldReports::SoundArrival const&);
        int group;
    };
    // Counted from 70, group 73 is type 3 and 69 is type -1, both outside 0 to 2. 255 lies between
    // the fan groups 250 and 260, where a plain division (255 - 250) / 10 would give type 0. 270
    // and 322 are one type too far.
    for (Stray const& stray : std::vector<Stray>{{&Varno::WorldReports::_gotSpoutSE, 73},
                                                 {&Varno::WorldReports::_gotSpoutSE, 69},
                                                 {&Varno::WorldReports::_gotFanSE, 255},
                                                 {&Varno::WorldReports::_gotFanSE, 270},
                                                 {&Varno::WorldReports::_gotLaserSE, 322}}) {
        // The sound stays the one of 0.73 s, so a stray that did land in a slot would show up as a
        // wrong duration or a slot no longer null.
        caught.record.group = stray.group;
        (services(world).getReports()->*stray.file)(caught.record);
    }
    EXPECT_NEAR(secondsOf(70), seconds(world.getStats().spoutSound(0)), 1e-4);
    EXPECT_EQ(nullptr, world.getStats().spoutSound(1));
    EXPECT_EQ(nullptr, world.getStats().spoutSound(2));
    EXPECT_NEAR(secondsOf(250), seconds(world.getStats().fanSound(0)), 1e-4);
    EXPECT_EQ(nullptr, world.getStats().fanSound(1));
    EXPECT_EQ(nullptr, world.getStats().laserSound(0));
    EXPECT_EQ(nullptr, world.getStats().laserSound(1));
    EXPECT_TRUE(log.contains("group 73"));
    EXPECT_TRUE(log.contains("group 322"));
    // A record without a sound files nothing either.
    Varno::reportTo(services(world).getReports(), &Varno::WorldReports::_gotOtherSE)->invoke(nullptr);
    Varno::reportTo(services(world).getReports(), &Varno::WorldReports::_gotSpoutSE)->invoke(nullptr);
}

TEST_F(WorldSoundTest, Stop_EveryWorldSoundAndEveryObjectStops)
{
    soundList({1, 70, 113, 250, 261, 320});
    World world(0.8f, 90);
    // Handed to the World by addObject; the test keeps the pointer just to read how often the
    // object was told to stop.
    auto* object = new TestObject(Vector2(0, 0), false);
    world.addObject(object);
    std::vector<SoundEffectInstance*> const playing = {world.getStats().digSound, world.getStats().spoutSound(0),
                                                       world.getStats().switchSound, world.getStats().fanSound(0),
                                                       world.getStats().vacuumSound, world.getStats().laserSound(0)};
    for (SoundEffectInstance* sound : playing) {
        ASSERT_NE(nullptr, sound);
        sound->play(1.0f);
        // Without this the stopped state below could be one the sound had from the start.
        ASSERT_EQ(SoundEffectInstance::STATE_PLAYING, sound->getState());
    }
    world.stopSounds();
    for (SoundEffectInstance* sound : playing)
        EXPECT_EQ(SoundEffectInstance::STATE_STOPPED, sound->getState());
    EXPECT_EQ(1, object->soundStops);
    // Six sounds were started, so six stops are logged. One sound stopped twice would break the
    // equality even though the states above would still be right.
    EXPECT_EQ(playing.size(), media.named("Stop").size());
}

TEST_F(WorldSoundTest, Step_LoopsWithoutASourcePauseAndTheDigSoundPausesAtTouchUp)
{
    soundList({1, 70, 250, 261, 320});
    writeLevel("lv", filled(10, 10, 'd'));
    auto world = load("lv");
    ASSERT_TRUE(world->hasLevel());
    // Nothing refreshes the spout, vacuum or fan timers, and no ray is on.
    std::vector<SoundEffectInstance*> const idle = {world->getStats().spoutSound(0), world->getStats().vacuumSound,
                                                    world->getStats().fanSound(0)};
    for (SoundEffectInstance* sound : idle) {
        ASSERT_NE(nullptr, sound);
        sound->play(1.0f);
    }
    world->getStats().laserSound(0)->play(1.0f);
    world->getStats().digSound->play(1.0f);
    // A single step is enough to pause the idle loops. The ray and dig sounds play on, so their
    // pausing is not decided in update.
    world->update(1.0f / 60.0f);
    for (SoundEffectInstance* sound : idle)
        EXPECT_EQ(SoundEffectInstance::STATE_PAUSED, sound->getState());
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, world->getStats().laserSound(0)->getState());
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, world->getStats().digSound->getState());

    world->handleTouchDown(1, Vector2(0.0f, 0.0f));
    // The dig sound is settled in preUpdate: it plays on while the finger is down and pauses at
    // the first preUpdate after the touch goes up.
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, world->getStats().digSound->getState());
    world->handleTouchUp(1, Vector2(0.0f, 0.0f));
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(SoundEffectInstance::STATE_PAUSED, world->getStats().digSound->getState());
}
