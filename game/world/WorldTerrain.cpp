// The terrain grid: its making, contour clean-up, edge strips, the collision
// segments written from them and the queries on cells and materials.
#include "game/world/WorldTerrain.h"
#include "game/world/WorldInternal.h"

#include "engine/core/FileManager.h"
#include "engine/core/VectorTools.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// Holds the level as a grid of material cells and derives collision from it block by block.
// Clean-up first removes ragged bits and widens narrow tunnels, then each cell gets bit masks of
// its exposed sides, and strips walked from those masks end up as line segments stored in the
// cells. That order matters, because each stage reads what the one before it left. Clean-up
// empties cells through a single routine that also informs a hook and flags blocks for redraw.
// Tunnel widening treats algae and coal as empty, while contour codes count them as filled.
bool emptyish(int material)
{
    return material == GC::MATERIAL_EMPTY || material == GC::MATERIAL_ALGAE || material == GC::MATERIAL_COAL;
}

// Stricter than the test above: coal does not count as open, so a coal neighbour is no way out
// when clean-up counts the open sides of an empty cell.
bool open(int material) { return material == GC::MATERIAL_EMPTY || material == GC::MATERIAL_ALGAE; }

} // namespace

WorldTerrain::WorldTerrain(CellClearedHook cellCleared) : mCellCleared(std::move(cellCleared)), mUVScale(1, 1)
{
    _initLookupTables();
    mFillVerts.reserve(size_t(GC::MATERIAL_FILL_MAX_VERTS));
    mEdgeVerts.reserve(size_t(GC::MATERIAL_EDGE_MAX_VERTS));
}

WorldTerrain::~WorldTerrain() { _cleanupVboVao(); }

