// The canvas: the first finger drives drag, tap and release, a second one
// makes a pinch; one pending event is reported per update and then cleared.
#include "engine/widgets/Widget_Canvas.h"

#include "engine/core/Logger.h"

#include <cmath>

namespace Tavrin {

namespace {

// Two finger slots and one pending event carry the state from the touch callbacks to update. The
// accept calls fill the slots, the release calls empty them, and update reports the pending event
// once; with none pending it reports a pinch for as long as both slots are filled. The second slot
// is filled only while the first is, because a first finger that goes is replaced by the second,
// together with that finger's own timer and touch-down position. Drag and pinch are measured from
// the held records at update time, so the slots must not outlive those records.
float distance(Vector2 const& a, Vector2 const& b)
{
    return (a - b).length();
}

} // namespace

Widget_Canvas::Widget_Canvas(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_CANVAS, position, size, WO_PORTRAIT_UP, 0)
    , mFirstFinger(nullptr)
    , mFirstFingerId(0)
    , mSecondFinger(nullptr)
    , mSecondFingerId(0)
    , mHoldTimer(0.0f)
    , mEventPosition()
    , mPendingEvent(EVENT_NONE)
    , mAcceptEnteringFingers(true)
    , tapDuration(0.25f)
    , tapDistance(10.0f)
    , mSecondHoldTimer(0.0f)
    , mFirstDownPosition()
    , mSecondDownPosition()
{
}

Widget_Canvas::~Widget_Canvas() = default;

Widget_Canvas::FingerSlot Widget_Canvas::_takeFinger(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_Canvas: declined finger %i without a record", id);
        return SLOT_DECLINED;
    }
    // The same id again takes its old place rather than a second one.
    if (_holdsFirst(id) || (!mFirstFinger && !_holdsSecond(id))) {
        mFirstFinger = finger;
        mFirstFingerId = id;
        return SLOT_FIRST;
    }
    // With the first slot taken by another id, the finger goes here or nowhere, so the second slot
    // never fills ahead of the first.
    if (_holdsSecond(id) || !mSecondFinger) {
        mSecondFinger = finger;
        mSecondFingerId = id;
        return SLOT_SECOND;
    }
    return SLOT_DECLINED;
}

bool Widget_Canvas::_acceptFinger(int id, FingerInfo* finger)
{
    return _takeFinger(id, finger) != SLOT_DECLINED;
}

bool Widget_Canvas::_releaseFinger(int id, FingerInfo*)
{
    if (_holdsFirst(id)) {
        // The held record is the manager's and still alive here.
        Vector2 const pos = mFirstFinger->curPos;
        // With the default limits, a lift after 0.2 seconds and 6 pixels from the touch-down is a
        // tap, while one after 0.3 seconds is a release. Both limits are exclusive, and a timer of
        // -1 fails the first test. This must be judged before the second finger's timer and
        // position overwrite the first's below.
        bool const tap = mHoldTimer >= 0.0f && mHoldTimer < tapDuration
                         && distance(pos, mFirstDownPosition) < tapDistance;
        if (tap) {
            mPendingEvent = EVENT_TAP;
            mEventPosition = pos;
        } else if (mSecondFinger) {
            // The gesture goes on with the remaining finger, so lifting one finger of a pinch
            // reports no release.
            mPendingEvent = EVENT_NONE;
        } else {
            mPendingEvent = EVENT_RELEASE;
            mEventPosition = pos;
        }
        mFirstFinger = mSecondFinger;
        // Without a partner the id stays, so the tap or release report names
        // the finger that made it.
        if (mSecondFinger) {
            mFirstFingerId = mSecondFingerId;
            mHoldTimer = mSecondHoldTimer;
            mFirstDownPosition = mSecondDownPosition;
        }
        mSecondFinger = nullptr;
        mSecondFingerId = 0;
        return true;
    }
    if (_holdsSecond(id)) {
        mSecondFinger = nullptr;
        mSecondFingerId = 0;
        return true;
    }
    return false;
}

