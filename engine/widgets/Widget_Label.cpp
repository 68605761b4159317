// The label: text measured, fitted into the padded box and anchored by its
// alignments, drawn over its background.
#include "engine/widgets/Widget_Label.h"

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Draws one text inside a padded box, over an optional textured or plain coloured background. With
// a font present, setting a text measures it at scale 1, goes back to the base scale, shrinks it
// to the box and computes an anchor, which draw subtracts from the world position. Fitting reads
// the measured size and the paddings, and the anchor reads the fitted scale, so the order is
// measure, fit, place. The background is independent of this: tile count, offset and animation
// only change the UV rectangle.
Widget_Label::Widget_Label(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_LABEL, position, size, WO_PORTRAIT_UP, 1)
{
    _defaults();
    fontName = "normal";
    Widget::reloadFont();
}

Widget_Label::Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background)
    : Widget_Label(id, position, size)
{
    mBGTexture = background;
    mUVRect = WidgetGeometry::uvRectOf(background);
}

Widget_Label::Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                           std::string const& text, std::string const& name, float padding, VAlign valign,
                           HAlign halign)
    : Widget_Label(id, position, size, background, text, name, padding, padding, padding, padding, valign, halign)
{
}

Widget_Label::Widget_Label(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                           std::string const& text, std::string const& name, float paddingR, float paddingL,
                           float paddingT, float paddingB, VAlign valign, HAlign halign)
    : Widget(id, WT_LABEL, position, size, WO_PORTRAIT_UP, 1)
{
    _defaults();
    fontName = name;
    Widget::reloadFont();
    // Fractions become pixels here: 0.05 of a box 200 wide gives 10. Paddings and alignments are
    // set before setText, which fits and anchors with them.
    mPaddingRight = paddingR * size.x;
    mPaddingLeft = paddingL * size.x;
    mPaddingTop = paddingT * size.y;
    mPaddingBottom = paddingB * size.y;
    mVAlign = valign;
    mHAlign = halign;
    if (!text.empty() && font)
        setText(text);
    else
        mText = text;
    mBGTexture = background;
    mUVRect = WidgetGeometry::uvRectOf(background);
}

Widget_Label::~Widget_Label() = default;

void Widget_Label::_defaults()
{
    mTextAnchor = Vector2();
    mTextSize = Vector2();
    mUVRect = Rect();
    mTileCount = Vector2(1.0f, 1.0f);
    mTileAnimation = Vector2();
    // Opaque white also serves as "no background": without a texture, draw then adds no quad.
    mBGColor = Color(255, 255, 255, 255);
    mTextColor = Color(0, 0, 0, 255);
    mPaddingLeft = mPaddingRight = mPaddingTop = mPaddingBottom = 0.0f;
    mBaseTextScale = 1.0f;
    mTextScale = 1.0f;
    mVAlign = VA_CENTER;
    mHAlign = HA_CENTER;
}

void Widget_Label::_measure()
{
    mTextSize = font ? font->measureString(mText, 1.0f) : Vector2();
}

void Widget_Label::setText(std::string const& text)
{
    mText = text;
    if (!font || mText.empty())
        return;
    _measure();
    // Restarting from the base scale keeps a short text from inheriting the shrinking of a longer
    // one before it.
    mTextScale = mBaseTextScale;
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::addText(std::string const& text)
{
    setText(mText + text);
}

// Compares the size measured at scale 1 with the box less its paddings. A text of 240 by 40 in a
// space of 180 by 24 first gets 180 / 240 = 0.75 from the width, then 24 / 40 = 0.6 from the
// height.
void Widget_Label::_setTextScale()
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const aw = w - (mPaddingLeft + mPaddingRight);
    float const ah = h - (mPaddingTop + mPaddingBottom);
    // Guards: a box smaller than its paddings gives 0, never a negative scale;
    // an empty measurement leaves the scale alone.
    if (mTextSize.x > 0.0f && mTextSize.x > aw)
        mTextScale = std::max(0.0f, aw) / mTextSize.x;
    // The height only lowers the scale further, so the tighter of the two limits wins.
    if (mTextSize.y > 0.0f && mTextSize.y > ah && mTextScale > ah / mTextSize.y)
        mTextScale = std::max(0.0f, ah) / mTextSize.y;
    // The base scale is stored unchecked, so a negative or non-finite one ends as 0 here.
    if (!std::isfinite(mTextScale) || mTextScale < 0.0f)
        mTextScale = 0.0f;
}

