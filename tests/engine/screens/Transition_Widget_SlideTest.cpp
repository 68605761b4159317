/*
 * Tests a transition that carries the old screen's widgets away and brings the next screen's
 * widgets in, by feeding it chosen time steps and reading back its fields, the widgets' positions
 * and, in one case, pixels. Each update returns a phase number: 1 while the old widgets leave, 2
 * for the covered report, 3 while the new widgets arrive and 4 at the end. The usual order is
 * setup, updates up to the 2, a swap of the top screen, then updates up to the 4. One fixture puts
 * screens straight on the static screen stack, and a derived one drives the same slide through
 * ScreenManager's push, swap and commit calls.
 */
#include "engine/screens/Transition_Widget_Slide.h"

#include "ScreenTestKit.h"
#include "TransitionSteps.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Transition;
using Tavrin::Transition_Widget_Slide;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::WidgetManager;
using ScreenTestKit::RecordingScreen;

namespace {

// The literal numbers in the tables assume this size: the centre (640, 360) is half of it, and
// 1080 is 360 + 720. Changing W or H means working those numbers out again.
const float W = 1280.0f;
const float H = 720.0f;
// Type number handed to commitScreenChanges. The swap test checks with a dynamic_cast that it
// produces a Transition_Widget_Slide.
const unsigned int WIDGET_SLIDE = 5;

float ease(float t)
{
    return 0.5f - 0.5f * std::cos(t * 3.1415927f);
}

// The position is the middle of a 100 by 40 box, so a widget reaches 20 pixels above and below it;
// the box sizes and sweep times in the tests depend on that. The manager takes the widget over: a
// test deletes one itself only after removeWidget.
Widget* addWidget(WidgetManager* manager, int id, Vector2 position, unsigned type = Tavrin::WT_PUSH_BUTTON)
{
    Widget* widget = new Widget(id, type, position, Vector2(100.0f, 40.0f), Tavrin::WO_PORTRAIT_UP, 0);
    manager->addWidget(widget, 0);
    return widget;
}

// Gives the screen a widget manager that goes when the screen goes, as the
// game's screens own theirs.
WidgetManager* giveWidgetManager(RecordingScreen* screen)
{
    WidgetManager* manager = new WidgetManager(nullptr, Vector2(W, H));
    screen->mWidgetManager = manager;
    // The lambda keeps the raw pointer, so nothing else may delete this manager, and widgets
    // obtained from it must not be used once the screen is destroyed.
    screen->mOnDestroy = [manager] { delete manager; };
    return manager;
}

PropertyList slideOptions(std::vector<std::pair<std::string, Property>> const& entries)
{
    PropertyList options;
    for (auto const& entry : entries)
        options.setValueForKey(entry.first, entry.second);
    return options;
}

// Shields the tests from each other where they change static state: the screen stack and the
// screen size.
class Transition_Widget_SlideTest : public ::testing::Test {
protected:
    // The old size has to be saved before it is overwritten, and the new one must be in place
    // before a test calls setup, since the box is never smaller than the screen.
    void SetUp() override
    {
        ScreenTestKit::resetScreenManager();
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(W, H);
    }
    void TearDown() override
    {
        ScreenTestKit::resetScreenManager();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize;
    }

    // A screen with a widget manager, put straight on top of the stack.
    WidgetManager* stackWidgetScreen(std::string const& label)
    {
        RecordingScreen* screen = new RecordingScreen(500, label, &mLog);
        WidgetManager* manager = giveWidgetManager(screen);
        // Bypasses push and commit, so no loader or queued change is involved and the screen is on
        // top at once. The stack holds a plain pointer, which swapInWidgetScreen later pops and
        // deletes by hand.
        ScreenManager::mScreenStack.push_back(screen);
        return manager;
    }

    // What the manager's flush does to the top screen in a swap: the loader
    // makes the new screen before the old one is deleted.
    WidgetManager* swapInWidgetScreen(std::string const& label)
    {
        // Both screens are alive while the new one is built, so their managers cannot share an
        // address and a pointer kept to the old manager cannot match the new one by chance.
        // Deleting the old screen runs its destroy hook, which deletes its manager and leaves
        // earlier widget pointers dangling. The stack must hold a screen, because back() is called
        // first.
        Tavrin::GameScreen* old = ScreenManager::mScreenStack.back();
        ScreenManager::mScreenStack.pop_back();
        WidgetManager* manager = stackWidgetScreen(label);
        delete old;
        return manager;
    }

    // Covers at 0.5 s of a 1 s slide and reports it without more time passing.
    static void coverAtHalf(Transition_Widget_Slide& slide)
    {
        // The update that reaches the cover still returns 1 and only sets mCovered; the 2 comes
        // from the next update, even if its step is 0. The helper returns void because the ASSERT
        // macros need that.
        ASSERT_EQ(1u, slide.update(0.5f));
        ASSERT_TRUE(slide.mCovered);
        ASSERT_EQ(2u, slide.update(0.0f));
    }

    // Updates until the covered report; false when it never came.
    static bool runToCovered(Transition_Widget_Slide& slide, float dt)
    {
        // The limit turns a report that never comes into a failed assertion instead of an endless
        // loop. Returning a bool lets the caller place the ASSERT in its own body, where it ends
        // the test.
        for (int i = 0; i < 1000; ++i) {
            if (slide.update(dt) == 2)
                return true;
        }
        return false;
    }

