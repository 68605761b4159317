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
#include "engine/core/Curve.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleSet.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/Grid.h"
#include "game/fluids/GridCell.h"
#include "game/objects/WorldReports.h"
#include "game/objects/WorldServices.h"
#include "game/world/EffectParticleSets.h"
#include "game/world/LoopingSoundTimer.h"
#include "game/world/TerrainCell.h"
#include "game/world/WorldObjects.h"
#include "game/world/WorldStats.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {
class ParticleSet;
class SpriteBatch;
template <int N>
class RibbonParticleSet;
class SkeletonActor;
} // namespace Tavrin

namespace Varno {

class AlgaeHider;
class Bomb;
class Floater;
class GameState;
class IcyHot;
class InteractiveObject;
class Spout;
class WaterBalloon;
class WorldTerrain;
class WorldTouches;

class World : public WorldServices,
              private WorldReports,
              private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    static constexpr int NUM_ALGAE_TEXTURES = 5;
    static constexpr int NUM_COAL_TEXTURES = 5;

    // The sound groups the World asks for when it is made.
    enum SoundGroup : int32_t {
        SG_DIG = 1,
        SG_SPOUT = 70,  // 70 + fluid type
        SG_SWITCH = 113,
        SG_FAN_BLOWING = 250,
        SG_FAN_SUCKING = 260,
        SG_VACUUM = 261,
        SG_LASER = 320, // 320 + ray type
    };
    static constexpr int NUM_SPOUT_SOUNDS = 3;
    static constexpr int NUM_FAN_SOUNDS = 2;
    static constexpr int NUM_LASER_SOUNDS = 2;

    // One cell of the terrain.
    typedef TerrainCell MaterialInfo;

    struct RegionInfo {
        GridCell tlCell;
        GridCell brCell;
        Tavrin::PropertyList properties;
    };

    // The World's lists that name objects it owns (WorldObjects::OL_...);
    // each forgets an object the moment the World deletes it.
    typedef WorldObjects::ObjectList ObjectList;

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

    // The object reports the World answers with effects, sounds and the rules;
    // the records' types are the reporting objects' own.
    static constexpr float SPOUT_PLAY_LENGTH = 0.3f;
    static constexpr float VACUUM_LIQUID_LENGTH = 0.25f;
    enum SpoutState : int32_t { SPOUT_PARTICLE_OUT = 1 };
    enum RayType : int32_t { RAY_COLD = 0, RAY_HOT = 1 };
    enum IcyHotState : int32_t { ICY_HOT_FROSTING = 1 };
    // What the screen's collectible callback receives.
    struct CollectibleCollectedRecord {
        std::string imageName;
        Tavrin::Vector2 position;
        Tavrin::Vector2 size;
        Tavrin::Color tint;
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

    // Bits of draw's flags.
    enum DrawFlags : int32_t { DRAW_TERRAIN = 1, DRAW_FLUIDS = 2, DRAW_OBJECTS = 4 };

    static constexpr int MAX_PARTICLES = 200;
    static constexpr int MAX_TOP_PARTICLES = 100;
    static constexpr int MAX_HAZE_PARTICLES = 15;
    static constexpr int MAX_FAN_PARTICLES = 100;
    static constexpr int NUM_PARTICLE_TEXTURES = 71;
    // The effects' timings.
    static constexpr float ALGAE_GROW_TIME = 0.5f;
    static constexpr float ALGAE_ROCKING_FACTOR = 0.75f;
    static constexpr float COAL_LERP_DURATION = 2.5f;
    static constexpr float SWITCH_ANIM_LENGTH = 1.0f;
    static constexpr int SWITCH_ANIM_STEPS = 3;
    static constexpr float FROST_GLINT_INTERVAL = 0.25f;
    // World units a fluid particle may stray above the particle ceiling (water,
    // ooze) or below the level (steam) before it is given up: a splash's arc
    // comes back from far less, a particle thrown farther stays out for many seconds.
    static constexpr float FLUID_STRAY_MARGIN = 24.0f;

    // Builds an object of one "Type" row (BuiltInObjectTypes.h holds the table).
    typedef std::function<InteractiveObject*(World& world, Tavrin::Vector2 const& position, float angle,
                                             Tavrin::Vector2 const& cellSize)>
        ObjectCreator;

