// The list host and the list base: the ramps and the colour blend, the host's
// push of its list and the two closings, the pressed button's copy, the fades
// of widgets from 100 up, the arrows and the jiggle.
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "tests/game/screens/progression/ListScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ListTests;
using Tavrin::Color;
using Varno::ST_ACHIEVEMENTS;
using Varno::ST_COLLECTIBLES;
using Varno::ST_SCROLL_GROUP;
using Varno::ST_WORLD_SELECT;

// A screen that opens the lists, built from one of the shipped layouts.
std::string gCallerLayout;

// Stands in for a real calling screen: entering it loads the layout named by gCallerLayout into
// its own widget manager, and the empty update and draw leave those widgets as loaded. The layout
// name must therefore be set before the screen is pushed.
class LayoutCaller : public Varno::ZephScreen {
public:
    explicit LayoutCaller(unsigned int type) : ZephScreen(type) {}
    void enter() override
    {
        Tavrin::WidgetHelper::loadWidgetsXML(gCallerLayout, &widgetManager(), Tavrin::SharedPtr<Tavrin::Callback>());
    }
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
};

// Screen loader callback: data must point to a ScreenLoaderCallbackParameters record, since the
// cast is unchecked. For the three caller types it puts a new LayoutCaller into the record and
// keeps no pointer of its own. For other types, or while gCallerLayout is empty, it leaves the
// record as it found it.
void makeLayoutCaller(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    bool const caller = record->name == Varno::ST_WORLD_SELECT || record->name == Varno::ST_MENU_OVERLAY ||
                        record->name == Varno::ST_POPUP;
    if (caller && !gCallerLayout.empty())
        record->screen = new LayoutCaller(record->name);
}

class Screen_ScrollGroupTest : public ListScreenFixture {
protected:
    // Looks the host up afresh on each call and gives null once it is off the stack, because
    // dynamic_cast passes null through. Tests that need a host widget after closing must fetch it
    // beforehand.
    static Screen_ScrollGroup* host()
    {
        return dynamic_cast<Screen_ScrollGroup*>(ScreenManager::getScreenWithName(ST_SCROLL_GROUP));
    }
    static bool onStack(unsigned int type) { return ScreenManager::getScreenWithName(type) != nullptr; }
};

