/*
 * Drives the headless platform through its C interface, as the game would, and checks what comes
 * back. The callbacks append every call to one shared list, stamped with a frame number that
 * dispatchFrames raises before each dispatch, and most tests compare that list with the one they
 * expect. A run goes from start through media set-up and dispatches to OVTV_SYSTEM_Finalize, and
 * must be ended before the next start. Tests that need pixels or GL objects use a second fixture,
 * which adds a real EGL context.
 */
#include "platform/RendererProbe.h"
#include "platform/ovtv.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// What reached one of the game's callbacks, and in which frame.
struct Call {
    unsigned frame;
    char kind; // 'p' pointer, 'k' key, 's' system message, 'm' media event
    int a;     // x, key code, message or channel
    int b;     // y, condition, media message
    int key;
    int condition;
    int eventType;
    int amount;

    // Compares every field, which works for all kinds because both the callbacks and the builders
    // below leave the fields a kind does not use at zero.
    bool operator==(Call const& o) const
    {
        return frame == o.frame && kind == o.kind && a == o.a && b == o.b && key == o.key &&
               condition == o.condition && eventType == o.eventType && amount == o.amount;
    }
};

// GoogleTest prints the calls through this when two lists differ.
std::ostream& operator<<(std::ostream& out, Call const& c)
{
    return out << "{frame " << c.frame << " " << c.kind << " " << c.a << "," << c.b << " key " << c.key << " cond "
               << c.condition << " type " << c.eventType << " amount " << c.amount << "}";
}

// The platform takes plain function pointers, so what the callbacks record has to live outside the
// fixture. The fixture's SetUp clears it for each test.
std::vector<Call> sCalls;
// The tests' own count of dispatches, kept apart from the platform's, so that a call in the wrong
// frame shows up as a difference.
unsigned sFrame = 0;
bool sFinalizeFromCallback = false;
int sFinalizeResult = 0;

// The type is all the tests need; any further arguments are left unread.
int onMessage(int type, ...)
{
    sCalls.push_back({sFrame, 's', type, 0, 0, 0, 0, 0});
    // The platform is still inside its dispatch here, which is the very moment at which it must
    // refuse to end. The result is kept for the test to look at afterwards.
    if (sFinalizeFromCallback)
        sFinalizeResult = OVTV_SYSTEM_Finalize();
    return 0;
}

int onKey(int keyCode, int condition, void* extraInfo)
{
    (void)extraInfo;
    sCalls.push_back({sFrame, 'k', keyCode, condition, 0, 0, 0, 0});
    return 1;
}

int onPointer(int x, int y, int keyCode, int condition, void* extraInfo)
{
    // The event type and the wheel amount do not come as arguments of their own, only through this
    // structure.
    OVTV_SYSTEM_EVENT_INFO const* info = static_cast<OVTV_SYSTEM_EVENT_INFO const*>(extraInfo);
    sCalls.push_back({sFrame, 'p', x, y, keyCode, condition, info->eventType, info->amount});
    return 1;
}

void onMedia(OVTV_CHANNEL channel, int message) { sCalls.push_back({sFrame, 'm', channel, message, 0, 0, 0, 0}); }

// The expected form of a press, move or release: these carry the select key unless told otherwise,
// and no wheel amount.
Call pointer(unsigned frame, int x, int y, int condition, int key = OVTV_KEY_POINTER_SELECT)
{
    return {frame, 'p', x, y, key, condition, 0, 0};
}
// A wheel step arrives as a pointer call with key 0, at the place where the pointer was last, with
// its signed amount.
Call wheel(unsigned frame, int x, int y, int amount)
{
    return {frame, 'p', x, y, 0, OVTV_CONDITION_WHEEL, OVTV_EVENT_TYPE_WHEEL, amount};
}
Call key(unsigned frame, int code, int condition) { return {frame, 'k', code, condition, 0, 0, 0, 0}; }
Call message(unsigned frame, int type) { return {frame, 's', type, 0, 0, 0, 0, 0}; }
Call media(unsigned frame, int channel, int event) { return {frame, 'm', channel, event, 0, 0, 0, 0}; }

// Picks one kind and keeps the order, so that media tests need not care about other calls.
std::vector<Call> callsOf(char kind)
{
    std::vector<Call> out;
    for (Call const& call : sCalls)
        if (call.kind == kind)
            out.push_back(call);
    return out;
}

