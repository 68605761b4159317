// The slide wheel: finger moves along the drum's axis roll it, the roll speed
// follows the finger smoothly and coasts on after release; the curved look
// squeezes the texture towards the drum's top and bottom edges.
#include "engine/widgets/Widget_SlideWheel.h"

#include "engine/core/Logger.h"
#include "engine/core/Rect.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetDamping.h"

#include <cmath>

namespace Tavrin {

namespace {

float const PI = 3.1415927f;
// How far the speed moves towards the finger's speed each touched update.
float const FOLLOW = 0.8f;

float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

Widget_SlideWheel::Widget_SlideWheel(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SLIDEWHEEL, position, size, WO_PORTRAIT_UP, 0)
    , mTexture()
    , mCurved(true)
    , mSpeed(0.0f)
    , mDamping(WidgetDamping::DEFAULT)
    , mPosition(0.0f)
    , mLastDelta(0.0f)
    , mRollFactor(1.0f)
    , mUVScale(1.0f, 1.0f)
    , mHorizontalPadding(0.0f)
    , mVerticalPadding(0.0f)
    , mPaddingCentre()
    , mFinger(nullptr)
{
}

Widget_SlideWheel::Widget_SlideWheel(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture)
    : Widget_SlideWheel(id, position, size)
{
    mTexture = texture;
}

Widget_SlideWheel::~Widget_SlideWheel() = default;

void Widget_SlideWheel::setPadding(float left, float right, float top, float bottom)
{
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_SlideWheel %s: padding that is not a number counts as 0", mName);
    left = finiteOrZero(left);
    right = finiteOrZero(right);
    top = finiteOrZero(top);
    bottom = finiteOrZero(bottom);
    mHorizontalPadding = left + right;
    mVerticalPadding = top + bottom;
    mPaddingCentre = Vector2((left - right) / 2.0f, (top - bottom) / 2.0f);
}

void Widget_SlideWheel::draw(SpriteBatch* batch)
{
    if (!batch || !mTexture.get())
        return;
    Vector2 const size = mLocalScale * baseSize;
    Vector2 const box(size.x - mHorizontalPadding, size.y - mVerticalPadding);
    // Padding as large as the widget leaves nothing to draw, not a box turned
    // inside out.
    if (!(box.x > 0.0f) || !(box.y > 0.0f))
        return;
    Vector2 const centre = getWorldPosition() + mPaddingCentre;
    float const angle = _getAngle();
    if (mCurved) {
        _drawCurved(batch, centre, box, angle);
        return;
    }
    batch->drawQuad(mLayer, mTexture, centre, angle, box, Rect(0.0f, mPosition * mRollFactor, mUVScale.x, mUVScale.y),
                    Color::White, VCBM_MODULATE);
}

void Widget_SlideWheel::_drawCurved(SpriteBatch* batch, Vector2 const& centre, Vector2 const& box, float angle)
{
    float const h = box.y;
    float const cosine = std::cos(angle);
    float const sine = std::sin(angle);
    auto edge = [h](int i) { return h * (0.5f + 0.5f * std::sin(float(i) / NUM_SLICES * PI - PI / 2.0f)); };
    for (int i = 1; i <= NUM_SLICES; ++i) {
        float const top = edge(i - 1);
        float const bottom = edge(i);
        // Down from the box's top edge, along the widget's own vertical axis.
        float const along = -h / 2.0f + (top + bottom) / 2.0f;
        Vector2 const sliceCentre(centre.x - along * sine, centre.y + along * cosine);
        Rect const uv(0.0f, -mUVScale.y * float(i - 1) / NUM_SLICES - mPosition * mRollFactor, 1.0f,
                      mUVScale.y / NUM_SLICES);
        batch->drawQuad(mLayer, mTexture, sliceCentre, angle, Vector2(box.x, bottom - top), uv, Color::White,
                        VCBM_MODULATE);
    }
}

void Widget_SlideWheel::reset()
{
    mFinger = nullptr;
}

bool Widget_SlideWheel::update(float dt, WidgetActionRet& ret)
{
    // A step that is not a positive number would divide by zero or run time
    // backwards; such a frame leaves the drum as it is.
    bool const usableStep = dt > 0.0f && std::isfinite(dt);
    if (mFinger) {
        if (usableStep)
            mSpeed += (mLastDelta / dt - mSpeed) * FOLLOW;
        ret.floatValue1 = mPosition;
        ret.floatValue2 = mSpeed;
        return true;
    }
    if (!usableStep)
        return false;
    mSpeed *= WidgetDamping::settling(mDamping, "Widget_SlideWheel");
    mPosition += mSpeed * dt;
    return false;
}

bool Widget_SlideWheel::acceptNewFingerDown(int id, FingerInfo* finger)
{
    if (!acceptNewFingerEntered(id, finger))
        return false;
    mLastDelta = 0.0f;
    return true;
}

bool Widget_SlideWheel::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_SlideWheel: declined finger %i without a record", id);
        return false;
    }
    if (mFinger)
        return false;
    mFinger = finger;
    return true;
}

bool Widget_SlideWheel::releaseFingerMoved(int, FingerInfo* finger)
{
    if (finger && finger == mFinger)
        _updateFinger();
    return false;
}

bool Widget_SlideWheel::releaseFingerStayed(int id, FingerInfo* finger)
{
    return releaseFingerMoved(id, finger);
}

void Widget_SlideWheel::releaseFingerUp(int, FingerInfo* finger)
{
    if (finger && finger == mFinger)
        mFinger = nullptr;
}

bool Widget_SlideWheel::releaseFingerLeft(int, FingerInfo* finger)
{
    if (finger && finger == mFinger) {
        _updateFinger();
        mFinger = nullptr;
    }
    return true;
}

void Widget_SlideWheel::notifyFingerLost(int id, FingerInfo* finger)
{
    releaseFingerUp(id, finger);
}

void Widget_SlideWheel::_updateFinger()
{
    if (!mFinger)
        return;
    float const angle = _getAngle();
    Vector2 const move = mFinger->curPos - mFinger->lastPos;
    // A finger at no number would leave the drum at no number for good.
    float const delta = finiteOrZero(move.y * std::cos(angle) - move.x * std::sin(angle));
    mPosition += delta;
    mLastDelta = delta;
}

} // namespace Tavrin
