// The puppet-show screen through the real screen manager, pushed the way a
// chapter's payoff pushes it: the held transition, the two-tap skip, the
// title fade, the soundtrack while a screen covers it and after it leaves,
// and the ways out: the show's end, the back key, a show that cannot play.
#include "game/screens/ingame/Screen_PuppetShow.h"

#include "engine/core/Callback.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/ProbeScreen.h"
#include "support/ScreenSteps.h"
#include "support/TempDir.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_PuppetShow;

// Screen types the loader was asked for, oldest first. Tests clear it once the screen under test
// is up, so a later count covers just what leaving that screen loaded.
std::vector<unsigned int> gLoaded;

// Fills in the screen for the type the manager asks for. Only the puppet show is the real class;
// every other type becomes a probe, so a destination can be counted without building its real
// screen.
void loadScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    gLoaded.push_back(record->name);
    if (record->name == Screen_PuppetShow::SCREEN_TYPE)
        record->screen = new Screen_PuppetShow();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

// The engine's fade, which the stack's rebuild commits with.
unsigned int const kFade = 1;
// The file that goPayoff(0) must end up asking for. The tests write their show under this same
// path, and the first test compares it with what the screen reports.
char const* const kPayoff = "/Varno/Payoffs/payoff_0.puppetshow";

// Puts the real screen manager behind a recording loader and a temporary folder of shows. A test
// writes a show file first, then opens it with openShow or openPayoff, and usually calls
// runOutTransition before it looks at the show, because both helpers return while the transition
// may still be running.
class Screen_PuppetShowTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before more is built on top.
        if (HasFatalFailure())
            return;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
        // The front is made over the folder before any show exists in it; each test writes its
        // files afterwards and before it pushes the screen.
        mFront.reset(new TestSupport::FileSearchFront(mShows.path()));
        gLoaded.clear();
    }

    // Screens go first, while the loader and the file front they were opened with are still in
    // place.
    void TearDown() override
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        gLoaded.clear();
        mFront.reset();
        // This flag is global to the game. A test may end with the show still up, so it is put
        // back by hand and the next test starts from false.
        Varno::GameSettings::inPuppetShow = false;
        OverlayTest::OverlayFixture::TearDown();
    }

    // A payoff show of `seconds` whose file holds `padding` extra root children to read.
    void writePayoff(float seconds, int padding = 0)
    {
        // std::to_string writes six decimals, so 30.0f becomes value="30.000000". The scene is
        // itself one root child, so a padding of 150 gives a file with 151 of them.
        std::string body = "<Scene><Camera isMainCamera=\"true\" size=\"16 9\"/><Duration value=\""
                           + std::to_string(seconds) + "\"/></Scene>";
        // The extra elements are empty: they lengthen the loading by one child each and leave the
        // show's own duration alone.
        for (int i = 0; i < padding; ++i)
            body += "<Elements/>";
        mShows.write(kPayoff, "<?xml version=\"1.0\"?>\n<PuppetShow>" + body + "</PuppetShow>\n");
    }

    // The payoff pushed with these parameters behind a fade over the menu
    // background, until the screen is on top.
    Screen_PuppetShow* openShow(Tavrin::PropertyList const& parameters)
    {
        // The background is committed on its own first, so the show arrives over a stack that
        // already has a screen and its fade has something to start from.
        ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        ScreenManager::pushScreen(Varno::ST_PUPPET_SHOW, parameters);
        ScreenManager::commitScreenChanges(kFade, 0.5f);
        // At most 100 steps of 0.05 s, which is 5 s. If the show never reaches the top the cast
        // below gives null, and the caller's ASSERT_NE reports it.
        for (int i = 0; i < 100 && dynamic_cast<Screen_PuppetShow*>(ScreenManager::peekTop()) == nullptr; ++i)
            ScreenManager::update(0.05f);
        return dynamic_cast<Screen_PuppetShow*>(ScreenManager::peekTop());
    }

    // The payoff pushed behind its iris over the menu background, until the screen is on top.
    Screen_PuppetShow* openPayoff()
    {
        ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        // Goes through the game's own navigation instead of pushing by hand, so the parameters and
        // the transition are the ones a payoff really gets.
        Varno::ScreenSettings::goPayoff(0);
        // The limit is 200 steps of 0.05 s, or 10 s, twice what openShow allows.
        for (int i = 0; i < 200 && dynamic_cast<Screen_PuppetShow*>(ScreenManager::peekTop()) == nullptr; ++i)
            ScreenManager::update(0.05f);
        return dynamic_cast<Screen_PuppetShow*>(ScreenManager::peekTop());
    }

    // Runs until the pushed transition has finished (at most 20 s).
    static void runOutTransition()
    {
        // The cap turns a transition that never ends into a failed expectation in the test instead
        // of a hang.
        for (int i = 0; i < 400 && ScreenManager::isTransitioning(); ++i)
            ScreenManager::update(0.05f);
    }

    // Counts the requests for one type since gLoaded was last cleared. The cast makes the result
    // unsigned, to compare with literals such as 1u.
    static size_t loads(unsigned int type) { return size_t(std::count(gLoaded.begin(), gLoaded.end(), type)); }

    // A widget the layout lacks counts as hidden, so the pointer is never followed when it is
    // null.
    static bool visible(Screen_PuppetShow* screen, int id)
    {
        Tavrin::Widget* widget = screen->getWidgetManager()->getWidget(id);
        return widget != nullptr && widget->isVisible();
    }

    TestSupport::TempDir mShows;
    // Held by pointer so that it can be built after the base set-up and dropped at a chosen point
    // of TearDown, before the folder it searches is destroyed.
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
    // Kept as a member because the same callback object is needed twice: to add the loader and to
    // remove it again.
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen));
};

