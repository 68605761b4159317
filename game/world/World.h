// One level while it is loaded and played: the material grid with its
// collision data, the particle fluid, the level objects, the touch queue and
// the fixed steps in which particles meet terrain and objects.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/Grid.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/IndexGrid.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/WorldServices.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct _xmlNode;

namespace Varno {

class GameState;

class World : public WorldServices, private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    static constexpr int NUM_ALGAE_TEXTURES = 5;
    static constexpr int NUM_COAL_TEXTURES = 5;
    static constexpr int EDGE_STRIP_CAPACITY = 1 << (2 * GC::VIS_BLOCK_SHIFT_SIZE);

    enum CollisionStatus : uint8_t { COLLISION_NONE = 0, COLLISION_EDGE = 1, COLLISION_SOLID = 2 };
    enum EdgeBits : int32_t { EDGE_UP = 1, EDGE_RIGHT = 2, EDGE_DOWN = 4, EDGE_LEFT = 8 };
    enum EdgeTypeFlag : int32_t { EDGE_LAYER_MATERIAL = 0, EDGE_LAYER_ROCK_OUTLINE = 1, EDGE_LAYER_COLLISION = 2 };
    enum MovementDirection : int32_t { MOVE_FORWARD = 0, MOVE_BACKWARD = 1 };
    enum CornerState : int32_t { CORNER_SHARP = 0, CORNER_INNER = 1, CORNER_PLAIN = 2 };
    enum StripFlags : int32_t { STRIP_FILL = 1, STRIP_OUTLINE = 2, STRIP_COLLISION = 4 };
    enum TouchType : int32_t { TOUCH_DOWN = 0, TOUCH_MOVED = 1, TOUCH_UP = 2 };
    enum TouchOwnerType : int32_t { OWNER_DIG = 0, OWNER_OBJECT = 1 };

    struct MaterialInfo {
        Tavrin::Vector2 segmentStart;
        Tavrin::Vector2 segmentEnd;
        int32_t nearestEdgeIndex = 0;
        uint8_t segmentMaterial = 0;
        uint8_t material = 0;
        uint8_t algaeCount = 0;
        uint8_t collision = COLLISION_NONE;
        uint8_t edgeTypes[3] = {0, 0, 0};
    };

    struct TouchEvent {
        int32_t type = TOUCH_DOWN;
        int32_t touchId = 0;
        Tavrin::Vector2 pos;
        Tavrin::Vector2 prevPos;
    };

    struct TouchOwner {
        int32_t type = OWNER_DIG;
        InteractiveObject* object = nullptr;
    };

    struct RegionInfo {
        GridCell tlCell;
        GridCell brCell;
        Tavrin::PropertyList properties;
    };

    struct AlgaeDot {
        Tavrin::Vector2 pos;
        int32_t textureIndex = 0;
        float baseAngle = 0.0f;
        float angle = 0.0f;
        Tavrin::Vector2 fullSize;
        Tavrin::Vector2 size;
        float time = 0.0f;
        float rockRate = 0.0f;
    };

    struct CoalDot {
        Tavrin::Vector2 pos;
        int32_t textureIndex = 0;
        float angle = 0.0f;
        Tavrin::Vector2 size;
        Tavrin::Color color;
        float time = 0.0f;
        bool rising = true;
        bool glow = false;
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
        static bool same(int cellMaterial, int material) { return isSolid(cellMaterial) == isSolid(material); }
    };

    // Builds an object of one "Type" row; the objects fill the table.
    typedef std::function<InteractiveObject*(World& world, Tavrin::Vector2 const& position, float angle,
                                             Tavrin::Vector2 const& cellSize)>
        ObjectCreator;
    static void registerObjectType(std::string const& lowerCaseType, ObjectCreator creator);
    static void clearObjectTypes();

    World(float cellSize, int minGridWidth);
    ~World() override;

    // Loading. done is invoked once, with a null parameter, when the chain ends.
    void loadLevel(std::string const& imageFile, std::string const& xmlFile, Tavrin::SharedPtr<Tavrin::Callback> done);
    void loadLevel(std::string const& imageFile, Tavrin::SharedPtr<Tavrin::Callback> done);
    void createGridFromFile(std::string const& imageFile);
    void createGridFromFileDataCallback(void* params);
    static int _getMaterialForColor(Tavrin::Color const& c);
    void loadLevelMetaFile();
    void loadLevelMetaFileCallback(void* params);
    void interactiveObjectLoaded(void* params);
    void loadLevelPart2();
    std::string getWorldlocationTag() const;
    void setLevelRequirements(std::string& text);
    void _setupObjectParents();

