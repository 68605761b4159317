// Which cells of a level a fluid could still run from into a goal's intake:
// through open cells and everything but rock (what a finger digs, what may
// melt or be eaten away), never climbing above where it starts, or, for a
// rising fluid, never sinking below it. Drops left on a ledge below the only
// way out are so known to be stranded.
#pragma once

#include "game/fluids/GridCell.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Varno {

class FluidReach {
public:
    // The material of a cell, by column and row.
    typedef std::function<int(int, int)> MaterialAt;

    // Rock and the level's solid stay, whatever the player does.
    static bool isLasting(int material);

    // A fresh map over a grid whose row numbers grow downward when rowsDown is
    // set; rising maps are for a fluid that runs up. Targets outside the grid
    // or in lasting material are skipped. Keeps its buffers between builds.
    void build(int columns, int rows, bool rowsDown, bool rising, MaterialAt const& material,
               std::vector<GridCell> const& targets);
    // Whether fluid in the cell can reach a target, allowed to climb by
    // slack rows (a drop jiggles above the floor it rests on).
    bool reaches(GridCell const& cell, int slack = 1) const;
    bool isBuilt() const { return mColumns > 0; }

private:
    // Height along the fluid's way: the row, counted so that larger is further against its flow.
    int _height(int row) const;

    int mColumns = 0;
    int mRows = 0;
    bool mRowsDown = true;
    bool mRising = false;
    // Per cell, the least height a way from it to a target must pass; -1 for none.
    std::vector<int32_t> mNeed;
    std::vector<uint8_t> mOpen;
    // Cells waiting, by the height they need.
    std::vector<std::vector<int32_t>> mBuckets;
};

} // namespace Varno
