// A uniform grid of cells laid over a rectangle of the level: position to cell
// and cell to centre. Extents are signed, so a grid may run downward.
#pragma once

#include "engine/core/Vector2.h"
#include "game/fluids/GridCell.h"

#include <cmath>
#include <cstdint>

namespace Varno {

class Grid {
public:
    Grid();
    Grid(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows);

    void _setGridResolution(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows);

    // Outside positions give the nearest edge cell. Inline: every particle
    // asks it several times a step.
    GridCell getCellForPos(Tavrin::Vector2 const& pos) const
    {
        GridCell cell;
        // Compared in float first: a far position must not overflow the
        // conversion. The conversion truncates, and against whole numbers a
        // quotient compares as its truncation does, NaN failing both. A
        // divide, not a product with the reciprocal: on cells of 0.8 that
        // puts positions a rounding short of a line into the next cell.
        if (mCellSize.x != 0.0f) {
            float const x = (pos.x - mOrigin.x) / mCellSize.x;
            cell.x = x >= float(mColumns - 1) ? mColumns - 1 : (x > 0.0f ? int32_t(x) : 0);
        }
        if (mCellSize.y != 0.0f) {
            float const y = (pos.y - mOrigin.y) / mCellSize.y;
            cell.y = y >= float(mRows - 1) ? mRows - 1 : (y > 0.0f ? int32_t(y) : 0);
        }
        cell.x = cell.x > 0 ? cell.x : 0;
        cell.y = cell.y > 0 ? cell.y : 0;
        return cell;
    }
    // May lie outside the grid; callers check.
    GridCell getCellForPosNoClip(Tavrin::Vector2 const& pos) const;
    // The cell's centre.
    Tavrin::Vector2 getCellPos(GridCell const& cell) const;

    Tavrin::Vector2 getOrigin() const { return mOrigin; }
    float getWidth() const { return mWidth; }
    float getHeight() const { return mHeight; }
    int32_t getColumns() const { return mColumns; }
    int32_t getRows() const { return mRows; }
    Tavrin::Vector2 getCellSize() const { return mCellSize; }
    Tavrin::Vector2 getAbsCellSize() const { return mAbsCellSize; }
    Tavrin::Vector2 getHalfCellSize() const { return mHalfCellSize; }

private:
    Tavrin::Vector2 mOrigin;
    float mWidth;
    float mHeight;
    int32_t mColumns;
    int32_t mRows;
    Tavrin::Vector2 mCellSize;
    Tavrin::Vector2 mAbsCellSize;
    Tavrin::Vector2 mHalfCellSize;
};

} // namespace Varno