    World(float cellSize, int minGridWidth);
    ~World() override;

    // Loading. done is invoked once, with a null parameter, when the chain ends.
    void loadLevel(std::string const& imageFile, std::string const& xmlFile, Tavrin::SharedPtr<Tavrin::Callback> done);
    void loadLevel(std::string const& imageFile, Tavrin::SharedPtr<Tavrin::Callback> done);
    static std::string const AUTOTRACK_PREFIX;
    static char const* const TRACK_FILE;
    static char const* const TRACK_FILE_SMOOTH;
    // A seed's load ending: the dirt round it cut as round a star seed, and the
    // terrain's meshes built again; params points at the object's pointer.
    void platinumSeedLoaded(void* params);
    std::string getWorldlocationTag() const;
    void setLevelRequirements(std::string& text);

    // Frame and touches.
    void handleTouchDown(int touchId, Tavrin::Vector2 const& pos);
    void handleTouchMoved(int touchId, Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos);
    void handleTouchUp(int touchId, Tavrin::Vector2 const& pos);
    void preUpdate(float dt);
    void update(float dt);
    void postUpdate(float dt);
    // One pass of the step's particles against the level's rectangle and the
    // terrain; the step runs it twice.
    void _resolveParticleCollisions();

    // The terrain: its grid of cells, their collision segments and meshes.
    // Its own operations are the tests' way to the walks and meshes.
    WorldTerrain& getTerrain() { return *mTerrain; }

    // Drawing; cameraPos and cameraSize in world units.
    void draw(Tavrin::SpriteBatch* batch, Tavrin::Vector2 cameraPos, Tavrin::Vector2 cameraSize, int flags);
    void recreateGraphicsContext();
    // The owning screen installs these after creating the World.
    void addMaterialTexture(Tavrin::SharedPtr<Tavrin::Texture> const& texture);
    void setBackgroundTextures(Tavrin::SharedPtr<Tavrin::Texture> const& backdrop,
                               Tavrin::SharedPtr<Tavrin::Texture> const& waterBackdrop)
    {
        mBackgroundTexture = backdrop;
        mWaterBackgroundTexture = waterBackdrop;
    }

