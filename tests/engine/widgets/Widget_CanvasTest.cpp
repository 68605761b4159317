/*
 * Drives a canvas widget with simulated fingers and checks the gesture reports it sends. Tests
 * queue presses, moves and lifts through the fixture, then run one update with step or frame,
 * which passes them to the canvas and gathers its reports; text turns the last one into a short
 * string to compare. The first number is the kind: 1 down, 2 drag, 3 tap, 4 lift without a tap, 5
 * pinch. The canvas holds two fingers in ordered slots, and the second moves up when the first is
 * lifted. Other tests call the canvas directly or destroy it from inside a callback.
 */
#include "engine/widgets/Widget_Canvas.h"

#include "support/GestureFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using Tavrin::FingerInfo;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_Canvas;
using TestSupport::ReportLog;

namespace {

// One report as "kind id x y", or "-" for an update without one.
std::string text(std::vector<ReportLog::Event> const& events)
{
    if (events.empty())
        return "-";
    // When an update sends several reports, the last one is what gets compared.
    Widget::WidgetActionRet const& r = events.back().ret;
    char line[96];
    // %g drops trailing zeros, so whole coordinates read "100" and can be matched as plain text.
    std::snprintf(line, sizeof(line), "%i %i %g %g", r.intValue1, r.intValue2, r.floatValue1, r.floatValue2);
    return line;
}

class CanvasTest : public TestSupport::GestureFixture {
protected:
    CanvasTest()
    {
        // Centred at (640, 360) with size 1280 x 720, so it covers 0..1280 by 0..720 and the
        // fingers below land on it unless a test shrinks it. The tests that destroy it do so
        // through the manager.
        canvas = new Widget_Canvas(6, Vector2(640, 360), Vector2(1280, 720));
        manager.addWidget(canvas, 5);
    }

    std::string step(float dt = 1.0f / 60.0f) { return text(frame(dt)); }

