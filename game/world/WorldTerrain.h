// The level's terrain: the material grid, its contour clean-up, the edge
// strips walked along it, the collision segments they write, and the fill and
// outline meshes of each vis block with the textures they are drawn with.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTwoTextureColorVert.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexArraysObject.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Grid.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/IndexGrid.h"
#include "game/world/TerrainCell.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Varno {

class WorldTerrain : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    static constexpr int EDGE_STRIP_CAPACITY = 1 << (2 * GC::VIS_BLOCK_SHIFT_SIZE);

    enum EdgeBits : int32_t { EDGE_UP = 1, EDGE_RIGHT = 2, EDGE_DOWN = 4, EDGE_LEFT = 8 };
    enum EdgeTypeFlag : int32_t { EDGE_LAYER_MATERIAL = 0, EDGE_LAYER_ROCK_OUTLINE = 1, EDGE_LAYER_COLLISION = 2 };
    enum MovementDirection : int32_t { MOVE_FORWARD = 0, MOVE_BACKWARD = 1 };
    enum CornerState : int32_t { CORNER_SHARP = 0, CORNER_INNER = 1, CORNER_PLAIN = 2 };
    enum StripFlags : int32_t { STRIP_FILL = 1, STRIP_OUTLINE = 2, STRIP_COLLISION = 4 };

    typedef TerrainCell MaterialInfo;
    typedef Tavrin::PositionTwoTextureColorVert TerrainVert;

    // Told of a cell about to be emptied and the material it held, so that
    // the decoration of the cell (algae, coal, a frozen particle) goes with it.
    typedef std::function<void(GridCell const& cell, int material)> CellClearedHook;

    explicit WorldTerrain(CellClearedHook cellCleared);
    ~WorldTerrain();

    // A grid of columns x rows empty cells of cellSize centred on the origin,
    // with its vis blocks; clear leaves no grid.
    void create(int columns, int rows, float cellSize);
    void clear();

    // The grid and its cells. Inline: the World's particle and body passes
    // call these per cell.
    bool hasGrid() const { return mGrid != nullptr; }
    Grid const* getGrid() const { return mGrid.get(); }
    Grid const* getVisBlockGrid() const { return mVisBlockGrid.get(); }
    Tavrin::AABB const& getBounds() const { return mBounds; }
    bool cellInGrid(int x, int y) const
    {
        return mGrid != nullptr && x >= 0 && y >= 0 && x < mGrid->getColumns() && y < mGrid->getRows();
    }
    MaterialInfo& infoAt(int x, int y) { return mMaterialGrid->at(x, y); }
    MaterialInfo const& infoAt(int x, int y) const { return mMaterialGrid->at(x, y); }
    int materialAt(int x, int y) const
    {
        if (!cellInGrid(x, y))
            return GC::MATERIAL_EMPTY;
        return mMaterialGrid->at(x, y).material;
    }
    // The cells by flat index, as a cell's nearestEdgeIndex names them.
    IndexGrid<MaterialInfo>& cellsByIndex() { return *mMaterialGrid; }
    int getMaterialForPosition(Tavrin::Vector2 const& pos) const;

    // Terrain change.
    void clearRedrawFlags();
    bool isVisBlockFlagged(int blockColumn, int blockRow) const;

    // Terrain geometry: the clean-up and edge masks of a block, and its
    // collision segments.
    int _getGridContourValue(GridCell const& c) const;
    static int _getEdgeTypeStraightAfterMe(int mask, MovementDirection direction);
    void calculateCollisionForGrid(GridCell const& block);
    void createCollisionForGrid(GridCell const& block);

    // Terrain meshes: fill and outline of materials 1 to 3 per vis block.
    void rebuildPolygonsForGrid();
    void createPolygonsForGrid(std::vector<int> const& materials);
    // The blocks flagged since the last frame.
    void createPolygonsForGrid();
    void createPolygonsForGrid(std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                               GridCell const& block, int material);
    // The vertices of a block's mesh at its last build; 0 when there is none.
    int getMeshVertexCount(GridCell const& block, int material, bool outline) const;

    // Graphics: the mesh buffers, the rock render texture and the terrain pass.
    void setupRenderTexture();
    // The buffers and the render texture made again, and the meshes rebuilt.
    void recreateGraphicsContext();
    // Renders the rock texture when it is stale; true when it did, which
    // leaves the projection the texture's.
    bool renderRockTextureIfDirty();
    void draw(Tavrin::Vector2 const& cameraPos, Tavrin::Vector2 const& cameraSize);
    void addMaterialTexture(Tavrin::SharedPtr<Tavrin::Texture> const& texture) { mMaterialTextures.push_back(texture); }
    void setUVScale(Tavrin::Vector2 const& scale) { mUVScale = scale; }
    Tavrin::Vector2 getUVScale() const { return mUVScale; }
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> const& getRockRTT() const { return mRockRTT; }

