/*
 * Drives a scrollable area with one scripted finger, in most cases through a WidgetManager, and
 * checks the offset, speed, bounds, dolly timer and focus events that come out. ScrollTest builds
 * the area and its content, and its helpers pass a touch to the manager and run an update. The
 * content takes up an offset one update after the area has reached it, so several tests repeat a
 * move or an update before they read a position. A positive offset moves the content towards
 * larger y, while relative positions run the other way, from -1 at offset 100 to 1 at -100.
 */
#include "engine/widgets/Widget_ScrollableGroup.h"

#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Group.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Tavrin::FingerInfo;
using Tavrin::FocusEvent;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_Group;
using Tavrin::Widget_ScrollableGroup;
using Tavrin::WidgetManager;

namespace {

// A power of two, so the step is exact in float and so are speeds measured with it: 10 pixels /
// 0.03125 s is 320 pixels per second without rounding.
float const kStep = 0.03125f; // one frame at 32 frames a second
float const kNaN = std::numeric_limits<float>::quiet_NaN();
float const kInf = std::numeric_limits<float>::infinity();

// Takes a finger that goes down and reports once when it goes up on it.
class TapButton : public Widget {
public:
    TapButton(int id, Vector2 position)
        : Widget(id, Tavrin::WT_PUSH_BUTTON, position, Vector2(100, 50), Tavrin::WO_PORTRAIT_UP, 0)
    {
    }
    bool acceptNewFingerDown(int, FingerInfo*) override { return true; }
    // Returning false keeps the finger, so a moving finger is not given up by the button itself.
    // In the drag test it is the area that takes the finger away, and the button then logs LOST.
    bool releaseFingerMoved(int, FingerInfo*) override { return false; }
    bool releaseFingerStayed(int, FingerInfo*) override { return false; }
    void releaseFingerUp(int, FingerInfo*) override { mPressed = true; }
    // Reading the flag clears it, so one press gives one true return, which the manager passes on
    // as "event 14" in the tap test.
    bool update(float, WidgetActionRet&) override
    {
        bool const pressed = mPressed;
        mPressed = false;
        return pressed;
    }
    bool mPressed = false;
};

// Puts reports and focus changes into one list, so a test can check their order against each
// other, such as RELEASED_UP before the event it leads to.
class LogHandler : public Tavrin::WidgetManagerEventHandler {
public:
    void handleEvent(int widgetId, Widget::WidgetActionRet const&, Widget*) override
    {
        mLog.push_back("event " + std::to_string(widgetId));
    }
    void handleFocus(Widget* widget, FocusEvent event) override
    {
        // The event's value is the index, so the names have to stand in the order of the
        // FocusEvent values.
        static char const* const names[] = {"ACCEPTED_DOWN",   "ACCEPTED_ENTERED", "RELEASED_LEFT", "RELEASED_MOVED",
                                            "RELEASED_STAYED", "RELEASED_UP",      "LOST"};
        mLog.push_back(std::string(widget->mName) + " " + names[event]);
    }
    std::vector<std::string> mLog;
};

// An area of 400 x 400 centred at (200, 300), its bounds (0, 100) to
// (400, 500), over a content group 400 wide and 600 tall with the same
// centre: it scrolls vertically between -100 and 100. Content members 11,
// 12 and 13 sit at heights 250, 550 and 30.
class ScrollTest : public ::testing::Test {
protected:
    ScrollTest()
    {
        manager.addWidget(content, 10);
        manager.addWidget(area, 0);
        for (Widget* member : {member250, member550, member30}) {
            manager.addWidget(member, 10);
            content->addWidget(member);
        }
        area->setGroup(content);
    }

    // The widget lies on the content's vertical centre line, x = 200, so centring it asks for no
    // sideways movement; y is its height before any scrolling.
    static Widget* plain(int id, float y)
    {
        return new Widget(id, Tavrin::WT_CANVAS, Vector2(200, y), Vector2(10, 10), Tavrin::WO_PORTRAIT_UP, 0);
    }

