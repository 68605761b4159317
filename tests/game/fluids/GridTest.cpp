// The uniform grid's cell for a position: inside, on the lines between cells,
// just outside on either side, far away and no number at all, on a grid that
// runs downward as the fluid's does.
#include "game/fluids/Grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using Tavrin::Vector2;
using Varno::Grid;
using Varno::GridCell;

float const NaN = std::numeric_limits<float>::quiet_NaN();
float const INF = std::numeric_limits<float>::infinity();

struct Row {
    Vector2 pos;
    int x;
    int y;
};

void expectCells(Grid const& grid, std::vector<Row> const& rows)
{
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "(" << row.pos.x << ", " << row.pos.y << ")");
        GridCell const cell = grid.getCellForPos(row.pos);
        EXPECT_EQ(row.x, cell.x);
        EXPECT_EQ(row.y, cell.y);
    }
}

TEST(GridTest, GetCellForPos_CellsOfADownwardGridClampedToItsEdges)
{
    // Four columns of 2.5 to the right, five rows of 2 downward from y = 10.
    Grid const grid(Vector2(0.0f, 10.0f), 10.0f, -10.0f, 4, 5);
    expectCells(grid, {
                          {Vector2(0.0f, 10.0f), 0, 0},
                          {Vector2(2.4999f, 8.0001f), 0, 0},
                          {Vector2(2.5f, 8.0f), 1, 1},
                          {Vector2(5.0f, 6.0f), 2, 2},
                          {Vector2(7.4999f, 4.0001f), 2, 2},
                          {Vector2(7.5f, 4.0f), 3, 3},
                          {Vector2(9.999f, 0.0001f), 3, 4},
                          // Past the far edges: the last column and row.
                          {Vector2(10.0f, 0.0f), 3, 4},
                          {Vector2(12.6f, -2.1f), 3, 4},
                          {Vector2(1e30f, -1e30f), 3, 4},
                          {Vector2(INF, -INF), 3, 4},
                          // Less than a cell before the near edges, and far before them: the first.
                          {Vector2(-0.5f, 10.5f), 0, 0},
                          {Vector2(-2.4999f, 11.9999f), 0, 0},
                          {Vector2(-3.0f, 12.5f), 0, 0},
                          {Vector2(-1e30f, 1e30f), 0, 0},
                          {Vector2(-INF, INF), 0, 0},
                          {Vector2(-0.0f, 10.0f), 0, 0},
                          {Vector2(NaN, 5.0f), 0, 2},
                          {Vector2(5.0f, NaN), 2, 0},
                      });
}

TEST(GridTest, GetCellForPos_JustBeforeALineStaysInTheCellBefore)
{
    // The world's cells of 0.8: these positions lie a rounding short of a
    // line, where the quotient stays below the whole number; times the
    // cell size's reciprocal they would land in the next cell.
    Grid const grid(Vector2(0.0f, 0.0f), 72.0f, 72.0f, 90, 90);
    expectCells(grid, {
                          {Vector2(0x1.4cccccp+3f, 0x1.b33332p+3f), 12, 16},
                          {Vector2(0x1.b33332p+4f, 0x1.4cccccp+5f), 33, 51},
                          {Vector2(0x1.1cccccp+6f, 0x1.0cccccp+6f), 88, 83},
                      });
}

TEST(GridTest, GetCellForPos_AOneCellGridGivesItsCellEverywhere)
{
    Grid const grid(Vector2(0.0f, 0.0f), 2.0f, 2.0f, 1, 1);
    expectCells(grid, {
                          {Vector2(1.0f, 1.0f), 0, 0},
                          {Vector2(-0.5f, -0.5f), 0, 0},
                          {Vector2(-5.0f, 5.0f), 0, 0},
                          {Vector2(NaN, INF), 0, 0},
                      });
}

TEST(GridTest, GetCellForPos_AGridWithoutCellsGivesTheFirst)
{
    Grid const grid;
    expectCells(grid, {{Vector2(3.0f, -3.0f), 0, 0}, {Vector2(NaN, NaN), 0, 0}});
}

} // namespace
