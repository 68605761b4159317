// The push button: finger rules for plain and react-on-down buttons, text
// fitting, tiled and scrolling textures, and the labels that follow it.
#include "engine/widgets/Widget_PushButton.h"

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"

#include <algorithm>

namespace Tavrin {

// Collects finger events into pending flags, which update turns into at most one report per call,
// and draws the button according to its enabled and down state. A plain button holds the finger
// and queues its press when that finger lifts; a react-on-down button queues a press on touch and
// a release on lifting or leaving. Text is refitted whenever the text, padding, scale or font
// changes. Attached labels sit in a group created on first use, which is moved and updated along
// with the button, while draw passes them the current text offset and colour.
Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_PUSH_BUTTON, position, size, WO_PORTRAIT_UP, 1)
{
    _defaults();
    fontName = "normal";
    mReactOnDown = false;
}

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture,
                                     bool reactOnDown)
    : Widget_PushButton(id, position, size, texture, SharedPtr<Texture>(), reactOnDown, std::string(), "normal")
{
}

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> texture,
                                     bool reactOnDown, std::string const& text, std::string const& name)
    : Widget_PushButton(id, position, size, texture, SharedPtr<Texture>(), reactOnDown, text, name)
{
}

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal,
                                     SharedPtr<Texture> hilight, bool reactOnDown, std::string const& text,
                                     std::string const& name)
    : Widget(id, WT_PUSH_BUTTON, position, size, WO_PORTRAIT_UP, 1)
{
    // Runs first, as it resets the padding and text scale that the fitting below works with. It
    // leaves mReactOnDown alone, so each constructor that calls it sets that flag itself.
    _defaults();
    mNormalTexture = normal;
    mHilightTexture = hilight;
    mText = text;
    fontName = name;
    mReactOnDown = reactOnDown;
    Widget::reloadFont();
    // Text and font name are stored by now; the fitting measures mText and needs a loaded font.
    if (font)
        _resizeFont();
    mNormalUVRect = WidgetGeometry::uvRectOf(mNormalTexture);
    mHilightUVRect = WidgetGeometry::uvRectOf(mHilightTexture);
}

Widget_PushButton::~Widget_PushButton() = default;

void Widget_PushButton::_defaults()
{
    mHeldFinger = -1;
    mNormalUVRect = Rect();
    mHilightUVRect = Rect();
    mTileCount = Vector2(1.0f, 1.0f);
    mTileAnimation = Vector2();
    mPendingPress = false;
    mPendingRelease = false;
    mIsDown = false;
    mAcceptEnteringFinger = false;
    mNormalColor = Color(255, 255, 255, 255);
    mTextOffset = Vector2();
    mTextHilightOffset = Vector2();
    mEdgePadding = Vector2(20.0f, 5.0f);
    mTextScale = 1.0f;
    mTextColor = Color(0, 0, 0, 255);
    mTextHilightColor = Color(127, 127, 127, 255);
    mDisabledColor = Color(127, 127, 127, 255);
    mDisabledTextColor = Color(127, 127, 127, 255);
    mHilightColor = Color(127, 127, 127, 255);
}

void Widget_PushButton::addLabel(Widget_Label* label)
{
    if (!label)
        return;
    // The group is made before the first label is stored, so a non-empty label list implies a
    // group; draw relies on that.
    if (!mLabels.group)
        mLabels.group = std::make_shared<Widget_Group>(-1, getWorldPosition(), Vector2(1.0f, 1.0f));
    mLabels.labels.push_back(label);
    mLabels.group->addWidget(label);
}

void Widget_PushButton::setTile(Vector2 count)
{
    mTileCount = count;
    _applyTile();
}

void Widget_PushButton::setTile(Vector2 count, float aspect)
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    // A button 200 by 100 with count.x 4 has tiles 50 wide; aspect 2 then gives 2 * 100 / 50 = 4
    // rows of height 25. A zero count or width cannot be divided by, so count.y is used as given.
    float const tileWidth = count.x != 0.0f ? w / count.x : 0.0f;
    mTileCount = Vector2(count.x, tileWidth != 0.0f ? aspect * h / tileWidth : count.y);
    _applyTile();
}

