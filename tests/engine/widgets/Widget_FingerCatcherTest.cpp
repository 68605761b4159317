/*
 * Tests a widget that keeps track of the fingers on it and reports at every update how many it
 * holds and how many it has lost. A press puts a finger among the caught ones; a lift, a move off
 * the widget or a drop by the manager puts its id in a queue of losses. That queue empties only as
 * the owner handles its entries, and the last position stays readable by id. Most tests send
 * fingers through the manager and look at the catcher from inside its report, as an owner would,
 * while one calls its finger methods directly with odd input.
 */
#include "engine/widgets/Widget_FingerCatcher.h"

#include "support/GestureFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using Tavrin::FingerInfo;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_FingerCatcher;

namespace {

// What the owning screen sees when it walks the catcher at a report.
struct Seen {
    // Taken from the report's first value, and the lost count from the second.
    int caught;
    int lost;
    // Runs parallel to positions: the same index is the same finger, in the order of the catcher's
    // own container.
    std::vector<int> counts;
    std::vector<Vector2> positions;
};

class FingerCatcherTest : public TestSupport::GestureFixture {
protected:
    FingerCatcherTest()
    {
        // Centred at (640, 360), this size covers x 0 to 1280 and y 0 to 720, so the ordinary
        // touches below land on it.
        catcher = new Widget_FingerCatcher(4, Vector2(640, 360), Vector2(1280, 720));
        manager.addWidget(catcher, 10);
        // Runs inside frame(), while the catcher is reporting, so the counts are those an owner
        // sees at that moment.
        log.onEvent = [this](int, Widget::WidgetActionRet const& ret, Widget*) {
            Seen s{ret.intValue1, ret.intValue2, {}, {}};
            for (auto const& entry : catcher->getCaughtFingers()) {
                s.counts.push_back(entry.second.updateCount);
                // Copies the position out, because the entry only points at a finger record that
                // changes with later moves.
                s.positions.push_back(entry.second.finger->curPos);
            }
            seen.push_back(s);
        };
    }

    Seen step()
    {
        // Emptied first so that exactly one report per frame can be checked. If none came, the -1
        // counts make the caller's comparisons fail too.
        seen.clear();
        frame();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? Seen{-1, -1, {}, {}} : seen.back();
    }

    // Not deleted by the fixture, and left dangling once a test has the manager destroy the
    // widget.
    Widget_FingerCatcher* catcher;
    std::vector<Seen> seen;
};

TEST_F(FingerCatcherTest, ReportsEveryUpdateWithBothCountsZeroWhenIdle)
{
    for (int i = 0; i < 3; ++i) {
        std::vector<TestSupport::ReportLog::Event> events = frame();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, 4);
        EXPECT_EQ(events[0].ret.intValue1, 0);
        EXPECT_EQ(events[0].ret.intValue2, 0);
    }
}

TEST_F(FingerCatcherTest, DownMoveMoveUp_CountsMovesThenQueuesTheReleasePoint)
{
    down(2, 100, 100);
    // The first report after a press shows 0, and the count rises by one with each later report
    // here.
    Seen s = step();
    EXPECT_EQ(s.caught, 1);
    EXPECT_EQ(s.counts, std::vector<int>{0});
    move(2, 110, 100);
    s = step();
    EXPECT_EQ(s.counts, std::vector<int>{1});
    EXPECT_EQ(s.positions[0], Vector2(110, 100));
    move(2, 130, 105);
    s = step();
    EXPECT_EQ(s.counts, std::vector<int>{2});
    up(2);
    s = step();
    EXPECT_EQ(s.caught, 0);
    EXPECT_EQ(s.lost, 1);
    EXPECT_EQ(catcher->getLostFingerPosition(2), Vector2(130, 105));
    // Unhandled losses stay queued.
    EXPECT_EQ(step().lost, 1);
    // Handling is the owner's duty: without this call the same loss would be counted in every
    // further report.
    catcher->lostFingerHandled(2);
    EXPECT_EQ(step().lost, 0);
}

