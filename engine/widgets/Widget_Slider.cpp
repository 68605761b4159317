// The slider: the handle follows the held finger along the track, values come
// in whole steps, and step markers and a linked set follow the value.
#include "engine/widgets/Widget_Slider.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"
#include "engine/widgets/Widget_ScrollableSet.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Turns a finger's place along a track into a stepped value and draws the track, its markers and
// the handle. The state behind it is mPosition, a fraction of the range; values are worked out
// from it on request. A touch-down stores a grab offset, finger reports go through _setValue, and
// the next update reports the change once and passes it to the linked set. setValue works in the
// other direction and raises no change, which keeps the set and the slider from answering each
// other.
Widget_Slider::Widget_Slider(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SLIDER, position, size, WO_PORTRAIT_UP, 1)
    , mHeldFinger(nullptr)
    , mHeldFingerId(-1)
    , mHandleSize()
    , mTrackLength(size.x)
    , mTrackHeight(size.y)
    , mStepSize(1.0f, 1.0f)
    , mGrabOffset()
    , mMinimum(0.0f)
    , mMaximum(1.0f)
    , mStep(0.001f)
    , mPosition(0.0f)
    , mLargestChange(1.0f)
    , mPendingChange(false)
    , mHandleAngle(0.0f)
    , mShowSteps(false)
    , mStepCount(_stepsOf(0.0f, 1.0f, 0.001f))
    , mHighlightedStep(-1)
    , mHighlightColor(0, 0, 0, 255)
    , mHighlightTimer(0.0f)
    , mLinkedSet(nullptr)
{
}

// The track length is the travel of the handle's centre, so half a handle fits inside each end: a
// width of 300 with a 40 wide handle leaves 260.
Widget_Slider::Widget_Slider(int id, Vector2 position, Vector2 size, SharedPtr<Texture> track,
                             SharedPtr<Texture> handle, Vector2 handleSize, float minimum, float maximum, float step)
    : Widget_Slider(id, position, size)
{
    mTrackTexture = track;
    mHandleTexture = handle;
    mHandleSize = handleSize;
    mTrackLength = size.x - handleSize.x;
    mTrackHeight = size.y;
    mMinimum = minimum;
    mMaximum = maximum;
    mStep = step;
    mStepCount = _stepsOf(minimum, maximum, step);
}

Widget_Slider::~Widget_Slider() = default;

// Counts intervals, rounded up: 0 to 10 by 3 gives 4. The size is tested before the conversion
// because a float too large for an int has no defined result; such counts become 0.
int Widget_Slider::_stepsOf(float minimum, float maximum, float step)
{
    if (!(step != 0.0f) || !(maximum != minimum))
        return 0;
    float const steps = std::ceil((maximum - minimum) / step);
    return std::isfinite(steps) && std::fabs(steps) < 1e6f ? int(steps) : 0;
}

bool Widget_Slider::_usable() const
{
    return mStep != 0.0f && mMaximum != mMinimum && std::isfinite(mStep) && std::isfinite(mMaximum - mMinimum);
}

// Leaves the position and the step count alone, so linkSlider sets the count itself. At position
// 0.5, going from 0..1 to 0..10 takes the value from 0.5 to 5.
void Widget_Slider::setRange(float minimum, float maximum, float step)
{
    mMinimum = minimum;
    mMaximum = maximum;
    mStep = step;
}

float Widget_Slider::getValue() const
{
    // A zero step or an empty range has no steps to count: the minimum stands.
    if (!_usable())
        return mMinimum;
    // Cuts towards zero to a multiple of the step, counted from zero and not from the minimum: 0
    // to 10 by 3 at position 0.5 is 5, which gives 3.
    return mStep * std::trunc((mMinimum + (mMaximum - mMinimum) * mPosition) / mStep);
}