// Gives each test an empty call list, a temporary folder and a way to start the platform with
// options.
class HeadlessPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        sCalls.clear();
        sFrame = 0;
        sFinalizeFromCallback = false;
    }
    // The result is ignored, since many tests have already ended the platform themselves, and
    // ending it twice reports a failure.
    void TearDown() override { OVTV_SYSTEM_Finalize(); }

    // Starts the platform as if from the command line, with a program name and --headless ahead of
    // the given options. It returns the platform's own result, so that tests can also check for
    // refusals.
    int start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"varno", "--headless"});
        // argv points into these strings. As a member they outlive this call and stay in place
        // until the next start.
        mArguments = arguments;
        std::vector<char*> argv;
        for (std::string& argument : mArguments)
            argv.push_back(&argument[0]);
        OVTV_SYSTEM_CALLBACKS callbacks = {&onMessage, &onKey, &onPointer};
        return OVTV_SYSTEM_Initialize(static_cast<int>(argv.size()), argv.data(), &callbacks);
    }

    void dispatchFrames(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            // Raised before the dispatch, so the first one runs as frame 1, which is also how
            // scripts and options count. Only SetUp sets it back; a second start within a test
            // does not.
            ++sFrame;
            // A failed assertion here ends this helper, not the test that called it.
            ASSERT_EQ(0, OVTV_SYSTEM_Dispatch());
        }
    }

    TestSupport::TempDir mDir;
    std::vector<std::string> mArguments;
};

TEST_F(HeadlessPlatform, ScriptedEventsReachTheCallbacksAtTheirFrames)
{
    // The lines are out of frame order, and the platform has to sort them. Lines of the same frame
    // keep their order, as the two moves of frame 3 and the two wheel steps show.
    std::string script = mDir.write("input.txt",
                                    "# drag, then scroll and go back\n"
                                    "5 move 140 240\n"
                                    "2 press 100 200\n"
                                    "3 move 110 210\n"
                                    "3 move 120 220\n"
                                    "4 release 130 230\n"
                                    "6 wheel 3\n"
                                    "6 wheel -2\n"
                                    "7 key 412 press\n"
                                    "7 key 412 release\n"
                                    "1 move 1 1\n");
    ASSERT_EQ(0, start({"--script=" + script}));
    dispatchFrames(9);
    // Both wheel steps carry 140,240, the place of the move in frame 5. That move is not passed to
    // the game, but it still moves the pointer.
    std::vector<Call> expected = {
        pointer(2, 100, 200, OVTV_CONDITION_PRESS),
        pointer(3, 110, 210, OVTV_CONDITION_MOVE),
        pointer(3, 120, 220, OVTV_CONDITION_MOVE),
        pointer(4, 130, 230, OVTV_CONDITION_RELEASE),
        // The moves at frames 1 and 5 come while nothing is pressed.
        wheel(6, 140, 240, 3),
        wheel(6, 140, 240, -2),
        key(7, OVTV_KEY_BACK, OVTV_CONDITION_PRESS),
        key(7, OVTV_KEY_BACK, OVTV_CONDITION_RELEASE),
    };
    EXPECT_EQ(expected, sCalls);
}

TEST_F(HeadlessPlatform, QuitMessageComesOnceAtTheQuitFrameAfterThatFramesInput)
{
    std::string script = mDir.write("input.txt", "4 key 412 press\n");
    ASSERT_EQ(0, start({"--quit-frame=4", "--script=" + script}));
    // Three dispatches follow the quit frame, to show that the message is not sent again.
    dispatchFrames(7);
    EXPECT_EQ((std::vector<Call>{key(4, OVTV_KEY_BACK, OVTV_CONDITION_PRESS), message(4, OVTV_SYSTEM_MSG_QUIT)}),
              sCalls);
}

TEST_F(HeadlessPlatform, AWaitHoldsTheLinesBelowUntilItsTextIsPrintedThenCountsFromThatFrame)
{
    std::string script = mDir.write("input.txt",
                                    "2 press 10 20\n"
                                    "wait \"ready\" 100\n"
                                    "1 key 412 press\n"
                                    "3 quit\n");
    ASSERT_EQ(0, start({"--script=" + script}));
    // The press comes at frame 2, and from then on the wait listens. The line printed after frame
    // 4 does not hold the text, so the script stays where it is.
    dispatchFrames(4);
    OVTV_LOG_DBGPrint("not yet %d\n", 1);
    dispatchFrames(3);
    // Printed by the game's frame 7, seen by the dispatch of frame 8.
    OVTV_LOG_DBGPrint("the level is %s now\n", "ready");
    // The wait ends in frame 8, and the lines below it count from there: 1 is frame 9 and 3 is
    // frame 11.
    dispatchFrames(6);
    EXPECT_EQ((std::vector<Call>{pointer(2, 10, 20, OVTV_CONDITION_PRESS), key(9, OVTV_KEY_BACK, OVTV_CONDITION_PRESS),
                                 message(11, OVTV_SYSTEM_MSG_QUIT)}),
              sCalls);
}

