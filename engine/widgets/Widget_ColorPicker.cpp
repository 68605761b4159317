// The colour picker: swatch colours built from hue, saturation and value,
// picking by finger or by nearest colour, and the grid drawn over its background.
#include "engine/widgets/Widget_ColorPicker.h"

#include "engine/core/Logger.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/graphics/SpriteBatch.h"

#include <cmath>

namespace Tavrin {

namespace {

// Keeps a grid of swatch colours in one array, row after row, so a swatch sits at column + row *
// columnCount; building, selecting, reporting and drawing all use that index. Changing a count,
// the padding or the edge amount rebuilds the colours and the cell size together. A touch is
// turned back into the widget's unturned frame, measured from its centre, and becomes a row and
// column. That sets flags which the next update turns into one report and clears. Drawing goes the
// other way, from row and column to a turned screen position.
float const RADIANS_TO_DEGREES = 57.2957763671875f;
// A swatch must be nearer than this (squared RGB distance) to be selected by colour.
float const SELECTION_DISTANCE_SQR = 1000.0f;

// Used with the negative angle to bring a touch into the widget's frame and with the positive one
// to place things on the screen. With y pointing down, a quarter turn takes (1, 0) to (0, 1), from
// right to down.
Vector2 turned(Vector2 const& v, float radians)
{
    float const c = std::cos(radians);
    float const s = std::sin(radians);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float orientationRadians(WidgetOrientation orientation)
{
    switch (orientation) {
    case WO_PORTRAIT_DOWN:
        return 3.14159265f;
    case WO_PORTRAIT_UP:
        return 0.0f;
    case WO_LANDSCAPE_DOWN:
        return 4.71238898f;
    default:
        return 1.57079633f;
    }
}

// Reads through the texture pointer, so the setters call it only after their null check. The
// second argument is an extent: corners (0.25, 0.5) and (0.5, 1.0) give (0.25, 0.5).
Rect uvRectOf(SharedPtr<Texture> const& texture)
{
    return Rect(texture->mMinUV, texture->mMaxUV - texture->mMinUV);
}

} // namespace

// The other constructors delegate here and then build the grid. The selection starts at row 0,
// column 0 while the grid is still empty, which is why _hasSelection also compares with the
// counts.
Widget_ColorPicker::Widget_ColorPicker(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_COLOR_PICKER, position, size, WO_PORTRAIT_UP, 0)
    , rowCount(0)
    , columnCount(0)
    , mSwatchColors()
    , edgePadding(0)
    , edgeAmount(0.0f)
    , mCellWidth(0.0f)
    , mCellHeight(0.0f)
    , mSelectionChanged(false)
    , mSelectedRow(0)
    , mSelectedColumn(0)
    , fireOnUp(false)
    , mFirePending(false)
    , texBGName()
    , mBGUVRect()
    , texSwatchName()
    , mSwatchUVRect()
    , texSwatchHilightName()
    , mHilightUVRect()
    , mIcon()
    , mIconSize(1.0f, 1.0f)
    , mIconUVRect()
{
}

Widget_ColorPicker::Widget_ColorPicker(int id, Vector2 position, Vector2 size, int columns, int rows,
                                       float amount)
    : Widget_ColorPicker(id, position, size)
{
    columnCount = columns;
    rowCount = rows;
    edgeAmount = amount;
    _setupColorSwatches();
}

// The padding has to be stored before the grid is built, because the cell size depends on it.
Widget_ColorPicker::Widget_ColorPicker(int id, Vector2 position, Vector2 size, int columns, int rows,
                                       float amount, int padding, SharedPtr<Texture> bgTexture,
                                       SharedPtr<Texture> swatchTexture, SharedPtr<Texture> hilightTexture)
    : Widget_ColorPicker(id, position, size)
{
    columnCount = columns;
    rowCount = rows;
    edgeAmount = amount;
    edgePadding = padding;
    setBGTexture(bgTexture);
    setSwatchTexture(swatchTexture);
    setSwatchHilightTexture(hilightTexture);
    _setupColorSwatches();
}

Widget_ColorPicker::~Widget_ColorPicker() = default;

void Widget_ColorPicker::setBGTexture(SharedPtr<Texture> texture)
{
    texBGName = texture;
    // A null texture leaves the old rectangle in place; draw tests the texture first and then
    // doesn't use it.
    if (texBGName.get())
        mBGUVRect = uvRectOf(texBGName);
}

void Widget_ColorPicker::setSwatchTexture(SharedPtr<Texture> texture)
{
    texSwatchName = texture;
    if (texSwatchName.get())
        mSwatchUVRect = uvRectOf(texSwatchName);
}

void Widget_ColorPicker::setSwatchHilightTexture(SharedPtr<Texture> texture)
{
    texSwatchHilightName = texture;
    if (texSwatchHilightName.get())
        mHilightUVRect = uvRectOf(texSwatchHilightName);
}

void Widget_ColorPicker::setIcon(SharedPtr<Texture> texture, Vector2 size)
{
    mIcon = texture;
    mIconSize = size;
    if (mIcon.get())
        mIconUVRect = uvRectOf(mIcon);
}

// The rebuild keeps the array's length in step with the count; the loops in setSelection and draw
// index by the counts without checking the length.
void Widget_ColorPicker::setColumnCount(int columns)
{
    columnCount = columns;
    _setupColorSwatches();
}

void Widget_ColorPicker::setRowCount(int rows)
{
    rowCount = rows;
    _setupColorSwatches();
}

void Widget_ColorPicker::setEdgeAmount(float amount)
{
    edgeAmount = amount;
    _setupColorSwatches();
}

void Widget_ColorPicker::setEdgePadding(int padding)
{
    edgePadding = padding;
    _setupColorSwatches();
}

void Widget_ColorPicker::_setupColorSwatches()
{
    // The layout loader sets the counts one at a time, so an empty grid is a
    // passing state; it holds no swatch and takes no touch.
    int const rows = rowCount > 0 ? rowCount : 0;
    int const columns = columnCount > 0 ? columnCount : 0;
    mSwatchColors.assign(size_t(rows) * size_t(columns), Color(0, 0, 0, 255));
    mCellWidth = 0.0f;
    mCellHeight = 0.0f;
    if (rows == 0 || columns == 0)
        return;

    Vector2 const size = _drawnSize();
    // A 320x200 widget with padding 10, 10 columns and 5 rows gets cells of 300 / 10 = 30 by 180 /
    // 5 = 36.
    float const cellWidth = (size.x - 2.0f * float(edgePadding)) / float(columns);
    float const cellHeight = (size.y - 2.0f * float(edgePadding)) / float(rows);
    // A grid with no room (or an unusable size) keeps its colours but no cells.
    if (std::isfinite(cellWidth) && std::isfinite(cellHeight) && cellWidth > 0.0f && cellHeight > 0.0f) {
        mCellWidth = cellWidth;
        mCellHeight = cellHeight;
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Widget_ColorPicker: no room for a %ix%i grid in %gx%g with padding %i",
                       columns, rows, double(size.x), double(size.y), edgePadding);
    }

    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // One row is the middle row, full colour; one column is the grey ramp.
            float const e = rows > 1 ? float(r) / float(rows - 1) * 2.0f - 1.0f : 0.0f;
            float saturation;
            float value;
            float hue = 0.0f;
            // The grey ramp runs from white in the top row (e = -1, value 1) to black in the
            // bottom one (e = 1, value 0). This branch also catches a grid of one column, which
            // keeps the hue division below from dividing by zero.
            if (c == columns - 1) {
                saturation = 0.0f;
                value = 0.5f - e / 2.0f;
            } else {
                // Rows below the middle darken and rows above it grow paler. With 5 rows e is -1,
                // -0.5, 0, 0.5 and 1, so an edgeAmount of 0.8 gives the top row saturation 0.2 and
                // the bottom row value 0.2.
                if (e > 0.0f) {
                    saturation = 1.0f;
                    value = 1.0f - e * edgeAmount;
                } else {
                    saturation = 1.0f + e * edgeAmount;
                    value = 1.0f;
                }
                // The last column is grey, so the hue stops short of 360, which would repeat the
                // red of 0. With 13 columns the hues go from 0 to 330 in steps of 30.
                hue = float(c) / float(columns - 1) * 360.0f;
            }
            mSwatchColors[size_t(c) + size_t(r) * size_t(columns)] = Color::fromHSV(hue, saturation, value);
        }
    }
}

