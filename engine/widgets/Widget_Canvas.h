// The level editor's touch surface: it turns up to two fingers into down,
// drag, tap, release and pinch reports.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

namespace Tavrin {

class Widget_Canvas : public Widget {
public:
    enum {
        EVENT_NONE = 0,
        EVENT_DOWN = 1,
        EVENT_DRAG = 2,
        EVENT_TAP = 3,
        EVENT_RELEASE = 4,
        EVENT_PINCH = 5 // reported, never pending
    };

    Widget_Canvas(int id, Vector2 position, Vector2 size);
    ~Widget_Canvas() override;

    // First free slot takes the finger; a third finger is declined.
    bool _acceptFinger(int id, FingerInfo* finger);
    bool _releaseFinger(int id, FingerInfo* finger);

    void reset() override;
    // intValue1 the event kind, intValue2 the first finger's id, floatValue1
    // and floatValue2 a position or a difference.
    bool update(float dt, WidgetActionRet& ret) override;
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    float getTapDuration() const { return tapDuration; }
    void setTapDuration(float seconds) { tapDuration = seconds; }
    float getTapDistance() const { return tapDistance; }
    void setTapDistance(float pixels) { tapDistance = pixels; }
    // The fingers held, first and second, or null: the editor reads both
    // positions of each for drags, turns and pinches.
    FingerInfo const* getFirstFinger() const { return mFirstFinger; }
    FingerInfo const* getSecondFinger() const { return mSecondFinger; }
    // On (the default), a finger that slides onto the canvas is taken.
    void setAcceptEnteringFingers(bool accept) { mAcceptEnteringFingers = accept; }

private:
    // The manager's records, held only between taking and giving up a finger.
    FingerInfo* mFirstFinger;
    int mFirstFingerId;
    FingerInfo* mSecondFinger;
    int mSecondFingerId;
    // Seconds the first finger has been down; -1 for one that slid on, which
    // never makes a tap.
    float mHoldTimer;
    Vector2 mEventPosition;
    int mPendingEvent;
    bool mAcceptEnteringFingers;
    float tapDuration; // seconds
    float tapDistance; // pixels; a release nearer than this to the touch-down is a tap

    // The same for the second finger, carried over when it becomes the first:
    // a tap is judged against the finger's own touch-down, not the partner's.
    float mSecondHoldTimer;
    Vector2 mFirstDownPosition;
    Vector2 mSecondDownPosition;

    bool _holdsFirst(int id) const { return mFirstFinger && id == mFirstFingerId; }
    bool _holdsSecond(int id) const { return mSecondFinger && id == mSecondFingerId; }
    enum FingerSlot : int {
        SLOT_DECLINED = 0,
        SLOT_FIRST = 1,
        SLOT_SECOND = 2,
    };
    FingerSlot _takeFinger(int id, FingerInfo* finger);
};

} // namespace Tavrin