    // Screens made by the fixture hold a pointer to this log, so it has to outlive them.
    ScreenTestKit::EventLog mLog;
    Vector2 mSavedScreenSize;
};

TEST_F(Transition_Widget_SlideTest, Options_SetDirectionsStaggerFlagsAndIndicesAndFallBackWhenUnreadable)
{
    // One set of options and the fields expected after setup. For highest and screens, -1 is the
    // value left when the option is absent or unreadable.
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        Vector2 in;
        Vector2 out;
        bool stagger;
        bool inFlag;
        bool outFlag;
        int highest;
        int screens;
        char const* diagnostic; // null: none
    };
    // World y grows downwards, so (0, 1) points below the screen.
    Vector2 const down(0.0f, 1.0f);
    Vector2 const up(0.0f, -1.0f);
    // slideDirection sets the in direction and its negative as the out direction, while
    // slideDirectionIn or slideDirectionOut sets both to the same vector and wins over
    // slideDirection. Vectors are kept unscaled: (0.5, -2) comes back unchanged. Stagger is on by
    // default, but a given number keeps it on only if it is 1, so 2 turns it off. An unreadable
    // value leaves the default and logs the listed text.
    std::vector<Row> rows = {
        {"none", {}, down, up, true, true, true, -1, -1, nullptr},
        {"slideDirection", {{Transition::tk_slideDirection, Property(Vector2(1.0f, 0.0f))}}, Vector2(1.0f, 0.0f),
         Vector2(-1.0f, 0.0f), true, true, true, -1, -1, nullptr},
        {"startPos sets both", {{Transition::tk_slideDirectionIn, Property(Vector2(0.5f, -2.0f))}},
         Vector2(0.5f, -2.0f), Vector2(0.5f, -2.0f), true, true, true, -1, -1, nullptr},
        {"startPos after slideDirection",
         {{Transition::tk_slideDirection, Property(Vector2(1.0f, 0.0f))},
          {Transition::tk_slideDirectionOut, Property(Vector2(0.0f, 3.0f))}},
         Vector2(0.0f, 3.0f), Vector2(0.0f, 3.0f), true, true, true, -1, -1, nullptr},
        {"stagger off", {{Transition::tk_slideStagger, Property(0)}}, down, up, false, true, true, -1, -1, nullptr},
        {"stagger only at 1", {{Transition::tk_slideStagger, Property(2)}}, down, up, false, true, true, -1, -1,
         nullptr},
        {"in and out off",
         {{Transition::tk_widgetSlideIn, Property(0)}, {Transition::tk_widgetSlideOut, Property(0)}}, down, up, true,
         false, false, -1, -1, nullptr},
        {"indices",
         {{Transition::tk_highestWidgetIndex, Property(40)}, {Transition::tk_numScreensInStack, Property(1)}}, down,
         up, true, true, true, 40, 1, nullptr},
        {"direction not numbers", {{Transition::tk_slideDirection, Property("left")}}, down, up, true, true, true, -1,
         -1, "is not a pair of numbers"},
        {"direction not finite", {{Transition::tk_slideDirection, Property("nan 1")}}, down, up, true, true, true, -1,
         -1, "is not a finite direction"},
        {"stagger not a number", {{Transition::tk_slideStagger, Property("yes")}}, down, up, true, true, true, -1, -1,
         "is not a whole number"},
        {"index a vector", {{Transition::tk_highestWidgetIndex, Property(Vector2(3.0f, 4.0f))}}, down, up, true, true,
         true, -1, -1, "is not a whole number"},
    };
    for (Row const& row : rows) {
        // A new capture for each row, made before setup runs, so that a message from an earlier
        // row can neither satisfy nor spoil this one.
        TestSupport::LogCapture capture;
        Transition_Widget_Slide slide;
        slide.setup(1.0f, slideOptions(row.options));
        EXPECT_EQ(row.in, slide.mInDirection) << row.name;
        EXPECT_EQ(row.out, slide.mOutDirection) << row.name;
        EXPECT_EQ(row.stagger, slide.mStagger) << row.name;
        EXPECT_EQ(row.inFlag, slide.mTransitionIn) << row.name;
        EXPECT_EQ(row.outFlag, slide.mTransitionOut) << row.name;
        EXPECT_EQ(row.highest, slide.mHighestWidgetIndex) << row.name;
        EXPECT_EQ(row.screens, slide.mNumScreensInStack) << row.name;
        if (row.diagnostic != nullptr)
            EXPECT_TRUE(capture.contains(row.diagnostic)) << row.name;
        else
            EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING)) << row.name;
    }
}