private:
    // The World empties cells, flags them for redraw, finds the nearest of a
    // material and makes and frees the mesh buffers itself.
    friend class World;

    // The nearest cell of the material within radius; cell itself when there is none.
    GridCell _getClosestGridCell(GridCell const& cell, int radius, int material) const;
    // Empties one cell and flags its block for a rebuild.
    void _clearCell(GridCell const& cell);
    // Flags the cell's vis block, and the neighbours it lies near, for the next rebuild.
    void _flagCellForRedraw(GridCell const& cell);
    void _initializeMaterialVBOs();
    void _cleanupVboVao();

    // One terrain mesh buffer of a vis block.
    struct VBOData {
        Tavrin::VertexArraysObject vertexArray;
        unsigned buffer = 0;
        int vertexCount = 0;
    };

    struct EdgeTypeInfo {
        int32_t forwardDir = 1;
        int32_t backwardDir = 1;
        int32_t turnFlags[2] = {0, 1};
        Tavrin::Vector2 startCorner;
        Tavrin::Vector2 endCorner;
        int32_t runTypes[2] = {-1, -1};
    };

    struct EdgeStripCell {
        GridCell cell;
        GridCell ownerCell;
        int32_t edgeType = 0;
        int32_t cornerState = CORNER_PLAIN;
        bool hasFirstPoint = false;
        bool hasSecondPoint = false;
        Tavrin::Vector2 firstPoint;
        Tavrin::Vector2 secondPoint;
    };

    // Same-region tests of the strip walker.
    struct ConsiderSameDefault {
        static bool same(int cellMaterial, int material) { return cellMaterial == material; }
    };
    struct ConsiderSameRockOutline {
        static bool same(int cellMaterial, int material)
        {
            return (cellMaterial == GC::MATERIAL_ROCK) == (material == GC::MATERIAL_ROCK);
        }
    };
    struct ConsiderSameAll {
        static bool same(int cellMaterial, int material)
        {
            return TerrainCell::isSolid(cellMaterial) == TerrainCell::isSolid(material);
        }
    };

    void _initLookupTables();
    // The cell next to c in one of the four edge directions.
    static GridCell _stepCell(GridCell c, int direction);

    // Terrain geometry.
    Tavrin::Vector2 _getEdgeStripCellPosition(EdgeStripCell const& entry, Tavrin::Vector2 const& half,
                                              MovementDirection direction) const;
    template <class Policy>
    void _walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                    EdgeTypeFlag layer, int flags, int window);
    template <class Policy>
    void _walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                    EdgeTypeFlag layer, std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts,
                    int flags, int window);
    // The cells of one strip as walked: size entries of the strip list from
    // begin on, wrapping; closed when the walk came back to its start.
    struct EdgeStrip {
        int begin = 0;
        int size = 0;
        bool closed = false;
    };
    template <class Policy>
    EdgeStrip _traceStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                          EdgeTypeFlag layer, int flags);
    EdgeStripCell& _stripCell(EdgeStrip const& strip, int i);
    // Inner and sharp corners over the first limit cells.
    void _markStripCorners(EdgeStrip const& strip, int limit, Tavrin::Vector2 const& half);
    // Each inner corner cut along the runs of cells before and after it, up to
    // the window; the cuts' triangles go to fillVerts when there is one.
    void _smoothInnerCorners(EdgeStrip const& strip, int limit, int window, Tavrin::Vector2 const& half, int material,
                             std::vector<TerrainVert>* fillVerts);
    int _innerRunAhead(EdgeStrip const& strip, int cur, int window);
    int _innerRunBehind(EdgeStrip const& strip, int cur, int window);
    // The strip's points into the point list (and its collision segments);
    // answers how many.
    int _stripPoints(EdgeStrip const& strip, int count, Tavrin::Vector2 const& half, int flags);
    template <class Policy>
    void _processSmoothingStrips(GridCell const& topLeft, GridCell const& bottomRight, int material, EdgeTypeFlag layer,
                                 std::vector<TerrainVert>& fillVerts, std::vector<TerrainVert>& outlineVerts, int flags,
                                 int window);
    void _calculateCollisionGrid(GridCell topLeft, GridCell bottomRight);
    void _calculateClosestEdgeCellsForVisBlock(GridCell const& block);
    void _resetCollisionForVisBlock(GridCell const& block);
    GridCell _getClosestGridCellFromColStatus(GridCell const& cell, int radius, int status) const;
    void _createPolyWithGridCells(int material, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                                  std::vector<TerrainVert>& fillVerts, GridCell const& topLeft,
                                  GridCell const& bottomRight);
    void _addSmoothingTriangle(Tavrin::SharedPtr<Tavrin::Texture> const& texture, std::vector<TerrainVert>& fillVerts,
                               Tavrin::Vector2 const& uvOrigin, Tavrin::Vector2 const& p0, Tavrin::Vector2 const& p1,
                               Tavrin::Vector2 const& p2, Tavrin::Color const& colour,
                               Tavrin::Vector2 const& rockUVOffset, int material);
    // Width and height of the largest rectangle of the material from start,
    // cells of column < limitX and row < limitY.
    void _findLargestQuadFromStartingGridCell(GridCell const& start, int material, int limitX, int limitY, int& width,
                                              int& height);
    bool _searchRightWithHeight(GridCell const& start, int material, int limitX, int& width, int height);
    bool _searchDownWithWidth(GridCell const& start, int material, int limitY, int width, int& height);
    // Marks count cells from (x, y) on, stepping (dx, dy), when all are of the
    // material and unmarked; else marks none.
    bool _claimCellLine(int x, int y, int dx, int dy, int count, int material);
    int _stepBack(int value) const { return value > 1 ? value - 2 : value; }
    void _clearCellForCleanup(int x, int y);
    void _widenTunnel(int x, int y, int direction, GridCell const& topLeft, GridCell const& bottomRight);
    void _writeSegment(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b, EdgeStripCell const& from,
                       EdgeStripCell const& to);

    // A cell is marked when it holds the current stamp, so that clearing
    // the marks of the whole level between two walks costs nothing.
    void _clearCellMarks();
    bool _cellMarked(int x, int y) const { return mCellMarks->at(x, y) == mCellMarkStamp; }
    void _markCell(int x, int y) { mCellMarks->at(x, y) = mCellMarkStamp; }

    // Terrain meshes.
    void _uploadMesh(std::map<int, VBOData>* entry, int material, std::vector<TerrainVert> const& verts, int capacity);
    void _rebuildPass(std::vector<int> const& materials, bool flaggedOnly);
    TerrainVert _terrainVert(Tavrin::Vector2 const& p, Tavrin::Vector2 const& origin, int material,
                             Tavrin::Texture const* fill, bool outline, Tavrin::Color const& colour,
                             Tavrin::Vector2 const& rockUVOffset) const;
    Tavrin::SharedPtr<Tavrin::Texture> _fillTexture(int material) const;
    void _appendOutline(std::vector<TerrainVert>& outlineVerts, int pointCount, int material);

    // Drawing.
    void _drawMeshes(int material, GridCell const& topLeft, GridCell const& bottomRight, bool outline);
    void _drawGridMaterialFill(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded);
    void _drawGridMaterialOutline(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded);
    // Puts both texture units back to plain modulation after a terrain pass.
    void _endMaterialPass(bool shaded);
    void _renderRockRTT();

    CellClearedHook mCellCleared;

    // The grid.
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<IndexGrid<MaterialInfo>> mMaterialGrid;
    std::unique_ptr<IndexGrid<int>> mCellMarks;
    int mCellMarkStamp = 1;
    std::unique_ptr<Grid> mVisBlockGrid;
    std::unique_ptr<IndexGrid<int>> mVisBlockRedraw;
    Tavrin::AABB mBounds;

    // The strip walker's tables and working lists.
    std::vector<EdgeStripCell> mEdgeStripCells;
    std::vector<Tavrin::Vector2> mEdgeStripPoints;
    int mEdgeStripCellCount = 0;
    std::set<int> mRemovableContours;
    std::vector<int> mContourBits;
    EdgeTypeInfo mEdgeTypeInfo[16];
    int mSmoothingWindow[7] = {0, 5, 1, 1, 1, 1, 2};

    // Meshes, their textures and the rock render texture.
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mFillVBOs;
    std::unique_ptr<IndexGrid<std::map<int, VBOData>>> mOutlineVBOs;
    std::vector<TerrainVert> mFillVerts;
    std::vector<TerrainVert> mEdgeVerts;
    bool mDynamicRockMeshes = false;
    float mOutlineWidth[4] = {0.0f, 0.9f, 0.85f, 0.85f};
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mOutlineTextures;
    Tavrin::Vector2 mRockUVOffsets[4];
    float mRockUVAngles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Tavrin::Color mMaterialColors[4];
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mMaterialTextures;
    Tavrin::Vector2 mUVScale;
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> mRockRTT;
    bool mRockRTTDirty = true;
};

} // namespace Varno
