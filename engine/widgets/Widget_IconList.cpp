// The icon list: drag and coast with elastic ends, taps that choose an icon,
// revealing the selection, and the grid drawn cut to its inner box.
#include "engine/widgets/Widget_IconList.h"

#include "engine/core/Logger.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

// Lays icons out in rows and shows those inside a padded box, with mScroll shifting the rows: 0 is
// the top, and mLowestScroll, zero or negative, the bottom. The touch handlers keep one held
// finger and the pressed icon, _updateFinger turns finger travel into scroll, and update coasts,
// pulls back past the ends and reports a choice. Places are worked out from the widget's centre
// before turning. _iconFromPos, update and draw each repeat the row formula, so a change to one
// must be made in all three.
Widget_IconList::Widget_IconList(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_ICON_LIST, position, size, WO_PORTRAIT_UP, 1)
    , mIcons()
    , mColumns(0)
    , mEdgePadding(0)
    , mIconSpacing(0)
    , mIconSize()
    , mVelocity(0.0f)
    , mDamping(0.9f)
    , mScroll(0.0f)
    , mLastFingerDelta(0.0f)
    , mLowestScroll(0.0f)
    , mPressedIcon(-1)
    , mSelectedIcon(-1)
    , mPendingChoice(false)
    , mRevealSelection(false)
    , mBGTexture()
    , mBGUVRect()
    , mScrollBarTexture()
    , mScrollBarUVRect()
    , mHilightTexture()
    , mHilightUVRect()
    , mHeldFinger(nullptr)
    , mIconMaxSide(0)
{
}

Widget_IconList::Widget_IconList(int id, Vector2 position, Vector2 iconSize, int columns, int listHeight,
                                 int edgePadding, int iconSpacing)
    : Widget_IconList(id, position, Vector2())
{
    setIconListSizes(iconSize, columns, listHeight, edgePadding, iconSpacing);
}

Widget_IconList::Widget_IconList(int id, Vector2 position, Vector2 iconSize, int columns, int listHeight,
                                 int edgePadding, int iconSpacing, SharedPtr<Texture> background,
                                 SharedPtr<Texture> scrollBar, SharedPtr<Texture> hilight)
    : Widget_IconList(id, position, iconSize, columns, listHeight, edgePadding, iconSpacing)
{
    setBGTexture(background);
    setScrollBarTexture(scrollBar);
    setIconHilightTexture(hilight);
}

Widget_IconList::~Widget_IconList() = default;

void Widget_IconList::setIconListSizes(Vector2 iconSize, int columns, int listHeight, int edgePadding,
                                       int iconSpacing)
{
    if (columns < 1)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_IconList %s: %d icons per row cannot be laid out; one column is used",
                       mName, columns);
    mIconSize = iconSize;
    mColumns = columns;
    mEdgePadding = edgePadding;
    mIconSpacing = iconSpacing;
    int const usable = _usableColumns();
    // The width follows from the icons, while the height is given: padding 10 and 4 columns of 64
    // with spacing 8 make 20 + 256 + 24 = 300.
    setBaseSize(Vector2(2.0f * float(edgePadding) + float(usable) * iconSize.x + float(iconSpacing * (usable - 1)),
                        float(listHeight)));
    _updateLowestScroll();
}