void WorldTerrain::_initLookupTables()
{
    // Weights for the 3 by 3 neighbourhood, row by row from the top left. The centre weighs 0, so
    // a cell never counts itself and a code stays within 0 to 255.
    int const bits[9] = {1, 2, 4, 8, 0, 16, 32, 64, 128};
    mContourBits.assign(bits, bits + 9);
    for (int code = 0; code < 256; ++code) {
        int count = 0;
        for (int b = 0; b < 8; ++b)
            count += (code >> b) & 1;
        // A cell with at most two filled neighbours out of eight is treated as a loose bit and may
        // go.
        if (count <= 2)
            mRemovableContours.insert(code);
    }
    // Further shapes with three to six filled neighbours. For example 13 = 1 + 4 + 8 is a cell
    // with only its top left, top right and left neighbours filled.
    int const extra[] = {13,  19,  30,  42,  54,  57,  60,  62,  71,  75,  84,  102, 108, 110,
                         120, 126, 139, 153, 156, 189, 195, 200, 203, 209, 210, 219, 226, 231};
    mRemovableContours.insert(std::begin(extra), std::end(extra));

    struct Row {
        int forward;
        int backward;
        float sx, sy, ex, ey;
        int after;
        int before;
    };
    // Rows are indexed by a cell's edge mask: 1 for up, 2 right, 4 down, 8 left. Corners are in
    // half cells with world y pointing up, so mask 1 runs from (-1, 1) to (1, 1), left to right
    // along the cell's top. Going forward therefore keeps the material on the right hand. The
    // order of the rows must match the mask bits set in _calculateCollisionGrid.
    Row const rows[16] = {
        {1, 1, 1, 1, 1, 1, -1, -1},    {2, 8, -1, 1, 1, 1, 8, 1},     {4, 1, 1, 1, 1, -1, 1, 2},
        {4, 8, 1, 1, 1, 1, 1, -1},     {8, 2, 1, -1, -1, -1, 2, 4},   {2, 8, -1, 1, 1, 1, 8, 1},
        {8, 1, 1, -1, 1, -1, 2, -1},   {8, 8, 1, -1, 1, 1, 2, -1},    {1, 4, -1, -1, -1, 1, 4, 8},
        {2, 4, -1, 1, -1, 1, 8, -1},   {4, 1, 1, 1, 1, -1, 1, -1},    {4, 4, 1, 1, -1, 1, 1, -1},
        {1, 2, -1, -1, -1, -1, 4, -1}, {2, 2, -1, 1, -1, -1, 8, -1},  {1, 1, -1, -1, 1, -1, 4, -1},
        {1, 1, 1, 1, 1, 1, -1, -1},
    };
    for (int i = 0; i < 16; ++i) {
        mEdgeTypeInfo[i].forwardDir = rows[i].forward;
        mEdgeTypeInfo[i].backwardDir = rows[i].backward;
        mEdgeTypeInfo[i].startCorner = Vector2(rows[i].sx, rows[i].sy);
        mEdgeTypeInfo[i].endCorner = Vector2(rows[i].ex, rows[i].ey);
        mEdgeTypeInfo[i].runTypes[0] = rows[i].after;
        mEdgeTypeInfo[i].runTypes[1] = rows[i].before;
    }

    mOutlineTextures.assign(4, Tavrin::SharedPtr<Tavrin::Texture>());
    char const* const outlines[4] = {nullptr, "/Varno/Textures/material_outline_dirt.png",
                                     "/Varno/Textures/material_outline_rock.png",
                                     "/Varno/Textures/material_outline_ice.png"};
    // Entry 0 has no outline path, so the loop starts at 1 and slot 0 stays a null pointer.
    for (int m = 1; m < 4; ++m)
        mOutlineTextures[size_t(m)] = Tavrin::TextureManager::getInstancePtr()->getTexture(
            outlines[m], Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    mRockUVOffsets[1] = Vector2(-7.2f, 6.0f);
    mRockUVOffsets[2] = Vector2(12.0f, -8.0f);
    mRockUVAngles[1] = 0.5f * DEG_TO_RAD;
    mRockUVAngles[2] = -0.9f * DEG_TO_RAD;
    mMaterialColors[0] = Tavrin::Color::White;
    mMaterialColors[1] = Tavrin::Color(140, 140, 140, 255);
    mMaterialColors[2] = Tavrin::Color(200, 200, 200, 255);
    mMaterialColors[3] = Tavrin::Color::White;
}

// Replaces the grids with new ones centred on the world's origin. For example 100 columns of size
// 2 span x from -100 to 100.
void WorldTerrain::create(int columns, int rows, float cellSize)
{
    int const W = columns;
    int const H = rows;
    float const hw = float(W) * cellSize * 0.5f;
    float const hh = float(H) * cellSize * 0.5f;
    mBounds = Tavrin::AABB(Vector2(-hw, -hh), Vector2(hw, hh));
    // The grid starts at the top left corner with a negative height, so row 0 is the top row and a
    // growing cell y goes down while world y goes up.
    mGrid.reset(new Grid(Vector2(mBounds.min.x, mBounds.max.y), mBounds.max.x - mBounds.min.x,
                         -(mBounds.max.y - mBounds.min.y), W, H));
    mMaterialGrid.reset(new IndexGrid<MaterialInfo>(W, H));
    mCellMarks.reset(new IndexGrid<int>(W, H));
    mCellMarkStamp = 1;
    // The strip buffers have a fixed capacity and are not dropped by clear(), so only the first
    // create() allocates them.
    if (mEdgeStripCells.empty()) {
        mEdgeStripCells.resize(size_t(EDGE_STRIP_CAPACITY));
        mEdgeStripPoints.resize(size_t(EDGE_STRIP_CAPACITY));
        mEdgeStripCellCount = EDGE_STRIP_CAPACITY;
    }
    // The shift rounds down, so one more block covers a partial remainder. If a block were 32
    // cells, 70 columns would give 2 + 1 = 3 blocks; 64 columns would also give 3, the last one
    // lying past the terrain.
    int const blockColumns = (W >> GC::VIS_BLOCK_SHIFT_SIZE) + 1;
    int const blockRows = (H >> GC::VIS_BLOCK_SHIFT_SIZE) + 1;
    Vector2 const cell = mGrid->getAbsCellSize();
    mVisBlockGrid.reset(new Grid(Vector2(mBounds.min.x, mBounds.max.y), float(blockColumns) * cell.x * BLOCK,
                                 -(float(BLOCK * blockRows) * cell.y), blockColumns, blockRows));
    mVisBlockRedraw.reset(new IndexGrid<int>(blockColumns, blockRows));
}

// Afterwards a position query answers empty and the redraw flagging does nothing, since both test
// for their grid. The collision passes make no such test and need create() to have run again.
void WorldTerrain::clear()
{
    mGrid.reset();
    mMaterialGrid.reset();
    mCellMarks.reset();
    mVisBlockGrid.reset();
    mVisBlockRedraw.reset();
    mBounds = Tavrin::AABB();
}

void WorldTerrain::clearRedrawFlags()
{
    if (mVisBlockRedraw) {
        for (int32_t i = 0; i < mVisBlockRedraw->size(); ++i)
            (*mVisBlockRedraw)[i] = 0;
    }
}

// Packs the filled neighbours into one code: with only the cells above and to the left filled it
// is 2 + 8 = 10. Clean-up asks only for cells off the border, so all eight neighbours lie in the
// grid.
int WorldTerrain::_getGridContourValue(GridCell const& c) const
{
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (materialAt(c.x + dx, c.y + dy) != GC::MATERIAL_EMPTY)
                sum += mContourBits[size_t((dx + 1) + 3 * (dy + 1))];
        }
    }
    return sum;
}

