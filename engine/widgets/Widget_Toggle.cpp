// The toggle: flips once per touch, at the touch-down, and reports its state.
#include "engine/widgets/Widget_Toggle.h"

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"

#include <cmath>

namespace Tavrin {

// Keeps an on/off state that a touch flips at once and that update reports afterwards. The flip
// sets a pending flag, which the next update clears as it copies the state to boolValue, so
// several flips between two updates yield one report with the final state. No finger is held, so
// the other finger handlers change nothing. Drawing picks the texture from the state, then adds
// the icon and, when there is a font, the captions.
Widget_Toggle::Widget_Toggle(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_TOGGLE, position, size, WO_PORTRAIT_UP, 1)
    , mOnTexture()
    , mOnUVRect()
    , mOffTexture()
    , mOffUVRect()
    , mIcon()
    , mIconOffset()
    , mIconUVRect()
    , mTextOn()
    , mTextOff()
    , mTextScale(1.0f)
    , mTextColor(0, 0, 0, 255)
    , mTextPlacement(TP_BESIDE)
    , mOn(false)
    , mPendingChange(false)
{
}

Widget_Toggle::Widget_Toggle(int id, Vector2 position, Vector2 size, SharedPtr<Texture> on,
                             SharedPtr<Texture> off, std::string const& textOn, std::string const& textOff,
                             std::string const& name)
    : Widget_Toggle(id, position, size)
{
    // The setters are used rather than plain assignment so that each UV rectangle is filled along
    // with its texture.
    setTextureOn(on);
    setTextureOff(off);
    mTextOn = textOn;
    mTextOff = textOff;
    setFont(name);
}

Widget_Toggle::~Widget_Toggle() = default;

void Widget_Toggle::setTextureOn(SharedPtr<Texture> texture)
{
    mOnTexture = texture;
    if (!texture.isNull())
        mOnUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_Toggle::setTextureOff(SharedPtr<Texture> texture)
{
    mOffTexture = texture;
    if (!texture.isNull())
        mOffUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_Toggle::setIcon(SharedPtr<Texture> texture, Vector2 offset)
{
    // A null texture removes the icon, since draw tests for it; the old UV rectangle then goes
    // unused.
    mIcon = texture;
    mIconOffset = offset;
    if (!texture.isNull())
        mIconUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_Toggle::setTexts(std::string const& on, std::string const& off)
{
    mTextOn = on;
    mTextOff = off;
}

bool Widget_Toggle::update(float, WidgetActionRet& ret)
{
    // Only touches set the flag, so a state given through setOn is shown but not reported.
    if (!mPendingChange)
        return false;
    mPendingChange = false;
    ret.boolValue = mOn;
    return true;
}

bool Widget_Toggle::acceptNewFingerDown(int, FingerInfo*)
{
    if (!enabled)
        return false;
    mOn = !mOn;
    mPendingChange = true;
    return true;
}

bool Widget_Toggle::acceptNewFingerEntered(int, FingerInfo*)
{
    // A finger sliding on from elsewhere must not flip the switch; only a touch that begins here
    // does.
    return false;
}

bool Widget_Toggle::releaseFingerMoved(int, FingerInfo*)
{
    return false;
}

bool Widget_Toggle::releaseFingerStayed(int, FingerInfo*)
{
    return false;
}

void Widget_Toggle::releaseFingerUp(int, FingerInfo*) {}

bool Widget_Toggle::releaseFingerLeft(int, FingerInfo*)
{
    return true;
}

void Widget_Toggle::notifyFingerLost(int, FingerInfo*) {}

void Widget_Toggle::draw(SpriteBatch* batch)
{
    Vector2 const world = getWorldPosition();
    float const angle = _getAngle();
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    Color const white(255, 255, 255, 255);
    // Both textures must be set, or neither state draws a quad.
    if (!mOnTexture.isNull() && !mOffTexture.isNull()) {
        batch->drawQuad(mLayer, mOn ? mOnTexture : mOffTexture, world + drawOffset, angle, Vector2(w, h),
                        mOn ? mOnUVRect : mOffUVRect, white, VCBM_MODULATE);
    }
    if (!mIcon.isNull()) {
        // The offset runs against the widget's own x axis: at angle 0 an x of 10 moves the icon 10
        // to the left. It is not multiplied by the local scale.
        Vector2 const shift(-mIconOffset.x * std::cos(angle), -mIconOffset.x * std::sin(angle));
        batch->drawQuad(mLayer, mIcon, world + drawOffset + shift, angle, Vector2(w, -h), mIconUVRect, white,
                        VCBM_MODULATE);
    }
    if (!font)
        return;
    float const s = mTextScale;
    // Measured at scale 1, so the placements below multiply by the text scale themselves.
    Vector2 const on = font->measureString(mTextOn, 1.0f);
    Vector2 const off = font->measureString(mTextOff, 1.0f);
    Vector2 onAt;
    Vector2 offAt;
    if (mTextPlacement == TP_BESIDE) {
        // Leaves a gap of 16 on both sides. With the centre at x 200, a width of 80 and an off
        // caption 50 wide at scale 1, the on caption starts at 256 and the off caption at 94,
        // ending at 144 beside the edge at 160.
        onAt = Vector2(world.x + w * 0.5f + 16.0f, world.y + s * on.y * 0.5f);
        offAt = Vector2(world.x - w * 0.5f - s * off.x - 16.0f, world.y + s * off.y * 0.5f);
    } else if (mTextPlacement == TP_RIGHT_COLUMN) {
        // Both captions start just past the right edge: for the same widget, 200 + 40.8 = 240.8.
        onAt = Vector2(world.x + 0.51f * w, world.y - h * 0.5f);
        offAt = Vector2(world.x + 0.51f * w, world.y + h * 0.5f - s * off.y);
    } else {
        return;
    }
    if (!mTextOn.empty())
        batch->drawString(mLayer, font, mTextOn, onAt, angle, s, mTextColor, SpriteBatch::JUSTIFY_LEFT);
    if (!mTextOff.empty())
        batch->drawString(mLayer, font, mTextOff, offAt, angle, s, mTextColor, SpriteBatch::JUSTIFY_LEFT);
}

} // namespace Tavrin
