// The in-game screen's invisible catcher: it holds every finger that goes down
// on it and queues the ones it has lost, so the screen can turn them into
// touches of the level world at its own pace.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

#include <list>
#include <map>

namespace Tavrin {

class Widget_FingerCatcher : public Widget {
public:
    struct CaughtFingerInfo {
        // 0 when just caught; one more at every move or stay report.
        int updateCount;
        // The manager's record, alive while the catcher holds the finger.
        FingerInfo* finger;
    };

    Widget_FingerCatcher(int id, Vector2 position, Vector2 size);
    ~Widget_FingerCatcher() override;

    // (0, 0) for a finger the catcher never saw.
    Vector2 getLostFingerPosition(int id) const;
    // Drops the oldest queued loss of that finger, if any.
    void lostFingerHandled(int id);
    // The fingers held now, in ascending finger id.
    std::map<int, CaughtFingerInfo> const& getCaughtFingers() const { return mCaughtFingers; }
    // Released since the screen last handled them, oldest first.
    std::list<int> const& getLostFingers() const { return mLostFingers; }

    bool _acceptFinger(int id, FingerInfo* finger);
    bool _releaseFinger(int id, FingerInfo* finger);

    // Forgets the caught fingers only; positions and losses stay for the screen.
    void reset() override;
    // Reports every update: intValue1 caught fingers, intValue2 lost fingers.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    bool isAcceptingEnteringFingers() const { return mAcceptEnteringFingers; }
    void setAcceptEnteringFingers(bool value) { mAcceptEnteringFingers = value; }

private:
    // Read by the owning screen, in ascending finger id.
    std::map<int, CaughtFingerInfo> mCaughtFingers;
    // Last known position of every finger ever caught; never pruned.
    std::map<int, Vector2> mFingerPositions;
    // Released since the screen last handled them, oldest first.
    std::list<int> mLostFingers;
    bool mAcceptEnteringFingers;

    void _noteMove(int id, FingerInfo* finger);
};

} // namespace Tavrin
