// The scrollable set: dragging, coasting and settling between pages, one page
// per quick swipe, eased dollies and a linked slider.
#include "engine/widgets/Widget_ScrollableSet.h"

#include "engine/core/Logger.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Slider.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Scrolls a row of page groups by one shared offset: 0 shows page 0, and each further page rests
// one spacing further below zero. Finger reports change the offset and the page. update places the
// groups, then either runs an eased dolly, takes the speed from a held finger, or coasts and pulls
// the offset to the page's resting place. A running dolly comes before fingers; mDollyTarget is -1
// when none runs. A linked slider and the set follow each other, but the set does not write to a
// slider that a finger holds.
Widget_ScrollableSet::Widget_ScrollableSet(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SCROLLABLE_SET, position, size, WO_PORTRAIT_UP, 1)
    , mHeldFinger(nullptr)
    , mHeldFingerId(-1)
    , mPage(0)
    , mPageAtTouchDown(0)
    , mPageCount(0)
    , mOffset(0.0f)
    , mFingerDelta(0.0f)
    , mDistance(size.x * 7.0f / 10.0f)
    , mTimeSinceRelease(0.0f)
    , mVelocity(0.0f)
    , mDamping(0.9f)
    , mDollyTarget(-1)
    , mDollyTimer(-1.0f)
    , mDollyDuration(0.0f)
    , mPages()
    , mPageHomeX()
    , mSlider(nullptr)
{
}

Widget_ScrollableSet::~Widget_ScrollableSet() = default;

float Widget_ScrollableSet::_lastOffset() const
{
    return mPageCount > 1 ? -float(mPageCount - 1) * mDistance : 0.0f;
}

// Homes are fixed here, so the spacing has to be set first: page stops and the far end use the
// current distance, while stored homes keep the old one. A set at x 320 and 640 wide has a
// distance of 448, which puts its pages at 320, 768 and 1216.
void Widget_ScrollableSet::addGroup(Widget_Group* group)
{
    if (!group)
        return;
    Vector2 const home(getWorldPosition().x + float(mPageCount) * mDistance, group->getWorldPosition().y);
    group->setLocalPosition(home);
    mPages.push_back(group);
    mPageHomeX.push_back(int(group->getWorldPosition().x));
    ++mPageCount;
}

void Widget_ScrollableSet::setDistanceBetween(float distance)
{
    mDistance = distance;
}

// Takes the page count of this moment, so add the pages first. Five pages give four intervals and
// a step of 0.0025, a hundredth of the way from one page to the next.
void Widget_ScrollableSet::linkSlider(Widget_Slider* slider)
{
    if (!slider)
        return;
    mSlider = slider;
    // One marker per page; with one page there is nothing to step between.
    if (mPageCount > 1) {
        slider->setRange(0.0f, 1.0f, 0.01f / float(mPageCount - 1));
        slider->setStepCount(mPageCount - 1);
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ScrollableSet %s: a slider linked to %d page(s) has nothing to scroll",
                       mName, mPageCount);
        slider->setStepCount(0);
    }
    slider->linkScrollSet(this);
}

float Widget_ScrollableSet::_sliderFraction(float pages) const
{
    if (mPageCount < 2)
        return 0.0f;
    return std::max(0.0f, std::min(1.0f, pages / float(mPageCount - 1)));
}

void Widget_ScrollableSet::sliderMoved(Widget_Slider* slider)
{
    if (slider != mSlider || !slider)
        return;
    float const v = slider->getValue();
    // The offset follows the value exactly, while the page is rounded to the nearest: with four
    // pages, 0.6 gives 1.8 spacings and int(2.3), page 2, where update then settles.
    mOffset = -float(std::max(0, mPageCount - 1)) * mDistance * v;
    mPage = int(v * float(std::max(0, mPageCount - 1)) + 0.5f);
    // Leftover coasting speed would carry the content away from the place the slider chose.
    mVelocity = 0.0f;
}