TEST_F(Screen_PuppetShowTest, TransitionIsHeldUntilTheShowHasLoaded)
{
    // One root child is read per update: 150 updates of loading, far longer than an iris.
    writePayoff(30.0f, 150);
    // The screen comes back while its file is still being read, so the file name and the global
    // flag below are checked in the middle of loading.
    Screen_PuppetShow* screen = openPayoff();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(kPayoff, screen->getShowFile());
    EXPECT_TRUE(Varno::GameSettings::inPuppetShow);
    // Five seconds are too few for the padded file, so the show is still unloaded and the
    // transition must still be up.
    TestSupport::runScreens(5.0f);
    EXPECT_FALSE(screen->getShow().isLoaded());
    EXPECT_TRUE(ScreenManager::isTransitioning());
    runOutTransition();
    EXPECT_TRUE(screen->getShow().isLoaded());
    EXPECT_FALSE(ScreenManager::isTransitioning());
    // Started on entering, it crawled at a hundredth of the time while the picture was covered.
    EXPECT_TRUE(screen->getShow().isPlaying());
    // The check on isPlaying belongs with this one: a show that had never started would also stand
    // below one second.
    EXPECT_LT(screen->getShow().getTime(), 1.0f);
}

TEST_F(Screen_PuppetShowTest, SecondTapWithinTheHintSkipsToTheChapterSelect)
{
    struct Row {
        char const* name;
        float pause; // seconds between the two taps
        // Whether the second tap is expected to leave the show.
        bool skipped;
    };
    std::vector<Row> const rows = {
        {"quick second tap", 1.0f, true},
        {"second tap after the hint went", 2.5f, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before leaves either the show or the chapter select up, so each row starts again
        // from an empty stack.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        writePayoff(30.0f);
        Screen_PuppetShow* screen = openPayoff();
        ASSERT_NE(nullptr, screen);
        runOutTransition();
        // Forgets the loads made while opening, so the count at the end of the row belongs to the
        // taps.
        gLoaded.clear();
        EXPECT_FALSE(visible(screen, Screen_PuppetShow::PW_SKIP_HINT));
        TestSupport::tapWidget(screen, Screen_PuppetShow::PW_CANVAS);
        EXPECT_TRUE(visible(screen, Screen_PuppetShow::PW_SKIP_HINT));
        TestSupport::runScreens(row.pause);
        // The hint must still be up after 1.0 s and gone after 2.5 s, so its visibility equals
        // row.skipped; both sides are written negated.
        EXPECT_EQ(!row.skipped, !visible(screen, Screen_PuppetShow::PW_SKIP_HINT));
        TestSupport::tapWidget(screen, Screen_PuppetShow::PW_CANVAS);
        // A tap that comes too late counts as a first tap again: it brings the hint back and does
        // not leave.
        if (!row.skipped) {
            EXPECT_TRUE(visible(screen, Screen_PuppetShow::PW_SKIP_HINT));
        }
        // Time for the chapter select to be loaded, or, in the late row, for it to show that it is
        // not.
        TestSupport::runScreens(2.0f);
        EXPECT_EQ(row.skipped ? 1u : 0u, loads(Varno::ST_WORLD_SELECT));
    }
}

TEST_F(Screen_PuppetShowTest, TitleFadesInHoldsAndFadesOut)
{
    writePayoff(30.0f);
    Tavrin::PropertyList list;
    list.setValueForKey("PuppetShowFile", Tavrin::Property(std::string(kPayoff)));
    list.setValueForKey("TitleText", Tavrin::Property(std::string("The Drain Depths")));
    Screen_PuppetShow* screen = openShow(list);
    ASSERT_NE(nullptr, screen);
    runOutTransition();
    // The list names a title but no duration, so the screen must fall back to its default.
    EXPECT_EQ(Screen_PuppetShow::DEFAULT_TITLE_DURATION, screen->getTitleDuration());
    auto* title = dynamic_cast<Tavrin::Widget_Label*>(screen->getWidgetManager()->getWidget(Screen_PuppetShow::PW_TITLE));
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("The Drain Depths", title->getText());
    struct Step {
        float until; // show time to run to
        bool shown;
        int low; // bounds of the text colour's alpha
        int high;
    };
    // The bounds fit a title of 3 s with a half-second fade at each end: at 0.25 s and at 2.75 s
    // the alpha is about 255 * 0.5 = 127, inside 110 to 145, and at 1.5 s it is full. In the last
    // row any alpha passes, because only the hiding matters. The times must rise, since the loop
    // below can only run forward.
    std::vector<Step> const steps = {
        {0.25f, true, 110, 145}, {1.5f, true, 255, 255}, {2.75f, true, 110, 145}, {3.1f, false, 0, 255}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.until);
        // Waits on the show's own clock instead of counting updates, because the two differ while
        // a transition covers the picture. Steps of 0.01 s keep the overshoot small: in a
        // half-second fade one step is about 5 of alpha.
        while (screen->getShow().getTime() < step.until)
            ScreenManager::update(0.01f);
        EXPECT_EQ(step.shown, title->isVisible());
        EXPECT_GE(int(title->getTextColor().a), step.low);
        EXPECT_LE(int(title->getTextColor().a), step.high);
    }
}