TEST_F(HeadlessPlatform, AWaitHearsOnlyWhatIsPrintedAfterTheLineAboveWasPlayed)
{
    std::string script = mDir.write("input.txt", "3 press 1 1\nwait \"ready\"\n1 release 1 1\nwait \"ready\"\n1 quit\n");
    ASSERT_EQ(0, start({"--script=" + script}));
    // The first "ready" is printed after frame 1, before the press of frame 3 has been played. It
    // could not be an answer to that press, so it does not end the wait.
    dispatchFrames(1);
    OVTV_LOG_DBGPrint("ready\n");
    dispatchFrames(5);
    EXPECT_EQ((std::vector<Call>{pointer(3, 1, 1, OVTV_CONDITION_PRESS)}), sCalls);
    // One line ends one wait.
    OVTV_LOG_DBGPrint("ready\n");
    // Frame 7 hears the second "ready", and the release follows one frame later, in 8. The second
    // wait needs another print of its own, so the quit below it does not come.
    dispatchFrames(5);
    EXPECT_EQ((std::vector<Call>{pointer(3, 1, 1, OVTV_CONDITION_PRESS), pointer(8, 1, 1, OVTV_CONDITION_RELEASE)}),
              sCalls);
}

TEST_F(HeadlessPlatform, ACaptureAboveAWaitDoesNotHideWhatWasPrintedBeforeIt)
{
    std::string script = mDir.write("input.txt", "3 capture early\nwait \"ready\"\n1 quit\n");
    ASSERT_EQ(0, start({"--script=" + script, "--capture-dir=" + mDir.path()}));
    // Printed before the first frame, yet still heard. A press would have made the wait deaf to
    // it, but a capture does not: the wait ends in frame 3, where the capture was due, and the
    // quit follows in 4.
    OVTV_LOG_DBGPrint("ready\n");
    dispatchFrames(6);
    EXPECT_EQ((std::vector<Call>{message(4, OVTV_SYSTEM_MSG_QUIT)}), sCalls);
}

TEST_F(HeadlessPlatform, AWaitPastItsBoundReportsItsLineAndQuitsOnce)
{
    TestSupport::LogCapture log;
    std::string script = mDir.write("input.txt", "# nothing prints this\nwait \"never\" 5\n1 press 1 1\n");
    ASSERT_EQ(0, start({"--script=" + script}));
    // The wait has frames 1 to 5 for its text and gives up in frame 6. The press below it is never
    // played, and the six dispatches after that bring no second quit.
    dispatchFrames(12);
    EXPECT_EQ((std::vector<Call>{message(6, OVTV_SYSTEM_MSG_QUIT)}), sCalls);
    EXPECT_TRUE(log.contains("script line 2: \"never\" not printed within 5 frames"));
}

TEST_F(HeadlessPlatform, WithoutScriptOrQuitFrameNothingIsDelivered)
{
    ASSERT_EQ(0, start({}));
    dispatchFrames(30);
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(HeadlessPlatform, TellsTheGameToDrawOffscreen)
{
    ASSERT_EQ(0, start({}));
    // Starts at a value that is not expected, so the 0 below must have been written by the call.
    OVTV_DISPLAY_ID id = 99;
    EXPECT_EQ(0, OVTV_SYSTEM_GetDisplayId(&id));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(1, OVTV_SYSTEM_IsOffscreen());
    EXPECT_EQ(0, OVTV_SYSTEM_SetResolution(1280, 720));
    // Starting the platform sets this variable for the whole process, so that an EGL display
    // opened afterwards is one without a window system.
    EXPECT_STREQ("surfaceless", getenv("EGL_PLATFORM"));
    char info[16];
    EXPECT_EQ(0, OVTV_SYSTEM_GetSystemInfo(info, sizeof(info)));
    EXPECT_EQ(15u, strlen(info)); // cut to the buffer, terminated
}

TEST_F(HeadlessPlatform, StartFailsOnBadArgumentsAMissingScriptOrASecondStart)
{
    // Each of the three failed starts must leave the platform unstarted: the dispatch after them
    // fails, and a correct start still works. The sound file case shows that missing folders are
    // not made for it.
    EXPECT_NE(0, start({"--quit-frame=soon"}));
    EXPECT_NE(0, start({"--script=" + mDir.file("missing.txt")}));
    EXPECT_NE(0, start({"--wav=" + mDir.file("no/folder/out.wav")}));
    EXPECT_NE(0, OVTV_SYSTEM_Dispatch());
    ASSERT_EQ(0, start({}));
    // Refused because the start above is still running; TearDown ends that one.
    EXPECT_NE(0, start({}));
}

TEST_F(HeadlessPlatform, CallsFailBeforeTheStartAndAfterTheEnd)
{
    OVTV_DISPLAY_ID id = 0;
    char info[64];
    int16_t sample = 0;
    EXPECT_NE(0, OVTV_SYSTEM_GetDisplayId(&id));
    EXPECT_NE(0, OVTV_SYSTEM_GetSystemInfo(info, sizeof(info)));
    EXPECT_NE(0, OVTV_SYSTEM_Finalize());
    EXPECT_NE(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));
    ASSERT_EQ(0, start({}));
    // The length is in bytes, so 2 stands for the one sample.
    EXPECT_NE(0, OVTV_MEDIA_PlayBuffer(2, &sample, 2)); // media not started yet
    EXPECT_EQ(0, OVTV_SYSTEM_Finalize());
    EXPECT_NE(0, OVTV_SYSTEM_Dispatch());
}