void Widget_ScrollableSet::_updateSlider()
{
    if (!mSlider || mSlider->getHeldFinger())
        return;
    float const range = -_lastOffset();
    float v = range > 0.0f ? mOffset / -range : 0.0f;
    // Overscroll would leave the slider's range. Five pages 448 apart span 1792, so an offset of
    // -448 shows as 0.25.
    v = std::max(0.0f, std::min(1.0f, v));
    mSlider->setValue(v);
}

void Widget_ScrollableSet::setIndex(int page)
{
    // The lower limit is applied last, so an empty set, where the count minus one is -1, ends on
    // page 0.
    mPage = std::max(0, std::min(mPageCount - 1, page));
    mOffset = -float(mPage) * mDistance;
    _updateSlider();
}

void Widget_ScrollableSet::dollyTo(int page, float duration)
{
    // A dolly without time would divide its steps by zero: it jumps instead.
    if (!(duration > 0.0f)) {
        setIndex(page);
        return;
    }
    mDollyTarget = std::max(0, std::min(mPageCount - 1, page));
    mDollyDuration = duration;
    mDollyTimer = -0.25f * duration;
}

void Widget_ScrollableSet::dollyFromTo(int from, int to, float duration)
{
    setIndex(from);
    dollyTo(to, duration);
}

void Widget_ScrollableSet::_updateFinger(bool restart)
{
    if (mDollyTarget != -1)
        return;
    if (restart) {
        mVelocity = 0.0f;
        mFingerDelta = 0.0f;
    } else if (mHeldFinger) {
        mFingerDelta = mHeldFinger->curPos.x - mHeldFinger->lastPos.x;
    }
    float const n = mOffset + mFingerDelta;
    // Past either end the content moves at half the finger's pace: from offset 0, a move of 10
    // pixels gives 5.
    if (n > 0.0f || n < _lastOffset())
        mOffset += mFingerDelta * 0.5f;
    else
        mOffset = n;
    // Zero spacing has no pages to tell apart: page 0 stands.
    if (mDistance > 0.0f) {
        // Adding half a spacing before the cut rounds to the nearest page: at 448 apart, an offset
        // of -300 gives 524 / 448, page 1.
        int const page = int((std::fabs(std::trunc(mOffset)) + mDistance * 0.5f) / mDistance);
        mPage = std::min(page, std::max(0, mPageCount - 1));
    } else {
        mPage = 0;
    }
}

void Widget_ScrollableSet::draw(SpriteBatch*) {}

