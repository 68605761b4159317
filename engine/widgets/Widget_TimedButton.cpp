// The timed button: touches start and stop its countdown, each running update
// reports, and the pie shows the time used and left.
#include "engine/widgets/Widget_TimedButton.h"

#include "engine/graphics/CircleHelper.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Runs a countdown that touches start and pause, and hands its state to the caller through update.
// A touch flips the running flag and leaves a pending mark; the next update turns that mark into
// boolValue, takes the frame's time off and reports. The armed flag gates touches and picks the
// texture, and it drops once the time runs out. A new button has no maximum and no time, so the
// maximum must be set before setTimeRemaining, which would otherwise clamp to zero and leave it
// disarmed.
Widget_TimedButton::Widget_TimedButton(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_TIMED_BUTTON, position, size, WO_PORTRAIT_UP, 1)
    , mActiveTexture()
    , mActiveUVRect()
    , mInactiveTexture()
    , mInactiveUVRect()
    , mArmed(false)
    , mRunning(false)
    , mTimeRemaining(0.0f)
    , mMaxTime(0.0f)
    , mElapsedColor(0, 0, 0, 153)
    , mRemainingColor(127, 114, 38, 127)
    , mBlinkCounter(0)
    , mPendingToggle(false)
{
}

Widget_TimedButton::Widget_TimedButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> active,
                                       SharedPtr<Texture> inactive, float maxTime)
    : Widget_TimedButton(id, position, size)
{
    setActiveTexture(active);
    setInactiveTexture(inactive);
    mMaxTime = maxTime;
}

Widget_TimedButton::~Widget_TimedButton() = default;

void Widget_TimedButton::setActiveTexture(SharedPtr<Texture> texture)
{
    mActiveTexture = texture;
    // A null texture keeps the old rectangle, which does no harm because draw skips the quad for a
    // null texture.
    if (!texture.isNull())
        mActiveUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_TimedButton::setInactiveTexture(SharedPtr<Texture> texture)
{
    mInactiveTexture = texture;
    if (!texture.isNull())
        mInactiveUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_TimedButton::setTimeRemaining(float seconds)
{
    mTimeRemaining = std::min(seconds, mMaxTime);
    // Not a number counts as nothing left.
    if (mTimeRemaining > 0.0f) {
        mArmed = true;
    } else {
        mTimeRemaining = 0.0f;
        mArmed = false;
        mRunning = false;
    }
}

float Widget_TimedButton::getFraction() const
{
    // Without a maximum there is no pie to fill.
    if (!(mMaxTime > 0.0f))
        return 0.0f;
    // The clamp matters because setMaxTime leaves the remaining time alone: 30 seconds left under
    // a new maximum of 20 gives 1.5, held to 1.
    return std::min(1.0f, std::max(0.0f, mTimeRemaining / mMaxTime));
}

void Widget_TimedButton::setEnabled(bool flag)
{
    // Disarming stops the countdown but keeps the time left, so arming again resumes from there
    // after another touch.
    mArmed = flag;
    if (!flag)
        mRunning = false;
}

void Widget_TimedButton::reset()
{
    // Only the unreported touch is dropped; the countdown and its running state carry on.
    mPendingToggle = false;
}

bool Widget_TimedButton::update(float dt, WidgetActionRet& ret)
{
    // A running timer reports on each update, a stopped one only once, for the touch that stopped
    // it.
    if (mRunning)
        ret.boolValue = mPendingToggle;
    else if (mPendingToggle)
        ret.boolValue = true;
    else
        return false;
    mPendingToggle = false;
    mTimeRemaining -= dt;
    // With 0.01 seconds left and a step of 0.016 the result is negative, so it becomes 0 and the
    // button disarms. Without a touch, boolValue stays false here, and the caller sees the end
    // from intValue1 being 0.
    if (!(mTimeRemaining > 0.0f)) {
        mTimeRemaining = 0.0f;
        mRunning = false;
        mArmed = false;
    }
    // Counts 0 to 15 and wraps; draw lights the disc for 0 to 2, so 3 updates in 16.
    if (++mBlinkCounter > 15)
        mBlinkCounter = 0;
    ret.intValue1 = mRunning ? 1 : 0;
    ret.floatValue1 = mTimeRemaining;
    ret.floatValue2 = getFraction();
    return true;
}

bool Widget_TimedButton::acceptNewFingerDown(int, FingerInfo*)
{
    if (!mArmed)
        return false;
    if (mRunning)
        mRunning = false;
    else if (mTimeRemaining > 0.0f)
        mRunning = true;
    mPendingToggle = true;
    return true;
}

void Widget_TimedButton::draw(SpriteBatch* batch)
{
    SharedPtr<Texture> const& texture = mArmed ? mActiveTexture : mInactiveTexture;
    Rect const& uv = mArmed ? mActiveUVRect : mInactiveUVRect;
    Vector2 const centre = getWorldPosition() + drawOffset;
    float const angle = _getAngle();
    float const degrees = angle * WidgetGeometry::RADIANS_TO_DEGREES;
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const fraction = getFraction();
    if (!texture.isNull()) {
        if (mArmed)
            CircleHelper::drawFilledCircleSegment(centre, degrees, w * 0.5f + 4.0f, fraction * 360.0f, false,
                                                  mRemainingColor);
        batch->drawQuad(mLayer, texture, centre, angle, Vector2(w, h), uv, Color(255, 255, 255, 255),
                        VCBM_MODULATE);
        // The quad must land between the two segments.
        batch->flush();
        batch->start(SpriteBatch::BM_OPTIMAL_LAYERS);
    }
    if (mArmed) {
        if (mRunning && mBlinkCounter <= 2)
            CircleHelper::drawFilledCircleSegment(centre, 0.0f, w * 0.5f, 360.0f, true, Color(102, 102, 0, 102));
        // A quarter of the time left gives 90 degrees of remaining pie under the quad and 270 of
        // elapsed pie over it.
        CircleHelper::drawFilledCircleSegment(centre, degrees + 180.0f, w * 0.5f, (1.0f - fraction) * 360.0f, true,
                                              mElapsedColor);
    }
}

} // namespace Tavrin
