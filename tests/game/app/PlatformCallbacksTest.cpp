/*
 * Drives the platform's callbacks for pointer, key, system message and media, and checks what
 * reaches the game. Pointer and key events go through the callbacks into the screen manager, whose
 * top screen writes each call into a shared list that the tests compare as text; a back key waits
 * there for the next update. The media tests run the headless platform frame by frame, so its own
 * events arrive at the media callback, and read the mixed sound back from a WAV file. Touches, run
 * flags, the restart count and the channel table are global, so state is reset around the tests.
 */
#include "game/app/PlatformCallbacks.h"

#include "engine/core/Callback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "game/app/CustomCursor.h"
#include "game/app/FrameLoopFlags.h"
#include "engine/sound/ChannelTable.h"
#include "platform/WavWriter.h"
#include "support/ChannelTableScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Tavrin::ScreenManager;
using Tavrin::Vector2;

namespace {

// Kept outside the screen because the loader creates the screen and the tests hold no pointer to
// it.
std::vector<std::string> sCalls;

// Positions arrive as floats; rounding to whole pixels lets calls be compared as exact text.
std::string at(Vector2 const& p)
{
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

// Writes down every input call the screen manager hands it, in pixels.
class InputRecordingScreen : public Tavrin::GameScreen {
public:
    static constexpr unsigned int NAME = 500;
    InputRecordingScreen() : Tavrin::GameScreen(NAME) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void touchDown(int finger, Vector2 p) override { sCalls.push_back("down " + std::to_string(finger) + " " + at(p)); }
    void touchMoved(int finger, Vector2 p, Vector2 previous) override
    {
        sCalls.push_back("moved " + std::to_string(finger) + " " + at(p) + " from " + at(previous));
    }
    void touchUp(int finger, Vector2 p) override { sCalls.push_back("up " + std::to_string(finger) + " " + at(p)); }
    void scrollWheelUp() override { sCalls.push_back("wheel up"); }
    void scrollWheelDown() override { sCalls.push_back("wheel down"); }
    void backKeyPressed() override { sCalls.push_back("back"); }

    // A loader answers by filling in the record's screen. For any other name it leaves the record
    // alone.
    static void load(void* parameters)
    {
        auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
        if (record->name == NAME)
            record->screen = new InputRecordingScreen();
    }
};

// The manager's state is static and survives a test. Screens and transitions are deleted before
// their lists are emptied, as the lists hold plain pointers.
void clearScreenManager()
{
    for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
        delete screen;
    ScreenManager::mScreenStack.clear();
    for (Tavrin::Transition* transition : ScreenManager::mTransitions)
        delete transition;
    ScreenManager::mTransitions.clear();
    ScreenManager::mPrepList.clear();
    ScreenManager::mFlushMethod = 0;
    ScreenManager::mBackKeyPressed = false;
    ScreenManager::mLoaderFunctions.clear();
    ScreenManager::mCurrentTransitionPhase = 5;
}

class PlatformCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearScreenManager();
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        // A finger left down by an earlier test would turn the next move into a drag.
        for (Touch& touch : g_Touches)
            touch = Touch{0, 0, false, 0};
        // The loader has to be registered before the screen is asked for by name. The update then
        // lets the manager act on the push before any event is sent, and the list is emptied last
        // so that only the test's own calls are in it.
        ScreenManager::addScreenLoader(
            50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&InputRecordingScreen::load)));
        ScreenManager::pushScreen(InputRecordingScreen::NAME);
        ScreenManager::update(0.02f);
        sCalls.clear();
    }

    void TearDown() override
    {
        clearScreenManager();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize;
        for (Touch& touch : g_Touches)
            touch = Touch{0, 0, false, 0};
    }

    Vector2 mSavedScreenSize;
};

// One pointer event as the platform delivers it.
struct PointerEvent {
    int x;
    int y;
    int keyCode;
    // As used below, 0 is a press, 1 a release, 2 and 6 are moves and 5 is the wheel.
    int condition;
    int eventType;
    // Only the sign counts: 2 gives a single "wheel up", -1 a single "wheel down" and 0 nothing.
    int amount;
};