// The sweep box starts one box size away from its centre along the in direction and ends one box
// size away along the out direction. For the widget at y = 720 the lower edge is 720 + 20 = 740,
// which gives a centre of 740 / 2 = 370, a start at 370 + 740 = 1110 and an end at 370 - 740 =
// -370.
TEST_F(Transition_Widget_SlideTest, Collect_BoxIsTheWidgetsButNeverSmallerThanTheScreen)
{
    struct Row {
        char const* name;
        std::vector<Vector2> widgets;
        Vector2 centre;
        Vector2 inStart; // default in direction (0, 1)
        Vector2 outEnd;  // default out direction (0, -1)
    };
    std::vector<Row> rows = {
        {"none", {}, Vector2(640, 360), Vector2(640, 1080), Vector2(640, -360)},
        {"inside", {Vector2(100, 100), Vector2(1000, 600)}, Vector2(640, 360), Vector2(640, 1080),
         Vector2(640, -360)},
        // Reaches 20 pixels below the screen: the box is 1280 by 740.
        {"below the edge", {Vector2(640, 720)}, Vector2(640, 370), Vector2(640, 1110), Vector2(640, -370)},
    };
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        WidgetManager* manager = stackWidgetScreen("M");
        for (size_t i = 0; i < row.widgets.size(); ++i)
            addWidget(manager, int(i), row.widgets[i]);
        Transition_Widget_Slide slide;
        slide.setup(1.0f, PropertyList());
        EXPECT_EQ(row.widgets.size(), slide.mWidgetTimers.size()) << row.name;
        EXPECT_EQ(row.centre, slide.mCentre) << row.name;
        EXPECT_EQ(row.inStart, slide.mInStart) << row.name;
        EXPECT_EQ(row.outEnd, slide.mOutEnd) << row.name;
        EXPECT_EQ(row.inStart, slide.mCurrent) << row.name;
        // A timer of -1 marks a widget the sweep has not reached yet; once it moves, its timer is
        // above 0.
        for (auto const& entry : slide.mWidgetTimers)
            EXPECT_EQ(-1.0f, entry.second) << row.name;
    }
}

// The box starts above the screen and sweeps down while the widgets themselves move up, so the top
// widget leaves first. The steps add up to 0.5 s, the half of the slide that belongs to the old
// screen.
TEST_F(Transition_Widget_SlideTest, SlideUp_OldWidgetsEaseUpByExactlyTheScreenHeightInAWave)
{
    WidgetManager* manager = stackWidgetScreen("M");
    Widget* top = addWidget(manager, 0, Vector2(640, 100));
    Widget* bottom = addWidget(manager, 1, Vector2(640, 600));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, slideOptions({{Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f))}}));
    ASSERT_EQ(Vector2(640, -360), slide.mInStart);

    // Each widget eases over a quarter of a second from the update the sweep reaches it.
    struct Row {
        float dt;
        unsigned int phase;
        float topY;
        float bottomY;
    };
    // Traced: after 0.125 s the top widget has half its time left and stands at 100 - 720 x 0.5 =
    // -260. The next step leaves it a quarter, giving 100 - 720 x 0.854, about -515, and reaches
    // the bottom widget, which counts that whole step at once and is at 600 - 720 x 0.146, about
    // 495. The last two rows stay a full screen height up, at -620 and -120.
    std::vector<Row> rows = {
        {0.125f, 1, 100.0f - H * (1.0f - ease(0.5f)), 600.0f},     // the sweep's lower edge is at 360
        {0.0625f, 1, 100.0f - H * (1.0f - ease(0.25f)), 600.0f - H * (1.0f - ease(0.75f))},
        {0.0625f, 1, 100.0f - H, 600.0f - H * (1.0f - ease(0.5f))},
        {0.25f, 1, 100.0f - H, 600.0f - H}, // the cover
        {0.0f, 2, 100.0f - H, 600.0f - H},
    };
    ScreenTestKit::stepThrough(slide, rows, [&](Row const& row) {
        EXPECT_NEAR(row.topY, top->getWorldPosition().y, 0.05f);
        EXPECT_NEAR(row.bottomY, bottom->getWorldPosition().y, 0.05f);
        EXPECT_FLOAT_EQ(640.0f, top->getWorldPosition().x);
    });
    // The box follows the widget.
    EXPECT_NEAR(600.0f - H - 20.0f, bottom->getBounds().min.y, 0.05f);
}

// The out direction is the opposite of the option, here (0, 1), so the second sweep runs from the
// screen downwards and the top widget again goes first. The widgets still travel upwards, which is
// why they are placed at y + 720 before they start.
TEST_F(Transition_Widget_SlideTest, SlideUp_NewWidgetsStartOneScreenBelowAndArriveMovingUp)
{
    addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, slideOptions({{Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f))}}));
    coverAtHalf(slide);

    // The swap has to come after the covered report and before the next update, because that
    // update places the new widgets at their starting points, even with a step of 0.
    WidgetManager* arriving = swapInWidgetScreen("G");
    Widget* top = addWidget(arriving, 0, Vector2(640, 100));
    Widget* bottom = addWidget(arriving, 1, Vector2(640, 600));
    // 0.5 s so far; the sweep moves down from the screen over the next quarter.
    EXPECT_EQ(3u, slide.update(0.0f));
    EXPECT_TRUE(slide.mArrivalStarted);
    EXPECT_FLOAT_EQ(100.0f + H, top->getWorldPosition().y);
    EXPECT_FLOAT_EQ(600.0f + H, bottom->getWorldPosition().y);

    struct Row {
        float dt;
        unsigned int phase;
        float topY;
        float bottomY;
    };
    // The top widget starts at 820 and is half-way at 0.625 s, at 100 + 720 x 0.5 = 460. The
    // bottom one starts at 1320, outside the lower edge of 1080, so it waits for the next step and
    // is at 600 + 360 = 960 when the top one is in place. The end comes at 1.0 s.
    std::vector<Row> rows = {
        // The sweep's lower edge reaches 720 + 0.5 x 720: the top widget, not the bottom one.
        {0.125f, 3, 100.0f + H * ease(0.5f), 600.0f + H},
        {0.125f, 3, 100.0f, 600.0f + H * ease(0.5f)},
        {0.125f, 3, 100.0f, 600.0f},
        {0.125f, 4, 100.0f, 600.0f},
    };
    ScreenTestKit::stepThrough(slide, rows, [&](Row const& row) {
        EXPECT_NEAR(row.topY, top->getWorldPosition().y, 0.05f);
        EXPECT_NEAR(row.bottomY, bottom->getWorldPosition().y, 0.05f);
    });
}

