// The terrain meshes: fill and outline of each material per vis block, built
// from the grid's quads and smoothing strips and uploaded to buffers.
#include "game/world/WorldTerrain.h"
#include "game/world/WorldInternal.h"

#include "engine/graphics/GraphicsGL.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// Turns grid cells into drawable vertices in four sweeps over the blocks: reset collision,
// calculate it, create it, then build the meshes. For a mesh, cells of one material are merged
// greedily into rectangles, then walks along the region's edge add corner triangles and an
// outline, and both vertex lists are copied into the block's buffers. The merging and the walks
// share one set of cell marks, so the marks are cleared between them. Nothing is uploaded until
// _initializeMaterialVBOs has made the buffer grids.
void WorldTerrain::rebuildPolygonsForGrid()
{
    std::vector<int> const materials = {GC::MATERIAL_DIRT, GC::MATERIAL_ROCK, GC::MATERIAL_ICE};
    createPolygonsForGrid(materials);
}

// Visits every block whatever its redraw flag says, but meshes and uploads just the materials in
// the list.
void WorldTerrain::createPolygonsForGrid(std::vector<int> const& materials) { _rebuildPass(materials, false); }

// Visits only blocks whose redraw flag is non-zero. The static list is built on the first call and
// reused by later ones.
void WorldTerrain::createPolygonsForGrid()
{
    static std::vector<int> const materials = {GC::MATERIAL_DIRT, GC::MATERIAL_ROCK, GC::MATERIAL_ICE};
    _rebuildPass(materials, true);
}