PointerEvent press(int x, int y, int key = 272) { return {x, y, key, 0, 0, 0}; }
PointerEvent release(int x, int y, int key = 272) { return {x, y, key, 1, 0, 0}; }
PointerEvent move(int x, int y, int condition = 2) { return {x, y, 272, condition, 0, 0}; }
// The fixed point 640,360 shows up again where a wheel-typed event is taken as a move.
PointerEvent wheel(int amount, int condition = 5) { return {640, 360, 0, condition, 0x80002, amount}; }

// The callback must answer 1 for every event, also for those that lead to no call on the screen.
void deliver(PointerEvent const& event)
{
    OVTV_SYSTEM_EVENT_INFO info = {0, 0, event.eventType, event.amount};
    EXPECT_EQ(1, MouseEventCallback(event.x, event.y, event.keyCode, event.condition, &info));
}

TEST_F(PlatformCallbacksTest, PointerEvents_BecomeTouchesOfFingerZeroAndWheelSteps)
{
    struct Row {
        char const* what;
        std::vector<PointerEvent> events;
        std::vector<std::string> expected;
    };
    // The previous point of a move is the last one stored: after a press at 10,20 and a move to
    // 30,40, a move to 50,60 reports "from 30,40". An event of wheel type with condition 2 depends
    // on the touch: held, it is a move; up, it is a wheel step. A press with key 13 holds nothing,
    // so the move after it is dropped.
    std::vector<Row> const rows = {
        {"pointer key press", {press(200, 150)}, {"down 0 200,150"}},
        {"OK key press", {press(200, 150, 28)}, {"down 0 200,150"}},
        {"press and release", {press(200, 150), release(210, 160)}, {"down 0 200,150", "up 0 210,160"}},
        {"move while up does nothing", {move(600, 400)}, {}},
        {"move while held", {press(200, 150), move(600, 400)}, {"down 0 200,150", "moved 0 600,400 from 200,150"}},
        {"second kind of move", {press(200, 150), move(600, 400, 6)},
         {"down 0 200,150", "moved 0 600,400 from 200,150"}},
        {"moves chain their previous point", {press(10, 20), move(30, 40), move(50, 60)},
         {"down 0 10,20", "moved 0 30,40 from 10,20", "moved 0 50,60 from 30,40"}},
        {"move after release does nothing", {press(10, 20), release(10, 20), move(30, 40)},
         {"down 0 10,20", "up 0 10,20"}},
        {"other keys do not touch", {press(200, 150, 13), move(600, 400), release(200, 150, 13)}, {}},
        {"wheel away", {wheel(2)}, {"wheel up"}},
        {"wheel toward", {wheel(-1)}, {"wheel down"}},
        {"wheel of nothing", {wheel(0)}, {}},
        {"wheel-typed move while held is a move", {press(100, 100), wheel(3, 2)},
         {"down 0 100,100", "moved 0 640,360 from 100,100"}},
        {"wheel-typed move while up is a wheel step", {wheel(3, 2)}, {"wheel up"}},
    };
    for (Row const& row : rows) {
        // Run by hand for each row, so every row starts with no finger down and an empty list.
        // Both methods therefore have to bear being called repeatedly within one test.
        SetUp();
        for (PointerEvent const& event : row.events)
            deliver(event);
        EXPECT_EQ(row.expected, sCalls) << row.what;
        TearDown();
    }
}

TEST_F(PlatformCallbacksTest, PointerState_KeepsTheLastPointAndTheKey)
{
    deliver(press(200, 150));
    deliver(move(600, 400));
    EXPECT_TRUE(g_Touches[0].down);
    EXPECT_EQ(600, g_Touches[0].x);
    EXPECT_EQ(400, g_Touches[0].y);
    // A release stores its own point as well, so the touch ends at 610,410 and not at the last
    // move.
    deliver(release(610, 410));
    EXPECT_FALSE(g_Touches[0].down);
    EXPECT_EQ(610, g_Touches[0].x);
    EXPECT_EQ(410, g_Touches[0].y);
}

TEST_F(PlatformCallbacksTest, PointerWithoutExtraInformation_IsStillHandled)
{
    EXPECT_EQ(1, MouseEventCallback(200, 150, 272, 0, nullptr));
    // Without the extra information there is no wheel amount to read, so condition 5 gives no step
    // but is still answered with 1.
    EXPECT_EQ(1, MouseEventCallback(300, 150, 0, 5, nullptr));
    EXPECT_EQ(std::vector<std::string>({"down 0 200,150"}), sCalls);
}