// The anchor is the offset from the text's drawing point back to the box centre, with y growing
// downwards. For a box 100 high and a top padding of 10 it is 40, so the text starts 40 above the
// centre. Must run after the scale is known, because centre and bottom use the scaled height.
void Widget_Label::_setTextTopLeft()
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const textHeight = mTextSize.y * mTextScale;
    switch (mVAlign) {
    case VA_TOP:
        mTextAnchor.y = h * 0.5f - mPaddingTop;
        break;
    case VA_BOTTOM:
        mTextAnchor.y = textHeight + mPaddingBottom - h * 0.5f;
        break;
    default:
        mTextAnchor.y = textHeight * 0.5f;
        break;
    }
    switch (mHAlign) {
    case HA_LEFT:
        mTextAnchor.x = w * 0.5f - mPaddingLeft;
        break;
    case HA_RIGHT:
        mTextAnchor.x = -(w * 0.5f - mPaddingRight);
        break;
    default:
        // The middle between the paddings: left 30 and right 10 move the text 10 to the right.
        mTextAnchor.x = -(mPaddingLeft - mPaddingRight) * 0.5f;
        break;
    }
}

void Widget_Label::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    if (!texture.isNull())
        mUVRect = WidgetGeometry::uvRectOf(texture);
    _applyTile();
}

// Rebuilds the UV rectangle from the texture's region, so an offset set earlier, or scrolled to by
// the animation, is lost. Call setTileOffset after setTile or setBGTexture.
void Widget_Label::_applyTile()
{
    if (mBGTexture.isNull())
        return;
    Rect const region = WidgetGeometry::uvRectOf(mBGTexture);
    mUVRect = Rect(region.origin, region.size * mTileCount);
}

void Widget_Label::setTile(Vector2 count)
{
    mTileCount = count;
    _applyTile();
}

// Derives the rows from the columns, aspect being a tile's width over its height. A box of 200 by
// 100 with 4 columns has tiles 50 wide; aspect 1 gives 2 rows, aspect 2 gives 4. With 0 columns,
// count.y is used as given.
void Widget_Label::setTile(Vector2 count, float aspect)
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const tileWidth = count.x != 0.0f ? w / count.x : 0.0f;
    mTileCount = Vector2(count.x, tileWidth != 0.0f ? aspect * h / tileWidth : count.y);
    _applyTile();
}

void Widget_Label::setTileOffset(Vector2 offset)
{
    mUVRect.origin = offset;
}

void Widget_Label::setTileAnimation(Vector2 shift)
{
    mTileAnimation = shift;
}

// Takes pixels with left first, unlike the constructor, which takes fractions with right first.
void Widget_Label::setPadding(float left, float right, float top, float bottom)
{
    mPaddingLeft = left;
    mPaddingRight = right;
    mPaddingTop = top;
    mPaddingBottom = bottom;
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::setAlignment(VAlign valign, HAlign halign)
{
    mVAlign = valign;
    mHAlign = halign;
    _setTextTopLeft();
}

void Widget_Label::setBaseTextScale(float scale)
{
    mBaseTextScale = scale;
    mTextScale = scale;
    _setTextTopLeft();
}

// Holds until the next setText, which starts again from the base scale.
void Widget_Label::setTextScale(float scale)
{
    mTextScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
    _setTextTopLeft();
}

void Widget_Label::setBaseSize(Vector2 size)
{
    Widget::setBaseSize(size);
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::reloadFont()
{
    Widget::reloadFont();
    _measure();
    _setTextScale();
    _setTextTopLeft();
}

bool Widget_Label::update(float, WidgetActionRet&)
{
    if (mTileAnimation.x != 0.0f || mTileAnimation.y != 0.0f)
        mUVRect.origin += mTileAnimation;
    return false;
}

void Widget_Label::draw(SpriteBatch* batch)
{
    int textLayer = mLayer + 1;
    Vector2 const world = getWorldPosition();
    float const angle = _getAngle();
    Vector2 const size(mLocalScale.x * baseSize.x, mLocalScale.y * baseSize.y);
    if (!mBGTexture.isNull())
        batch->drawQuad(mLayer, mBGTexture, world + drawOffset, angle, size, mUVRect, mBGColor, VCBM_MODULATE);
    else if (mBGColor == Color(255, 255, 255, 255))
        textLayer = mLayer;
    else
        batch->drawQuadColored(mLayer, world + drawOffset, angle, size, mBGColor);

    if (!font || mText.empty())
        return;
    Color const colour = enabled ? mTextColor : Color(0, 0, 0, 96);
    // The justification has to match the anchor's x, which marks the left edge, the centre or the
    // right edge of the text.
    SpriteBatch::Justification justification = SpriteBatch::JUSTIFY_CENTER;
    if (mHAlign == HA_LEFT)
        justification = SpriteBatch::JUSTIFY_LEFT;
    else if (mHAlign == HA_RIGHT)
        justification = SpriteBatch::JUSTIFY_RIGHT;
    // The smaller local scale is used for both axes, so a widget stretched one way does not
    // distort its letters.
    float const scale = std::min(mLocalScale.x, mLocalScale.y) * mTextScale;
    batch->drawString(textLayer, font, mText, world - mTextAnchor + drawOffset, angle, scale, colour,
                      justification);
}

} // namespace Tavrin
