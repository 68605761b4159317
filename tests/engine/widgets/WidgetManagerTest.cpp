/*
 * Drives a WidgetManager by hand, with touch calls and single updates, and checks whom it asks, in
 * which order, and what it reports. Probe widgets and a recording handler write into one shared
 * log, so the order between calls to widgets and reports to the handler can be compared as lines
 * of text. A finger that goes down waits for the next update to be offered, unless it is lifted
 * first and handled inside touchUp. Later tests have handlers destroy or add widgets in the middle
 * of these steps, and the last one runs the manager inside a screen.
 */
#include "engine/widgets/WidgetManager.h"

#include "engine/core/Callback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Node.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using Tavrin::AABB;
using Tavrin::FingerInfo;
using Tavrin::FocusEvent;
using Tavrin::SpriteBatch;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::WidgetManager;

namespace {

// Lines in the order they happened. Widgets and handler share one log, so comparing whole vectors
// also checks how their calls interleave.
typedef std::vector<std::string> EventLog;

// Gives lines such as "focus 1 LOST". The table is indexed by the event's value, so its entries
// must stay in the order of FocusEvent, and a new event needs its name added here.
std::string focusText(Widget* widget, FocusEvent event)
{
    static char const* const names[] = {"ACCEPTED_DOWN", "ACCEPTED_ENTERED", "RELEASED_LEFT", "RELEASED_MOVED",
                                        "RELEASED_STAYED", "RELEASED_UP", "LOST"};
    return std::string("focus ") + widget->mName + " " + names[event];
}

// A widget whose answers the test sets; it writes every call it gets into the
// log as "name:call" (with the finger id for finger calls).
class ProbeWidget : public Widget {
public:
    // The log must outlive the widget, since even the destructor writes into it.
    ProbeWidget(int id, Vector2 position, Vector2 size, EventLog* log, int layer = 0)
        : Widget(id, Tavrin::WT_CANVAS, position, size, Tavrin::WO_PORTRAIT_UP, layer)
        , mLog(log)
    {
    }
    // Runs before the base class is torn down, so the name is still there to be logged. Tests look
    // for this line to split the log into before and after a widget's end.
    ~ProbeWidget() override { note("destroyed"); }

    using Widget::draw;

    // The comma expression logs first and then answers, so a refused offer leaves a line too.
    // Tests use that to see who was asked, apart from who accepted.
    bool acceptNewFingerDown(int id, FingerInfo*) override { return note("down", id), mTakesDown; }
    bool acceptNewFingerEntered(int id, FingerInfo*) override { return note("entered", id), mTakesEntered; }
    bool releaseFingerMoved(int id, FingerInfo* finger) override
    {
        note("moved", id);
        // The distance between the finger's last two places as the manager presents them, kept so
        // that tests can check which stretch of movement one update covers.
        mDrags.push_back(finger->curPos - finger->lastPos);
        return mLetsGo;
    }
    bool releaseFingerStayed(int id, FingerInfo*) override { return note("stayed", id), mLetsGo; }
    void releaseFingerUp(int id, FingerInfo*) override { note("up", id); }
    bool releaseFingerLeft(int id, FingerInfo*) override { return note("left", id), mLetsGo; }
    void notifyFingerLost(int id, FingerInfo*) override { note("lost", id); }
    void reset() override { note("reset"); }
    void reloadFont() override { note("font"); }
    void draw(SpriteBatch*) override
    {
        note("draw");
        mDrawOffsets.push_back(drawOffset);
    }
    // A widget without a hook reports nothing. With one, the hook may fill in the record, and its
    // answer of true makes the manager pass the record to the handler.
    bool update(float, WidgetActionRet& ret) override
    {
        note("update");
        return mOnUpdate ? mOnUpdate(ret) : false;
    }

    // Finger ids start at 0, so -1 stands for a call without a finger and leaves the number off:
    // "1:draw" against "1:down 0".
    void note(std::string const& call, int finger = -1)
    {
        std::string line = std::string(mName) + ":" + call;
        if (finger >= 0)
            line += " " + std::to_string(finger);
        mLog->push_back(line);
    }

    EventLog* mLog;
    bool mTakesDown = false;
    bool mTakesEntered = false;
    // True gives a held finger back the first time the manager asks. Tests that need a widget to
    // keep its finger over several updates set it to false.
    bool mLetsGo = true;
    std::function<bool(WidgetActionRet&)> mOnUpdate;
    std::vector<Vector2> mDrags;
    std::vector<Vector2> mDrawOffsets;
};

// The base class's finger answers except that it takes fingers that go down.
class DownTaker : public Widget {
public:
    DownTaker(int id, Vector2 position, Vector2 size)
        : Widget(id, Tavrin::WT_PUSH_BUTTON, position, size, Tavrin::WO_PORTRAIT_UP, 0)
    {
    }
    // No release method is overridden here, so the answers under test are the ones Widget itself
    // gives.
    bool acceptNewFingerDown(int, FingerInfo*) override { return true; }
};

// Logs reports in the same list as the widgets' calls. The two hooks let a test act from inside a
// report, which is where destroying or adding widgets is most delicate for the manager.
class RecordingHandler : public Tavrin::WidgetManagerEventHandler {
public:
    explicit RecordingHandler(EventLog* log) : mLog(log) {}

    void handleEvent(int widgetId, Widget::WidgetActionRet const& ret, Widget* widget) override
    {
        mLog->push_back("event " + std::to_string(widgetId) + " i=" + std::to_string(ret.intValue1));
        mWidgets.push_back(widget);
        if (mOnEvent)
            mOnEvent(widget);
    }
    void handleFocus(Widget* widget, FocusEvent event) override
    {
        // The line is written before the hook runs, because the hook may destroy the widget and
        // its name along with it.
        mLog->push_back(focusText(widget, event));
        if (mOnFocus)
            mOnFocus(widget, event);
    }

    EventLog* mLog;
    std::vector<Widget*> mWidgets;
    std::function<void(Widget*)> mOnEvent;
    std::function<void(Widget*, FocusEvent)> mOnFocus;
};

// Keeps the log's order. A prefix is compared as plain text, so "1:" takes every call of widget 1
// while "1:down" takes its offers alone.
std::vector<std::string> linesStartingWith(EventLog const& log, std::vector<std::string> const& prefixes)
{
    std::vector<std::string> kept;
    for (std::string const& line : log) {
        for (std::string const& prefix : prefixes) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(line);
                // One matching prefix is enough; going on would add the line again if a second
                // prefix fitted it as well.
                break;
            }
        }
    }
    return kept;
}