void Widget_PushButton::setTileOffset(Vector2 offset)
{
    // Replaces the origin for both looks. Call it after setTile or a texture change, since
    // _applyTile puts the origin back to the texture's own region.
    mNormalUVRect.origin = offset;
    mHilightUVRect.origin = offset;
}

void Widget_PushButton::setTileAnimation(Vector2 shift)
{
    mTileAnimation = shift;
}

// Rebuilds each UV rectangle from its texture's region, so repeated calls do not multiply the tile
// count twice. This also discards any offset or scroll gathered so far. A null texture keeps its
// old rectangle.
void Widget_PushButton::_applyTile()
{
    if (!mNormalTexture.isNull()) {
        Rect const region = WidgetGeometry::uvRectOf(mNormalTexture);
        mNormalUVRect = Rect(region.origin, region.size * mTileCount);
    }
    if (!mHilightTexture.isNull()) {
        Rect const region = WidgetGeometry::uvRectOf(mHilightTexture);
        mHilightUVRect = Rect(region.origin, region.size * mTileCount);
    }
}

void Widget_PushButton::_resizeFont()
{
    if (!font)
        return;
    mTextScale = 1.0f;
    Vector2 const measured = font->measureString(mText, 1.0f);
    // The room left for text: with the default padding of 20 and 5, a 200 by 50 button offers 180
    // by 45.
    float const aw = mLocalScale.x * baseSize.x - mEdgePadding.x;
    float const ah = mLocalScale.y * baseSize.y - mEdgePadding.y;
    // The smaller scale wins so the text fits both ways. It overwrites a scale given through
    // setTextScale, which must therefore be set again after any refit.
    mTextScale = std::min(WidgetGeometry::fittedScale(1.0f, aw, measured.x),
                          WidgetGeometry::fittedScale(1.0f, ah, measured.y));
}

void Widget_PushButton::setNormalTexture(SharedPtr<Texture> texture)
{
    mNormalTexture = texture;
    _applyTile();
}

void Widget_PushButton::setHilightTexture(SharedPtr<Texture> texture)
{
    mHilightTexture = texture;
    _applyTile();
}

void Widget_PushButton::setText(std::string const& text)
{
    mText = text;
    _resizeFont();
}

void Widget_PushButton::setEdgePadding(Vector2 padding)
{
    mEdgePadding = padding;
    _resizeFont();
}

void Widget_PushButton::setLocalPosition(Vector2 const& position)
{
    if (mLabels.group)
        mLabels.group->setLocalPosition(position);
    Widget::setLocalPosition(position);
}

void Widget_PushButton::setLocalScale(Vector2 const& scale)
{
    // The scale goes in first because the fitting reads mLocalScale.
    Widget::setLocalScale(scale);
    _resizeFont();
}

void Widget_PushButton::applyPositionOffset(Vector2 const& offset)
{
    if (mLabels.group)
        mLabels.group->applyPositionOffset(offset);
    Widget::applyPositionOffset(offset);
}

void Widget_PushButton::draw(SpriteBatch* batch)
{
    // Without a normal texture nothing is drawn, not even the text, and the labels keep their last
    // offset and colour.
    if (mNormalTexture.isNull())
        return;
    // A button without a highlight texture still shows that it is down, through the highlight
    // colour on its normal texture. Disabled colours take precedence over both.
    bool const hilighted = mIsDown && !mHilightTexture.isNull();
    SharedPtr<Texture> const& texture = hilighted ? mHilightTexture : mNormalTexture;
    Rect const& uv = hilighted ? mHilightUVRect : mNormalUVRect;
    Color const colour = !enabled ? mDisabledColor : (mIsDown ? mHilightColor : mNormalColor);
    Vector2 const centre = getWorldPosition() + drawOffset;
    float const angle = _getAngle();
    Vector2 const size(mLocalScale.x * baseSize.x, mLocalScale.y * baseSize.y);
    batch->drawQuad(mLayer, texture, centre, angle, size, uv, colour, VCBM_MODULATE);

    Vector2 const offset = mIsDown ? mTextHilightOffset : mTextOffset;
    Color const textColour = !enabled ? mDisabledTextColor : (mIsDown ? mTextHilightColor : mTextColor);
    if (font && !mText.empty()) {
        Vector2 const measured = font->measureString(mText, 1.0f);
        // Steps back from the centre by half the scaled text: a text measuring 100 by 20 at scale
        // 0.5 starts 25 left of and 5 above the centre.
        Vector2 const topLeft = centre + offset - measured * (mTextScale * 0.5f);
        batch->drawString(mLayer + 1, font, mText, topLeft, angle, mTextScale, textColour,
                          SpriteBatch::JUSTIFY_LEFT);
    }
    for (Widget_Label* label : mLabels.labels) {
        // A label the manager destroyed has left the group already.
        if (!mLabels.group->_holds(label))
            continue;
        label->setDrawOffset(offset);
        label->setTextColor(textColour);
    }
}