TEST_F(HeadlessPlatform, AServiceNamedUnavailableRefusesToStartAndSaysSo)
{
    struct Row {
        char const* option;
        bool mediaStarts;
        bool displayAnswers;
    };
    std::vector<Row> const rows = {
        {"--unavailable=media", false, true},
        {"--unavailable=display", true, false},
        {"--unavailable=media,display", false, false},
    };
    OVTV_MEDIA_CONFIG const config = {{1, 5, 0, 20}};
    // Each row starts and ends the platform afresh and catches its own log, so that one row's
    // warnings are not counted in the next.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.option);
        TestSupport::LogCapture log;
        ASSERT_EQ(0, start({row.option}));
        OVTV_DISPLAY_ID id = 0;
        EXPECT_EQ(row.displayAnswers, OVTV_SYSTEM_GetDisplayId(&id) == 0);
        EXPECT_EQ(row.mediaStarts, OVTV_MEDIA_Initialize(&onMedia, &config) == 0);
        // One warning for each service that refused: two for "media,display", one for the other
        // rows.
        EXPECT_EQ(size_t(!row.mediaStarts) + size_t(!row.displayAnswers), log.countAtLeast(Tavrin::Logger::LOG_WARNING));
        EXPECT_EQ(0, OVTV_SYSTEM_Finalize());
    }
    // The next start without the option has every service again.
    ASSERT_EQ(0, start({}));
    OVTV_DISPLAY_ID id = 0;
    EXPECT_EQ(0, OVTV_SYSTEM_GetDisplayId(&id));
    EXPECT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, &config));
}

TEST_F(HeadlessPlatform, FinalizingFromInsideACallbackIsRefused)
{
    ASSERT_EQ(0, start({"--quit-frame=1"}));
    // Set only after the start, so the first message that can try to end the platform is the quit
    // of frame 1.
    sFinalizeFromCallback = true;
    // The second dispatch must succeed too, which shows that the refused call left the platform
    // running.
    dispatchFrames(2);
    EXPECT_NE(0, sFinalizeResult);
    // Outside a callback the same call is accepted.
    EXPECT_EQ(0, OVTV_SYSTEM_Finalize());
}

TEST_F(HeadlessPlatform, MediaEventsArriveInTheDispatchThatMixedThem)
{
    ASSERT_EQ(0, start({}));
    OVTV_MEDIA_CONFIG config = {{1, 5, 0, 20}};
    ASSERT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, &config));
    // The first frame mixes 640 samples: 700 last into the second frame.
    std::vector<int16_t> effect(700, 1);
    // 1400 bytes are the 700 samples. Frame 1 takes 640 of them and asks for the next chunk; the
    // other 60 run out in frame 2, which reports the end. Frame 3 adds nothing.
    ASSERT_EQ(0, OVTV_MEDIA_PlayBuffer(2, effect.data(), 1400));
    dispatchFrames(3);
    EXPECT_EQ((std::vector<Call>{media(1, 2, OVTV_MEDIA_EVENT_NEXT_CHUNK), media(2, 2, OVTV_MEDIA_EVENT_CHANNEL_FINISHED)}),
              callsOf('m'));
}

TEST_F(HeadlessPlatform, MusicFileStartsRepeatsOrReportsAnError)
{
    std::string track = mDir.file("track.wav");
    {
        // 100 samples of a 16 kHz mono file.
        std::ofstream file(track, std::ios::binary);
        uint8_t header[44] = {'R', 'I', 'F', 'F', 236, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16,  0,   0,   0,   1,   0, 1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0,
                              2,   0,   16,  0,   'd', 'a', 't', 'a', 200, 0, 0, 0};
        // The stream closes at the end of this block, which puts the whole file on disk before the
        // platform opens it.
        file.write(reinterpret_cast<char const*>(header), sizeof(header));
        file.write(std::string(200, '\1').data(), 200);
    }
    ASSERT_EQ(0, start({}));
    ASSERT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));
    // Channel 1 refuses a file; the same file is accepted on channel 0.
    EXPECT_NE(0, OVTV_MEDIA_PlayFile(1, track.c_str(), 0));
    EXPECT_EQ(0, OVTV_MEDIA_PlayFile(0, track.c_str(), 0));
    dispatchFrames(1);
    // A missing file is not refused by the call itself. The failure arrives as a media event in
    // the next dispatch, so a caller has to listen for it.
    EXPECT_EQ(0, OVTV_MEDIA_PlayFile(0, mDir.file("missing.wav").c_str(), 0));
    dispatchFrames(1);
    // The 100 samples repeat through the frame: started, never ended, then replaced by the failing file.
    EXPECT_EQ((std::vector<Call>{media(1, 0, OVTV_MEDIA_EVENT_MUSIC_STARTED), media(2, 0, OVTV_MEDIA_EVENT_MUSIC_ERROR)}),
              callsOf('m'));
}

