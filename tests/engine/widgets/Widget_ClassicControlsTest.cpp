/*
 * Checks the two-finger control widget that turns a finger's side of the centre into a direction
 * of -1, 0 or 1 and a second finger into a pinch amount. Tests queue finger input, and step runs
 * one update and returns its single report: floatValue1 is the direction, floatValue2 the pinch.
 * The first finger is the main one and steers; when it lifts, the second takes over. The last test
 * also runs the canvas widget, as both share the two-finger limit.
 */
#include "engine/widgets/Widget_ClassicControls.h"

#include "engine/widgets/Widget_Canvas.h"
#include "support/GestureFixture.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrin::FingerInfo;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_ClassicControls;
using Tavrin::WidgetOrientation;

namespace {

class ClassicControlsTest : public TestSupport::GestureFixture {
protected:
    ClassicControlsTest()
    {
        // The box spans 340..940 by 60..660. Being square, it stays the same when a landscape
        // orientation swaps its sides, so the direction table can use one set of positions.
        controls = new Widget_ClassicControls(9, Vector2(640, 360), Vector2(600, 600));
        manager.addWidget(controls, 0);
    }

    Widget::WidgetActionRet step()
    {
        std::vector<TestSupport::ReportLog::Event> events = frame();
        // Exactly one report is expected per update, finger or not. A wrong count fails here, and
        // the fallback below avoids reading from an empty list.
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? Widget::WidgetActionRet() : events.back().ret;
    }

