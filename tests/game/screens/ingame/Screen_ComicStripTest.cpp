// The comic strip on the content the build assembles: its panels' timing
// without a tap, the taps that skip ahead or end it, a finger held still,
// moved or let go, the restart button, the back key and the one way out to
// the level select.
#include "game/screens/ingame/Screen_ComicStrip.h"

#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/ButtonSounds.h"
#include "support/ScreenSteps.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_ComicStrip;

// Every screen type the loader was asked for, in order.
std::vector<unsigned int> gLoaded;

void loadScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    gLoaded.push_back(record->name);
    if (record->name == Screen_ComicStrip::SCREEN_TYPE)
        record->screen = new Screen_ComicStrip();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

class Screen_ComicStripTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
        gLoaded.clear();
    }

    void TearDown() override
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        gLoaded.clear();
        OverlayTest::OverlayFixture::TearDown();
    }

    // Over a stand-in of the screen below, entered, its clock at 0.
    Screen_ComicStrip* open()
    {
        ScreenManager::pushScreen(Varno::ST_MAIN_MENU);
        ScreenManager::pushScreen(Screen_ComicStrip::SCREEN_TYPE);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_ComicStrip*>(ScreenManager::peekTop());
    }

    static size_t levelSelects() { return size_t(std::count(gLoaded.begin(), gLoaded.end(), Varno::ST_LEVEL_SELECT)); }

    // The strip's panel on show, counted from 0.
    static int panel(Screen_ComicStrip const* strip) { return strip->getStrip().mCurrentIndex - 1; }
    static bool inTransition(Screen_ComicStrip const* strip) { return strip->getStrip().mTransition != nullptr; }

    // Runs the screens until `seconds` since the strip started, in 0.05 s steps.
    void runUntil(float seconds)
    {
        for (; mClock + 0.025f < seconds; mClock += 0.05f)
            ScreenManager::update(0.05f);
    }

    // A finger on the middle of the screen (the finger catcher), seen by one update.
    void tap()
    {
        Tavrin::Vector2 const middle(0.5f, 0.5f);
        ScreenManager::touchDown(0, middle);
        ScreenManager::update(0.01f);
        ScreenManager::touchUp(0, middle);
        ScreenManager::update(0.01f);
        mClock += 0.02f;
    }

    float mClock = 0.0f;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen));
};

TEST_F(Screen_ComicStripTest, WithoutATapTheFirstPanelTakesTwelveSecondsThenFadesForOneAndAHalf)
{
    TestSupport::ButtonSounds sounds({140, 141, 1, 2, 3});
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(Screen_ComicStrip::PANEL_COUNT, strip->getStrip().mPanelCount);
    struct Row {
        float time;
        int panel;
        bool fading;
    };
    // 4 s pause, 5 s glide, 3 s hold (the camera takes a step more at each
    // change); the fade covers half-way through its 1.5 s.
    std::vector<Row> const rows = {{3.9f, 0, false},  {11.9f, 0, false}, {12.3f, 0, true},
                                   {12.8f, 0, true},  {13.1f, 1, true},  {13.8f, 1, false},
                                   {17.5f, 1, false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.time);
        runUntil(row.time);
        EXPECT_EQ(row.panel, panel(strip));
        EXPECT_EQ(row.fading, inTransition(strip));
    }
    EXPECT_EQ(0u, levelSelects());
    EXPECT_TRUE(sounds.played().empty()) << "no panel has sounds";
}

TEST_F(Screen_ComicStripTest, WithoutATapTheStripEndsInTheLevelSelectOnceAfterItsLastPanel)
{
    TestSupport::ButtonSounds sounds({140, 141, 1, 2, 3});
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    // The panels' own seconds add up to 34, the three transitions cover after
    // 1.75 s more, and the camera takes a step more at each change.
    runUntil(35.7f);
    EXPECT_EQ(0u, levelSelects());
    EXPECT_FALSE(strip->isEnding());
    // The strip is deleted once it has left, so its last panel is read while
    // it is still on the stack.
    int lastPanel = -1;
    for (; mClock + 0.025f < 37.5f; mClock += 0.05f) {
        if (auto const* alive = dynamic_cast<Screen_ComicStrip const*>(
                ScreenManager::getScreenWithName(Screen_ComicStrip::SCREEN_TYPE)))
            lastPanel = panel(alive);
        ScreenManager::update(0.05f);
    }
    EXPECT_EQ(Screen_ComicStrip::PANEL_COUNT - 1, lastPanel);
    EXPECT_EQ(1u, levelSelects());
    runUntil(41.0f);
    EXPECT_EQ(1u, levelSelects());
    EXPECT_TRUE(sounds.played().empty());
}

TEST_F(Screen_ComicStripTest, ATapSkipsAheadAndATapDuringTheStripsTransitionEndsIt)
{
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    runUntil(1.0f);
    // While panel 0 glides: its fade starts at once.
    tap();
    EXPECT_TRUE(inTransition(strip));
    EXPECT_FALSE(strip->isEnding()) << "a press seen by one update skips once";
    runUntil(2.6f);
    EXPECT_EQ(1, panel(strip));
    EXPECT_FALSE(inTransition(strip));

    // Panel 1 glides: its wipe starts; a tap while it runs is refused and ends the strip.
    tap();
    ASSERT_TRUE(inTransition(strip));
    EXPECT_EQ(0u, levelSelects());
    tap();
    EXPECT_TRUE(strip->isEnding());
    strip->endStrip();
    TestSupport::runScreens(2.0f);
    EXPECT_EQ(1u, levelSelects()) << "the strip leaves once";
}

