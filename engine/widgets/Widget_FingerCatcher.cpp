// The finger catcher: caught fingers by id, their last positions, and the
// queue of lost fingers that the owning screen empties.
#include "engine/widgets/Widget_FingerCatcher.h"

#include "engine/core/Logger.h"

#include <algorithm>

namespace Tavrin {

// Fingers enter a map of held ones when a touch is accepted, then move to a queue of losses when
// it ends. The up, left and lost handlers share _releaseFinger, while move and stay reports share
// _noteMove, which refreshes the stored position. The owner walks the queue, reads a position by
// id, then calls lostFingerHandled; update only reports the two counts.
Widget_FingerCatcher::Widget_FingerCatcher(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_FINGER_CATCHER, position, size, WO_PORTRAIT_UP, 0)
    , mAcceptEnteringFingers(false)
{
}

Widget_FingerCatcher::~Widget_FingerCatcher() = default;

Vector2 Widget_FingerCatcher::getLostFingerPosition(int id) const
{
    auto const found = mFingerPositions.find(id);
    return found == mFingerPositions.end() ? Vector2() : found->second;
}

void Widget_FingerCatcher::lostFingerHandled(int id)
{
    // An id can be queued more than once when it is reused: with 3, 5, 3 queued, handling 3 leaves
    // 5, 3.
    auto const found = std::find(mLostFingers.begin(), mLostFingers.end(), id);
    if (found != mLostFingers.end())
        mLostFingers.erase(found);
}

bool Widget_FingerCatcher::_acceptFinger(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_FingerCatcher: declined finger %i without a record", id);
        return false;
    }
    // Catching an id that is already held replaces its record and starts the count at 0 again.
    mCaughtFingers[id] = CaughtFingerInfo{0, finger};
    mFingerPositions[id] = finger->curPos;
    return true;
}

bool Widget_FingerCatcher::_releaseFinger(int id, FingerInfo* finger)
{
    // Only a held finger is queued, so a left report followed by a lost one for the same touch
    // counts as one loss, and after reset a release queues nothing.
    auto const caught = mCaughtFingers.find(id);
    if (caught != mCaughtFingers.end()) {
        mCaughtFingers.erase(caught);
        mLostFingers.push_back(id);
    }
    if (finger)
        mFingerPositions[id] = finger->curPos;
    return true;
}

void Widget_FingerCatcher::_noteMove(int id, FingerInfo* finger)
{
    if (finger)
        mFingerPositions[id] = finger->curPos;
    auto const caught = mCaughtFingers.find(id);
    if (caught != mCaughtFingers.end())
        ++caught->second.updateCount;
}

void Widget_FingerCatcher::reset()
{
    mCaughtFingers.clear();
}

bool Widget_FingerCatcher::update(float, WidgetActionRet& ret)
{
    ret.intValue1 = static_cast<int>(mCaughtFingers.size());
    ret.intValue2 = static_cast<int>(mLostFingers.size());
    return true;
}

bool Widget_FingerCatcher::acceptNewFingerDown(int id, FingerInfo* finger)
{
    return _acceptFinger(id, finger);
}

bool Widget_FingerCatcher::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    // With the flag off the test stops here and not even a position is stored.
    return mAcceptEnteringFingers && _acceptFinger(id, finger);
}

bool Widget_FingerCatcher::releaseFingerMoved(int id, FingerInfo* finger)
{
    _noteMove(id, finger);
    return false;
}

bool Widget_FingerCatcher::releaseFingerStayed(int id, FingerInfo* finger)
{
    _noteMove(id, finger);
    return false;
}

void Widget_FingerCatcher::releaseFingerUp(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

bool Widget_FingerCatcher::releaseFingerLeft(int id, FingerInfo* finger)
{
    return _releaseFinger(id, finger);
}

void Widget_FingerCatcher::notifyFingerLost(int id, FingerInfo* finger)
{
    _releaseFinger(id, finger);
}

} // namespace Tavrin