// Drops both records without reading them and, unlike _releaseFinger, raises neither a tap nor a
// release.
void Widget_Canvas::reset()
{
    mFirstFinger = nullptr;
    mFirstFingerId = 0;
    mSecondFinger = nullptr;
    mSecondFingerId = 0;
}

bool Widget_Canvas::update(float dt, WidgetActionRet& ret)
{
    if (std::isfinite(dt) && dt > 0.0f) {
        if (mFirstFinger && mHoldTimer >= 0.0f)
            mHoldTimer += dt;
        if (mSecondFinger && mSecondHoldTimer >= 0.0f)
            mSecondHoldTimer += dt;
    }

    // The event is taken out before the switch, so it is reported once, whichever branch handles
    // it.
    int const event = mPendingEvent;
    mPendingEvent = EVENT_NONE;
    switch (event) {
    case EVENT_DOWN:
    case EVENT_TAP:
    case EVENT_RELEASE:
        ret.floatValue1 = mEventPosition.x;
        ret.floatValue2 = mEventPosition.y;
        break;
    // A drag reports movement, not a place: from (100, 50) to (104, 47) gives (4, -3). If the
    // first slot has been emptied since the event was set, the difference is zero.
    case EVENT_DRAG: {
        Vector2 const drag = mFirstFinger ? mFirstFinger->curPos - mFirstFinger->lastPos : Vector2();
        ret.floatValue1 = drag.x;
        ret.floatValue2 = drag.y;
        break;
    }
    // Reached when nothing was pending. Fingers that were 100 pixels apart and are now 120 apart
    // give a pinch of 20; closing fingers give a negative value.
    default:
        if (!mFirstFinger || !mSecondFinger)
            return false;
        ret.intValue1 = EVENT_PINCH;
        ret.intValue2 = mFirstFingerId;
        ret.floatValue1 = distance(mFirstFinger->curPos, mSecondFinger->curPos)
                          - distance(mFirstFinger->lastPos, mSecondFinger->lastPos);
        return true;
    }
    ret.intValue1 = event;
    ret.intValue2 = mFirstFingerId;
    return true;
}

bool Widget_Canvas::acceptNewFingerDown(int id, FingerInfo* finger)
{
    FingerSlot const slot = _takeFinger(id, finger);
    if (slot == SLOT_DECLINED)
        return false;
    if (slot == SLOT_FIRST) {
        mHoldTimer = 0.0f;
        mFirstDownPosition = finger->curPos;
    } else {
        mSecondHoldTimer = 0.0f;
        mSecondDownPosition = finger->curPos;
    }
    mEventPosition = finger->curPos;
    mPendingEvent = EVENT_DOWN;
    return true;
}

// Sets no pending event, so a finger that slides on first shows up in the reports as a drag or as
// half of a pinch.
bool Widget_Canvas::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    if (!mAcceptEnteringFingers)
        return false;
    FingerSlot const slot = _takeFinger(id, finger);
    if (slot == SLOT_DECLINED)
        return false;
    if (slot == SLOT_FIRST)
        mHoldTimer = -1.0f;
    else
        mSecondHoldTimer = -1.0f;
    return true;
}

bool Widget_Canvas::releaseFingerMoved(int id, FingerInfo*)
{
    // A tap or release still waiting for its report is not overwritten by the
    // promoted finger's drag.
    if (_holdsFirst(id) && !mSecondFinger && mPendingEvent == EVENT_NONE)
        mPendingEvent = EVENT_DRAG;
    return false;
}

bool Widget_Canvas::releaseFingerStayed(int id, FingerInfo* finger)
{
    return releaseFingerMoved(id, finger);
}

void Widget_Canvas::releaseFingerUp(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

bool Widget_Canvas::releaseFingerLeft(int id, FingerInfo* finger)
{
    return _releaseFinger(id, finger);
}

void Widget_Canvas::notifyFingerLost(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

} // namespace Tavrin