TEST_F(Screen_ComicStripTest, ATapOnAStillCameraStartsTheNextPanelAndAPanelWithoutTransitionGoesOnAtOnce)
{
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    // Into panel 2 (3 s glide, no transition).
    runUntil(19.5f);
    ASSERT_EQ(2, panel(strip));
    ASSERT_FALSE(inTransition(strip));
    tap();
    EXPECT_EQ(3, panel(strip));
    EXPECT_FALSE(inTransition(strip));
    EXPECT_FALSE(strip->isEnding());
}

TEST_F(Screen_ComicStripTest, ACaughtFingerPressesAtEveryUpdateUntilItMovesOrIsLetGo)
{
    // DOWN_MOVED: down, and moved before any update caught it.
    enum Act { NOTHING, DOWN, DOWN_MOVED, MOVE, UP };
    // What happens before an update, and the strip after it.
    struct Step {
        Act act;
        int panel;
        bool fading;
        bool ending;
    };
    struct Case {
        char const* name;
        std::vector<Step> steps;
    };
    // From panel 2, whose camera glides for 3 s: panels 2 and 3 have no
    // transition, so a press starts the next panel; panel 4's press starts
    // its fade, and a press while the fade runs ends the strip.
    std::vector<Case> const cases = {
        {"held still", {{DOWN, 3, false, false}, {NOTHING, 4, false, false}, {NOTHING, 4, true, false},
                        {NOTHING, 4, true, true}}},
        {"moved", {{DOWN, 3, false, false}, {MOVE, 3, false, false}, {NOTHING, 3, false, false},
                   {NOTHING, 3, false, false}}},
        {"moved before it was caught", {{DOWN_MOVED, 3, false, false}, {NOTHING, 4, false, false}}},
        {"released", {{DOWN, 3, false, false}, {UP, 3, false, false}, {NOTHING, 3, false, false}}},
        {"moved, let go, pressed again", {{DOWN, 3, false, false}, {MOVE, 3, false, false}, {UP, 3, false, false},
                                          {DOWN, 4, false, false}, {NOTHING, 4, true, false}}},
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        mClock = 0.0f;
        Screen_ComicStrip* strip = open();
        ASSERT_NE(nullptr, strip);
        runUntil(19.6f);
        ASSERT_EQ(2, panel(strip));
        ASSERT_FALSE(inTransition(strip));
        Tavrin::Vector2 finger(0.5f, 0.5f);
        int update = 0;
        for (Step const& step : row.steps) {
            SCOPED_TRACE(++update);
            if (step.act == DOWN || step.act == DOWN_MOVED)
                ScreenManager::touchDown(0, finger);
            if (step.act == MOVE || step.act == DOWN_MOVED) {
                Tavrin::Vector2 const from = finger;
                finger.x += 0.05f;
                ScreenManager::touchMoved(0, finger, from);
            }
            if (step.act == UP)
                ScreenManager::touchUp(0, finger);
            ScreenManager::update(0.01f);
            EXPECT_EQ(step.ending, strip->isEnding());
            if (strip->isEnding())
                break;
            EXPECT_EQ(step.panel, panel(strip));
            EXPECT_EQ(step.fading, inTransition(strip));
        }
        ScreenManager::touchUp(0, finger);
        ScreenManager::update(0.01f);
    }
}

TEST_F(Screen_ComicStripTest, TheRestartButtonBuildsTheStackAgainFromPanelZero)
{
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    runUntil(20.0f);
    ASSERT_GT(panel(strip), 1);
    size_t const built = size_t(std::count(gLoaded.begin(), gLoaded.end(), Screen_ComicStrip::SCREEN_TYPE));
    TestSupport::tapWidget(strip, Screen_ComicStrip::CW_RESTART);
    TestSupport::runScreens(1.5f);
    auto* again = dynamic_cast<Screen_ComicStrip*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(built + 1, size_t(std::count(gLoaded.begin(), gLoaded.end(), Screen_ComicStrip::SCREEN_TYPE)));
    EXPECT_EQ(0, panel(again));
    ASSERT_NE(nullptr, ScreenManager::getScreenAt(0));
    EXPECT_EQ(unsigned(Varno::ST_MAIN_MENU), ScreenManager::getScreenAt(0)->getName()) << "the screen below comes back too";
}

TEST_F(Screen_ComicStripTest, TheBackKeyLeavesToTheScreenBelowOnceButNotDuringATransition)
{
    Screen_ComicStrip* strip = open();
    ASSERT_NE(nullptr, strip);
    // A screen transition over the strip: the back key waits it out.
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges(1, 1.0f);
    ScreenManager::update(0.05f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    strip->backKeyPressed();
    EXPECT_FALSE(strip->isExiting());
    TestSupport::runScreens(1.5f);
    ASSERT_FALSE(ScreenManager::isTransitioning());
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.05f);
    ASSERT_EQ(strip, ScreenManager::peekTop());

    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::update(0.05f);
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::update(0.05f);
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(unsigned(Varno::ST_MAIN_MENU), ScreenManager::peekTop()->getName());
    EXPECT_EQ(0u, levelSelects());
}

} // namespace