// Compares whole lines, so finger calls must be given with their id: "1:down" would not find
// "1:down 0".
bool logHas(EventLog const& log, std::string const& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Lines after the first occurrence of marker.
EventLog linesAfter(EventLog const& log, std::string const& marker)
{
    auto const found = std::find(log.begin(), log.end(), marker);
    // The marker itself is left out. An empty list can also mean that the marker was not found, so
    // a test that depends on it has to check for it separately.
    return found == log.end() ? EventLog() : EventLog(found + 1, log.end());
}

class WidgetManagerTest : public ::testing::Test {
protected:
    // The manager takes the widget over and deletes it when it is cleared or destroyed; the
    // returned pointer is for setting answers. A position is the centre, so the default box
    // reaches from (50, 50) to (150, 150).
    ProbeWidget* add(int id, int priority, Vector2 position = Vector2(100, 100), Vector2 size = Vector2(100, 100),
                     int layer = 0)
    {
        ProbeWidget* widget = new ProbeWidget(id, position, size, &mLog, layer);
        mManager.addWidget(widget, priority);
        return widget;
    }

    std::vector<std::string> focusLog() const { return linesStartingWith(mLog, {"focus "}); }

    FingerInfo const* finger(int id) const { return mManager.getFinger(id); }

    // The widgets under test never look inside the batch; the manager only
    // passes it on, so any storage stands in for one.
    SpriteBatch& batch() { return *reinterpret_cast<SpriteBatch*>(mBatchStorage); }

    // Declared before the manager: widgets write into it while it destroys them.
    EventLog mLog;
    // Members are destroyed in reverse order, so the manager goes first, while the handler it
    // points to and the log both still exist.
    RecordingHandler mHandler{&mLog};
    WidgetManager mManager{&mHandler, Vector2(1280, 720)};
    alignas(std::max_align_t) unsigned char mBatchStorage[16] = {};
};

// ---- adding and finding ----

TEST_F(WidgetManagerTest, AddWidget_SetsManagerPriorityFrontPlaceAndHighestId)
{
    // -1 is the answer while there is no widget, so that 0 can be a real id.
    EXPECT_EQ(mManager.getHighestWidgetId(), -1);
    ProbeWidget* three = add(3, 7);
    ProbeWidget* nine = add(9, 2);
    ProbeWidget* five = add(5, 4);
    EXPECT_EQ(three->getWidgetMgr(), &mManager);
    EXPECT_EQ(nine->mGroupID, 2);
    // A new widget goes in at the front. The most recently added one is therefore first in the
    // depth-first order that many of the tests below rely on.
    EXPECT_EQ(mManager.mRoot->mFirstChild, five);
    EXPECT_EQ(five->mParent, mManager.mRoot);
    EXPECT_EQ(mManager.getHighestWidgetId(), 9);
    EXPECT_EQ(mManager.getWidget(9), nine);
    EXPECT_EQ(mManager.getWidget(4), nullptr);
}

TEST_F(WidgetManagerTest, AddWidget_NameThatIsNoNumberCountsAsIdZero)
{
    ProbeWidget* named = new ProbeWidget(-1, Vector2(), Vector2(1, 1), &mLog);
    named->setName("abc");
    mManager.addWidget(named, 0);
    // The name, not the id given to the constructor, decides: "abc" reads as 0, which is above the
    // -1 of an empty manager and so becomes the highest id.
    EXPECT_EQ(mManager.getHighestWidgetId(), 0);
}

TEST_F(WidgetManagerTest, RemoveWidget_UnlinksATopLevelWidgetWithoutDeletingIt)
{
    ProbeWidget* kept = add(1, 0);
    ProbeWidget* removed = add(2, 0);
    mManager.removeWidget(removed);
    EXPECT_EQ(mManager.getWidget(2), nullptr);
    EXPECT_EQ(removed->mParent, nullptr);
    EXPECT_EQ(mManager.mRoot->mFirstChild, kept);
    EXPECT_FALSE(logHas(mLog, "2:destroyed"));
    // Removing gives the widget back to the caller, who has to delete it. Destroying in one step
    // is what removeAndDestroyWidget is for.
    delete removed;
}

// ---- offers of new fingers ----

TEST_F(WidgetManagerTest, NewFinger_OfferedInUpdateByPriorityUntilOneAccepts)
{
    struct Row {
        char const* name;
        int priorityA, priorityB; // A (id 1) is added first, B (id 2) second
        bool takesA, takesB;
        std::vector<std::string> expectedFocus;
        std::vector<std::string> expectedAsked;
    };
    std::vector<Row> const rows = {
        {"lower number first", 0, 5, true, true, {"focus 1 ACCEPTED_DOWN"}, {"1:down 0"}},
        {"lower number first whatever the order", 5, 0, true, true, {"focus 2 ACCEPTED_DOWN"}, {"2:down 0"}},
        {"refusal passes it on", 0, 5, false, true, {"focus 2 ACCEPTED_DOWN"}, {"1:down 0", "2:down 0"}},
        {"equal priorities: newest first", 3, 3, true, true, {"focus 2 ACCEPTED_DOWN"}, {"2:down 0"}},
        {"nobody takes it", 0, 5, false, false, {}, {"1:down 0", "2:down 0"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        // Each row needs widgets of its own, added in the same order, since age decides between
        // equal priorities.
        add(1, row.priorityA)->mTakesDown = row.takesA;
        add(2, row.priorityB)->mTakesDown = row.takesB;

        mManager.touchDown(0, Vector2(120, 120));
        EXPECT_TRUE(linesStartingWith(mLog, {"1:down", "2:down", "focus"}).empty()) << "nothing before the update";
        mManager.update(0.016f);
        EXPECT_EQ(focusLog(), row.expectedFocus);
        EXPECT_EQ(linesStartingWith(mLog, {"1:down", "2:down"}), row.expectedAsked);
        // Ends the finger, so that the next row's touch counts as a new finger and not as a
        // repeated id.
        mManager.touchUp(0, Vector2());
    }
}

TEST_F(WidgetManagerTest, NewFinger_OnlyWidgetsUnderItAreAsked)
{
    add(1, 0, Vector2(100, 100))->mTakesDown = true;
    add(2, 1, Vector2(400, 100))->mTakesDown = true;
    // The right edge of widget 2 (450) counts as inside.
    mManager.touchDown(0, Vector2(450, 150));
    // Widget 2 is 100 wide around x = 400, so its right edge is at 450; y = 150 is its bottom edge
    // as well. Widget 1 ends at 150 in x and has the better priority, yet must not be asked.
    mManager.update(0.016f);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 2 ACCEPTED_DOWN"}));
    EXPECT_FALSE(logHas(mLog, "1:down 0"));
}

// Down and up without an update between them. The finger would be gone by the next update, so
// touchUp has to make the offer itself; it walks the tree directly instead of sorting by priority.
TEST_F(WidgetManagerTest, QuickTap_IsOfferedAndReleasedInsideTouchUpIgnoringPriority)
{
    ProbeWidget* lowNumber = add(1, 0);
    ProbeWidget* newest = add(2, 5);
    lowNumber->mTakesDown = true;
    newest->mTakesDown = true;

    mManager.touchDown(0, Vector2(100, 100));
    // The point given here lies far from both widgets. The tap still lands, because the offer uses
    // the place where the finger last was, (100, 100).
    mManager.touchUp(0, Vector2(900, 900));
    // Depth-first order, so the newest widget, not the lower number.
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 2 ACCEPTED_DOWN", "focus 2 RELEASED_UP"}));
    EXPECT_EQ(linesStartingWith(mLog, {"2:"}), (std::vector<std::string>{"2:down 0", "2:up 0"}));
    EXPECT_TRUE(mManager.getFingerCount() == 0);
}

// Two cases in one: a widget that refuses the tap, then a spot with no widget at all. Neither may
// leave a finger behind.
TEST_F(WidgetManagerTest, QuickTap_OverNothingThatTakesItReportsNothing)
{
    add(1, 0);
    mManager.touchDown(0, Vector2(100, 100));
    mManager.touchUp(0, Vector2(100, 100));
    mManager.touchDown(0, Vector2(700, 700));
    mManager.touchUp(0, Vector2(700, 700));
    EXPECT_TRUE(focusLog().empty());
    EXPECT_TRUE(mManager.getFingerCount() == 0);
}

TEST_F(WidgetManagerTest, TouchUp_OfAHeldFingerReleasesItAndUsesTheLastPosition)
{
    ProbeWidget* widget = add(1, 0);
    widget->mTakesDown = true;
    // Even a widget that would not let go loses the finger on touchUp, since that is not a
    // question it can refuse.
    widget->mLetsGo = false;
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    // The position is far outside the widget, yet the finger ends as RELEASED_UP and not as
    // RELEASED_LEFT: the point passed to touchUp is not used.
    mManager.touchUp(0, Vector2(5000, 5000));
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 1 ACCEPTED_DOWN", "focus 1 RELEASED_UP"}));
    EXPECT_TRUE(mManager.getFingerCount() == 0);
}

TEST_F(WidgetManagerTest, UntakenFinger_IsNeverNewAgainAndEntersOnlyAfterMoving)
{
    ProbeWidget* widget = add(1, 0);
    widget->mTakesEntered = true;
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    // After one refused offer the finger is no longer new. The widget is then changed to accept
    // fingers going down, and the next update must not ask it again.
    EXPECT_EQ(finger(0)->state, FingerInfo::FS_STAYED);
    widget->mTakesDown = true;
    mManager.update(0.016f);
    EXPECT_EQ(linesStartingWith(mLog, {"1:down", "1:entered"}), (std::vector<std::string>{"1:down 0"}));

    // Moving makes the finger eligible once more, but as one that enters, which is a different
    // question to the widget than going down.
    mManager.touchMoved(0, Vector2(110, 100), Vector2());
    mManager.update(0.016f);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 1 ACCEPTED_ENTERED"}));
    EXPECT_EQ(finger(0)->focusWidget, widget);
}

// ---- moves, releases and steals ----

TEST_F(WidgetManagerTest, TouchMoved_KeepsANewFingerNewAndDragsSpanOneUpdate)
{
    ProbeWidget* widget = add(1, 0, Vector2(100, 100), Vector2(200, 200));
    widget->mTakesDown = true;
    widget->mLetsGo = false;

    mManager.touchDown(0, Vector2(100, 100));
    mManager.touchMoved(0, Vector2(105, 100), Vector2());
    // A move before the first update must not turn the finger into a moved one, or it would be
    // offered as entering and its touch-down would be lost.
    EXPECT_EQ(finger(0)->state, FingerInfo::FS_DOWN);
    EXPECT_EQ(finger(0)->curPos, Vector2(105, 100));
    EXPECT_EQ(finger(0)->lastPos, Vector2(100, 100));
    mManager.update(0.016f);

    mManager.touchMoved(0, Vector2(110, 100), Vector2());
    mManager.touchMoved(0, Vector2(120, 100), Vector2());
    EXPECT_EQ(finger(0)->state, FingerInfo::FS_MOVED);
    mManager.update(0.016f);
    // The update uses up the movement: the state falls back to stayed and lastPos catches up with
    // curPos, ready for the next stretch.
    EXPECT_EQ(finger(0)->state, FingerInfo::FS_STAYED);
    EXPECT_EQ(finger(0)->lastPos, Vector2(120, 100));

    mManager.touchMoved(0, Vector2(125, 90), Vector2());
    mManager.update(0.016f);
    // The first drag is 120 - 100 = 20, counted from the touch-down point and joining two moves in
    // one. The second starts where the last update ended: 125 - 120 = 5 across and 90 - 100 = -10
    // down.
    EXPECT_EQ(widget->mDrags, (std::vector<Vector2>{Vector2(20, 0), Vector2(5, -10)}));
}

// The widget takes the finger and gives it back one update later; the reason reported depends on
// what changed in between. Where the finger stands relative to the widget comes first, then
// whether it moved.
TEST_F(WidgetManagerTest, BaseFingerAnswers_GiveTheFingerBackAtTheFirstUpdate)
{
    struct Row {
        char const* name;
        // Applied after the finger has been taken and before the update that asks for it back.
        std::function<void(WidgetManager&, Widget&)> change;
        std::string expected;
    };
    std::vector<Row> const rows = {
        {"finger still inside", [](WidgetManager&, Widget&) {}, "RELEASED_STAYED"},
        {"finger moved inside", [](WidgetManager& m, Widget&) { m.touchMoved(0, Vector2(120, 90), Vector2()); },
         "RELEASED_MOVED"},
        {"finger moved out", [](WidgetManager& m, Widget&) { m.touchMoved(0, Vector2(600, 600), Vector2()); },
         "RELEASED_LEFT"},
        {"widget moved away", [](WidgetManager&, Widget& w) { w.setLocalPosition(Vector2(900, 500)); },
         "RELEASED_LEFT"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        DownTaker* widget = new DownTaker(4, Vector2(100, 100), Vector2(100, 100));
        mManager.addWidget(widget, 0);
        mManager.touchDown(0, Vector2(100, 100));
        mManager.update(0.016f);
        row.change(mManager, *widget);
        mManager.update(0.016f);
        EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 4 ACCEPTED_DOWN", "focus 4 " + row.expected}));
        // The finger itself lives on without a widget until touchUp.
        EXPECT_EQ(finger(0)->focusWidget, nullptr);
        mManager.touchUp(0, Vector2());
    }
}

// The probe lets go on the move and is willing to take entering fingers. Release and new offer
// happen in one update, and the widget that just gave the finger up is not excluded from the
// offer.
TEST_F(WidgetManagerTest, ReleasedOnAMove_IsOfferedAsEnteringInTheSameUpdateAlsoToTheReleaser)
{
    ProbeWidget* widget = add(1, 0);
    widget->mTakesDown = true;
    widget->mTakesEntered = true;
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    mLog.clear();

    mManager.touchMoved(0, Vector2(110, 110), Vector2());
    mManager.update(0.016f);
    EXPECT_EQ(linesStartingWith(mLog, {"1:moved", "1:entered", "focus"}),
              (std::vector<std::string>{"1:moved 0", "focus 1 RELEASED_MOVED", "1:entered 0",
                                        "focus 1 ACCEPTED_ENTERED"}));
    EXPECT_EQ(finger(0)->focusWidget, widget);
}

// Hiding a widget does not take its finger away. Visibility matters when a finger is offered, but
// the holder is still asked what to do with it.
TEST_F(WidgetManagerTest, HeldFinger_IsAskedOfItsWidgetEvenWhenHidden)
{
    ProbeWidget* widget = add(1, 0);
    widget->mTakesDown = true;
    widget->mLetsGo = false;
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    widget->setVisible(false);
    mManager.update(0.016f);
    EXPECT_TRUE(logHas(mLog, "1:stayed 0"));
    EXPECT_EQ(finger(0)->focusWidget, widget);
}

// The holder has priority 5. Numbers 0 and 4 take the finger over, 5 and 9 do not, so an equal
// priority cannot pull a finger back and forth between two widgets.
TEST_F(WidgetManagerTest, MovingFinger_IsStolenOnlyByAStrictlyLowerPriorityNumber)
{
    struct Row {
        int stealerPriority;
        bool steals;
    };
    std::vector<Row> const rows = {{0, true}, {4, true}, {5, false}, {9, false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "stealer priority " << row.stealerPriority);
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        // The two boxes do not overlap: this one spans 350 to 450 and the holder's 50 to 150, so
        // the move leaves one as it enters the other.
        ProbeWidget* stealer = add(1, row.stealerPriority, Vector2(400, 100));
        ProbeWidget* holder = add(2, 5, Vector2(100, 100));
        stealer->mTakesEntered = true;
        holder->mTakesDown = true;
        holder->mLetsGo = false;
        mManager.touchDown(0, Vector2(100, 100));
        mManager.update(0.016f);
        mLog.clear();

        mManager.touchMoved(0, Vector2(400, 100), Vector2());
        mManager.update(0.016f);
        if (row.steals) {
            // The old holder is told and reported before the new one is announced. It is not asked
            // whether it lets the finger leave, since the steal settles that.
            EXPECT_EQ(linesStartingWith(mLog, {"2:lost", "focus"}),
                      (std::vector<std::string>{"2:lost 0", "focus 2 LOST", "focus 1 ACCEPTED_ENTERED"}));
            EXPECT_EQ(finger(0)->focusWidget, stealer);
            EXPECT_FALSE(logHas(mLog, "2:left 0"));
        } else {
            EXPECT_TRUE(focusLog().empty());
            EXPECT_FALSE(logHas(mLog, "1:entered 0"));
            // Without a steal the holder gets the usual question for a finger outside its box, and
            // by refusing to let go it keeps the finger.
            EXPECT_TRUE(logHas(mLog, "2:left 0"));
            EXPECT_EQ(finger(0)->focusWidget, holder);
        }
        mManager.touchUp(0, Vector2());
    }
}

TEST_F(WidgetManagerTest, Steal_CandidatesMustBeVisibleUnderTheFingerAndWilling)
{
    struct Row {
        char const* name;
        bool visibleA;
        bool takesA;
        Vector2 moveTo;
        char const* expectedHolder; // name of the finger's widget after the move
    };
    // A (id 1, priority 0) and C (id 3, priority 1) both lie at (400, 100);
    // C is added last, so it comes first in depth-first order.
    std::vector<Row> const rows = {
        {"lowest number wins over depth-first order", true, true, Vector2(400, 100), "1"},
        {"a refusal passes it on", true, false, Vector2(400, 100), "3"},
        {"an invisible widget never steals", false, true, Vector2(400, 100), "3"},
        {"only widgets under the finger", true, true, Vector2(120, 100), "2"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        // The holder's number 5 is above both candidates, so priority alone would let either
        // steal; the rows vary visibility, willingness and place.
        ProbeWidget* holder = add(2, 5, Vector2(100, 100));
        ProbeWidget* a = add(1, 0, Vector2(400, 100));
        ProbeWidget* c = add(3, 1, Vector2(400, 100));
        holder->mTakesDown = true;
        holder->mLetsGo = false;
        a->setVisible(row.visibleA);
        a->mTakesEntered = row.takesA;
        c->mTakesEntered = true;
        mManager.touchDown(0, Vector2(100, 100));
        mManager.update(0.016f);
        mManager.touchMoved(0, row.moveTo, Vector2());
        mManager.update(0.016f);
        // An assertion and not an expectation, because the next line reads through this pointer.
        ASSERT_NE(finger(0)->focusWidget, nullptr);
        EXPECT_STREQ(finger(0)->focusWidget->mName, row.expectedHolder);
        mManager.touchUp(0, Vector2());
    }
}

// ---- fingers and touch switches ----

TEST_F(WidgetManagerTest, SecondFinger_IgnoredForItsWholeLifeUnlessMultiTouch)
{
    for (bool multiTouch : {false, true}) {
        SCOPED_TRACE(multiTouch ? "multi-touch" : "single touch");
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        mManager.setMultiTouch(multiTouch);
        // Both widgets would take a finger and hold on to it, so a second finger that got through
        // would show up in the log.
        for (ProbeWidget* widget : {add(1, 0, Vector2(100, 100)), add(2, 0, Vector2(500, 500))}) {
            widget->mTakesDown = true;
            widget->mLetsGo = false;
        }

        mManager.touchDown(0, Vector2(100, 100));
        mManager.touchDown(1, Vector2(500, 500));
        mManager.update(0.016f);
        // In single-touch mode this move and the lift that follows belong to a finger the manager
        // did not accept, and neither may produce a report.
        mManager.touchMoved(1, Vector2(510, 500), Vector2());
        mManager.update(0.016f);
        mManager.touchUp(1, Vector2());
        std::vector<std::string> expected = {"focus 1 ACCEPTED_DOWN"};
        if (multiTouch)
            expected = {"focus 1 ACCEPTED_DOWN", "focus 2 ACCEPTED_DOWN", "focus 2 RELEASED_UP"};
        EXPECT_EQ(focusLog(), expected);
        // One finger remains in both modes: with multi-touch the second has been lifted, without
        // it the second was not tracked.
        EXPECT_EQ(mManager.getFingerCount(), 1u);
        EXPECT_NE(finger(0), nullptr);
        mManager.touchUp(0, Vector2());
    }
}

// The platform may report the same finger down twice with no up between. The old touch is then
// finished first, so its widget is not left holding a finger that is gone.
TEST_F(WidgetManagerTest, SameFingerDownAgain_EndsTheOldFingerAsATouchUp)
{
    mManager.setMultiTouch(true);
    for (bool updateBetween : {true, false}) {
        SCOPED_TRACE(updateBetween ? "held finger" : "finger not offered yet");
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        ProbeWidget* widget = add(1, 0);
        widget->mTakesDown = true;
        widget->mLetsGo = false;
        mManager.touchDown(0, Vector2(100, 100));
        if (updateBetween)
            mManager.update(0.016f);
        mManager.touchDown(0, Vector2(700, 500));
        // The log is the same for both rounds. Without an update in between, the old finger is
        // treated like a quick tap: it is offered to the widget and released straight away.
        EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 1 ACCEPTED_DOWN", "focus 1 RELEASED_UP"}));
        EXPECT_TRUE(logHas(mLog, "1:up 0"));
        ASSERT_NE(finger(0), nullptr);
        EXPECT_EQ(finger(0)->state, FingerInfo::FS_DOWN);
        EXPECT_EQ(finger(0)->curPos, Vector2(700, 500));
        // The new touch starts afresh, with no trace of the old finger's widget, and waits for an
        // update of its own.
        EXPECT_EQ(finger(0)->focusWidget, nullptr);
        mManager.touchUp(0, Vector2());
    }
}

TEST_F(WidgetManagerTest, UnknownFingerIds_AreIgnored)
{
    // The widget lies under the point used below and is willing, so a finger wrongly created by a
    // move or a lift would be reported.
    add(1, 0)->mTakesDown = true;
    mManager.touchMoved(3, Vector2(100, 100), Vector2());
    mManager.touchUp(3, Vector2(100, 100));
    mManager.update(0.016f);
    EXPECT_TRUE(mManager.getFingerCount() == 0);
    EXPECT_TRUE(focusLog().empty());
}

TEST_F(WidgetManagerTest, NotReadyForTouches_DropsFingersWithALostNoticeAndIgnoresAll)
{
    ProbeWidget* holder = add(1, 0);
    holder->mTakesDown = true;
    holder->mLetsGo = false;
    add(2, 0, Vector2(900, 500))->setVisible(false);
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    mLog.clear();

    mManager.ReadyForUserTouches(false);
    // The holder hears of the loss, but the handler gets no focus line. After that the widgets are
    // reset front to back, the hidden one included.
    EXPECT_EQ(mLog, (EventLog{"1:lost 0", "2:reset", "1:reset"}));
    EXPECT_TRUE(mManager.getFingerCount() == 0);

    mLog.clear();
    // The whole cycle of down, update and up must pass without a trace while touches are off.
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    mManager.touchUp(0, Vector2(100, 100));
    EXPECT_TRUE(mLog.empty()) << "no offers, no widget updates, no reports";

    mManager.ReadyForUserTouches(true);
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 1 ACCEPTED_DOWN"}));
}

TEST_F(WidgetManagerTest, WithoutHandler_FingersStillWork)
{
    // Declared before the manager, so it is still there when the manager destroys the widget and
    // the widget logs it.
    EventLog log;
    WidgetManager manager(nullptr, Vector2(1280, 720));
    ProbeWidget* widget = new ProbeWidget(1, Vector2(100, 100), Vector2(100, 100), &log);
    widget->mTakesDown = true;
    // Asks for a report although there is nobody to receive it, so the manager has to check for a
    // handler here as well as for the focus events.
    widget->mOnUpdate = [](Widget::WidgetActionRet&) { return true; };
    manager.addWidget(widget, 0);
    manager.touchDown(0, Vector2(100, 100));
    manager.update(0.016f);
    EXPECT_EQ(manager.getFinger(0)->focusWidget, widget);
    EXPECT_TRUE(logHas(log, "1:update"));
}

// ---- the widgets' update pass and its reports ----

TEST_F(WidgetManagerTest, Reports_CarryTheIdReadFromTheWidgetName)
{
    struct Row {
        char const* name;
        int expectedId;
    };
    std::vector<Row> const rows = {{"12", 12}, {"abc", 0}, {"-3", -3}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.clear();
        mHandler.mWidgets.clear();
        mManager.clearAndDestroyAllWidgets();
        ProbeWidget* widget = add(1, 0);
        // The widget was made with id 1. Renaming it shows that the reported id comes from the
        // name: "-3" gives -3, and a name without a number gives 0.
        widget->setName(row.name);
        widget->mOnUpdate = [](Widget::WidgetActionRet&) { return true; };
        mManager.update(0.016f);
        EXPECT_EQ(linesStartingWith(mLog, {"event"}),
                  (std::vector<std::string>{"event " + std::to_string(row.expectedId) + " i=0"}));
        EXPECT_EQ(mHandler.mWidgets, (std::vector<Widget*>{widget}));
    }
}

// The manager hands one record from widget to widget and clears it once per update, not between
// widgets. A widget that reports without writing therefore passes on what an earlier one left.
TEST_F(WidgetManagerTest, Reports_ShareOneRecordPerPassClearedEachUpdate)
{
    ProbeWidget* second = add(2, 0);
    ProbeWidget* first = add(1, 0); // newest, so updated first
    bool firstWrites = true;
    first->mOnUpdate = [&](Widget::WidgetActionRet& ret) {
        if (!firstWrites)
            return false;
        ret.intValue1 = 7;
        return true;
    };
    second->mOnUpdate = [](Widget::WidgetActionRet&) { return true; };
    mManager.update(0.016f);
    firstWrites = false;
    mManager.update(0.016f);
    // In the first update widget 1 writes 7 and widget 2 reports the same 7. In the second, widget
    // 1 stays silent and the cleared record gives 0.
    EXPECT_EQ(linesStartingWith(mLog, {"event"}),
              (std::vector<std::string>{"event 1 i=7", "event 2 i=7", "event 2 i=0"}));
}

TEST_F(WidgetManagerTest, InvisibleWidget_IsNotOfferedUpdatedOrDrawnButCountsInTheArea)
{
    ProbeWidget* hidden = add(1, 0, Vector2(100, 100), Vector2(100, 100));
    hidden->mTakesDown = true;
    hidden->setVisible(false);
    // A shown child of the hidden widget is still offered, updated and drawn.
    ProbeWidget* child = new ProbeWidget(2, Vector2(), Vector2(20, 20), &mLog);
    hidden->addChild(child);
    child->mTakesDown = true;
    // Local (0, 0) puts the child on its parent's centre, so the finger at (100, 100) lies over
    // both and the hidden parent is passed over for being hidden, not for its place.
    child->setLocalPosition(Vector2(0, 0));

    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    mManager.drawAll(batch());
    EXPECT_TRUE(linesStartingWith(mLog, {"1:"}).empty());
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 2 ACCEPTED_DOWN"}));
    EXPECT_TRUE(logHas(mLog, "2:update"));
    EXPECT_TRUE(logHas(mLog, "2:draw"));

    // The area is the hidden widget's own box, 100 - 50 to 100 + 50. The child is 20 wide and lies
    // inside it, so it cannot account for these numbers.
    AABB const area = mManager.getBoundingArea();
    EXPECT_EQ(area.valid, 1);
    EXPECT_EQ(area.min, Vector2(50, 50));
    EXPECT_EQ(area.max, Vector2(150, 150));
}

// The tree has widget 2 in front of widget 1, and below 2 the chain 3, plain node, 4. Depth first
// goes down that chain before reaching 1; breadth first takes 2 and 1 before it goes deeper.
TEST_F(WidgetManagerTest, Traversals_DrawDepthFirstAndReloadFontsBreadthFirst)
{
    add(1, 0);
    ProbeWidget* parent = add(2, 0);
    ProbeWidget* child = new ProbeWidget(3, Vector2(), Vector2(20, 20), &mLog);
    parent->addChild(child);
    // A plain node in the tree is walked through but is no widget.
    Tavrin::Node* plain = new Tavrin::Node("plain", 0);
    child->addChild(plain);
    plain->addChild(new ProbeWidget(4, Vector2(), Vector2(20, 20), &mLog));

    mManager.drawAll(batch());
    mManager.reloadFonts();
    EXPECT_EQ(linesStartingWith(mLog, {"1:draw", "2:draw", "3:draw", "4:draw"}),
              (std::vector<std::string>{"2:draw", "3:draw", "4:draw", "1:draw"}));
    EXPECT_EQ(linesStartingWith(mLog, {"1:font", "2:font", "3:font", "4:font"}),
              (std::vector<std::string>{"2:font", "1:font", "3:font", "4:font"}));
}

// ---- drawing ----

TEST_F(WidgetManagerTest, DrawLayerRange_DrawsTheVisibleWidgetsOfTheRange)
{
    struct Row {
        int minLayer, maxLayer;
        std::vector<std::string> expected;
    };
    std::vector<Row> const rows = {
        {2, -1, {"12:draw", "13:draw"}},
        {-1, -1, {"10:draw", "11:draw", "12:draw", "13:draw"}},
        {-1, 1, {"10:draw", "11:draw"}},
        {1, 2, {"11:draw", "12:draw"}},
        {4, -1, {}},
    };
    // Added from layer 3 down to 0, so the ids tell the layers (10 is layer 0) and the newest
    // widget is the one in the lowest layer.
    for (int layer = 3; layer >= 0; --layer)
        add(10 + layer, 0, Vector2(100, 100), Vector2(10, 10), layer);
    add(20, 0, Vector2(100, 100), Vector2(10, 10), 2)->setVisible(false);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "layers " << row.minLayer << " to " << row.maxLayer);
        mLog.clear();
        mManager.drawLayerRange(batch(), row.minLayer, row.maxLayer);
        EXPECT_EQ(mLog, row.expected);
    }
    mLog.clear();
    mManager.drawAll(batch());
    // Row 1 is the one open on both sides, so drawing everything has to match it line for line.
    EXPECT_EQ(mLog, rows[1].expected);
}

TEST_F(WidgetManagerTest, Drawing_SkipsWidgetsEntirelyOffScreen)
{
    struct Row {
        char const* name;
        Vector2 position;
        Vector2 size;
        Tavrin::WidgetOrientation orientation;
        bool drawn;
    };
    // With a half size of 50, x = -50 ends at 0 and still touches, while -51 ends at -1 and is
    // skipped. On the right 1330 - 50 = 1280 touches; below, 771 - 50 = 721 is past 720. The
    // turned widget's unturned box ends at -15 + 10 = -5, so it is skipped although it would reach
    // into view once turned.
    std::vector<Row> const rows = {
        {"on screen", Vector2(640, 360), Vector2(100, 100), Tavrin::WO_PORTRAIT_UP, true},
        {"touching the left edge", Vector2(-50, 360), Vector2(100, 100), Tavrin::WO_PORTRAIT_UP, true},
        {"just left of the screen", Vector2(-51, 360), Vector2(100, 100), Tavrin::WO_PORTRAIT_UP, false},
        {"touching the right edge", Vector2(1330, 360), Vector2(100, 100), Tavrin::WO_PORTRAIT_UP, true},
        {"below the screen", Vector2(640, 771), Vector2(100, 100), Tavrin::WO_PORTRAIT_UP, false},
        // The culling box is not turned with the orientation.
        {"turned, unturned box above", Vector2(640, -15), Vector2(200, 20), Tavrin::WO_LANDSCAPE_UP, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.clear();
        mManager.clearAndDestroyAllWidgets();
        Widget* widget = new ProbeWidget(1, row.position, row.size, &mLog);
        widget->setOrientation(row.orientation);
        mManager.addWidget(widget, 0);
        mManager.drawAll(batch());
        EXPECT_EQ(logHas(mLog, "1:draw"), row.drawn);
    }
}

// ---- the bounding area ----

TEST_F(WidgetManagerTest, BoundingArea_EmptyWithoutWidgetsAndRecomputedWhenStale)
{
    // Without widgets the area is marked as not valid, so its corners must not be used.
    EXPECT_EQ(mManager.getBoundingArea().valid, 0);

    add(1, 0, Vector2(100, 100), Vector2(20, 20));
    ProbeWidget* moved = add(2, 0, Vector2(300, 200), Vector2(40, 40));
    // Moving the node by its world cache only: the bounds are stale.
    moved->mLocalPosition = Vector2(500, 400);
    // Writing mLocalPosition directly goes around the setter, so the flag has to be set by hand
    // for the world position to be worked out again.
    moved->setWorldPosDirty(true);
    AABB const area = mManager.getBoundingArea();
    EXPECT_EQ(area.valid, 1);
    // Widget 1 covers 90 to 110, and the moved one 480 to 520 by 380 to 420. With the old place
    // (300, 200) the far corner would have been (320, 220).
    EXPECT_EQ(area.min, Vector2(90, 90));
    EXPECT_EQ(area.max, Vector2(520, 420));
}

// ---- customize mode ----

TEST_F(WidgetManagerTest, SnapWidget_PullsToAreaEdgesWithinTwelvePixelsAndClamps)
{
    struct Row {
        Vector2 target;
        bool byCenter;
        Vector2 expected;
    };
    // A 40 by 40 widget: the edge line lies 4 + 20 inside the area.
    std::vector<Row> const rows = {
        {Vector2(30, 360), false, Vector2(24, 360)},
        {Vector2(50, 360), false, Vector2(50, 360)},
        {Vector2(-100, 360), false, Vector2(0, 360)},
        {Vector2(36.9f, 360), false, Vector2(24, 360)}, // 12.9 counts as 12
        {Vector2(37, 360), false, Vector2(37, 360)},
        {Vector2(1250, 700), false, Vector2(1256, 696)},
        {Vector2(1300, 800), false, Vector2(1280, 720)},
        {Vector2(10, 350), true, Vector2(0, 350)},
        {Vector2(1275, 715), true, Vector2(1280, 720)},
    };
    ProbeWidget* widget = add(1, 0, Vector2(200, 200), Vector2(40, 40));
    AABB const area(Vector2(0, 0), Vector2(1280, 720));
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.target.x << "," << row.target.y << (row.byCenter ? " by centre" : ""));
        // By centre, the lines are the area's edges themselves, so x = 10 goes to 0 and not to 24.
        widget->setSnapByCenter(row.byCenter);
        Vector2 const snapped = mManager._snapWidget(widget, row.target, area);
        EXPECT_FLOAT_EQ(snapped.x, row.expected.x);
        EXPECT_FLOAT_EQ(snapped.y, row.expected.y);
    }
}

TEST_F(WidgetManagerTest, CustomizeMode_PicksAndDragsWidgetsWithinTheirAreaWithoutReports)
{
    ProbeWidget* fixed = add(1, 0, Vector2(600, 200), Vector2(40, 40));
    fixed->setCustomizable(false);
    ProbeWidget* widget = add(2, 0, Vector2(200, 200), Vector2(40, 40));
    // This widget's own area replaces the screen as the limit, which is what the two moves below
    // run into.
    widget->setCustomizeArea(AABB(Vector2(0, 0), Vector2(400, 400)));
    // Would cause an event in each normal update; the empty log further down shows that customize
    // mode does not run the widgets' updates.
    widget->mOnUpdate = [](Widget::WidgetActionRet&) { return true; };
    mManager.setMultiTouch(true);
    mManager.setCustomizeMode(true);

    mManager.touchDown(0, Vector2(210, 205));
    mManager.touchDown(1, Vector2(600, 200));
    mManager.update(0.016f);
    EXPECT_TRUE(mManager.isMovingWidget());
    EXPECT_EQ(finger(0)->focusWidget, widget);
    EXPECT_EQ(finger(1)->focusWidget, nullptr);
    EXPECT_EQ(finger(1)->state, FingerInfo::FS_DOWN) << "a finger that picks nothing stays new";
    // The finger went down at (210, 205) on a widget centred at (200, 200). Keeping the difference
    // stops the widget from jumping its centre to the finger.
    EXPECT_EQ(mManager.getGrabOffsets().at(widget), Vector2(10, 5));

    mManager.touchMoved(0, Vector2(390, 105), Vector2());
    mManager.update(0.016f);
    // The target is (390, 105) less the offset (10, 5), so (380, 100). The right edge line is at
    // 400 - 4 - 20 = 376, which is 4 away, so x snaps to it.
    EXPECT_EQ(widget->mLocalPosition, Vector2(376, 100)) << "snapped to the right edge of its area";
    mManager.touchMoved(0, Vector2(160, 1000), Vector2());
    mManager.update(0.016f);
    // The target is (150, 995). That is too far from the edge line at 376 to snap, so y is clamped
    // to the area's limit of 400.
    EXPECT_EQ(widget->mLocalPosition, Vector2(150, 400)) << "clamped into its area";
    EXPECT_TRUE(mManager.isCustomizeChanged());
    EXPECT_TRUE(linesStartingWith(mLog, {"focus", "event", "2:update", "1:update"}).empty());

    // Leaving the mode drops the fingers too, so one still on the screen cannot go on dragging or
    // press a widget in normal use.
    mManager.setCustomizeMode(false);
    EXPECT_TRUE(mManager.getFingerCount() == 0);
    EXPECT_TRUE(mManager.getGrabOffsets().empty());
    EXPECT_FALSE(mManager.isCustomizeChanged());
    EXPECT_FALSE(mManager.isMovingWidget());
}

// While nothing is picked, customizable widgets are drawn with a small offset and skip the
// off-screen check. Widgets 1 and 2 share the same place outside the screen and differ only in
// being customizable, so the draw lines separate the two rules.
TEST_F(WidgetManagerTest, CustomizeMode_JittersCustomizableWidgetsUntilOneIsPicked)
{
    ProbeWidget* offScreen = add(1, 0, Vector2(-500, -500), Vector2(40, 40));
    add(2, 0, Vector2(-500, -500), Vector2(40, 40))->setCustomizable(false);
    add(3, 0, Vector2(200, 200), Vector2(40, 40));
    mManager.setCustomizeMode(true);

    mManager.drawAll(batch());
    EXPECT_TRUE(logHas(mLog, "1:draw")) << "jittered widgets are not culled";
    EXPECT_FALSE(logHas(mLog, "2:draw"));
    ASSERT_EQ(offScreen->mDrawOffsets.size(), 1u);
    // The offset is at most one pixel long; the rest allows for rounding.
    EXPECT_LE(offScreen->mDrawOffsets[0].length(), 1.0001f);

    mManager.touchDown(0, Vector2(200, 200));
    mManager.update(0.016f);
    mLog.clear();
    mManager.drawAll(batch());
    // Once a widget is picked the jitter ends, and with it the exception from culling: widget 1 is
    // now skipped like any other off-screen widget.
    EXPECT_EQ(mLog, (EventLog{"3:draw"}));
}

// ---- widgets destroyed while fingers name them ----

TEST_F(WidgetManagerTest, DestroyedFocusWidget_LeavesNoFingerPointingAtIt)
{
    struct Row {
        char const* name;
        std::function<void(WidgetManager&, ProbeWidget* holder, ProbeWidget* parent)> destroy;
    };
    std::vector<Row> const rows = {
        {"removeAndDestroyWidget", [](WidgetManager& m, ProbeWidget* h, ProbeWidget*) { m.removeAndDestroyWidget(h); }},
        {"clearAndDestroyAllWidgets", [](WidgetManager& m, ProbeWidget*, ProbeWidget*) { m.clearAndDestroyAllWidgets(); }},
        {"deleted after removeWidget", [](WidgetManager& m, ProbeWidget* h, ProbeWidget*) {
             m.removeWidget(h);
             delete h;
         }},
        {"deleted with its parent", [](WidgetManager& m, ProbeWidget* h, ProbeWidget* p) {
             m.removeWidget(h);
             // Hung below another widget, the holder is destroyed as part of that parent and the
             // manager is not asked to destroy it by name.
             p->addChild(h);
             m.removeAndDestroyWidget(p);
         }},
    };
    mManager.setMultiTouch(true);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mManager.clearAndDestroyAllWidgets();
        // Cleared after the widgets and not before: destroying the last row's widgets writes
        // "1:destroyed" lines, which would be mistaken for this row's marker.
        mLog.clear();
        ProbeWidget* parent = add(9, 0, Vector2(900, 600), Vector2(10, 10));
        ProbeWidget* other = add(2, 0, Vector2(500, 500));
        ProbeWidget* holder = add(1, 0, Vector2(100, 100));
        holder->mTakesDown = true;
        holder->mLetsGo = false;
        other->mTakesDown = true;
        other->mLetsGo = false;
        mManager.touchDown(0, Vector2(100, 100));
        mManager.touchDown(1, Vector2(500, 500));
        mManager.update(0.016f);
        ASSERT_EQ(finger(0)->focusWidget, holder);

        row.destroy(mManager, holder, parent);
        ASSERT_TRUE(logHas(mLog, "1:destroyed"));
        EXPECT_EQ(finger(0)->focusWidget, nullptr);
        mManager.touchMoved(0, Vector2(120, 100), Vector2());
        mManager.update(0.016f);
        mManager.touchUp(0, Vector2());
        // Moving, updating and lifting the finger must not reach the destroyed widget, neither by
        // a call nor by a report under its name.
        EXPECT_TRUE(linesStartingWith(linesAfter(mLog, "1:destroyed"), {"1:", "focus 1"}).empty());
        // Clearing all widgets takes the second holder as well, so what finger 1 should show
        // depends on the row.
        if (logHas(mLog, "2:destroyed")) {
            EXPECT_EQ(finger(1)->focusWidget, nullptr);
        } else {
            EXPECT_EQ(finger(1)->focusWidget, other) << "other fingers keep their widgets";
        }
        mManager.touchUp(1, Vector2());
    }
}

// The handler destroys the widget while being told that it took the finger. The manager is still
// in the middle of that step and has more to do with the widget: a release in the quick tap, and
// an update in the other row.
TEST_F(WidgetManagerTest, HandlerDestroyingAWidgetMidReport_StopsFurtherCallsToIt)
{
    struct Row {
        char const* name;
        FocusEvent destroyOn;
        std::function<void(WidgetManager&)> drive;
    };
    std::vector<Row> const rows = {
        {"tap taken inside touchUp", Tavrin::FE_ACCEPTED_DOWN,
         [](WidgetManager& m) {
             m.touchDown(0, Vector2(100, 100));
             m.touchUp(0, Vector2());
         }},
        {"finger taken in the update", Tavrin::FE_ACCEPTED_DOWN,
         [](WidgetManager& m) {
             m.touchDown(0, Vector2(100, 100));
             m.update(0.016f);
             m.update(0.016f);
             m.touchUp(0, Vector2());
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mManager.clearAndDestroyAllWidgets();
        mLog.clear();
        ProbeWidget* widget = add(1, 0);
        widget->mTakesDown = true;
        widget->mLetsGo = false;
        mHandler.mOnFocus = [&](Widget* w, FocusEvent e) {
            if (e == row.destroyOn)
                mManager.removeAndDestroyWidget(w);
        };
        row.drive(mManager);
        // The hook refers to this pass's row, and must be gone before the next pass starts
        // clearing and adding widgets.
        mHandler.mOnFocus = nullptr;
        // No RELEASED_UP follows, although the finger is lifted in both rows: there is no widget
        // left to release it from.
        EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 1 ACCEPTED_DOWN"}));
        EXPECT_TRUE(linesAfter(mLog, "1:destroyed").empty());
    }
}

// The loss is reported before the entry, which gives the handler a moment to destroy the very
// widget that is about to receive the finger. The manager has to look again after the report, and
// the finger ends up with no widget.
TEST_F(WidgetManagerTest, HandlerDestroyingTheStealerOnItsLossReport_ReportsNoEntryForIt)
{
    ProbeWidget* stealer = add(1, 0, Vector2(400, 100));
    ProbeWidget* holder = add(2, 5, Vector2(100, 100));
    stealer->mTakesEntered = true;
    holder->mTakesDown = true;
    holder->mLetsGo = false;
    mManager.touchDown(0, Vector2(100, 100));
    mManager.update(0.016f);
    mHandler.mOnFocus = [&](Widget*, FocusEvent e) {
        if (e == Tavrin::FE_LOST)
            mManager.removeAndDestroyWidget(stealer);
    };
    mManager.touchMoved(0, Vector2(400, 100), Vector2());
    mManager.update(0.016f);
    mHandler.mOnFocus = nullptr;
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"focus 2 ACCEPTED_DOWN", "focus 2 LOST"}));
    EXPECT_EQ(finger(0)->focusWidget, nullptr);
}