// Sideways motion uses the screen width, not the height: the old widget goes from 300 to 300 +
// 1280 = 1580 and the new one starts at 300 - 1280 = -980. Position is compared with the last
// update to show that neither ever turns back.
TEST_F(Transition_Widget_SlideTest, SlideRight_OldWidgetsLeaveRightAndNewOnesArriveFromTheLeft)
{
    Widget* leaving = addWidget(stackWidgetScreen("M"), 0, Vector2(300, 360));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, slideOptions({{Transition::tk_slideDirection, Property(Vector2(1.0f, 0.0f))}}));
    float previous = leaving->getWorldPosition().x;
    while (!slide.mCovered) {
        slide.update(0.05f);
        // Not a strict comparison, since the widget stands still until the sweep reaches it.
        EXPECT_GE(leaving->getWorldPosition().x, previous);
        previous = leaving->getWorldPosition().x;
    }
    EXPECT_NEAR(300.0f + W, leaving->getWorldPosition().x, 0.05f);
    EXPECT_FLOAT_EQ(360.0f, leaving->getWorldPosition().y);
    ASSERT_TRUE(runToCovered(slide, 0.05f));

    Widget* arriving = addWidget(swapInWidgetScreen("G"), 0, Vector2(300, 360));
    ASSERT_EQ(3u, slide.update(0.0f));
    EXPECT_FLOAT_EQ(300.0f - W, arriving->getWorldPosition().x);
    previous = arriving->getWorldPosition().x;
    unsigned int phase = 3;
    while (phase == 3) {
        phase = slide.update(0.05f);
        EXPECT_GE(arriving->getWorldPosition().x, previous);
        // Guards against overshoot: the widget may come up to its place from the left but not pass
        // it, apart from rounding.
        EXPECT_LE(arriving->getWorldPosition().x, 300.0f + 0.05f);
        previous = arriving->getWorldPosition().x;
    }
    EXPECT_EQ(4u, phase);
    EXPECT_NEAR(300.0f, arriving->getWorldPosition().x, 0.05f);
}

TEST_F(Transition_Widget_SlideTest, SlideInOff_NothingMovesAndTheCaptionWaitsUntilTheCover)
{
    // With sliding in switched off, no timers are made and the caption colour is still empty at
    // 0.375 s. With it on, the caption fades in between 0.25 and 0.5 s, so 0.375 s is half-way and
    // half of 255 is cut to 127. The phases must be the same in both rows.
    struct Row {
        int in;
        bool moves;
        Color captionAtThreeEighths;
    };
    // Half-way through the second quarter the caption is half-way in.
    std::vector<Row> rows = {{1, true, Color(127, 127, 127, 127)}, {0, false, Color(0, 0, 0, 0)}};
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        Widget* widget = addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
        Transition_Widget_Slide slide;
        slide.setup(1.0f, slideOptions({{Transition::tk_widgetSlideIn, Property(row.in)},
                                        {Transition::tk_fontName, Property("no such font")}}));
        EXPECT_EQ(row.moves ? 1u : 0u, slide.mWidgetTimers.size()) << row.in;
        std::vector<unsigned int> phases;
        for (int i = 0; i < 3; ++i)
            phases.push_back(slide.update(0.125f));
        EXPECT_EQ(std::vector<unsigned int>({1, 1, 1}), phases) << row.in;
        EXPECT_EQ(row.captionAtThreeEighths, slide.mFontDrawColor) << row.in;
        EXPECT_EQ(row.moves, widget->getWorldPosition() != Vector2(640, 360)) << row.in;
        EXPECT_EQ(1u, slide.update(0.125f)) << row.in;
        EXPECT_EQ(2u, slide.update(0.0f)) << row.in;
    }
}