bool Widget_ScrollableSet::update(float dt, WidgetActionRet&)
{
    for (size_t i = 0; i < mPages.size(); ++i) {
        Widget_Group* group = mPages[i];
        group->setLocalPosition(Vector2(float(mPageHomeX[i]) + mOffset, group->getWorldPosition().y));
    }
    if (mDollyTarget != -1) {
        // mPage stays the page of departure until the dolly ends, so the start of the motion holds
        // still while it runs.
        float const start = -float(mPage) * mDistance;
        float const end = -float(mDollyTarget) * mDistance;
        float const e = std::max(0.0f, std::min(1.0f, mDollyTimer));
        // Sine easing: e of 0 gives the start, 0.5 the midpoint and 1 the end, with the speed
        // falling to zero at both ends.
        mOffset = start + (end - start) * (0.5f + 0.5f * std::sin(3.14159265f * e - 3.14159265f * 0.5f));
        mDollyTimer += dt / mDollyDuration;
        int const target = mDollyTarget;
        bool const running = mDollyTimer < mDollyDuration;
        if (mDollyTimer >= 1.25f * mDollyDuration) {
            mPage = mDollyTarget;
            mDollyTarget = -1;
            mDollyTimer = -1.0f;
        }
        if (mSlider && !mSlider->getHeldFinger()) {
            float const pages = running && mDistance > 0.0f ? std::fabs(mOffset / mDistance) : float(target);
            mSlider->setValue(_sliderFraction(pages));
        }
        return false;
    }
    if (mHeldFinger) {
        // The last speed set here is the one that coasting starts with after the release.
        mVelocity = dt > 0.0f ? mFingerDelta / dt : 0.0f;
        _updateSlider();
        return false;
    }
    mVelocity *= mDamping;
    mOffset += mVelocity * dt;
    bool turned = false;
    // On the first update after a release, a drag that ended on the page it began on still turns
    // one page in the direction of its speed. A drag that already reached another page gets no
    // extra turn.
    if (mTimeSinceRelease == 0.0f && mPage == mPageAtTouchDown) {
        if (mVelocity < 0.0f && mPage < mPageCount - 1) {
            ++mPage;
            turned = true;
        } else if (mVelocity > 0.0f && mPage > 0) {
            --mPage;
            turned = true;
        }
    }
    mTimeSinceRelease += dt;
    float const last = _lastOffset();
    if (mOffset > 0.0f) {
        float const gap = -mOffset;
        // Takes back half the gap per update and lands once the gap is under 4 pixels: without
        // speed, 40 goes to 20, 10, 5, 2.5 and 0.
        mOffset = std::fabs(std::trunc(gap)) > 3.0f ? mOffset + gap * 0.5f : 0.0f;
        mPage = 0;
        _updateSlider();
    } else if (mOffset < last) {
        float const gap = last - mOffset;
        mOffset = std::fabs(std::trunc(gap)) > 3.0f ? mOffset + gap * 0.5f : last;
        mPage = std::max(0, mPageCount - 1);
        _updateSlider();
    } else if (mOffset != -float(mPage) * mDistance) {
        float const target = -float(mPage) * mDistance;
        float const gap = target - mOffset;
        // Closes a quarter of the gap per update. Landing below 2 pixels ends the approach, which
        // would otherwise go on in ever smaller steps.
        mOffset = std::fabs(std::trunc(gap)) > 1.0f ? mOffset + gap * 0.25f : target;
        _updateSlider();
    } else if (turned) {
        _updateSlider();
    }
    return false;
}

bool Widget_ScrollableSet::acceptNewFingerDown(int id, FingerInfo*)
{
    if (enabled && mHeldFingerId == -1 && mDollyTarget == -1) {
        mHeldFingerId = id;
        // Noted before _updateFinger, which may work out another page from the offset.
        mPageAtTouchDown = mPage;
        _updateFinger(true);
    }
    return false;
}

bool Widget_ScrollableSet::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    if (!enabled || mHeldFinger || !finger)
        return false;
    mHeldFingerId = id;
    mPageAtTouchDown = mPage;
    mHeldFinger = finger;
    _updateFinger(true);
    return true;
}

// Also supplies the record for a finger that acceptNewFingerDown noted by id alone, which turns
// the touch into a drag.
bool Widget_ScrollableSet::releaseFingerMoved(int, FingerInfo* finger)
{
    mHeldFinger = finger;
    _updateFinger(false);
    return false;
}

bool Widget_ScrollableSet::releaseFingerStayed(int id, FingerInfo* finger)
{
    return releaseFingerMoved(id, finger);
}

// Leaves mVelocity as it is, so the content coasts; the zeroed time marks the next update as the
// first after the release.
void Widget_ScrollableSet::_release()
{
    mHeldFingerId = -1;
    mHeldFinger = nullptr;
    mTimeSinceRelease = 0.0f;
}

void Widget_ScrollableSet::releaseFingerUp(int, FingerInfo*)
{
    _release();
}

bool Widget_ScrollableSet::releaseFingerLeft(int, FingerInfo*)
{
    _release();
    return true;
}

void Widget_ScrollableSet::notifyFingerLost(int, FingerInfo*)
{
    _release();
}

} // namespace Tavrin
