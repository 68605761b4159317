// A uniform grid of cells laid over a rectangle of the level: position to cell
// and cell to centre. Extents are signed, so a grid may run downward.
#pragma once

#include "engine/core/Vector2.h"
#include "game/fluids/GridCell.h"

#include <cstdint>

namespace Varno {

class Grid {
public:
    Grid();
    Grid(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows);

    void _setGridResolution(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows);

    // Outside positions give the nearest edge cell.
    GridCell getCellForPos(Tavrin::Vector2 const& pos) const;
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
