// The terrain's edge strips: the walk along a region's edge, its corners
// marked and smoothed, and the points and collision segments written from it.
#include "game/world/WorldTerrain.h"
#include "game/world/WorldInternal.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// Follows a region's edge cell by cell and turns it into an ordered list of points for outlines,
// fill triangles and collision segments. _walkStrip fixes the order: trace the cells, mark their
// corners, smooth the inner ones, then write the points; later stages read what earlier ones left
// in the strip cells. Cells and points sit in member arrays that the next walk overwrites. Cell
// marks stop a walk at cells already taken, so they must be cleared before a new scan. Directions
// are the bits 1, 2, 4 and 8, turned one way going forward and the other way going backward.
int rotate(int direction, WorldTerrain::MovementDirection pass)
{
    if (pass == WorldTerrain::MOVE_FORWARD)
        return direction == 1 ? 8 : direction == 2 ? 1 : direction == 4 ? 2 : 4;
    return direction == 1 ? 2 : direction == 2 ? 4 : direction == 4 ? 8 : 1;
}

} // namespace

template <class Policy>
void WorldTerrain::_walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                       EdgeTypeFlag layer, int flags, int window)
{
    // Uses the member vertex lists as targets, for callers that have no lists of their own.
    _walkStrip<Policy>(start, topLeft, bottomRight, material, layer, mFillVerts, mEdgeVerts, flags, window);
}

template <class Policy>
void WorldTerrain::_walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                       EdgeTypeFlag layer, std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                       int flags, int window)
{
    EdgeStrip const strip = _traceStrip<Policy>(start, topLeft, bottomRight, material, layer, flags);
    if (strip.size == 0)
        return;
    // The smoothing table is indexed up to 6, unlike the colour and UV tables, which stop at 3.
    int const materialIndex = std::min(std::max(material, 0), 6);
    int const W = window == -1 ? mSmoothingWindow[materialIndex] : window;
    Vector2 const hs = mGrid->getHalfCellSize();
    Vector2 const half(std::fabs(hs.x), std::fabs(hs.y));
    int const n = strip.size;
    // An open strip stops one short, because each step also reads the following cell. A closed one
    // goes round again for up to W cells: with 10 cells and W = 4 the limit is 14, so the first
    // cells are seen once more with their true predecessors.
    int const limit = strip.closed ? n + std::min(n, W) : n - 1;
    _markStripCorners(strip, limit, half);
    // Passes the raw window, not W, so that -1 still lets each corner choose from the materials of
    // its own two cells. Without the fill flag the corner points are set but no triangles are
    // made.
    _smoothInnerCorners(strip, limit, window, half, material, (flags & STRIP_FILL) != 0 ? &fillVerts : nullptr);
    // A closed strip repeats its first W cells, so the line runs past its starting point and
    // closes the loop.
    int const points = _stripPoints(strip, strip.closed ? n + W : n, half, flags);
    if ((flags & STRIP_OUTLINE) != 0)
        _appendOutline(outlineVerts, points, material);
}