TEST_F(HeadlessPlatform, EmptyAppSourceStopsTheMusicQuietly)
{
    std::string const track = mDir.file("long.wav");
    {
        // A second of 16 kHz mono: it still plays when the empty source comes.
        std::ofstream file(track, std::ios::binary);
        uint8_t header[44] = {'R', 'I', 'F', 'F', 0x24, 0x7D, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16,  0,   0,   0,   1,    0,    1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0,
                              2,   0,   16,  0,   'd',  'a',  't', 'a', 0x00, 0x7D, 0, 0};
        file.write(reinterpret_cast<char const*>(header), sizeof(header));
        file.write(std::string(32000, '\1').data(), 32000);
    }
    ASSERT_EQ(0, start({}));
    ASSERT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));
    ASSERT_EQ(0, OVTV_MEDIA_PlayFile(0, track.c_str(), 0));
    dispatchFrames(2);
    // Both captures begin once the track is playing, so they hold only what the empty source
    // causes.
    TestSupport::LogCapture capture;
    // The error stream is caught apart from the log, so a message printed past the logger would
    // show up as well.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, OVTV_MEDIA_PlayFile(0, "appsrc://", 1));
    // Forty frames of 40 ms are 1.6 s, longer than the whole track.
    dispatchFrames(40);
    std::string const printed = testing::internal::GetCapturedStderr();
    // The message after << is built only when the check fails, and then there is a line to read at
    // index 0.
    EXPECT_EQ(0u, capture.mLines.size()) << capture.mLines[0].text;
    EXPECT_EQ("", printed);
    // Started, then neither an error nor an end: the music was dropped.
    EXPECT_EQ((std::vector<Call>{media(1, 0, OVTV_MEDIA_EVENT_MUSIC_STARTED)}), callsOf('m'));
}

TEST_F(HeadlessPlatform, StoppedChannelRaisesNoMoreEvents)
{
    ASSERT_EQ(0, start({}));
    ASSERT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));
    std::vector<int16_t> effect(1000, 1);
    ASSERT_EQ(0, OVTV_MEDIA_PlayBuffer(4, effect.data(), 2000));
    // The frame takes 640 of the 1000 samples, so 360 are left when the channel is paused.
    dispatchFrames(1);
    EXPECT_EQ(0, OVTV_MEDIA_Pause(4));
    dispatchFrames(10); // paused: it does not finish
    EXPECT_EQ(0, OVTV_MEDIA_Stop(4));
    // A stopped channel drops those 360 samples without reporting an end. The list below therefore
    // still holds only the call of frame 1.
    dispatchFrames(10);
    EXPECT_EQ((std::vector<Call>{media(1, 4, OVTV_MEDIA_EVENT_NEXT_CHUNK)}), callsOf('m'));
    EXPECT_NE(0, OVTV_MEDIA_Stop(8));
}

TEST_F(HeadlessPlatform, SoundFileHoldsExactlyTheFramesLengthsOfSound)
{
    struct Row {
        std::string frameLength;
        unsigned frames;
        size_t samples;
    };
    // The total is rounded down once for the whole run. 120 frames of 40 ms are 4800 ms, at 16
    // samples each 76800; 7 frames of 1000/30 ms are 3733.3 samples, and the file holds 3733.
    for (Row const& row : std::vector<Row>{{"", 120, 76800},
                                           {"--frame-ms=1000/60", 120, 32000},
                                           {"--frame-ms=1000/30", 7, 3733},
                                           {"--frame-ms=1000/30", 61, 32533},
                                           {"--frame-ms=33.5", 9, 4824}}) {
        SCOPED_TRACE(row.frameLength + " x " + std::to_string(row.frames));
        // Every row uses the same path, so a new run has to replace the old file; leftovers of a
        // longer one would fail the size check.
        std::string path = mDir.file("sound.wav");
        std::vector<std::string> arguments = {"--wav=" + path};
        if (!row.frameLength.empty())
            arguments.push_back(row.frameLength);
        ASSERT_EQ(0, start(arguments));
        ASSERT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));
        // A rising ramp in which each sample's value is its own position, so that a lost, doubled
        // or shifted sample is found at once.
        std::vector<int16_t> tone(16000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(i);
        ASSERT_EQ(0, OVTV_MEDIA_PlayBuffer(3, tone.data(), 32000));
        dispatchFrames(row.frames);
        // The file is read only after the run has ended, when its length is final.
        ASSERT_EQ(0, OVTV_SYSTEM_Finalize());

        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A header of 44 bytes and two bytes for each sample of the single channel.
        ASSERT_EQ(44u + 2u * row.samples, bytes.size());
        // The data size is stored low byte first. The top byte is widened to unsigned before its
        // shift, since as an int it could run into the sign bit.
        EXPECT_EQ(2u * row.samples,
                  bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (static_cast<uint32_t>(bytes[43]) << 24));
        for (size_t i = 0; i < row.samples; ++i) {
            int16_t sample = static_cast<int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
            // The tone lasts 16000 samples, a second. The rows that run longer must be filled up
            // with silence rather than end early.
            ASSERT_EQ(i < 16000 ? static_cast<int16_t>(i) : 0, sample) << i;
        }
    }
}

