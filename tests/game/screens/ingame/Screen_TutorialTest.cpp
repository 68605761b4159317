// The how-to-play page on the content the build assembles: where forward and
// back lead from the main menu and from the settings, the guards on second
// presses and transitions, the messages it sends and takes, what it draws, and
// layouts that lack its widgets.
#include "game/screens/ingame/Screen_Tutorial.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/FileSearchFront.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/ScreenSteps.h"
#include "support/TempDir.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Message;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Varno::Screen_Tutorial;

// Every screen type the loader was asked for, in order.
std::vector<unsigned int> gLoaded;

// The tutorial page is the real screen and the rest are probes. A probe carries the requested type
// as its name, which lets the tests compare the top screen's getName with a destination.
void loadScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    gLoaded.push_back(record->name);
    if (record->name == Screen_Tutorial::SCREEN_TYPE)
        record->screen = new Screen_Tutorial();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

using MessageLog = TestSupport::GameMessageLog;

// Runs the page in the real screen manager with a loader that records each request. Most tests
// call open, act on the page, run the screens for two seconds and then look at the loads and at
// the top of the stack.
class Screen_TutorialTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        // ASSERT failures do not unwind past the base function, so a broken base set-up is caught
        // here and the rest is skipped.
        if (HasFatalFailure())
            return;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
        gLoaded.clear();
    }

    void TearDown() override
    {
        // The stack is emptied while the loader is still registered; only then is the loader taken
        // out.
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        gLoaded.clear();
        OverlayTest::OverlayFixture::TearDown();
    }

    // The page as the navigation opens it, over the menu background, and the
    // transition run to its end.
    Screen_Tutorial* open(bool fromMainMenu)
    {
        ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        Varno::ScreenSettings::goTutorial(fromMainMenu);
        TestSupport::runScreens(2.0f);
        // Drops the background and the page itself from the record, so that tests count only what
        // their own action loaded. The result is null if the page is not on top by now.
        gLoaded.clear();
        return dynamic_cast<Screen_Tutorial*>(ScreenManager::peekTop());
    }

    static size_t loads(unsigned int type) { return size_t(std::count(gLoaded.begin(), gLoaded.end(), type)); }

    // An absent widget counts as hidden, which lets the tests ask about layouts that leave some
    // out.
    static bool visible(Screen_Tutorial* page, int id)
    {
        Tavrin::Widget* widget = page->getWidgetManager()->getWidget(id);
        return widget != nullptr && widget->isVisible();
    }

    // Within a few steps of the colour: the pictures are filtered as they are scaled up.
    template <class Pixel>
    static bool near(Pixel const& pixel, Tavrin::Color const& colour)
    {
        // Each channel may differ by up to 6 either way, so a red of 236 accepts 230 to 242. Alpha
        // is not compared.
        return std::abs(pixel[0] - colour.r) <= 6 && std::abs(pixel[1] - colour.g) <= 6
               && std::abs(pixel[2] - colour.b) <= 6;
    }

    // A black canvas with the page's layer-1 pass drawn over it.
    void drawPage(Screen_Tutorial* page)
    {
        // Clearing first means a spot the page does not paint reads black and not what an earlier
        // frame left there, which matters when two frames are compared.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        page->draw(1);
    }

    // Held by the fixture so that TearDown removes the very callback that SetUp added.
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen));
};