// The three ramps split the half second between them without overlapping: colour rises over 0 to
// 0.125, vertical over 0.125 to 0.375 and horizontal over 0.375 to 0.5. At 0.25, for example,
// colour is finished, vertical is (0.25 - 0.125) / 0.25 = 0.5 and horizontal has not begun. The
// 0.7 and -0.2 cases pin the clamping at both ends.
TEST(ScrollGroupRamps, RampsFollowThePhase)
{
    struct Case {
        // The expected values stand in the order horizontal, vertical, colour, which is the
        // reverse of the order in which the ramps rise with the phase.
        float phase, a, b, c;
    };
    for (Case const& c : std::vector<Case>{{0.0f, 0.0f, 0.0f, 0.0f},
                                           {0.0625f, 0.0f, 0.0f, 0.5f},
                                           {0.125f, 0.0f, 0.0f, 1.0f},
                                           {0.25f, 0.0f, 0.5f, 1.0f},
                                           {0.375f, 0.0f, 1.0f, 1.0f},
                                           {0.4375f, 0.5f, 1.0f, 1.0f},
                                           {0.5f, 1.0f, 1.0f, 1.0f},
                                           {0.7f, 1.0f, 1.0f, 1.0f},
                                           {-0.2f, 0.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.phase);
        EXPECT_FLOAT_EQ(c.a, Screen_ScrollGroup::horizontalRamp(c.phase));
        EXPECT_FLOAT_EQ(c.b, Screen_ScrollGroup::verticalRamp(c.phase));
        EXPECT_FLOAT_EQ(c.c, Screen_ScrollGroup::colourRamp(c.phase));
    }
}

TEST(ScrollGroupRamps, BlendTruncatesTowardZeroAndStaysInRange)
{
    struct Case {
        Color from, to;
        float k;
        Color expected;
    };
    // It is the change that is truncated, not the result. From 95 to 0 at 0.5 the change is -47.5,
    // cut to -47, which gives 48; truncating the result would give 47. Going up, 245 * 0.33 =
    // 80.85 is cut to 80, so 10 becomes 90. Factors 1 and 0 must give the two end colours exactly.
    for (Case const& c : std::vector<Case>{{Color(0, 95, 99, 255), Color(0, 0, 0, 0), 0.5f, Color(0, 48, 50, 128)},
                                           {Color(10, 10, 10, 10), Color(255, 255, 255, 255), 0.33f,
                                            Color(90, 90, 90, 90)},
                                           {Color(200, 0, 0, 255), Color(0, 0, 0, 0), 1.0f, Color(0, 0, 0, 0)},
                                           {Color(200, 0, 0, 255), Color(0, 0, 0, 0), 0.0f, Color(200, 0, 0, 255)}}) {
        Color const got = Screen_ScrollGroup::blend(c.from, c.to, c.k);
        EXPECT_EQ(c.expected.r, got.r);
        EXPECT_EQ(c.expected.g, got.g);
        EXPECT_EQ(c.expected.b, got.b);
        EXPECT_EQ(c.expected.a, got.a);
    }
}

// The opening counts the host's time down from 0.5, and the push is decided on the value a frame
// starts with, not the one it ends with. That is why the sixth step, which only arrives at 0.125,
// must still leave the list off the stack.
TEST_F(Screen_ScrollGroupTest, TheHostPushesItsListOnceThePhaseReachesAnEighth)
{
    openFromCaller(210);
    ASSERT_NE(nullptr, host());
    EXPECT_TRUE(host()->isHost());
    EXPECT_FLOAT_EQ(0.5f, host()->transitionTime());
    // 0.5 - 6 steps = 0.125: the next frame starts at 0.125 and pushes.
    for (int frame = 0; frame < 6; ++frame) {
        ScreenManager::update(STEP);
        ASSERT_FALSE(onStack(ST_COLLECTIBLES)) << "frame " << frame;
    }
    ScreenManager::update(STEP);
    // A zero-length update lets the requested stack change take effect without moving any clock,
    // so the times checked next are not disturbed.
    ScreenManager::update(0.0f);
    EXPECT_TRUE(onStack(ST_COLLECTIBLES));
    // Seven steps of 0.0625 would leave 0.0625 on the clock, so zero here shows that pushing the
    // list also ends the host's own transition.
    EXPECT_FLOAT_EQ(0.0f, host()->transitionTime());
    // The order runs from the bottom of the stack to the top: caller, host, then list. The host
    // has to stay beneath its list because it still has the closing to play.
    std::vector<unsigned int> const expected = {ST_WORLD_SELECT, ST_SCROLL_GROUP, ST_COLLECTIBLES};
    EXPECT_EQ(expected, stackTypes());
}

TEST_F(Screen_ScrollGroupTest, TheHostCopiesThePressedButtonAndHidesItUntilItLeaves)
{
    openFromCaller(211);
    Screen_ScrollGroup* scrollHost = host();
    ASSERT_NE(nullptr, scrollHost);
    // The pressed button is kept in a local because host() gives null once the host has left,
    // while the button must still be checked at the end. It can be read then because the calling
    // screen stays on the stack throughout.
    Tavrin::Widget* pressed = scrollHost->pressedWidget();
    ASSERT_NE(nullptr, pressed);
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_EQ(Color(21, 90, 129, 255), scrollHost->backdropColour());
    auto* copy = dynamic_cast<Tavrin::Widget_Label*>(scrollHost->widget(Screen_ScrollGroup::HW_BUTTON_COPY));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("LIST", copy->getText());
    EXPECT_FLOAT_EQ(260.0f, copy->getBaseSize().x);
    // Every bar starts on the pressed button's x, the copy over the button.
    EXPECT_FLOAT_EQ(CallerScreen::buttonPosition().x, copy->getLocalPosition().x);
    EXPECT_FLOAT_EQ(CallerScreen::buttonPosition().y, copy->getLocalPosition().y);
    run(0.5f);
    ASSERT_TRUE(onStack(ST_ACHIEVEMENTS));
    ScreenManager::backButtonOnRemotePressed();
    // One second is ample for both closings, the list's and then the rest of the host's half
    // second.
    run(1.0f);
    EXPECT_FALSE(onStack(ST_SCROLL_GROUP));
    EXPECT_TRUE(pressed->isVisible());
}

// The closing phase is 0.5 minus the time left, so it climbs as the clock falls. The list and the
// host count from the same back press: the list goes on the fourth step, when 0.25 s have passed,
// and the host uses up the remaining 0.25 s rather than starting a new half second.
TEST_F(Screen_ScrollGroupTest, BackPopsTheListBeforeThreeEighthsAndTheHostAfterHalfASecond)
{
    openFromCaller(210);
    run(0.5f);
    ASSERT_TRUE(onStack(ST_COLLECTIBLES));
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::update(0.0f);
    ASSERT_TRUE(host()->isClosing());
    // Closing phases before the steps: 0, 0.0625, 0.125 (list T 0.5, 0.4375, 0.375), then 0.3125 < 0.375.
    for (int frame = 0; frame < 3; ++frame) {
        ScreenManager::update(STEP);
        ASSERT_TRUE(onStack(ST_COLLECTIBLES)) << "frame " << frame;
    }
    ScreenManager::update(STEP);
    ScreenManager::update(0.0f);
    EXPECT_FALSE(onStack(ST_COLLECTIBLES));
    ASSERT_TRUE(onStack(ST_SCROLL_GROUP));
    // The host's own 0.5 s: three more steps leave T at 0.0625, the fourth ends it.
    for (int frame = 0; frame < 2; ++frame) {
        ScreenManager::update(STEP);
        ASSERT_TRUE(onStack(ST_SCROLL_GROUP)) << "frame " << frame;
    }
    // With the four steps that removed the list and the two in the loop above, these make eight: 8
    // * 0.0625 = 0.5 s.
    ScreenManager::update(STEP);
    ScreenManager::update(STEP);
    ScreenManager::update(0.0f);
    EXPECT_FALSE(onStack(ST_SCROLL_GROUP));
    EXPECT_TRUE(onStack(ST_WORLD_SELECT));
}

TEST_F(Screen_ScrollGroupTest, ASecondBackKeyChangesNothing)
{
    openFromCaller(210);
    run(0.5f);
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::update(STEP);
    float const left = host()->transitionTime();
    // This press goes straight to the host, whichever screen is on top. If it started the closing
    // again, the time left would jump back up instead of staying equal to the value taken just
    // before.
    host()->backKeyPressed();
    EXPECT_FLOAT_EQ(left, host()->transitionTime());
}

// The pressed button's copy carries the list in; left at the foot once the
// list is open it only named the list again, flush with the screen's edge.
// It hides while the list is open and comes back to carry it out.
TEST_F(Screen_ScrollGroupTest, TheButtonsCopyHidesWhileTheListIsOpenAndCarriesItOut)
{
    openFromCaller(210);
    Tavrin::Widget* copy = host()->widget(Screen_ScrollGroup::HW_BUTTON_COPY);
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->isVisible()) << "while it brings the list in";
    run(0.5f);
    ASSERT_TRUE(onStack(ST_COLLECTIBLES));
    EXPECT_FALSE(copy->isVisible());
    // No update runs between the key and the check, so the copy has to be shown again by the key
    // handler itself and not by a later frame.
    host()->backKeyPressed();
    EXPECT_TRUE(copy->isVisible());
}

