// Shared ground of the World tests: level images and object files written to a
// temp content folder, a done-callback counter and small test objects.
#pragma once

#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "game/app/GameConstants.h"
#include "engine/particles/ParticleSet.h"
#include "game/objects/Floater.h"
#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"
#include "platform/PngWriter.h"
#include "support/LevelImage.h"
#include "support/TextureFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace WorldTests {

using Tavrin::Vector2;

struct DoneCounter {
    void onDone(void*) { ++count; }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<DoneCounter>>(
            new Tavrin::MemberCallback<DoneCounter>(this, &DoneCounter::onDone)));
    }
    int count = 0;
};

// A square object of side 2 at its position (scale 1, outline clockwise),
// telling what it was given.
class TestObject : public Varno::InteractiveObject {
public:
    TestObject(Vector2 const& position, bool interactive, std::vector<std::string>* deaths = nullptr,
               std::string const& tag = std::string())
        : InteractiveObject(position, 0.0f, Vector2(1.0f, 1.0f), true, interactive), mDeaths(deaths), mTag(tag)
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
    ~TestObject() override
    {
        if (mDeaths != nullptr)
            mDeaths->push_back(mTag);
    }
    void handleTouchDown(Vector2 const&) override { ++downs; }
    void handleTouchMoved(Vector2 const&, Vector2 const&) override { ++moves; }
    void handleTouchUp(Vector2 const&) override { ++ups; }
    bool handleLostTouch() override { return keepFinger; }
    void particleHasCollided(Varno::Fluids*, Varno::ParticleDescription const&, int, bool& remove) override
    {
        ++particles;
        remove = takesParticles;
    }
    // Not interactive, yet it owns the fingers that tap it.
    void makeTappableCollectible()
    {
        setObjectType(OT_COLLECTIBLE);
        setCollectibleState(COLLECTIBLE_STATE_TAPPABLE);
    }
    void setType(int32_t type) { setObjectType(type); }
    void notifyObjectDestroyed(Varno::InteractiveObject* object) override { destroyed.push_back(object); }
    void objectHasCollided(int, Varno::InteractiveObject* other) override { hitBy.push_back(other); }
    void applyVacuumForce(Tavrin::BaseParticle*) override { ++vacuumPulls; }
    void makeVacuum(int32_t shape, bool on) { setVacuum(shape, on); }
    void stopSounds() override { ++soundStops; }
    void moveAt(Vector2 const& velocity) { setVelocity(velocity); }
    void takeParticles()
    {
        setParticleCollision(true);
        takesParticles = true;
    }

    int downs = 0;
    int moves = 0;
    int ups = 0;
    int particles = 0;
    bool keepFinger = false;
    bool takesParticles = false;
    std::vector<Varno::InteractiveObject*> destroyed;
    std::vector<Varno::InteractiveObject*> hitBy;
    int vacuumPulls = 0;
    int soundStops = 0;

private:
    std::vector<std::string>* mDeaths;
    std::string mTag;
};

