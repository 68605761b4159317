// The scrollable group: elastic dragging, coasting with spring-back, and eased
// dollies of the content group's offset.
#include "engine/widgets/Widget_ScrollableGroup.h"

#include "engine/core/Logger.h"
#include "engine/widgets/Widget_Group.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Moves a content group by an offset from the home position, driven by a dolly, a held finger or
// coasting, in that order of precedence. Finger events change the offset at once and leave a
// delta, from which update derives the speed for coasting after release. setGroup must run first,
// as it measures the bounds that clamping, dragging and springing share. This list holds the live
// areas: constructor and destructor keep it current, and _widgetDestroyed walks it to clear
// pointers to content that is gone.
std::vector<Widget_ScrollableGroup*> Widget_ScrollableGroup::sLiveAreas;

namespace {

// A factor on the speed per update, not per second: after ten updates about 35% is left.
float const kDefaultDamping = 0.9f;

// Half the length by which the content outgrows the area; 0 when it does not.
// A mirrored (negative) size is as long as its magnitude.
float halfRange(float content, float area)
{
    // Content 1000 long in an area of 400 gives 300, so the offset may run from -300 to 300. A
    // size that is not finite gives 0 and pins the axis to the centre.
    float const range = (std::fabs(content) - std::fabs(area)) * 0.5f;
    return std::isfinite(range) && range > 0.0f ? range : 0.0f;
}

float clampAxis(float value, float lower, float upper)
{
    // NaN would otherwise pass through both comparisons and stick.
    if (std::isnan(value))
        value = 0.0f;
    return std::min(std::max(value, lower), upper);
}

// One axis of a drag: free within the bounds, half speed past them up to the
// overscroll limit, still beyond it.
float dragAxis(float offset, float delta, float lower, float upper, float limit)
{
    // The full step decides the zone, then the whole step is halved. With upper 300 and limit 200,
    // offset 290 plus 30 would be 320, so it becomes 305; offset 490 plus 20 would pass 500 and
    // stays 490.
    float const next = offset + delta;
    if (next > upper)
        return next <= upper + limit ? offset + delta * 0.5f : offset;
    if (next < lower)
        return next >= lower - limit ? offset + delta * 0.5f : offset;
    return next;
}

// Halves the gap to the bound it lies beyond, and lands on the bound once the
// whole pixels of the gap are 3 or fewer.
float springAxis(float offset, float lower, float upper)
{
    float bound;
    if (offset > upper)
        bound = upper;
    else if (offset < lower)
        bound = lower;
    else
        return offset;
    // With upper 300, an offset of 340 goes to 320, 310, 305, 302.5 and then 300. Without the
    // final landing, halving would creep towards the bound for many more updates.
    float const gap = bound - offset;
    if (std::fabs(std::trunc(gap)) > 3.0f)
        return offset + gap * 0.5f;
    return bound;
}

float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

Widget_ScrollableGroup::Widget_ScrollableGroup(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SCROLLABLE_GROUP, position, size, WO_PORTRAIT_UP, 0)
    , mHeldFinger(nullptr)
    , mHeldFingerId(-1)
    , mContent(nullptr)
    , mContentSize()
    , mUpperBound()
    , mLowerBound()
    , mOffset()
    , mFingerDelta()
    , mHomePosition(position)
    , mVelocity()
    , mDamping(kDefaultDamping)
    , mDirectionMask(1.0f, 1.0f)
    , mDollyTimer(-1.0f)
    , mDollyDuration(0.0f)
    , mDollyStart()
    , mDollyEnd()
    , mOverscrollLimit(200)
    , mBadDampingLogged(false)
{
    sLiveAreas.push_back(this);
}

Widget_ScrollableGroup::~Widget_ScrollableGroup()
{
    // The constructor put this area in the list, so find succeeds; erasing the end iterator would
    // be undefined.
    sLiveAreas.erase(std::find(sLiveAreas.begin(), sLiveAreas.end(), this));
}

void Widget_ScrollableGroup::_widgetDestroyed(Widget* widget)
{
    for (Widget_ScrollableGroup* area : sLiveAreas) {
        // Compares addresses without touching the widget. An area whose content is cleared does
        // nothing in update until setGroup is called again.
        if (area->mContent == widget)
            area->mContent = nullptr;
    }
}

void Widget_ScrollableGroup::setGroup(Widget_Group* group)
{
    mContent = group;
    // Sizes are read at the time of this call, so call it again after the content or the area
    // changes size. A null group gives zero bounds.
    mContentSize = group ? group->mLocalScale * group->getBaseSize() : Vector2();
    Vector2 const area = mLocalScale * baseSize;
    mUpperBound = Vector2(halfRange(mContentSize.x, area.x), halfRange(mContentSize.y, area.y));
    mLowerBound = -mUpperBound;
}

void Widget_ScrollableGroup::setDirectionMask(Vector2 mask)
{
    // A factor per axis: (0, 1) allows vertical scrolling and holds x at the home position.
    mDirectionMask = mask;
}

Vector2 Widget_ScrollableGroup::_clampInBounds(Vector2 offset)
{
    return Vector2(clampAxis(offset.x, mLowerBound.x, mUpperBound.x),
                   clampAxis(offset.y, mLowerBound.y, mUpperBound.y));
}

Vector2 Widget_ScrollableGroup::_relativePositionToOffset(Vector2 relative)
{
    // The upper bound is half the overhang, or 0 where the content is smaller,
    // which the clamp would have made of the negative overhang anyway.
    return _clampInBounds(Vector2(-relative.x * mUpperBound.x, -relative.y * mUpperBound.y));
}

Vector2 Widget_ScrollableGroup::_widgetPositionToOffset(int id)
{
    Widget* member = mContent ? mContent->getWidget(id) : nullptr;
    if (!member) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ScrollableGroup %s: no content widget %i to scroll to", mName, id);
        // Keeping the current offset makes a snap or dolly to an unknown id stay where it is.
        return mOffset;
    }
    // Moving the content by the opposite of the member's distance from the group's position brings
    // it to the middle, as far as the bounds allow: a member 120 to the right needs -120. Both are
    // world positions, so the current scroll cancels out.
    return _clampInBounds(-(member->getWorldPosition() - mContent->getWorldPosition()));
}

