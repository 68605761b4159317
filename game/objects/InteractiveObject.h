// One level object: a scene node with collision polygons, sprites by draw
// layer, a velocity with gravity and drag, a motor along a path or about a
// pin, a vacuum zone that pulls or blows fluid, timers and pumping sprites.
// The World creates, steps, touches, draws and deletes them; every kind of
// object derives from it, and plain ones are used as they are.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Node.h"
#include "game/app/GameConstants.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/ParticleDescription.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace Tavrin {
class SoundEffectInstance;
class Sprite;
class SpriteBatch;
struct BaseParticle;
} // namespace Tavrin

namespace Varno {

class Fluids;
class WorldServices;

class InteractiveObject : public Tavrin::Node {
public:
    // The numbers are those the level file's "Type" selects.
    enum ObjectType : int32_t {
        OT_ALGAE_HIDER = 0,
        OT_PLAIN = 1,
        OT_BOMB = 2,
        OT_COLLECTIBLE = 3,
        OT_DOOR = 4,
        OT_FAN = 5,
        OT_FLOATER = 6,
        OT_FLUID_CONVERTER = 7,
        OT_GENERATOR = 8,
        OT_ICY_HOT = 9,
        OT_PORTAL = 10,
        OT_SPOUT = 11,
        OT_STAR_SEED = 12,
        OT_SWITCH = 13,
        OT_TEMPERATURE_BALL = 14,
        OT_TEMPERATURE_RAY = 15,
        OT_WATER_BALLOON = 16,
        OT_MIRROR = 17,
        OT_MIRROR_STOPPER = 18,
        OT_GRATE = 19,
        OT_PIPE = 20,
        OT_PUFFWICK_VACUUM = 21,
    };

    enum DrawLayer : int32_t {
        DL_BACK = 0,
        DL_MIDDLE = 1,
        DL_FRONT = 2,
    };

    enum ConstraintMode : int32_t { CM_NONE = 0, CM_PATH = 1, CM_PIN = 2 };
    enum SwitchBehavior : int32_t { SB_NONE = 0, SB_PAUSE = 2, SB_REVERSE_DIRECTION = 3, SB_GRAVITY = 4 };
    enum MoveEase : int32_t { EASE_NONE = 0, EASE_IN = 1, EASE_OUT = 2, EASE_BOTH = 3 };

    // The object's own sound, and the one a motor makes stopping at a path's end.
    static constexpr int SOUND_GROUP_OBJECT = 110;
    static constexpr int SOUND_GROUP_MOTOR_STOP = 111;
    // A vacuum zone asked for by properties, built when the object completes.
    static constexpr int32_t VACUUM_REQUESTED = 999;
    // A collectible may be tapped in this state.
    static constexpr int32_t COLLECTIBLE_STATE_TAPPABLE = 2;

    struct SpriteInfo {
        Tavrin::Sprite* sprite = nullptr;
        bool loaded = false;
        DrawLayer layer = DL_BACK;
    };

    struct PumpInfo {
        Tavrin::Node* pivot = nullptr;
    };

    struct TimerSetting {
        bool on = false;
        float duration = 0.0f;
    };

    struct GotPropertyListCallbackParameters {
        std::string path;
        Tavrin::PropertyList properties;
    };

    // What the fan callbacks receive: the object, from-drain 1, and for the
    // state callback whether the vacuum went on.
    struct VacuumStateCallbackParameters {
        InteractiveObject* object = nullptr;
        int32_t fromDrain = 1;
        bool on = true;
    };
    struct VacuumParticleCallbackParameters {
        InteractiveObject* object = nullptr;
        int32_t fromDrain = 1;
    };

    // position, angle in radians, scale (the World passes its cell size).
    InteractiveObject(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale, bool active,
                      bool interactive);
    ~InteractiveObject() override;

    // Reads the definition file, applies its defaults and then properties;
    // done receives an InteractiveObject** once, when the object is complete.
    void init(std::string const& file, Tavrin::PropertyList const& properties, Tavrin::SharedPtr<Tavrin::Callback> done);