// Picks the single side along which a straight run carries on from this mask. At a corner it
// depends on the way of travel: mask 3, up and right, gives 2 going forward and 1 going backward.
// With two opposite sides the way does not matter, and masks 0 and 15 have no straight
// continuation.
int WorldTerrain::_getEdgeTypeStraightAfterMe(int mask, MovementDirection direction)
{
    bool const f = direction == MOVE_FORWARD;
    switch (mask) {
    case 1:
    case 5: return 1;
    case 2:
    case 10: return 2;
    case 3: return f ? 2 : 1;
    case 4: return 4;
    case 6: return f ? 4 : 2;
    case 7: return f ? 4 : 1;
    case 8: return 8;
    case 9: return f ? 1 : 8;
    case 11: return f ? 2 : 8;
    case 12: return f ? 8 : 4;
    case 13: return f ? 1 : 4;
    case 14: return f ? 8 : 2;
    default: return 0;
    }
}

// Gives the corner where the walk enters the cell: the start corner going forward, the end corner
// going backward. Masking with 15 keeps the index inside the 16 rows.
Vector2 WorldTerrain::_getEdgeStripCellPosition(EdgeStripCell const& entry, Vector2 const& half,
                                         MovementDirection direction) const
{
    EdgeTypeInfo const& info = mEdgeTypeInfo[entry.edgeType & 15];
    Vector2 const corner = direction == MOVE_FORWARD ? info.startCorner : info.endCorner;
    return mGrid->getCellPos(entry.cell) + half * corner;
}

// Up lowers y because rows are counted from the top. A value that is none of the first three
// directions steps left.
GridCell WorldTerrain::_stepCell(GridCell c, int direction)
{
    if (direction == WorldTerrain::EDGE_UP)
        --c.y;
    else if (direction == WorldTerrain::EDGE_RIGHT)
        ++c.x;
    else if (direction == WorldTerrain::EDGE_DOWN)
        ++c.y;
    else
        --c.x;
    return c;
}