TEST_F(HeadlessPlatform, FrameClockAdvancesByExactlyOneLengthPerDispatch)
{
    struct Row {
        std::string frameLength;
        int64_t numerator;
        int64_t denominator;
    };
    for (Row const& row : std::vector<Row>{{"", 40, 1}, {"--frame-ms=1000/30", 1000, 30}, {"--frame-ms=12.5", 125, 10}}) {
        SCOPED_TRACE(row.frameLength);
        ASSERT_EQ(0, start(row.frameLength.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.frameLength}));
        // The first round reads the clock before any dispatch and expects 0. At 1000/30 the
        // readings then go 33, 66, 100.
        for (int64_t frame = 0; frame <= 300; ++frame) {
            // Read twice: only a dispatch moves it, however long the wait.
            ASSERT_EQ(frame * row.numerator / row.denominator, OVTV_SYSTEM_GetTimeMilliseconds()) << frame;
            ASSERT_EQ(frame * row.numerator / row.denominator, OVTV_SYSTEM_GetTimeMilliseconds()) << frame;
            dispatchFrames(1);
        }
        // Each row needs its own start, and a start is refused while another run is on.
        ASSERT_EQ(0, OVTV_SYSTEM_Finalize());
    }
}

TEST_F(HeadlessPlatform, SeedIsTheOptionsOrOne)
{
    struct Row {
        std::vector<std::string> arguments;
        uint32_t seed;
    };
    // A given 0 must stay 0 and not be taken for a missing option, which gives 1.
    for (Row const& row : std::vector<Row>{{{}, 1u}, {{"--seed=4242"}, 4242u}, {{"--seed=0"}, 0u}}) {
        ASSERT_EQ(0, start(row.arguments));
        EXPECT_EQ(row.seed, OVTV_SYSTEM_GetRandomSeed()) << row.arguments.size();
        ASSERT_EQ(0, OVTV_SYSTEM_Finalize());
    }
}

TEST_F(HeadlessPlatform, SurfaceSamplesAreNoneOnASoftwareGLUnlessAskedFor)
{
    struct Row {
        std::vector<std::string> arguments;
        int samples;
    };
    // -1: unasked, the GL the game would draw with decides: 4 samples only where it is not a software rasteriser.
    for (Row const& row : std::vector<Row>{{{}, -1}, {{"--samples=4"}, 4}, {{"--samples=0"}, 0}}) {
        ASSERT_EQ(0, start(row.arguments));
        // Without the option the expected value depends on the machine, so the test asks the same
        // renderer probe instead of naming a number.
        int const expected =
            row.samples >= 0 ? row.samples
                             : (Ovtv::RendererProbe::isSoftware(Ovtv::RendererProbe::defaultRenderer()) ? 0 : 4);
        EXPECT_EQ(expected, OVTV_SYSTEM_GetSurfaceSamples()) << row.arguments.size();
        ASSERT_EQ(0, OVTV_SYSTEM_Finalize());
    }
    // Before a start the game draws as on the television.
    EXPECT_EQ(4, OVTV_SYSTEM_GetSurfaceSamples());
}

TEST_F(HeadlessPlatform, DateStartsTheCalendarAtLocalNoonAndTheFrameClockMovesIt)
{
    struct Row {
        std::string date;
        int year;
        int month;
        int day;
    };
    // The dates lie in both winter and summer. Where the time zone has summer time, noon has to be
    // worked out with the offset of that date, not with today's.
    for (Row const& row : std::vector<Row>{{"2030-01-01", 2030, 1, 1}, {"2026-12-14", 2026, 12, 14},
                                           {"2024-07-31", 2024, 7, 31}}) {
        SCOPED_TRACE(row.date);
        ASSERT_EQ(0, start({"--date=" + row.date, "--frame-ms=20"}));
        std::time_t noon = static_cast<std::time_t>(OVTV_SYSTEM_GetCalendarTime());
        std::tm local = {};
        // Converts back in the zone of the process, which is the one the option's date is meant
        // in.
        ASSERT_NE(nullptr, localtime_r(&noon, &local));
        EXPECT_EQ(row.year, local.tm_year + 1900);
        EXPECT_EQ(row.month, local.tm_mon + 1);
        EXPECT_EQ(row.day, local.tm_mday);
        EXPECT_EQ(12, local.tm_hour);
        EXPECT_EQ(0, local.tm_min);
        EXPECT_EQ(0, local.tm_sec);
        // 149 frames of 20 ms are 2.98 s: two whole seconds.
        dispatchFrames(149);
        EXPECT_EQ(static_cast<int64_t>(noon) + 2, OVTV_SYSTEM_GetCalendarTime());
        ASSERT_EQ(0, OVTV_SYSTEM_Finalize());
    }
}