TEST_F(Screen_PuppetShowTest, TheBackKeyWaitsOutTheTransitionAndTwiceLeadsToOneLevelSelect)
{
    // Loading outlasts the iris, so the key comes while the transition runs.
    writePayoff(30.0f, 40);
    Screen_PuppetShow* screen = openPayoff();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    // Pressed during the transition, the key is dropped and not kept for later: once the
    // transition has run out nothing was loaded and the show is still on top.
    screen->backKeyPressed();
    runOutTransition();
    EXPECT_EQ(0u, loads(Varno::ST_LEVEL_SELECT));
    ASSERT_EQ(screen, ScreenManager::peekTop());

    // Three presses with no update between them, two straight to the screen and one through the
    // manager's remote button. Together they may load one level select.
    screen->backKeyPressed();
    screen->backKeyPressed();
    ScreenManager::backButtonOnRemotePressed();
    TestSupport::runScreens(3.0f);
    EXPECT_EQ(1u, loads(Varno::ST_LEVEL_SELECT));
    // The back key and the skip lead to different places, so the chapter select must stay unloaded
    // here.
    EXPECT_EQ(0u, loads(Varno::ST_WORLD_SELECT));
}

TEST_F(Screen_PuppetShowTest, TheSoundtrackPausesWhileAScreenCoversTheShowAndIsFreedWhenItLeaves)
{
    TestSupport::ChannelTableScope sound;
    TestSupport::MediaCallLog media;
    int const group = GC::PUPPET_SHOW_SOUNDTRACK_GROUP;
    // Two of the media's chunks: a looping sound plays chunk by chunk.
    mShows.write("/Varno/Music/soundtrack.raw", std::string(2 * Tavrin::SOUND_CHUNK_BYTES, 's'));
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->addSound(unsigned(group), "/Varno/Music/soundtrack.raw", true, 1.0f, false, false, false);
    writePayoff(30.0f);
    Tavrin::PropertyList list;
    list.setValueForKey("PuppetShowFile", Tavrin::Property(std::string(kPayoff)));
    // Ties the show to the sound group registered above; the screen gets the group's number
    // through this list and not from the test's sound manager.
    list.setValueForKey("SoundtrackID", Tavrin::Property(group));
    Screen_PuppetShow* screen = openShow(list);
    ASSERT_NE(nullptr, screen);
    runOutTransition();
    std::vector<TestSupport::MediaCallLog::Call> const played = media.named("PlayBuffer");
    ASSERT_FALSE(played.empty()) << "the soundtrack plays with the show";
    // Later counts are limited to the channel of the first buffer played, so calls on other
    // channels cannot disturb them.
    int const channel = played.front().channel;
    // The loaded resource is checked now so that the null check at the end proves it was freed,
    // and not that it was never loaded.
    ASSERT_FALSE(sounds->getSoundGroups().at(unsigned(group)).available.at(0).resource.isNull());

    // Reads the log afresh at each call, so the same helper gives the running total before and
    // after every step.
    auto calls = [&](char const* name) {
        size_t count = 0;
        for (TestSupport::MediaCallLog::Call const& call : media.named(name))
            count += call.channel == channel ? 1 : 0;
        return count;
    };
    // A screen stacked over the show pauses the soundtrack; back on top it goes on.
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges();
    TestSupport::runScreens(0.5f);
    EXPECT_EQ(1u, calls("Pause"));
    EXPECT_EQ(0u, calls("Resume"));
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    TestSupport::runScreens(0.5f);
    ASSERT_EQ(screen, ScreenManager::peekTop());
    EXPECT_EQ(1u, calls("Resume"));
    // Coming back on top must resume the paused channel; a stop here would mean the soundtrack had
    // been ended and begun again.
    EXPECT_EQ(0u, calls("Stop"));

    // Leaving stops the soundtrack and frees its group.
    screen->backKeyPressed();
    TestSupport::runScreens(3.0f);
    ASSERT_EQ(1u, loads(Varno::ST_LEVEL_SELECT));
    // The show has left the stack, so the screen pointer is not used from here on.
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Screen_PuppetShow::SCREEN_TYPE));
    EXPECT_EQ(1u, calls("Stop"));
    EXPECT_TRUE(sounds->getSoundGroups().at(unsigned(group)).available.at(0).resource.isNull());
    EXPECT_FALSE(Varno::GameSettings::inPuppetShow);
}