TEST_F(WidgetManagerTest, HandlerClearingTheWidgetsDuringThePass_SkipsTheDestroyedOnes)
{
    // Added first, so it comes after widget 1 in the pass and is still waiting for its update when
    // the handler clears everything.
    add(2, 0);
    ProbeWidget* first = add(1, 0);
    first->mOnUpdate = [](Widget::WidgetActionRet&) { return true; };
    mHandler.mOnEvent = [&](Widget*) { mManager.clearAndDestroyAllWidgets(); };
    mManager.update(0.016f);
    mHandler.mOnEvent = nullptr;
    EXPECT_TRUE(logHas(mLog, "2:destroyed"));
    EXPECT_FALSE(logHas(mLog, "2:update"));
    EXPECT_EQ(mManager.mRoot->mFirstChild, nullptr);
}

// The handler starts a second walk over the widgets, and adds one, while the update's own walk is
// half done. The inner walk must not move the outer one's place, or widgets 2 and 3 would be
// skipped or updated twice.
TEST_F(WidgetManagerTest, HandlerWalkingTheWidgetsDuringThePass_LeavesThePassWhole)
{
    add(3, 0);
    add(2, 0);
    ProbeWidget* first = add(1, 0);
    bool report = true;
    first->mOnUpdate = [&report](Widget::WidgetActionRet&) { return report; };
    // A widget comes and the clear walks them all while the update's own walk is open.
    mHandler.mOnEvent = [&](Widget*) {
        add(4, 0);
        mManager._clearFingers();
    };
    // Returns the update and reset lines since the last call and empties the log, so each check
    // sees one update alone.
    auto walked = [this] {
        std::vector<std::string> lines;
        for (std::string const& line : mLog)
            if (line.find(":update") != std::string::npos || line.find(":reset") != std::string::npos)
                lines.push_back(line);
        mLog.clear();
        return lines;
    };
    mManager.update(0.016f);
    // Widget 4 is added in front and is reset with the others, but it joined after the pass began
    // and gets no update in it. Widgets 2 and 3 then follow as if nothing had happened.
    EXPECT_EQ(walked(), (std::vector<std::string>{"1:update", "4:reset", "1:reset", "2:reset", "3:reset", "2:update",
                                                  "3:update"}));
    // Stops the hook from running again, which would add another widget 4.
    report = false;
    mManager.update(0.016f);
    EXPECT_EQ(walked(), (std::vector<std::string>{"4:update", "1:update", "2:update", "3:update"}));
    mHandler.mOnEvent = nullptr;
}