TEST_F(FingerCatcherTest, StillFingerCountsStayReports)
{
    down(1, 50, 50);
    // No move is sent at all: the three reports see 0, 1 and 2.
    step();
    step();
    EXPECT_EQ(step().counts, std::vector<int>{2});
}

TEST_F(FingerCatcherTest, DownAndUpBetweenReportsIsSeenOnlyAsLost)
{
    // Both events fall before the next frame, so no report ever shows the finger as caught. An
    // owner that watches only the caught ones would miss the tap.
    down(3, 200, 300);
    up(3);
    Seen const s = step();
    EXPECT_EQ(s.caught, 0);
    EXPECT_EQ(s.lost, 1);
    EXPECT_EQ(catcher->getLostFingerPosition(3), Vector2(200, 300));
}

TEST_F(FingerCatcherTest, LostFingerHandled_RemovesOnlyTheOldestEntryOfThatId)
{
    // The same id can be queued more than once. After finger 8 the queue is 7, 7, 8, and handling
    // 7 once leaves 7, 8.
    for (int i = 0; i < 2; ++i) {
        down(7, 10, 10);
        up(7);
    }
    down(8, 20, 20);
    up(8);
    catcher->lostFingerHandled(7);
    catcher->lostFingerHandled(99);
    EXPECT_EQ(catcher->getLostFingers(), (std::list<int>{7, 8}));
    // An unknown id gives (0, 0), which can't be told from a finger really lost at the origin.
    EXPECT_EQ(catcher->getLostFingerPosition(99), Vector2(0, 0));
}

TEST_F(FingerCatcherTest, FingersEnteringFromOutsideAreTakenOnlyWhenAskedFor)
{
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        // Switching touches off and on drops the finger still held from the previous pass. That
        // queues a loss, which the loop below clears away.
        manager.ReadyForUserTouches(false);
        manager.ReadyForUserTouches(true);
        while (!catcher->getLostFingers().empty())
            catcher->lostFingerHandled(catcher->getLostFingers().front());
        catcher->setAcceptEnteringFingers(accept);
        // Shrinks the catcher to x and y from 50 to 150, so (500, 500) is outside and (110, 110)
        // inside.
        catcher->setLocalPosition(Vector2(100, 100));
        catcher->setBaseSize(Vector2(100, 100));
        down(1, 500, 500); // outside: nobody takes it
        step();
        move(1, 110, 110);
        EXPECT_EQ(step().caught, accept ? 1 : 0);
    }
}

TEST_F(FingerCatcherTest, DroppedFingersBecomeLostAndResetKeepsPositionsAndLosses)
{
    down(1, 10, 10);
    down(2, 20, 20);
    step();
    // Dropping fingers this way counts as losing them, in the order 1, 2, and their last positions
    // remain readable.
    manager.ReadyForUserTouches(false);
    manager.ReadyForUserTouches(true);
    EXPECT_TRUE(catcher->getCaughtFingers().empty());
    EXPECT_EQ(catcher->getLostFingers(), (std::list<int>{1, 2}));
    EXPECT_EQ(catcher->getLostFingerPosition(2), Vector2(20, 20));
}

