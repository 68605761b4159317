// The ticker: strings enter on one side, leave on the other and give way to
// the next, clipped to the padded box.
#include "engine/widgets/Widget_MovingTextBox.h"

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/SpriteBatch.h"

namespace Tavrin {

// Runs a list of strings through a box one at a time, in one of four directions, and reports taps
// on it. Each update shifts the current string by speed times dt; once it has fully left the clip
// rectangle, the next one is placed just outside the entry side. The text offset is relative to
// the widget's centre, its x being the middle of the line and its y the top. A tap is only noted
// when the finger lifts and is handed out by the following update.
Widget_MovingTextBox::Widget_MovingTextBox(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_MOVING_TEXT_BOX, position, size, WO_PORTRAIT_UP, 1)
    , mBGTexture()
    , mBGColor(0, 0, 0, 255)
    , mClipRect()
    , mTextOffset()
    , mStrings()
    , mCurrent(0)
    , mTextColor(0, 0, 0, 255)
    , mPaddingLeft(0.0f)
    , mPaddingRight(0.0f)
    , mPaddingTop(0.0f)
    , mPaddingBottom(0.0f)
    , mTextScale(1.0f)
    , mDirection(MD_LEFT)
    , mSpeed(0.0f)
    , mHeldFinger(-1)
    , mPendingTap(false)
{
    _updateBorders();
}

Widget_MovingTextBox::Widget_MovingTextBox(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                                           std::string const& name, MovementDirection direction, float paddingL,
                                           float paddingR, float paddingT, float paddingB, float speed)
    : Widget_MovingTextBox(id, position, size)
{
    mBGTexture = background;
    mDirection = direction;
    mSpeed = speed;
    setFont(name);
    setPadding(paddingL, paddingR, paddingT, paddingB);
}

Widget_MovingTextBox::~Widget_MovingTextBox() = default;

// The size is measured once, at the current text scale, and later decides where the string starts
// and when it has left. Without a font it is zero. Only the first string is placed at once; later
// ones wait for their turn.
void Widget_MovingTextBox::addString(std::string const& text)
{
    Vector2 const size = font ? font->measureString(text, mTextScale) : Vector2();
    mStrings.push_back(TextLineInfo(text, size.x, size.y));
    if (mStrings.size() == 1) {
        mCurrent = 0;
        _setTextStartingPos();
    }
}

void Widget_MovingTextBox::advanceToNextString()
{
    if (mStrings.empty())
        return;
    // Wraps round: after the last of three strings, index 2, comes 0. A single string simply
    // starts over.
    mCurrent = (mCurrent + 1) % mStrings.size();
    _setTextStartingPos();
}

// Places the string so that it touches the entry edge of the whole box from outside. Moving left,
// a text 80 wide in a box 200 wide starts with its middle at (80 + 200) / 2 = 140, so its left
// edge lies at 100, the box's right border.
void Widget_MovingTextBox::_setTextStartingPos()
{
    if (mStrings.empty())
        return;
    float const w = mStrings[mCurrent].mWidth;
    float const h = mStrings[mCurrent].mHeight;
    float const boxW = mLocalScale.x * baseSize.x;
    float const boxH = mLocalScale.y * baseSize.y;
    switch (mDirection) {
    case MD_RIGHT:
        mTextOffset = Vector2(-(w + boxW) * 0.5f, -h * 0.5f);
        break;
    // Vertical tickers keep the line centred across the box: x is its centre.
    case MD_UP:
        mTextOffset = Vector2(0.0f, boxH * 0.5f);
        break;
    case MD_DOWN:
        // The offset is the top of the line, so its height is taken off as well to put its bottom
        // on the upper edge.
        mTextOffset = Vector2(0.0f, -boxH * 0.5f - h);
        break;
    default:
        mTextOffset = Vector2((w + boxW) * 0.5f, -h * 0.5f);
        break;
    }
}

// The rectangle is in world coordinates, like the text positions that update tests against it and
// draw clips with it.
void Widget_MovingTextBox::_updateBorders()
{
    Vector2 const world = getWorldPosition();
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    mClipRect = Rect(world.x - w * 0.5f + mPaddingLeft, world.y - h * 0.5f + mPaddingTop,
                     w - (mPaddingLeft + mPaddingRight), h - (mPaddingTop + mPaddingBottom));
}

void Widget_MovingTextBox::setPadding(float left, float right, float top, float bottom)
{
    mPaddingLeft = left;
    mPaddingRight = right;
    mPaddingTop = top;
    mPaddingBottom = bottom;
    _updateBorders();
}

void Widget_MovingTextBox::setBaseSize(Vector2 size)
{
    Widget::setBaseSize(size);
    _updateBorders();
}

// Only the finger is forgotten; the strings, the current one and its offset stay.
void Widget_MovingTextBox::reset()
{
    mHeldFinger = -1;
}

bool Widget_MovingTextBox::update(float dt, WidgetActionRet& ret)
{
    if (!mStrings.empty()) {
        Vector2 const world = getWorldPosition();
        float const w = mStrings[mCurrent].mWidth;
        float const h = mStrings[mCurrent].mHeight;
        float const step = mSpeed * dt;
        switch (mDirection) {
        case MD_RIGHT:
            mTextOffset.x += step;
            // The string has gone when its trailing edge, here the left one, is past the far
            // border.
            if (world.x + mTextOffset.x - w * 0.5f > mClipRect.origin.x + mClipRect.size.x)
                advanceToNextString();
            break;
        case MD_UP:
            mTextOffset.y -= step;
            if (world.y + mTextOffset.y + h < mClipRect.origin.y)
                advanceToNextString();
            break;
        case MD_DOWN:
            mTextOffset.y += step;
            if (world.y + mTextOffset.y > mClipRect.origin.y + mClipRect.size.y)
                advanceToNextString();
            break;
        default:
            mTextOffset.x -= step;
            // Without paddings, the text 80 wide in the box 200 wide leaves once its middle is
            // below -140. Having started at 140 it travels 280, which takes 5.6 seconds at speed
            // 50.
            if (world.x + mTextOffset.x + w * 0.5f < mClipRect.origin.x)
                advanceToNextString();
            break;
        }
    }
    if (mPendingTap) {
        // Cleared as it is reported, so one tap gives one action.
        mPendingTap = false;
        ret.boolValue = true;
        return true;
    }
    return false;
}

bool Widget_MovingTextBox::acceptNewFingerDown(int id, FingerInfo*)
{
    // One finger at a time: -1 means none, and a second finger is declined until the first is
    // gone.
    if (mHeldFinger != -1)
        return false;
    mHeldFinger = id;
    return true;
}

bool Widget_MovingTextBox::releaseFingerMoved(int id, FingerInfo*)
{
    // The holding finger is kept while it moves, so sliding inside the box still ends as a tap.
    return id != mHeldFinger;
}

bool Widget_MovingTextBox::releaseFingerStayed(int id, FingerInfo*)
{
    return id != mHeldFinger;
}

void Widget_MovingTextBox::releaseFingerUp(int id, FingerInfo*)
{
    if (id != mHeldFinger)
        return;
    mPendingTap = true;
    mHeldFinger = -1;
}

bool Widget_MovingTextBox::releaseFingerLeft(int id, FingerInfo*)
{
    if (id != mHeldFinger)
        return false;
    // Leaving the box gives the finger up without a tap, as losing it does.
    mHeldFinger = -1;
    return true;
}

void Widget_MovingTextBox::notifyFingerLost(int id, FingerInfo*)
{
    if (id == mHeldFinger)
        mHeldFinger = -1;
}

void Widget_MovingTextBox::draw(SpriteBatch* batch)
{
    Vector2 const world = getWorldPosition();
    float const angle = _getAngle();
    int textLayer = mLayer;
    if (!mBGTexture.isNull()) {
        // The held look is a grey tint on the background texture, so without a texture a press
        // shows nothing.
        Color const tint = mHeldFinger != -1 ? Color(128, 128, 128, 255) : mBGColor;
        batch->drawQuad(mLayer, mBGTexture, world + drawOffset, angle,
                        Vector2(mLocalScale.x * baseSize.x, mLocalScale.y * baseSize.y), tint, VCBM_MODULATE);
        textLayer = mLayer + 1;
    }
    if (!font || mStrings.empty())
        return;
    Color const colour = enabled ? mTextColor : Color(0, 0, 0, 96);
    // Centre justification matches the offset's x, which is the middle of the line.
    batch->drawStringClipped(textLayer, font, mStrings[mCurrent].mText, world + mTextOffset, mClipRect, angle,
                             mTextScale, colour, SpriteBatch::JUSTIFY_CENTER);
}

} // namespace Tavrin
