// One level object as the World sees it: where it stands, its shapes in world
// space, what it takes (particles, fingers) and the neutral answers the kinds
// of object replace. The World creates, steps, touches and deletes them.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Callback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Node.h"
#include "game/fluids/ParticleDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin {
class SpriteBatch;
struct Particle;
} // namespace Tavrin

namespace Varno {

class Fluids;
class World;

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

    // A collectible may be tapped in this state.
    static constexpr int32_t COLLECTIBLE_STATE_TAPPABLE = 2;

    // The plain level object; the kinds of object pass their own flags.
    InteractiveObject(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& cellSize, bool on,
                      bool interactive);
    ~InteractiveObject() override;

    // Reads the definition file and the properties; done receives an
    // InteractiveObject** once the object has finished loading. The plain
    // object keeps the properties and reports at once.
    virtual void init(std::string const& file, Tavrin::PropertyList const& properties,
                      Tavrin::SharedPtr<Tavrin::Callback> done);

    virtual void update(float dt);
    virtual void drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float alpha);
    virtual void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float alpha);
    virtual void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove);
    virtual void objectHasCollided(int shape, InteractiveObject* other);
    virtual void handleTouchDown(Tavrin::Vector2 const& pos);
    virtual void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos);
    virtual void handleTouchUp(Tavrin::Vector2 const& pos);
    // True when the object keeps the finger that slid off it.
    virtual bool handleLostTouch();
    virtual float getTouchRadiusSlop();
    virtual void notifyObjectDestroyed(InteractiveObject* object);
    // Rebuilds the world shapes and the bounding box from the local shapes.
    virtual void _updateGlobalShape(bool force);

    // Whether a shape (a closed outline) holds the point, and which.
    virtual bool contains(Tavrin::Vector2 const& p, int& shape);
    // Nearest point of all outlines; false (outputs untouched) without shapes.
    virtual bool getClosestPoint(Tavrin::Vector2 const& p, Tavrin::Vector2& point, Tavrin::Vector2& normal);
    // Distance to the outline of one shape, with the outward unit normal, the
    // segment and the fraction along it; a large distance for no such shape.
    virtual float getClosestPointOnShape(Tavrin::Vector2 const& p, int shape, Tavrin::Vector2& point,
                                         Tavrin::Vector2& normal, int& segment, float& fraction);
    virtual float getClosestPointOnEdge(Tavrin::Vector2 const& p, int shape, int edge, Tavrin::Vector2& point,
                                        Tavrin::Vector2& normal, float& fraction);
    virtual bool rayIntersect(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float& distance,
                              Tavrin::Vector2& hit, Tavrin::Vector2& normal, bool flag);
    virtual Tavrin::Vector2 getSpriteWorldSizeAt(int index);
    virtual void applyVacuumForce(Tavrin::Particle* particle);
    virtual bool getMotorPath(std::vector<Tavrin::Vector2>& points, bool& closed);
    virtual void stopSounds();

    // What explosions and the level rules ask of the kinds of object that
    // answer them (bomb, star seed, balloon, pipe, portal, spout, generator);
    // any other object gives the neutral answer and ignores the request.
    virtual void setToExplode(bool chain);
    // A bomb's "BlastRadius".
    virtual float getBlastRadius();
    virtual void killMe();
    virtual void doPop(int reason);
    virtual void goScaleDown(float scale, float time);
    // A pipe's path point at t (0 start, 1 end) in its own space; a burst at a world point.
    virtual Tavrin::Vector2 _interpPosition(float t);
    virtual void explode(Tavrin::Vector2 const& point);
    // A portal: the fluid types its goal machines accept, the fluid beyond their need.
    virtual std::vector<int> getAcceptableFluids();
    virtual int getOverflow();
    // A spout: the fluid type at the front of its queue (-1 when empty), its mouth.
    virtual int getFirstQueuedFluid();
    virtual bool isMouthBlocked();
    // A generator's next queued fluid (-1 when none), killed flag and kill temperature (0, 1, -1).
    virtual int nextFluidInQueue();
    virtual bool isBroken();
    virtual int getKillHeat();
    // A water balloon's contents.
    virtual bool containsFluidType(int fluidType);
    // A star seed's type (0 normal, 1 mega, 2 baby, 3 teleport).
    virtual int getStarType();
    // A collectible: 0 covered, 1 partly, 2 uncovered by the terrain.
    virtual void setExposed(int state);

    int32_t getObjectType() const { return mObjectType; }
    std::string const& getParentName() const { return mParentName; }
    std::string const& getFilename() const { return mFilename; }
    float getGravityScale() const { return mGravityScale; }
    bool getClearMaterialGrid() const { return mClearMaterialGrid; }
    Tavrin::PropertyList const& getProperties() const { return mProperties; }
    World* getWorld() const { return mWorld; }
    void setWorld(World* world) { mWorld = world; }
    bool getRemove() const { return mRemove; }
    void setRemove(bool remove) { mRemove = remove; }
    bool isOn() const { return mOn; }
    void setOn(bool on) { mOn = on; }
    bool isInteractive() const { return mInteractive; }
    bool wantsParticleCollisions() const { return mParticleCollision; }
    bool popsBalloons() const { return mPopsBalloons; }
    Tavrin::AABB const& getWorldAABB() const { return mWorldAABB; }
    Tavrin::Vector2 getVelocity() const { return mVelocity; }
    int32_t getVacuumShapeIndex() const { return mVacuumShapeIndex; }
    bool isVacuumOn() const { return mVacuumOn; }
    float getMotorSpeed() const { return mMotorSpeed; }
    int32_t getCollectibleState() const { return mCollectibleState; }
    Tavrin::Vector2 getCellSize() const { return mCellSize; }
    // World outlines, in order, each closed.
    std::vector<std::vector<Tavrin::Vector2>> const& getShapes() const { return mGlobalShapes; }
    void setFanCallbacks(Tavrin::SharedPtr<Tavrin::Callback> const& state,
                         Tavrin::SharedPtr<Tavrin::Callback> const& particle);
    Tavrin::SharedPtr<Tavrin::Callback> const& getFanStateCallback() const { return mFanStateCallback; }
    Tavrin::SharedPtr<Tavrin::Callback> const& getFanParticleCallback() const { return mFanParticleCallback; }