    void update(float dt = kStep) { manager.update(dt); }
    void down(float y, float x = 200)
    {
        manager.touchDown(0, Vector2(x, y));
        update();
    }
    void moveTo(float y, float x = 200)
    {
        manager.touchMoved(0, Vector2(x, y), Vector2());
        update();
    }
    // Runs no update, unlike down and moveTo, so the caller picks the time step that follows the
    // release.
    void up()
    {
        manager.touchUp(0, Vector2());
    }
    // Down at y and a first small move, which the area takes over without
    // scrolling.
    void grab(float y, float x = 200, float dy = 1)
    {
        down(y, x);
        moveTo(y + dy, x);
        // The finger's place after this small move is where scrolling counts from: after grab(200)
        // it is at 201, so moveTo(211) scrolls by 10, not 11. A failed ASSERT leaves this helper
        // but not the test that called it.
        ASSERT_EQ(area->getHeldFinger(), manager.getFinger(0));
    }

    // Declared before the manager, which keeps company with its address from construction on, so
    // the handler is built first and destroyed after it.
    LogHandler handler;
    WidgetManager manager{&handler, Vector2(1280, 720)};
    // The constructor hands these widgets to the manager and the fixture deletes none of them.
    // After removeAndDestroyWidget the matching pointer here dangles and must not be used again.
    Widget_Group* content = new Widget_Group(1, Vector2(200, 300), Vector2(400, 600));
    Widget_ScrollableGroup* area = new Widget_ScrollableGroup(2, Vector2(200, 300), Vector2(400, 400));
    Widget* member250 = plain(11, 250);
    Widget* member550 = plain(12, 550);
    Widget* member30 = plain(13, 30);
};

// The bounds are half of what the content has beyond the area: (600 - 400) / 2 = 100 vertically
// and (400 - 400) / 2 = 0 horizontally. An id of -1 stands for no held finger and a timer of -1
// for no running dolly.
TEST_F(ScrollTest, Defaults)
{
    EXPECT_EQ(area->getWidgetType(), Tavrin::WT_SCROLLABLE_GROUP);
    EXPECT_EQ(area->getHeldFingerId(), -1);
    EXPECT_EQ(area->getHomePosition(), Vector2(200, 300));
    EXPECT_FLOAT_EQ(area->getDamping(), 0.9f);
    EXPECT_EQ(area->getDirectionMask(), Vector2(1, 1));
    EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f);
    EXPECT_EQ(area->getOverscrollLimit(), 200);
    EXPECT_EQ(area->getContentSize(), Vector2(400, 600));
    EXPECT_EQ(area->getUpperBound(), Vector2(0, 100));
    EXPECT_EQ(area->getLowerBound(), Vector2(0, -100));
}

// These widgets live on the stack and are not given to a manager, which would otherwise destroy
// them too. The content is declared before the area, so it outlives the area that points to it.
TEST(Widget_ScrollableGroup, SetGroup_BoundsFromDrawnSizes)
{
    struct Row {
        Vector2 contentSize;
        Vector2 contentScale;
        Vector2 areaSize;
        Vector2 upper;
    };
    // Size times scale counts: 300 scaled by 2 is 600, and (600 - 400) / 2 = 100. Content smaller
    // than the area, such as 600 scaled by 0.5, gives 0 and not a negative range. An axis with a
    // size that is not finite gets no range either.
    std::vector<Row> const rows = {
        {{600, 600}, {1, 1}, {400, 400}, {100, 100}},
        {{300, 300}, {2, 2}, {400, 400}, {100, 100}},
        {{600, 600}, {0.5f, 0.5f}, {400, 400}, {0, 0}},
        {{100, 900}, {1, 1}, {400, 400}, {0, 250}},
        {{0, 0}, {1, 1}, {0, 0}, {0, 0}},
        {{600, 600}, {1, 1}, {0, 0}, {300, 300}},
        // Mirrored sizes count by their length.
        {{600, 600}, {-1, -1}, {-400, -400}, {100, 100}},
        {{kNaN, kInf}, {1, 1}, {400, 400}, {0, 0}},
    };
    for (Row const& row : rows) {
        Widget_Group content(1, Vector2(), row.contentSize);
        content.setLocalScale(row.contentScale);
        Widget_ScrollableGroup area(2, Vector2(), row.areaSize);
        area.setGroup(&content);
        EXPECT_EQ(area.getUpperBound(), row.upper) << row.contentSize.x << " x " << row.contentSize.y;
        EXPECT_EQ(area.getLowerBound(), -row.upper) << row.contentSize.x << " x " << row.contentSize.y;
    }
    Widget_ScrollableGroup area(2, Vector2(), Vector2(400, 400));
    area.setGroup(nullptr);
    EXPECT_EQ(area.getUpperBound(), Vector2(0, 0));
}