// Does nothing until both the grid and the flag grid exist. The flag grid also sets how many
// blocks are visited, even when the flags themselves are ignored.
void WorldTerrain::_rebuildPass(std::vector<int> const& materials, bool flaggedOnly)
{
    if (!mGrid || !mVisBlockRedraw)
        return;
    mFillVerts.clear();
    mEdgeVerts.clear();
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    // Each step over every chosen block before the next: a block the clean-up
    // flags on the way joins the steps that visit it afterwards.
    for (int step = 0; step < 4; ++step) {
        for (int by = 0; by < rows; ++by) {
            for (int bx = 0; bx < columns; ++bx) {
                if (flaggedOnly && mVisBlockRedraw->at(bx, by) == 0)
                    continue;
                GridCell const block = cellAt(bx, by);
                if (step == 0) {
                    _resetCollisionForVisBlock(block);
                } else if (step == 1) {
                    calculateCollisionForGrid(block);
                } else if (step == 2) {
                    createCollisionForGrid(block);
                } else {
                    for (int material : materials) {
                        // The mesh builder appends to these lists, so without the clearing a
                        // material's buffer would also receive the vertices of the material before
                        // it.
                        mFillVerts.clear();
                        mEdgeVerts.clear();
                        createPolygonsForGrid(mFillVerts, mEdgeVerts, block, material);
                    }
                    _calculateClosestEdgeCellsForVisBlock(block);
                }
            }
        }
    }
    // _uploadMesh leaves its last buffer bound. Unbinding it here keeps later vertex pointer calls
    // from being read as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Materials 1 to 3 map to list entries 0 to 2. Any other material, or one past the end of the
// list, gives an empty pointer, which _terrainVert handles by using the unit square.
Tavrin::SharedPtr<Tavrin::Texture> WorldTerrain::_fillTexture(int material) const
{
    // The owning screen may have installed fewer than three.
    if (material < 1 || material > 3 || size_t(material) > mMaterialTextures.size())
        return Tavrin::SharedPtr<Tavrin::Texture>();
    return mMaterialTextures[size_t(material - 1)];
}

// Appends one block's mesh for one material to the given lists, then uploads them; the caller must
// pass them in empty. The block is given in block coordinates, so block 2 begins at cell 2 *
// BLOCK, and a block at the right or bottom rim is cut to the cells the grid has.
void WorldTerrain::createPolygonsForGrid(std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                                  GridCell const& block, int material)
{
    if (!mGrid)
        return;
    int const columns = mGrid->getColumns();
    int const rows = mGrid->getRows();
    int const x0 = block.x * BLOCK;
    int const y0 = block.y * BLOCK;
    int const x1 = std::min(x0 + BLOCK, columns);
    int const y1 = std::min(y0 + BLOCK, rows);

    // Marks mean "already covered by a quad" here, so those left by an earlier material or block
    // must go first.
    _clearCellMarks();
    Tavrin::SharedPtr<Tavrin::Texture> const texture = _fillTexture(material);
    for (int y = y0; y < y1; ++y) {
        int x = x0;
        while (x < x1) {
            if (materialAt(x, y) == material && !_cellMarked(x, y)) {
                int width = 1;
                int height = 1;
                _findLargestQuadFromStartingGridCell(cellAt(x, y), material, x1, y1, width, height);
                _createPolyWithGridCells(material, texture, fillVerts, cellAt(x, y),
                                         cellAt(x + width - 1, y + height - 1));
                // Skips the whole quad just made. Its first cell is never marked, which does no
                // harm: the scan moves right and down, and quads grow only right and down, so that
                // cell is not met again.
                x += width;
            } else {
                ++x;
            }
        }
    }

    GridCell const topLeft = cellAt(x0, y0);
    // Strips are looked for up to five cells past the block's right and bottom sides. A block
    // ending at column 32 of a 100-column grid gives 37; at the rim the value is capped at the
    // grid size and later clamped to the last cell.
    GridCell const bottomRight = cellAt(std::min(columns, x1 + 5), std::min(rows, y1 + 5));
    if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ICE) {
        _processSmoothingStrips<ConsiderSameDefault>(topLeft, bottomRight, material, EDGE_LAYER_MATERIAL, fillVerts,
                                                     outlineVerts, STRIP_FILL | STRIP_OUTLINE, -1);
    } else if (material == GC::MATERIAL_ROCK) {
        // Rock takes two walks because its fill and its outline follow different edge layers and
        // different rules for what counts as the same material. The quad marks are cleared first,
        // or they would stop the fill walk at once.
        _clearCellMarks();
        GridCell const left = cellAt(std::max(0, topLeft.x), std::max(0, topLeft.y));
        GridCell const right = cellAt(std::min(columns - 1, bottomRight.x), std::min(rows - 1, bottomRight.y));
        for (int x = left.x; x <= right.x; ++x) {
            for (int y = left.y; y <= right.y; ++y) {
                MaterialInfo const& info = infoAt(x, y);
                if (info.material == GC::MATERIAL_ROCK && !_cellMarked(x, y) &&
                    info.edgeTypes[EDGE_LAYER_MATERIAL] != 0)
                    _walkStrip<ConsiderSameDefault>(cellAt(x, y), left, right, GC::MATERIAL_ROCK, EDGE_LAYER_MATERIAL,
                                                    fillVerts, outlineVerts, STRIP_FILL, -1);
            }
        }
        // Clears the marks again before it scans, so the outline walk can enter cells the fill
        // walk has just taken.
        _processSmoothingStrips<ConsiderSameRockOutline>(topLeft, bottomRight, material, EDGE_LAYER_ROCK_OUTLINE,
                                                         fillVerts, outlineVerts, STRIP_OUTLINE, -1);
    }

    if (mOutlineVBOs)
        _uploadMesh(&mOutlineVBOs->at(block.x, block.y), material, outlineVerts, GC::MATERIAL_EDGE_MAX_VERTS);
    if (mFillVBOs)
        _uploadMesh(&mFillVBOs->at(block.x, block.y), material, fillVerts, GC::MATERIAL_FILL_MAX_VERTS);
}

void WorldTerrain::_uploadMesh(std::map<int, VBOData>* entry, int material, std::vector<TerrainVert> const& verts,
                        int capacity)
{
    // Looks the material up without inserting it, so a block whose buffers were never made or were
    // cleaned up stays empty and the upload is skipped.
    auto found = entry->find(material);
    if (found == entry->end())
        return;
    VBOData& data = found->second;
    // A longer mesh is cut at the buffer; the count keeps the full size.
    data.vertexCount = int(verts.size());
    if (data.buffer == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, data.buffer);
    // Only the front of the buffer is overwritten and its storage is kept. Vertices of an earlier,
    // longer mesh stay behind the new ones, and vertexCount tells where the new mesh ends.
    size_t const count = std::min(verts.size(), size_t(capacity));
    if (count > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(TerrainVert)), verts.data());
}