void Widget_IconList::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    // A null texture leaves the old rectangle behind, which draw does not use, as it paints a
    // plain quad instead.
    if (!texture.isNull())
        mBGUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_IconList::setScrollBarTexture(SharedPtr<Texture> texture)
{
    mScrollBarTexture = texture;
    if (!texture.isNull())
        mScrollBarUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_IconList::setIconHilightTexture(SharedPtr<Texture> texture)
{
    mHilightTexture = texture;
    if (!texture.isNull())
        mHilightUVRect = WidgetGeometry::uvRectOf(texture);
}

void Widget_IconList::_updateLowestScroll()
{
    // Adding 0.999 before cutting rounds a part-filled row up: 9 icons in 4 columns give 3.249, so
    // 3 rows, while 8 give 2.999, so 2.
    float const rows = std::trunc(float(mIcons.size()) / float(_usableColumns()) + 0.999f);
    float const content = rows * (float(mIconSpacing) + mIconSize.y);
    float const visible = mLocalScale.y * baseSize.y - 2.0f * float(mEdgePadding);
    // Three rows of 64 + 8 make 216; a box 200 high with padding 10 shows 180, so the lowest
    // scroll is -36. Content that fits gives 0.
    mLowestScroll = content > visible ? visible - content : 0.0f;
}

void Widget_IconList::addIcon(SharedPtr<Texture> texture, int id)
{
    mIcons.push_back(Icon{texture, std::string(), id});
    _updateLowestScroll();
}

void Widget_IconList::addIcon(std::string const& textureName, int id)
{
    // Only the name is stored; draw fetches the texture once the icon comes into view.
    mIcons.push_back(Icon{SharedPtr<Texture>(), textureName, id});
    _updateLowestScroll();
}

void Widget_IconList::clearIcons()
{
    mIcons.clear();
}

void Widget_IconList::selectIconWithID(int id)
{
    for (size_t i = 0; i < mIcons.size(); ++i) {
        if (mIcons[i].id == id) {
            // The first icon with the id wins, and an unknown id leaves the selection alone.
            // Scrolling to it is left to later updates.
            mSelectedIcon = int(i);
            mRevealSelection = true;
            return;
        }
    }
}

int Widget_IconList::_iconFromPos(Vector2 p) const
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const cellW = float(mIconSpacing) + mIconSize.x;
    float const cellH = float(mIconSpacing) + mIconSize.y;
    if (!(cellW > 0.0f) || !(cellH > 0.0f))
        return -1;
    // With width 300, height 200, padding 10, cells of 72 and scroll -36, the centre point gives
    // column 140 / 72, cut to 1, and row 126 / 72, cut to 1: index 5 in 4 columns. The gap after
    // an icon counts as part of its cell.
    float const column = std::trunc((p.x - (float(mEdgePadding) - w * 0.5f)) / cellW);
    float const row = std::trunc((p.y - (float(mEdgePadding) + mScroll - h * 0.5f)) / cellH);
    float const index = column + row * float(_usableColumns());
    // The range is tested while still a float, since converting a NaN or an oversized value to int
    // is undefined.
    if (!std::isfinite(index) || index < 0.0f || index >= float(mIcons.size()))
        return -1;
    return int(index);
}

void Widget_IconList::_updateFinger()
{
    if (!mHeldFinger)
        return;
    Vector2 const move = WidgetGeometry::turned(mHeldFinger->curPos - mHeldFinger->lastPos,
                                                -WidgetGeometry::orientationRadians(orientation));
    float const d = move.y;
    mLastFingerDelta = d;
    float const n = mScroll + d;
    // A move that ends past a limit counts half if it heads outward and in full if it heads back:
    // from -4 a move of 10 would reach 6, so the scroll becomes 1; from 5 a move of -2 gives 3.
    if (n > 0.0f)
        mScroll = d > 0.0f ? mScroll + d * 0.5f : n;
    else if (n < mLowestScroll)
        mScroll = d < 0.0f ? mScroll + d * 0.5f : n;
    else
        mScroll = n;
}

void Widget_IconList::reset()
{
    mHeldFinger = nullptr;
}

bool Widget_IconList::update(float dt, WidgetActionRet& ret)
{
    if (mHeldFinger) {
        // Refreshed while the finger is held, so that after release the list coasts at the last
        // speed.
        mVelocity = dt > 0.0f ? mLastFingerDelta / dt : 0.0f;
    } else {
        mScroll += mVelocity * dt;
        // Damping applies per update, not per second: at the default 0.9, ten updates leave about
        // 35% of the speed.
        mVelocity *= mDamping;
        // Past an end, half the gap closes per update until it is under 4 pixels, then the rest at
        // once. With no speed left, 21 goes to 11, 6, 3.5 and then 1.
        if (mScroll > 1.0f) {
            float const gap = 1.0f - mScroll;
            mScroll += std::fabs(std::trunc(gap)) > 3.0f ? gap * 0.5f : gap;
        } else if (mScroll < mLowestScroll) {
            float const gap = mLowestScroll - mScroll;
            mScroll += std::fabs(std::trunc(gap)) > 3.0f ? gap * 0.5f : gap;
        }
    }
    if (mPendingChoice) {
        mPendingChoice = false;
        ret.boolValue = true;
        // The icons may have been cleared since the press, so a stale index reports -1 instead of
        // reading past the end.
        ret.intValue1 = mPressedIcon >= 0 && mPressedIcon < int(mIcons.size()) ? mIcons[mPressedIcon].id : -1;
        mSelectedIcon = mPressedIcon;
        mPressedIcon = -1;
        return true;
    }
    if (mRevealSelection && mSelectedIcon >= 0) {
        float const h = mLocalScale.y * baseSize.y;
        float const top = float(mEdgePadding) - h * 0.5f;
        float const bottom = h * 0.5f - float(mEdgePadding);
        int const row = mSelectedIcon / _usableColumns();
        float const centre = float(mEdgePadding) + mScroll - h * 0.5f + mIconSize.y * 0.5f
                             + float(row) * (float(mIconSpacing) + mIconSize.y);
        float const iconTop = centre - mIconSize.y * 0.5f;
        float const iconBottom = centre + mIconSize.y * 0.5f;
        // The reveal ends once the whole icon is inside the box; until then it scrolls two icon
        // heights per second, 128 pixels for icons of 64.
        if (iconTop >= top && iconBottom <= bottom)
            mRevealSelection = false;
        else if (iconTop < top)
            mScroll += 2.0f * mIconSize.y * dt;
        else
            mScroll -= 2.0f * mIconSize.y * dt;
    }
    return false;
}