TEST_F(ScrollTest, Drag_MovesContentAndMaskLocksAnAxis)
{
    struct Row {
        Vector2 mask;
        Vector2 offset;
    };
    std::vector<Row> const rows = {{{1, 1}, {60, 60}}, {{0, 1}, {0, 60}}, {{1, 0}, {60, 0}}};
    // At 600 x 600 this content has a range of 100 on both axes. The fixture's own content is as
    // wide as the area and could not show a sideways scroll being locked.
    Widget_Group* wide = new Widget_Group(3, Vector2(200, 300), Vector2(600, 600));
    manager.addWidget(wide, 10);
    area->setGroup(wide);
    for (Row const& row : rows) {
        area->snapTo(Vector2(0, 0));
        area->setDirectionMask(row.mask);
        grab(200, 150);
        moveTo(261, 210);
        EXPECT_EQ(area->getOffset(), row.offset) << row.mask.x << " " << row.mask.y;
        moveTo(261, 210);
        // The content is placed at the offset the update started with.
        EXPECT_EQ(wide->mLocalPosition, Vector2(200, 300) + row.offset);
        up();
    }
}

TEST_F(ScrollTest, DragPastABound_HalfSpeedUpToTheLimit)
{
    struct Row {
        float past; // finger distance beyond the bound in one move; the sign picks the bound
        float offset;
    };
    // Beyond the bound at 100 the finger counts half: 50 past it gives 100 + 25 = 125, and 200
    // past it gives 200. One pixel more, 201, exceeds the overscroll limit of 200 and the offset
    // stays at the bound.
    std::vector<Row> const rows = {{50, 125}, {200, 200}, {201, 100}, {-50, -125}, {-200, -200}, {-201, -100}};
    for (Row const& row : rows) {
        area->snapTo(Vector2(0, 0));
        float const sign = row.past > 0 ? 1.0f : -1.0f;
        // Leaves room for the whole drag inside the area: the longest one ends at 110 + 101 + 201
        // = 412, or 490 - 101 - 201 = 188, both between 100 and 500. Otherwise the finger would
        // leave and be let go.
        float const start = row.past > 0 ? 110.0f : 490.0f;
        grab(start, 200, sign);
        moveTo(start + sign * 101);
        ASSERT_FLOAT_EQ(area->getOffset().y, sign * 100) << row.past;
        moveTo(start + sign * 101 + row.past);
        EXPECT_FLOAT_EQ(area->getOffset().y, row.offset) << row.past;
        up();
        // Lets the release run its course, so no leftover speed or overscroll reaches the next
        // row.
        for (int i = 0; i < 40; ++i)
            update();
    }
}

// The gap beyond the bound goes 25, 12.5, 6.25, 3.125 and then straight to 0 instead of 1.5625, so
// the content comes to rest in a few updates. The variable placed holds the previous offset
// because the content follows one update behind.
TEST_F(ScrollTest, Release_SpringsBackHalvingTheGapThenSnaps)
{
    grab(110);
    moveTo(211);
    moveTo(261);
    ASSERT_FLOAT_EQ(area->getOffset().y, 125);
    // A still finger before the lift leaves no speed to coast with.
    update();
    EXPECT_EQ(area->getVelocity(), Vector2(0, 0));
    up();
    std::vector<float> const expected = {112.5f, 106.25f, 103.125f, 100.0f, 100.0f};
    float placed = 125;
    for (float offset : expected) {
        update();
        EXPECT_FLOAT_EQ(area->getOffset().y, offset);
        EXPECT_FLOAT_EQ(content->mLocalPosition.y, 300 + placed);
        placed = offset;
    }
}

// Damping comes before the movement: 320 * 0.9 = 288, and 288 / 32 moves the content by 9, from 20
// to 29. The second update is twice as long but still damps once, to 259.2, and only the distance
// grows with the time, by 259.2 / 16.
TEST_F(ScrollTest, Release_CoastsWithDampingOncePerUpdate)
{
    grab(200);
    moveTo(211);
    moveTo(221);
    ASSERT_FLOAT_EQ(area->getOffset().y, 20);
    EXPECT_FLOAT_EQ(area->getVelocity().y, 320.0f); // 10 pixels in a 1/32 s frame
    up();
    update();
    EXPECT_FLOAT_EQ(area->getVelocity().y, 288.0f);
    EXPECT_FLOAT_EQ(area->getOffset().y, 29.0f);
    update(kStep * 2);
    EXPECT_FLOAT_EQ(area->getVelocity().y, 259.2f);
    EXPECT_FLOAT_EQ(area->getOffset().y, 29.0f + 259.2f / 16);
}