    // Dangles once a handler has destroyed the widget; those tests ask the manager by id instead.
    Widget_Canvas* canvas;
};

TEST_F(CanvasTest, SingleFingerGestures)
{
    struct Row {
        char const* name;
        Vector2 end;   // where the finger is lifted, after one move
        int heldFor;   // updates between the move and the lift
        float dt;
        std::string last;
    };
    // A tap needs the finger to end less than ten pixels from where it went down, measured in a
    // straight line: (6, 7) is about 9.2 away and still taps, though its parts add up to 13. It
    // also has to be short. The last row doesn't move at all but spans six updates of 0.1 s,
    // against about 0.08 s in total for the others.
    std::vector<Row> const rows = {
        {"still", Vector2(100, 100), 2, 1.0f / 60, "3 1 100 100"},
        {"nine pixels", Vector2(109, 100), 2, 1.0f / 60, "3 1 109 100"},
        {"ten pixels", Vector2(110, 100), 2, 1.0f / 60, "4 1 110 100"},
        {"diagonal under ten", Vector2(106, 107), 2, 1.0f / 60, "3 1 106 107"},
        {"held past the tap duration", Vector2(100, 100), 3, 0.1f, "4 1 100 100"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        down(1, 100, 100);
        EXPECT_EQ(step(row.dt), "1 1 100 100");
        move(1, row.end.x, row.end.y);
        // A drag carries the movement since the previous update, not a position, and is sent even
        // when that is zero.
        EXPECT_EQ(step(row.dt), "2 1 " + std::to_string(int(row.end.x - 100)) + " "
                                    + std::to_string(int(row.end.y - 100)));
        for (int i = 0; i < row.heldFor; ++i)
            EXPECT_EQ(step(row.dt), "2 1 0 0");
        up(1);
        EXPECT_EQ(step(row.dt), row.last);
        // Nothing may linger after the lift, or the next row would start with a finger still held.
        EXPECT_EQ(step(row.dt), "-");
    }
}

TEST_F(CanvasTest, QuickTapBetweenUpdatesReportsOnlyTheTap)
{
    down(3, 400, 200);
    up(3);
    // The press and the lift arrive in the same update, so the tap report stands in for both.
    EXPECT_EQ(step(), "3 3 400 200");
    EXPECT_EQ(step(), "-");
}

TEST_F(CanvasTest, TwoFingersPinchAndLiftingTheFirstPromotesTheSecond)
{
    down(1, 100, 100);
    step();
    down(2, 200, 100);
    // The report has the first finger's id but the second finger's position.
    EXPECT_EQ(step(), "1 1 200 100"); // the second finger's down
    EXPECT_EQ(step(), "5 1 0 0");     // pinch, not drag, from now on
    move(2, 230, 100);
    // The gap grows from 100 to 130, hence 30. Comparing six characters leaves the last value of
    // the report unchecked.
    EXPECT_EQ(text(frame()).substr(0, 6), "5 1 30");
    // Both fingers shift left by 5, so the gap stays 130 and the pinch reports 0.
    move(1, 95, 100);
    move(2, 225, 100);
    EXPECT_EQ(text(frame()).substr(0, 6), "5 1 0 ");
    // The first finger stayed near its own touch-down: a tap, sent with the
    // promoted finger's id.
    up(1);
    EXPECT_EQ(step(), "3 2 95 100");
    EXPECT_EQ(step(), "2 2 0 0");
    up(2);
    // The promoted finger keeps its own touch-down: it went from 200 to 225, too far for a tap.
    EXPECT_EQ(step(), "4 2 225 100");
}

TEST_F(CanvasTest, LiftingAMovedFirstFingerOfTwoReportsNoRelease)
{
    down(1, 100, 100);
    down(2, 500, 100);
    step();
    // Fifty pixels rule out a tap for the first finger, so lifting it has nothing to send.
    move(1, 150, 100);
    step();
    up(1);
    EXPECT_EQ(step(), "2 2 0 0"); // the promoted finger drags; no release of the first
    // The second slot is free again: one more finger is taken, the next declined.
    down(3, 300, 100);
    down(4, 400, 100);
    frame();
    EXPECT_EQ(manager.getFinger(3)->focusWidget, canvas);
    EXPECT_EQ(manager.getFinger(4)->focusWidget, nullptr);
}

TEST_F(CanvasTest, ThirdFingerIsDeclined)
{
    down(1, 10, 10);
    down(2, 20, 20);
    // Inside the canvas like the others, so it is refused for want of a slot and not for its
    // position.
    down(3, 30, 30);
    frame();
    EXPECT_EQ(manager.getFinger(1)->focusWidget, canvas);
    EXPECT_EQ(manager.getFinger(2)->focusWidget, canvas);
    EXPECT_EQ(manager.getFinger(3)->focusWidget, nullptr);
}

TEST_F(CanvasTest, FingerSlidingOnDragsButNeverTaps)
{
    canvas->setBaseSize(Vector2(100, 100)); // 590..690 x 310..410
    // Pressed outside the shrunken canvas, so it can only get in by sliding.
    down(1, 100, 100);
    step();
    move(1, 600, 320);
    EXPECT_EQ(step(), "-"); // taken, without a down report
    EXPECT_EQ(manager.getFinger(1)->focusWidget, canvas);
    move(1, 602, 320);
    EXPECT_EQ(step(), "2 1 2 0");
    up(1);
    // It moved just 2 pixels since entering and would pass as a tap by distance; having slid on is
    // what rules that out.
    EXPECT_EQ(step(), "4 1 602 320");
    // Lifted where it slid on, still no tap.
    down(3, 100, 100);
    step();
    move(3, 600, 320);
    step();
    up(3);
    EXPECT_EQ(step(), "4 3 600 320");

    // With entering switched off, the same slide leaves the finger without a focus widget.
    canvas->setAcceptEnteringFingers(false);
    down(2, 100, 100);
    step();
    move(2, 600, 320);
    frame();
    EXPECT_EQ(manager.getFinger(2)->focusWidget, nullptr);
}

TEST_F(CanvasTest, OddFingerCallsLeaveItsFingersAlone)
{
    // These calls go straight to the canvas, past the manager, to reach orders that normal input
    // wouldn't produce.
    FingerInfo a;
    a.curPos = Vector2(1, 2);
    // No finger is held and the empty slots read id 0: a release of finger 0
    // must not be taken for one.
    EXPECT_FALSE(canvas->releaseFingerLeft(0, &a));
    canvas->releaseFingerUp(0, &a);
    EXPECT_FALSE(canvas->releaseFingerMoved(0, &a));
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(canvas->update(0.0f, ret));

    EXPECT_FALSE(canvas->acceptNewFingerDown(4, nullptr));
    EXPECT_TRUE(canvas->acceptNewFingerDown(4, &a));
    EXPECT_TRUE(canvas->acceptNewFingerDown(4, &a)); // the same finger twice keeps one slot
    canvas->reset();
    EXPECT_FALSE(canvas->releaseFingerLeft(4, &a)) << "reset drops the finger";
    // Both slots are free after the reset.
    FingerInfo b;
    FingerInfo c;
    EXPECT_TRUE(canvas->acceptNewFingerDown(5, &b));
    EXPECT_TRUE(canvas->acceptNewFingerDown(6, &c));
    EXPECT_FALSE(canvas->acceptNewFingerDown(7, &a));
}

TEST_F(CanvasTest, HandlerDestroyingTheCanvasOnItsTapLeavesTheRestRunning)
{
    log.onEvent = [this](int, Widget::WidgetActionRet const& ret, Widget* widget) {
        // Destroys the widget from within its own report, while a second finger is still held by
        // it.
        if (ret.intValue1 == Widget_Canvas::EVENT_TAP)
            manager.removeAndDestroyWidget(widget);
    };
    down(1, 100, 100);
    step();
    down(2, 300, 300);
    step();
    up(1);
    // The report is logged although its handler removed the sender.
    EXPECT_EQ(step(), "3 2 100 100");
    EXPECT_EQ(manager.getWidget(6), nullptr);
    // The remaining finger is still down but has lost its widget, so its move and lift must pass
    // without a report.
    move(2, 310, 300);
    EXPECT_EQ(step(), "-");
    up(2);
    EXPECT_EQ(step(), "-");
}

TEST_F(CanvasTest, HandlerDestroyingTheCanvasWhenItTakesAFingerIsSafe)
{
    log.onFocus = [this](Widget* widget, Tavrin::FocusEvent event) {
        // Here the canvas goes away while the press is still being handed over, before it has
        // reported anything.
        if (event == Tavrin::FE_ACCEPTED_DOWN)
            manager.removeAndDestroyWidget(widget);
    };
    down(1, 100, 100);
    EXPECT_EQ(step(), "-");
    // The finger must not be left pointing at the destroyed widget.
    EXPECT_EQ(manager.getFinger(1)->focusWidget, nullptr);
    up(1);
    EXPECT_EQ(step(), "-");
}

} // namespace

TEST_F(CanvasTest, HeldFingersAreReadableInTheirSlotsUntilLifted)
{
    EXPECT_EQ(canvas->getFirstFinger(), nullptr);
    down(1, 100, 100);
    down(2, 300, 200);
    frame();
    ASSERT_NE(canvas->getFirstFinger(), nullptr);
    ASSERT_NE(canvas->getSecondFinger(), nullptr);
    EXPECT_EQ(canvas->getFirstFinger()->curPos, Vector2(100, 100));
    EXPECT_EQ(canvas->getSecondFinger()->curPos, Vector2(300, 200));
    up(1);
    frame();
    // Finger 2 has moved into the first slot, so a slot doesn't identify a finger. The getters are
    // asked again after each update for that reason.
    ASSERT_NE(canvas->getFirstFinger(), nullptr);
    EXPECT_EQ(canvas->getFirstFinger()->curPos, Vector2(300, 200));
    EXPECT_EQ(canvas->getSecondFinger(), nullptr);
    up(2);
    frame();
    EXPECT_EQ(canvas->getFirstFinger(), nullptr);
}