    // Terrain change.
    // Empties one cell, its algae, coal or frozen particle with it, and flags its block.
    void clearCell(GridCell const& cell);
    // Removes the cells of the listed materials whose centres lie within radius
    // of the segment, with the effects of a dig when asked; the removed types
    // come back once each, in order of first removal.
    std::vector<GC::MaterialType> clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to,
                                                         float radius, std::vector<int> const& materials,
                                                         bool effects)
    {
        return _clearMaterialInCapsule(from, to, radius, materials, false, effects);
    }
    // The cells under the object's shape become material, only the empty ones
    // unless overwrite; the load stamps solid under objects that ask for it.
    void _fillMaterialGridUsingObjectShape(InteractiveObject* object, GC::MaterialType material, bool overwrite);
    // The tilt: the fluids' gravity direction.
    void setAccelerometer(Tavrin::Vector2 const& tilt);
    // "ACH_CONFIDENCE" for the pack's level that is done in one cut; once.
    void checkOneTimeAchievements();
    void setCollectibleCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mCollectibleCallback = callback; }
    // The flag a star seed's death sets; the in-game screen points it at its own.
    void setStarSeedDeathFlag(bool* flag) { mStarSeedDeathFlag = flag; }
    void setExplosionCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mExplosionCallback = callback; }

    void stopSounds();
    // The counts, clocks and filed sounds as they stand.
    WorldStats getStats() const;

    // Queries.
    bool hasLevel() const;
    Grid const* getGrid() const;
    MaterialInfo const* getMaterialInfo(int column, int row) const;
    Tavrin::AABB const& getBounds() const;
    Fluids* getFluids() override { return mFluids.get(); }
    std::vector<InteractiveObject*> const& getObjects() const override { return mRegistry.all(); }
    void addObject(InteractiveObject* object);
    // The level editor's edits of the object list, every other list kept in
    // step. deleteObject takes the object out of every list, tells every other
    // object that it is gone and deletes it; the moves put it first (drawn
    // first) or last. Each is false, doing nothing, for an object not listed.
    bool deleteObject(InteractiveObject* object);
    bool moveObjectToStart(InteractiveObject* object);
    bool moveObjectToEnd(InteractiveObject* object);
    // Enters an object the World holds in a list once (a pulse starts afresh);
    // the bonus balloon and vacuum are replaced.
    void listObject(ObjectList list, InteractiveObject* object);
    // The lists that name some of the objects: the portals, the bonus balloon
    // and vacuum, the spouts that feed goals, the star seeds, the cold
    // icicles, the lit bombs and the pressed switches.
    WorldObjects const& getObjectLists() const { return mRegistry; }
    float getCellSize() const override { return mCellSize; }
    std::map<GridCell, int> const& getFrozenParticleCells() const { return mFrozenParticleCells; }
    std::map<GridCell, AlgaeDot> const& getAlgaeDots() const { return mAlgaeDots; }
    std::map<GridCell, CoalDot> const& getCoalDots() const { return mCoalDots; }
    std::vector<RegionInfo> const& getRegions() const { return mRegions; }
    Tavrin::PropertyList const& getLevelProperties() const { return mLevelProperties; }
    bool isBonusLevel() const { return mBonusLevel; }
    void setShowTopEdge(bool show, float screenTopY)
    {
        mShowTopEdge = show;
        mScreenTopY = screenTopY;
    }
    GameState* getGameState() { return mGameState.get(); }
    // The level's character, kept by the character manager; null without one.
    Tavrin::SkeletonActor* getHero() const { return mHero; }
    static constexpr int HERO_ACTOR_ID = 1000;
    // The object layer after which the character is drawn; the in-game screen moves it.
    void setHeroLayer(int layer) { mHeroLayer = layer; }
    // What the level rules ask: fluids a touch spout, an unlimited open spout
    // or a converter can give, and the sources of cold and heat.
    bool hasTouchSpoutFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mTouchSpoutFluidTypes[fluidType]; }
    bool hasEndlessSpoutFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mEndlessSpoutFluidTypes[fluidType]; }
    bool hasConverterFluidType(int fluidType) const { return fluidType >= 0 && fluidType < 3 && mConverterFluidTypes[fluidType]; }
    int coolingElementCount();
    int heatingElementCount();
    // What a cooling or heating source without limit counts as.
    static constexpr int UNLIMITED_SOURCE = 999;
    // Set by the level editor on its own World before it loads a level.
    void setLevelEditorMode(bool editorMode) { mEditorMode = editorMode; }