// Picks the nearest swatch by RGB, ignoring alpha. A difference of 31 in one channel alone (961)
// is near enough, 32 (1024) is not; with no swatch near enough, both markers stay -1. On a tie the
// lower column wins, then the lower row.
void Widget_ColorPicker::setSelection(Color const& colour, bool report)
{
    float best = SELECTION_DISTANCE_SQR;
    mSelectedRow = -1;
    mSelectedColumn = -1;
    int const columns = columnCount > 0 ? columnCount : 0;
    int const rows = rowCount > 0 ? rowCount : 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            Color const& swatch = mSwatchColors[size_t(c) + size_t(r) * size_t(columns)];
            float const dr = float(colour.r) - float(swatch.r);
            float const dg = float(colour.g) - float(swatch.g);
            float const db = float(colour.b) - float(swatch.b);
            float const distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                mSelectedRow = r;
                mSelectedColumn = c;
            }
        }
    }
    // Marks a change but requests no fire, and does so even when nothing matched; update then
    // reports -1.
    if (report)
        mSelectionChanged = true;
}

void Widget_ColorPicker::_updateFinger(FingerInfo* finger)
{
    if (!finger || mCellWidth <= 0.0f || mCellHeight <= 0.0f)
        return;
    Vector2 const size = _drawnSize();
    // With 30x36 cells in a 320x200 widget padded by 10, a touch at (-100, 0) from the centre
    // gives column 50 / 30, cut to 1, and row 90 / 36, cut to 2.
    Vector2 const p = turned(finger->curPos - getWorldPosition(), -orientationRadians(orientation));
    // Compared before the cast: a far or unusable position must not overflow an int.
    float const row = std::trunc((p.y - (float(edgePadding) - size.y / 2.0f)) / mCellHeight);
    float const column = std::trunc((p.x - (float(edgePadding) - size.x / 2.0f)) / mCellWidth);
    // Written as a negated range test so that a NaN, which fails every comparison, also returns
    // here. A touch outside the grid keeps the earlier selection.
    if (!(row >= 0.0f && row < float(rowCount) && column >= 0.0f && column < float(columnCount)))
        return;
    mSelectedRow = int(row);
    mSelectedColumn = int(column);
    mSelectionChanged = true;
    // Without fireOnUp, every touch or move that lands on a swatch fires; with it, only lifting
    // the finger does.
    if (!fireOnUp)
        mFirePending = true;
}