TEST_F(Screen_TutorialTest, ForwardAndBackLeadWhereThePageCameFrom)
{
    struct Case {
        char const* name;
        bool fromMainMenu;
        int button;
        bool forwardShown;
        unsigned int destination;
    };
    // There is no row for forward from the settings: the button is hidden there, so the next test
    // sends its event directly.
    std::vector<Case> const cases = {
        {"menu, forward", true, Screen_Tutorial::TW_FORWARD, true, Varno::ST_WORLD_SELECT},
        {"menu, back", true, Screen_Tutorial::TW_BACK, true, Varno::ST_MAIN_MENU},
        {"settings, back", false, Screen_Tutorial::TW_BACK, false, Varno::ST_SETTINGS},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty stack, because the one before ends on its destination.
        ScreenManager::deleteAllScreens();
        Screen_Tutorial* page = open(c.fromMainMenu);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(c.fromMainMenu, page->isFromMainMenu());
        // The page's name is RECORDED_NAME, a separate constant from the SCREEN_TYPE the loader
        // goes by.
        EXPECT_EQ(Screen_Tutorial::RECORDED_NAME, page->getName());
        EXPECT_EQ(c.forwardShown, visible(page, Screen_Tutorial::TW_FORWARD));
        EXPECT_TRUE(visible(page, Screen_Tutorial::TW_BACK));
        TestSupport::tapWidget(page, c.button);
        TestSupport::runScreens(2.0f);
        // The count and the check of the top screen complement each other: one load shows the
        // destination was not asked for twice, the name below shows that it stayed on top.
        EXPECT_EQ(1u, loads(c.destination));
        ASSERT_NE(nullptr, ScreenManager::peekTop());
        EXPECT_EQ(c.destination, ScreenManager::peekTop()->getName());
    }
}

TEST_F(Screen_TutorialTest, FromTheSettings_AForwardEventAlsoReturnsToTheSettings)
{
    Screen_Tutorial* page = open(false);
    ASSERT_NE(nullptr, page);
    // The event goes straight to the handler, past the hidden button that a tap could not use.
    page->handleEvent(Screen_Tutorial::TW_FORWARD, Tavrin::Widget::WidgetActionRet(), nullptr);
    // The flag is set by the handler itself, before any update has run.
    EXPECT_TRUE(page->isForwardPressed());
    TestSupport::runScreens(2.0f);
    EXPECT_EQ(1u, loads(Varno::ST_SETTINGS));
    EXPECT_EQ(0u, loads(Varno::ST_WORLD_SELECT));
    EXPECT_EQ(Varno::ST_SETTINGS, ScreenManager::peekTop()->getName());
}

TEST_F(Screen_TutorialTest, SecondPressesDoNothing)
{
    struct Case {
        char const* name;
        int button;
        unsigned int destination;
    };
    // Both cases open the page from the main menu, where forward and back have different
    // destinations.
    for (Case const& c : {Case{"forward", Screen_Tutorial::TW_FORWARD, Varno::ST_WORLD_SELECT},
                          Case{"back", Screen_Tutorial::TW_BACK, Varno::ST_MAIN_MENU}}) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        Screen_Tutorial* page = open(true);
        ASSERT_NE(nullptr, page);
        page->handleEvent(c.button, Tavrin::Widget::WidgetActionRet(), nullptr);
        // An update of zero seconds lets the manager act on the first press without moving any
        // transition along, so the second press falls in a later update while the page is still
        // there.
        ScreenManager::update(0.0f);
        // Both presses land before the page has gone.
        page->handleEvent(c.button, Tavrin::Widget::WidgetActionRet(), nullptr);
        TestSupport::runScreens(2.0f);
        // One load, not two: the second press must not navigate again.
        EXPECT_EQ(1u, loads(c.destination));
    }
}

TEST_F(Screen_TutorialTest, BackDuringATransitionIsIgnoredAndSetsNoFlag)
{
    ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    // Navigates by hand because open would run the transition to its end, and this test needs the
    // page while it is still coming in.
    Varno::ScreenSettings::goTutorial(true);
    Screen_Tutorial* page = nullptr;
    // Small steps of 0.02 s, at most 2 s in all, so the page is found soon after it is created and
    // the transition is still running.
    for (int frame = 0; frame < 100 && page == nullptr; ++frame) {
        ScreenManager::update(0.02f);
        // Walks the stack from index 0 until getScreenAt gives null, and so finds the page
        // wherever it stands.
        for (int i = 0; ScreenManager::getScreenAt(i) != nullptr && page == nullptr; ++i)
            page = dynamic_cast<Screen_Tutorial*>(ScreenManager::getScreenAt(i));
    }
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    page->backKeyPressed();
    // A flag left by the ignored press could make the later, valid press look like a second one,
    // which is why it is checked apart from the loads.
    EXPECT_FALSE(page->isLeaving());
    TestSupport::runScreens(2.0f);
    ASSERT_FALSE(ScreenManager::isTransitioning());
    EXPECT_EQ(0u, loads(Varno::ST_MAIN_MENU));

    // Once the transition is over the back key is taken.
    page->backKeyPressed();
    // The flag goes up with the press itself, before the two seconds in which the main menu is
    // loaded.
    EXPECT_TRUE(page->isLeaving());
    TestSupport::runScreens(2.0f);
    EXPECT_EQ(1u, loads(Varno::ST_MAIN_MENU));
}