// Stores the segment in each cell of the box spanned by the two owner cells, clipped to the grid.
// Segments no longer than 0.1 are dropped, as the test compares the squared length with 0.01.
void WorldTerrain::_writeSegment(Vector2 const& a, Vector2 const& b, EdgeStripCell const& from, EdgeStripCell const& to)
{
    Vector2 const d = a - b;
    if (dot(d, d) <= 0.01f)
        return;
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = std::max(0, std::min(from.ownerCell.x, to.ownerCell.x));
    int const x1 = std::min(columns - 1, std::max(from.ownerCell.x, to.ownerCell.x));
    int const y0 = std::max(0, std::min(from.ownerCell.y, to.ownerCell.y));
    int const y1 = std::min(rows - 1, std::max(from.ownerCell.y, to.ownerCell.y));
    // A strip cell may lie outside the grid, so it is clamped before its material is read.
    GridCell const producer = cellAt(std::min(std::max(from.cell.x, 0), columns - 1),
                                     std::min(std::max(from.cell.y, 0), rows - 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            MaterialInfo& info = infoAt(x, y);
            bool replace = true;
            if (info.collision == COLLISION_EDGE) {
                Vector2 const c = mGrid->getCellPos(cellAt(x, y));
                float tOld = 0.0f;
                float tNew = 0.0f;
                Tavrin::VectorTools::closestPointOnLineSegment(info.segmentStart, info.segmentEnd, c, tOld);
                Tavrin::VectorTools::closestPointOnLineSegment(a, b, c, tNew);
                // A cell holds one segment, and the one whose closest point to the cell centre
                // lies nearer its own middle wins. With 0.9 along the old one and 0.6 along the
                // new one, 0.1 beats 0.4 and the new one is taken; on a tie the old one stays.
                replace = std::fabs(0.5f - tNew) < std::fabs(0.5f - tOld);
            }
            if (replace) {
                info.segmentStart = a;
                info.segmentEnd = b;
                info.segmentMaterial = uint8_t(materialAt(producer.x, producer.y));
            }
            info.collision = COLLISION_EDGE;
        }
    }
}

// Flags the cell's block, and also the adjoining blocks when the cell is close to their border.
// Counted from its block's left side, a cell at column 10 flags the block to the left and one at
// column 11 does not. A diagonal block is flagged only when the cell is close to both borders.
void WorldTerrain::_flagCellForRedraw(GridCell const& cell)
{
    if (!mVisBlockRedraw)
        return;
    int const bx = cell.x >> GC::VIS_BLOCK_SHIFT_SIZE;
    int const by = cell.y >> GC::VIS_BLOCK_SHIFT_SIZE;
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    if (bx < 0 || by < 0 || bx >= columns || by >= rows)
        return;
    // The block tests in these four lines keep the writes below inside the redraw grid.
    bool const left = cell.x - bx * BLOCK <= 10 && bx > 0;
    bool const right = (bx + 1) * BLOCK - cell.x <= 10 && bx < columns - 1;
    bool const up = cell.y - by * BLOCK <= 10 && by > 0;
    bool const down = (by + 1) * BLOCK - cell.y <= 10 && by < rows - 1;
    mVisBlockRedraw->at(bx, by) = 1;
    if (left)
        mVisBlockRedraw->at(bx - 1, by) = 1;
    if (right)
        mVisBlockRedraw->at(bx + 1, by) = 1;
    if (up)
        mVisBlockRedraw->at(bx, by - 1) = 1;
    if (down)
        mVisBlockRedraw->at(bx, by + 1) = 1;
    if (left && up)
        mVisBlockRedraw->at(bx - 1, by - 1) = 1;
    if (left && down)
        mVisBlockRedraw->at(bx - 1, by + 1) = 1;
    if (right && up)
        mVisBlockRedraw->at(bx + 1, by - 1) = 1;
    if (right && down)
        mVisBlockRedraw->at(bx + 1, by + 1) = 1;
}