TEST_F(Transition_Widget_SlideTest, SlideOutOff_NewWidgetsStayPutWhileThePhasesRunOn)
{
    addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
    Transition_Widget_Slide slide;
    // The pause is added to the slide's length, so the end moves from 1.0 to 1.25 s while the
    // cover stays at 0.5 s.
    PropertyList options = slideOptions(
        {{Transition::tk_widgetSlideOut, Property(0)}, {Transition::tk_pauseLength, Property(0.25f)}});
    slide.setup(1.0f, options);
    coverAtHalf(slide);
    Widget* arriving = addWidget(swapInWidgetScreen("G"), 0, Vector2(640, 360));
    std::vector<unsigned int> phases;
    // The steps land on 0.75, 1.0, 1.25 and 1.5 s. The last one shows that the slide goes on
    // returning 4 after it has ended.
    for (int i = 0; i < 4; ++i) {
        phases.push_back(slide.update(0.25f));
        EXPECT_EQ(Vector2(640, 360), arriving->getWorldPosition()) << "update " << i;
    }
    // 0.75 and 1.0 s are before the end at 1.25.
    EXPECT_EQ(std::vector<unsigned int>({3, 3, 4, 4}), phases);
    EXPECT_FALSE(slide.mArrivalStarted);
    EXPECT_TRUE(slide.mWidgetTimers.empty());
}

// A counted widget at (5000, 5000) would stretch the box to 5050 by 5020 and move its centre to
// (2525, 2510); the expected centre of (640, 360) therefore proves the group was left out. The
// button still leaves by the default direction, downwards.
TEST_F(Transition_Widget_SlideTest, GroupWidget_IsNeitherMovedNorCounted)
{
    WidgetManager* manager = stackWidgetScreen("M");
    // Far outside the screen: counted, it would widen the box.
    Widget* group = addWidget(manager, 0, Vector2(5000, 5000), Tavrin::WT_GROUP);
    Widget* button = addWidget(manager, 1, Vector2(640, 360));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, PropertyList());
    EXPECT_EQ(0u, slide.mWidgetTimers.count(group));
    EXPECT_EQ(1u, slide.mWidgetTimers.count(button));
    EXPECT_EQ(Vector2(640, 360), slide.mCentre);
    ASSERT_TRUE(runToCovered(slide, 0.1f));
    EXPECT_EQ(Vector2(5000, 5000), group->getWorldPosition());
    EXPECT_NEAR(360.0f + H, button->getWorldPosition().y, 0.05f);
}

// Without the option the limit is the manager's own highest id, 1, and only the button is found,
// since the group at id 0 does not count. A limit of 7 includes the child and 6 stops just short
// of it. INT_MAX is the edge case: a plain int loop running up to and including it would overflow
// before it could finish.
TEST_F(Transition_Widget_SlideTest, HighestWidgetIndex_ReachesWidgetsTheManagerNeverNumbered)
{
    struct Row {
        char const* name;
        int option; // -1: absent
        size_t collected;
    };
    std::vector<Row> rows = {{"absent", -1, 1}, {"up to the child", 7, 2}, {"below it", 6, 1},
                             {"the largest int", INT_MAX, 2}};
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        WidgetManager* manager = stackWidgetScreen("M");
        Widget* group = addWidget(manager, 0, Vector2(640, 360), Tavrin::WT_GROUP);
        addWidget(manager, 1, Vector2(100, 100));
        // Hung under the group directly: the manager's highest id stays 1.
        Widget* child = new Widget(7, Tavrin::WT_LABEL, Vector2(10, 10), Vector2(20, 20), Tavrin::WO_PORTRAIT_UP, 0);
        group->addChild(child);
        ASSERT_EQ(1, manager->getHighestWidgetId());
        PropertyList options;
        if (row.option >= 0)
            options.setValueForKey(Transition::tk_highestWidgetIndex, Property(row.option));
        Transition_Widget_Slide slide;
        slide.setup(1.0f, options);
        EXPECT_EQ(row.collected, slide.mWidgetTimers.size()) << row.name;
        EXPECT_EQ(row.collected == 2, slide.mWidgetTimers.count(child) == 1) << row.name;
    }
}

// With stagger off, the cover does not wait for each widget to finish its own quarter second, so a
// widget the sweep reaches late is caught on its way.
TEST_F(Transition_Widget_SlideTest, WithoutStagger_LateWidgetsAreStillMovingAtTheCover)
{
    WidgetManager* manager = stackWidgetScreen("M");
    Widget* early = addWidget(manager, 0, Vector2(640, 700));
    Widget* late = addWidget(manager, 1, Vector2(640, 20));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, slideOptions({{Transition::tk_slideStagger, Property(0)}}));
    // The default sweep comes up from below: the low widget is reached first.
    while (!slide.mCovered)
        slide.update(0.02f);
    // A timer above 0 says that the motion is unfinished. The two height checks say the same of
    // the position: it has left 20 but is more than a pixel short of 20 + 720 = 740.
    EXPECT_GT(slide.mWidgetTimers[late], 0.0f);
    EXPECT_LT(late->getWorldPosition().y, 20.0f + H - 1.0f);
    EXPECT_GT(late->getWorldPosition().y, 20.0f);
    // The one reached first is nearly there.
    EXPECT_GT(early->getWorldPosition().y, 700.0f + 0.9f * H);
    EXPECT_EQ(2u, slide.update(0.02f));
}

// ---- faults ----

