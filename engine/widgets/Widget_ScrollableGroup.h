// A scroll area over one widget group: a drag moves the group inside the area
// with elastic limits, a released drag coasts and springs back into range, and
// screens dolly it to a place or a member with an eased motion.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

#include <vector>

namespace Tavrin {

class Widget_Group;

class Widget_ScrollableGroup : public Widget {
public:
    // The position is the content's home: it sits at home + offset.
    Widget_ScrollableGroup(int id, Vector2 position, Vector2 size);
    ~Widget_ScrollableGroup() override;

    // Set again whenever the content's size changes: the bounds come from it.
    void setGroup(Widget_Group* group);
    // Null when none was set or it was destroyed.
    Widget_Group* getGroup() const { return mContent; }
    // Per axis, 1 scrolls and 0 locks.
    void setDirectionMask(Vector2 mask);

    Vector2 _clampInBounds(Vector2 offset);
    // 0 centres the content; -1 and 1 reach the two ends.
    Vector2 _relativePositionToOffset(Vector2 relative);
    // The offset that brings that member to the area's centre, as far as the
    // bounds allow; the current offset when there is no such member.
    Vector2 _widgetPositionToOffset(int id);
    Vector2 addOffsetToRelativePosition(Vector2 relative);

    void snapTo(Vector2 relative);
    void snapTo(int id);
    // Seconds; a dolly ignores fingers until it ends.
    void _dollyFromTo(Vector2 start, Vector2 end, float duration);
    void dollyToFromCurrentPosition(Vector2 relative, float duration);
    void dollyTo(Vector2 relative, float duration);
    void dollyFromTo(Vector2 relative1, Vector2 relative2, float duration);
    void dollyTo(int id, float duration);
    void dollyFromTo(int id1, int id2, float duration);

    void _updateFinger(bool restart);

    void draw(SpriteBatch* batch) override;
    // Never reports.
    bool update(float dt, WidgetActionRet& ret) override;
    // Notes the finger but lets it go on to the widgets under it.
    bool acceptNewFingerDown(int id, FingerInfo* finger) override;
    // Takes a finger when it moves.
    bool acceptNewFingerEntered(int id, FingerInfo* finger) override;
    bool releaseFingerMoved(int id, FingerInfo* finger) override;
    bool releaseFingerStayed(int id, FingerInfo* finger) override;
    void releaseFingerUp(int id, FingerInfo* finger) override;
    bool releaseFingerLeft(int id, FingerInfo* finger) override;
    void notifyFingerLost(int id, FingerInfo* finger) override;

    // Called by every widget's destructor: an area whose content is
    // destroyed is left without content.
    static void _widgetDestroyed(Widget* widget);

    Vector2 const& getContentSize() const { return mContentSize; }
    float getDamping() const { return mDamping; }
    void setDamping(float value) { mDamping = value; }
    Vector2 const& getDirectionMask() const { return mDirectionMask; }
    float getDollyTimer() const { return mDollyTimer; }
    FingerInfo* getHeldFinger() const { return mHeldFinger; }
    int getHeldFingerId() const { return mHeldFingerId; }
    Vector2 const& getHomePosition() const { return mHomePosition; }
    Vector2 const& getLowerBound() const { return mLowerBound; }
    Vector2 const& getUpperBound() const { return mUpperBound; }
    Vector2 const& getOffset() const { return mOffset; }
    int getOverscrollLimit() const { return mOverscrollLimit; }
    Vector2 const& getVelocity() const { return mVelocity; }
    void setVelocity(Vector2 const& value) { mVelocity = value; }

private:
    FingerInfo* mHeldFinger; // the manager's record while dragging with it
    int mHeldFingerId; // -1 when none is noted
    Widget_Group* mContent; // not owned
    Vector2 mContentSize; // drawn size when the content was set
    Vector2 mUpperBound;
    Vector2 mLowerBound;
    Vector2 mOffset; // the content's shift from home
    Vector2 mFingerDelta; // last finger movement, masked
    Vector2 mHomePosition;
    Vector2 mVelocity; // pixels per second
    float mDamping; // velocity factor per update while coasting
    Vector2 mDirectionMask;
    float mDollyTimer; // seconds into the dolly; -1 when none runs
    float mDollyDuration;
    Vector2 mDollyStart;
    Vector2 mDollyEnd;
    int mOverscrollLimit; // pixels a drag may still go past a bound

    bool _dollying() const;
    // The damping that settles: mDamping when it lies in [0, 1), else the default.
    float _usableDamping();

    bool mBadDampingLogged;
    static std::vector<Widget_ScrollableGroup*> sLiveAreas;
};

} // namespace Tavrin