// Pushed directly, the host has no caller beneath it and no list to open. Closing must then bring
// up the world select itself, or the stack would end up empty.
TEST_F(Screen_ScrollGroupTest, AHostAloneShowsTheWorldSelectWhenItCloses)
{
    ScreenManager::pushScreen(ST_SCROLL_GROUP);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ASSERT_NE(nullptr, host());
    // No "NextScreen": the opening pushes nothing.
    run(0.5f);
    EXPECT_EQ(std::vector<unsigned int>{ST_SCROLL_GROUP}, stackTypes());
    host()->backKeyPressed();
    run(3.0f);
    EXPECT_FALSE(onStack(ST_SCROLL_GROUP));
    EXPECT_TRUE(onStack(ST_WORLD_SELECT));
}

TEST_F(Screen_ScrollGroupTest, WidgetsFromAHundredFadeInFromClear)
{
    openFromCaller(210);
    // 0.4375 s is seven steps of 0.0625, the point at which the host pushes its list. Running
    // longer would let the fade begin and spoil the check for a fully clear text colour.
    run(0.4375f);
    ScreenManager::update(0.0f);
    auto* list = dynamic_cast<Screen_Collectibles*>(ScreenManager::getScreenWithName(ST_COLLECTIBLES));
    ASSERT_NE(nullptr, list);
    auto* back = dynamic_cast<Tavrin::Widget_PushButton*>(list->widget(Screen_Collectibles::CW_BACK));
    ASSERT_NE(nullptr, back);
    // Built and cleared; the fade runs 0.125 s.
    EXPECT_EQ(0, back->getTextColor().a);
    // One step is half of the 0.125 s fade, so the alpha must lie strictly between its two ends; a
    // colour that jumped straight to opaque would fail here.
    ScreenManager::update(STEP);
    EXPECT_GT(back->getTextColor().a, 0);
    EXPECT_LT(back->getTextColor().a, 255);
    run(0.125f);
    EXPECT_EQ(Color(255, 255, 255, 255), back->getTextColor());
    // A label without a background texture keeps its own background colour.
    auto* viewport = dynamic_cast<Tavrin::Widget_Label*>(list->widget(Screen_ScrollGroup::LW_VIEWPORT));
    ASSERT_NE(nullptr, viewport);
    EXPECT_EQ(0, viewport->getBGColor().a);
}