TEST_F(Transition_Widget_SlideTest, UnusableDurationOrPause_CountsAsZeroAndTheNewWidgetsStillEndInPlace)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        char const* name;
        float duration;
        float pause;
        bool diagnostic;
        std::vector<unsigned int> phases; // the updates after the covered report
    };
    // With a duration of 0 the first 0.04 s update reaches the cover and the second reports it. In
    // the paused row the next updates fall at 0.12 s, before the pause ends, and at 0.16 s, after
    // it, hence 3 and 4. Without a usable pause the first update after the swap already returns 4
    // and must leave the widget in its place.
    std::vector<Row> rows = {
        {"zero", 0.0f, 0.0f, false, {4}},
        // Reported covered at 0.08 s; the pause ends at 0.15.
        {"zero, paused", 0.0f, 0.15f, false, {3, 4}},
        {"negative", -1.0f, 0.0f, true, {4}},
        {"not a number", nan, 0.0f, true, {4}},
        {"pause not a number", 0.0f, nan, true, {4}},
    };
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        TestSupport::LogCapture capture;
        addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
        Transition_Widget_Slide slide;
        slide.setup(row.duration, slideOptions({{Transition::tk_pauseLength, Property(row.pause)}}));
        // NaN equals nothing, not even itself, so this check also proves that a NaN duration was
        // replaced by 0 and not kept.
        EXPECT_EQ(0.0f, slide.mDuration) << row.name;
        EXPECT_EQ(row.diagnostic, capture.contains("counts as 0")) << row.name;
        ASSERT_TRUE(runToCovered(slide, 0.04f)) << row.name;
        Widget* arriving = addWidget(swapInWidgetScreen("G"), 0, Vector2(640, 360));
        std::vector<unsigned int> phases;
        for (size_t i = 0; i < row.phases.size(); ++i)
            phases.push_back(slide.update(0.04f));
        EXPECT_EQ(row.phases, phases) << row.name;
        EXPECT_EQ(Vector2(640, 360), arriving->getWorldPosition()) << row.name;
    }
}

// With no widgets to measure, the box is the screen itself and the phases follow the clock alone.
TEST_F(Transition_Widget_SlideTest, NothingToSlide_RunsThroughEveryPhaseOnTheScreenAlone)
{
    struct Row {
        char const* name;
        int screen; // 0 none, 1 without a widget manager, 2 with an empty one
    };
    std::vector<Row> rows = {{"no screen", 0}, {"no widget manager", 1}, {"no widgets", 2}};
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        if (row.screen == 1)
            ScreenManager::mScreenStack.push_back(new RecordingScreen(500, "bare", &mLog));
        else if (row.screen == 2)
            stackWidgetScreen("M");
        Transition_Widget_Slide slide;
        slide.setup(1.0f, slideOptions({{Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f))}}));
        EXPECT_TRUE(slide.mWidgetTimers.empty()) << row.name;
        EXPECT_EQ(Vector2(640, 360), slide.mCentre) << row.name;
        EXPECT_EQ(Vector2(640, -360), slide.mInStart) << row.name;
        EXPECT_EQ(Vector2(640, 1080), slide.mOutEnd) << row.name;
        // The steps reach the cover at 0.5 s, the fourth update, which still returns 1. The fifth
        // reports it at 0.625 s, 0.75 and 0.875 s are arrival, and 1.0 s is the end.
        std::vector<unsigned int> phases;
        for (int i = 0; i < 8; ++i)
            phases.push_back(slide.update(0.125f));
        EXPECT_EQ(std::vector<unsigned int>({1, 1, 1, 1, 2, 3, 3, 4}), phases) << row.name;
    }
}

// Two ways for a widget to vanish in the middle of a slide: destroyed by the manager, which leaves
// a dangling address, or only unlinked, so that the test can still read where it is. Both must
// lose their timers at the next update while the remaining widget goes on.
TEST_F(Transition_Widget_SlideTest, WidgetRemovedWhileSliding_IsLetGoAndNeverTouchedAgain)
{
    WidgetManager* manager = stackWidgetScreen("M");
    Widget* destroyed = addWidget(manager, 0, Vector2(640, 600));
    Widget* unlinked = addWidget(manager, 1, Vector2(640, 500));
    Widget* kept = addWidget(manager, 2, Vector2(640, 400));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, PropertyList());
    slide.update(0.1f);
    ASSERT_GT(slide.mWidgetTimers[unlinked], 0.0f);

    manager->removeAndDestroyWidget(destroyed);
    manager->removeWidget(unlinked);
    Vector2 const whereLeft = unlinked->getWorldPosition();
    slide.update(0.05f);
    // The destroyed pointer serves only as a lookup key here and must not be dereferenced.
    EXPECT_EQ(0u, slide.mWidgetTimers.count(destroyed));
    EXPECT_EQ(0u, slide.mWidgetTimers.count(unlinked));
    EXPECT_EQ(whereLeft, unlinked->getWorldPosition());
    ASSERT_TRUE(runToCovered(slide, 0.05f));
    EXPECT_NEAR(400.0f + H, kept->getWorldPosition().y, 0.05f);
    // removeWidget gave the widget back without deleting it, so the test has to free it.
    delete unlinked;
}

