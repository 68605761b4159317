// Shared ground of the World tests: level images and object files written to a
// temp content folder, a done-callback counter and small test objects.
#pragma once

#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "game/app/GameConstants.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleSet.h"
#include "game/objects/Bomb.h"
#include "game/objects/Floater.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/BuiltInObjectTypes.h"
#include "game/world/World.h"
#include "platform/PngWriter.h"
#include "support/LevelImage.h"
#include "support/LevelPlaying.h"
#include "support/SpriteFrames.h"
#include "support/StarSeedReports.h"
#include "support/TextureFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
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
    // Polygons around its position in place of its square, a vacuum zone among them.
    void setOutlines(std::vector<std::vector<Vector2>> const& shapes) { setLocalShapes(shapes); }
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
// Its step leaves the point masses alone, so only the World moves them.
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
        // Outlines run clockwise: the ring is kept reversed from its first point,
        // in the body's own space (scale 0.8).
        std::vector<Vector2> clockwise(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            clockwise[(points.size() - i) % points.size()] = (points[i] - position) * (1.0f / 0.8f);
        setLocalShapes({clockwise});
        Tavrin::PropertyList list;
        list.setValueForKey("PointMass", Tavrin::Property(std::to_string(mass)));
        setProperties(list);
        _initFinished();
        _updateGlobalShape(false);
    }
    void update(float dt) override { InteractiveObject::update(dt); }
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
        Tavrin::PropertyList list;
        list.setValueForKey("CollisionElasticityWorld", Tavrin::Property(std::to_string(bounce)));
        list.setValueForKey("CollisionFrictionWorld", Tavrin::Property(std::to_string(friction)));
        setProperties(list);
    }
    bool shouldCollideWithInteractiveObject(Varno::InteractiveObject*) override { return collides; }
    void objectHasCollided(int, Varno::InteractiveObject* other) override { hitBy.push_back(other); }

    bool collides = true;
    std::vector<Varno::InteractiveObject*> hitBy;
};

// A real water balloon without a definition file: a square skin of side 2
// at its position, filled in the test.
class TestBalloon : public Varno::WaterBalloon {
public:
    explicit TestBalloon(Vector2 const& position) : WaterBalloon(position, 0.0f, Vector2(1.0f, 1.0f))
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
        _initFinished();
    }
    void fill(std::vector<GC::FluidType> const& contents)
    {
        for (GC::FluidType fluid : contents)
            addFluidParticles(fluid, 1);
    }
};

// The World as its objects reach it: the services and, through them, the reports.
inline Varno::WorldServices& services(Varno::World& world) { return world; }

// The factory row of a "Type": a test object of that object type, interactive.
inline Varno::World::ObjectCreator testObjectOfType(int32_t type)
{
    return [type](Varno::World&, Vector2 const& position, float, Vector2 const&) {
        auto* object = new TestObject(position, true);
        object->setType(type);
        return static_cast<Varno::InteractiveObject*>(object);
    };
}

// An object of one kind (balloon, pipe, portal, spout,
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
    int getParticlesNeeded() override { return tellsNeed ? std::max(0, need - arrived) : 0; }
    bool passesParticlesOn() override { return passesOn; }
    void particleHasCollided(Varno::Fluids*, Varno::ParticleDescription const& particle, int, bool& remove) override
    {
        remove = std::find(accepts.begin(), accepts.end(), particle.fluidType) != accepts.end();
        if (remove && ++arrived >= need)
            setOn(true);
    }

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
    std::vector<int> pops;
    int scaleDowns = 0;
    std::vector<Vector2> bursts;
};

// A real star seed in the world, completed with only the given properties
// (no definition file: no sprites, no shape).
inline Varno::StarSeed* addStarSeed(Varno::World& world, Vector2 const& at,
                                    Tavrin::PropertyList const& properties = Tavrin::PropertyList())
{
    auto* seed = new Varno::StarSeed(at, 0.0f, Vector2(1.0f, 1.0f));
    seed->init("", properties, Tavrin::SharedPtr<Tavrin::Callback>());
    world.addObject(seed);
    return seed;
}

