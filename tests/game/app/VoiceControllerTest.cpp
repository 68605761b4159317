/*
 * Drives the voice controller against a temporary save database and made-up audio files, and
 * checks which lines start, when they start and what the callbacks are told. A test first writes
 * its rows through lines() or seedLines(), which also give each line a file length of its own.
 * Events then go in through notifyEvent, time through update and the end of a line through the
 * platform's media callback. The media log records the buffers started, and played() turns their
 * lengths back into file names. The controller, the pack index and the open database outlive a
 * single test, so SetUp and TearDown put them in order.
 */
#include "game/app/VoiceController.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/app/PlatformCallbacks.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using Tavrin::SharedPtr;
using Varno::VoiceController;

namespace {

// The inserts below name no columns, so their values must keep to this order.
std::string const kTable =
    "CREATE TABLE VoiceInfo (ID INTEGER PRIMARY KEY, Filename TEXT, Character TEXT, LineType TEXT, Location TEXT, "
    "NextLine TEXT, IsReply INTEGER NOT NULL DEFAULT 0, AppearFromPack INTEGER NOT NULL DEFAULT 0, NextLineDelay REAL)";

// One voice row; the location and follow-up as SQL (NULL or a quoted text).
struct Line {
    int id;
    std::string filename;
    std::string lineType;
    std::string location;
    std::string nextLine = "NULL";
    int isReply = 0;
    int appearFromPack = 0;
    std::string nextLineDelay = "NULL";
};

// Receives the controller's callbacks as the in-game screen would.
struct Listener {
    // Keeps the state and character at each call, so a test can check the whole sequence. The
    // tests read the states as 0 playing, 1 paused and 2 stopped.
    void status(void* parameters)
    {
        auto* record = static_cast<VoiceController::VoiceStatusCallbackParameters*>(parameters);
        states.push_back(record->voice->getState());
        characters.push_back(record->character);
    }
    // The delay goes back through the record: the controller hands it over before the line starts
    // and waits as long as the handler has written.
    void willPlay(void* parameters)
    {
        auto* record = static_cast<VoiceController::VoiceWillPlayCallbackParameters*>(parameters);
        record->delay = delay;
    }
    void hide(void*) { ++hides; }
    SharedPtr<Tavrin::Callback> bind(void (Listener::*method)(void*))
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(
            SharedPtr<Tavrin::MemberCallback<Listener>>(new Tavrin::MemberCallback<Listener>(this, method)));
    }

    std::vector<int> states;
    std::vector<std::string> characters;
    float delay = 0.0f;
    int hides = 0;
};

class VoiceControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the random thresholds and choices of lines come out the same on each
        // run.
        std::srand(7);
        mSavedPack = Varno::GameSettings::currentLevelPackIndex;
        Varno::GameSettings::currentLevelPackIndex = 0;
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir.path()));
        voices()->reset();
    }
    void TearDown() override
    {
        // The controller lets go of its line and its state first, while the database and channel
        // table still exist. The pack index is a shared static and has to be put back for later
        // tests.
        voices()->reset();
        DatabaseManager::closeDatabase();
        mSound.reset();
        mPrefix.reset();
        Varno::GameSettings::currentLevelPackIndex = mSavedPack;
    }

    static VoiceController* voices() { return VoiceController::getInstancePtr(); }

    // The rows go into a fresh save database, each line's audio into its file:
    // two bytes per sample at 16 kHz, so 3200 bytes last 0.1 s. Lines named in
    // `silent` get no file.
    void lines(std::vector<Line> const& rows, std::set<std::string> const& silent = {})
    {
        std::vector<std::string> statements{kTable};
        for (Line const& line : rows) {
            // The file name and type are quoted here, but location, follow-up and pause go in as
            // they are. That lets a test pass NULL, and means a text must bring its own quotes,
            // with an inner quote doubled.
            statements.push_back("INSERT INTO VoiceInfo VALUES (" + std::to_string(line.id) + ", '" + line.filename +
                                 "', 'Osric', '" + line.lineType + "', " + line.location + ", " + line.nextLine +
                                 ", " + std::to_string(line.isReply) + ", " + std::to_string(line.appearFromPack) +
                                 ", " + line.nextLineDelay + ")");
            // The ID makes each length unique, so the length alone identifies the line: ID 1 gives
            // 3202 bytes and ID 2 gives 3204. Adding two per ID keeps whole samples and lengthens
            // the line by a mere 1/16000 s.
            uint32_t const bytes = 3200 + 2 * static_cast<uint32_t>(line.id);
            mLengths[bytes] = line.filename;
            if (silent.count(line.filename) == 0)
                mDir.write("Varno/Audio/VO/" + line.filename + ".raw", std::string(bytes, 'v'));
        }
        std::string const path = mDir.file("save.db");
        ASSERT_TRUE(TestSupport::TestDatabase::make(path, statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(path));
    }

    // The save as the game ships it, with audio for each of its lines.
    void seedLines()
    {
        // Builds the save from the game's SQL script and swaps each real recording for a short one
        // with a length of its own, so the timings here do not depend on the shipped audio.
        std::string const path = mDir.file("save.db");
        ASSERT_TRUE(TestSupport::TestDatabase::make(path, {TestSupport::readWholeFile(VARNO_SEED_SQL)}));
        for (std::string const& row : TestSupport::TestDatabase::rows(path, "SELECT ID, Filename FROM VoiceInfo")) {
            size_t const bar = row.find('|');
            uint32_t const bytes = 3200 + 2 * static_cast<uint32_t>(std::stoi(row.substr(0, bar)));
            mLengths[bytes] = row.substr(bar + 1);
            mDir.write("Varno/Audio/VO/" + row.substr(bar + 1) + ".raw", std::string(bytes, 'v'));
        }
        ASSERT_TRUE(DatabaseManager::openDatabase(path));
    }

    // The lines started on the voice channel so far, by file name.
    std::vector<std::string> played() const
    {
        std::vector<std::string> names;
        for (TestSupport::MediaCallLog::Call const& call : mMedia.named("PlayBuffer")) {
            auto found = mLengths.find(call.length);
            // A buffer of unknown length or on a channel other than 1 becomes a question mark, so
            // it shows up as a wrong name and does not vanish from the list.
            names.push_back(found != mLengths.end() && call.channel == 1 ? found->second : "?");
        }
        return names;
    }

    // The platform reports the voice channel has run out.
    static void voiceEnds() { _MediaEventCallback(1, OVTV_MEDIA_EVENT_CHANNEL_FINISHED); }

    bool intro(std::string const& event, bool force = false, bool useGeneralLine = true, float delay = 0.0f)
    {
        return voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_INTRO, event, force, useGeneralLine, delay);
    }

    TestSupport::MediaCallLog mMedia;
    TestSupport::TempDir mDir;
    std::map<uint32_t, std::string> mLengths;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    int mSavedPack = 0;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

TEST_F(VoiceControllerTest, FirstEventOfATypeFindsItsThresholdReachedAndPlaysTheLine)
{
    lines({{1, "intro_a", "LevelIntro", "'first_drops'"}});
    EXPECT_TRUE(intro("first_drops"));
    EXPECT_EQ(std::vector<std::string>{"intro_a"}, played());
    EXPECT_TRUE(voices()->voiceIsPlaying());
}

TEST_F(VoiceControllerTest, ThresholdsThreeToSixSpaceTheLookupsAndCoverTheRange)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    voices()->setEventThresholdRange(GC::VOICE_LOCATION_LEVEL_INTRO, 3, 6);
    // The first event succeeds at once and starts the count, so that the gaps measured below each
    // begin just after a line.
    ASSERT_TRUE(intro(""));
    std::set<int> gaps;
    // If the four thresholds are equally likely, 60 draws miss one of them with a chance of about
    // 4 * 0.75^60, or one in eight million. The limit of ten events ends the search if no line
    // ever comes, so a failure does not hang.
    for (int lookup = 0; lookup < 60; ++lookup) {
        int events = 0;
        bool found = false;
        while (!found && events < 10) {
            ++events;
            found = intro("");
        }
        SCOPED_TRACE(lookup);
        ASSERT_TRUE(found);
        EXPECT_GE(events, 3);
        EXPECT_LE(events, 6);
        gaps.insert(events);
    }
    EXPECT_EQ((std::set<int>{3, 4, 5, 6}), gaps);
}

TEST_F(VoiceControllerTest, ForcePlaysBelowTheThresholdAndStillResetsTheCount)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    voices()->setEventThresholdRange(GC::VOICE_LOCATION_LEVEL_INTRO, 3, 3);
    ASSERT_TRUE(intro(""));
    EXPECT_FALSE(intro(""));
    // One event has been counted when the force comes. If it left the count alone, the next two
    // events could not both come back empty.
    EXPECT_TRUE(intro("", true));
    // Counting starts over after the forced line.
    EXPECT_FALSE(intro(""));
    EXPECT_FALSE(intro(""));
    EXPECT_TRUE(intro(""));
}

