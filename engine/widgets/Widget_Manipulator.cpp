// The manipulator: a grab offset taken at the touch-down turns finger moves
// into reported positions; it draws one quad, dark while it is held.
#include "engine/widgets/Widget_Manipulator.h"

#include "engine/core/Color.h"
#include "engine/core/Logger.h"
#include "engine/graphics/SpriteBatch.h"

namespace Tavrin {

// Turns a finger's drag into positions for its owner to apply, without moving the widget itself.
// The touch-down stores the grab offset, later moves subtract it from the finger's position, and
// update hands the latest result over once. Several moves between two updates therefore give one
// report. In the finger methods, returning true from a release question lets the finger go, and
// false keeps it.
Widget_Manipulator::Widget_Manipulator(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture,
                                       bool passThrough)
    : Widget(id, WT_MANIPULATOR, position, size, WO_PORTRAIT_UP, 0)
    , mTexture(texture)
    , mUVRect(Rect::UnitRect)
    , mPendingReport(false)
    , mReportedPosition()
    , mGrabOffset()
    , mHeldLook(false)
    , mShade(255)
    , mPassThrough(passThrough)
    , mHasFinger(false)
    , mFingerId(0)
{
    if (mTexture.get())
        mUVRect = Rect(mTexture->mMinUV, mTexture->mMaxUV - mTexture->mMinUV);
}

Widget_Manipulator::~Widget_Manipulator() = default;

void Widget_Manipulator::draw(SpriteBatch* batch)
{
    if (!batch)
        return;
    // Held, the black tint leaves a silhouette with the shade as opacity; otherwise the shade sets
    // colour and alpha alike.
    Color const colour = mHeldLook ? Color(0, 0, 0, mShade) : Color(mShade, mShade, mShade, mShade);
    batch->drawQuad(mLayer, mTexture, getWorldPosition() + drawOffset, _getAngle(), mLocalScale * baseSize,
                    mUVRect, colour, VCBM_MODULATE);
}

bool Widget_Manipulator::update(float, WidgetActionRet& ret)
{
    if (!mPendingReport)
        return false;
    mPendingReport = false;
    ret.floatValue1 = mReportedPosition.x;
    ret.floatValue2 = mReportedPosition.y;
    return true;
}

bool Widget_Manipulator::acceptNewFingerDown(int id, FingerInfo* finger)
{
    if (!finger) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_Manipulator: declined finger %i without a record", id);
        return false;
    }
    Vector2 const position = getWorldPosition();
    // The touch alone already causes one report, carrying the unmoved position.
    mPendingReport = true;
    // Keeps the handle from jumping under the finger: grabbed at (110, 55) while at (100, 50), the
    // offset is (10, 5), and a move to (130, 60) reports (120, 55).
    mGrabOffset = finger->curPos - position;
    mReportedPosition = position;
    mHeldLook = !mPassThrough;
    mHasFinger = true;
    mFingerId = id;
    return true;
}

bool Widget_Manipulator::acceptNewFingerEntered(int, FingerInfo*)
{
    return false;
}

bool Widget_Manipulator::releaseFingerMoved(int id, FingerInfo* finger)
{
    if (mPassThrough) {
        if (_drivenBy(id))
            mHasFinger = false;
        return true;
    }
    // A finger another one took the handle from is let go.
    if (!_drivenBy(id) || !finger)
        return true;
    mPendingReport = true;
    mReportedPosition = finger->curPos - mGrabOffset;
    return false;
}

bool Widget_Manipulator::releaseFingerStayed(int, FingerInfo*)
{
    return false;
}

// A report still pending survives, so the last move before lifting reaches update.
void Widget_Manipulator::releaseFingerUp(int id, FingerInfo*)
{
    if (!_drivenBy(id))
        return;
    mHeldLook = false;
    mGrabOffset = Vector2();
    mHasFinger = false;
}

bool Widget_Manipulator::releaseFingerLeft(int id, FingerInfo* finger)
{
    // Leaving the bounds counts as a move, so a fast drag does not drop the handle.
    return releaseFingerMoved(id, finger);
}

void Widget_Manipulator::notifyFingerLost(int id, FingerInfo* finger)
{
    releaseFingerUp(id, finger);
}

} // namespace Tavrin