Vector2 Widget_ScrollableGroup::addOffsetToRelativePosition(Vector2 relative)
{
    // Only returns the sum; mOffset is unchanged. From -150 with a bound of 300, relative 0.5
    // gives -300.
    return _clampInBounds(mOffset + _relativePositionToOffset(relative));
}

void Widget_ScrollableGroup::snapTo(Vector2 relative)
{
    // The content itself moves at the next update. A running dolly goes on and overwrites this
    // offset.
    mOffset = mDirectionMask * _relativePositionToOffset(relative);
}

void Widget_ScrollableGroup::snapTo(int id)
{
    mOffset = mDirectionMask * _widgetPositionToOffset(id);
}

void Widget_ScrollableGroup::_dollyFromTo(Vector2 start, Vector2 end, float duration)
{
    if (!std::isfinite(duration) || duration < 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ScrollableGroup %s: dolly of %f seconds runs as an instant one", mName,
                       duration);
        duration = 0.0f;
    }
    // The start is clamped too, so a dolly begun in the overscroll zone sets off from the bound.
    mDollyStart = _clampInBounds(start);
    mDollyEnd = _clampInBounds(end);
    // 0 marks the dolly as running, as a negative timer means none. Even a duration of 0 is
    // carried out by the next update.
    mDollyTimer = 0.0f;
    mDollyDuration = duration;
}

void Widget_ScrollableGroup::dollyToFromCurrentPosition(Vector2 relative, float duration)
{
    _dollyFromTo(mOffset, addOffsetToRelativePosition(relative), duration);
}

void Widget_ScrollableGroup::dollyTo(Vector2 relative, float duration)
{
    _dollyFromTo(mOffset, _relativePositionToOffset(relative), duration);
}

void Widget_ScrollableGroup::dollyFromTo(Vector2 relative1, Vector2 relative2, float duration)
{
    _dollyFromTo(_relativePositionToOffset(relative1), _relativePositionToOffset(relative2), duration);
}

void Widget_ScrollableGroup::dollyTo(int id, float duration)
{
    _dollyFromTo(mOffset, _widgetPositionToOffset(id), duration);
}

void Widget_ScrollableGroup::dollyFromTo(int id1, int id2, float duration)
{
    _dollyFromTo(_widgetPositionToOffset(id1), _widgetPositionToOffset(id2), duration);
}

bool Widget_ScrollableGroup::_dollying() const
{
    return mDollyTimer >= 0.0f;
}

void Widget_ScrollableGroup::_updateFinger(bool restart)
{
    // A running dolly cannot be dragged; finger movement during it is ignored.
    if (_dollying())
        return;
    if (restart) {
        // A new touch clears the speed, which stops content that is still coasting.
        mVelocity = Vector2();
        mFingerDelta = Vector2();
    } else if (mHeldFinger) {
        Vector2 const delta = mHeldFinger->curPos - mHeldFinger->lastPos;
        mFingerDelta = Vector2(finiteOrZero(delta.x), finiteOrZero(delta.y));
    } else {
        mFingerDelta = Vector2();
    }
    // Masking the delta also keeps a locked axis out of the speed that update derives from it.
    mFingerDelta *= mDirectionMask;
    float const limit = static_cast<float>(mOverscrollLimit);
    Vector2 const next(dragAxis(mOffset.x, mFingerDelta.x, mLowerBound.x, mUpperBound.x, limit),
                       dragAxis(mOffset.y, mFingerDelta.y, mLowerBound.y, mUpperBound.y, limit));
    mOffset = mDirectionMask * next;
}

