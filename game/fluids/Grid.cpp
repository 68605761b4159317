// Cell lookups of the uniform grid.
#include "game/fluids/Grid.h"

#include <algorithm>
#include <cmath>

namespace Varno {

// Works out the signed cell size, with its absolute and half forms, when a grid is laid out, then
// uses them to turn positions into cells and cells into centres.
Grid::Grid() : mWidth(0.0f), mHeight(0.0f), mColumns(0), mRows(0) {}

Grid::Grid(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows) : Grid()
{
    _setGridResolution(origin, width, height, columns, rows);
}

void Grid::_setGridResolution(Tavrin::Vector2 const& origin, float width, float height, int columns, int rows)
{
    mOrigin = origin;
    mWidth = width;
    mHeight = height;
    mColumns = columns;
    mRows = rows;
    // A grid without cells has no cell size rather than an infinite one.
    mCellSize = Tavrin::Vector2(columns != 0 ? width / float(columns) : 0.0f, rows != 0 ? height / float(rows) : 0.0f);
    mAbsCellSize = Tavrin::Vector2(std::fabs(mCellSize.x), std::fabs(mCellSize.y));
    mHalfCellSize = mCellSize * 0.5f;
}

// The cast truncates toward zero: with origin 0 and cells of 2, x = -3 gives column -1, but x = -1
// gives column 0. An axis without cell size stays at 0.
GridCell Grid::getCellForPosNoClip(Tavrin::Vector2 const& pos) const
{
    GridCell cell;
    if (mCellSize.x != 0.0f)
        cell.x = int32_t((pos.x - mOrigin.x) / mCellSize.x);
    if (mCellSize.y != 0.0f)
        cell.y = int32_t((pos.y - mOrigin.y) / mCellSize.y);
    return cell;
}

Tavrin::Vector2 Grid::getCellPos(GridCell const& cell) const
{
    // With origin 0 and cells of 2, column 3 centres on 1 + 6 = 7.
    return mOrigin + mHalfCellSize + Tavrin::Vector2(float(cell.x) * mCellSize.x, float(cell.y) * mCellSize.y);
}

} // namespace Varno