// Searches square rings outward and returns the first match, or the cell itself when there is
// none, so a caller has to compare. The centre is not tested and the radius is exclusive: 2 looks
// at the eight neighbours only. Rings are scanned from the top row down, so at equal ring distance
// a higher row wins, even a diagonal cell over one directly beside.
GridCell WorldTerrain::_getClosestGridCell(GridCell const& cell, int radius, int material) const
{
    int const r = std::min(radius, GC::GRID_NEAREST_SEARCH_MAX_RADIUS);
    for (int d = 1; d < r; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            if (dy == -d || dy == d) {
                for (int k = 0; k <= 2 * d; ++k) {
                    // Goes from the middle outwards: k = 0, 1, 2, 3, 4 gives 0, 1, -1, 2, -2.
                    int const dx = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
                    if (cellInGrid(cell.x + dx, cell.y + dy) && materialAt(cell.x + dx, cell.y + dy) == material)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            } else {
                for (int dx : {d, -d}) {
                    if (cellInGrid(cell.x + dx, cell.y + dy) && materialAt(cell.x + dx, cell.y + dy) == material)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            }
        }
    }
    return cell;
}

// The same ring search and the same result for no match, but on the collision state and with its
// own cap on the radius.
GridCell WorldTerrain::_getClosestGridCellFromColStatus(GridCell const& cell, int radius, int status) const
{
    int const r = std::min(radius, GC::GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS);
    for (int d = 1; d < r; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            if (dy == -d || dy == d) {
                for (int k = 0; k <= 2 * d; ++k) {
                    int const dx = k == 0 ? 0 : (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
                    if (cellInGrid(cell.x + dx, cell.y + dy) &&
                        mMaterialGrid->at(cell.x + dx, cell.y + dy).collision == status)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            } else {
                for (int dx : {d, -d}) {
                    if (cellInGrid(cell.x + dx, cell.y + dy) &&
                        mMaterialGrid->at(cell.x + dx, cell.y + dy).collision == status)
                        return cellAt(cell.x + dx, cell.y + dy);
                }
            }
        }
    }
    return cell;
}

int WorldTerrain::getMaterialForPosition(Vector2 const& pos) const
{
    if (mGrid == nullptr)
        return GC::MATERIAL_EMPTY;
    GridCell const c = mGrid->getCellForPos(pos);
    return materialAt(c.x, c.y);
}

void WorldTerrain::_clearCell(GridCell const& cell)
{
    if (!cellInGrid(cell.x, cell.y))
        return;
    MaterialInfo& info = infoAt(cell.x, cell.y);
    // The hook runs before the material is overwritten, so it gets the old material and finds the
    // cell still filled. Only this cell's masks are reset below; those of its neighbours stay as
    // they were until the mask pass runs over them.
    if (mCellCleared)
        mCellCleared(cell, info.material);
    info.material = GC::MATERIAL_EMPTY;
    info.collision = COLLISION_NONE;
    info.edgeTypes[0] = info.edgeTypes[1] = info.edgeTypes[2] = 0;
    _flagCellForRedraw(cell);
}

void WorldTerrain::_clearCellForCleanup(int x, int y) { _clearCell(cellAt(x, y)); }

// Follows a passage one cell wide and takes dirt off its side, the left hand side first, as seen
// in the direction of travel. Walls of other materials are left standing. The walk ends where a
// side is already open, since the passage is wider there.
void WorldTerrain::_widenTunnel(int x, int y, int direction, GridCell const& topLeft, GridCell const& bottomRight)
{
    auto solid = [&](int cx, int cy) { return cellInGrid(cx, cy) && !emptyish(materialAt(cx, cy)); };
    auto dirt = [&](int cx, int cy) { return cellInGrid(cx, cy) && materialAt(cx, cy) == GC::MATERIAL_DIRT; };
    int cx = x;
    int cy = y;
    while (cellInGrid(cx, cy) && emptyish(materialAt(cx, cy))) {
        int ax, ay, bx, by;
        if (direction == EDGE_UP) {
            ax = cx - 1; ay = cy; bx = cx + 1; by = cy;
        } else if (direction == EDGE_RIGHT) {
            ax = cx; ay = cy - 1; bx = cx; by = cy + 1;
        } else if (direction == EDGE_DOWN) {
            ax = cx + 1; ay = cy; bx = cx - 1; by = cy;
        } else {
            ax = cx; ay = cy + 1; bx = cx; by = cy - 1;
        }
        if (solid(ax, ay) && dirt(ax, ay)) {
            _clearCellForCleanup(ax, ay);
            if (!solid(bx, by))
                return;
        } else {
            if (solid(bx, by) && dirt(bx, by))
                _clearCellForCleanup(bx, by);
            // Once the right side has been cleared above it counts as open here, so that ends the
            // walk; between two walls that are not dirt it goes on.
            if (!solid(ax, ay) || !solid(bx, by))
                return;
        }
        GridCell const next = _stepCell(cellAt(cx, cy), direction);
        cx = next.x;
        cy = next.y;
        // The lower right limit is exclusive here, although the clean-up loop that starts the walk
        // includes it.
        if (cx < topLeft.x || cx >= bottomRight.x || cy < topLeft.y || cy >= bottomRight.y)
            return;
    }
}

void WorldTerrain::calculateCollisionForGrid(GridCell const& block)
{
    // The end is one past the block's last cell and the passes include it, so a block is worked
    // out together with the first column and row of the next ones.
    _calculateCollisionGrid(cellAt(block.x * BLOCK, block.y * BLOCK),
                            cellAt(std::min((block.x + 1) * BLOCK, mGrid->getColumns()),
                                   std::min((block.y + 1) * BLOCK, mGrid->getRows())));
}

// Works in two passes: the first settles the materials, the second derives the masks from them.
// Merged into one, a later removal would leave wrong masks on cells already done.
void WorldTerrain::_calculateCollisionGrid(GridCell topLeft, GridCell bottomRight)
{
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = std::max(0, topLeft.x);
    int const y0 = std::max(0, topLeft.y);
    int const x1 = std::min(columns - 1, bottomRight.x);
    int const y1 = std::min(rows - 1, bottomRight.y);

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            int const m = materialAt(x, y);
            if (m == GC::MATERIAL_ALGAE || m == GC::MATERIAL_COAL) {
                // Algae or coal with none of its own kind among the eight neighbours is a stray
                // cell and goes.
                bool same = false;
                for (int dy = -1; dy <= 1 && !same; ++dy)
                    for (int dx = -1; dx <= 1 && !same; ++dx)
                        same = (dx != 0 || dy != 0) && cellInGrid(x + dx, y + dy) && materialAt(x + dx, y + dy) == m;
                if (!same)
                    _clearCellForCleanup(x, y);
            } else if (m == GC::MATERIAL_EMPTY) {
                bool const up = cellInGrid(x, y - 1) && open(materialAt(x, y - 1));
                bool const down = cellInGrid(x, y + 1) && open(materialAt(x, y + 1));
                bool const left = cellInGrid(x - 1, y) && open(materialAt(x - 1, y));
                bool const right = cellInGrid(x + 1, y) && open(materialAt(x + 1, y));
                int const openCount = int(up) + int(down) + int(left) + int(right);
                // With a single open side this is that side; the order of the tests matters only
                // with more, and then the calls below name their own direction.
                int const direction = down ? EDGE_DOWN : left ? EDGE_LEFT : right ? EDGE_RIGHT : EDGE_UP;
                // An empty cell closed in on four sides is opened up by removing the dirt around
                // it, diagonals included.
                if (openCount == 0) {
                    bool cleared = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (cellInGrid(x + dx, y + dy) && materialAt(x + dx, y + dy) == GC::MATERIAL_DIRT) {
                                _clearCellForCleanup(x + dx, y + dy);
                                cleared = true;
                            }
                        }
                    }
                    if (cleared) {
                        // Going back lets cells already passed be judged again in their new
                        // surroundings. It happens only after a cell was emptied, and this pass
                        // never fills one, so the rescans come to an end.
                        x = _stepBack(x);
                        y = _stepBack(y);
                    }
                } else if (openCount == 1) {
                    _widenTunnel(x, y, direction, topLeft, bottomRight);
                } else if (openCount == 2) {
                    // Two open sides widen only when they face each other. A bend such as up and
                    // left is left alone.
                    if (up && down)
                        _widenTunnel(x, y, EDGE_UP, topLeft, bottomRight);
                    else if (left && right)
                        _widenTunnel(x, y, EDGE_LEFT, topLeft, bottomRight);
                }
            } else if (x > 0 && y > 0 && x < columns - 1 && y < rows - 1) {
                int const k = _getGridContourValue(cellAt(x, y));
                bool remove = false;
                if (m == GC::MATERIAL_DIRT || m == GC::MATERIAL_ROCK || m == GC::MATERIAL_ICE) {
                    // The four codes here are the outer corners of a body. 104 = 8 + 32 + 64 has
                    // left, bottom left and bottom filled, so it is a top right corner; 11 is
                    // bottom right, 22 bottom left and 208 top left. The first three stay near the
                    // border, where the look two cells ahead would leave the grid, and where both
                    // of those cells are emptyish, which means the body is just two cells thick
                    // each way.
                    if (k == 104)
                        remove = !(x <= 1 || y >= rows - 2) &&
                                 !(emptyish(materialAt(x - 2, y)) && emptyish(materialAt(x, y + 2)));
                    else if (k == 11)
                        remove = !(x <= 1 || y <= 1) &&
                                 !(emptyish(materialAt(x, y - 2)) && emptyish(materialAt(x - 2, y)));
                    else if (k == 22)
                        remove = !(x >= columns - 2 || y <= 1) &&
                                 !(emptyish(materialAt(x + 2, y)) && emptyish(materialAt(x, y - 2)));
                    else if (k == 208) {
                        remove = true;
                        // If the other three cells are the matching corners, the body is a lone
                        // lump of four cells and goes as a whole.
                        if (m == GC::MATERIAL_DIRT && x < columns - 2 && y < rows - 2 &&
                            _getGridContourValue(cellAt(x + 1, y)) == 104 &&
                            _getGridContourValue(cellAt(x, y + 1)) == 22 &&
                            _getGridContourValue(cellAt(x + 1, y + 1)) == 11) {
                            _clearCell(cellAt(x, y));
                            _clearCell(cellAt(x + 1, y));
                            _clearCell(cellAt(x, y + 1));
                            _clearCell(cellAt(x + 1, y + 1));
                        }
                    }
                    // Rock that touches other rock only diagonally counts as alone and is removed.
                    if (m == GC::MATERIAL_ROCK && materialAt(x, y - 1) != GC::MATERIAL_ROCK &&
                        materialAt(x, y + 1) != GC::MATERIAL_ROCK && materialAt(x - 1, y) != GC::MATERIAL_ROCK &&
                        materialAt(x + 1, y) != GC::MATERIAL_ROCK)
                        remove = true;
                }
                // The contour set applies to each material that gets this far, the corner rules
                // only to dirt, rock and ice.
                if (mRemovableContours.count(k) != 0 || remove) {
                    _clearCellForCleanup(x, y);
                    x = _stepBack(x);
                    y = _stepBack(y);
                }
            }
        }
    }

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            MaterialInfo& info = infoAt(x, y);
            int const m = info.material;
            int masks[3] = {0, 0, 0};
            int const dxs[4] = {0, 1, 0, -1};
            int const dys[4] = {-1, 0, 1, 0};
            for (int side = 0; side < 4; ++side) {
                int const nx = x + dxs[side];
                int const ny = y + dys[side];
                if (!cellInGrid(nx, ny))
                    continue;
                int const o = materialAt(nx, ny);
                // Up is 1, right 2, down 4 and left 8, so a dirt cell with empty cells above and
                // to the right gets 3. A side on the grid's border sets no bit.
                int const bit = 1 << side;
                bool l0 = false;
                bool l1 = false;
                bool l2 = o == GC::MATERIAL_EMPTY || o == GC::MATERIAL_ALGAE;
                // Layers 0 and 1 differ only for rock and algae: rock beside material 3 or 6 has a
                // side on layer 0 alone, and algae has sides on layer 1 alone. Layer 2 marks where
                // anything but algae meets an empty or algae cell.
                switch (m) {
                case GC::MATERIAL_DIRT:
                    l0 = l1 = o == 0 || o == 4 || o == 5;
                    break;
                case GC::MATERIAL_ROCK:
                    l0 = o != 2;
                    l1 = o != 2 && (o == 0 || o == 1 || o == 4 || o == 5);
                    break;
                case GC::MATERIAL_ICE:
                    l0 = l1 = o == 0 || o == 1 || o == 2 || o == 4 || o == 5;
                    break;
                case GC::MATERIAL_ALGAE:
                    l1 = o == 0;
                    l2 = false;
                    break;
                case GC::MATERIAL_COAL:
                    l0 = l1 = o != 5;
                    break;
                case GC::MATERIAL_SOLID:
                    l0 = l1 = o != 6;
                    break;
                default:
                    l2 = false;
                    break;
                }
                masks[0] |= l0 ? bit : 0;
                masks[1] |= l1 ? bit : 0;
                masks[2] |= l2 ? bit : 0;
            }
            for (int l = 0; l < 3; ++l)
                info.edgeTypes[l] = uint8_t(masks[l]);
        }
    }
}