TEST_F(VoiceControllerTest, ThresholdRangeWithMinAboveMaxIsRefusedAndLogged)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    TestSupport::LogCapture log;
    voices()->setEventThresholdRange(GC::VOICE_LOCATION_LEVEL_INTRO, 5, 2);
    EXPECT_TRUE(log.contains("threshold range [5, 2] of LevelIntro refused"));
    // The range kept is [1, 1]: every event looks a line up.
    for (int event = 0; event < 4; ++event)
        EXPECT_TRUE(intro(""));
}

TEST_F(VoiceControllerTest, SingleRowRepeatsAndTwoRowsAvoidTheRecentLine)
{
    lines({{1, "alone", "LevelWin", "NULL"}, {2, "win_a", "LevelFail", "NULL"}, {3, "win_b", "LevelFail", "NULL"}});
    for (int event = 0; event < 3; ++event)
        EXPECT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "", false, true, 0.0f));
    EXPECT_EQ((std::vector<std::string>{"alone", "alone", "alone"}), played());

    // The second line repeats the first only when ten draws in a row hit it:
    // about one start in a thousand, where a plain draw would repeat every other time.
    int repeats = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        voices()->reset();
        mMedia.mCalls.clear();
        ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_FAIL, "", false, true, 0.0f));
        ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_FAIL, "", false, true, 0.0f));
        std::vector<std::string> const both = played();
        ASSERT_EQ(2u, both.size());
        if (both[0] == both[1])
            ++repeats;
    }
    // Ten equal draws in a row have a chance of 1 in 1024, so 200 pairs should give about 0.2
    // repeats. A plain draw would give about 100, far above the limit of 5.
    EXPECT_LE(repeats, 5);
}

TEST_F(VoiceControllerTest, LineOfALaterPackIsNeverChosenAndOneOfTheCurrentPackCanBe)
{
    lines({{1, "early", "IdleBark", "NULL", "NULL", 0, 0}, {2, "later", "IdleBark", "NULL", "NULL", 0, 2}});
    Varno::GameSettings::currentLevelPackIndex = 1;
    for (int event = 0; event < 30; ++event)
        ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_IDLE_BARK, "", false, true, 0.0f));
    EXPECT_EQ(std::vector<std::string>(30, "early"), played());

    Varno::GameSettings::currentLevelPackIndex = 2;
    mMedia.mCalls.clear();
    for (int event = 0; event < 30; ++event)
        ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_IDLE_BARK, "", false, true, 0.0f));
    std::vector<std::string> const chosen = played();
    EXPECT_EQ((std::set<std::string>{"early", "later"}), std::set<std::string>(chosen.begin(), chosen.end()));
}

// The secret level and a bonus pack's level stand outside the pack order.
TEST_F(VoiceControllerTest, ALevelOutsideThePacksTakesTheLinesOfTheFirstPackOnly)
{
    lines({{1, "early", "IdleBark", "NULL", "NULL", 0, 0}, {2, "later", "IdleBark", "NULL", "NULL", 0, 1}});
    // Read as it stands, -1 would be below each line's pack and nothing could be chosen. The event
    // must be treated as if in pack 0, which admits the early line (0) but not the later one (1).
    Varno::GameSettings::currentLevelPackIndex = -1;
    for (int event = 0; event < 30; ++event)
        ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_IDLE_BARK, "", false, true, 0.0f));
    EXPECT_EQ(std::vector<std::string>(30, "early"), played());
}

TEST_F(VoiceControllerTest, EventNamesMatchTheirOwnRowsAndFallBackToGeneralLines)
{
    lines({{1, "general", "LevelEvent", "NULL"},
           {2, "quoted", "LevelEvent", "'it''s_here'"},
           {3, "plain", "LevelEvent", "'it'"},
           {4, "reply_only", "LevelEvent", "'answers'", "NULL", 1}});
    // The names are tried in order and the first with a row wins; line is the file name expected
    // to start, empty when nothing is found.
    struct Case {
        std::vector<std::string> events;
        bool useGeneralLine;
        bool found;
        std::string line;
    };
    // An unknown name falls back to the general line only where that is allowed. An empty list of
    // names gets no line even then, while a list that ends in an empty name still gets the general
    // one. The names with SQL in them have general lines switched off, so a match of any kind
    // would show up.
    std::vector<Case> const cases = {
        {{"it's_here"}, false, true, "quoted"},
        {{"it"}, false, true, "plain"},
        {{"nothing", "it"}, false, true, "plain"},
        {{"nothing"}, true, true, "general"},
        {{"nothing"}, false, false, ""},
        // A name that would read as SQL matches no row.
        {{"x' OR '1'='1"}, false, false, ""},
        {{"' OR Location IS NULL OR '"}, false, false, ""},
        // A reply is never chosen for an event.
        {{"answers"}, false, false, ""},
        {{}, true, false, ""},
        {{"nothing", ""}, true, true, "general"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.events.empty() ? std::string("(no names)") : c.events.front());
        mMedia.mCalls.clear();
        EXPECT_EQ(c.found, voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_EVENT, c.events, false, c.useGeneralLine,
                                                 0.0f));
        EXPECT_EQ(c.found ? std::vector<std::string>{c.line} : std::vector<std::string>{}, played());
    }
}