    virtual void setProperties(Tavrin::PropertyList const& list);
    virtual void update(float dt);
    virtual void drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth);
    virtual void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth);
    virtual void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove);
    virtual void objectHasCollided(int shape, InteractiveObject* other);
    virtual void handleTouchDown(Tavrin::Vector2 const& pos);
    virtual void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos);
    virtual void handleTouchUp(Tavrin::Vector2 const& pos);
    // True when the object keeps the finger that slid off it.
    virtual bool handleLostTouch();
    virtual float getTouchRadiusSlop();
    virtual bool shouldOccludeVacuums();
    virtual void notifyObjectDestroyed(InteractiveObject* object);
    virtual void _initFromXML(_xmlDoc* document, _xmlNode* root);
    virtual void _initFinished();
    virtual void _spriteHasLoaded(Tavrin::Sprite* sprite);
    // Rebuilds the world polygons and the box; without force only after a move.
    virtual void _updateGlobalShape(bool force);

    // Sprites. The object owns what it is given.
    void addSprite(Tavrin::Sprite* sprite, Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale,
                   bool foreground, DrawLayer layer);
    void removeAllSprites();
    // Frame size times world scale of background sprite index, else of
    // foreground sprite index; (0,0) for none or no animation.
    virtual Tavrin::Vector2 getSpriteWorldSizeAt(int index);
    // The foreground sprite at index, or null (logged once per object) outside the list.
    Tavrin::Sprite* getSpriteAt(int index);
    Tavrin::Sprite* getBackgroundSpriteAt(int index);
    size_t getSpriteCount() const { return mSprites.size(); }
    size_t getBackgroundSpriteCount() const { return mBackgroundSprites.size(); }
    DrawLayer getSpriteLayer(int index) const;
    size_t getPumpCount() const { return mPumps.size(); }
    size_t getBackgroundPumpCount() const { return mBackgroundPumps.size(); }
    Tavrin::Node* getPumpPivot(int index, bool background) const;
    virtual void stopSounds();

    // What explosions and the level rules ask of the kinds of object that
    // answer them (star seed, balloon, pipe, portal, spout, generator);
    // any other object gives the neutral answer and ignores the request.
    virtual void doPop(int reason);
    virtual void goScaleDown(float duration, float factor);
    // A pipe's path point at t (0 start, 1 end) in its own space; a burst at a world point.
    virtual Tavrin::Vector2 _interpPosition(float t);
    virtual void explode(Tavrin::Vector2 const& point);
    // A portal: the fluid types its goal machines accept (a generator: its own),
    // the fluid beyond their need.
    virtual std::vector<int> getAcceptableFluids();
    virtual int getOverflow();
    // A portal: the particles its goal machines still need; 0 when it asks no more.
    virtual int getParticlesNeeded();
    // A spout that forwards to other spouts, a generator that lets its particles
    // out again: what reaches one goal through it may reach another as well.
    virtual bool passesParticlesOn();
    // A spout: the fluid type at the front of its queue (-1 when empty), its mouth.
    virtual int getFirstQueuedFluid();
    virtual bool isMouthBlocked();
    // A generator's next queued fluid (-1 when none), killed flag and kill temperature (0, 1, -1).
    virtual int nextFluidInQueue();
    virtual bool isBroken();
    virtual int getKillHeat();
    // A water balloon's contents.
    virtual bool containsFluidType(int fluidType);

    // Geometry.
    void addShape(std::vector<Tavrin::Vector2> const& polygon);
    // The shape editor changes a local polygon in place and then calls
    // updateShapes; null outside the list.
    std::vector<Tavrin::Vector2>* getEditableLocalShape(int index);
    // Drops a local polygon with its world one; the vacuum zone's index
    // follows, and is -1 once the zone itself is dropped.
    void removeShape(int index);
    void updateShapes();
    static void _transformVertices(std::vector<Tavrin::Vector2> const& local, Tavrin::Vector2 const& position,
                                   float angle, Tavrin::Vector2 const& scale, std::vector<Tavrin::Vector2>& out);
    bool shapeContains(Tavrin::Vector2 const& p, int shape) const;
    virtual bool contains(Tavrin::Vector2 const& p, int& shape);
    static float getClosestPointOnEdge(Tavrin::Vector2 const& p, std::vector<Tavrin::Vector2> const& polygon, int edge,
                                       Tavrin::Vector2& point, Tavrin::Vector2& normal, float& t);
    static float getClosestPointOnEdgeSquared(Tavrin::Vector2 const& p, std::vector<Tavrin::Vector2> const& polygon,
                                              int edge, Tavrin::Vector2& point, Tavrin::Vector2& normal, float& t);
    virtual float getClosestPointOnEdge(Tavrin::Vector2 const& p, int shape, int edge, Tavrin::Vector2& point,
                                        Tavrin::Vector2& normal, float& t);
    virtual float getClosestPointOnShape(Tavrin::Vector2 const& p, int shape, Tavrin::Vector2& point,
                                         Tavrin::Vector2& normal, int& edge, float& t);
    float getClosestPointOnShape(Tavrin::Vector2 const& p, int shape, Tavrin::Vector2& point, Tavrin::Vector2& normal,
                                 int& edge);
    float getClosestPointOnShape(Tavrin::Vector2 const& p, int shape, Tavrin::Vector2& point, Tavrin::Vector2& normal);
    // Nearest edge over every polygon; 1000 with (0,0) outputs without polygons.
    virtual float getClosestPoint(Tavrin::Vector2 const& p, Tavrin::Vector2& point, Tavrin::Vector2& normal);
    virtual bool rayIntersect(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float& distance,
                              Tavrin::Vector2& hit, Tavrin::Vector2& normal, bool skipVacuumShape);

    // Motors and constraints.
    void setMotorOn(bool on);
    void constrainToPath(std::vector<Tavrin::Vector2> const& points);
    void constrainRotation(Tavrin::Vector2 const& pin, float minAngle, float maxAngle);
    virtual bool getMotorPath(std::vector<Tavrin::Vector2>& points, bool& closed);
    void setPositionAngle(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    // Puts the object back on its path or within its pin's turn; the level
    // editor calls it after moving or turning an object by hand.
    void _applyConstraints();
    static int strToMoveEase(std::string const& text);

    // Vacuum and the default particle response.
    virtual void applyVacuumForce(Tavrin::BaseParticle* particle);
    void _handleCollision(Fluids* fluids, ParticleDescription const& particle, int shape);
    void vacuumRaycastFilterCallback(void* record);

    // Drawing aids for the editor and debugging.
    void debugDrawShape(int index, Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width,
                        Tavrin::Vector2 const& offset);
    void debugDrawShapes(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width);
    void debugDrawConstraints(Tavrin::SpriteBatch* batch, float width);
    void debugDrawAABB(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float thickness);

    // The editor's read of a definition file's defaults: callback receives a
    // GotPropertyListCallbackParameters (an empty list when the file is unusable).
    static void getDefaultProperties(std::string const& path, Tavrin::SharedPtr<Tavrin::Callback> callback);
    static void _gotDefaultProperties(void* parameters);

    // Callback targets.
    void _initFileLoaded(void* parameters);
    void _spriteLoaded(void* parameters);
    void _gotSE(void* parameters);

    // What the World and the level rules read.
    int32_t getObjectType() const { return mObjectType; }
    std::string const& getParentName() const { return mParentName; }
    std::string const& getFilename() const { return mDefinitionFile; }
    float getGravityScale() const { return mGravityScale; }
    bool getClearMaterialGrid() const { return mClearMaterialGrid; }
    Tavrin::PropertyList const& getProperties() const { return mProperties; }
    WorldServices* getWorld() const { return mWorld; }
    void setWorld(WorldServices* world) { mWorld = world; }
    bool getRemove() const { return mDeleteMe; }
    void setRemove(bool remove) { mDeleteMe = remove; }
    bool isOn() const { return mActive; }
    void setOn(bool on) { mActive = on; }
    bool isInteractive() const { return mInteractive; }
    bool isDraggable() const { return mDraggable; }
    bool isDragging() const { return mDragging; }
    bool wantsParticleCollisions() const { return mFluidsCollide; }
    bool popsBalloons() const { return mPopsBalloons; }
    bool getPulse() const { return mPulse; }
    bool isMute() const { return mMute; }
    bool ignoreInEditorObjectSelect() const { return mIgnoreInEditorObjectSelect; }
    bool isComplete() const { return mComplete; }
    Tavrin::AABB const& getWorldAABB() const { return mAABB; }
    Tavrin::Vector2 getVelocity() const { return mVelocity; }
    void setVelocity(Tavrin::Vector2 const& velocity) { mVelocity = velocity; }
    float getAngularVelocity() const { return mAngularVelocity; }
    float getVelDamping() const { return mVelDamping; }
    float getOmegaDamping() const { return mOmegaDamping; }
    float getMaxDragVelocity() const { return mMaxDragVelocity; }
    Tavrin::Vector2 getGravityDirection() const { return mGravityDirection; }
    int32_t getVacuumShapeIndex() const { return mVacuumShapeIndex; }
    bool isVacuumOn() const { return mVacuumOn; }
    bool vacuumBlows() const { return mVacuumBlows; }
    float getVacuumMaxDistance() const { return mVacuumMaxDistance; }
    float getVacuumForce() const { return mVacuumForce; }
    float getVacuumMaxForce() const { return mVacuumMaxForce; }
    float getVacuumMinAngle() const { return mVacuumMinAngle; }
    float getVacuumMaxAngle() const { return mVacuumMaxAngle; }
    float getVacuumBaseAngle() const { return mVacuumBaseAngle; }
    float getVacuumFriction() const { return mVacuumFriction; }
    int32_t getVacuumRayCount() const { return mVacuumRayCount; }
    int32_t getVacuumCenterCount() const { return mVacuumCenterCount; }
    int32_t getVacuumOcclusionCountdown() const { return mVacuumOcclusionCountdown; }
    float getVacuumSwitchTime() const { return mVacuumSwitchTime; }
    int32_t getConstraintMode() const { return mConstraintMode; }
    // The level editor frees an object to be moved and turned by hand.
    void setConstraintMode(int32_t mode) { mConstraintMode = mode; }
    std::vector<Tavrin::Vector2> const& getPath() const { return mPath; }
    bool isPathClosed() const { return mPathIsClosed; }
    float getPinAngle() const { return mPinAngle; }
    float getPinMinAngle() const { return mPinMinAngle; }
    float getPinMaxAngle() const { return mPinMaxAngle; }
    Tavrin::Vector2 getPinPoint() const { return mPinPoint; }
    int32_t getMotorOnCount() const { return mMotorOnCount; }
    bool isMotorRunning() const { return mMotorRunning; }
    int32_t getMotorCommand() const { return mMotorCommand; }
    std::vector<float> const& getMotorMoveSpeeds() const { return mMotorMoveSpeeds; }
    std::vector<float> const& getMotorWaitTimes() const { return mMotorWaitTimes; }
    std::vector<float> const& getMotorTurnSpeeds() const { return mMotorTurnSpeeds; }
    std::vector<float> const& getMotorWaitTurns() const { return mMotorWaitTurns; }
    bool isMotorPingPong() const { return mMotorPingPong; }
    int32_t getSwitchBehavior() const { return mSwitchBehavior; }
    float getRotationSpeed() const { return mRotationSpeed; }
    float getRotationDirection() const { return mRotationDirection; }
    float getMaxRelativeAngle() const { return mMaxRelativeAngle; }
    float getBaseAngle() const { return mBaseAngle; }
    int32_t getGearIndex() const { return mGearIndex; }
    std::vector<TimerSetting> const& getTimers() const { return mTimers; }
    int32_t getTimerIndex() const { return mTimerIndex; }
    // The current timer step's on value; true without timers.
    bool isTimerOn() const;
    std::set<int> const& getTouchSprites() const { return mTouchSprites; }
    Tavrin::Vector2 getCellSize() const { return mCellSize; }
    // World polygons, in order, the vacuum zone among them.
    std::vector<std::vector<Tavrin::Vector2>> const& getShapes() const { return mGlobalShapes; }
    std::vector<std::vector<Tavrin::Vector2>> const& getLocalShapes() const { return mShapes; }
    int32_t getCollectibleState() const { return mCollectibleState; }
    // The World's fan callbacks, told when properties switch the vacuum on and
    // every update while it is on.
    void setFanCallbacks(Tavrin::SharedPtr<Tavrin::Callback> const& state,
                         Tavrin::SharedPtr<Tavrin::Callback> const& particle);
    Tavrin::SharedPtr<Tavrin::Callback> const& getFanStateCallback() const { return mVacuumStateCallback; }
    Tavrin::SharedPtr<Tavrin::Callback> const& getFanParticleCallback() const { return mVacuumParticleCallback; }
    float getMotorSpeed() const { return mRotationSpeed; }

protected:
    // Replaces the local polygons; the world ones follow.
    void setLocalShapes(std::vector<std::vector<Tavrin::Vector2>> const& shapes);
    void setObjectType(int32_t type) { mObjectType = type; }
    // Drops one key from the properties the object keeps (the editor saves them).
    void removeStoredProperty(std::string const& key) { mProperties.removeValueForKey(key); }
    void setStoredProperty(std::string const& key, Tavrin::Property const& value) { mProperties.setValueForKey(key, value); }
    void setInteractive(bool interactive) { mInteractive = interactive; }
    void setParticleCollision(bool wanted) { mFluidsCollide = wanted; }
    void setPopsBalloons(bool pops) { mPopsBalloons = pops; }
    void setGravityScale(float scale) { mGravityScale = scale; }
    void setCollectibleState(int32_t state) { mCollectibleState = state; }
    void setVacuum(int32_t shape, bool on)
    {
        mVacuumShapeIndex = shape;
        mVacuumOn = on;
    }
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& getSound() const { return mSound; }
    // A fan starts its blades as if its vacuum had switched this long ago.
    void setVacuumSwitchTime(float seconds) { mVacuumSwitchTime = seconds; }
    // A soft body writes its first world polygon and the box from its point masses.
    std::vector<Tavrin::Vector2>& _globalShape(size_t index) { return mGlobalShapes[index]; }
    Tavrin::AABB& _worldAABB() { return mAABB; }

    void _updateMotor(float dt);
    void _applyCommand(int command, bool wait);
    void _goNextMotorCommand();
    void _inferMotorPosition();
    void _buildVaccuum();
    void _updateVacuum();
    void _updateSpriteTransforms();

private:
    void _complete();
    void _releaseLoad();
    void _readShapes(_xmlNode* node);
    void _readSprites(_xmlNode* node);
    void _applyPumps(Tavrin::PropertyList const& list);
    void _drawWind(Tavrin::SpriteBatch* batch);
    bool _soundPlaying() const;
    void _playTouchSprites(char const* animation);
    void _logBadSpriteIndex(int index, size_t size);

    // Where the object comes from, and its loading until it completes.
    std::string mDefinitionFile;
    std::string mParentName;
    WorldServices* mWorld = nullptr;
    Tavrin::PropertyList mProperties;
    // The level's properties, applied after the definition file's defaults.
    Tavrin::PropertyList mLevelProperties;
    int32_t mObjectType = OT_PLAIN;
    bool mDeleteMe = false;
    bool mAwaitingFile = false;
    int32_t mPendingLoads = 0;
    bool mComplete = false;
    Tavrin::SharedPtr<Tavrin::Callback> mInitFinishedCallback;
    static std::map<std::string, Tavrin::SharedPtr<Tavrin::Callback>> mPropertiesCallbacks;

    // What the properties switch on and off.
    bool mInteractive = false;
    bool mActive = true;
    bool mIgnoreInEditorObjectSelect = false;
    bool mClearMaterialGrid = false;
    bool mFluidsCollide = true;
    bool mPopsBalloons = false;
    bool mPulse = true;
    int32_t mCollectibleState = 0;

    // Dragging by touch, and the sprites a touch plays.
    bool mDraggable = false;
    Tavrin::Vector2 mGrabOffset;
    Tavrin::Vector2 mDragTarget;
    bool mDragging = false;
    bool mDragMoved = false;
    float mMaxDragVelocity;
    std::set<int> mTouchSprites;

    // Free movement: velocity, gravity and damping.
    Tavrin::Vector2 mVelocity;
    float mAngularVelocity = 0.0f;
    Tavrin::Vector2 mLastPosition;
    float mGravityScale = 0.0f;
    Tavrin::Vector2 mGravityDirection{0.0f, -1.0f};
    float mVelDamping = 0.99f;
    float mOmegaDamping = 0.99f;

    // Polygons in the object's own space and in the world, their box, and the cell size it was made at.
    std::vector<std::vector<Tavrin::Vector2>> mShapes;
    std::vector<std::vector<Tavrin::Vector2>> mGlobalShapes;
    Tavrin::AABB mAABB;
    Tavrin::Vector2 mCellSize;

    // Sprites by list, and the pivots that pump them.
    std::vector<SpriteInfo> mBackgroundSprites;
    std::vector<SpriteInfo> mSprites;
    std::vector<PumpInfo> mPumps;
    std::vector<PumpInfo> mBackgroundPumps;
    bool mBadSpriteIndexLogged = false;

    // The motor: the switches holding it, its path commands, its turning.
    int32_t mMotorOnCount = 0;
    bool mMotorRunning = false;
    bool mMotorPingPong = false;
    bool mMotorWaiting = false;
    int32_t mMotorCommand = -1;
    std::vector<float> mMotorMoveSpeeds;
    std::vector<float> mMotorWaitTimes;
    std::vector<float> mMotorTurnSpeeds;
    std::vector<float> mMotorWaitTurns;
    float mMotorProgress = 0.0f;
    float mMotorProgressRate = 1.0f;
    Tavrin::Vector2 mMotorFrom;
    Tavrin::Vector2 mMotorTo;
    float mMotorAngleFrom = 0.0f;
    float mMotorAngleTo = 0.0f;
    int32_t mMotorDirection = 1;
    int32_t mGearIndex = -1;
    float mRotationSpeed = 0.0f;
    float mRotationDirection = 1.0f;
    float mBaseAngle = 0.0f;
    float mMaxRelativeAngle = 0.0f;
    int32_t mSwitchBehavior = SB_NONE;

    // The path or the pin that holds the object.
    int32_t mConstraintMode = CM_NONE;
    std::vector<Tavrin::Vector2> mPath;
    bool mPathIsClosed = false;
    Tavrin::Vector2 mPinPoint;
    Tavrin::Vector2 mPinOffset;
    float mPinBaseAngle = 0.0f;
    float mPinAngle = 0.0f;
    float mPinMinAngle = 0.0f;
    float mPinMaxAngle = 0.0f;

    // The vacuum zone, its rays and the World's fan callbacks.
    int32_t mVacuumShapeIndex = -1;
    float mVacuumMinAngle = -45.0f;
    float mVacuumMaxAngle = 45.0f;
    float mVacuumMaxDistance = 8.0f;
    float mVacuumForce = 20.0f;
    float mVacuumMaxForce = 50.0f;
    float mVacuumBaseAngle = 0.0f;
    bool mVacuumOn = false;
    bool mVacuumBlows = false;
    Tavrin::Vector2 mVacuumCenterOffsetA;
    Tavrin::Vector2 mVacuumCenterOffsetB;
    float mVacuumFriction = 0.005f;
    float mVacuumRaycastOffset = 0.0f;
    int32_t mVacuumOcclusionCountdown = 0;
    int32_t mVacuumRayCount = 0;
    int32_t mVacuumCenterCount = 0;
    float mVacuumSwitchTime = 0.0f;
    Tavrin::SharedPtr<Tavrin::Callback> mVacuumStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mVacuumParticleCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mRaycastFilter;
    std::vector<GC::MaterialType> mVacuumIgnoredMaterials;

    // The wind drawn over the vacuum zone.
    std::vector<Tavrin::Vector2> mWindVertices;
    std::vector<Tavrin::Vector2> mWindTexCoords;
    std::vector<Tavrin::Color> mWindColors;
    float mWindScrollTime = 0.0f;
    float mWindSpeedMin = 0.8f;
    float mWindSpeedMax = 2.0f;
    float mWindTextureScaleU = 0.0325f;
    float mWindTextureScaleV = 0.0325f;

    // Timer steps that switch the object on and off.
    std::vector<TimerSetting> mTimers;
    int32_t mTimerIndex = 0;
    float mTimerElapsed = 0.0f;

    // The object's own sound.
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mSound;
    bool mMute = false;
};

} // namespace Varno