bool Widget_ColorPicker::_hasSelection() const
{
    return mSelectedRow >= 0 && mSelectedColumn >= 0 && mSelectedRow < rowCount && mSelectedColumn < columnCount;
}

bool Widget_ColorPicker::update(float, WidgetActionRet& ret)
{
    if (!mSelectionChanged && !mFirePending)
        return false;
    // False means the selection changed without firing, as while a finger slides over the swatches
    // with fireOnUp set. With 10 columns, row 2 and column 1 are reported as 21.
    ret.boolValue = mFirePending;
    // No selection reads -1, never an index made of the -1 markers.
    ret.intValue1 = (mSelectedRow < 0 || mSelectedColumn < 0) ? -1 : mSelectedColumn + columnCount * mSelectedRow;
    mSelectionChanged = false;
    mFirePending = false;
    return true;
}

// Takes the finger even when it lands off the swatches, so it can still slide onto one.
bool Widget_ColorPicker::acceptNewFingerDown(int, FingerInfo* finger)
{
    _updateFinger(finger);
    return true;
}

bool Widget_ColorPicker::acceptNewFingerEntered(int, FingerInfo*)
{
    return false;
}

bool Widget_ColorPicker::releaseFingerMoved(int, FingerInfo* finger)
{
    _updateFinger(finger);
    return false;
}