TEST_F(PlatformCallbacksTest, BackKey_FromEitherCallbackReachesTheTopScreenAtTheNextUpdate)
{
    struct Row {
        char const* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*send)();
        bool reaches;
    };
    std::vector<Row> const rows = {
        {"key press", [] { EXPECT_EQ(1, KeyEventCallback(412, 0, nullptr)); }, true},
        {"pointer press", [] { deliver(press(5, 5, 412)); }, true},
        {"key release", [] { EXPECT_EQ(1, KeyEventCallback(412, 1, nullptr)); }, false},
        {"pointer release", [] { deliver(release(5, 5, 412)); }, false},
        {"another key", [] { EXPECT_EQ(1, KeyEventCallback(28, 0, nullptr)); }, false},
    };
    for (Row const& row : rows) {
        SetUp();
        row.send();
        // The callback only leaves a note for the manager. The empty list also shows that a
        // pointer press with key 412 is not taken as a touch.
        EXPECT_TRUE(sCalls.empty()) << row.what << ": nothing before the update";
        ScreenManager::update(0.02f);
        EXPECT_EQ(row.reaches ? std::vector<std::string>({"back"}) : std::vector<std::string>(), sCalls)
            << row.what;
        // A second update without a new key must add nothing, which shows that the first one used
        // up the note.
        ScreenManager::update(0.02f);
        EXPECT_EQ(row.reaches ? 1u : 0u, sCalls.size()) << row.what << ": once only";
        TearDown();
    }
}

TEST_F(PlatformCallbacksTest, QuitMessage_StopsTheLoopAndIsRemembered)
{
    _gIsRunning = 1;
    iDeviceExit = 0;
    // Messages 1, 2 and 77 leave both flags as they were; only 3 changes them. The answer is 0 in
    // either case.
    EXPECT_EQ(0, MsgEventHandler(1));
    EXPECT_EQ(0, MsgEventHandler(2));
    EXPECT_EQ(0, MsgEventHandler(77));
    EXPECT_EQ(1, _gIsRunning);
    EXPECT_EQ(0, iDeviceExit);

    EXPECT_EQ(0, MsgEventHandler(3));
    EXPECT_EQ(0, _gIsRunning);
    EXPECT_EQ(1, iDeviceExit);
    // The flag is global, so it is cleared for the tests that follow.
    iDeviceExit = 0;
}

} // namespace

namespace {

// The real headless platform with its media service reporting to the game's
// media callback, and the mixed sound kept in a WAV file. Frames of 1/60 s,
// so a frame count reads as sixtieths.
class MediaEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel table's scope opens before the platform starts and closes after it has
        // ended, so no media event can arrive outside it.
        mChannels.reset(new TestSupport::ChannelTableScope());
        trial = 0;
        mWavPath = mDir.file("out.wav");
        mArguments = {"varno", "--headless", "--wav=" + mWavPath, "--frame-ms=1000/60"};
        std::vector<char*> argv;
        // Taken by reference because argv points into the strings themselves. They are kept in a
        // member so that the pointers stay valid after SetUp returns.
        for (std::string& argument : mArguments)
            argv.push_back(&argument[0]);
        OVTV_SYSTEM_CALLBACKS callbacks = {&MsgEventHandler, &KeyEventCallback, &MouseEventCallback};
        ASSERT_EQ(0, OVTV_SYSTEM_Initialize(static_cast<int>(argv.size()), argv.data(), &callbacks));
        OVTV_MEDIA_CONFIG config = {{1, 5, 0, 20}};
        ASSERT_EQ(0, OVTV_MEDIA_Initialize(&_MediaEventCallback, &config));
    }

    void TearDown() override
    {
        // Media ends before the system it was started on. After finishAndReadWav both calls are
        // made a second time here.
        OVTV_MEDIA_Finalize();
        OVTV_SYSTEM_Finalize();
        mChannels.reset();
        trial = 0;
    }

    // One dispatch is one frame of 1/60 s, so 60 frames make 16000 samples at 16 kHz.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(0, OVTV_SYSTEM_Dispatch());
    }

    // The samples of the WAV file, once the platform has closed it.
    std::vector<int16_t> finishAndReadWav()
    {
        // Ending the platform completes the file, so no frames can be run after this.
        OVTV_MEDIA_Finalize();
        OVTV_SYSTEM_Finalize();
        std::ifstream file(mWavPath, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples;
        // The samples start after the 44-byte header and are stored low byte first: bytes E8 03
        // give 1000. The condition drops a single byte left at the end.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return samples;
    }

    TestSupport::TempDir mDir;
    std::string mWavPath;
    std::vector<std::string> mArguments;
    std::unique_ptr<TestSupport::ChannelTableScope> mChannels;
};

} // namespace