// A soft body of point masses; by default a square of side 2 at its position.
class TestSoftBody : public Varno::Floater {
public:
    explicit TestSoftBody(Vector2 const& position, float mass = 1.0f, int32_t type = OT_FLOATER)
        : TestSoftBody(position,
                       {position + Vector2(-1, -1), position + Vector2(1, -1), position + Vector2(1, 1),
                        position + Vector2(-1, 1)},
                       mass, type)
    {
    }
    // Any ring of world points, counter-clockwise.
    TestSoftBody(Vector2 const& position, std::vector<Vector2> const& points, float mass = 1.0f,
                 int32_t type = OT_FLOATER)
        : Floater(position, 0.0f, Vector2(0.8f, 0.8f))
    {
        setObjectType(type);
        // Outlines run clockwise: the ring is kept reversed from its first point.
        std::vector<Vector2> clockwise(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            clockwise[(points.size() - i) % points.size()] = points[i];
        makeBody(clockwise, mass);
    }
    // The point given i-th to the constructor.
    Tavrin::Particle& point(int i)
    {
        int const n = getBodySize();
        return *getBody()->getParticle((n - i) % n);
    }
    // The outline's corner of that point.
    Vector2 outlinePoint(int i) const
    {
        size_t const n = getShapes()[0].size();
        return getShapes()[0][(n - size_t(i)) % n];
    }
    // Every point takes this step (position minus old position).
    void setStep(Vector2 const& step)
    {
        for (int i = 0; i < getBodySize(); ++i)
            point(i).oldPos = point(i).pos - step;
    }
    void setSurface(float bounce, float friction)
    {
        setBounce(bounce);
        setFriction(friction);
    }
    bool shouldCollideWithInteractiveObject(Varno::InteractiveObject*) override { return collides; }
    void objectHasCollided(int, Varno::InteractiveObject* other) override { hitBy.push_back(other); }

    bool collides = true;
    std::vector<Varno::InteractiveObject*> hitBy;
};

// The factory row of a "Type": a test object of that object type, interactive.
inline Varno::World::ObjectCreator testObjectOfType(int32_t type)
{
    return [type](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        auto* object = new TestObject(position, true);
        object->setType(type);
        return static_cast<Varno::InteractiveObject*>(object);
    };
}

// An object of one kind (bomb, star seed, balloon, pipe, portal, spout,
// generator) that records what explosions ask of it and gives the level
// rules the answers a test sets. A portal is on once `need` particles of a
// fluid it accepts reached it.
class KindObject : public TestObject {
public:
    KindObject(int type, Vector2 const& position, std::string const& name = std::string())
        : TestObject(position, false)
    {
        setObjectType(type);
        setName(name);
        if (type == OT_PORTAL) {
            setOn(false);
            setParticleCollision(true);
        }
    }
    void setToExplode(bool chain) override { explodes.push_back(chain); }
    float getBlastRadius() override { return blastRadius; }
    void killMe() override
    {
        ++kills;
        setRemove(true);
    }
    void doPop(int reason) override { pops.push_back(reason); }
    void goScaleDown(float, float) override { ++scaleDowns; }
    Vector2 _interpPosition(float t) override { return t == 0.0f ? pipeStart : pipeEnd; }
    void explode(Vector2 const& point) override { bursts.push_back(point); }
    std::vector<int> getAcceptableFluids() override { return accepts; }
    int getFirstQueuedFluid() override { return queued; }
    bool isMouthBlocked() override { return mouthBlocked; }
    int nextFluidInQueue() override { return next; }
    bool isBroken() override { return broken; }
    int getKillHeat() override { return killHeat; }
    bool containsFluidType(int fluidType) override
    {
        return std::find(contents.begin(), contents.end(), fluidType) != contents.end();
    }
    int getStarType() override { return starType; }
    int getParticlesNeeded() override { return tellsNeed ? std::max(0, need - arrived) : 0; }
    bool passesParticlesOn() override { return passesOn; }
    void setExposed(int state) override { exposures.push_back(state); }
    void particleHasCollided(Varno::Fluids*, Varno::ParticleDescription const& particle, int, bool& remove) override
    {
        remove = std::find(accepts.begin(), accepts.end(), particle.fluidType) != accepts.end();
        if (remove && ++arrived >= need)
            setOn(true);
    }

    float blastRadius = 15.0f;
    Vector2 pipeStart;
    Vector2 pipeEnd;
    std::vector<int> accepts;
    int need = 1;
    int arrived = 0;
    // Whether the goal tells the rules what it still lacks (need - arrived).
    bool tellsNeed = false;
    bool passesOn = false;
    int queued = -1;
    bool mouthBlocked = false;
    int next = -1;
    bool broken = false;
    int killHeat = 0;
    std::vector<int> contents;
    int starType = 0;
    std::vector<bool> explodes;
    int kills = 0;
    std::vector<int> pops;
    int scaleDowns = 0;
    std::vector<Vector2> bursts;
    std::vector<int> exposures;
};

class WorldFixture : public TestSupport::TextureFixture {
protected:
    void TearDown() override
    {
        Varno::World::clearObjectTypes();
        TestSupport::TextureFixture::TearDown();
    }

    // One character per cell: . d r i a c s w v o h k (materials 0 to 11).
    void writeLevel(std::string const& name, std::vector<std::string> const& rows, std::string const& xml = "")
    {
        TestSupport::writeLevelImage(content, name, rows);
        if (!xml.empty())
            content.write(name + ".xml", xml);
    }

    // Rows of width w filled with one character.
    static std::vector<std::string> filled(int w, int h, char c) { return std::vector<std::string>(size_t(h), std::string(size_t(w), c)); }

    std::unique_ptr<Varno::World> load(std::string const& name, float cellSize = 0.8f, int minWidth = 90)
    {
        std::unique_ptr<Varno::World> world(new Varno::World(cellSize, minWidth));
        world->loadLevel("/" + name + ".png", done.callback());
        return world;
    }

    static int material(Varno::World const& world, int x, int y) { return world.getMaterialInfo(x, y)->material; }

    DoneCounter done;
};

} // namespace WorldTests