// The grab offsets are kept by widget pointer, so the entry must go when the widget does;
// otherwise the next move would shift a destroyed widget.
TEST_F(WidgetManagerTest, DestroyedPickedWidget_LeavesCustomizeModeNothingToMove)
{
    ProbeWidget* widget = add(1, 0, Vector2(200, 200), Vector2(40, 40));
    mManager.setCustomizeMode(true);
    mManager.touchDown(0, Vector2(200, 200));
    mManager.update(0.016f);
    ASSERT_EQ(mManager.getGrabOffsets().size(), 1u);
    mManager.removeAndDestroyWidget(widget);
    EXPECT_TRUE(mManager.getGrabOffsets().empty());
    EXPECT_FALSE(mManager.isMovingWidget());
    mManager.touchMoved(0, Vector2(300, 300), Vector2());
    mManager.update(0.016f);
    EXPECT_TRUE(linesAfter(mLog, "1:destroyed").empty());
}

TEST_F(WidgetManagerTest, WidgetOutlivingItsManager_IsDestroyedSafely)
{
    // Declared ahead of the widget's use and outside the inner block, since the widget writes its
    // last line after the manager and handler are gone.
    EventLog log;
    ProbeWidget* widget = new ProbeWidget(1, Vector2(100, 100), Vector2(100, 100), &log);
    {
        RecordingHandler handler(&log);
        WidgetManager manager(&handler, Vector2(1280, 720));
        manager.addWidget(widget, 0);
        widget->mTakesDown = true;
        manager.touchDown(0, Vector2(100, 100));
        manager.update(0.016f);
        // Removed while its finger is still down, so the widget belongs to the test again and is
        // not deleted along with the manager.
        manager.removeWidget(widget);
    }
    // Another manager alive at the time must not be disturbed either.
    mManager.touchDown(0, Vector2(100, 100));
    // The widget's destructor must not go looking for the manager it once had.
    delete widget;
    EXPECT_TRUE(logHas(log, "1:destroyed"));
    EXPECT_EQ(mManager.getFingerCount(), 1u);
}