bool Widget_IconList::acceptNewFingerDown(int, FingerInfo* finger)
{
    if (mHeldFinger || !finger)
        return false;
    mHeldFinger = finger;
    Vector2 const local = WidgetGeometry::turned(finger->curPos - getWorldPosition(),
                                                 -WidgetGeometry::orientationRadians(orientation));
    // The icon is looked up before _updateFinger can shift the scroll, so it matches what was on
    // screen.
    mPressedIcon = _iconFromPos(local);
    _updateFinger();
    mRevealSelection = false;
    return true;
}

bool Widget_IconList::acceptNewFingerEntered(int, FingerInfo*)
{
    return false;
}

bool Widget_IconList::releaseFingerMoved(int, FingerInfo* finger)
{
    // Any move report cancels the tap, while a stay report does not; release then only lets the
    // list coast.
    mPressedIcon = -1;
    // After reset no finger is held, and a late report must not start the drag again.
    if (mHeldFinger)
        mHeldFinger = finger;
    _updateFinger();
    return false;
}

bool Widget_IconList::releaseFingerStayed(int, FingerInfo* finger)
{
    if (mHeldFinger)
        mHeldFinger = finger;
    _updateFinger();
    return false;
}

void Widget_IconList::releaseFingerUp(int, FingerInfo*)
{
    // The choice is only marked here; the next update reports it.
    if (mPressedIcon != -1)
        mPendingChoice = true;
    mHeldFinger = nullptr;
}

bool Widget_IconList::releaseFingerLeft(int, FingerInfo*)
{
    mHeldFinger = nullptr;
    return true;
}

void Widget_IconList::notifyFingerLost(int, FingerInfo*)
{
    mHeldFinger = nullptr;
}

