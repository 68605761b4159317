// Integer coordinates of one grid cell, ordered by row first so that sets and
// maps of cells walk the grid row by row.
#pragma once

#include <cstdint>

namespace Varno {

struct GridCell {
    int32_t x = 0; // column
    int32_t y = 0; // row

    bool operator<(GridCell const& other) const { return y < other.y || (y == other.y && x < other.x); }
    bool operator==(GridCell const& other) const { return x == other.x && y == other.y; }
    bool operator!=(GridCell const& other) const { return !(*this == other); }
};

} // namespace Varno