TEST_F(Screen_TutorialTest, EnteringSendsTheCreditsAnalyticsThenThePageNoticeThenTheVersionRequest)
{
    // Must exist before the page is opened, since the messages under test go out while it enters.
    MessageLog log;
    ASSERT_NE(nullptr, open(true));
    std::vector<int> own;
    std::vector<PropertyList> lists;
    for (size_t i = 0; i < log.ids.size(); ++i) {
        // Other messages travel over the same log, so only these three ids are kept, in the order
        // they were sent. ids and lists run in step, so one index serves both.
        if (log.ids[i] == 13 || log.ids[i] == 17 || log.ids[i] == 19) {
            own.push_back(log.ids[i]);
            lists.push_back(log.lists[i]);
        }
    }
    // Fixes the order as well as the number, and as an ASSERT it guards the use of lists[0] below.
    ASSERT_EQ((std::vector<int>{13, 17, 19}), own);
    ASSERT_NE(nullptr, lists[0].getValueForKey("Event"));
    EXPECT_EQ("ScreenEvent", lists[0].getValueForKey("Event")->asString());
    ASSERT_NE(nullptr, lists[0].getValueForKey("ScreenEnter"));
    // The page's analytics event carries the name Screen_Credits, and the test holds it to that
    // text.
    EXPECT_EQ("Screen_Credits", lists[0].getValueForKey("ScreenEnter")->asString());
}

TEST_F(Screen_TutorialTest, MessagesTakenOrPassedOn)
{
    Screen_Tutorial* page = open(true);
    ASSERT_NE(nullptr, page);
    struct Case {
        int id;
        int dialogueId; // -1: no "ID"
        bool handled;
    };
    // Message 14 is taken only with ID 2: with ID 1 or no ID it is passed on. Message 18 is taken
    // with or without an ID. The ids 15, 17 and 19 are passed on, two of them even with the ID 2
    // that 14 accepts.
    std::vector<Case> const cases = {{14, 2, true},  {14, 1, false}, {14, -1, false}, {18, -1, true},
                                     {18, 5, true},  {15, 2, false}, {17, -1, false}, {19, 2, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " ID " + std::to_string(c.dialogueId));
        Message message(16, c.id);
        if (c.dialogueId != -1)
            message.mProperties.setValueForKey("ID", Property(c.dialogueId));
        // A true result means the page took the message; false leaves it for others.
        EXPECT_EQ(c.handled, page->messageRx(message));
    }
    // Even the messages that were taken must not start a way out.
    EXPECT_FALSE(page->isLeaving());
    EXPECT_FALSE(page->isForwardPressed());
    EXPECT_EQ(page, ScreenManager::peekTop()) << "nothing else happens";
}

TEST_F(Screen_TutorialTest, DrawsTheBackdropPanelsAndFrame_NeverTheGuideOnWidgetLayerOne)
{
    Screen_Tutorial* page = open(true);
    ASSERT_NE(nullptr, page);
    // Makes the colour check further down meaningful: the guide is missing from the picture
    // although its widget exists and is visible.
    ASSERT_TRUE(visible(page, 3)) << "the guide is there, only not drawn";
    drawPage(page);
    Tavrin::Color const panel(236, 226, 196);
    Tavrin::Color const frame(22, 60, 64);
    EXPECT_TRUE(near(screenPixel(Tavrin::Vector2(640, 360)), panel)) << describe(screenPixel({640, 360}));
    EXPECT_TRUE(near(screenPixel(Tavrin::Vector2(5, 715)), frame)) << describe(screenPixel({5, 715}));
    // The guide would show as strong red and blue with little green, so the test fails only if all
    // three conditions hold at this point.
    auto const guide = screenPixel(Tavrin::Vector2(640, 112));
    EXPECT_FALSE(guide[0] > 200 && guide[1] < 60 && guide[2] > 200) << describe(guide);
    // Ranges instead of one colour, because the backdrop moves and the exact shade at a fixed
    // point can vary.
    auto const backdrop = screenPixel(Tavrin::Vector2(440, 600));
    EXPECT_TRUE(backdrop[0] < 50 && backdrop[1] > 90 && backdrop[2] > 90) << describe(backdrop);
}

