// The reach map: a least-climb search outward from the targets, one bucket
// of cells per height, so a build costs one visit of each open cell.
#include "game/world/FluidReach.h"

#include "game/app/GameConstants.h"

#include <algorithm>

namespace Varno {

// Works out, for each open cell, the least height a way to a target must pass, and answers reaches
// from that map. Heights come from _height, which hides both the row direction and the fluid's
// direction, so the search itself only ever climbs. A build must come before reaches; on an empty
// map each cell is out of range and the answer is false.
bool FluidReach::isLasting(int material) { return material == GC::MATERIAL_ROCK || material == GC::MATERIAL_SOLID; }

// With 10 rows counted downward, row 9 has height 0; for a rising fluid the same row has height 9.
int FluidReach::_height(int row) const
{
    int const up = mRowsDown ? mRows - 1 - row : row;
    return mRising ? mRows - 1 - up : up;
}

void FluidReach::build(int columns, int rows, bool rowsDown, bool rising, MaterialAt const& material,
                       std::vector<GridCell> const& targets)
{
    // If either size is not positive both become 0, which leaves the map empty and not built.
    mColumns = columns > 0 && rows > 0 ? columns : 0;
    mRows = mColumns > 0 ? rows : 0;
    mRowsDown = rowsDown;
    mRising = rising;
    size_t const cells = size_t(mColumns) * size_t(mRows);
    mNeed.assign(cells, -1);
    mOpen.resize(cells);
    for (int y = 0; y < mRows; ++y)
        for (int x = 0; x < mColumns; ++x)
            mOpen[size_t(y) * size_t(mColumns) + size_t(x)] = isLasting(material(x, y)) ? 0 : 1;
    mBuckets.resize(size_t(mRows));
    for (std::vector<int32_t>& bucket : mBuckets)
        bucket.clear();
    for (GridCell const& t : targets) {
        if (t.x < 0 || t.y < 0 || t.x >= mColumns || t.y >= mRows)
            continue;
        int32_t const index = t.y * mColumns + t.x;
        // A target listed twice is queued once.
        if (mOpen[size_t(index)] == 0 || mNeed[size_t(index)] >= 0)
            continue;
        int const h = _height(t.y);
        mNeed[size_t(index)] = h;
        mBuckets[size_t(h)].push_back(index);
    }
    static int const dx[4] = {1, -1, 0, 0};
    static int const dy[4] = {0, 0, 1, -1};
    for (int level = 0; level < mRows; ++level) {
        std::vector<int32_t>& bucket = mBuckets[size_t(level)];
        // The bucket grows while it is walked: cells reached without climbing join it.
        for (size_t i = 0; i < bucket.size(); ++i) {
            int32_t const index = bucket[i];
            if (mNeed[size_t(index)] != level)
                continue;
            int const x = index % mColumns;
            int const y = index / mColumns;
            for (int k = 0; k < 4; ++k) {
                int const nx = x + dx[k];
                int const ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= mColumns || ny >= mRows)
                    continue;
                int32_t const next = ny * mColumns + nx;
                if (mOpen[size_t(next)] == 0)
                    continue;
                // The need is never below the current level, so no cell is put into a bucket
                // already walked. From level 5 a neighbour at height 3 gets 5: its fluid must
                // climb over 5.
                int const need = std::max(level, _height(ny));
                int32_t& known = mNeed[size_t(next)];
                // Levels are walked upward, so the first need a cell gets is its least and later
                // ways in stop here.
                if (known >= 0 && known <= need)
                    continue;
                known = need;
                mBuckets[size_t(need)].push_back(next);
            }
        }
    }
}

bool FluidReach::reaches(GridCell const& cell, int slack) const
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= mColumns || cell.y >= mRows)
        return false;
    int32_t const need = mNeed[size_t(cell.y) * size_t(mColumns) + size_t(cell.x)];
    // A need of 5 is met from height 4 with a slack of 1, but not from height 3.
    return need >= 0 && need <= _height(cell.y) + slack;
}

} // namespace Varno