// A mark counts only while it equals the current stamp, so raising the stamp drops the old marks
// without touching the grid.
void WorldTerrain::_clearCellMarks()
{
    if (mCellMarkStamp < std::numeric_limits<int>::max()) {
        ++mCellMarkStamp;
        return;
    }
    // Every stamp used: start again from a grid really cleared.
    for (int32_t i = 0; i < mCellMarks->size(); ++i)
        (*mCellMarks)[i] = 0;
    mCellMarkStamp = 1;
}

// Starts a strip walk from each solid cell with an exposed side that is not yet marked. The masks
// must be up to date by then. The limits are inclusive and reach one cell into the next blocks, so
// the range overlaps theirs.
void WorldTerrain::createCollisionForGrid(GridCell const& block)
{
    _clearCellMarks();
    int const x0 = block.x * BLOCK;
    int const y0 = block.y * BLOCK;
    int const xl = std::min((block.x + 1) * BLOCK, mGrid->getColumns() - 1);
    int const yl = std::min((block.y + 1) * BLOCK, mGrid->getRows() - 1);
    for (int x = x0; x <= xl; ++x) {
        for (int y = y0; y <= yl; ++y) {
            MaterialInfo const& info = infoAt(x, y);
            if (TerrainCell::isSolid(info.material) && !_cellMarked(x, y) && info.edgeTypes[EDGE_LAYER_COLLISION] != 0)
                _walkStrip<ConsiderSameAll>(cellAt(x, y), cellAt(x0, y0), cellAt(xl, yl), GC::MATERIAL_DIRT,
                                            EDGE_LAYER_COLLISION, STRIP_COLLISION, -1);
        }
    }
}