void Widget_IconList::draw(SpriteBatch* batch)
{
    float const w = mLocalScale.x * baseSize.x;
    float const h = mLocalScale.y * baseSize.y;
    float const e = float(mEdgePadding);
    float const angle = _getAngle();
    Vector2 const centre = getWorldPosition() + drawOffset;
    Color const white(255, 255, 255, 255);
    Color const shade(0, 0, 0, 153);
    auto at = [&](Vector2 local) { return centre + WidgetGeometry::turned(local, angle); };

    // The image also backs the scroll bar column: width 300 and padding 10 make it 334 wide,
    // shifted 7 right, from -160 to 174, while the column spans 150 to 162.
    if (!mBGTexture.isNull())
        batch->drawQuad(mLayer, mBGTexture, at(Vector2(7.0f, 0.0f)), angle, Vector2(w + 2.0f * e + 14.0f, h + 2.0f * e),
                        mBGUVRect, white, VCBM_MODULATE);
    else
        batch->drawQuadColored(mLayer, centre, angle, Vector2(w, h), shade);

    float const innerTop = -h * 0.5f + e;
    float const innerBottom = h * 0.5f - e;
    float const innerLeft = -w * 0.5f + e;
    float const innerRight = w * 0.5f - e;
    int const columns = _usableColumns();
    TextureManager* textures = TextureManager::getInstancePtr();
    for (size_t i = 0; i < mIcons.size(); ++i) {
        int const column = int(i) % columns;
        int const row = int(i) / columns;
        Vector2 const iconCentre(e - w * 0.5f + mIconSize.x * 0.5f + float(column) * (mIconSize.x + float(mIconSpacing)),
                                 e + mScroll - h * 0.5f + mIconSize.y * 0.5f
                                     + float(row) * (float(mIconSpacing) + mIconSize.y));
        float const top = iconCentre.y - mIconSize.y * 0.5f;
        float const bottom = iconCentre.y + mIconSize.y * 0.5f;
        float const left = iconCentre.x - mIconSize.x * 0.5f;
        float const right = iconCentre.x + mIconSize.x * 0.5f;
        if (bottom < innerTop || top > innerBottom || right < innerLeft || left > innerRight)
            continue;
        // The height divides the cut below, so it must be above zero.
        if (!(mIconSize.y > 0.0f))
            continue;
        Icon& icon = mIcons[i];
        // A fetched texture stays in the icon; if the fetch yields null, it is tried again at the
        // next draw.
        if (icon.texture.isNull() && !icon.textureName.empty())
            icon.texture = mIconMaxSide > 0 ? textures->getThumbnail(icon.textureName, mIconMaxSide)
                                            : textures->getTexture(icon.textureName);
        if (icon.texture.isNull())
            continue;
        Rect uv = WidgetGeometry::uvRectOf(icon.texture);
        float shownTop = top;
        float shownBottom = bottom;
        if (top < innerTop) {
            // The picture is cropped, not squeezed: with 16 of 64 pixels above the box, f is 0.75,
            // so the texture rectangle starts a quarter lower and keeps three quarters of its
            // height.
            float const f = (bottom - innerTop) / mIconSize.y;
            shownTop = innerTop;
            uv.origin.y += uv.size.y * (1.0f - f);
            uv.size.y *= f;
        }
        if (bottom > innerBottom) {
            // Measured from the part still shown, so an icon already cut at the top is cut
            // correctly at the bottom too.
            float const f = (innerBottom - shownTop) / (shownBottom - shownTop);
            shownBottom = innerBottom;
            uv.size.y *= f;
        }
        Vector2 const drawnCentre(iconCentre.x, (shownTop + shownBottom) * 0.5f);
        Vector2 const drawnSize(mIconSize.x, shownBottom - shownTop);
        if (int(i) == mSelectedIcon) {
            // The frame is one spacing wider on each side and lies a layer below the icon, so only
            // its rim shows around an opaque picture.
            Vector2 const hilightSize = drawnSize + Vector2(2.0f * float(mIconSpacing), 2.0f * float(mIconSpacing));
            if (!mHilightTexture.isNull())
                batch->drawQuad(mLayer, mHilightTexture, at(drawnCentre), angle, hilightSize, mHilightUVRect,
                                Color(255, 0, 0, 255), VCBM_MODULATE);
            else
                batch->drawQuadColored(mLayer, at(drawnCentre), angle, hilightSize, Color(255, 0, 0, 255));
        }
        batch->drawQuad(mLayer + 1, icon.texture, at(drawnCentre), angle, drawnSize, uv, white, VCBM_MODULATE);
    }

    // The scroll bar column sits just outside the right edge.
    Vector2 const column(w * 0.5f + 6.0f, 0.0f);
    if (mBGTexture.isNull())
        batch->drawQuadColored(mLayer, at(column), angle, Vector2(12.0f, h), shade);
    float const v = h - 2.0f * e;
    float const lowest = mLowestScroll;
    // This recovers the content height: lowest scroll -36 and 180 visible give 216, so the thumb
    // is 180 / 216 * 180 = 150 and can move 15 either way from the middle.
    float const span = std::fabs(std::trunc(lowest)) + v;
    float const thumb = span > 0.0f ? v / span * v : 0.0f;
    float const travel = (v - thumb) * 0.5f;
    float position = lowest != 0.0f ? ((mScroll / lowest) - 0.5f) * (v - thumb) : 0.0f;
    // An overscrolled list would push the thumb out of its track without this clamp.
    position = std::max(-travel, std::min(travel, position));
    if (!std::isfinite(position))
        position = 0.0f;
    Vector2 const thumbSize(6.0f, std::trunc(std::max(0.0f, thumb)));
    if (!mScrollBarTexture.isNull())
        batch->drawQuad(mLayer, mScrollBarTexture, at(column + Vector2(0.0f, position)), angle, thumbSize,
                        mScrollBarUVRect, white, VCBM_MODULATE);
    else
        batch->drawQuadColored(mLayer, at(column + Vector2(0.0f, position)), angle, thumbSize, white);
}

} // namespace Tavrin