// Walks forward from the start and, unless that closes the loop or fills the list, backward from
// the cell before it. Both passes share one ring: with capacity 100, three forward and two
// backward cells, the strip begins at 98 and reads 98, 99, 0, 1, 2, which is edge order from end
// to end.
template <class Policy>
WorldTerrain::EdgeStrip WorldTerrain::_traceStrip(GridCell const& start, GridCell const& topLeft,
                                                  GridCell const& bottomRight, int material, EdgeTypeFlag layer,
                                                  int flags)
{
    int const capacity = mEdgeStripCellCount;
    // The forward pass fills the list from its front, the backward pass from its back.
    int f = 0;
    int b = capacity;
    bool closed = false;
    auto inRegion = [&](GridCell const& c) { return Policy::same(materialAt(c.x, c.y), material); };
    auto mask = [&](GridCell const& c) { return int(mMaterialGrid->at(c.x, c.y).edgeTypes[layer]); };
    auto full = [&]() { return f + (capacity - b) >= capacity; };
    auto store = [&](GridCell const& c, int edgeType, MovementDirection pass) {
        // A new entry replaces whatever an earlier walk left in the slot. The owner starts as the
        // cell itself and may be moved when an inner corner is smoothed.
        EdgeStripCell entry;
        entry.cell = c;
        entry.ownerCell = c;
        entry.edgeType = edgeType;
        if (pass == MOVE_FORWARD)
            mEdgeStripCells[size_t(f++)] = entry;
        else
            mEdgeStripCells[size_t(--b)] = entry;
    };

    bool finished = false;
    for (int passIndex = 0; passIndex < 2 && !finished; ++passIndex) {
        MovementDirection const pass = passIndex == 0 ? MOVE_FORWARD : MOVE_BACKWARD;
        GridCell current = start;
        int dir = mEdgeTypeInfo[mask(start) & 15].forwardDir;
        if (pass == MOVE_BACKWARD) {
            dir = mEdgeTypeInfo[mask(start) & 15].backwardDir;
            // The forward pass has already stored the start, so this pass begins one cell behind
            // it. If that cell is outside the area, the strip has just its forward part.
            current = _stepCell(start, dir);
            if (current.x < topLeft.x || current.x >= bottomRight.x || current.y < topLeft.y ||
                current.y >= bottomRight.y || !cellInGrid(current.x, current.y))
                break;
        }
        bool turned = false;
        int previous = 0;
        while (true) {
            if (!inRegion(current) || _cellMarked(current.x, current.y)) {
                // Dirt strips that are not for collision get one more cell where they end, with a
                // straight edge type derived from the last one. That cell is not marked, so
                // another walk can still take it.
                if (material == GC::MATERIAL_DIRT && (flags & STRIP_COLLISION) == 0 && !full())
                    store(current, _getEdgeTypeStraightAfterMe(previous, pass), pass);
                break;
            }
            int const e = mask(current);
            // A cell of the region without an edge is stepped through, not stored. The walk turns
            // once and tries again; a second such cell in a row ends the pass.
            if (e == 0) {
                if (turned)
                    break;
                dir = rotate(dir, pass);
                turned = true;
            } else {
                // A full ring ends the walk.
                if (full()) {
                    finished = true;
                    break;
                }
                store(current, e, pass);
                _markCell(current.x, current.y);
                dir = pass == MOVE_FORWARD ? mEdgeTypeInfo[e].forwardDir : mEdgeTypeInfo[e].backwardDir;
                turned = false;
            }
            GridCell next = _stepCell(current, dir);
            // The walk may go one cell outside the rectangle on each side, but never outside the
            // grid, whose cells are read next.
            if (next.x < topLeft.x - 1 || next.x > bottomRight.x + 1 || next.y < topLeft.y - 1 ||
                next.y > bottomRight.y + 1 || !cellInGrid(next.x, next.y))
                break;
            if (e != 0 && inRegion(next)) {
                int const n = mask(next);
                if (n != 0) {
                    GridCell const back = _stepCell(next, pass == MOVE_FORWARD ? mEdgeTypeInfo[n].backwardDir
                                                                              : mEdgeTypeInfo[n].forwardDir);
                    // The neighbour's own link does not lead back here, so it is not this cell's
                    // successor on the edge. The walk turns and takes one further step from the
                    // neighbour instead of storing it.
                    if (back != current) {
                        if (turned)
                            break;
                        dir = rotate(dir, pass);
                        next = _stepCell(next, dir);
                        turned = true;
                        if (!cellInGrid(next.x, next.y))
                            break;
                    }
                }
            }
            previous = e;
            current = next;
            // Tested before the loop's top, where the marked start would look like the end of an
            // open strip. A closed loop needs no backward pass.
            if (current == start) {
                closed = true;
                finished = true;
                break;
            }
        }
    }
    EdgeStrip strip;
    strip.begin = b;
    // Forward count plus backward count. When no backward cell was stored, begin equals the
    // capacity, which _stripCell wraps to 0.
    strip.size = f + (capacity - b);
    strip.closed = closed;
    return strip;
}

WorldTerrain::EdgeStripCell& WorldTerrain::_stripCell(EdgeStrip const& strip, int i)
{
    // Every index wraps into the strip, whatever its length.
    int const n = strip.size;
    // The second modulo handles negative indices: with 5 cells, index -1 gives 4. The strip must
    // not be empty, which _walkStrip checks before any stage calls this.
    int const k = ((i % n) + n) % n;
    return mEdgeStripCells[size_t((strip.begin + k) % mEdgeStripCellCount)];
}