TEST_F(HeadlessPlatform, WithoutADateOrAStartedPlatformTheClocksAreTheWallClocks)
{
    // Reads the wall clock on both sides of the call, so the check holds even when the second
    // changes in between.
    auto expectWall = []() {
        int64_t const before = static_cast<int64_t>(std::time(nullptr));
        int64_t const calendar = OVTV_SYSTEM_GetCalendarTime();
        int64_t const after = static_cast<int64_t>(std::time(nullptr));
        EXPECT_LE(before, calendar);
        EXPECT_GE(after, calendar);
    };
    ASSERT_EQ(0, start({}));
    expectWall();
    ASSERT_EQ(0, OVTV_SYSTEM_Finalize());

    // The same must hold with no platform running, as after this end.
    expectWall();
    // time() may read a coarse clock a tick behind the precise one, so the
    // milliseconds are bracketed by the precise clock itself.
    auto wallMilliseconds = []() {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    };
    int64_t const before = static_cast<int64_t>(std::time(nullptr));
    int64_t const beforeMs = wallMilliseconds();
    int64_t const milliseconds = OVTV_SYSTEM_GetTimeMilliseconds();
    int64_t const afterMs = wallMilliseconds();
    uint32_t const seed = OVTV_SYSTEM_GetRandomSeed();
    int64_t const after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(beforeMs, milliseconds);
    EXPECT_GE(afterMs, milliseconds);
    // Without a started platform the seed is the wall clock in seconds, cut to 32 bits, and so it
    // lies between the two readings.
    EXPECT_LE(static_cast<uint32_t>(before), seed);
    EXPECT_GE(static_cast<uint32_t>(after), seed);
}

// A surfaceless context with a 1280x720 pbuffer, as the game makes headless.
class HeadlessCapture : public HeadlessPlatform {
protected:
    void SetUp() override
    {
        HeadlessPlatform::SetUp();
        // Has to be set before the display is opened. The platform would set it too, but only in
        // start, which the tests call after this set-up.
        setenv("EGL_PLATFORM", "surfaceless", 1);
        mDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        ASSERT_NE(EGL_NO_DISPLAY, mDisplay);
        ASSERT_TRUE(eglInitialize(mDisplay, nullptr, nullptr));
        EGLint attributes[] = {EGL_RED_SIZE,     8, EGL_GREEN_SIZE,   8,  EGL_BLUE_SIZE,       8,
                               EGL_ALPHA_SIZE,   8, EGL_DEPTH_SIZE,   24, EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(mDisplay, attributes, &config, 1, &count));
        ASSERT_EQ(1, count);
        EGLint size[] = {EGL_WIDTH, 1280, EGL_HEIGHT, 720, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, config, size);
        ASSERT_NE(EGL_NO_SURFACE, mSurface);
        // eglCreateContext makes a context for the API bound at that moment, so this has to come
        // first. The version below then asks for OpenGL ES 1.
        eglBindAPI(EGL_OPENGL_ES_API);
        EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, version);
        ASSERT_NE(EGL_NO_CONTEXT, mContext);
        ASSERT_TRUE(eglMakeCurrent(mDisplay, mSurface, mSurface, mContext));
    }

    void TearDown() override
    {
        // The platform ends first, while the context it may draw or read from is still current.
        HeadlessPlatform::TearDown();
        // TearDown also runs when an assertion stopped SetUp halfway, so each handle is checked
        // and only what was made is destroyed.
        if (mDisplay != EGL_NO_DISPLAY) {
            // The context is released first, because EGL puts off destroying a context or surface
            // that is still current.
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (mContext != EGL_NO_CONTEXT)
                eglDestroyContext(mDisplay, mContext);
            if (mSurface != EGL_NO_SURFACE)
                eglDestroySurface(mDisplay, mSurface);
            eglTerminate(mDisplay);
        }
    }

    // Bottom half red, top half of the given colour (top as the player sees it).
    void drawFrame(float r, float g, float b)
    {
        // A clear is limited by the scissor, which the last call left switched on; without this
        // the red would reach only the top half.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so 360 and up is the upper half of the picture.
        glScissor(0, 360, 1280, 360);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        eglSwapBuffers(mDisplay, mSurface);
    }

    // The three handles start as EGL's "none" values, by which TearDown can tell what SetUp got
    // round to making.
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
};