TEST_F(MediaEventsTest, OneShotBuffer_IsHeardAndItsFinishedEventFreesTheChannel)
{
    std::vector<int16_t> tone(1600); // 0.1 s at 16 kHz
    // The values climb from 1000 to 2599, so a sample that is shifted, lost or repeated shows up
    // at its index.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(1000 + i);
    // The length is in bytes: 1600 samples of two bytes each.
    ASSERT_EQ(0, OVTV_MEDIA_PlayBuffer(3, tone.data(), 3200));
    Tavrin::_setChannelStatus(3, Tavrin::CHANNEL_PLAYING);
    Tavrin::_soundCallToBeIgnored[3] = true;
    // With 2 and 4 to 7 paused and 3 playing, no channel can be handed out, so the 3 returned
    // later can only come from the finished event.
    for (OVTV_CHANNEL other : {2, 4, 5, 6, 7})
        Tavrin::_setChannelStatus(other, Tavrin::CHANNEL_PAUSED);
    EXPECT_EQ(Tavrin::NO_CHANNEL, Tavrin::_getFreeChannel());

    // Five frames are about 1333 samples, short of the 1600 in the tone; seven are about 1866,
    // just past its end.
    frames(5); // 5/60 s: still playing
    EXPECT_EQ(Tavrin::CHANNEL_PLAYING, Tavrin::_getChannelStatus(3));
    frames(2);
    EXPECT_EQ(Tavrin::CHANNEL_FREE, Tavrin::_getChannelStatus(3));
    EXPECT_EQ(3, Tavrin::_getFreeChannel());

    std::vector<int16_t> heard = finishAndReadWav();
    ASSERT_GE(heard.size(), 1700u);
    // The 100 samples after the tone must be silent, which shows that the buffer is played once.
    for (size_t i = 0; i < 1700; ++i)
        ASSERT_EQ(i < 1600 ? tone[i] : 0, heard[i]) << i;
}

TEST_F(MediaEventsTest, LoopingSound_IsFedChunkByChunkWithoutAGapUntilStopped)
{
    // Three chunks, each a constant level, so the WAV shows which chunk played.
    uint32_t const chunkSamples = Tavrin::SOUND_CHUNK_BYTES / 2;
    std::vector<int16_t> loop(3 * chunkSamples);
    // Integer division gives the first chunk level 100, the second 200 and the third 300.
    for (size_t i = 0; i < loop.size(); ++i)
        loop[i] = static_cast<int16_t>(100 * (1 + i / chunkSamples));
    Tavrin::_clearChannelSoundResource(2);
    Tavrin::_setChannelSoundBuffer(2, reinterpret_cast<char const*>(loop.data()), 3 * Tavrin::SOUND_CHUNK_BYTES);
    ASSERT_EQ(0, Tavrin::playBufferOnChannel(2));
    Tavrin::_setChannelStatus(2, Tavrin::CHANNEL_PLAYING);

    // Well past the third chunk, so the channel stays busy only if feeding starts over from the
    // beginning.
    frames(90); // 1.5 s: nearly eight chunks
    EXPECT_EQ(Tavrin::CHANNEL_PLAYING, Tavrin::_getChannelStatus(2));
    // The channel must be free at once, before another frame runs.
    Tavrin::s3eSoundStopAllChannels();
    EXPECT_EQ(Tavrin::CHANNEL_FREE, Tavrin::_getChannelStatus(2));
    frames(30);

    std::vector<int16_t> heard = finishAndReadWav();
    // 90 and 30 frames make two seconds, so 32000 samples.
    ASSERT_EQ(16000u * 2, heard.size());
    // The first 90 frames are 24000 samples. Chunk 3 has to sound like chunk 0: 3 % 3 = 0 gives
    // level 100 again.
    for (size_t i = 0; i < 24000; ++i)
        ASSERT_EQ(100 * (1 + (i / chunkSamples) % 3), heard[i]) << i;
    for (size_t i = 24000; i < heard.size(); ++i)
        ASSERT_EQ(0, heard[i]) << i;
}