void WorldTerrain::_markStripCorners(EdgeStrip const& strip, int limit, Vector2 const& half)
{
    // No row of the table starts with -1, so the first cell cannot be sharp on its first visit. In
    // a closed strip the repeat visit supplies the last cell's type.
    int prevType = -1;
    for (int i = 0; i < limit; ++i) {
        EdgeStripCell& A = _stripCell(strip, i);
        EdgeStripCell const& B = _stripCell(strip, i + 1);
        int const fd = mEdgeTypeInfo[A.edgeType & 15].forwardDir;
        // An inner corner is where the next cell lies on one particular side of the forward
        // direction. With direction 1, A at x 5 and B at x 4 qualifies.
        if ((fd == 1 && B.cell.x < A.cell.x) || (fd == 2 && B.cell.y < A.cell.y) || (fd == 4 && B.cell.x > A.cell.x) ||
            (fd == 8 && B.cell.y > A.cell.y)) {
            A.cornerState = CORNER_INNER;
        } else {
            // Rows hold the previous, current and next edge types. For types 1, 3, 2 in a row the
            // middle cell is sharp and gets its start corner as an extra point, so the line bends
            // there.
            static int const sharp[12][3] = {{1, 3, 2},  {1, 3, 6},  {9, 3, 2},  {2, 6, 4}, {2, 6, 12}, {3, 6, 4},
                                             {4, 12, 8}, {4, 12, 9}, {6, 12, 8}, {8, 9, 1}, {8, 9, 3},  {12, 9, 1}};
            for (auto const& row : sharp) {
                if (row[0] == prevType && row[1] == A.edgeType && row[2] == B.edgeType) {
                    A.cornerState = CORNER_SHARP;
                    A.hasSecondPoint = true;
                    A.secondPoint = mGrid->getCellPos(A.cell) + half * mEdgeTypeInfo[A.edgeType & 15].startCorner;
                    break;
                }
            }
        }
        prevType = A.edgeType;
    }
}

// Counts how far the edge runs straight after an inner corner, including the first cell of another
// type. Counting past twice the window is pointless, because the caller cuts the result to the
// window.
int WorldTerrain::_innerRunAhead(EdgeStrip const& strip, int cur, int window)
{
    int const n = strip.size;
    int const T = mEdgeTypeInfo[_stripCell(strip, cur).edgeType & 15].runTypes[0];
    int count = 0;
    // At the end of an open strip this gives n, so the loop is skipped and the run is 0.
    int j = cur + 1 < n ? cur + 1 : (strip.closed ? 0 : n);
    int guard = 0;
    while (j >= 0 && j < n && count <= 2 * window && guard++ < 4 * n + 8) {
        EdgeStripCell const& C = _stripCell(strip, j);
        if (C.edgeType == T) {
            if (C.cornerState == CORNER_INNER) {
                // Another inner corner ends the run, so the two share it: of four cells between
                // them this one takes (4 + 1) / 2 = 2.
                count = (count + 1) / 2;
                break;
            }
            ++count;
            ++j;
        } else {
            ++count;
            break;
        }
        if (j == n) {
            if (!strip.closed)
                break;
            j = 0;
        }
    }
    return count;
}

// The mirror of _innerRunAhead, but it starts at the corner cell itself, which must have the run
// type or the result is 0. That cell is not counted.
int WorldTerrain::_innerRunBehind(EdgeStrip const& strip, int cur, int window)
{
    int const n = strip.size;
    int const T = mEdgeTypeInfo[_stripCell(strip, cur).edgeType & 15].runTypes[1];
    int count = 0;
    int j = cur;
    int guard = 0;
    // The guard is needed because the step over an inner corner further down does not raise the
    // count, so the count alone would not bound the loop on a closed strip.
    while (j >= 0 && j < n && count <= 2 * window && guard++ < 4 * n + 8) {
        EdgeStripCell const& C = _stripCell(strip, j);
        if (C.edgeType == T) {
            if (j != cur)
                ++count;
            --j;
        } else {
            if (j == cur)
                break;
            if (C.cornerState != CORNER_INNER) {
                ++count;
                break;
            }
            if (_stripCell(strip, j + 1).edgeType == T) {
                // One less than the share taken ahead, so the points of two facing corners do not
                // cross: four cells give 2 ahead and 1 behind. With no cells between, the result
                // is -1, which the caller treats like 0.
                count = (count + 1) / 2 - 1;
                break;
            }
            --j;
        }
        if (j < 0) {
            if (!strip.closed)
                break;
            j = n - 1;
        }
    }
    return count;
}

