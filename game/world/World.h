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
#include "engine/particles/ParticleSet.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/Grid.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/IndexGrid.h"
#include "game/objects/InteractiveObject.h"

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

class World : private Tavrin::Utilities::noncopyable_::noncopyable {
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

    struct RaycastResults {
        InteractiveObject* object = nullptr;
        int32_t material = GC::MATERIAL_EMPTY;
        GridCell cell;
        Tavrin::Vector2 hitPoint;
        Tavrin::Vector2 normal;
        float distance = 0.0f;
    };

    // What a raycast filter receives; it sets ignore to skip the object.
    struct RaycastFilterParameters {
        InteractiveObject* object = nullptr;
        bool ignore = false;
    };

    // Heat and cold on whole pools of fluid.
    enum TempChange : int32_t { TEMP_HEAT = 0, TEMP_COOL = 1, TEMP_NEUTRALISE = 2 };
    // How the effect particles over a pool start moving: turned outward
    // directions are -60 (clockwise) and +60 degrees.
    enum PoolParticleMovement : int32_t {
        PPM_RANDOM = 0,
        PPM_OUTWARD = 1,
        PPM_INWARD = 2,
        PPM_OUTWARD_CLOCKWISE = 3,
        PPM_OUTWARD_ANTICLOCKWISE = 4,
        PPM_OWN_MOTION = 5,
    };
    // Which further particles a pool search takes in; the first always joins.
    struct ConsiderPoolAny {
        static bool consider(float) { return true; }
    };
    struct ConsiderPoolBoiling {
        static bool consider(float temperature) { return temperature >= GC::TEMP_THRESHOLD; }
    };
    struct ConsiderPoolFreezing {
        static bool consider(float temperature) { return temperature <= -GC::TEMP_THRESHOLD; }
    };

    // A bomb's state report; the bomb sends it when its fuse lights and when it goes off.
    enum BombState : int32_t { BOMB_FUSE_LIT = 2, BOMB_EXPLODE = 3 };
    struct BombStateRecord {
        InteractiveObject* bomb = nullptr;
        int32_t state = 0;
        Tavrin::Vector2 position;
        float radius = 0.0f;
        float power = 0.0f;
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
    ~World();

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
                 RaycastResults& results);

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
    int getMaterialForPosition(Tavrin::Vector2 const& pos) const;
    void _flagCellForRedraw(GridCell const& cell);
    // The collision half of the rebuild pass: every block, or the flagged ones.
    void rebuildCollision(bool flaggedOnly);

    // Terrain change.
    void _clearCell(GridCell const& cell);
    void _addAlgaeDot(GridCell const& cell);
    // Removes the cells of the listed materials whose centres lie within radius
    // of the segment; the removed types come back once each, in order of first
    // removal. The fifth argument has no effect.
    std::vector<GC::MaterialType> _clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to,
                                                          float radius, std::vector<int> const& materials, bool,
                                                          bool effects);
    // The finger's stroke: the diggable materials at the touch radius.
    std::vector<GC::MaterialType> _clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to);
    void goExplosion(Tavrin::Vector2 const& pos, float radius, float power, bool explodePipes, bool destroySpouts);
    void _goExplosion(Tavrin::Vector2 const& pos, float radius, float power, InteractiveObject* bomb,
                      bool explodePipes, bool destroySpouts);
    void _applyBombForce(Tavrin::Vector2 const& pos, float radius, float power);
    void _fillMaterialGridUsingObjectShape(InteractiveObject* object, GC::MaterialType material, bool overwrite);
    void _findMaterialPool(GridCell const& cell, GC::MaterialType material, std::set<GridCell>& cells);
    // The bomb's state record: {bomb, state, position, radius, power}.
    void _bombStateChangeCallback(void* record);
    // Pools of fluid and of ice. Each returns the size of the pool it found.
    template <class Policy>
    void _findFluidPool(ParticleDescription const& particle, float hScale, std::set<unsigned>& pool, Policy policy);
    template <class Policy>
    void _addParticleAndNeighbors(unsigned particle, float hScale, std::set<unsigned>& pool,
                                  Tavrin::FluidParticleSet* particleSet, Policy policy);
    int changePoolTemperature(ParticleDescription const& particle, TempChange change, float hScale, bool strict);
    int changeMaterialPoolTemperature(GridCell const& cell, TempChange change);
    int _killFluidPool(ParticleDescription const& particle, float hScale);
    int explodePool(ParticleDescription const& particle, float hScale);
    void _convertPoolToFluidType(ParticleDescription const& particle, std::set<unsigned> const& pool, int fluidType);
    void _addParticlesOverPool(ParticleDescription const& particle, std::set<unsigned> const& pool, int textureMin,
                               int textureMax, float chance, PoolParticleMovement movement, float offset,
                               float lifeMin, float lifeMax, float omegaMin, float omegaMax, float sizeScaleMin,
                               float sizeScaleMax, float endScaleMin, float endScaleMax);
    void _setupFluidCollisions();
    // Each receives the step's std::vector<Fluids::FluidCollisionRecord>.
    void _fluidCollisionCallback_BlackOozeVsBlackOoze(void* record);
    void _fluidCollisionCallback_WaterVsBlackOoze(void* record);
    void _updateFluidTemperatures(float) {}
    // Tells a collectible how much of it the terrain still covers.
    void _collectibleIsRevealedCheck(InteractiveObject* object);
    // A sound of group 1 becomes the dig loop.
    void _gotOtherSE(void* record);
    void setExplosionCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mExplosionCallback = callback; }

    // Queries.
    bool hasLevel() const { return mGrid != nullptr; }
    Grid const* getGrid() const { return mGrid.get(); }
    MaterialInfo const* getMaterialInfo(int column, int row) const;
    Tavrin::AABB const& getBounds() const { return mBounds; }
    Fluids* getFluids() { return mFluids.get(); }
    std::vector<InteractiveObject*> const& getObjects() const { return mObjects; }
    void addObject(InteractiveObject* object);
    int getMinGridWidth() const { return mMinGridWidth; }
    float getCellSize() const { return mCellSize; }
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
    std::vector<InteractiveObject*> const& getLitBombs() const { return mLitBombs; }
    void setShowTopEdge(bool show, float screenTopY)
    {
        mShowTopEdge = show;
        mScreenTopY = screenTopY;
    }
    void _calcUVScaleFactor();
    GameState* getGameState() { return mGameState.get(); }
    // What the level rules ask: fluids a touch spout, an unlimited open spout
    // or a converter can give, and the sources of cold and heat.
    bool hasTouchSpoutFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mTouchSpoutFluidTypes[fluidType]; }
    bool hasEndlessSpoutFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mEndlessSpoutFluidTypes[fluidType]; }
    bool hasConverterFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mConverterFluidTypes[fluidType]; }
    int coolingElementCount();
    int heatingElementCount();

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
    void _cutBookkeeping(TouchEvent const& event, std::vector<GC::MaterialType> const& removed, bool idTest);
    void _readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names,
                     std::vector<std::pair<InteractiveObject*, std::string>>& links);
    void _readRegion(_xmlNode* node);
    void _removeObjectReferences(InteractiveObject* object);
    // The splash and puff over a cell of melting ice that held a frozen particle.
    void _meltEffects(Tavrin::Vector2 const& centre);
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

    // Digging and explosions.
    // Effect particles in front of the terrain; none until the level's effect sets are made.
    std::unique_ptr<Tavrin::ParticleSet> mParticles;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mDigSound;
    Tavrin::SharedPtr<Tavrin::Callback> mExplosionCallback;
    std::vector<InteractiveObject*> mLitBombs;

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
