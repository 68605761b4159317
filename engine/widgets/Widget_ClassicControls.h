// Left-or-right steering from one finger, plus the pinch of a second finger;
// it reports on every update whether a finger is down or not.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_ClassicControls : public Widget {
public:
    // Not customizable: customize mode leaves it where the layout put it.
    Widget_ClassicControls(int id, Vector2 position, Vector2 size);
    ~Widget_ClassicControls() override;

    // (0, 0) without a main finger.
    Vector2 getMainFingerPos() const;

    bool _acceptFinger(int id, FingerInfo* finger);
    // Giving up the main finger makes the second one the main finger.
    void _releaseFinger(int id, FingerInfo* finger);

    void reset() override;
    // floatValue1 the direction (+1, -1, or 0 without a main finger),
    // floatValue2 the change of the two fingers' distance since the last update.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    FingerInfo* getMainFinger() const { return mMainFinger; }
    FingerInfo* getSecondFinger() const { return mSecondFinger; }

private:
    // The manager's records, held only between taking and giving up a finger.
    FingerInfo* mMainFinger;
    FingerInfo* mSecondFinger;
};

} // namespace Tavrin