TEST_F(Screen_PuppetShowTest, EndOfTheShowLeavesForTheChapterSelectOnce)
{
    writePayoff(1.0f);
    Screen_PuppetShow* screen = openPayoff();
    ASSERT_NE(nullptr, screen);
    runOutTransition();
    gLoaded.clear();
    // A show of 1 s needs at most 20 steps of 0.05 s at full speed; 30 steps, or 1.5 s, leave some
    // room.
    for (int i = 0; i < 30 && !screen->isFinished(); ++i)
        ScreenManager::update(0.05f);
    // Asked before the next run, during which the screen leaves and its pointer stops being
    // usable.
    EXPECT_TRUE(screen->isFinished());
    TestSupport::runScreens(3.0f);
    EXPECT_EQ(1u, loads(Varno::ST_WORLD_SELECT));
    EXPECT_FALSE(Varno::GameSettings::inPuppetShow);
}

TEST_F(Screen_PuppetShowTest, ShowThatCannotBePlayedLeavesForTheChapterSelect)
{
    struct Row {
        char const* name;
        char const* file; // null: none written
    };
    std::vector<Row> const rows = {
        {"broken file", "<NotAShow/>"},
        {"no file", nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        // A fresh capture for each row, so the message of one row cannot satisfy the check of the
        // next.
        TestSupport::LogCapture log;
        TestSupport::TempDir folder;
        // Declared after the folder, so it is destroyed before the folder it searches. In the row
        // without a file the folder stays empty.
        TestSupport::FileSearchFront front(folder.path());
        if (row.file != nullptr)
            folder.write("/broken.ps", row.file);
        ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        gLoaded.clear();
        Tavrin::PropertyList list;
        list.setValueForKey("PuppetShowFile", Tavrin::Property(std::string("/broken.ps")));
        ScreenManager::pushScreen(Varno::ST_PUPPET_SHOW, list);
        ScreenManager::commitScreenChanges();
        TestSupport::runScreens(4.0f);
        EXPECT_EQ(1u, loads(Varno::ST_WORLD_SELECT));
        EXPECT_FALSE(ScreenManager::isTransitioning());
        // Both rows leave the same way, so the log is what tells them apart: a file with the wrong
        // root fails to load, while a missing one is reported as no show file.
        EXPECT_TRUE(log.contains(row.file != nullptr ? "ParallaxPuppetShow: cannot load" : "no show file"));
    }
}

} // namespace

