// The reach map: from which cells a fluid can still run into an intake
// without climbing (steam without sinking), through open cells and anything
// but rock, so drops on a ledge below the only way out are told apart.
#include "game/app/GameConstants.h"
#include "game/world/FluidReach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Varno::FluidReach;
using Varno::GridCell;

namespace {

// Rows top first: 'r' rock, 'd' dirt, '.' open, 'T' the intake's cell.
struct Map {
    std::vector<std::string> rows;
    int material(int x, int y) const
    {
        char const c = rows[size_t(y)][size_t(x)];
        return c == 'r' ? GC::MATERIAL_ROCK : (c == 'd' ? GC::MATERIAL_DIRT : GC::MATERIAL_EMPTY);
    }
    std::vector<GridCell> targets() const
    {
        std::vector<GridCell> found;
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[0].size()); ++x)
                if (rows[size_t(y)][size_t(x)] == 'T')
                    found.push_back(GridCell{x, y});
        return found;
    }
    FluidReach build(bool rising) const
    {
        FluidReach reach;
        reach.build(int(rows[0].size()), int(rows.size()), true, rising,
                    [this](int x, int y) { return material(x, y); }, targets());
        return reach;
    }
};

// A basin on a dirt floor above a chamber with the intake; a gap in the
// basin's right wall lets water out onto a rock ledge two rows below its sill.
Map const basin = {{
    "rrrrrrrrrrrrrr",
    "r......r......",
    "r......r......",
    "r.............",
    "rddddddrrrrr..",
    "r......rrrrr..",
    "r......rrrrrrr",
    "r..T...rrrrrrr",
    "rrrrrrrrrrrrrr",
}};

} // namespace

TEST(FluidReachTest, FallingFluidRunsDownThroughOpenCellsAndDirtButNeverClimbs)
{
    FluidReach const reach = basin.build(false);
    struct Row {
        char const* where;
        GridCell cell;
        bool reaches;
    };
    for (Row const& row : {Row{"in the basin", {3, 3}, true}, Row{"on the dirt floor's top", {1, 3}, true},
                           Row{"inside the dirt floor", {4, 4}, true}, Row{"in the chamber", {5, 6}, true},
                           Row{"beyond the wall's gap, level with it", {10, 3}, true},
                           Row{"on the ledge below the gap", {12, 5}, false}, Row{"in rock", {9, 6}, false},
                           Row{"outside the grid", {20, 3}, false}}) {
        SCOPED_TRACE(row.where);
        EXPECT_EQ(row.reaches, reach.reaches(row.cell));
    }
    // One row below the gap's level counts as level with it: a drop jiggles.
    EXPECT_TRUE(reach.reaches(GridCell{12, 4}, 1));
    EXPECT_FALSE(reach.reaches(GridCell{12, 4}, 0));
}

TEST(FluidReachTest, RisingFluidRunsUpAndNeverSinks)
{
    // The intake at the top: steam in the chamber rises through the dirt to
    // it; steam in the pocket under the rock lip would have to sink first.
    Map const chimney = {{
        "rrrrrrrrrrr",
        "r..T......r",
        "rddddd....r",
        "r.....rrrrr",
        "r.....r...r",
        "r.........r",
        "rrrrrrrrrrr",
    }};
    FluidReach const reach = chimney.build(true);
    EXPECT_TRUE(reach.reaches(GridCell{2, 4}, 0));
    EXPECT_TRUE(reach.reaches(GridCell{8, 5}, 0));
    EXPECT_FALSE(reach.reaches(GridCell{8, 4}, 0));
    // Water in the same pocket falls out of it and round to nowhere above.
    EXPECT_FALSE(chimney.build(false).reaches(GridCell{8, 4}, 0));
}

TEST(FluidReachTest, WithoutAnIntakeNothingIsReached)
{
    Map walled = basin;
    walled.rows[7][3] = '.';
    FluidReach const reach = walled.build(false);
    EXPECT_TRUE(reach.isBuilt());
    EXPECT_FALSE(reach.reaches(GridCell{3, 3}));
    FluidReach empty;
    EXPECT_FALSE(empty.isBuilt());
    EXPECT_FALSE(empty.reaches(GridCell{0, 0}));
}