// Replaces the step at each inner corner with slanted lines and fills the gap with triangles that
// meet at M, halfway between the two cells. Cells between the chosen points get no point of their
// own, so _stripPoints joins the points straight across them.
void WorldTerrain::_smoothInnerCorners(EdgeStrip const& strip, int limit, int window, Vector2 const& half,
                                       int material, std::vector<TerrainVert>* fillVerts)
{
    int const n = strip.size;
    auto centre = [&](EdgeStripCell const& e) { return mGrid->getCellPos(e.cell); };
    auto info = [&](EdgeStripCell const& e) -> EdgeTypeInfo const& { return mEdgeTypeInfo[e.edgeType & 15]; };
    int const clampedMaterial = std::min(std::max(material, 0), 3);
    Tavrin::SharedPtr<Tavrin::Texture> const fillTexture =
        fillVerts ? _fillTexture(material) : Tavrin::SharedPtr<Tavrin::Texture>();
    Vector2 const uvOrigin(mBounds.min.x, mBounds.max.y);
    auto triangle = [&](Vector2 const& p0, Vector2 const& p1, Vector2 const& p2) {
        if (fillVerts)
            _addSmoothingTriangle(fillTexture, *fillVerts, uvOrigin, p0, p1, p2, mMaterialColors[clampedMaterial],
                                  mRockUVOffsets[clampedMaterial], material);
    };

    for (int i = 0; i < limit; ++i) {
        int const cur = ((i % n) + n) % n;
        EdgeStripCell& A = _stripCell(strip, cur);
        EdgeStripCell& B = _stripCell(strip, cur + 1);
        if (A.cornerState != CORNER_INNER)
            continue;
        int L = window;
        if (L == -1) {
            int const ma = std::min(std::max(materialAt(A.cell.x, A.cell.y), 0), 6);
            int const mb = std::min(std::max(materialAt(B.cell.x, B.cell.y), 0), 6);
            // Where two materials meet, the smaller window wins, so neither is smoothed further
            // than its own setting allows.
            L = std::min(mSmoothingWindow[mb], mSmoothingWindow[ma]);
        }
        // With L = 4, a run of 6 ahead and 5 behind gives c0 = 4 and c1 = 3.
        int const c0 = std::min(_innerRunAhead(strip, cur, L), L);
        int const c1 = std::min(_innerRunBehind(strip, cur, L), L - 1);
        Vector2 const M = centre(A) + (centre(B) - centre(A)) * 0.5f;
        if (c0 >= 2 && c1 >= 1) {
            // Room on both sides: the line goes from P behind, through a corner of the cell beside
            // A, to Q ahead, and takes two triangles. D becomes A's owner, since the point lies on
            // that cell.
            GridCell D = A.cell;
            if (A.edgeType == 1)
                --D.y;
            else if (A.edgeType == 2)
                ++D.x;
            else if (A.edgeType == 4)
                ++D.y;
            else
                --D.x;
            A.secondPoint = mGrid->getCellPos(D) + half * info(A).startCorner;
            A.hasSecondPoint = true;
            A.ownerCell = D;
            EdgeStripCell& P = _stripCell(strip, cur - c1);
            P.secondPoint = centre(P) + half * info(P).startCorner;
            P.hasSecondPoint = true;
            EdgeStripCell& Q = _stripCell(strip, cur + c0);
            Q.firstPoint = centre(Q) + half * info(Q).endCorner;
            Q.hasFirstPoint = true;
            triangle(P.secondPoint, A.secondPoint, M);
            triangle(A.secondPoint, Q.firstPoint, M);
        } else if (c0 < 2 && c1 < 1) {
            // No room on either side, so the cut joins just A and B with a single triangle.
            A.secondPoint = _getEdgeStripCellPosition(A, half, MOVE_FORWARD);
            A.hasSecondPoint = true;
            B.firstPoint = _getEdgeStripCellPosition(B, half, MOVE_BACKWARD);
            B.hasFirstPoint = true;
            triangle(A.secondPoint, B.firstPoint, M);
        } else if (c0 < 2) {
            // Room only behind: the slant starts c1 cells back and ends at B.
            EdgeStripCell& P = _stripCell(strip, cur - c1);
            P.secondPoint = centre(P) + half * info(P).startCorner;
            P.hasSecondPoint = true;
            B.firstPoint = centre(B) + half * info(B).endCorner;
            B.hasFirstPoint = true;
            triangle(P.secondPoint, B.firstPoint, M);
        } else {
            // Room only ahead: the slant starts at A and ends c0 cells on.
            EdgeStripCell& Q = _stripCell(strip, cur + c0);
            Q.firstPoint = centre(Q) + half * info(Q).endCorner;
            Q.hasFirstPoint = true;
            A.secondPoint = centre(A) + half * info(A).startCorner;
            A.hasSecondPoint = true;
            triangle(A.secondPoint, Q.firstPoint, M);
        }
    }
}

