// The sounds the build synthesises, read the way the game reads them: the
// sound list through the sound manager, the voice lines through the voice
// controller and the seed save database.
#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/app/PlatformCallbacks.h"
#include "game/app/VoiceController.h"
#include "platform/WavReader.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Tavrin::SharedPtr;
using Tavrin::SoundManager;

namespace {

// Collects the length of each sound as its load callback arrives, in order of arrival. A load that
// brings no instance is stored as -1, so it still counts as an arrival but fails a lower bound on
// the length.
struct Arrivals {
    // The callback hands over an untyped pointer, so the cast has to match what the sender passes:
    // this one serves newSoundSpecific, and gotFile serves getSoundFile. Swapping them would read
    // the wrong record with no error from the compiler.
    void got(void* parameters)
    {
        auto* loaded = static_cast<SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
        durations.push_back(loaded->instance.isNull() ? -1.0f : loaded->instance->getDuration());
    }
    void gotFile(void* parameters)
    {
        auto* loaded = static_cast<SoundManager::SoundFileInstanceLoadedParameters*>(parameters);
        durations.push_back(loaded->instance.isNull() ? -1.0f : loaded->instance->getDuration());
    }
    SharedPtr<Tavrin::Callback> bind(void (Arrivals::*method)(void*))
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(
            SharedPtr<Tavrin::MemberCallback<Arrivals>>(new Tavrin::MemberCallback<Arrivals>(this, method)));
    }
    std::vector<float> durations;
};

class ShippedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(std::string(VARNO_CONTENT_BUILD_DIR)));
    }
    void TearDown() override
    {
        // The controller is a shared instance that outlives the test. It is reset first, while the
        // database and the channel table it worked with still exist.
        Varno::VoiceController::getInstancePtr()->reset();
        Tavrin::DatabaseManager::closeDatabase();
        mSound.reset();
        mPrefix.reset();
    }

    TestSupport::MediaCallLog mMedia;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

TEST_F(ShippedSoundsTest, SoundListDeclaresEveryGroupWithShortSoundsThatLoad)
{
    struct Group {
        int id;
        int sounds;
    };
    std::vector<Group> const groups = {
        {0, 1},   {1, 1},   {10, 1},  {11, 1},  {12, 1},  {13, 1},  {20, 1},  {21, 1},  {22, 1},
        {50, 1},  {51, 1},  {52, 1},  {53, 1},  {70, 1},  {71, 1},  {72, 1},  {80, 1},  {81, 1},
        {82, 1},  {90, 1},  {91, 1},  {110, 1}, {111, 1}, {113, 1}, {200, 3}, {201, 3}, {250, 1},
        {260, 1}, {261, 1}, {320, 1}, {321, 1}, {350, 1}, {130, 1}, {131, 1}, {132, 1}, {140, 1}, {141, 1}, {211, 1},
        {390, 1},
        // The switch's button going down and coming up.
        {100, 1}, {101, 1},
        // A temperature ray switching on and firing off, cold and hot.
        {300, 1}, {301, 1}, {310, 1}, {311, 1},
    };
    TestSupport::LogCapture log;
    SoundManager* sounds = SoundManager::getInstancePtr();
    sounds->init("/Varno/Audio/sounds.xml", 16000);
    EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_NOTICE));
    for (Group const& group : groups) {
        SCOPED_TRACE(group.id);
        // An exact count, so a sound added to a group fails here until the table above is updated.
        // It stops the test because the loads below go by index.
        ASSERT_EQ(group.sounds, sounds->soundCountForGroup(group.id));
        Arrivals arrivals;
        for (int index = 0; index < group.sounds; ++index)
            sounds->newSoundSpecific(group.id, index, arrivals.bind(&Arrivals::got), Tavrin::PropertyList());
        // Nothing is pumped between the requests and this check, so the callbacks must have run
        // inside newSoundSpecific. Without the check, a callback that never came would leave the
        // loop below with nothing to test.
        ASSERT_EQ(static_cast<size_t>(group.sounds), arrivals.durations.size());
        for (float seconds : arrivals.durations) {
            EXPECT_GT(seconds, 0.02f);
            EXPECT_LE(seconds, 1.0f);
        }
    }
}