void Widget_PushButton::reset()
{
    // Drops the finger and unreported events; look, text, tiling and labels stay.
    mHeldFinger = -1;
    mIsDown = false;
    mPendingPress = false;
    mPendingRelease = false;
}

void Widget_PushButton::reloadFont()
{
    Widget::reloadFont();
    _resizeFont();
}

bool Widget_PushButton::update(float dt, WidgetActionRet& ret)
{
    // Press goes before release, one per call. If a quick tap queues both between two updates, the
    // first returns true and the next false, so neither is lost. Labels and tile scrolling wait
    // for an update with nothing to report.
    if (mPendingPress) {
        mPendingPress = false;
        ret.boolValue = true;
        return true;
    }
    if (mPendingRelease) {
        mPendingRelease = false;
        ret.boolValue = false;
        return true;
    }
    if (mLabels.group) {
        WidgetActionRet ignored;
        mLabels.group->update(dt, ignored);
    }
    if (mTileAnimation.x != 0.0f || mTileAnimation.y != 0.0f) {
        mNormalUVRect.origin += mTileAnimation;
        mHilightUVRect.origin += mTileAnimation;
    }
    return false;
}

bool Widget_PushButton::acceptNewFingerDown(int id, FingerInfo*)
{
    mIsDown = true;
    // A disabled button takes the finger and shows as down, but queues nothing here.
    if (!enabled && mHeldFinger == -1) {
        mHeldFinger = id;
        return true;
    }
    // Returns without storing the id, so mHeldFinger stays -1 and the lift is handled by the
    // second branch of releaseFingerUp.
    if (mReactOnDown) {
        mPendingPress = true;
        return true;
    }
    // A plain button follows one finger at a time and refuses a second until the first is gone.
    if (mHeldFinger != -1)
        return false;
    mHeldFinger = id;
    return true;
}

bool Widget_PushButton::acceptNewFingerEntered(int, FingerInfo*)
{
    return mAcceptEnteringFinger;
}

bool Widget_PushButton::releaseFingerMoved(int, FingerInfo*)
{
    return false;
}

bool Widget_PushButton::releaseFingerStayed(int, FingerInfo*)
{
    return false;
}

void Widget_PushButton::releaseFingerUp(int id, FingerInfo*)
{
    if (id == mHeldFinger) {
        // The press of a plain button is decided here, on lifting, so sliding off beforehand
        // cancels it.
        if (enabled && !mReactOnDown)
            mPendingPress = true;
        mHeldFinger = -1;
    } else if (mReactOnDown) {
        if (enabled)
            mPendingRelease = true;
        mHeldFinger = -1;
    }
    mIsDown = false;
}

bool Widget_PushButton::releaseFingerLeft(int id, FingerInfo*)
{
    // A held finger that slides off is let go without a press. A react-on-down button has already
    // reported its press, so leaving counts as its release.
    if (id == mHeldFinger)
        mHeldFinger = -1;
    else if (enabled && mReactOnDown)
        mPendingRelease = true;
    mIsDown = false;
    return true;
}

// Lets the finger go without queuing a press or a release.
void Widget_PushButton::notifyFingerLost(int id, FingerInfo*)
{
    if (id == mHeldFinger)
        mHeldFinger = -1;
    mIsDown = false;
}

} // namespace Tavrin