TEST_F(Screen_ScrollGroupTest, ArrowsShowOnlyForContentBeyondATenthOfTheScreen)
{
    // The seed's three type-0 collectibles fit: no arrow.
    auto* fitting = openList<Screen_Collectibles>(ST_COLLECTIBLES);
    ASSERT_NE(nullptr, fitting);
    EXPECT_FALSE(fitting->widget(Screen_ScrollGroup::LW_UP_ARROW_FIRST)->isVisible());
    EXPECT_FALSE(fitting->widget(Screen_ScrollGroup::LW_DOWN_ARROW_FIRST)->isVisible());
    // The first list has to be gone before the table is refilled, so that the second opening
    // builds its rows from the new data. The fitting pointer must not be used from here on.
    ScreenManager::deleteAllScreens();
    ScreenManager::update(0.0f);

    std::vector<std::string> rows = {"DELETE FROM CollectibleInfo"};
    for (int id = 1; id <= 15; ++id)
        rows.push_back("INSERT INTO CollectibleInfo (ID, Unlocked, Type, IconTexture, FullTexture, BaseName) VALUES (" +
                       std::to_string(id) + ", 1, 0, 'pebble_icon.png', 'pebble_full.png', 'item" +
                       std::to_string(id) + "')");
    sql(rows);
    auto* tall = openList<Screen_Collectibles>(ST_COLLECTIBLES);
    ASSERT_NE(nullptr, tall);
    ScreenManager::update(STEP);
    EXPECT_FALSE(tall->widget(Screen_ScrollGroup::LW_UP_ARROW_FIRST)->isVisible());
    EXPECT_TRUE(tall->widget(Screen_ScrollGroup::LW_DOWN_ARROW_FIRST)->isVisible());
    // From the top, four notches reach the bottom.
    for (int notch = 0; notch < 4; ++notch) {
        tall->scrollWheelDown();
        // A quarter second lets each notch's movement finish before the next one starts, so the
        // four add up in full.
        run(0.25f);
    }
    EXPECT_TRUE(tall->widget(Screen_ScrollGroup::LW_UP_ARROW_FIRST)->isVisible());
    EXPECT_FALSE(tall->widget(Screen_ScrollGroup::LW_DOWN_ARROW_FIRST)->isVisible());
    // Rows scrolled out of the list area are hidden, the ones in it shown.
    EXPECT_FALSE(tall->widget(Screen_ScrollGroup::LW_COLUMN_0 + 1 + 1)->isVisible());
    EXPECT_TRUE(tall->widget(Screen_ScrollGroup::LW_COLUMN_0 + 1 + 13)->isVisible());
}