// ---- reports arrive during the screen's update ----

// A screen that owns a widget manager, hands it its touches unchanged and
// updates it from its own update.
class WidgetScreen : public Tavrin::GameScreen, public Tavrin::WidgetManagerEventHandler {
public:
    // The loader function makes the screen and has no way to be given a log, so the test sets this
    // pointer before the screen is loaded.
    static EventLog* sLog;

    explicit WidgetScreen(unsigned int name) : GameScreen(name), mManager(this, Vector2(1280, 720))
    {
        // Tells the base screen which manager belongs to it.
        mWidgetManager = &mManager;
        ProbeWidget* widget = new ProbeWidget(1, Vector2(640, 360), Vector2(100, 100), sLog);
        widget->mTakesDown = true;
        widget->mLetsGo = false;
        // Reports in every update, so the log shows where in the screen's update the events fall.
        widget->mOnUpdate = [](Widget::WidgetActionRet& ret) {
            ret.intValue1 = 3;
            return true;
        };
        mManager.addWidget(widget, 0);
    }

    void enter() override {}
    void exit() override {}
    void update(float dt, bool) override
    {
        // These two lines bracket the manager's update; a report between them was made during it.
        sLog->push_back("screen update begins");
        mManager.update(dt);
        sLog->push_back("screen update ends");
    }
    void draw(int) override {}
    void touchDown(int finger, Vector2 position) override { mManager.touchDown(finger, position); }
    void touchMoved(int finger, Vector2 position, Vector2 previous) override
    {
        mManager.touchMoved(finger, position, previous);
    }
    void touchUp(int finger, Vector2 position) override { mManager.touchUp(finger, position); }