// Does not clamp: a value outside the range puts the position outside 0 to 1, so _updateSlider
// limits its value first.
void Widget_Slider::setValue(float value)
{
    if (!_usable())
        return;
    float const position = (mStep * std::trunc(value / mStep) - mMinimum) / (mMaximum - mMinimum);
    if (std::isfinite(position))
        mPosition = position;
}

// Goes through getValue, so the handle is drawn at whole steps while mPosition keeps the finer
// place.
float Widget_Slider::_normalised() const
{
    if (!_usable())
        return 0.0f;
    return (getValue() - mMinimum) / (mMaximum - mMinimum);
}

// The widget's world position is the middle of the track: with a length of 260, fraction 0.25 lies
// 65 pixels before it.
Vector2 Widget_Slider::_alongTrack(float fraction)
{
    return getWorldPosition() + WidgetGeometry::turned(Vector2((fraction - 0.5f) * mTrackLength, 0.0f), _getAngle());
}

void Widget_Slider::_setValue()
{
    if (!mHeldFinger)
        return;
    // The handle only moves along a track longer than itself.
    if (!(mTrackLength > 0.0f))
        return;
    // Taking off the grab offset gives the place meant for the handle's centre; turning back by
    // the orientation lays the track along x.
    Vector2 const d = WidgetGeometry::turned(mHeldFinger->curPos - mGrabOffset - getWorldPosition(),
                                             -WidgetGeometry::orientationRadians(orientation));
    // Half the track counts as 1: with a length of 260, 65 pixels past the middle gives 0.5 and so
    // position 0.75. Fingers beyond an end count as at that end.
    float const along = std::max(-1.0f, std::min(1.0f, d.x / (mTrackLength * 0.5f)));
    float position = 0.5f + along * 0.5f;
    // Limits the change per finger report: with a limit of 0.1, a jump from 0.5 to 0.9 stops at
    // 0.6. The initial limit of 1 spans the whole track.
    if (std::fabs(position - mPosition) > mLargestChange)
        position = mPosition + (position > mPosition ? mLargestChange : -mLargestChange);
    if (std::isfinite(position))
        mPosition = position;
    mPendingChange = true;
}

// The lengths are stored with the scale of this moment, so a later change of scale needs another
// call.
void Widget_Slider::setHandleSize(Vector2 size)
{
    mHandleSize = size;
    mTrackLength = mLocalScale.x * baseSize.x - size.x;
    mTrackHeight = mLocalScale.y * baseSize.y;
}

void Widget_Slider::setStepTexture(SharedPtr<Texture> texture)
{
    mStepTexture = texture;
    mShowSteps = true;
}

void Widget_Slider::setHandleAngle(float degrees)
{
    mHandleAngle = degrees * WidgetGeometry::DEGREES_TO_RADIANS;
}

void Widget_Slider::setHighlightedStep(int step, Color colour)
{
    mHighlightedStep = step;
    mHighlightColor = colour;
}

// A pending change survives, so the value of a finger lifted before the next update is still
// reported.
void Widget_Slider::reset()
{
    mHeldFinger = nullptr;
    mHeldFingerId = -1;
}

bool Widget_Slider::update(float dt, WidgetActionRet& ret)
{
    if (mHighlightedStep >= 0)
        mHighlightTimer += dt;
    if (!mPendingChange)
        return false;
    // Several finger reports between two updates end in one report with the latest value.
    mPendingChange = false;
    ret.floatValue1 = getValue();
    if (mLinkedSet)
        mLinkedSet->sliderMoved(this);
    return true;
}

bool Widget_Slider::acceptNewFingerDown(int id, FingerInfo* finger)
{
    if (!enabled || mHeldFinger || !finger)
        return false;
    mHeldFinger = finger;
    mHeldFingerId = id;
    Vector2 const handle = _alongTrack(_normalised());
    // Keeping the distance to the handle's centre lets the handle be dragged from where it was
    // touched. A 40 wide handle counts as hit up to 40 pixels to either side of its centre.
    mGrabOffset = finger->curPos - handle;
    // A finger that missed the handle makes it jump under the finger.
    if (std::fabs(mGrabOffset.x) > mHandleSize.x || std::fabs(mGrabOffset.y) > mHandleSize.y)
        mGrabOffset = Vector2();
    // A touch without any movement also raises a change.
    _setValue();
    return true;
}