TEST_F(VoiceControllerTest, WillPlayDelayHoldsTheLineAndThenItsFollowUp)
{
    lines({{1, "question", "LevelIntro", "NULL", "'answer'", 0, 0, "NULL"},
           {2, "answer", "LevelIntro", "NULL", "NULL", 1}});
    Listener listener;
    listener.delay = 1.5f;
    voices()->setVoiceWillPlayCallback(listener.bind(&Listener::willPlay));
    // The result is true although the line is still waiting. 1.0 s is short of the 1.5 s delay and
    // 1.6 s is past it.
    ASSERT_TRUE(intro(""));
    // Only the question is chosen: the answer is a reply.
    voices()->update(1.0f);
    EXPECT_TRUE(played().empty());
    voices()->update(0.6f);
    EXPECT_EQ(std::vector<std::string>{"question"}, played());

    // The follow-up comes right after the question's 0.1 s, its pause NULL reading as 0.
    listener.delay = 0.0f;
    voiceEnds();
    // The question lasts 3202 / 32000, just over 0.1 s: 0.05 s is too early and 0.11 s is enough.
    // The 0.1 s by which the earlier update overshot the delay is not counted towards it, or the
    // answer would already start here.
    voices()->update(0.05f);
    EXPECT_EQ(std::vector<std::string>{"question"}, played());
    voices()->update(0.06f);
    EXPECT_EQ((std::vector<std::string>{"question", "answer"}), played());
}

TEST_F(VoiceControllerTest, EventDelayHoldsTheLineWithoutAWillPlayHandler)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    ASSERT_TRUE(intro("", false, true, 0.5f));
    voices()->update(0.4f);
    EXPECT_TRUE(played().empty());
    voices()->update(0.2f);
    EXPECT_EQ(std::vector<std::string>{"intro_a"}, played());
}

TEST_F(VoiceControllerTest, FollowUpWaitsItsPauseAndMayNameAnother)
{
    // No finish event is sent, so the waits run on the lines' lengths alone. Line one needs about
    // 0.1 + 0.5 = 0.6 s, between the updates to 0.55 and 0.65 s; line two needs about 0.1 + 0.25 =
    // 0.35 s, between 0.3 and 0.4 s.
    lines({{1, "one", "LevelWin", "NULL", "'two'", 0, 0, "0.5"},
           {2, "two", "LevelWin", "NULL", "'three'", 1, 0, "0.25"},
           {3, "three", "LevelWin", "NULL", "NULL", 1}});
    ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "", false, true, 0.0f));
    voices()->update(0.55f);
    EXPECT_EQ(std::vector<std::string>{"one"}, played());
    voices()->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), played());
    voices()->update(0.3f);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), played());
    voices()->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), played());
}

TEST_F(VoiceControllerTest, StopCancelsTheFollowUpAndHidesTheSubtitle)
{
    lines({{1, "one", "LevelWin", "NULL", "'two'"}, {2, "two", "LevelWin", "NULL", "NULL", 1}});
    Listener listener;
    voices()->setHideSubtitleCallback(listener.bind(&Listener::hide));
    ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "", false, true, 0.0f));
    voices()->stopVoices();
    EXPECT_EQ(1, listener.hides);
    EXPECT_FALSE(voices()->voiceIsPlaying());
    // The follow-up was due after about 0.1 s, so two seconds show that it was dropped, not just
    // put off.
    voices()->update(1.0f);
    voices()->update(1.0f);
    EXPECT_EQ(std::vector<std::string>{"one"}, played());
}

TEST_F(VoiceControllerTest, StatusCallbackSeesPlayingThenStoppedAndPauseResume)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}, {2, "intro_b", "LevelWin", "NULL"}});
    Listener listener;
    voices()->setVoiceStatusCallback(listener.bind(&Listener::status));
    ASSERT_TRUE(intro(""));
    voices()->update(0.016f);
    voices()->update(0.016f);
    // Two updates in the same state bring a single call: the callback reports changes, not frames.
    EXPECT_EQ(std::vector<int>{0}, listener.states);
    voiceEnds();
    voices()->update(0.016f);
    EXPECT_EQ((std::vector<int>{0, 2}), listener.states);
    EXPECT_EQ((std::vector<std::string>{"Osric", "Osric"}), listener.characters);

    listener.states.clear();
    ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "", false, true, 0.0f));
    voices()->update(0.016f);
    voices()->pauseVoices(-1);
    voices()->update(0.016f);
    voices()->resumeVoices();
    voices()->update(0.016f);
    EXPECT_EQ((std::vector<int>{0, 1, 0}), listener.states);
}

