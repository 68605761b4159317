// The spinner: finger moves around the centre become turns, the speed of the
// latest turn carries on as a damped spin once the finger lets go.
#include "engine/widgets/Widget_Spinner.h"

#include "engine/core/Logger.h"
#include "engine/graphics/CircleHelper.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetDamping.h"

#include <cmath>

namespace Tavrin {

namespace {

float const RAD_TO_DEG = 180.0f / 3.1415927f;
float const DEG_TO_RAD = 3.1415927f / 180.0f;
float const MIN_LENGTH = 1e-8f;

} // namespace

Widget_Spinner::Widget_Spinner(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SPINNER, position, size, WO_PORTRAIT_UP, 0)
    , mTouchColor(127, 114, 38, 127)
    , mTexture()
    , mUVRect()
    , mAngularSpeed(0.0f)
    , mDamping(WidgetDamping::DEFAULT)
    , mAngle(0.0f)
    , mLastTurn(0.0f)
    , mFinger(nullptr)
{
}

Widget_Spinner::Widget_Spinner(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture)
    : Widget_Spinner(id, position, size)
{
    setTexture(texture);
}

Widget_Spinner::~Widget_Spinner() = default;

void Widget_Spinner::setTexture(SharedPtr<Texture> texture)
{
    mTexture = texture;
    if (mTexture.get())
        mUVRect = Rect(mTexture->mMinUV, mTexture->mMaxUV - mTexture->mMinUV);
}

void Widget_Spinner::draw(SpriteBatch* batch)
{
    if (!batch || !mTexture.get())
        return;
    Vector2 const centre = getWorldPosition() + drawOffset;
    Vector2 const size = mLocalScale * baseSize;
    batch->drawQuad(mLayer, mTexture, centre, _getAngle() + mAngle * DEG_TO_RAD, size, mUVRect, Color::White,
                    VCBM_MODULATE);
    if (mFinger)
        CircleHelper::drawFilledCircleSegment(centre, 0.0f, 0.48f * size.x, 360.0f, true, mTouchColor);
}

void Widget_Spinner::reset()
{
    mFinger = nullptr;
}

bool Widget_Spinner::update(float dt, WidgetActionRet& ret)
{
    // A step that is not a positive number would divide by zero or run time
    // backwards; such a frame leaves the dial as it is.
    bool const usableStep = dt > 0.0f && std::isfinite(dt);
    if (mFinger) {
        if (usableStep)
            mAngularSpeed = mLastTurn / dt;
        ret.floatValue1 = mAngle;
        ret.floatValue2 = mAngularSpeed;
        return true;
    }
    if (!usableStep)
        return false;
    mAngularSpeed *= WidgetDamping::settling(mDamping, "Widget_Spinner");
    mAngle += mAngularSpeed * dt;
    return false;
}

bool Widget_Spinner::_takeFinger(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_Spinner: declined finger %i without a record", id);
        return false;
    }
    if (mFinger)
        return false;
    // Only the inscribed circle turns the dial, not the corners of its box.
    float const radius = mLocalScale.x * baseSize.x * 0.5f;
    if (!((finger->curPos - getWorldPosition()).length() <= radius))
        return false;
    mFinger = finger;
    return true;
}

bool Widget_Spinner::acceptNewFingerDown(int id, FingerInfo* finger)
{
    return _takeFinger(id, finger);
}

bool Widget_Spinner::acceptNewFingerEntered(int id, FingerInfo* finger)
{
    return _takeFinger(id, finger);
}

bool Widget_Spinner::releaseFingerMoved(int, FingerInfo* finger)
{
    if (finger && finger == mFinger)
        _updateFinger();
    return false;
}

bool Widget_Spinner::releaseFingerStayed(int id, FingerInfo* finger)
{
    return releaseFingerMoved(id, finger);
}

void Widget_Spinner::releaseFingerUp(int, FingerInfo* finger)
{
    if (finger && finger == mFinger)
        mFinger = nullptr;
}

bool Widget_Spinner::releaseFingerLeft(int, FingerInfo* finger)
{
    if (finger && finger == mFinger) {
        _updateFinger();
        mFinger = nullptr;
    }
    return true;
}

void Widget_Spinner::notifyFingerLost(int id, FingerInfo* finger)
{
    releaseFingerUp(id, finger);
}

void Widget_Spinner::_updateFinger()
{
    if (!mFinger)
        return;
    Vector2 const centre = getWorldPosition();
    Vector2 a = mFinger->curPos - centre;
    Vector2 b = mFinger->lastPos - centre;
    float const lengthA = a.length();
    float const lengthB = b.length();
    float turn = 0.0f;
    // A finger on the very centre (or at no number) has no direction: it
    // turns nothing, rather than a quarter turn from a zero dot product.
    if (lengthA > MIN_LENGTH && lengthB > MIN_LENGTH) {
        a = a / lengthA;
        b = b / lengthB;
        float dot = a.x * b.x + a.y * b.y;
        dot = dot < 0.0f ? 0.0f : (dot > 1.0f ? 1.0f : dot);
        // Clockwise on screen (y down) is positive; at most 90 degrees a report.
        turn = std::acos(dot) * RAD_TO_DEG;
        if (!(b.x * a.y - b.y * a.x > 0.0f))
            turn = -turn;
        if (!std::isfinite(turn))
            turn = 0.0f;
    }
    mAngle += turn;
    mLastTurn = turn;
}

} // namespace Tavrin