// Scans the clamped rectangle column by column and starts a walk at each unmarked edge cell of the
// region. A walk marks the cells it stores, so a strip is started once, from the first of its
// cells the scan meets. Both corners are inclusive after the clamping.
template <class Policy>
void WorldTerrain::_processSmoothingStrips(GridCell const& topLeft, GridCell const& bottomRight, int material,
                                    EdgeTypeFlag layer, std::vector<TerrainVert>& fillVerts,
                                    std::vector<TerrainVert>& outlineVerts, int flags, int window)
{
    _clearCellMarks();
    GridCell const left = cellAt(std::max(0, topLeft.x), std::max(0, topLeft.y));
    GridCell const right = cellAt(std::min(mGrid->getColumns() - 1, bottomRight.x),
                                  std::min(mGrid->getRows() - 1, bottomRight.y));
    for (int x = left.x; x <= right.x; ++x) {
        for (int y = left.y; y <= right.y; ++y) {
            MaterialInfo const& info = infoAt(x, y);
            if (Policy::same(info.material, material) && !_cellMarked(x, y) && info.edgeTypes[layer] != 0)
                _walkStrip<Policy>(cellAt(x, y), left, right, material, layer, fillVerts, outlineVerts, flags, window);
        }
    }
}

// The template's body is in a source file, so other source files can link only to the policies
// instantiated here.
template void WorldTerrain::_processSmoothingStrips<WorldTerrain::ConsiderSameDefault>(GridCell const&, GridCell const&, int,
                                                                         EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                         std::vector<TerrainVert>&, int, int);
template void WorldTerrain::_processSmoothingStrips<WorldTerrain::ConsiderSameRockOutline>(GridCell const&, GridCell const&, int,
                                                                             EdgeTypeFlag, std::vector<TerrainVert>&,
                                                                             std::vector<TerrainVert>&, int, int);

// Grows a quad from one cell by trying a column on the right and a row below in turn. On an open 3
// by 3 patch it goes 1x1, 2x1, 2x2, 3x2, 3x3. Once a side fails it is not tried again, and the
// other side goes on alone.
void WorldTerrain::_findLargestQuadFromStartingGridCell(GridCell const& start, int material, int limitX, int limitY,
                                                 int& width, int& height)
{
    width = 1;
    height = 1;
    bool right = true;
    bool down = true;
    while (right || down) {
        if (right && !_searchRightWithHeight(start, material, limitX, width, height))
            right = false;
        if (down && !_searchDownWithWidth(start, material, limitY, width, height))
            down = false;
    }
}

// Takes a line of cells all or nothing. The first loop only tests and the second only marks, so a
// line that fails halfway leaves no marks that would keep its cells out of later quads.
bool WorldTerrain::_claimCellLine(int x, int y, int dx, int dy, int count, int material)
{
    for (int i = 0; i < count; ++i) {
        if (materialAt(x + i * dx, y + i * dy) != material || _cellMarked(x + i * dx, y + i * dy))
            return false;
    }
    for (int i = 0; i < count; ++i)
        _markCell(x + i * dx, y + i * dy);
    return true;
}

bool WorldTerrain::_searchRightWithHeight(GridCell const& start, int material, int limitX, int& width, int height)
{
    // With width 2 the next column is start.x + 2, just outside the quad. The limit is exclusive
    // and is tested before any cell is read, which keeps the quad inside its block.
    int const x = start.x + width;
    if (x >= limitX || !_claimCellLine(x, start.y, 0, 1, height, material))
        return false;
    ++width;
    return true;
}

bool WorldTerrain::_searchDownWithWidth(GridCell const& start, int material, int limitY, int width, int& height)
{
    int const y = start.y + height;
    if (y >= limitY || !_claimCellLine(start.x, y, 1, 0, width, material))
        return false;
    ++height;
    return true;
}