TEST_F(VoiceControllerTest, PauseByTypeReachesOnlyALineOfThatType)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    ASSERT_TRUE(intro(""));
    voices()->pauseVoices(GC::VOICE_LOCATION_LEVEL_FAIL);
    EXPECT_FALSE(voices()->voicesArePaused());
    voices()->pauseVoices(-1);
    EXPECT_TRUE(voices()->voicesArePaused());
    EXPECT_TRUE(voices()->voiceIsPlaying());
    voices()->resumeVoices();
    EXPECT_FALSE(voices()->voicesArePaused());
    voices()->pauseVoices(GC::VOICE_LOCATION_LEVEL_INTRO);
    EXPECT_TRUE(voices()->voicesArePaused());
}

TEST_F(VoiceControllerTest, LineWithoutAudioPlaysNothingAndLeavesThePreviousLinePlaying)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}, {2, "mute", "LevelWin", "NULL"}}, {"mute"});
    ASSERT_TRUE(intro(""));
    TestSupport::LogCapture log;
    voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "", false, true, 0.0f);
    EXPECT_TRUE(log.contains("voice line /Varno/Audio/VO/mute.raw has no audio"));
    EXPECT_EQ(std::vector<std::string>{"intro_a"}, played());
    // No Stop call means that the missing audio is noticed before the running line is cut off.
    EXPECT_TRUE(mMedia.named("Stop").empty());
    EXPECT_TRUE(voices()->voiceIsPlaying());
}

TEST_F(VoiceControllerTest, TableNameComesFromInit)
{
    lines({{1, "intro_a", "LevelIntro", "NULL"}});
    // The save has no table of this name, so the lookup fails and the event gets false. Naming the
    // right table again is enough; the save is not reopened.
    voices()->init("OtherVoices");
    EXPECT_FALSE(intro(""));
    voices()->init("VoiceInfo");
    EXPECT_TRUE(intro(""));
}

TEST_F(VoiceControllerTest, ShippedLinesCoverEveryTypeAndFirstDropsGetsItsReply)
{
    seedLines();
    for (int type = 0; type < VoiceController::LOCATION_TYPE_COUNT; ++type) {
        SCOPED_TRACE(GC::VoiceInfo_LocationTypeNames[type]);
        // Force takes the threshold out of the question. The first call gives no level name, and
        // the second gives an unknown one that has to fall back to a general line of the type.
        EXPECT_TRUE(voices()->notifyEvent(static_cast<GC::VoiceInfo_LocationTypes>(type), "", true, false, 0.0f));
        EXPECT_TRUE(voices()->notifyEvent(static_cast<GC::VoiceInfo_LocationTypes>(type), "no_such_level", true, true,
                                          0.0f));
    }

    voices()->reset();
    mMedia.mCalls.clear();
    ASSERT_TRUE(intro("first_drops", true, false));
    EXPECT_EQ(std::vector<std::string>{"vo_intro_first_drops"}, played());
    voiceEnds();
    // The reply waits the line's 0.1 s and its half-second pause.
    voices()->update(0.55f);
    EXPECT_EQ(std::vector<std::string>{"vo_intro_first_drops"}, played());
    voices()->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"vo_intro_first_drops", "vo_intro_first_drops_reply"}), played());
}

TEST_F(VoiceControllerTest, ShippedLevelsOutsideThePacksHearTheirOwnLines)
{
    seedLines();
    Varno::GameSettings::currentLevelPackIndex = -1;
    // With general lines off, each success here needs a row for that very level, and one that is
    // open from the first pack.
    ASSERT_TRUE(intro("sunken_reservoir", true, false));
    voices()->reset();
    ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_WIN, "sunken_reservoir", true, false, 0.0f));
    voices()->reset();
    ASSERT_TRUE(voices()->notifyEvent(GC::VOICE_LOCATION_LEVEL_INTRO_BONUS, "ooze_garden", true, false, 0.0f));
    EXPECT_EQ((std::vector<std::string>{"vo_intro_sunken_reservoir", "vo_win_sunken_reservoir", "vo_intro_ooze_garden"}),
              played());
}

} // namespace
