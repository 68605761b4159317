// The classic controls: which side of the centre the main finger is on, along
// the axis the orientation picks, and the pinch of a second finger.
#include "engine/widgets/Widget_ClassicControls.h"

#include "engine/core/Logger.h"

namespace Tavrin {

// Holds up to two finger records and turns them into a direction and a pinch each time update
// runs. Nothing is computed in the touch callbacks: they only fill and empty the two slots, and
// update reads the positions from the records. Slots are matched by record pointer, not by finger
// id. The second slot is filled only while the main one is, since giving up the main finger moves
// the second one up.
Widget_ClassicControls::Widget_ClassicControls(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_CLASSIC_CONTROLS, position, size, WO_PORTRAIT_UP, 0)
    , mMainFinger(nullptr)
    , mSecondFinger(nullptr)
{
    customizable = false;
}

Widget_ClassicControls::~Widget_ClassicControls() = default;

// (0, 0) can also be a real position, so a caller that must tell the two apart checks
// getMainFinger.
Vector2 Widget_ClassicControls::getMainFingerPos() const
{
    return mMainFinger ? mMainFinger->curPos : Vector2();
}

bool Widget_ClassicControls::_acceptFinger(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ClassicControls: declined finger %i without a record", id);
        return false;
    }
    // A record it already holds keeps its place.
    if (finger == mMainFinger || finger == mSecondFinger)
        return true;
    if (!mMainFinger) {
        mMainFinger = finger;
        return true;
    }
    if (!mSecondFinger) {
        mSecondFinger = finger;
        return true;
    }
    return false;
}

void Widget_ClassicControls::_releaseFinger(int, FingerInfo* finger)
{
    if (!finger)
        return;
    if (finger == mMainFinger) {
        mMainFinger = mSecondFinger;
        mSecondFinger = nullptr;
    } else if (finger == mSecondFinger) {
        mSecondFinger = nullptr;
    }
}

void Widget_ClassicControls::reset()
{
    mMainFinger = nullptr;
    mSecondFinger = nullptr;
}

bool Widget_ClassicControls::update(float, WidgetActionRet& ret)
{
    float direction = 0.0f;
    if (mMainFinger) {
        Vector2 const centre = getWorldPosition();
        Vector2 const pos = mMainFinger->curPos;
        // In portrait with the centre at x 240, a finger at x 300 gives +1 for WO_PORTRAIT_UP and
        // -1 for WO_PORTRAIT_DOWN. A finger exactly on the centre line counts as the lower side,
        // so 0 is left to mean no finger.
        if (orientation == WO_PORTRAIT_DOWN || orientation == WO_PORTRAIT_UP) {
            direction = pos.x > centre.x ? 1.0f : -1.0f;
            if (orientation == WO_PORTRAIT_DOWN)
                direction = -direction;
        } else {
            direction = pos.y > centre.y ? 1.0f : -1.0f;
            if (orientation == WO_LANDSCAPE_DOWN)
                direction = -direction;
        }
    }
    float pinch = 0.0f;
    // Spreading fingers give a positive value: 120 pixels apart now against 100 before is 20.
    if (mMainFinger && mSecondFinger) {
        pinch = (mMainFinger->curPos - mSecondFinger->curPos).length()
                - (mMainFinger->lastPos - mSecondFinger->lastPos).length();
    }
    ret.floatValue1 = direction;
    ret.floatValue2 = pinch;
    return true;
}

bool Widget_ClassicControls::acceptNewFingerDown(int id, FingerInfo* finger)
{
    return _acceptFinger(id, finger);
}

bool Widget_ClassicControls::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    return _acceptFinger(id, finger);
}

// Moves need no handling, because update reads the current position from the record.
bool Widget_ClassicControls::releaseFingerMoved(int, FingerInfo*)
{
    return false;
}

bool Widget_ClassicControls::releaseFingerStayed(int, FingerInfo*)
{
    return false;
}

void Widget_ClassicControls::releaseFingerUp(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

bool Widget_ClassicControls::releaseFingerLeft(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
    return true;
}

void Widget_ClassicControls::notifyFingerLost(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

} // namespace Tavrin