float Widget_ScrollableGroup::_usableDamping()
{
    // At 1 or more the content would coast for ever, below 0 it would shake.
    if (mDamping >= 0.0f && mDamping < 1.0f) {
        mBadDampingLogged = false;
        return mDamping;
    }
    // Logs once per run of bad values; a usable damping rearms the warning. NaN fails both
    // comparisons above and ends here as well.
    if (!mBadDampingLogged) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ScrollableGroup %s: damping %f would not settle; using %f", mName,
                       mDamping, kDefaultDamping);
        mBadDampingLogged = true;
    }
    return kDefaultDamping;
}

void Widget_ScrollableGroup::draw(SpriteBatch*) {}

bool Widget_ScrollableGroup::update(float dt, WidgetActionRet&)
{
    if (!mContent)
        return false;
    float step = dt;
    if (!std::isfinite(step) || step < 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ScrollableGroup %s: time step %f counts as 0", mName, dt);
        step = 0.0f;
    }

    // The offset as it stood before this update.
    mContent->setLocalPosition(mHomePosition + mOffset);

    if (_dollying()) {
        mDollyTimer += step;
        float const u = mDollyDuration > 0.0f ? std::min(std::max(mDollyTimer / mDollyDuration, 0.0f), 1.0f) : 1.0f;
        // A half cosine starts and ends gently. At 0.5 of 2 seconds u is 0.25 and eased about
        // 0.146, so a dolly from 0 to -300 stands near -44.
        float const eased = 0.5f - 0.5f * std::cos(3.14159265f * u);
        mOffset = mDirectionMask * (mDollyStart + (mDollyEnd - mDollyStart) * eased);
        // Tested after the offset is set: u has reached 1 by then, so the dolly lands on its end
        // before the timer goes idle.
        if (mDollyTimer >= mDollyDuration)
            mDollyTimer = -1.0f;
    } else if (mHeldFinger) {
        // No time passed: the last speed is the best guess there is.
        if (step > 0.0f) {
            // Pixels per second: a delta of 8 in 0.016 s gives 500. A finger resting before
            // release has a delta of 0, so the content does not coast.
            Vector2 const velocity = mFingerDelta / step;
            mVelocity = Vector2(finiteOrZero(velocity.x), finiteOrZero(velocity.y));
        }
    } else {
        mVelocity *= _usableDamping();
        // At speed 500 and damping 0.9, a step of 0.016 moves the content 450 * 0.016 = 7.2
        // pixels. The spring then pulls back whatever lies past a bound.
        mOffset += mVelocity * step;
        Vector2 next(springAxis(mOffset.x, mLowerBound.x, mUpperBound.x),
                     springAxis(mOffset.y, mLowerBound.y, mUpperBound.y));
        // An infinite offset becomes NaN in the spring. The clamp turns NaN into 0, which lies
        // within the bounds, so the content returns to the centre instead of being lost.
        if (!std::isfinite(next.x) || !std::isfinite(next.y))
            next = _clampInBounds(next);
        mOffset = next;
    }
    return false;
}

bool Widget_ScrollableGroup::acceptNewFingerDown(int id, FingerInfo*)
{
    if (enabled && mHeldFingerId == -1) {
        // Notes the id and stops any coasting, but returns false. mHeldFinger stays null until the
        // finger moves, stays or enters, so update keeps springing back meanwhile.
        mHeldFingerId = id;
        _updateFinger(true);
    }
    return false;
}

bool Widget_ScrollableGroup::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    // Tests the pointer, not the id, so a finger already noted by acceptNewFingerDown can still be
    // taken here.
    if (!enabled || mHeldFinger || !finger)
        return false;
    mHeldFingerId = id;
    mHeldFinger = finger;
    _updateFinger(true);
    return true;
}

bool Widget_ScrollableGroup::releaseFingerMoved(int, FingerInfo* finger)
{
    // Takes the pointer before _updateFinger, which reads the finger's current and last positions
    // from it.
    mHeldFinger = finger;
    _updateFinger(false);
    return false;
}

bool Widget_ScrollableGroup::releaseFingerStayed(int, FingerInfo* finger)
{
    mHeldFinger = finger;
    _updateFinger(false);
    return false;
}

void Widget_ScrollableGroup::releaseFingerUp(int, FingerInfo*)
{
    mHeldFingerId = -1;
    // With no finger held, the next update goes on from the last mVelocity and coasts.
    mHeldFinger = nullptr;
}

bool Widget_ScrollableGroup::releaseFingerLeft(int, FingerInfo*)
{
    mHeldFingerId = -1;
    mHeldFinger = nullptr;
    return true;
}

void Widget_ScrollableGroup::notifyFingerLost(int, FingerInfo*)
{
    mHeldFingerId = -1;
    mHeldFinger = nullptr;
}

} // namespace Tavrin