// Makes one vertex with two UV pairs: one for the fill texture and one for the rock render target.
// Positions are measured from the given origin, so shapes that pass the same origin get a
// continuous pattern across their borders.
WorldTerrain::TerrainVert WorldTerrain::_terrainVert(Vector2 const& p, Vector2 const& origin, int material,
                                       Tavrin::Texture const* fill, bool outline, Tavrin::Color const& colour,
                                       Vector2 const& rockUVOffset) const
{
    // Keeps the index within the four entries used of the per-material tables.
    int const m = std::min(std::max(material, 0), 3);
    // Without a texture its window is the whole unit square.
    Vector2 fillMin(0.0f, 0.0f);
    Vector2 fillMax(1.0f, 1.0f);
    if (fill != nullptr) {
        fillMin = fill->getMinUV();
        fillMax = fill->getMaxUV();
    }
    float const fu = fillMin.x + (p.x - origin.x) * mUVScale.x * (fillMax.x - fillMin.x);
    float const fv = fillMin.y + (p.y - origin.y) * mUVScale.y * (fillMax.y - fillMin.y);

    float W = 1.0f;
    float H = 1.0f;
    Vector2 rttMin(0.0f, 0.0f);
    Vector2 rttMax(1.0f, 1.0f);
    if (!mRockRTT.isNull()) {
        // At least 1, because the rock offset is divided by these sizes below.
        W = std::max(1.0f, mRockRTT->getContentSize().x);
        H = std::max(1.0f, mRockRTT->getContentSize().y);
        rttMin = mRockRTT->getMinUV();
        rttMax = mRockRTT->getMaxUV();
    }
    float const a = mRockUVAngles[m];
    float const c = std::cos(a);
    float const s = std::sin(a);
    // The point is rotated about the world's zero point, not about the origin passed in; the
    // origin is subtracted only afterwards.
    Vector2 const r(p.x * c - p.y * s, p.y * c + p.x * s);
    float const gridWidth = mGrid->getWidth();
    float const gridHeight = mGrid->getHeight();
    // The offset is in pixels of the render target, while the position counts as a fraction of the
    // grid. With no offset or rotation and a full texture window, the origin gets u 0 and v 1, and
    // half a grid width to the right u is 0.5.
    float const ru = rockUVOffset.x / W + ((r.x - origin.x) / gridWidth) * (rttMax.x - rttMin.x);
    float const rv = rockUVOffset.y / H + (1.0f - (r.y - origin.y) / gridHeight) * (rttMax.y - rttMin.y);

    TerrainVert v;
    v.x = p.x;
    v.y = p.y;
    if (outline) {
        v.u0 = ru;
        v.v0 = rv;
        // An outline has no fill texture, so its second pair stays at one fixed point and samples
        // the same spot everywhere.
        v.u1 = 0.5f;
        v.v1 = 0.5f;
    } else if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK) {
        // Dirt and rock carry the rock pair first and the fill pair second; other materials have
        // them swapped. The order matters because the pairs are bound to different texture units.
        v.u0 = ru;
        v.v0 = rv;
        v.u1 = fu;
        v.v1 = fv;
    } else {
        v.u0 = fu;
        v.v0 = fv;
        v.u1 = ru;
        v.v1 = rv;
    }
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    return v;
}

void WorldTerrain::_createPolyWithGridCells(int material, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                                     std::vector<TerrainVert>& fillVerts, GridCell const& topLeft,
                                     GridCell const& bottomRight)
{
    Vector2 const hs = mGrid->getHalfCellSize();
    // The half size may have negative parts, so the absolute values are taken to make left, right,
    // top and bottom hold.
    Vector2 const half(std::fabs(hs.x), std::fabs(hs.y));
    Vector2 const a = mGrid->getCellPos(topLeft);
    Vector2 const b = mGrid->getCellPos(bottomRight);
    float const left = a.x - half.x;
    float const top = a.y + half.y;
    float const right = b.x + half.x;
    float const bottom = b.y - half.y;
    // The outer top-left corner of the grid, not of this quad, so the texture does not restart at
    // each quad.
    Vector2 const origin = mGrid->getCellPos(cellAt(0, 0)) + Vector2(-half.x, half.y);
    int const m = std::min(std::max(material, 0), 3);
    Tavrin::Texture const* fill = texture.get();
    // Six vertices in triangle strip order. The doubled first and last corners make triangles of
    // no area, so separate quads can follow one another in a single strip.
    Vector2 const corners[6] = {Vector2(left, top),  Vector2(left, top),     Vector2(left, bottom),
                                Vector2(right, top), Vector2(right, bottom), Vector2(right, bottom)};
    for (Vector2 const& corner : corners)
        fillVerts.push_back(_terrainVert(corner, origin, material, fill, false, mMaterialColors[m], mRockUVOffsets[m]));
}