    // Frame and touches.
    void handleTouchDown(int touchId, Tavrin::Vector2 const& pos);
    void handleTouchMoved(int touchId, Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos);
    void handleTouchUp(int touchId, Tavrin::Vector2 const& pos);
    void preUpdate(float dt);
    void update(float dt);
    void postUpdate(float dt);
    int _getTouchOwnerForPos(Tavrin::Vector2 const& pos, void*& object);

    // Collisions.
    void _resolveParticleCollisions();
    void _resolveObjectCollisions();
    bool raycast(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float minDistance,
                 Tavrin::SharedPtr<Tavrin::Callback> filter, std::vector<GC::MaterialType>& ignoreMaterials,
                 RaycastResults& results) override;

    // Terrain geometry.
    int _getGridContourValue(GridCell const& c) const;
    static int _getEdgeTypeStraightAfterMe(int mask, MovementDirection direction);
    Tavrin::Vector2 _getEdgeStripCellPosition(EdgeStripCell const& entry, Tavrin::Vector2 const& half,
                                              MovementDirection direction) const;
    template <class Policy>
    void _walkStrip(GridCell const& start, GridCell const& topLeft, GridCell const& bottomRight, int material,
                    EdgeTypeFlag layer, int flags, int window);
    void calculateCollisionForGrid(GridCell const& block);
    void _calculateCollisionGrid(GridCell topLeft, GridCell bottomRight);
    void createCollisionForGrid(GridCell const& block);
    void _calculateClosestEdgeCellsForVisBlock(GridCell const& block);
    void _resetCollisionForVisBlock(GridCell const& block);
    GridCell _getClosestGridCellFromColStatus(GridCell const& cell, int radius, int status) const;
    GridCell _getClosestGridCell(GridCell const& cell, int radius, int material) const;
    int getMaterialForPosition(Tavrin::Vector2 const& pos) const override;
    void _flagCellForRedraw(GridCell const& cell);
    // The collision half of the rebuild pass: every block, or the flagged ones.
    void rebuildCollision(bool flaggedOnly);

    // Terrain change.
    void _clearCell(GridCell const& cell);
    void _addAlgaeDot(GridCell const& cell);
    // Stands in for the dig until digging lands: records the capsule and
    // reports the materials it would remove (dirt cells under the capsule's ends).
    void _clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to,
                                 std::set<int>& removedMaterials);

    // Queries.
    bool hasLevel() const { return mGrid != nullptr; }
    Grid const* getGrid() const { return mGrid.get(); }
    MaterialInfo const* getMaterialInfo(int column, int row) const;
    Tavrin::AABB const& getBounds() const { return mBounds; }
    Fluids* getFluids() { return mFluids.get(); }
    std::vector<InteractiveObject*> const& getObjects() const { return mObjects; }
    void addObject(InteractiveObject* object);
    int getMinGridWidth() const { return mMinGridWidth; }
    float getCellSize() const override { return mCellSize; }
    Tavrin::Vector2 getUVScale() const { return mUVScale; }
    float getBackgroundUVScale() const { return mBackgroundUVScale; }
    Grid const* getVisBlockGrid() const { return mVisBlockGrid.get(); }
    std::map<GridCell, int> const& getFrozenParticleCells() const { return mFrozenParticleCells; }
    std::map<GridCell, AlgaeDot> const& getAlgaeDots() const { return mAlgaeDots; }
    std::map<GridCell, CoalDot> const& getCoalDots() const { return mCoalDots; }
    std::vector<RegionInfo> const& getRegions() const { return mRegions; }
    Tavrin::PropertyList const& getLevelProperties() const { return mLevelProperties; }
    bool isBonusLevel() const { return mBonusLevel; }
    float getSideExitTime() const { return mSideExitTime; }
    int getCutCount() const { return mCutCount; }
    size_t getTouchQueueLength() const { return mTouchQueue.size(); }
    int getPendingLoads() const { return mPendingLoads; }
    std::vector<std::pair<Tavrin::Vector2, Tavrin::Vector2>> const& getDigCapsules() const { return mDigCapsules; }
    void setShowTopEdge(bool show, float screenTopY)
    {
        mShowTopEdge = show;
        mScreenTopY = screenTopY;
    }
    void _calcUVScaleFactor();
    GameState* getGameState() { return mGameState.get(); }
    bool isLevelEditorMode() const override;

    static bool isSolid(int material)
    {
        return material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK || material == GC::MATERIAL_ICE ||
               material == GC::MATERIAL_COAL || material == GC::MATERIAL_SOLID;
    }