// Gives each solid cell the index of an edge cell among its eight neighbours, or -1. In a grid 100
// wide, cell (3, 2) is 203. It has to follow the writing of segments, which is what turns cells
// into edge cells, and neighbours may belong to an adjoining block.
void WorldTerrain::_calculateClosestEdgeCellsForVisBlock(GridCell const& block)
{
    int const width = mGrid->getColumns();
    int const x1 = std::min((block.x + 1) * BLOCK, mGrid->getColumns());
    int const y1 = std::min((block.y + 1) * BLOCK, mGrid->getRows());
    for (int y = block.y * BLOCK; y < y1; ++y) {
        for (int x = block.x * BLOCK; x < x1; ++x) {
            MaterialInfo& info = infoAt(x, y);
            if (info.collision != COLLISION_SOLID)
                continue;
            GridCell const found = _getClosestGridCellFromColStatus(cellAt(x, y), 2, COLLISION_EDGE);
            info.nearestEdgeIndex = found == cellAt(x, y) ? -1 : found.x + found.y * width;
        }
    }
}

// Has to run before new segments are written: a cell still marked as an edge would weigh its old
// segment against the new one and might keep it. Here any material but empty counts as solid,
// algae and coal included.
void WorldTerrain::_resetCollisionForVisBlock(GridCell const& block)
{
    int const x1 = std::min((block.x + 1) * BLOCK, mGrid->getColumns());
    int const y1 = std::min((block.y + 1) * BLOCK, mGrid->getRows());
    for (int y = block.y * BLOCK; y < y1; ++y) {
        for (int x = block.x * BLOCK; x < x1; ++x) {
            MaterialInfo& info = infoAt(x, y);
            info.collision = info.material != GC::MATERIAL_EMPTY ? COLLISION_SOLID : COLLISION_NONE;
            info.segmentMaterial = 0;
        }
    }
}

} // namespace Varno