TEST_F(ShippedSoundsTest, WinJinglesGrowWithTheStars)
{
    SoundManager* sounds = SoundManager::getInstancePtr();
    sounds->init("/Varno/Audio/sounds.xml", 16000);
    Arrivals arrivals;
    for (int group : {130, 131, 132})
        sounds->newSoundSpecific(group, 0, arrivals.bind(&Arrivals::got), Tavrin::PropertyList());
    ASSERT_EQ(3u, arrivals.durations.size());
    EXPECT_LT(arrivals.durations[0], arrivals.durations[1]);
    EXPECT_LT(arrivals.durations[1], arrivals.durations[2]);
}

TEST_F(ShippedSoundsTest, TheLevelsMusicGroupStreamsATrackThePlatformCanPlay)
{
    TestSupport::LogCapture log;
    SoundManager* sounds = SoundManager::getInstancePtr();
    sounds->init("/Varno/Audio/sounds.xml", 16000);
    ASSERT_TRUE(sounds->playSpecificMusicFromGroup(2, 0));
    std::vector<TestSupport::MediaCallLog::Call> const files = mMedia.named("PlayFile");
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(0, files[0].channel);
    std::vector<int16_t> samples;
    // The path is the one handed to the platform, so loading it shows both that the file exists
    // there and that the reader understands its format.
    ASSERT_TRUE(Ovtv::WavReader::load(files[0].path.c_str(), samples)) << files[0].path;
    EXPECT_GT(samples.size(), 16000u * 4) << "a few seconds at least, not a click";
}

TEST_F(ShippedSoundsTest, EveryVoiceLineOfTheSeedHasItsAudio)
{
    std::vector<std::string> const names =
        TestSupport::TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT Filename FROM VoiceInfo");
    ASSERT_FALSE(names.empty());
    Arrivals arrivals;
    for (std::string const& name : names)
        SoundManager::getInstancePtr()->getSoundFile("/Varno/Audio/VO/" + name + ".raw", arrivals.bind(&Arrivals::gotFile),
                                                     Tavrin::PropertyList(), true);
    ASSERT_EQ(names.size(), arrivals.durations.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GT(arrivals.durations[i], 0.3f);
        // As long as its longest text takes to read, six seconds at most.
        EXPECT_LE(arrivals.durations[i], 6.0f / 0.95f + 0.21f);
    }
}

TEST_F(ShippedSoundsTest, FirstDropsIntroPlaysWithItsReplyFromTheShippedSave)
{
    TestSupport::TempDir dir;
    std::string const save = dir.file("varno.db");
    // The game opens a copy, so nothing it writes to its save can alter the seed the other tests
    // read.
    std::filesystem::copy_file(VARNO_SEED_DATABASE, save);
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(save));
    int const savedPack = Varno::GameSettings::currentLevelPackIndex;
    Varno::GameSettings::currentLevelPackIndex = 0;
    Varno::VoiceController* voices = Varno::VoiceController::getInstancePtr();
    voices->reset();

    // General lines are switched off, so success means a row for first_drops itself was found. No
    // force is needed, as the first event after a reset reaches its threshold.
    ASSERT_TRUE(voices->notifyEvent(GC::VOICE_LOCATION_LEVEL_INTRO, "first_drops", false, false, 0.0f));
    ASSERT_EQ(1u, mMedia.named("PlayBuffer").size());
    uint32_t const lineBytes = mMedia.named("PlayBuffer")[0].length;
    // The reply follows half a second after the line's own length.
    float const lineSeconds = lineBytes / 32000.0f;
    _MediaEventCallback(1, OVTV_MEDIA_EVENT_CHANNEL_FINISHED);
    // For a line of 2 s this gives 2.5 / 0.05 = 50 frames. The first loop stops at 49, or 2.45 s,
    // when the reply must not have started; three more reach 2.6 s, leaving room for the truncated
    // division and for rounding in the summed steps.
    int const frames = static_cast<int>((lineSeconds + 0.5f) / 0.05f);
    for (int frame = 0; frame < frames - 1; ++frame)
        voices->update(0.05f);
    EXPECT_EQ(1u, mMedia.named("PlayBuffer").size());
    for (int frame = 0; frame < 3; ++frame)
        voices->update(0.05f);
    ASSERT_EQ(2u, mMedia.named("PlayBuffer").size());
    EXPECT_NE(lineBytes, mMedia.named("PlayBuffer")[1].length);
    Varno::GameSettings::currentLevelPackIndex = savedPack;
}

} // namespace