private:
    // What the level's objects reach through WorldServices; tests take the same way.
    WorldReports* getReports() override { return this; }
    bool raycast(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float minDistance,
                 Tavrin::SharedPtr<Tavrin::Callback> filter, std::vector<GC::MaterialType>& ignoreMaterials,
                 RaycastResults& results) override;
    int getMaterialForPosition(Tavrin::Vector2 const& pos) const override;
    void goExplosion(Tavrin::Vector2 const& pos, float radius, float power, bool explodePipes, bool destroySpouts) override;
    int changePoolTemperature(ParticleDescription const& particle, TempChange change, float hScale,
                              bool strict) override;
    int changeMaterialPoolTemperature(GridCell const& cell, TempChange change) override;
    int explodePool(ParticleDescription const& particle, float hScale) override;
    // Touch spouts (Spout::ST_TOUCH) or endless open spouts (Spout::ST_OPEN).
    void rebuildSpoutSupplyFlags(int spoutType) override;
    bool isLevelEditorMode() const override;

    // Loading: the chain's steps, each started by the one before.
    // The palette index nearest to a pixel of the level image; alpha plays no part.
    static int _getMaterialForColor(Tavrin::Color const& c);
    void createGridFromFile(std::string const& imageFile);
    void createGridFromFileDataCallback(void* params);
    void loadLevelMetaFile();
    void loadLevelMetaFileCallback(void* params);
    void interactiveObjectLoaded(void* params);
    // An object on a motor path gets a pipe of its own as its visible track,
    // named "_autotrack" and a number that runs on from level to level.
    void trackObjectLoaded(void* params);
    void loadLevelPart2();
    void loadLevelDone();
    Tavrin::SharedPtr<Tavrin::Curve> const& getAlgaeGrowCurve() const { return mAlgaeGrowCurve; }
    // Where rising particles are given up: the level's top when its edge is
    // shown, else the screen's top when that is higher.
    float getParticleCeiling() const;
    void _setupObjectParents();

    // Frame and touches.
    int _getTouchOwnerForPos(Tavrin::Vector2 const& pos, void*& object);

    // Collisions.
    void _resolveObjectCollisions();
    void _handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object);
    void _handleFloaterVsFloaterCollision(Floater* a, Floater* b);

    // Drawing.
    // The entry of mParticleTextures that stands for an effect's texture
    // index; indices past the list get a stand-in, -1 for none.
    static int particleTextureIndex(int requested);
    void _drawGridSprites(Tavrin::SpriteBatch* batch);
    void _drawWaterBG(void* parameters);
    void _drawFluidRefractionColor(void*) {}
    void _drawFluidRefractionAlpha(void*) {}

    // Terrain change.
    void _addAlgaeDot(GridCell const& cell);
    void _findMaterialPool(GridCell const& cell, GC::MaterialType material, std::set<GridCell>& cells);
    // Removes the cells of the listed materials whose centres lie within radius
    // of the segment; the removed types come back once each, in order of first
    // removal. The fifth argument has no effect.
    std::vector<GC::MaterialType> _clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to,
                                                          float radius, std::vector<int> const& materials, bool,
                                                          bool effects);
    // The finger's stroke: the diggable materials at the touch radius.
    std::vector<GC::MaterialType> _clearMaterialInCapsule(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to);
    void _goExplosion(Tavrin::Vector2 const& pos, float radius, float power, Bomb* bomb,
                      bool explodePipes, bool destroySpouts);
    void _applyBombForce(Tavrin::Vector2 const& pos, float radius, float power);
    // The bomb's state record: {bomb, state, position, radius, power}.
    void _bombStateChangeCallback(Bomb::BombStateCallbackParameters const& record) override;
    // Pools of fluid and of ice. Each returns the size of the pool it found.
    template <class Policy>
    void _findFluidPool(ParticleDescription const& particle, float hScale, std::set<unsigned>& pool, Policy policy);
    template <class Policy>
    void _addParticleAndNeighbors(unsigned particle, float hScale, std::set<unsigned>& pool,
                                  Tavrin::FluidParticleSet* particleSet, Policy policy);
    int _killFluidPool(ParticleDescription const& particle, float hScale);
    void _convertPoolToFluidType(ParticleDescription const& particle, std::set<unsigned> const& pool, int fluidType);
    void _addParticlesOverPool(ParticleDescription const& particle, std::set<unsigned> const& pool, int textureMin,
                               int textureMax, float chance, PoolParticleMovement movement, float offset,
                               float lifeMin, float lifeMax, float omegaMin, float omegaMax, float sizeScaleMin,
                               float sizeScaleMax, float endScaleMin, float endScaleMax);
    void _setupFluidCollisions();
    void _fluidCollisionCallback_BlackOozeVsBlackOoze(FluidContacts const& contacts) override;
    void _fluidCollisionCallback_WaterVsBlackOoze(FluidContacts const& contacts) override;
    void _updateFluidTemperatures(float) {}
    // Tells a collectible how much of it the terrain still covers.
    void _collectibleIsRevealedCheck(InteractiveObject* object);
    // Object reports; each record lives only during the call.
    void _spoutStateChangeCallback(Spout::SpoutStateCallbackParameters const& record) override;
    void _switchStateChangeCallback(Switch::SwitchCallbackParameters const& record) override;
    void _starSeedStateChangeCallback(StarSeed::StarSeedStateCallbackParameters const& record) override;
    void _starSeedGoalCallback(StarSeed::StarSeedGoalCallbackParameters const& record) override;
    void _waterBalloonCallback(WaterBalloon::WaterBalloonCallbackParameters const& record) override;
    void _fanCallback(InteractiveObject::VacuumStateCallbackParameters const& record) override;
    void _fanParticleCallback(InteractiveObject::VacuumParticleCallbackParameters const& record) override;
    void _temperatureRayStateChangeCallback(TemperatureRay::StateChangeCallbackParameters const& record) override;
    void _icyHotStateChangeCallback(IcyHot::StateChangeCallbackParameters const& record) override;
    void _puffwickVacuumCallback(PuffwickVacuum::PuffwickVacuumCallbackParameters const& record) override;
    void _algaeHiderCallback(AlgaeHider::AlgaeCallbackParameters const&) override {}
    // Marker 0 of the character's animation chomps the first algae hider away with a puff.
    void _tolvarChompAnimationCallback(Tavrin::AnimationEventCallbackParameters const& event) override;
    void _collectibleCollected(Collectible::FoundRecord const& record) override;

    // Sounds. Each arrives with the group it was asked for and is filed under
    // that group's type, so a group that never arrives leaves only its own
    // entry empty.
    void _gotOtherSE(SoundArrival const& arrival) override;
    void _gotSpoutSE(SoundArrival const& arrival) override;
    void _gotFanSE(SoundArrival const& arrival) override;
    void _gotLaserSE(SoundArrival const& arrival) override;
    void _calcUVScaleFactor();

    // An object leaving: out of every list, and the touches it held dig.
    void _removeObjectReferences(InteractiveObject* object);

    // Loading.
    void _finishLoad();
    // Ends a load whose image gave no usable pixels: no level is held.
    void _failLoad();
    void _levelDoneLoadingCheck();
    // A texture of the level arriving: one pending load done.
    void _gotLightingTexture(std::string textureName);
    void _applyRegionVelocities();

    // The objects of the level's file.
    void _setupHero();
    void _addAutomaticTrack(InteractiveObject* object);
    // The World's part of a loaded object: room cut in the dirt around it,
    // the fluids it can give, its place in the World's lists.
    void _setupLoadedObject(InteractiveObject* object);
    void _addAlgaeHiderAlgaeDots(AlgaeHider* hider);
    // One "Connected..." key of an object, applied once every object of the file exists.
    struct PendingLink {
        InteractiveObject* from = nullptr;
        std::string key;    // "ConnectedSpout", "ConnectedObject", "ConnectedGenerator", "ConnectedDoor", "ConnectedConverter"
        std::string target; // the named object
        float probability = 1.0f; // "ConnectedSpoutProbability%i"
    };
    void _readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names, std::vector<PendingLink>& links);
    // The kinds of link in the order the factory applies them.
    enum LinkKind {
        LK_SPOUT = 0,
        LK_SWITCH = 1,
        LK_CONVERTER = 2,
        LK_BALLOON = 3,
        LK_FAN = 4,
        LK_GENERATOR = 5,
        LK_DOOR = 6,
        LK_OTHER = 7
    };
    static LinkKind _linkKind(PendingLink const& link);
    // Applies the links in turn, each to the object its target names.
    void _applyLinks(std::vector<PendingLink>::const_iterator first, std::vector<PendingLink>::const_iterator last,
                     std::map<std::string, InteractiveObject*> const& names);
    // Applies one link; false when the pair of classes takes no such link.
    bool _applyLink(PendingLink const& link, InteractiveObject* target);
    // After a spout-to-spout link: the spout that feeds a goal spout is kept
    // in the spouts' list and reports its particles to the rules.
    void _noteGoalFeeder(Spout* from, Spout* to);
    // Loads the doors every portal made, names them "PORTAL_DOOR_n" and takes them in.
    void _adoptPortalDoors(std::map<std::string, InteractiveObject*>& names);
    void _readRegion(_xmlNode* node);

    // Collisions and soft bodies.
    void _collisionForParticle(int fluidType, int index);
    // The soft body of a floater, temperature ball or water balloon; null for others.
    static Floater* _softBody(InteractiveObject* object);
    void _resolveSoftBodyAgainstTerrain(Floater* body);
    // One point mass against the terrain; true when it moved.
    bool _collideBodyPoint(Floater* body, Tavrin::Particle& point);
    void _setTemporaryAlgaeEdge(GridCell const& cell, InteractiveObject* object);

    // Terrain: a cleared cell's decoration goes with it.
    void _cellCleared(GridCell const& cell, int material);

    // Pools and temperature.
    // The splash and puff over a cell of melting ice that held a frozen particle.
    void _meltEffects(Tavrin::Vector2 const& centre);
    // Cold or hot temperature balls, rays and spouts, as the counts above take them.
    int _objectTemperatureSources(bool cold);

    // Drawing.
    void _drawBackdrop(Tavrin::SpriteBatch* batch, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                       Tavrin::Vector2 const& cameraPos, Tavrin::Vector2 const& cameraSize);

    // Load completion.
    void _loadEffects();

    // Sounds.
    void _requestSounds();
    // The looping sounds' timers and fades, once per step.
    void _updateSounds(float dt);
    // The arrival record's sound when it is of the group range's list; -1 else.
    static int _soundTypeOf(SoundArrival const& arrival, int firstGroup, int count, int step,
                            Tavrin::SharedPtr<Tavrin::SoundEffectInstance>& sound);

    // Object events.
    // One call in two, a drop at the spout a filling balloon hangs on.
    void _balloonSpoutDrop(WaterBalloon* balloon);

    // Effect particles: the crumbs and chips a dig throws, an explosion's
    // smoke, and the sets' steps with what the level's decorations feed them.
    void _emitDirtCrumb(Tavrin::Vector2 const& centre);
    void _emitRockChip(Tavrin::Vector2 const& centre, Tavrin::Vector2 const& from);
    void _emitSmokePuffs(Tavrin::Vector2 const& pos);
    void _updateEffectSets(float dt);
    void _updateDecorEffects(float dt);
    void _updateRibbons(Tavrin::RibbonParticleSet<10>* set, float dt, bool curling);
    void _updateIceGlints(float dt);
    // A switch's pulse ring, at the switch or an object it drives.
    void _emitSwitchPulse(Tavrin::Vector2 const& pos);

    // Terrain.
    std::unique_ptr<WorldTerrain> mTerrain;
    float mCellSize;
    int mMinGridWidth;
    float mBackgroundUVScale = 0.0f;
    Tavrin::SharedPtr<Tavrin::Texture> mBackgroundTexture;
    Tavrin::SharedPtr<Tavrin::Texture> mWaterBackgroundTexture;

    // Effects and the textures of particles and cell decorations.
    EffectParticleSets mEffects;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mParticleTextures;
    // The list the effect sets draw with: mParticleTextures and, past it, the
    // stand-ins for the indices the effects ask beyond it.
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mEffectTextures;
    float mFrostTimer = 0.0f;
    Tavrin::SharedPtr<Tavrin::Texture> mRibbonTexture;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mAlgaeTextures;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mCoalTextures;
    Tavrin::SharedPtr<Tavrin::Curve> mAlgaeGrowCurve;
    Tavrin::SharedPtr<Tavrin::Curve> mAlgaeRockingCurve;
    std::vector<Tavrin::Color> mCoalColors;

    // Cell decorations.
    std::map<GridCell, int> mFrozenParticleCells;
    int mCellsPerFrozenParticle = GC::CELLS_PER_FROZEN_PARTICLE;
    std::map<GridCell, AlgaeDot> mAlgaeDots;
    std::map<GridCell, CoalDot> mCoalDots;
    std::vector<int> mDiggableMaterials;

    // Fluids and objects.
    std::unique_ptr<Fluids> mFluids;
    WorldObjects mRegistry;
    std::unique_ptr<GameState> mGameState;
    Tavrin::SkeletonActor* mHero = nullptr;
    int mHeroLayer = 0;
    std::vector<ParticleDescription> mRemovedByObjects;

    // Touches.
    std::unique_ptr<WorldTouches> mTouches;
    bool mSingleCutReported = false;

    // Digging and explosions.
    Tavrin::SharedPtr<Tavrin::Callback> mExplosionCallback;

    // Sounds, one entry per type whether or not its sound has arrived.
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mDigSound;
    std::vector<Tavrin::SharedPtr<Tavrin::SoundEffectInstance>> mSpoutSounds;
    std::vector<LoopingSoundTimer> mSpoutSoundTimers;
    std::vector<Tavrin::SharedPtr<Tavrin::SoundEffectInstance>> mFanSounds;
    std::vector<LoopingSoundTimer> mFanTimers;
    std::vector<Tavrin::SharedPtr<Tavrin::SoundEffectInstance>> mLaserSounds;
    std::vector<LoopingSoundTimer> mLaserCounts;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mVacuumSound;
    LoopingSoundTimer mVacuumSoundTimer;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mSwitchSound;

    // Object events.
    Tavrin::SharedPtr<Tavrin::Callback> mCollectibleCallback;
    Tavrin::Vector2 mCollectBurstPos;
    int mCollectBurstCountdown = 0;
    bool* mStarSeedDeathFlag = nullptr;

    // The frame's clocks.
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