// The old widgets are already freed at the next update, so their timers must go without being
// followed. The new screen's widgets are not picked up early either: the phase stays 1 and the
// widget keeps its place until the arrival proper, which must also end there.
TEST_F(Transition_Widget_SlideTest, ScreenGoneBeforeTheCover_ItsWidgetsAreDroppedNotFollowed)
{
    addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
    Transition_Widget_Slide slide;
    slide.setup(1.0f, PropertyList());
    slide.update(0.1f);
    // A queue released before the commit is flushed while the slide still covers.
    Widget* arriving = addWidget(swapInWidgetScreen("G"), 0, Vector2(640, 360));
    EXPECT_EQ(1u, slide.update(0.1f));
    EXPECT_TRUE(slide.mWidgetTimers.empty());
    EXPECT_EQ(Vector2(640, 360), arriving->getWorldPosition());
    ASSERT_TRUE(runToCovered(slide, 0.1f));
    while (slide.update(0.1f) != 4) {
    }
    EXPECT_NEAR(360.0f, arriving->getWorldPosition().y, 0.05f);
}

TEST_F(Transition_Widget_SlideTest, ArrivalCutShort_WidgetsStillEndInTheirPlaces)
{
    struct Row {
        char const* name;
        int stagger;
        float cover;              // the one update that reaches the cover
        std::vector<float> steps; // after the covered report
    };
    // In the first row the arrival starts at 0.89 + 0.01 = 0.9 s and a full quarter second would
    // last until 1.15, but the slide ends at 1.0. The last update therefore has to put the widgets
    // in their places instead of relying on the motion to finish. The second row passes the end at
    // 0.5 + 0.02 + 5 x 0.1 = 1.02 s.
    std::vector<Row> rows = {
        // A slow frame delays the cover; the arrival starts at 0.9 s and the
        // last step is shorter than the motion left.
        {"late start, short last step", 1, 0.89f, {0.01f, 0.1f}},
        // Without stagger the sweep box leaves the left half unreached.
        {"without stagger", 0, 0.5f, {0.02f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
    };
    for (Row const& row : rows) {
        ScreenTestKit::resetScreenManager();
        addWidget(stackWidgetScreen("M"), 0, Vector2(640, 360));
        Transition_Widget_Slide slide;
        slide.setup(1.0f, slideOptions({{Transition::tk_slideStagger, Property(row.stagger)}}));
        ASSERT_EQ(1u, slide.update(row.cover)) << row.name;
        ASSERT_EQ(2u, slide.update(0.0f)) << row.name;
        WidgetManager* manager = swapInWidgetScreen("G");
        Widget* left = addWidget(manager, 0, Vector2(100, 300));
        Widget* right = addWidget(manager, 1, Vector2(1100, 500));
        unsigned int phase = 0;
        for (float dt : row.steps)
            phase = slide.update(dt);
        EXPECT_EQ(4u, phase) << row.name;
        EXPECT_NEAR(300.0f, left->getWorldPosition().y, 0.05f) << row.name;
        EXPECT_NEAR(500.0f, right->getWorldPosition().y, 0.05f) << row.name;
        EXPECT_FLOAT_EQ(100.0f, left->getWorldPosition().x) << row.name;
    }
}

// ---- through the screen manager ----

class Transition_Widget_SlideScreenTest : public Transition_Widget_SlideTest {
protected:
    // Adds a loader that builds the screens on request, so that swaps run through ScreenManager's
    // queue and transitions. The base SetUp comes first, since the loader has to be added to a
    // manager that was already reset.
    void SetUp() override
    {
        Transition_Widget_SlideTest::SetUp();
        mSavedFactories = Tavrin::TransitionLoader::mTransitionFunctions;
        mLoader.know(MENU, "M");
        mLoader.know(SETTINGS, "S");
        // Each screen lays out a column of three buttons, as a menu does.
        mLoader.mConfigure = [this](RecordingScreen* screen) {
            WidgetManager* manager = giveWidgetManager(screen);
            for (int i = 0; i < 3; ++i)
                addWidget(manager, i, place(i));
            bool* gone = screen->mLabel == "M" ? &mMenuGone : &mSettingsGone;
            // The hook set by giveWidgetManager is copied before it is replaced; without the copy
            // the manager would never be deleted, and a lambda calling screen->mOnDestroy would
            // call itself. The hook also writes to a flag in the fixture, so a screen must not
            // outlive the fixture.
            auto deleteManager = screen->mOnDestroy;
            screen->mOnDestroy = [deleteManager, gone] {
                *gone = true;
                deleteManager();
            };
        };
        ScreenManager::addScreenLoader(50, mLoader.callback());
    }
    void TearDown() override
    {
        ScreenTestKit::resetScreenManager();
        Tavrin::TransitionLoader::mTransitionFunctions = mSavedFactories;
        Transition_Widget_SlideTest::TearDown();
    }

    // Resting places of the three buttons, from top to bottom: y = 200, 360 and 520.
    static Vector2 place(int i) { return Vector2(640.0f, 200.0f + 160.0f * float(i)); }

    // Reads the buttons through the screen's manager, so it may be called only while that screen
    // is alive.
    std::vector<float> heights(RecordingScreen* screen)
    {
        std::vector<float> ys;
        for (int i = 0; i < 3; ++i)
            ys.push_back(screen->getWidgetManager()->getWidget(i)->getWorldPosition().y);
        return ys;
    }

    // The cast is unchecked: every screen on the stack has to be a RecordingScreen, as those made
    // by the loader are.
    std::vector<std::string> stack() const
    {
        std::vector<std::string> labels;
        for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
            labels.push_back(static_cast<RecordingScreen*>(screen)->mLabel);
        return labels;
    }

    static const unsigned int MENU = 500;
    static const unsigned int SETTINGS = 501;
    ScreenTestKit::TestScreenLoader mLoader{"L", &mLog};
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mSavedFactories;
    bool mMenuGone = false;
    bool mSettingsGone = false;
};

TEST_F(Transition_Widget_SlideScreenTest, SwapWithSlideUp_MenuButtonsLeaveUpAndSettingsButtonsRiseIntoPlace)
{
    ScreenManager::pushScreen(MENU);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    ASSERT_EQ(std::vector<std::string>({"M"}), stack());
    RecordingScreen* menu = mLoader.mMade[0];

    // The navigation's slide commit.
    ScreenManager::swapScreen(SETTINGS);
    ScreenManager::commitScreenChanges(
        WIDGET_SLIDE, 1.0f,
        slideOptions({{Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f))},
                      {Transition::tk_numScreensInStack, Property(1)}}));
    ASSERT_EQ(1u, ScreenManager::mTransitions.size());
    ASSERT_NE(nullptr, dynamic_cast<Transition_Widget_Slide*>(ScreenManager::mTransitions[0]));

    // 1/32 is exact in binary, so the steps add up without rounding: 16 updates to the cover and
    // 32 to the end. The limit of 100 updates, counted across both loops, stops a slide that
    // hangs.
    float const dt = 1.0f / 32.0f;
    std::vector<float> previous = heights(menu);
    int updates = 0;
    // Leaving: every button only rises, and all are a screen higher by the covered report.
    while (!mMenuGone && updates < 100) {
        ScreenManager::update(dt);
        ++updates;
        // The menu can be deleted inside the update just made, so this has to be checked before
        // its buttons are read again.
        if (mMenuGone)
            break;
        std::vector<float> const now = heights(menu);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(now[size_t(i)], previous[size_t(i)] + 0.001f) << "update " << updates;
        previous = now;
        if (ScreenManager::mCurrentTransitionPhase == 2) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(place(i).y - H, now[size_t(i)], 0.05f) << i;
        }
    }
    ASSERT_TRUE(mMenuGone);
    ASSERT_EQ(std::vector<std::string>({"S"}), stack());
    // The update that removed the menu already counts as arrival. The new buttons may thus have
    // begun to move, which is why their heights are checked below as a range and not as exact
    // starting points.
    EXPECT_EQ(3u, ScreenManager::mCurrentTransitionPhase);

    // Arriving: the buttons were put a screen below their places; each rises,
    // the top one first, and none goes past its place.
    RecordingScreen* settings = mLoader.mMade[1];
    bool topMovedFirst = false;
    previous = heights(settings);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(previous[size_t(i)], place(i).y) << i;
        EXPECT_LE(previous[size_t(i)], place(i).y + H) << i;
    }
    while (ScreenManager::isTransitioning() && updates < 100) {
        ScreenManager::update(dt);
        ++updates;
        std::vector<float> const now = heights(settings);
        for (int i = 0; i < 3; ++i) {
            EXPECT_LE(now[size_t(i)], previous[size_t(i)] + 0.001f) << "update " << updates;
            EXPECT_GE(now[size_t(i)], place(i).y - 0.05f) << "update " << updates;
        }
        // Needs one update in which the top button has risen by more than a pixel, below 200 + 720
        // - 1 = 919, while the bottom one is still at its start of 520 + 720 = 1240. That proves
        // the order and not only the result.
        if (now[0] < place(0).y + H - 1.0f && now[2] > place(2).y + H - 0.05f)
            topMovedFirst = true;
        previous = now;
    }
    EXPECT_TRUE(topMovedFirst);
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_EQ(4u, ScreenManager::mCurrentTransitionPhase);
    std::vector<float> const settled = heights(settings);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(place(i).y, settled[size_t(i)], 0.05f) << i;
        EXPECT_FLOAT_EQ(640.0f, settings->getWidgetManager()->getWidget(i)->getWorldPosition().x) << i;
    }
    // The end of the transition must leave the new screen alive; only the menu was to be
    // destroyed.
    EXPECT_FALSE(mSettingsGone);
}

// ---- pixels ----

class Transition_Widget_SlidePixelTest : public TestSupport::PixelTest {
};

// The target is cleared to white first, so anything the slide painted over the screen at the cover
// would show as another colour at one of the three points: near two opposite corners and in the
// middle.
TEST_F(Transition_Widget_SlidePixelTest, AtTheCover_DrawsNoCoverOfItsOwn)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Transition_Widget_Slide slide;
    slide.setup(1.0f);
    slide.update(0.5f);
    ASSERT_TRUE(slide.mCovered);
    slide.draw();
    for (Vector2 const& point : {Vector2(1.0f, 1.0f), Vector2(640.0f, 360.0f), Vector2(1278.0f, 718.0f)}) {
        TestSupport::GLContext::Pixel const pixel = screenPixel(point);
        EXPECT_TRUE(isColour(pixel, Color::White)) << describe(pixel);
    }
}

} // namespace