// The tap stays with the button because the finger never moves. In the drag, the move to 310 hands
// the finger over and scrolls nothing, so the offset is 340 - 310 = 30. The button hears LOST
// before the area accepts, and its releaseFingerUp is not called, so no "event 14" follows.
TEST_F(ScrollTest, TapOnAContentButton_ReachesIt_DragFromIt_ScrollsInstead)
{
    TapButton* button = new TapButton(14, Vector2(200, 300));
    manager.addWidget(button, 5);
    content->addWidget(button);

    down(300);
    up();
    update();
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"14 ACCEPTED_DOWN", "14 RELEASED_UP", "event 14"}));
    EXPECT_EQ(area->getOffset(), Vector2(0, 0));

    handler.mLog.clear();
    down(300);
    moveTo(310);
    moveTo(340);
    EXPECT_FLOAT_EQ(area->getOffset().y, 30);
    up();
    update();
    EXPECT_EQ(handler.mLog,
              (std::vector<std::string>{"14 ACCEPTED_DOWN", "14 LOST", "2 ACCEPTED_ENTERED", "2 RELEASED_UP"}));
}

// The area ends at y = 500, so a move to 600 takes the finger out of it. Switching user touches
// off in the manager also has to clear the held finger, with its id back at -1.
TEST_F(ScrollTest, FingerLeavingOrDropped_IsLetGo)
{
    grab(200);
    moveTo(600);
    EXPECT_EQ(handler.mLog.back(), "2 RELEASED_LEFT");
    EXPECT_EQ(area->getHeldFinger(), nullptr);
    up();

    grab(200);
    manager.ReadyForUserTouches(false);
    EXPECT_EQ(area->getHeldFinger(), nullptr);
    EXPECT_EQ(area->getHeldFingerId(), -1);
}

// Uses down and moveTo directly because grab asserts that the area holds the finger.
TEST_F(ScrollTest, DisabledArea_TakesNoFinger)
{
    area->setEnabled(false);
    down(200);
    moveTo(210);
    moveTo(250);
    EXPECT_EQ(area->getHeldFinger(), nullptr);
    EXPECT_EQ(area->getOffset(), Vector2(0, 0));
}

TEST_F(ScrollTest, DollyToFromCurrentPosition_EasesAQuarterOfTheRange)
{
    area->dollyToFromCurrentPosition(Vector2(0, 0.5f), 0.125f);
    std::vector<float> const expected = {-50 * (0.5f - 0.5f * std::cos(3.14159265f * 0.25f)), -25.0f,
                                         -50 * (0.5f - 0.5f * std::cos(3.14159265f * 0.75f)), -50.0f};
    for (float offset : expected) {
        update();
        EXPECT_NEAR(area->getOffset().y, offset, 1e-4f);
    }
    EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f);
    update();
    EXPECT_FLOAT_EQ(content->mLocalPosition.y, 250.0f);
}

TEST_F(ScrollTest, DollyForms_StartAndEnd)
{
    struct Row {
        char const* name;
        std::function<void(Widget_ScrollableGroup&)> start;
        float from;
        float to;
    };
    // Every row starts from offset -50. Member 11 at 250 lies 50 short of the centre at 300, so
    // centring it takes offset 50; member 12 at 550 would need -250 and is held at the bound,
    // -100. An unknown id leaves the offset where it was.
    std::vector<Row> const rows = {
        {"relative from current", [](Widget_ScrollableGroup& a) { a.dollyToFromCurrentPosition(Vector2(0, 0.5f), 1); }, -50,
         -100},
        {"to relative", [](Widget_ScrollableGroup& a) { a.dollyTo(Vector2(0, -1), 1); }, -50, 100},
        {"relative to relative", [](Widget_ScrollableGroup& a) { a.dollyFromTo(Vector2(0, 1), Vector2(0, -1), 1); },
         -100, 100},
        {"to member", [](Widget_ScrollableGroup& a) { a.dollyTo(11, 1); }, -50, 50},
        {"member to member", [](Widget_ScrollableGroup& a) { a.dollyFromTo(11, 12, 1); }, 50, -100},
        {"to unknown member", [](Widget_ScrollableGroup& a) { a.dollyTo(99, 1); }, -50, -50},
    };
    for (Row const& row : rows) {
        area->snapTo(Vector2(0, 0.5f));
        row.start(*area);
        // A step of zero shows the dolly's starting offset without advancing it; the step of one
        // second after it covers the whole duration.
        update(0);
        EXPECT_FLOAT_EQ(area->getOffset().y, row.from) << row.name;
        update(1);
        EXPECT_FLOAT_EQ(area->getOffset().y, row.to) << row.name;
        EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f) << row.name;
    }
}