// A real bomb in the world, reporting to it as the level loader has it
// report, completed with only the given properties; its sprite flashes and
// explodes once each for a tenth of a second. Without a shape unless given.
inline Varno::Bomb* addBomb(Varno::World& world, Vector2 const& at,
                            Tavrin::PropertyList const& properties = Tavrin::PropertyList())
{
    auto* bomb = new Varno::Bomb(at, 0.0f, Vector2(1.0f, 1.0f));
    auto* sprite = new Tavrin::Sprite("bomb", Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_IDLE", 1, 10.0f, Tavrin::SpriteAnimation::PM_LOOP));
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_FLASH", 1, 10.0f, Tavrin::SpriteAnimation::PM_ONCE));
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_EXPLODE", 1, 10.0f, Tavrin::SpriteAnimation::PM_ONCE));
    bomb->addSprite(sprite, Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, Varno::InteractiveObject::DL_BACK);
    bomb->setStateChangeCallback(Varno::reportTo(services(world).getReports(), &Varno::WorldReports::_bombStateChangeCallback));
    bomb->init("", properties, Tavrin::SharedPtr<Tavrin::Callback>());
    world.addObject(bomb);
    return bomb;
}

// The current animation of a bomb's sprite, empty without one.
inline std::string bombAnimation(Varno::Bomb& bomb)
{
    Tavrin::Sprite* sprite = bomb.getSpriteCount() > 0 ? bomb.getSpriteAt(0) : nullptr;
    return sprite != nullptr && !sprite->getCurrentAnimation().isNull() ? sprite->getCurrentAnimation()->getName()
                                                                         : std::string();
}

// A real temperature ray in the world as the factory makes it, reporting to
// the World, without a definition file (no sprites, no shape): its muzzle at
// its position, aimed at angleDegrees; the properties add or replace keys.
inline Varno::TemperatureRay* addTemperatureRay(Varno::World& world, Vector2 const& at, float angleDegrees,
                                                char const* temperature,
                                                Tavrin::PropertyList properties = Tavrin::PropertyList())
{
    auto* ray = new Varno::TemperatureRay(at, 0.0f, Vector2(1.0f, 1.0f), world.getFluids());
    ray->setStateCallback(Varno::reportTo(services(world).getReports(), &Varno::WorldReports::_temperatureRayStateChangeCallback));
    Tavrin::PropertyList list;
    list.setValueForKey("TemperatureType", Tavrin::Property(std::string(temperature)));
    list.setValueForKey("RayAngle", Tavrin::Property(angleDegrees));
    list.setValueForKey("RayStartOffset", Tavrin::Property(Vector2(0.0f, 0.0f)));
    for (auto const& entry : properties)
        list.setValueForKey(entry.first, entry.second);
    world.addObject(ray);
    ray->init("", list, Tavrin::SharedPtr<Tavrin::Callback>());
    return ray;
}

// An object line of a level file: a spout at a grid cell (column, row from
// the top) with the square outline writeSpoutOutline gives it, and its properties.
inline std::string propertyLine(std::string const& key, std::string const& value)
{
    return "<Property name='" + key + "' value='" + value + "'/>";
}
inline std::string spoutLine(std::string const& name, std::string const& cell, std::string const& properties)
{
    return "<Object name='" + name + "'><GridLocation value='" + cell +
           "'/><Properties><Property name='Type' value='Spout'/>"
           "<Property name='Filename' value='/Varno/Objects/sp.hs'/>" +
           properties + "</Properties></Object>";
}

using TestSupport::strokeWorld;

class WorldFixture : public TestSupport::TextureFixture {
protected:
    void TearDown() override
    {
        Varno::clearObjectTypes();
        TestSupport::TextureFixture::TearDown();
    }

    // These folders of the built content, copied under the test's own.
    void copyBuiltContent(std::initializer_list<char const*> folders)
    {
        namespace fs = std::filesystem;
        fs::path const built = fs::path(VARNO_CONTENT_BUILD_DIR) / "Varno";
        fs::path const here = fs::path(content.path()) / "Varno";
        for (char const* folder : folders) {
            fs::create_directories(here / folder);
            fs::copy(built / folder, here / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    // The two-unit square the spouts of spoutLine are drawn with.
    void writeSpoutOutline()
    {
        content.write("Varno/Objects/sp.hs",
                      "<InteractiveObject><Shapes><Shape><Point pos='-1 -1'/><Point pos='-1 1'/><Point pos='1 1'/>"
                      "<Point pos='1 -1'/></Shape></Shapes></InteractiveObject>");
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

    // A tap of finger 1 and the pre-update that digs it.
    static void tap(Varno::World& world, Vector2 const& p)
    {
        world.handleTouchDown(1, p);
        world.handleTouchUp(1, p);
        world.preUpdate(1.0f / 60.0f);
    }

    // The collectible's definition /obj/gem.hs: a square of side 2.5 cells and
    // two background sprites of one 4 x 4 frame each, the second of half the size.
    void writeCollectibleDefinition()
    {
        writePng("/tex/gem.png", 4, 4, picture(4, 4));
        writeText("/tex/gem.imagelist", "<ImageList file=\"/tex/gem.png\" imgSize=\"4 4\" textureBasePath=\"/tex/\">"
                                        "<Image name=\"gem.png\" rect=\"0 0 4 4\" offset=\"0 0\"/></ImageList>");
        writeText("/spr/gem.xml", "<Sprite><Animation name=\"IDLE\" atlas=\"/tex/gem.imagelist\" fps=\"1\" "
                                  "textureBasePath=\"/tex/\"><Frame name=\"gem.png\"/></Animation></Sprite>");
        writeText("/obj/gem.hs", "<InteractiveObject><Shapes><Shape><Point pos=\"-1.25 -1.25\"/><Point pos=\"-1.25 1.25\"/>"
                                 "<Point pos=\"1.25 1.25\"/><Point pos=\"1.25 -1.25\"/></Shape></Shapes><Sprites>"
                                 "<Sprite filename=\"/spr/gem.xml\" isBackground=\"true\" gridSize=\"2 2\"/>"
                                 "<Sprite filename=\"/spr/gem.xml\" isBackground=\"true\" gridSize=\"1 1\"/>"
                                 "</Sprites></InteractiveObject>");
    }

    // A level file's collectible of that definition at a world position; no id when empty.
    static std::string collectibleXml(Vector2 const& position, std::string const& id)
    {
        std::string xml = "<Object name=\"gem\"><AbsoluteLocation value=\"" + std::to_string(position.x) + " " +
                          std::to_string(position.y) + "\"/><Properties><Property name=\"Type\" value=\"collectible\"/>"
                          "<Property name=\"Filename\" value=\"/obj/gem.hs\"/>";
        if (!id.empty())
            xml += "<Property name=\"CollectibleID\" value=\"" + id + "\"/>";
        return xml + "</Properties></Object>";
    }

    DoneCounter done;
};

#ifdef VARNO_LEVEL_SOURCES_DIR
// Every shipped level's drawing in tools/levels, named as its folder and
// file without the ending ("LP_ONE/first_drops"), in name order.
inline std::vector<std::string> shippedLevelSources()
{
    namespace fs = std::filesystem;
    fs::path const sources(VARNO_LEVEL_SOURCES_DIR);
    std::vector<std::string> levels;
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(sources)) {
        if (entry.path().extension() == ".txt")
            levels.push_back(fs::relative(entry.path(), sources).replace_extension().generic_string());
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}
#endif

} // namespace WorldTests