bool exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST_F(HeadlessCapture, SavesThePictureOfTheCaptureFrameTopRowFirst)
{
    std::string dir = mDir.file("frames");
    ASSERT_EQ(0, start({"--capture=2", "--capture-dir=" + dir}));
    // Each dispatch saves what was drawn before it. The capture of frame 2 must therefore show the
    // green picture, not the blue one before it or the white one after.
    drawFrame(0, 0, 1);
    dispatchFrames(1);
    drawFrame(0, 1, 0);
    dispatchFrames(1);
    drawFrame(1, 1, 1);
    dispatchFrames(1);

    EXPECT_FALSE(exists(dir + "/frame-000001.png"));
    EXPECT_FALSE(exists(dir + "/frame-000003.png"));
    TestSupport::RgbaImage const frame = TestSupport::ImageFiles::readPngFile(dir + "/frame-000002.png");
    ASSERT_EQ(1280, frame.width);
    ASSERT_EQ(720, frame.height);
    struct Probe {
        int x, y;
        unsigned char r, g, b, a;
    };
    // The corners of both halves. Row 359 must be the last green one and row 360 the first red
    // one, so a picture saved upside down or shifted by one row fails.
    for (Probe p : {Probe{0, 0, 0, 255, 0, 255}, Probe{1279, 359, 0, 255, 0, 255}, Probe{0, 360, 255, 0, 0, 255},
                    Probe{1279, 719, 255, 0, 0, 255}}) {
        // Pixels are stored row by row without padding, four bytes each.
        unsigned char const* px = frame.rgba.data() + (static_cast<size_t>(p.y) * 1280 + p.x) * 4;
        EXPECT_EQ(p.r, px[0]) << p.x << "," << p.y;
        EXPECT_EQ(p.g, px[1]) << p.x << "," << p.y;
        EXPECT_EQ(p.b, px[2]) << p.x << "," << p.y;
        EXPECT_EQ(p.a, px[3]) << p.x << "," << p.y;
    }
}

TEST_F(HeadlessCapture, ScriptCapturesAreNamedAndCountFromTheWaitBeforeThem)
{
    std::string dir = mDir.file("shots");
    std::string script = mDir.write("input.txt", "1 capture start\nwait \"shown\"\n2 capture after\n");
    ASSERT_EQ(0, start({"--script=" + script, "--capture-dir=" + dir}));
    drawFrame(0, 0, 1);
    dispatchFrames(3);
    OVTV_LOG_DBGPrint("shown\n");
    // Seen at frame 4: frame 6 saves what was drawn before it.
    drawFrame(0, 1, 0);
    dispatchFrames(2);
    // Drawn after frame 5, so it is the picture frame 6 saves.
    drawFrame(1, 1, 1);
    dispatchFrames(2);

    EXPECT_TRUE(exists(dir + "/start.png"));
    TestSupport::RgbaImage const after = TestSupport::ImageFiles::readPngFile(dir + "/after.png");
    ASSERT_EQ(1280, after.width);
    ASSERT_EQ(720, after.height);
    // The first pixel lies in the top half. Red is 255 in white alone among the two colours drawn
    // since the print, and green and blue rule out the red of the lower half.
    EXPECT_EQ(255, after.rgba[0]);
    EXPECT_EQ(255, after.rgba[1]);
    EXPECT_EQ(255, after.rgba[2]);
}

// Uses the fixture without a context. The capture fails with a report, but the dispatch itself
// still succeeds, so the run goes on.
TEST_F(HeadlessPlatform, CaptureWithoutACurrentSurfaceIsReportedAndSkipped)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(0, start({"--capture=1", "--capture-dir=" + mDir.path()}));
    dispatchFrames(1);
    EXPECT_TRUE(log.contains("frame 1 not saved"));
    EXPECT_FALSE(exists(mDir.file("frame-000001.png")));
}

} // namespace

namespace {

// A 1x1 texture of the current context, bound once so that it exists.
GLuint madeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // glGenTextures only reserves a name. glIsTexture answers true only after the first bind, and
    // the checks below rely on that.
    glBindTexture(GL_TEXTURE_2D, name);
    unsigned char const texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

TEST_F(HeadlessCapture, ALostContextTakesEveryTextureAndBufferThenTheGameIsToldAtItsFrame)
{
    std::string script = mDir.write("input.txt", "3 losecontext\n");
    ASSERT_EQ(0, start({"--script=" + script}));
    std::vector<GLuint> textures;
    for (int i = 0; i < 5; ++i)
        textures.push_back(madeTexture());
    // One deleted already leaves a gap below the others.
    glDeleteTextures(1, &textures[1]);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // As with textures, the first bind is what makes the buffer exist, so that there is something
    // to lose.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The loss is due in frame 3. Up to frame 2 the textures must still be there and the game must
    // have heard nothing.
    dispatchFrames(2);
    EXPECT_TRUE(glIsTexture(textures[4]));
    EXPECT_TRUE(sCalls.empty());
    // One dispatch more than needed, to show that the message comes only once.
    dispatchFrames(2);
    for (GLuint name : textures)
        EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ((std::vector<Call>{message(3, OVTV_SYSTEM_MSG_CONTEXT_LOST)}), sCalls);
    // The context itself stays: new objects can be made at once.
    EXPECT_TRUE(glIsTexture(madeTexture()));
}

} // namespace