// The two updates in grab and the two moves make up the four steps of the dolly. The finger's way
// from 201 to 280 is dropped, not saved up, so the first move afterwards counts from 280: 250 -
// 280 = -30 takes the offset from 100 to 70.
TEST_F(ScrollTest, Dolly_IgnoresFingersUntilItEnds)
{
    area->dollyTo(Vector2(0, -1), 0.125f);
    grab(200);
    moveTo(250);
    moveTo(280);
    EXPECT_NEAR(area->getOffset().y, 100, 1e-4f);
    EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f);
    moveTo(250);
    EXPECT_NEAR(area->getOffset().y, 70, 1e-4f);
}

TEST_F(ScrollTest, SnapTo_CentresAMemberWithinTheBounds)
{
    struct Row {
        int id;
        float offset;
    };
    // Member 13 at 30 would need offset 270 and stops at 100. The order of rows matters: the
    // unknown id 99 keeps the offset of the row before it, which is 100.
    std::vector<Row> const rows = {{11, 50}, {12, -100}, {13, 100}, {99, 100}};
    for (Row const& row : rows) {
        area->snapTo(row.id);
        EXPECT_FLOAT_EQ(area->getOffset().y, row.offset) << row.id;
    }
    area->snapTo(11);
    update();
    EXPECT_FLOAT_EQ(member250->getWorldPosition().y, 300.0f);
}

TEST_F(ScrollTest, SnapTo_RelativePositions)
{
    struct Row {
        float relative;
        float offset;
    };
    // The offset is the relative position times -100. Values past either end, infinity included,
    // stop at the bound, as 3 does at -100, and one that is not a number counts as the centre.
    std::vector<Row> const rows = {{-1, 100}, {1, -100}, {0, 0}, {0.25f, -25}, {3, -100}, {kNaN, 0}, {-kInf, 100}};
    for (Row const& row : rows) {
        area->snapTo(Vector2(0.5f, row.relative));
        EXPECT_FLOAT_EQ(area->getOffset().y, row.offset) << row.relative;
        // The content is as wide as the area.
        EXPECT_FLOAT_EQ(area->getOffset().x, 0) << row.relative;
    }
}

// Movement that depends on time stops, but the rest goes on: a drag still scrolls by the finger's
// distance, here to 241 - 201 = 40, and a coasting speed is still damped from 320 to 288. A bad
// step must not reach the offset, speed or timer, where a single NaN would stay.
TEST_F(ScrollTest, UnusableTimeSteps_CountAsNone)
{
    for (float dt : {kNaN, -1.0f, kInf, -kInf}) {
        TestSupport::LogCapture log;
        area->snapTo(Vector2(0, 0));
        grab(200);
        moveTo(211);
        moveTo(221);
        ASSERT_FLOAT_EQ(area->getVelocity().y, 320.0f);
        // Held: the speed is not measured over no time.
        moveTo(231);
        manager.touchMoved(0, Vector2(200, 241), Vector2());
        update(dt);
        EXPECT_FLOAT_EQ(area->getVelocity().y, 320.0f) << dt;
        EXPECT_TRUE(log.contains("time step")) << dt;
        up();
        // Coasting: damped but not moved.
        update(dt);
        EXPECT_FLOAT_EQ(area->getVelocity().y, 288.0f) << dt;
        EXPECT_FLOAT_EQ(area->getOffset().y, 40.0f) << dt;
        // Dollying: the timer stands still and a real step finishes it.
        area->dollyTo(Vector2(0, 0), 0.125f);
        update(dt);
        EXPECT_FLOAT_EQ(area->getDollyTimer(), 0.0f) << dt;
        update(0.125f);
        EXPECT_FLOAT_EQ(area->getOffset().y, 0.0f) << dt;
        EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f) << dt;
    }
}

// A speed measured over this update would divide 10 pixels by zero seconds. The drag itself needs
// no time, so the offset still reaches 231 - 201 = 30.
TEST_F(ScrollTest, ZeroTimeStepWhileHeld_KeepsTheLastSpeed)
{
    grab(200);
    moveTo(211);
    moveTo(221);
    manager.touchMoved(0, Vector2(200, 231), Vector2());
    update(0);
    EXPECT_FLOAT_EQ(area->getVelocity().y, 320.0f);
    EXPECT_FLOAT_EQ(area->getOffset().y, 30.0f);
}