private:
    void _initLookupTables();
    void _deleteObjects();
    void _finishLoad();
    // Ends a load whose image gave no usable pixels: no level is held.
    void _failLoad();
    void _levelDoneLoadingCheck();
    void _collisionForParticle(int fluidType, int index);
    int _stepBack(int value) const { return value > 1 ? value - 2 : value; }
    bool _cellInGrid(int x, int y) const;
    MaterialInfo& _info(int x, int y) { return mMaterialGrid->at(x, y); }
    int _materialAt(int x, int y) const;
    void _clearCellForCleanup(int x, int y);
    void _widenTunnel(int x, int y, int direction, GridCell const& topLeft, GridCell const& bottomRight);
    void _writeSegment(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b, EdgeStripCell const& from,
                       EdgeStripCell const& to);
    void _cutBookkeeping(TouchEvent const& event, std::set<int> const& removed, bool idTest);
    void _readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names,
                     std::vector<std::pair<InteractiveObject*, std::string>>& links);
    void _readRegion(_xmlNode* node);
    void _removeObjectReferences(InteractiveObject* object);
    void _applyRegionVelocities();

    // Terrain.
    std::unique_ptr<Grid> mGrid;
    float mCellSize;
    int mMinGridWidth;
    std::unique_ptr<IndexGrid<MaterialInfo>> mMaterialGrid;
    std::unique_ptr<IndexGrid<int>> mCellMarks;
    std::unique_ptr<Grid> mVisBlockGrid;
    std::unique_ptr<IndexGrid<int>> mVisBlockRedraw;
    std::vector<EdgeStripCell> mEdgeStripCells;
    std::vector<Tavrin::Vector2> mEdgeStripPoints;
    int mEdgeStripCellCount = 0;
    std::set<int> mRemovableContours;
    std::vector<int> mContourBits;
    EdgeTypeInfo mEdgeTypeInfo[16];
    int mSmoothingWindow[7] = {0, 5, 1, 1, 1, 1, 2};
    Tavrin::AABB mBounds;
    Tavrin::Vector2 mUVScale;
    float mBackgroundUVScale = 0.0f;

    // Cell decorations.
    std::map<GridCell, int> mFrozenParticleCells;
    int mCellsPerFrozenParticle = GC::CELLS_PER_FROZEN_PARTICLE;
    std::map<GridCell, AlgaeDot> mAlgaeDots;
    std::map<GridCell, CoalDot> mCoalDots;
    std::vector<int> mDiggableMaterials;

    // Fluids and objects.
    std::unique_ptr<Fluids> mFluids;
    std::vector<InteractiveObject*> mObjects;
    std::unique_ptr<GameState> mGameState;
    std::vector<ParticleDescription> mRemovedByObjects;

    // Touches.
    std::vector<TouchEvent> mTouchQueue;
    std::map<int, TouchOwner> mTouchOwners;
    int mFirstDigTouchId = -1;
    bool mTouchDug = false;
    int mCutCount = 0;
    std::vector<std::pair<Tavrin::Vector2, Tavrin::Vector2>> mDigCapsules;

    float mLastDt = 0.0f;
    float mSideExitTime = 0.0f;
    float mLevelTime = 0.0f;

    // Level data.
    std::string mLevelImageFile;
    std::string mLevelXMLFile;
    Tavrin::SharedPtr<Tavrin::Callback> mLevelLoadedCallback;
    int mPendingLoads = 0;
    bool mLoadFinished = false;
    bool mPart2Done = false;
    bool mGridArrived = false;
    Tavrin::PropertyList mLevelProperties;
    bool mBonusLevel = false;
    std::vector<RegionInfo> mRegions;
    std::string mGoalPreset;
    std::string mRequirements;
    bool mPoisonStars = false;
    bool mEditorMode = false;
    bool mConverterFluidTypes[3] = {false, false, false};
    bool mTouchSpoutFluidTypes[3] = {false, false, false};
    bool mEndlessSpoutFluidTypes[3] = {false, false, false};
    bool mShowTopEdge = false;
    float mScreenTopY = 0.0f;
};

} // namespace Varno