bool Widget_ColorPicker::releaseFingerStayed(int, FingerInfo*)
{
    return false;
}

// Fires with whatever was selected last; the lift position is not read again.
void Widget_ColorPicker::releaseFingerUp(int, FingerInfo*)
{
    if (fireOnUp)
        mFirePending = true;
}

// Gives the finger up without firing, even with fireOnUp; the selection stays.
bool Widget_ColorPicker::releaseFingerLeft(int, FingerInfo*)
{
    return true;
}

// No finger record is stored here, so there is nothing to let go of.
void Widget_ColorPicker::notifyFingerLost(int, FingerInfo*)
{
}

// The inverse of the mapping in _updateFinger, relative to the widget's centre and before turning.
// In the 320x200 example, row 2 and column 1 have their centre at (-105, 0).
Vector2 Widget_ColorPicker::_swatchCentre(int row, int column, Vector2 const& size) const
{
    return Vector2(float(edgePadding) - size.x / 2.0f + mCellWidth / 2.0f + float(column) * mCellWidth,
                   float(edgePadding) - size.y / 2.0f + mCellHeight / 2.0f + float(row) * mCellHeight);
}

void Widget_ColorPicker::draw(SpriteBatch* batch)
{
    if (!batch)
        return;
    Vector2 const size = _drawnSize();
    Vector2 const origin = getWorldPosition() + drawOffset;
    float const angle = _getAngle();
    // QuadHelper is given degrees while the batch is given radians, so both forms are kept.
    float const degrees = angle * RADIANS_TO_DEGREES;
    // The background on the widget's layer, the grid and icon on the one above.
    int const contentLayer = mLayer + 1;

    if (texBGName.get())
        batch->drawQuad(mLayer, texBGName, origin, angle, size, mBGUVRect, Color::White, VCBM_MODULATE);
    else
        QuadHelper::drawQuadColored(origin, degrees, size, Color(0, 0, 0, 153));

    Vector2 const cell(mCellWidth, mCellHeight);
    // A cell size of zero marks a grid that is empty or has no room; only the background and icon
    // are drawn then.
    if (mCellWidth > 0.0f && mCellHeight > 0.0f) {
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                Vector2 const centre = origin + turned(_swatchCentre(r, c, size), angle);
                Color const& colour = mSwatchColors[size_t(c) + size_t(r) * size_t(columnCount)];
                if (texSwatchName.get())
                    batch->drawQuad(contentLayer, texSwatchName, centre, angle, cell, mSwatchUVRect, colour,
                                    VCBM_MODULATE);
                else
                    QuadHelper::drawQuadColored(centre, degrees, cell, colour);
            }
        }
        // With nothing selected there is nothing to mark.
        if (_hasSelection()) {
            Vector2 const centre = origin + turned(_swatchCentre(mSelectedRow, mSelectedColumn, size), angle);
            Color const& colour = mSwatchColors[size_t(mSelectedColumn) + size_t(mSelectedRow) * size_t(columnCount)];
            if (texSwatchHilightName.get()) {
                batch->drawQuad(contentLayer, texSwatchHilightName, centre, angle, cell, mHilightUVRect, colour,
                                VCBM_MODULATE);
            } else {
                // The white quad is 4 pixels larger each way and goes first, so the coloured one
                // on top leaves a 2 pixel border.
                QuadHelper::drawQuadColored(centre, degrees, cell + Vector2(4.0f, 4.0f), Color::White);
                QuadHelper::drawQuadColored(centre, degrees, cell, colour);
            }
        }
    }

    if (mIcon.get()) {
        // Puts the icon against the widget's right edge, its bottom half a padding below the
        // widget's. For a 320x200 widget, a 40x40 icon and padding 10 the centre is (180, 85).
        Vector2 const local(size.x / 2.0f + mIconSize.x / 2.0f,
                            size.y / 2.0f - mIconSize.y / 2.0f + float(edgePadding) / 2.0f);
        batch->drawQuad(contentLayer, mIcon, origin + turned(local, angle), angle, mIconSize, mIconUVRect,
                        Color::White, VCBM_MODULATE);
    }
}

} // namespace Tavrin