// A zero duration is a valid request to arrive at once and logs nothing. Negative values and NaN
// end the same way, at -100, but are logged.
TEST_F(ScrollTest, UnusableDollyDurations_EndAtTheFirstUpdate)
{
    struct Row {
        float duration;
        bool logged;
    };
    std::vector<Row> const rows = {{0, false}, {-1, true}, {kNaN, true}, {-kInf, true}};
    for (Row const& row : rows) {
        TestSupport::LogCapture log;
        area->snapTo(Vector2(0, 0));
        area->dollyTo(Vector2(0, 1), row.duration);
        update();
        EXPECT_FLOAT_EQ(area->getOffset().y, -100.0f) << row.duration;
        EXPECT_FLOAT_EQ(area->getDollyTimer(), -1.0f) << row.duration;
        EXPECT_EQ(log.contains("dolly"), row.logged) << row.duration;
    }
}

// A factor of 1 or more would keep the content coasting or speed it up, and a negative one would
// flip its direction. With 0.9 in their place the first update moves 288 / 32 = 9 pixels, and the
// whole coast adds up to at most about 9 / (1 - 0.9) = 90, short of the bound.
TEST_F(ScrollTest, DampingThatWouldNotSettle_FallsBackToTheDefault)
{
    for (float damping : {1.0f, 1.5f, -0.5f, kNaN}) {
        TestSupport::LogCapture log;
        area->snapTo(Vector2(0, 0));
        area->setDamping(damping);
        area->setVelocity(Vector2(0, 320));
        update();
        EXPECT_FLOAT_EQ(area->getVelocity().y, 288.0f) << damping;
        EXPECT_FLOAT_EQ(area->getOffset().y, 9.0f) << damping;
        update();
        // Two updates have run with the bad value, yet there is one line: the message does not
        // repeat with the updates.
        EXPECT_EQ(log.mLines.size(), 1u) << damping;
        // Settled within the bounds after a while.
        for (int i = 0; i < 2000; ++i)
            update();
        float const settled = area->getOffset().y;
        update();
        EXPECT_EQ(area->getOffset().y, settled) << damping;
        EXPECT_LE(settled, 100.0f) << damping;
        area->setDamping(0.9f);
        update();
    }
}

// The drag holds on to the area and not to the member, so it carries on: 240 - 201 = 39. The
// repeated move then places the remaining members, and member 12 goes from 550 to 589.
TEST_F(ScrollTest, ContentMemberDestroyedWhileDragging_DragGoesOn)
{
    grab(200);
    moveTo(220);
    manager.removeAndDestroyWidget(member250);
    moveTo(240);
    EXPECT_FLOAT_EQ(area->getOffset().y, 39.0f);
    EXPECT_EQ(content->getMembers().size(), 2u);
    moveTo(240);
    EXPECT_FLOAT_EQ(member550->mLocalPosition.y, 589.0f);
}

// The area has to forget the destroyed group, or the next update would reach through a dangling
// pointer. The drag still counts to 39, but with no content there is no coasting after the lift,
// and snapTo finds no member and changes nothing.
TEST_F(ScrollTest, ContentDestroyedWhileDragging_AreaIdles)
{
    grab(200);
    moveTo(220);
    manager.removeAndDestroyWidget(content);
    EXPECT_EQ(area->getGroup(), nullptr);
    moveTo(240);
    up();
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(area->update(kStep, ret));
    area->snapTo(11);
    EXPECT_FLOAT_EQ(area->getOffset().y, 39.0f);
}

// A group without members is still placed, at 300 + 49 = 349. Member 11 belongs to the fixture's
// other content group, so snapTo does not find it here and the offset stays.
TEST_F(ScrollTest, EmptyContent_MovesTheGroupAlone)
{
    Widget_Group* empty = new Widget_Group(3, Vector2(200, 300), Vector2(400, 600));
    manager.addWidget(empty, 10);
    area->setGroup(empty);
    grab(200);
    moveTo(250);
    moveTo(250);
    EXPECT_EQ(empty->mLocalPosition, Vector2(200, 349));
    area->snapTo(11);
    EXPECT_FLOAT_EQ(area->getOffset().y, 49.0f);
}

} // namespace