void WorldTerrain::_addSmoothingTriangle(Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                                  std::vector<TerrainVert>& fillVerts, Vector2 const& uvOrigin, Vector2 const& p0,
                                  Vector2 const& p1, Vector2 const& p2, Tavrin::Color const& colour,
                                  Vector2 const& rockUVOffset, int material)
{
    Tavrin::Texture const* fill = texture.get();
    // The ends are doubled for the same reason as in the quads, so triangles and quads can share
    // the fill list.
    Vector2 const corners[5] = {p0, p0, p1, p2, p2};
    for (Vector2 const& corner : corners)
        fillVerts.push_back(_terrainVert(corner, uvOrigin, material, fill, false, colour, rockUVOffset));
}

// Widens the first pointCount entries of mEdgeStripPoints into a ribbon, half the width on each
// side. N points give 2N + 2 vertices: a pair for each point plus one repeat at either end, which
// joins ribbons in one strip. Fewer than two points make no segment.
void WorldTerrain::_appendOutline(std::vector<TerrainVert>& outlineVerts, int pointCount, int material)
{
    if (pointCount < 2)
        return;
    int const m = std::min(std::max(material, 0), 3);
    float const w = mOutlineWidth[m] * 0.5f;
    Vector2 const origin(mBounds.min.x, mBounds.max.y);
    Tavrin::Color const& colour = mMaterialColors[m];
    auto unit = [](Vector2 d) {
        // A near-zero vector is returned as it is, which avoids dividing by its length when two
        // points coincide.
        if (d.length() > 1e-8f)
            d.normalise();
        return d;
    };
    auto push = [&](Vector2 const& p) {
        outlineVerts.push_back(_terrainVert(p, origin, material, nullptr, true, colour, mRockUVOffsets[m]));
    };
    for (int i = 0; i + 1 < pointCount; ++i) {
        Vector2 const p = mEdgeStripPoints[size_t(i)];
        Vector2 const q = mEdgeStripPoints[size_t(i + 1)];
        Vector2 const d1 = unit(q - p);
        Vector2 const d0 = i == 0 ? d1 : unit(p - mEdgeStripPoints[size_t(i - 1)]);
        Vector2 const k = unit(Vector2(-(d0.y + d1.y), d0.x + d1.x));
        // The cosine of half the turn. Dividing by it lengthens the mitre so the ribbon keeps its
        // width through the bend: at a right angle c is about 0.71 and the corner moves out 1.41
        // w. An exact reversal gives c = 0 and falls back to w.
        float const c = dot(k, Vector2(-d1.y, d1.x));
        float const scale = c > 0.0f && c < 1.0f ? w / c : w;
        push(p + k * scale);
        if (i == 0)
            push(p + k * scale);
        push(p - k * scale);
        if (i == pointCount - 2) {
            // The last point has no following segment, so it is squared off with the plain normal
            // of the one before it.
            Vector2 const n(-d1.y, d1.x);
            push(q + n * w);
            push(q - n * w);
            push(q - n * w);
        }
    }
}