TEST_F(Screen_TutorialTest, TheBackdropScrolls)
{
    Screen_Tutorial* page = open(true);
    ASSERT_NE(nullptr, page);
    // Draws a fresh frame and samples it along y 590, from x 40 to 1237 in steps of 3, which is
    // 400 points. The green channel alone is enough to show a change.
    auto row = [&]() {
        drawPage(page);
        // A line of the backdrop between the panels and the buttons.
        std::vector<int> greens;
        for (int x = 40; x < 1240; x += 3)
            greens.push_back(screenPixel(Tavrin::Vector2(float(x), 590.0f))[1]);
        return greens;
    };
    std::vector<int> const before = row();
    // No input is given in these ten seconds, so a difference between the two lines comes from the
    // passing of time.
    TestSupport::runScreens(10.0f);
    EXPECT_NE(before, row());
}

TEST_F(Screen_TutorialTest, ALayoutWithoutTheBackdropOrForward_SkipsThoseStepsWithALoggedLine)
{
    TestSupport::TempDir dir;
    // Holds only the back button, id 2. The page must do without widget 0, the backdrop, and
    // widget 1, the forward button.
    dir.write("Varno/Data/SN_Tutorial.xml",
              "<Widgets texturePath=\"/Varno/Textures/\">"
              "<Widget id=\"2\" type=\"WT_PUSH_BUTTON\" layer=\"4\" pos=\"0 0 170 640\" size=\"0 0 240 70\"/>"
              "</Widgets>");
    // Made after the file is written and before the page opens, so this layout is the one the page
    // finds.
    TestSupport::FileSearchFront front(dir.path());
    // Both logs are set up before open, because the missing widgets and the version request are
    // reported while the page enters.
    TestSupport::LogCapture capture;
    MessageLog log;
    Screen_Tutorial* page = open(false);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(capture.contains("no widget 0"));
    EXPECT_TRUE(capture.contains("no widget 1"));
    EXPECT_EQ(1, std::count(log.ids.begin(), log.ids.end(), 19)) << "the layout was built";
    // Drawing must also get by without the backdrop widget; there is no pixel to check, only that
    // the call comes back.
    drawPage(page);
    TestSupport::tapWidget(page, Screen_Tutorial::TW_BACK);
    TestSupport::runScreens(2.0f);
    EXPECT_EQ(Varno::ST_SETTINGS, ScreenManager::peekTop()->getName());
}

TEST_F(Screen_TutorialTest, AMissingLayout_SendsNoVersionRequestAndBackStillWorks)
{
    TestSupport::TempDir dir;
    // The tag is never closed, so the text is not well-formed XML and no widget can be made from
    // it.
    dir.write("Varno/Data/SN_Tutorial.xml", "<NotALayout");
    TestSupport::FileSearchFront front(dir.path());
    TestSupport::LogCapture capture;
    MessageLog log;
    Screen_Tutorial* page = open(true);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(capture.contains("not built"));
    // The version request follows a layout that was built, so here it must be absent, against
    // exactly one in the test above.
    EXPECT_EQ(0, std::count(log.ids.begin(), log.ids.end(), 19));
    drawPage(page);
    // Uses the back key because there is no button to tap.
    page->backKeyPressed();
    TestSupport::runScreens(2.0f);
    EXPECT_EQ(Varno::ST_MAIN_MENU, ScreenManager::peekTop()->getName());
}

} // namespace
