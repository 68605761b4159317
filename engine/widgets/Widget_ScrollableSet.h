// A row of widget groups laid out as pages side by side that the player swipes
// between: the content follows the finger, a quick swipe turns one page, a
// released drag settles on the nearest page, and the ends are elastic. A
// linked slider shows and sets the page.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

#include <vector>

namespace Tavrin {

class Widget_Group;
class Widget_Slider;

class Widget_ScrollableSet : public Widget {
public:
    // Pages 0.7 of the width apart.
    Widget_ScrollableSet(int id, Vector2 position, Vector2 size);
    // Drops its lists, not the pages.
    ~Widget_ScrollableSet() override;

    // Moves the group, members included, to its page's place.
    void addGroup(Widget_Group* group);
    // For pages added afterwards.
    void setDistanceBetween(float distance);
    float getDistanceBetween() const { return mDistance; }
    void linkSlider(Widget_Slider* slider);
    void sliderMoved(Widget_Slider* slider);
    void _updateSlider();
    void setIndex(int page);
    // Seconds.
    void dollyTo(int page, float duration);
    void dollyFromTo(int from, int to, float duration);
    void _updateFinger(bool restart);

    int getPage() const { return mPage; }
    int getPageCount() const { return mPageCount; }
    float getOffset() const { return mOffset; }
    bool isDollying() const { return mDollyTarget != -1; }

    void draw(SpriteBatch* batch) override;
    // Never reports.
    bool update(float dt, WidgetActionRet& ret) override;
    // Notes the finger but lets the touch-down go on to the page under it.
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

private:
    // The far end: -(page count - 1) x distance; 0 with fewer than two pages.
    float _lastOffset() const;
    void _release();
    // v for the slider, 0 to 1; 0 when there is no second page to scroll to.
    float _sliderFraction(float pages) const;

    FingerInfo* mHeldFinger;
    int mHeldFingerId;
    int mPage;
    int mPageAtTouchDown;
    int mPageCount;
    float mOffset;
    float mFingerDelta;
    float mDistance;
    float mTimeSinceRelease;
    float mVelocity;
    float mDamping;
    int mDollyTarget;
    float mDollyTimer;
    float mDollyDuration;
    std::vector<Widget_Group*> mPages;
    std::vector<int> mPageHomeX;
    Widget_Slider* mSlider;
};

} // namespace Tavrin