TEST_F(FingerCatcherTest, OddFingerCallsNeitherCrashNorInventLosses)
{
    // The catcher stores a pointer to the record it is given, so these must live for as long as it
    // may use them.
    FingerInfo a;
    a.curPos = Vector2(5, 6);
    FingerInfo b;
    b.curPos = Vector2(7, 8);
    TestSupport::LogCapture logs;

    EXPECT_FALSE(catcher->releaseFingerMoved(1, &a)); // move without a press
    EXPECT_TRUE(catcher->getCaughtFingers().empty());
    EXPECT_TRUE(catcher->releaseFingerLeft(1, &a)); // release without a press
    EXPECT_TRUE(catcher->getLostFingers().empty());
    // The release queued no loss, yet the position was recorded.
    EXPECT_EQ(catcher->getLostFingerPosition(1), Vector2(5, 6));

    EXPECT_TRUE(catcher->acceptNewFingerDown(2, &a)); // two presses of one id
    // A second press of a held id replaces the record instead of adding an entry.
    EXPECT_TRUE(catcher->acceptNewFingerDown(2, &b));
    ASSERT_EQ(catcher->getCaughtFingers().size(), 1u);
    EXPECT_EQ(catcher->getCaughtFingers().at(2).finger, &b);

    EXPECT_FALSE(catcher->acceptNewFingerDown(3, nullptr));
    EXPECT_TRUE(logs.contains("without a record"));
    catcher->releaseFingerUp(3, nullptr);
    // With a null record the loss is still queued, and the position comes from b, the record
    // already held for finger 2.
    catcher->notifyFingerLost(2, nullptr);
    EXPECT_EQ(catcher->getLostFingers(), std::list<int>{2});
    EXPECT_EQ(catcher->getLostFingerPosition(2), Vector2(7, 8));
}

TEST_F(FingerCatcherTest, ExtremeFingerIdsAreCaughtAndLostLikeAnyOther)
{
    // Ids are plain keys here, and even -1 must not be mistaken for a marker of no finger.
    for (int id : {INT_MIN, -1, 0, INT_MAX})
        down(id, 30, 40);
    EXPECT_EQ(step().caught, 4);
    for (int id : {INT_MIN, -1, 0, INT_MAX})
        up(id);
    EXPECT_EQ(step().lost, 4);
    EXPECT_EQ(catcher->getLostFingerPosition(INT_MIN), Vector2(30, 40));
}

TEST_F(FingerCatcherTest, ZeroSizeCatcherTakesOnlyItsCentreAndLosesTheFingerOnAMove)
{
    catcher->setBaseSize(Vector2(0, 0));
    // The bounds include their edges, so a catcher without size still holds its centre point,
    // while one unit to the side misses.
    down(1, 640, 360);
    down(2, 641, 360);
    EXPECT_EQ(step().caught, 1);
    move(1, 650, 360);
    Seen const s = step();
    EXPECT_EQ(s.caught, 0);
    EXPECT_EQ(s.lost, 1);
    // The position is the one that took the finger outside, not the last one within the bounds.
    EXPECT_EQ(catcher->getLostFingerPosition(1), Vector2(650, 360));
}

TEST_F(FingerCatcherTest, UnusablePositionsAreIgnoredAndTheLastGoodOneKept)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    TestSupport::LogCapture logs;
    down(1, nan, 10);
    EXPECT_EQ(step().caught, 0);
    EXPECT_TRUE(logs.contains("unusable position"));
    down(2, 100, 100);
    step();
    // Neither move may shift the finger or make it lost: it stays caught, and the lift reports
    // (100, 100).
    move(2, nan, nan);
    move(2, inf, 5);
    EXPECT_EQ(step().caught, 1);
    up(2);
    step();
    EXPECT_EQ(catcher->getLostFingerPosition(2), Vector2(100, 100));
}

TEST_F(FingerCatcherTest, HandlerDestroyingTheCatcherInItsReportStopsItSafely)
{
    down(1, 10, 10);
    // Replaces the fixture's handler, which would read the destroyed catcher. From here on step()
    // can't be used, as nothing fills its list.
    log.onEvent = [this](int, Widget::WidgetActionRet const&, Widget* widget) {
        manager.removeAndDestroyWidget(widget);
    };
    EXPECT_EQ(frame().size(), 1u);
    EXPECT_EQ(manager.getWidget(4), nullptr);
    // Finger 1 was held by the destroyed widget, so its further events must find no receiver.
    move(1, 20, 20);
    EXPECT_TRUE(frame().empty());
    up(1);
    EXPECT_TRUE(frame().empty());
}

} // namespace