// Stands after the unnamed namespace has closed, but in the same source file, where the fixture
// and its helpers can still be named without qualification.
TEST_F(Screen_PuppetShowTest, IntroButtonShowsOverAPayoffAndNotDuringTheIntroItself)
{
    writePayoff(30.0f);
    // The intro is written under the path the screen class itself uses, so the button finds a show
    // that can be played.
    mShows.write(Screen_PuppetShow::INTRO_SHOW_FILE,
                 "<?xml version=\"1.0\"?>\n<PuppetShow><Scene><Camera isMainCamera=\"true\" size=\"16 9\"/>"
                 "<Duration value=\"30\"/></Scene></PuppetShow>\n");
    Screen_PuppetShow* payoff = openPayoff();
    ASSERT_NE(nullptr, payoff);
    runOutTransition();
    EXPECT_TRUE(visible(payoff, Screen_PuppetShow::PW_INTRO));

    TestSupport::tapWidget(payoff, Screen_PuppetShow::PW_INTRO);
    Screen_PuppetShow* intro = nullptr;
    for (int i = 0; i < 400 && intro == nullptr; ++i) {
        ScreenManager::update(0.05f);
        auto* top = dynamic_cast<Screen_PuppetShow*>(ScreenManager::peekTop());
        // Payoff and intro are the same class, and the payoff stays on top for a while after the
        // tap, so the cast alone would pick the wrong one. The file name tells them apart.
        if (top != nullptr && top->getShowFile() == Screen_PuppetShow::INTRO_SHOW_FILE)
            intro = top;
    }
    ASSERT_NE(nullptr, intro);
    runOutTransition();
    EXPECT_FALSE(visible(intro, Screen_PuppetShow::PW_INTRO));
}