// Down moves 0.55 for every 0.5 up. The down notch has to come first: from the top, an up notch
// would have nowhere to go, whereas after 0.55 down the 0.5 up still ends 0.05 short of the top
// and is not cut off. Thirty items leave room below for the whole down notch.
TEST_F(Screen_ScrollGroupTest, TheWheelScrollsElevenTenthsAsFarDownAsUp)
{
    std::vector<std::string> rows = {"DELETE FROM CollectibleInfo"};
    for (int id = 1; id <= 30; ++id)
        rows.push_back("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, IconTexture, FullTexture, BaseName) "
                       "VALUES (" + std::to_string(id) + ", 1, 1, 0, 'pebble_icon.png', 'pebble_full.png', 'item" +
                       std::to_string(id) + "')");
    sql(rows);
    auto* list = openList<Screen_Collectibles>(ST_COLLECTIBLES);
    ASSERT_NE(nullptr, list);
    Tavrin::Widget* first = list->widget(Screen_ScrollGroup::LW_COLUMN_0 + 1 + 1);
    ASSERT_NE(nullptr, first);
    float const start = first->getWorldPosition().y;
    // Each dolly takes 0.125 s; the content shows it on the update after.
    list->scrollWheelDown();
    run(0.25f);
    float const down = start - first->getWorldPosition().y;
    list->scrollWheelUp();
    run(0.25f);
    // Scrolling down lowers the row's y, so down is positive. This takes the net shift after both
    // notches and subtracts the first, which leaves the up notch alone as a negative number; hence
    // the minus sign in the expected ratio.
    float const up = (start - first->getWorldPosition().y) - down;
    // This also guards the division below, which would have a zero divisor if the wheel had not
    // moved the list.
    ASSERT_GT(down, 0.0f);
    EXPECT_NEAR(-0.5f / 0.55f, up / down, 0.02f);
}

TEST_F(Screen_ScrollGroupTest, APressedButtonJigglesForHalfASecondAndStaysInTheTable)
{
    // The seeded rows are unlocked and marked viewed before the list opens, so the list is built
    // with them in that state.
    sql({"UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 1"});
    auto* list = openList<Screen_Collectibles>(ST_COLLECTIBLES);
    ASSERT_NE(nullptr, list);
    int const pebble = Screen_ScrollGroup::LW_COLUMN_0 + 1 + 1;
    press(list, pebble);
    EXPECT_FLOAT_EQ(0.5f, list->jiggleTimeLeft(pebble));
    ScreenManager::update(STEP);
    Tavrin::Vector2 const squashed = list->widget(pebble)->getLocalScale();
    // Unequal x and y scales tell a squash from plain resizing, which would change both alike.
    EXPECT_NE(squashed.x, squashed.y);
    run(1.0f);
    // A full second is twice the jiggle's length, so this also checks that the time stops at zero
    // and does not run on below it.
    EXPECT_FLOAT_EQ(0.0f, list->jiggleTimeLeft(pebble));
}