// Writes the points in strip order into mEdgeStripPoints and returns how many there are. A cell
// adds its first and second points if set; the two ends fall back to their cell corners, and other
// cells without points are skipped.
int WorldTerrain::_stripPoints(EdgeStrip const& strip, int count, Vector2 const& half, int flags)
{
    int points = 0;
    int lastEntry = -1;
    auto append = [&](Vector2 const& point, int entry, bool distanceTest) {
        if (points >= int(mEdgeStripPoints.size()))
            return false;
        if (distanceTest && points > 0) {
            Vector2 const d = point - mEdgeStripPoints[size_t(points - 1)];
            // Drops a point within 0.1 of the last one, as the squared distance is compared with
            // 0.01. It still returns true, because false means the list is full.
            if (dot(d, d) <= 0.01f)
                return true;
        }
        // The segment is written before the new point is stored, while points - 1 still names the
        // previous one. Both strip cells go along with it, so the first point makes no segment.
        if ((flags & STRIP_COLLISION) != 0 && points > 0 && lastEntry >= 0)
            _writeSegment(mEdgeStripPoints[size_t(points - 1)], point, _stripCell(strip, lastEntry),
                          _stripCell(strip, entry));
        mEdgeStripPoints[size_t(points++)] = point;
        lastEntry = entry;
        return true;
    };
    for (int idx = 0; idx < count; ++idx) {
        EdgeStripCell const& E = _stripCell(strip, idx);
        EdgeTypeInfo const& info = mEdgeTypeInfo[E.edgeType & 15];
        bool room = true;
        if (E.hasFirstPoint)
            room = append(E.firstPoint, idx, true);
        else if (idx == 0)
            room = append(mGrid->getCellPos(E.cell) + half * info.startCorner, idx, false);
        else if (idx == count - 1)
            room = append(mGrid->getCellPos(E.cell) + half * info.endCorner, idx, false);
        if (room && E.hasSecondPoint)
            room = append(E.secondPoint, idx, true);
        // A full point list ends the walk.
        if (!room)
            break;
    }
    return points;
}

// The bodies are in a source file, so each policy used from another source file has to be
// instantiated here.
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameDefault>(GridCell const&, GridCell const&, GridCell const&, int,
                                                            EdgeTypeFlag, int, int);
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameRockOutline>(GridCell const&, GridCell const&, GridCell const&, int,
                                                                EdgeTypeFlag, int, int);
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameAll>(GridCell const&, GridCell const&, GridCell const&, int,
                                                        EdgeTypeFlag, int, int);
// The overload with explicit vertex lists needs its own instantiations; the mesh builder's scans
// call this one.
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameDefault>(GridCell const&, GridCell const&, GridCell const&, int,
                                                            EdgeTypeFlag, std::vector<TerrainVert>&,
                                                            std::vector<TerrainVert>&, int, int);
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameRockOutline>(GridCell const&, GridCell const&, GridCell const&, int,
                                                                EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                std::vector<TerrainVert>&, int, int);
template void WorldTerrain::_walkStrip<WorldTerrain::ConsiderSameAll>(GridCell const&, GridCell const&, GridCell const&, int,
                                                        EdgeTypeFlag, std::vector<TerrainVert>&,
                                                        std::vector<TerrainVert>&, int, int);

} // namespace Varno