// Makes a fill and an outline buffer for each material in each block and describes their vertex
// layout. It needs a current GL context, and the flag grid must exist, since that sets the size.
void WorldTerrain::_initializeMaterialVBOs()
{
    if (!mVisBlockRedraw)
        return;
    int const columns = mVisBlockRedraw->getWidth();
    int const rows = mVisBlockRedraw->getHeight();
    if (!mFillVBOs || mFillVBOs->getWidth() != columns || mFillVBOs->getHeight() != rows) {
        // The old grids hold the buffer names, so the buffers must be deleted before the grids are
        // replaced.
        _cleanupVboVao();
        mFillVBOs.reset(new IndexGrid<std::map<int, VBOData>>(columns, rows));
        mOutlineVBOs.reset(new IndexGrid<std::map<int, VBOData>>(columns, rows));
    }
    Tavrin::GraphicsGL::setActiveTextureUnit(0);
    int32_t const stride = int32_t(sizeof(TerrainVert));
    for (int32_t i = 0; i < mFillVBOs->size(); ++i) {
        for (int m = GC::MATERIAL_DIRT; m <= GC::MATERIAL_ICE; ++m) {
            for (int kind = 0; kind < 2; ++kind) {
                int const capacity = kind == 0 ? GC::MATERIAL_FILL_MAX_VERTS : GC::MATERIAL_EDGE_MAX_VERTS;
                GLint previous = 0;
                glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
                GLuint buffer = 0;
                glGenBuffers(1, &buffer);
                glBindBuffer(GL_ARRAY_BUFFER, buffer);
                // The usage is a hint to the driver, not a lock: _uploadMesh writes to rock
                // buffers as well.
                GLenum const usage = m == GC::MATERIAL_ROCK && !mDynamicRockMeshes ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
                // Reserves the full capacity without data, so later uploads can use
                // glBufferSubData and need no new storage.
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity) * stride, nullptr, usage);
                VBOData data;
                data.buffer = buffer;
                data.vertexArray.reset(buffer);
                // The offsets must match TerrainVert: position at byte 0, the UV pairs at 8 and
                // 16, and four colour bytes at 24. A change to the struct has to be made here too.
                data.vertexArray.setVertexSlot(2, GL_FLOAT, stride, 0);
                data.vertexArray.setTexCoordSlot(2, GL_FLOAT, stride, 8);
                data.vertexArray.setColorSlot(4, GL_UNSIGNED_BYTE, stride, 24);
                // Texture coordinate slots go to the active unit, so unit 1 is selected for the
                // second pair. Unit 0 must be put back, because the next buffer's first pair
                // relies on it.
                Tavrin::GraphicsGL::setActiveTextureUnit(1);
                data.vertexArray.setTexCoordSlot(2, GL_FLOAT, stride, 16);
                Tavrin::GraphicsGL::setActiveTextureUnit(0);
                glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
                std::map<int, VBOData>& entry = kind == 0 ? (*mFillVBOs)[i] : (*mOutlineVBOs)[i];
                entry[m] = data;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Deletes the buffers and empties the maps but keeps the grids, so lookups afterwards find no
// entry. A second call finds nothing left to delete.
void WorldTerrain::_cleanupVboVao()
{
    for (IndexGrid<std::map<int, VBOData>>* grid : {mFillVBOs.get(), mOutlineVBOs.get()}) {
        if (grid == nullptr)
            continue;
        for (int32_t i = 0; i < grid->size(); ++i) {
            for (auto& entry : (*grid)[i]) {
                entry.second.vertexArray.reset(0);
                if (entry.second.buffer != 0) {
                    GLuint buffer = entry.second.buffer;
                    glDeleteBuffers(1, &buffer);
                }
            }
            (*grid)[i].clear();
        }
    }
}

// Gives 0 for a block outside the grid, a material without an entry, or when no buffers have been
// made.
int WorldTerrain::getMeshVertexCount(GridCell const& block, int material, bool outline) const
{
    IndexGrid<std::map<int, VBOData>> const* grid = outline ? mOutlineVBOs.get() : mFillVBOs.get();
    if (grid == nullptr || block.x < 0 || block.y < 0 || block.x >= grid->getWidth() || block.y >= grid->getHeight())
        return 0;
    auto found = grid->at(block.x, block.y).find(material);
    return found == grid->at(block.x, block.y).end() ? 0 : found->second.vertexCount;
}

// Out-of-range blocks and a missing flag grid count as not flagged, so callers may probe
// neighbours without checking the bounds.
bool WorldTerrain::isVisBlockFlagged(int blockColumn, int blockRow) const
{
    if (!mVisBlockRedraw || blockColumn < 0 || blockRow < 0 || blockColumn >= mVisBlockRedraw->getWidth() ||
        blockRow >= mVisBlockRedraw->getHeight())
        return false;
    return mVisBlockRedraw->at(blockColumn, blockRow) != 0;
}

} // namespace Varno