    void handleEvent(int widgetId, Widget::WidgetActionRet const& ret, Widget*) override
    {
        sLog->push_back("event " + std::to_string(widgetId) + " i=" + std::to_string(ret.intValue1));
    }
    void handleFocus(Widget* widget, FocusEvent event) override { sLog->push_back(focusText(widget, event)); }

    // Destroyed with the screen, and its widget then writes to the log, so the log has to outlast
    // the screen.
    WidgetManager mManager;
};

EventLog* WidgetScreen::sLog = nullptr;

// Gives a screen for the name 777 and leaves the record as it was for other names.
void loadWidgetScreen(void* parameters)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    if (record->name == 777)
        record->screen = new WidgetScreen(777);
}

TEST(WidgetManagerScreenTest, TouchesBecomeReportsOnlyDuringTheScreensUpdate)
{
    using Tavrin::ScreenManager;
    EventLog log;
    WidgetScreen::sLog = &log;
    // The screen size is shared by the whole program, so the old value is put back at the end for
    // the tests that run later.
    Vector2 const savedSize = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&loadWidgetScreen));
    ScreenManager::addScreenLoader(50, loader);
    ScreenManager::pushScreen(777);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    // Drops the lines of the update that brought the screen in, which contain an event of their
    // own.
    log.clear();

    // Fractions of the screen, as the platform hands them in.
    ScreenManager::touchDown(0, Vector2(0.5f, 0.5f));
    // Half of 1280 by 720 is (640, 360), the widget's centre. The touch has reached the manager,
    // but nothing may be reported until the screen is updated.
    EXPECT_TRUE(linesStartingWith(log, {"focus", "event"}).empty());
    ScreenManager::update(0.02f);
    EXPECT_EQ(linesStartingWith(log, {"screen", "focus", "event"}),
              (std::vector<std::string>{"screen update begins", "focus 1 ACCEPTED_DOWN", "event 1 i=3",
                                        "screen update ends"}));

    // The screen is taken down before the loader and the log go, as its widget still refers to
    // this test's log.
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    ScreenManager::removeScreenLoader(loader);
    Tavrin::ScreenCoord::sScreenSize = savedSize;
    WidgetScreen::sLog = nullptr;
}

} // namespace