TEST_F(MediaEventsTest, MusicErrors_RestartTheTrackThreeTimesUntilItStarts)
{
    std::string missing = mDir.file("missing.wav");
    // The callback restarts the recorded track, so it has to be set before the first error comes
    // in.
    Tavrin::_setCurrentMusicTrack(missing);
    Tavrin::_setChannelStatus(0, Tavrin::CHANNEL_PLAYING);
    ASSERT_EQ(0, OVTV_MEDIA_PlayFile(0, missing.c_str(), 0));
    std::vector<int> trials;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        trials.push_back(trial);
    }
    // Each frame brings one failed start and one retry until the count reaches 3. After that it
    // stands still, and the channel's status is left as it was.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 3, 3, 3}), trials);
    EXPECT_EQ(Tavrin::CHANNEL_PLAYING, Tavrin::_getChannelStatus(0));

    // A track that plays reports its start, which makes restarts available again.
    std::string track = mDir.file("track.wav");
    Ovtv::WavWriter writer;
    // Half a second of sound, far longer than the single frame run below, so the track is still
    // playing when the count is checked.
    std::vector<int16_t> samples(8000, 5);
    ASSERT_TRUE(writer.open(track, 16000));
    ASSERT_TRUE(writer.append(samples.data(), samples.size()));
    ASSERT_TRUE(writer.close());
    ASSERT_EQ(0, OVTV_MEDIA_PlayFile(0, track.c_str(), 0));
    frames(1);
    EXPECT_EQ(0, trial);
}

TEST_F(MediaEventsTest, MusicErrorWithoutARecordedTrack_RestartsNothing)
{
    // No track is recorded here, so the error has nothing to restart and the count stays at the 0
    // that SetUp gave it.
    ASSERT_EQ(0, OVTV_MEDIA_PlayFile(0, mDir.file("missing.wav").c_str(), 0));
    frames(3);
    EXPECT_EQ(0, trial);
}

TEST_F(MediaEventsTest, EventsForOtherChannels_ChangeNothing)
{
    struct Row {
        OVTV_CHANNEL channel;
        int message;
    };
    std::vector<char> data(2 * Tavrin::SOUND_CHUNK_BYTES);
    for (OVTV_CHANNEL channel = 1; channel < Tavrin::CHANNEL_TABLE_SIZE; ++channel)
        Tavrin::_setChannelStatus(channel, Tavrin::CHANNEL_PLAYING);
    // Channel 4 is being fed a looping sound: its finished event keeps it busy.
    Tavrin::_setChannelSoundBuffer(4, data.data(), static_cast<uint32_t>(data.size()));
    Tavrin::_soundCallToBeIgnored[4] = true;
    // A start would set the count to 0 and a retry would raise it, so a 2 that stays shows that
    // neither happened.
    trial = 2;
    // The rows cover a channel being fed, music messages on a channel other than 0, numbers
    // outside the table (-1, 8 and -7) and the unknown message 77.
    std::vector<Row> rows = {
        {4, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}, {4, OVTV_MEDIA_EVENT_NEXT_CHUNK},
        {3, OVTV_MEDIA_EVENT_MUSIC_STARTED},    {3, OVTV_MEDIA_EVENT_MUSIC_ERROR},
        {-1, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}, {8, OVTV_MEDIA_EVENT_CHANNEL_FINISHED},
        {8, OVTV_MEDIA_EVENT_NEXT_CHUNK},       {-7, OVTV_MEDIA_EVENT_MUSIC_ERROR},
        {5, 77},
    };
    // Called directly, so events the platform might not send itself can be tried as well.
    for (Row const& row : rows)
        _MediaEventCallback(row.channel, row.message);
    for (OVTV_CHANNEL channel = 1; channel < Tavrin::CHANNEL_TABLE_SIZE; ++channel)
        EXPECT_EQ(Tavrin::CHANNEL_PLAYING, Tavrin::_getChannelStatus(channel)) << channel;
    // Neither event for channel 4 may move its offset.
    EXPECT_EQ(0u, Tavrin::_getChannelOffset(4));
    EXPECT_EQ(2, trial);
    // Two real frames follow, to show that channel 4 also stays busy once the platform runs.
    frames(2);
    EXPECT_EQ(Tavrin::CHANNEL_PLAYING, Tavrin::_getChannelStatus(4));
}