// The pressed button becomes the list's tab at the screen's foot, at the
// button's size: whichever button opened the list, the world select's slim
// ones, the pause menus' wide ones or the results' square find button, the
// tab stands whole on the screen once the list is open.
TEST_F(Screen_ScrollGroupTest, TheTabStandsWholeOnTheScreenWhicheverButtonOpenedTheList)
{
    struct WayIn {
        char const* layout;
        unsigned int type;
        int button;
    };
    std::vector<WayIn> const ways = {
        {"SN_WorldSelect.xml", ST_WORLD_SELECT, 210},        {"SN_WorldSelect.xml", ST_WORLD_SELECT, 211},
        {"SN_MenuOverlay.xml", Varno::ST_MENU_OVERLAY, 504}, {"SN_MenuOverlay_Bonus.xml", Varno::ST_MENU_OVERLAY, 504},
        {"SN_MenuOverlay_Secret.xml", Varno::ST_MENU_OVERLAY, 504}, {"SN_Popup.xml", Varno::ST_POPUP, 303},
        {"SN_Popup_Bonus.xml", Varno::ST_POPUP, 303},        {"SN_Popup_Secret.xml", Varno::ST_POPUP, 303},
    };
    // The loader is added for this test alone; it builds the callers from whichever layout the
    // loop has named.
    Tavrin::SharedPtr<Tavrin::Callback> callers(new Tavrin::Callback(&makeLayoutCaller));
    ScreenManager::addScreenLoader(30, callers);
    float const tolerance = 0.5f;
    for (WayIn const& way : ways) {
        SCOPED_TRACE(std::string(way.layout) + " " + std::to_string(way.button));
        gCallerLayout = std::string("/Varno/Data/") + way.layout;
        // Each round starts from an empty stack, so that the caller is built anew from the layout
        // just named and no host from the previous round can be found.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        ScreenManager::pushScreen(way.type);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        // Button 211 opens the achievements and the other buttons in the table open the
        // collectibles; the check on the list's type below follows the same split.
        if (way.button == 211)
            Varno::ScreenSettings::goAchievements(way.button);
        else
            Varno::ScreenSettings::goCollectibles(way.button);
        ScreenManager::update(0.0f);
        Screen_ScrollGroup* scrollHost = host();
        ASSERT_NE(nullptr, scrollHost);
        Tavrin::Widget* pressed = scrollHost->pressedWidget();
        ASSERT_NE(nullptr, pressed);
        run(0.5f);
        ASSERT_TRUE(onStack(way.button == 211 ? ST_ACHIEVEMENTS : ST_COLLECTIBLES));
        Tavrin::Widget* tab = scrollHost->widget(Screen_ScrollGroup::HW_BUTTON_COPY);
        ASSERT_NE(nullptr, tab);
        // Equal heights show that the tab is drawn at the button's own size, neither stretched nor
        // shrunk to fit the foot of the screen.
        EXPECT_FLOAT_EQ(pressed->getBaseSize().y, tab->getDrawnSize().y);
        Tavrin::Vector2 const centre = tab->getWorldPosition();
        // The world position is the tab's centre, so half the drawn size on either side gives its
        // edges. A tab 60 high centred at y 690, for example, spans 660 to 720 and just fits.
        Tavrin::Vector2 const half = tab->getDrawnSize() * 0.5f;
        // 540 is three quarters of the 720 screen height, so the tab's upper edge must lie within
        // the bottom quarter.
        EXPECT_GE(centre.y - half.y, 540.0f) << "the tab stands at the foot";
        EXPECT_LE(centre.y + half.y, 720.0f + tolerance);
        EXPECT_GE(centre.x - half.x, -tolerance);
        EXPECT_LE(centre.x + half.x, 1280.0f + tolerance);
    }
    // The screen manager is shared by all the tests, so the layout name, the screens and the
    // loader are cleared away here. Otherwise later tests could be handed a LayoutCaller in place
    // of the caller they expect.
    gCallerLayout.clear();
    ScreenManager::deleteAllScreens();
    ScreenManager::removeScreenLoader(callers);
    ScreenManager::update(0.0f);
}

} // namespace