    Widget_ClassicControls* controls;
};

TEST_F(ClassicControlsTest, IsNotCustomizableAndReportsZeroWithoutAFinger)
{
    EXPECT_FALSE(controls->isCustomizable());
    for (int i = 0; i < 2; ++i) {
        Widget::WidgetActionRet const ret = step();
        EXPECT_EQ(ret.floatValue1, 0.0f);
        EXPECT_EQ(ret.floatValue2, 0.0f);
    }
    EXPECT_EQ(controls->getMainFingerPos(), Vector2(0, 0));
}

TEST_F(ClassicControlsTest, DirectionFollowsTheSideOfTheCentreAlongTheOrientationsAxis)
{
    struct Row {
        WidgetOrientation orientation;
        Vector2 finger;
        float direction;
    };
    // Portrait compares x with 640 and landscape compares y with 360; the DOWN variants flip the
    // sign. The last row shows the axis at work: x = 900 is far to the right, but y = 300 is below
    // 360, so the result is -1.
    std::vector<Row> const rows = {
        {Tavrin::WO_PORTRAIT_DOWN, Vector2(700, 360), -1}, {Tavrin::WO_PORTRAIT_DOWN, Vector2(600, 360), 1},
        {Tavrin::WO_PORTRAIT_UP, Vector2(700, 360), 1},    {Tavrin::WO_PORTRAIT_UP, Vector2(600, 360), -1},
        {Tavrin::WO_PORTRAIT_UP, Vector2(640, 500), -1}, // on the centre line counts as not right of it
        {Tavrin::WO_LANDSCAPE_DOWN, Vector2(640, 400), -1}, {Tavrin::WO_LANDSCAPE_DOWN, Vector2(640, 300), 1},
        {Tavrin::WO_LANDSCAPE_UP, Vector2(640, 400), 1},   {Tavrin::WO_LANDSCAPE_UP, Vector2(900, 300), -1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.orientation << " at " << row.finger.x << "," << row.finger.y);
        controls->setOrientation(row.orientation);
        down(1, row.finger.x, row.finger.y);
        EXPECT_EQ(step().floatValue1, row.direction);
        EXPECT_EQ(controls->getMainFingerPos(), row.finger);
        // Lifting brings the direction back to 0 and leaves no finger held when the next row
        // changes the orientation.
        up(1);
        EXPECT_EQ(step().floatValue1, 0.0f);
    }
}

TEST_F(ClassicControlsTest, SecondFingerReportsThePinchAndTakesOverWhenTheMainLifts)
{
    down(1, 500, 360);
    down(2, 600, 360);
    // A finger's arrival isn't a pinch, even though there was no distance before it.
    EXPECT_EQ(step().floatValue2, 0.0f);
    // The distance goes from 100 to 150, so this update reports 50 and the next, without movement,
    // 0.
    move(2, 650, 360);
    Widget::WidgetActionRet ret = step();
    EXPECT_EQ(ret.floatValue1, -1.0f);
    EXPECT_EQ(ret.floatValue2, 50.0f);
    EXPECT_EQ(step().floatValue2, 0.0f);
    up(1);
    ret = step();
    EXPECT_EQ(ret.floatValue1, 1.0f); // the second finger, right of the centre, now steers
    EXPECT_EQ(ret.floatValue2, 0.0f);
    EXPECT_EQ(controls->getMainFingerPos(), Vector2(650, 360));
}

TEST_F(ClassicControlsTest, FingerLeavingTheBoxIsLetGo)
{
    down(1, 500, 360);
    step();
    // The left edge is at 340, so x = 100 is well outside.
    move(1, 100, 360);
    // Drops the event logged when the finger was accepted, so the release is the single entry left
    // to check.
    log.focus.clear();
    EXPECT_EQ(step().floatValue1, 0.0f);
    ASSERT_EQ(log.focus.size(), 1u);
    EXPECT_EQ(log.focus[0].second, Tavrin::FE_RELEASED_LEFT);
}

TEST_F(ClassicControlsTest, OddFingerCallsLeaveItsFingersAlone)
{
    FingerInfo a, b;
    controls->releaseFingerUp(1, &a); // release without a press
    // Unlike the canvas, this widget agrees to let go of a finger it doesn't hold.
    EXPECT_TRUE(controls->releaseFingerLeft(1, &a));
    EXPECT_FALSE(controls->acceptNewFingerDown(1, nullptr));
    EXPECT_TRUE(controls->acceptNewFingerDown(1, &a));
    EXPECT_TRUE(controls->acceptNewFingerDown(1, &a)); // the same record twice keeps one place
    EXPECT_EQ(controls->getSecondFinger(), nullptr);
    // A loss notice for a finger that was never accepted must not disturb the one held.
    controls->notifyFingerLost(2, &b);
    EXPECT_EQ(controls->getMainFinger(), &a);
    // The widget keeps a pointer to the caller's record, so it is dropped before the local goes
    // out of scope.
    controls->reset();
    EXPECT_EQ(controls->getMainFinger(), nullptr);
}

// Both two-finger widgets hold at most two fingers.
TEST_F(ClassicControlsTest, ThirdFingerIsDeclinedByBothTwoFingerWidgets)
{
    for (bool canvas : {false, true}) {
        SCOPED_TRACE(canvas);
        // Removes the fixture's own widget as well, so the controls member must not be used from
        // here on.
        manager.clearAndDestroyAllWidgets();
        // The two branches have different pointer types; casting one to the base gives the
        // conditional a common type.
        Widget* widget = canvas ? static_cast<Widget*>(new Tavrin::Widget_Canvas(1, Vector2(640, 360), Vector2(600, 600)))
                                : new Widget_ClassicControls(1, Vector2(640, 360), Vector2(600, 600));
        manager.addWidget(widget, 0);
        // The fingers land at x = 601, 602 and 603, inside either widget, so the third is turned
        // away by the limit alone.
        for (int id = 1; id <= 3; ++id)
            down(id, 600.0f + id, 360);
        frame();
        EXPECT_EQ(manager.getFinger(1)->focusWidget, widget);
        EXPECT_EQ(manager.getFinger(2)->focusWidget, widget);
        EXPECT_EQ(manager.getFinger(3)->focusWidget, nullptr);
        for (int id = 1; id <= 3; ++id)
            up(id);
    }
}

} // namespace