bool Widget_Slider::acceptNewFingerEntered(int, FingerInfo*)
{
    return false;
}

bool Widget_Slider::releaseFingerMoved(int, FingerInfo* finger)
{
    if (mHeldFinger) {
        mHeldFinger = finger;
        _setValue();
    }
    return false;
}

bool Widget_Slider::releaseFingerStayed(int id, FingerInfo* finger)
{
    return releaseFingerMoved(id, finger);
}

void Widget_Slider::releaseFingerUp(int, FingerInfo*)
{
    reset();
}

bool Widget_Slider::releaseFingerLeft(int id, FingerInfo* finger)
{
    if (!mHeldFinger)
        return true;
    // The slider keeps its finger outside its box.
    releaseFingerMoved(id, finger);
    return false;
}

void Widget_Slider::notifyFingerLost(int, FingerInfo*)
{
    reset();
}

void Widget_Slider::draw(SpriteBatch* batch)
{
    if (mTrackTexture.isNull() || mHandleTexture.isNull())
        return;
    Color const c = enabled ? Color(255, 255, 255, 255) : Color(96, 96, 96, 96);
    float const angle = _getAngle();
    Vector2 const world = getWorldPosition();
    batch->drawQuad(mLayer, mTrackTexture, world + drawOffset, angle,
                    Vector2(mLocalScale.x * baseSize.x, mLocalScale.y * baseSize.y), c, VCBM_MODULATE);
    // Below one interval there is only one marker, at the track's start.
    int const n = mStepCount;
    if (mShowSteps && !mStepTexture.isNull() && n >= 0) {
        Vector2 const first = _alongTrack(0.0f);
        Vector2 const last = _alongTrack(n >= 1 ? 1.0f : 0.0f);
        if (!mLineTexture.isNull() && n >= 1) {
            Vector2 const span = last - first;
            float const length = std::sqrt(span.x * span.x + span.y * span.y);
            batch->drawQuad(mLayer, mLineTexture, (first + last) * 0.5f, angle,
                            Vector2(length, mStepSize.y / 3.0f), c, VCBM_MODULATE);
        }
        // n intervals have n + 1 markers, both ends included: four give fractions 0, 0.25, 0.5,
        // 0.75 and 1.
        for (int i = 0; i <= n; ++i) {
            Vector2 const centre = _alongTrack(n >= 1 ? float(i) / float(n) : 0.0f);
            Color colour = c;
            Vector2 size = mStepSize;
            if (i == mHighlightedStep) {
                // Swings between 0 and 1, with a peak about every 1.05 on the timer (pi / 3); it
                // drives both the colour and the size, which grows to 1.3 times.
                float const p = std::fabs(std::sin(mHighlightTimer * 3.0f));
                auto channel = [p](uint8_t from, uint8_t to) {
                    // Blends in int because the difference may be negative: halfway from 255 to 0
                    // gives 255 - 127 = 128.
                    int const v = int(from) + int(p * (int(to) - int(from)));
                    return uint8_t(std::max(0, std::min(255, v)));
                };
                colour = Color(channel(c.r, mHighlightColor.r), channel(c.g, mHighlightColor.g),
                               channel(c.b, mHighlightColor.b), channel(c.a, mHighlightColor.a));
                size = size * (1.0f + 0.3f * p);
            }
            batch->drawQuad(mLayer, mStepTexture, centre, angle, size, colour, VCBM_MODULATE);
        }
    }
    batch->drawQuad(mLayer, mHandleTexture, _alongTrack(_normalised()) + drawOffset, angle + mHandleAngle,
                    mHandleSize, c, VCBM_MODULATE);
}

} // namespace Tavrin
