// The progress bar: a fill anchored at the padded area's left edge, stretched,
// cropped or repeated with the value.
#include "engine/widgets/Widget_ProgressBar.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Turns a value in [0, 1] into two quads, a background and a fill one layer above it. updateValue
// stores the value, shifts the fill's centre so its left edge stays put, and queues a report that
// the next update hands out. draw takes the width from the value and the texture region from the
// fill mode. The shift depends on the fill scale and widget size, so padding and scale must be in
// place before the value is set.
Widget_ProgressBar::Widget_ProgressBar(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_PROGRESS_BAR, position, size, WO_PORTRAIT_UP, 1)
    , mBGTexture()
    , mBGUVRect()
    , mFillTexture()
    , mFillUVRect()
    , mFillScale(1.0f, 1.0f)
    , mPaddingOffset()
    , mValueOffset()
    , mValue(0.0f)
    , mRepeatStep(0.1f)
    , mFillMode(FM_STRETCH)
    , mPendingReport(false)
    , mColor(255, 255, 255, 255)
{
}

Widget_ProgressBar::Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                                       SharedPtr<Texture> fill, float padding, FillMode mode)
    : Widget_ProgressBar(id, position, size)
{
    setBGTexture(background);
    setFillTexture(fill);
    mFillScale = Vector2(1.0f - padding * mLocalScale.x, 1.0f - padding * mLocalScale.y);
    mFillMode = mode;
}

Widget_ProgressBar::Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                                       SharedPtr<Texture> fill, float left, float right, float top, float bottom,
                                       FillMode mode)
    : Widget_ProgressBar(id, position, size)
{
    setBGTexture(background);
    setFillTexture(fill);
    setPadding(left, right, top, bottom);
    mFillMode = mode;
    // Comes after setPadding because the shift uses mFillScale; it also makes the first update
    // report 0.
    updateValue(0.0f);
}

Widget_ProgressBar::~Widget_ProgressBar() = default;

void Widget_ProgressBar::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    // A null texture leaves the previous UV rectangle in place.
    if (!texture.isNull())
        mBGUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_ProgressBar::setFillTexture(SharedPtr<Texture> texture)
{
    mFillTexture = texture;
    if (!texture.isNull())
        mFillUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_ProgressBar::setPadding(float left, float right, float top, float bottom)
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    // With a width of 200, left 0.1 and right 0.3, the scale is 0.6 and the offset -20: a full
    // fill spans -80 to 40, which is 20 in from the left and 60 from the right.
    mFillScale = Vector2(1.0f - (left + right), 1.0f - (top + bottom));
    mPaddingOffset = Vector2((left - right) * w * 0.5f, (top - bottom) * h * 0.5f);
}

void Widget_ProgressBar::updateValue(float value)
{
    mValue = std::isfinite(value) ? std::max(0.0f, std::min(1.0f, value)) : (value > 0.0f ? 1.0f : 0.0f);
    float const full = mLocalScale.x * baseSize.x * mFillScale.x;
    // Quads are placed by their centre, so a shorter fill must move left by half of what it lacks.
    // With full 180 and value 0.25 the shift is -67.5 and the width 45, so the left edge stays at
    // -90.
    mValueOffset = Vector2(-(full - mValue * full) * 0.5f, 0.0f);
    mPendingReport = true;
}

bool Widget_ProgressBar::update(float, WidgetActionRet& ret)
{
    if (!mPendingReport)
        return false;
    // Several updateValue calls between two updates give one report, carrying the latest value.
    mPendingReport = false;
    ret.floatValue1 = mValue;
    return true;
}

void Widget_ProgressBar::draw(SpriteBatch* batch)
{
    Vector2 const world = getWorldPosition();
    float const angle = _getAngle();
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    batch->drawQuad(mLayer, mBGTexture, world + drawOffset, angle, Vector2(w, h), mBGUVRect, mColor,
                    VCBM_MODULATE);
    // Works on a copy, so mFillUVRect keeps the whole region for the next draw. At value 0.35 a
    // crop shows the first 35% of it, and a repeat step of 0.1 spans 3.5 widths.
    Rect uv = mFillUVRect;
    if (mFillMode == FM_CROP)
        uv.size.x *= mValue;
    // A repeat step of 0 or less would repeat without end: the fill stretches instead.
    else if (mFillMode == FM_REPEAT && mRepeatStep > 0.0f)
        uv.size.x *= mValue / mRepeatStep;
    batch->drawQuad(mLayer + 1, mFillTexture, world + mValueOffset + mPaddingOffset, angle,
                    Vector2(w * mValue * mFillScale.x, h * mFillScale.y), uv, mColor, VCBM_MODULATE);
}

} // namespace Tavrin