namespace {

// The loudest sample and the loudest 50 ms RMS of 16-bit samples, as parts of full scale.
struct Level {
    double peak = 0.0;
    double rms = 0.0;
};

Level levelOf(std::vector<int16_t> const& samples)
{
    Level level;
    size_t const window = 800;
    for (size_t start = 0; start < samples.size(); start += window) {
        double sum = 0.0;
        size_t const end = std::min(samples.size(), start + window);
        for (size_t i = start; i < end; ++i) {
            double const value = samples[i] / 32768.0;
            level.peak = std::max(level.peak, std::fabs(value));
            sum += value * value;
        }
        // A short last block is still divided by the full window, as if padded with silence: 200
        // samples at 0.25 give sqrt(12.5 / 800) = 0.125. A brief loud tail therefore cannot pass
        // for a loud stretch.
        level.rms = std::max(level.rms, std::sqrt(sum / double(window)));
    }
    return level;
}

// Reads the built files directly, without the sound manager. Three effects at 0.25 and a music
// track at about 0.177 add up to at most 0.93 of full scale, so they can be mixed without
// clipping.
TEST(ShippedSoundLevels, EverySoundPeaksAtItsLevelSoSeveralAtOnceStayBelowFullScale)
{
    namespace fs = std::filesystem;
    fs::path const audio = fs::path(VARNO_CONTENT_BUILD_DIR) / "Varno" / "Audio";
    ASSERT_TRUE(fs::is_directory(audio));
    size_t effects = 0;
    size_t music = 0;
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(audio)) {
        std::string const extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".raw" && extension != ".wav"))
            continue;
        SCOPED_TRACE(entry.path().string());
        std::vector<int16_t> samples;
        if (extension == ".wav") {
            ASSERT_TRUE(Ovtv::WavReader::load(entry.path().string(), samples));
            ++music;
        } else {
            std::string const bytes = TestSupport::readWholeFile(entry.path().string());
            samples.resize(bytes.size() / 2);
            // The low byte comes first: 0x00 0x20 gives 0x2000, or 8192. The casts to uint8_t keep
            // a byte of 0x80 or more from being sign-extended over the other half.
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
            ++effects;
        }
        Level const level = levelOf(samples);
        // Effects and voice lines peak at -12 dBFS, music at -15 dBFS.
        double const peak = extension == ".wav" ? 5800.0 / 32768.0 : 8192.0 / 32768.0;
        EXPECT_NEAR(peak, level.peak, 1.0 / 32768.0);
        EXPECT_LE(level.rms, peak);
        // Guards against a file that is silent but for a click: one sample at 0.25 in a window of
        // 800 gives an RMS of about 0.009, below the effects' floor of 0.031.
        EXPECT_GT(level.rms, peak / 8.0);
    }
    // Without these counts, an audio directory with no sounds in it would pass.
    EXPECT_GT(effects, 20u);
    EXPECT_GE(music, 3u);
}

} // namespace