protected:
    // Outlines in the object's own space; the world shapes follow them.
    void setLocalShapes(std::vector<std::vector<Tavrin::Vector2>> const& shapes);
    void setObjectType(int32_t type) { mObjectType = type; }
    void setInteractive(bool interactive) { mInteractive = interactive; }
    void setParticleCollision(bool wanted) { mParticleCollision = wanted; }
    void setPopsBalloons(bool pops) { mPopsBalloons = pops; }
    void setVelocity(Tavrin::Vector2 const& velocity) { mVelocity = velocity; }
    void setVacuum(int32_t shape, bool on)
    {
        mVacuumShapeIndex = shape;
        mVacuumOn = on;
    }
    void setMotorSpeed(float speed) { mMotorSpeed = speed; }
    void setCollectibleState(int32_t state) { mCollectibleState = state; }
    // Reads "Parent", "GravityScale" and "ClearMaterialGrid" and keeps the list.
    void readBaseProperties(std::string const& file, Tavrin::PropertyList const& properties);
    void reportLoaded(Tavrin::SharedPtr<Tavrin::Callback> const& done);

private:
    int32_t mObjectType = OT_PLAIN;
    std::string mParentName;
    std::string mFilename;
    float mGravityScale = 1.0f;
    bool mClearMaterialGrid = false;
    Tavrin::PropertyList mProperties;
    World* mWorld = nullptr;
    bool mRemove = false;
    bool mOn = true;
    bool mInteractive = false;
    bool mParticleCollision = false;
    bool mPopsBalloons = false;
    Tavrin::AABB mWorldAABB;
    Tavrin::Vector2 mVelocity;
    std::vector<std::vector<Tavrin::Vector2>> mLocalShapes;
    std::vector<std::vector<Tavrin::Vector2>> mGlobalShapes;
    int32_t mVacuumShapeIndex = -1;
    bool mVacuumOn = false;
    float mMotorSpeed = 0.0f;
    int32_t mCollectibleState = 0;
    Tavrin::Vector2 mCellSize;
    Tavrin::SharedPtr<Tavrin::Callback> mFanStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mFanParticleCallback;
};

} // namespace Varno
