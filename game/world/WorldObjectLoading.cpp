// The objects of a level's file: the kinds the World can make, their links,
// regions, the character, automatic tracks and what each loaded object sets up.
#include "game/world/World.h"
#include "game/world/BuiltInObjectTypes.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "engine/animation/CharacterManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameSettings.h"
#include "game/objects/AlgaeHider.h"
#include "game/objects/Collectible.h"
#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/Floater.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/Grate.h"
#include "game/objects/IcyHot.h"
#include "game/objects/Mirror.h"
#include "game/objects/MirrorStopper.h"
#include "game/objects/Pipe.h"
#include "game/objects/Portal.h"
#include "game/objects/PropertyLimits.h"
#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureBall.h"
#include "game/objects/TemperatureRay.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/GameState.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// "%i,%i"; numbers that do not parse count as 0.
GridCell parseCell(std::string const& text)
{
    // x and y start at 0 and sscanf leaves alone what it cannot read, so "7,3" gives (7, 3), "5"
    // gives (5, 0) and text without a number gives (0, 0).
    int x = 0;
    int y = 0;
    if (std::sscanf(text.c_str(), "%d,%d", &x, &y) < 2)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: cell '%s' does not parse, 0 taken", text.c_str());
    return cellAt(x, y);
}

// The objects a row builds report where every object does: through the services.
WorldReports* reportsOf(WorldServices& services) { return services.getReports(); }

// The table is a static inside the function, so it is built on first use and a registration made
// during program start finds it ready.
std::map<std::string, World::ObjectCreator>& objectTypes()
{
    static std::map<std::string, World::ObjectCreator> table;
    return table;
}

} // namespace

// Maps the lower-case Type of a level file to a function that makes the object with new and hands
// it back as a plain pointer, which _readObject then registers. The rows that report attach their
// callbacks here, before _readObject calls init, so that events raised during the load are
// reported too.
std::map<std::string, World::ObjectCreator> const& builtInObjectTypes()
{
    static std::map<std::string, World::ObjectCreator> const table = {
        {"pipe", [](World&, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             return new Pipe(position, angle, cellSize);
         }},
        {"door", [](World&, Vector2 const& position, float angle,
                    Vector2 const& cellSize) -> InteractiveObject* { return new Door(position, angle, cellSize); }},
        {"generator", [](World&, Vector2 const& position, float angle,
                         Vector2 const& cellSize) -> InteractiveObject* { return new Generator(position, angle, cellSize); }},
        {"portal", [](World&, Vector2 const& position, float angle,
                      Vector2 const& cellSize) -> InteractiveObject* { return new Portal(position, angle, cellSize); }},
        {"collectible",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* collectible = new Collectible(position, angle, cellSize);
             collectible->setFoundCallback(reportTo(reportsOf(world), &WorldReports::_collectibleCollected));
             return collectible;
         }},
        {"floater", [](World&, Vector2 const& position, float angle,
                       Vector2 const& cellSize) -> InteractiveObject* { return new Floater(position, angle, cellSize); }},
        {"waterballoon",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* balloon = new WaterBalloon(position, angle, cellSize);
             // At once, so the fill of its InitialParticles is reported too.
             balloon->setBalloonCallback(reportTo(reportsOf(world), &WorldReports::_waterBalloonCallback));
             return balloon;
         }},
        {"puffwickvacuum",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* vacuum = new PuffwickVacuum(position, angle, cellSize);
             vacuum->setHitCallback(reportTo(reportsOf(world), &WorldReports::_puffwickVacuumCallback));
             return vacuum;
         }},
        {"spout",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             // The fluids are taken from the World at the moment the spout is made, so whatever
             // getFluids answers then is what it is given; icyhot and temperatureray are built the
             // same way.
             auto* spout = new Spout(position, angle, cellSize, world.getFluids());
             spout->setStateCallback(reportTo(reportsOf(world), &WorldReports::_spoutStateChangeCallback));
             return spout;
         }},
        {"fluidconverter", [](World&, Vector2 const& position, float angle, Vector2 const& cellSize)
                               -> InteractiveObject* { return new FluidConverter(position, angle, cellSize); }},
        {"switch",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* button = new Switch(position, angle, cellSize);
             button->setStateCallback(reportTo(reportsOf(world), &WorldReports::_switchStateChangeCallback));
             return button;
         }},
        {"star",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* star = new StarSeed(position, angle, cellSize);
             star->setStateCallback(reportTo(reportsOf(world), &WorldReports::_starSeedStateChangeCallback));
             star->setGoalCallback(reportTo(reportsOf(world), &WorldReports::_starSeedGoalCallback));
             return star;
         }},
        {"fan",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* fan = new Fan(position, angle, cellSize);
             fan->setStateCallback(reportTo(reportsOf(world), &WorldReports::_fanCallback));
             fan->setParticleCallback(reportTo(reportsOf(world), &WorldReports::_fanParticleCallback));
             return fan;
         }},
        {"icyhot",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* icyHot = new IcyHot(position, angle, cellSize, world.getFluids());
             icyHot->setStateChangeCallback(reportTo(reportsOf(world), &WorldReports::_icyHotStateChangeCallback));
             return icyHot;
         }},
        {"grate", [](World&, Vector2 const& position, float angle,
                     Vector2 const& cellSize) -> InteractiveObject* { return new Grate(position, angle, cellSize); }},
        {"algaehider",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* hider = new AlgaeHider(position, angle, cellSize);
             hider->setAlgaeCallback(reportTo(reportsOf(world), &WorldReports::_algaeHiderCallback));
             return hider;
         }},
        {"bomb",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* bomb = new Bomb(position, angle, cellSize);
             bomb->setStateChangeCallback(reportTo(reportsOf(world), &WorldReports::_bombStateChangeCallback));
             return bomb;
         }},
        {"temperatureball", [](World&, Vector2 const& position, float angle, Vector2 const& cellSize)
                                -> InteractiveObject* { return new TemperatureBall(position, angle, cellSize); }},
        {"temperatureray",
         [](World& world, Vector2 const& position, float angle, Vector2 const& cellSize) -> InteractiveObject* {
             auto* ray = new TemperatureRay(position, angle, cellSize, world.getFluids());
             ray->setStateCallback(reportTo(reportsOf(world), &WorldReports::_temperatureRayStateChangeCallback));
             return ray;
         }},
        {"mirror", [](World&, Vector2 const& position, float angle,
                      Vector2 const& cellSize) -> InteractiveObject* { return new Mirror(position, angle, cellSize); }},
        {"mirror_stopper", [](World&, Vector2 const& position, float angle, Vector2 const& cellSize)
                               -> InteractiveObject* { return new MirrorStopper(position, angle, cellSize); }},
    };
    return table;
}

namespace {

// A registered row wins over the built-in one.
World::ObjectCreator const* findObjectType(std::string const& type)
{
    // A registered row whose function is empty does not count, and the built-in one is used. The
    // pointer returned for a registered row leads into the table, so it is good until the table is
    // cleared.
    auto row = objectTypes().find(type);
    if (row != objectTypes().end() && row->second)
        return &row->second;
    auto builtIn = builtInObjectTypes().find(type);
    if (builtIn != builtInObjectTypes().end() && builtIn->second)
        return &builtIn->second;
    return nullptr;
}

_xmlNode* childNamed(_xmlNode* node, char const* name)
{
    // Looks at direct children only, passing over text and comments. The search does not stop at a
    // match, so with several children of that name the last one is returned.
    _xmlNode* found = nullptr;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(child->name), name) == 0)
            found = child;
    }
    return found;
}

} // namespace

// The key has to be lower case already, because _readObject lowers the file's Type before it looks
// it up. Registering a type again replaces its row.
void registerObjectType(std::string const& lowerCaseType, World::ObjectCreator creator)
{
    objectTypes()[lowerCaseType] = creator;
}

void clearObjectTypes() { objectTypes().clear(); }

// ConnectedSpout is the one key whose kind depends on the class of the object the link starts
// from; from any class other than spout, balloon or fan it ends as LK_OTHER.
World::LinkKind World::_linkKind(PendingLink const& link)
{
    int const type = link.from->getObjectType();
    if (link.key == "ConnectedSpout") {
        if (type == InteractiveObject::OT_SPOUT)
            return LK_SPOUT;
        if (type == InteractiveObject::OT_WATER_BALLOON)
            return LK_BALLOON;
        if (type == InteractiveObject::OT_FAN)
            return LK_FAN;
    }
    if (link.key == "ConnectedObject")
        return LK_SWITCH;
    if (link.key == "ConnectedConverter")
        return LK_CONVERTER;
    if (link.key == "ConnectedGenerator")
        return LK_GENERATOR;
    if (link.key == "ConnectedDoor")
        return LK_DOOR;
    return LK_OTHER;
}

// Expects names to hold every object that can be linked to, since a link may point to an object
// that stands later in the file. A link that finds no target, or that the classes refuse, is
// logged and skipped, and the rest are still applied.
void World::_applyLinks(std::vector<PendingLink>::const_iterator first, std::vector<PendingLink>::const_iterator last,
                        std::map<std::string, InteractiveObject*> const& names)
{
    for (auto link = first; link != last; ++link) {
        auto found = names.find(link->target);
        if (found == names.end())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' links to '%s', which names no object",
                                   link->from->getName(), link->target.c_str());
        else if (!_applyLink(*link, found->second))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: link %s of '%s' to '%s' skipped, the classes take no such link",
                                   link->key.c_str(), link->from->getName(), link->target.c_str());
    }
}

// Of two linked spouts the one joined to the goal is the feeder. The far end is tested first, so
// when both are goals, from becomes the feeder and to gives the preset. Each such link overwrites
// mGoalPreset, so the last one applied counts.
void World::_noteGoalFeeder(Spout* from, Spout* to)
{
    Spout* feeder = nullptr;
    if (to->isGoal()) {
        feeder = from;
        mGoalPreset = to->getGoalPreset();
    } else if (from->isGoal()) {
        feeder = to;
        mGoalPreset = from->getGoalPreset();
    }
    if (feeder == nullptr)
        return;
    mRegistry.append(WorldObjects::OL_SPOUTS, feeder);
    // The callback is set only if mGameState exists by now, so the game state has to be in place
    // before the links are applied if it is to hear of the feeder's particles.
    if (mGameState)
        feeder->setParticleAddCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<GameState>(mGameState.get(), &GameState::_addParticleCallback)));
}

// Answers true when the key and the classes of both ends fit together and the link was made, false
// otherwise; _applyLinks turns false into a warning. The casts are tested even after the type was
// asked, so a type number without the matching class ends as false. The probability matters for
// links between spouts alone.
bool World::_applyLink(PendingLink const& link, InteractiveObject* target)
{
    if (link.from->getObjectType() == InteractiveObject::OT_SPOUT) {
        Spout* spout = dynamic_cast<Spout*>(link.from);
        if (spout != nullptr && link.key == "ConnectedSpout" && target->getObjectType() == InteractiveObject::OT_SPOUT) {
            if (Spout* to = dynamic_cast<Spout*>(target)) {
                spout->addConnectedSpout(to, link.probability);
                _noteGoalFeeder(spout, to);
                return true;
            }
        }
        if (spout != nullptr && link.key == "ConnectedGenerator") {
            if (Generator* generator = dynamic_cast<Generator*>(target)) {
                spout->addGenerator(generator);
                return true;
            }
        }
        if (spout != nullptr && link.key == "ConnectedConverter") {
            if (FluidConverter* converter = dynamic_cast<FluidConverter*>(target)) {
                // Marks the fluids 0 to 2 found in the converter's cycle; a converter with an
                // empty cycle counts as water. The cycle is read once here, so it must be filled
                // before the links are applied.
                for (GC::FluidType fluid : converter->getFluidCycle()) {
                    if (fluid >= 0 && fluid < 3)
                        mConverterFluidTypes[fluid] = true;
                }
                if (converter->getFluidCycle().empty())
                    mConverterFluidTypes[GC::FLUID_TYPE_WATER] = true;
                spout->setConverter(converter);
                return true;
            }
        }
    }
    if (link.key == "ConnectedObject") {
        if (Switch* button = dynamic_cast<Switch*>(link.from)) {
            button->connectObject(target);
            return true;
        }
    }
    if (link.from->getObjectType() == InteractiveObject::OT_WATER_BALLOON && link.key == "ConnectedSpout") {
        auto* balloon = dynamic_cast<WaterBalloon*>(link.from);
        auto* spout = dynamic_cast<Spout*>(target);
        if (balloon == nullptr || spout == nullptr)
            return false;
        balloon->attachToSpout(spout);
        return true;
    }
    if (link.from->getObjectType() == InteractiveObject::OT_FAN && link.key == "ConnectedSpout") {
        auto* fan = dynamic_cast<Fan*>(link.from);
        auto* drain = dynamic_cast<Spout*>(target);
        if (fan == nullptr || drain == nullptr)
            return false;
        fan->connectDrain(drain);
        return true;
    }
    // The link is written on the generator but kept by the door: it is the door that gets
    // addGenerator.
    if (link.key == "ConnectedDoor") {
        auto* generator = dynamic_cast<Generator*>(link.from);
        auto* door = dynamic_cast<Door*>(target);
        if (generator == nullptr || door == nullptr)
            return false;
        door->addGenerator(generator);
        return true;
    }
    return false;
}

void World::_adoptPortalDoors(std::map<std::string, InteractiveObject*>& names)
{
    // Within a portal the doors count down from its last to its first, which
    // gets the lowest number; the next portal starts on the last one's number.
    int counter = 0;
    for (InteractiveObject* object : mRegistry.portals()) {
        auto* portal = dynamic_cast<Portal*>(object);
        if (portal == nullptr)
            continue;
        std::vector<Door*> const doors = portal->getDoors();
        if (doors.empty())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: portal '%s' has no doors yet; its goal counts as reached", portal->getName());
        // With three doors and counter 0, doors[2], doors[1] and doors[0] become PORTAL_DOOR_2,
        // PORTAL_DOOR_1 and PORTAL_DOOR_0, and counter moves on to 2. A second portal with two
        // doors then uses 3 and 2, and names keeps the later door for the shared number.
        for (size_t i = doors.size(); i-- > 0;) {
            Door* door = doors[i];
            // Named first, so what its load logs names it.
            std::string const name = "PORTAL_DOOR_" + std::to_string(counter + int(i));
            door->setName(name);
            door->setWorld(this);
            // The count goes up before init, because a load that completes at once lowers it again
            // inside the call; the other way round the count would fall short of what is still
            // pending.
            mPendingLoads += 1;
            mRegistry.append(door);
            door->init(Portal::DOOR_FILE, Tavrin::PropertyList(),
                       Tavrin::SharedPtr<Tavrin::Callback>(
                           new Tavrin::MemberCallback<World>(this, &World::interactiveObjectLoaded)));
            names[name] = door;
        }
        // Without this test a portal with no doors would lower the counter by one.
        if (!doors.empty())
            counter += int(doors.size()) - 1;
    }
}

// Builds one object from its node: the position and properties are read and held to their limits
// first, then the type and file are chosen, the object is made, its links are noted by name for
// _applyLinks, and last it is registered and its load started. Grid positions need the terrain's
// grid to exist already.
void World::_readObject(_xmlNode* node, std::map<std::string, InteractiveObject*>& names, std::vector<PendingLink>& links)
{
    std::string name;
    // An object without a name gets the number of objects registered so far: when there are seven,
    // it is called "7".
    if (!Tavrin::XML::readAttribute(node, "name", name))
        name = std::to_string(mRegistry.all().size());
    Vector2 position(0.0f, 0.0f);
    Tavrin::PropertyList properties;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        char const* element = reinterpret_cast<char const*>(child->name);
        std::string value;
        if (std::strcmp(element, "GridLocation") == 0) {
            Tavrin::XML::readAttribute(child, "value", value);
            GridCell const c = parseCell(value);
            // Without a grid the cell cannot be placed and the object starts at the origin. Each
            // location element overwrites position, so the last one in the node counts.
            position = mTerrain->hasGrid() ? mTerrain->getGrid()->getCellPos(c) : Vector2(0.0f, 0.0f);
        } else if (std::strcmp(element, "AbsoluteLocation") == 0) {
            Tavrin::XML::readAttribute(child, "value", value);
            float x = 0.0f;
            float y = 0.0f;
            if (std::sscanf(value.c_str(), "%f %f", &x, &y) < 2) {
                Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: location '%s' does not parse, 0 taken", value.c_str());
                // At most x was read here, so "3.5" gives (3.5, 0). NaN is the one value unequal
                // to itself, and this turns it into 0.
                x = x == x ? x : 0.0f;
            }
            position = Vector2(x, y);
        } else if (std::strcmp(element, "Properties") == 0) {
            readProperties(child, properties);
        }
    }
    // An object may stand beside the level, not a level's size beyond it.
    float const far = float(PropertyLimits::MAX_MAGNITUDE);
    Vector2 low(-far, -far);
    Vector2 high(far, far);
    if (mTerrain->hasGrid()) {
        Varno::Grid const* grid = mTerrain->getGrid();
        Vector2 const a = grid->getCellPos(cellAt(0, 0));
        Vector2 const b = grid->getCellPos(cellAt(grid->getColumns() - 1, grid->getRows() - 1));
        Vector2 const size(std::fabs(grid->getWidth()), std::fabs(grid->getHeight()));
        // Taking the smaller and the larger of the two corner cells works whichever way rows and
        // columns run. Corner cells at x = 0 and x = 9 with a width of 10 allow x from -10 to 19.
        low = Vector2(std::min(a.x, b.x) - size.x, std::min(a.y, b.y) - size.y);
        high = Vector2(std::max(a.x, b.x) + size.x, std::max(a.y, b.y) + size.y);
    }
    position = PropertyLimits::checkPosition(position, low, high, mLevelXMLFile, name);
    PropertyLimits::check(properties, mLevelXMLFile, name);
    std::string type;
    if (Tavrin::Property const* typeProperty = properties.getValueForKey("Type"))
        type = Tavrin::StringHelper::toLower(typeProperty->asString());
    std::string file;
    if (Tavrin::Property const* fileProperty = properties.getValueForKey("Filename"))
        file = fileProperty->asString();
    if (mPoisonStars && file == "/Varno/Objects/star.hs")
        file = "/Varno/Objects/star_poison.hs";
    // A collectible's look follows the promotion that is running.
    if (type == "collectible" && !file.empty())
        file = GameSettings::appendPromotion(Tavrin::StringHelper::removeExtension(file)) + ".hs";
    float angle = 0.0f;
    if (Tavrin::Property const* angleProperty = properties.getValueForKey("Angle"))
        angle = angleProperty->asFloat() * DEG_TO_RAD;
    Vector2 const cellSize = mTerrain->hasGrid() ? mTerrain->getGrid()->getAbsCellSize() : Vector2(mCellSize, mCellSize);

    InteractiveObject* object = nullptr;
    // An unknown type, or a creator that answers null, falls back to a plain InteractiveObject
    // below; a node without any Type does so without a warning.
    if (ObjectCreator const* creator = findObjectType(type))
        object = (*creator)(*this, position, angle, cellSize);
    if (object == nullptr) {
        if (!type.empty())
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' of type '%s' is made a plain object", name.c_str(),
                                   type.c_str());
        object = new InteractiveObject(position, angle, cellSize, true, false);
    }
    // Any object may have a vacuum zone, so every one reports to the fan sounds and air.
    object->setFanCallbacks(reportTo(getReports(), &WorldReports::_fanCallback),
                            reportTo(getReports(), &WorldReports::_fanParticleCallback));

    // Links, numbered ones read from 0 while the key exists.
    auto addLink = [&](char const* key, std::string const& target, float probability) {
        // The target is kept as a name because it may not have been read yet; _applyLinks looks it
        // up.
        PendingLink link;
        link.from = object;
        link.key = key;
        link.target = target;
        link.probability = probability;
        links.push_back(link);
    };
    auto numbered = [&](char const* prefix) {
        // Counting stops at the first missing number: with ConnectedSpout0, ConnectedSpout1 and
        // ConnectedSpout3 present, only 0 and 1 become links.
        for (int i = 0;; ++i) {
            Tavrin::Property const* target = properties.getValueForKey(prefix + std::to_string(i));
            if (target == nullptr)
                break;
            float probability = 1.0f;
            if (std::strcmp(prefix, "ConnectedSpout") == 0) {
                if (Tavrin::Property const* p = properties.getValueForKey("ConnectedSpoutProbability" + std::to_string(i)))
                    probability = p->asFloat();
            }
            addLink(prefix, target->asString(), probability);
        }
    };
    numbered("ConnectedSpout");
    numbered("ConnectedObject");
    numbered("ConnectedGenerator");
    numbered("ConnectedDoor");
    if (Tavrin::Property const* converter = properties.getValueForKey("ConnectedConverter"))
        addLink("ConnectedConverter", converter->asString(), 1.0f);
    int const objectType = object->getObjectType();
    if (objectType == InteractiveObject::OT_PORTAL)
        mRegistry.append(WorldObjects::OL_PORTALS, object);
    else if (objectType == InteractiveObject::OT_STAR_SEED)
        mRegistry.append(WorldObjects::OL_STAR_SEEDS, object);
    // Balloons and fans may also name their spout with a plain ConnectedSpout, without a number.
    // For other classes that key is not read.
    if (objectType == InteractiveObject::OT_WATER_BALLOON || objectType == InteractiveObject::OT_FAN) {
        if (Tavrin::Property const* spout = properties.getValueForKey("ConnectedSpout"))
            addLink("ConnectedSpout", spout->asString(), 1.0f);
    }

    // Count, name, World and registry are all settled before init, since init may finish the load
    // at once and interactiveObjectLoaded then works with them.
    mPendingLoads += 1;
    object->setName(name);
    object->setWorld(this);
    mRegistry.append(object);
    object->init(file, properties,
                 Tavrin::SharedPtr<Tavrin::Callback>(
                     new Tavrin::MemberCallback<World>(this, &World::interactiveObjectLoaded)));
    // If two objects share a name, links resolve to the later one, though both were added to the
    // registry.
    names[name] = object;
}

void World::_setupHero()
{
    // The editor's World lets the texture cache drop what nothing holds, once,
    // before the character's pictures come; later warnings are ignored again.
    if (mEditorMode) {
        Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
        textures->memoryWarningsLocked = false;
        textures->memoryWarning(true);
        textures->memoryWarningsLocked = true;
    }
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    // The actor is looked up by ID first, so one that already exists is used again and its files
    // are not loaded a second time.
    Tavrin::SkeletonActor* hero = characters->getSkeletonActorWithID(HERO_ACTOR_ID);
    if (hero == nullptr) {
        hero = characters->createSkeletonActorWithID(HERO_ACTOR_ID);
        if (hero == nullptr)
            return;
        // Missing files leave an actor that shows nothing; the level still loads.
        hero->loadSkeletonWithAnimationDescriptions("VARNO", "/Varno/Skeletons/varno-skel.skeleton",
                                                    "/Varno/Animations/varno-skel.xml");
    }
    mHero = hero;
    bool const firstLevel = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0;
    // The character starts at the first portal, so at least one portal must be registered before
    // this is called: front() on an empty list is undefined.
    mHero->init(mRegistry.portals().front()->getWorldPosition() + GC::BODRICK_OFFSET, firstLevel ? "FirstLevel" : "GeneralLevel",
                Vector2(0.075f, 0.075f), false);
    mHero->setAngle(0.0f);
    mHero->setColor(Tavrin::Color(255, 255, 255, 255));
    mHero->playAnimationFromGroup("Idle", Tavrin::SkeletonActor::ASS_SOUNDS_ON, Tavrin::APM_ONCE, 0, false);
}

void World::_readRegion(_xmlNode* node)
{
    std::string tl;
    std::string br;
    if (!Tavrin::XML::readAttribute(node, "tlCell", tl) || !Tavrin::XML::readAttribute(node, "brCell", br)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: a Region without tlCell or brCell is skipped");
        return;
    }
    RegionInfo region;
    region.tlCell = parseCell(tl);
    region.brCell = parseCell(br);
    if (_xmlNode* properties = childNamed(node, "Properties"))
        readProperties(properties, region.properties);
    PropertyLimits::check(region.properties, mLevelXMLFile, "Region " + tl + " " + br);
    mRegions.push_back(region);
}

// Gives the fluid particles inside each region their starting velocity by setting where they were
// one step earlier, since the way from oldPos to pos is what stands for the speed. Without a grid
// or fluids it does nothing.
void World::_applyRegionVelocities()
{
    if (!mTerrain->hasGrid() || mFluids == nullptr)
        return;
    Vector2 const half = mTerrain->getGrid()->getHalfCellSize();
    Vector2 const absHalf(std::fabs(half.x), std::fabs(half.y));
    for (RegionInfo const& region : mRegions) {
        Vector2 const tl = mTerrain->getGrid()->getCellPos(region.tlCell);
        Vector2 const br = mTerrain->getGrid()->getCellPos(region.brCell);
        // Half a cell is added on each side so that the corner cells are covered whole; a region
        // whose tlCell and brCell are the same is exactly one cell in size. The top left corner is
        // the one with the larger y.
        Tavrin::AABB const box(Vector2(tl.x - absHalf.x, br.y - absHalf.y), Vector2(br.x + absHalf.x, tl.y + absHalf.y));
        int type = GC::FLUID_TYPE_WATER;
        if (Tavrin::Property const* fluid = region.properties.getValueForKey("FluidType"))
            type = GC::stringToFluidType(fluid->asString());
        Vector2 velocity(0.0f, 0.0f);
        if (Tavrin::Property const* v = region.properties.getValueForKey("InitialVelocity"))
            velocity = v->asVector2();
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle* p = set->getParticle(i);
            // With a velocity of (5, 0) and an update rate of 0.02, oldPos lies 0.1 to the left of
            // pos. A region without InitialVelocity sets oldPos to pos, which leaves its particles
            // at rest. Where regions of one fluid overlap, the later one counts.
            if (p != nullptr && p->alive && box.contains(p->pos))
                p->oldPos = p->pos - velocity * GC::PhysicsUpdateRate;
        }
    }
}

void World::interactiveObjectLoaded(void* params)
{
    // params points to the object's pointer, not to the object. A null one still counts as a
    // finished load, or the level would go on waiting for it.
    InteractiveObject* object = params != nullptr ? *static_cast<InteractiveObject**>(params) : nullptr;
    if (object != nullptr)
        _setupLoadedObject(object);
    mPendingLoads -= 1;
    // The track is added after this load is counted off but before the check, and it raises the
    // count itself; the level is therefore not taken as loaded while a track is still on its way.
    if (object != nullptr)
        _addAutomaticTrack(object);
    _levelDoneLoadingCheck();
}

std::string const World::AUTOTRACK_PREFIX = "_autotrack";
char const* const World::TRACK_FILE = "/Varno/Objects/obj_tracks.hs";
char const* const World::TRACK_FILE_SMOOTH = "/Varno/Objects/obj_tracks_smooth.hs";

namespace {
// Tracks are numbered across levels, not per World.
int sTrackCount = 0;
} // namespace

void World::_addAutomaticTrack(InteractiveObject* object)
{
    std::vector<Vector2> points;
    bool closed = false;
    // An object for which getMotorPath answers false gets no track. The points are not used here;
    // trackObjectLoaded asks for them again.
    if (object == nullptr || !object->getMotorPath(points, closed))
        return;
    Vector2 const cellSize = mTerrain->hasGrid() ? mTerrain->getGrid()->getAbsCellSize() : Vector2(mCellSize, mCellSize);
    Pipe* track = new Pipe(object->getWorldPosition(), object->getWorldAngle(), cellSize);
    mPendingLoads += 1;
    Tavrin::PropertyList properties;
    // The name is the track's tie to its object: trackObjectLoaded reads it back and searches the
    // registry for it.
    properties.setValueForKey("ReferenceObject", Tavrin::Property(std::string(object->getName())));
    // Named and listed before its load: a load that completes at once finds it in place.
    track->setName(AUTOTRACK_PREFIX + std::to_string(sTrackCount++));
    track->setWorld(this);
    mRegistry.append(track);
    track->init(object->getGravityScale() > 0.0f ? TRACK_FILE_SMOOTH : TRACK_FILE, properties,
                Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<World>(this, &World::trackObjectLoaded)));
}

void World::trackObjectLoaded(void* params)
{
    InteractiveObject** loaded = static_cast<InteractiveObject**>(params);
    Pipe* track = loaded != nullptr ? dynamic_cast<Pipe*>(*loaded) : nullptr;
    if (track != nullptr) {
        std::string reference;
        if (Tavrin::Property const* p = track->getProperties().getValueForKey("ReferenceObject"))
            reference = p->asString();
        std::vector<Vector2> points;
        for (InteractiveObject* object : mRegistry.all()) {
            bool closed = false;
            if (reference != object->getName() || !object->getMotorPath(points, closed))
                continue;
            // A closed path repeats its first point at the end, so A, B, C becomes A, B, C, A and
            // the last side is there as well.
            if (closed && !points.empty())
                points.push_back(points.front());
            // The points are turned from world space into the track's own space, because the track
            // has a position and angle of its own; both updates below work on the converted
            // points.
            for (Vector2& p : points)
                p = track->inverseTransformPoint(p);
            track->updateCollisionByPath(points);
            track->updateVisualsByPath(points);
        }
    }
    // Counted off even when the cast fails or no object matches, so that the level can still
    // finish loading.
    mPendingLoads -= 1;
    _levelDoneLoadingCheck();
}

namespace {

int propertyInt(InteractiveObject const* object, char const* key, int absent)
{
    Tavrin::Property const* p = object->getProperties().getValueForKey(key);
    return p != nullptr ? p->asInt() : absent;
}

} // namespace

// At most one branch runs, and their order matters: the drain files are tested before OT_SPOUT, so
// a spout with such a file may get its hole but sets no fluid flag. Filling the material grid from
// the shape is left to objects that none of the earlier branches took.
void World::_setupLoadedObject(InteractiveObject* object)
{
    // The cuts remove dirt only, silently.
    std::vector<int> const dirt(1, GC::MATERIAL_DIRT);
    // Both ends of the capsule are the same point, which makes the cut a circle of the given
    // radius.
    auto cut = [&](Vector2 const& at, float radius) { _clearMaterialInCapsule(at, at, radius, dirt, false, false); };
    Vector2 const pos = object->getWorldPosition();
    float const a = object->getWorldAngle();
    // The object's own up direction: at angle 0 it is (0, 1), at 90 degrees (-1, 0).
    Vector2 const up(std::cos(a + 0.5f * float(M_PI)), std::sin(a + 0.5f * float(M_PI)));
    // The scale vector's length over sqrt 2: a uniform scale s counts as s.
    float const scale = object->getWorldScale().length() * 0.70710678f;
    std::string const& file = object->getFilename();
    int const type = object->getObjectType();

    if (type == InteractiveObject::OT_STAR_SEED) {
        cut(pos, float(GC::STAR_SEED_CUT_RADIUS));
    } else if (file.find("basic_drain") != std::string::npos || file.find("broken_pipe.hs") != std::string::npos ||
               file.find("broken_pipe_tolvar.hs") != std::string::npos) {
        // A NoCutHole other than 0 leaves the dirt in place. Otherwise the hole sits 2 units along
        // up, times the scale: 3 units for a scale of 1.5.
        if (propertyInt(object, "NoCutHole", 0) == 0)
            cut(pos + up * (2.0f * scale), float(GC::DRAIN_CUT_RADIUS));
    } else if (type == InteractiveObject::OT_SWITCH) {
        auto* button = dynamic_cast<Switch*>(object);
        if (button != nullptr && button->getSwitchMode() == Switch::SM_FLIP)
            cut(pos + up * (5.0f * scale), float(GC::SWITCH_CUT_RADIUS));
    } else if (type == InteractiveObject::OT_SPOUT) {
        // Which fluids can still arrive without limit, for the level rules.
        auto* spout = dynamic_cast<Spout*>(object);
        int const fluid = object->getFirstQueuedFluid();
        // Fluid numbers outside 0 to 2 set no flag, and neither does a spout with a blocked mouth.
        // An open spout counts only if it is endless, a touch spout in any case.
        if (spout != nullptr && fluid >= 0 && fluid < 3 && !spout->isMouthBlocked()) {
            if (spout->getSpoutType() == Spout::ST_TOUCH)
                mTouchSpoutFluidTypes[fluid] = true;
            else if (spout->getSpoutType() == Spout::ST_OPEN && spout->isEndless())
                mEndlessSpoutFluidTypes[fluid] = true;
        }
    } else if (type == InteractiveObject::OT_ICY_HOT) {
        auto* icyHot = dynamic_cast<IcyHot*>(object);
        if (icyHot != nullptr && icyHot->isColdIcicle())
            listObject(WorldObjects::OL_ICY_HOTS, object);
    } else if (type == InteractiveObject::OT_ALGAE_HIDER) {
        if (auto* hider = dynamic_cast<AlgaeHider*>(object))
            _addAlgaeHiderAlgaeDots(hider);
    } else if (object->getClearMaterialGrid()) {
        _fillMaterialGridUsingObjectShape(object, GC::MATERIAL_SOLID, true);
    }
}

// Grows algae in two passes: first in every empty cell inside the hider's shape, then, if fewer
// than getAlgaeCount were placed, in the empty cells nearest its centre. Both end as soon as the
// hider refuses a cell.
void World::_addAlgaeHiderAlgaeDots(AlgaeHider* hider)
{
    if (!mTerrain->hasGrid())
        return;
    int const wanted = hider->getAlgaeCount();
    int placed = 0;
    // Runs only after addAlgae has accepted the cell, so the hider and the terrain agree on which
    // cells are its algae. The material changes here, which keeps the same cell from being found
    // empty again.
    auto grow = [&](GridCell const& cell) {
        MaterialInfo& info = mTerrain->infoAt(cell.x, cell.y);
        info.material = GC::MATERIAL_ALGAE;
        info.algaeCount = 0;
        _addAlgaeDot(cell);
        ++placed;
    };
    Tavrin::AABB const& box = hider->getWorldAABB();
    auto clampCell = [&](Vector2 const& p) {
        // A hider may reach past the edge of the grid; clamping keeps both corners on cells that
        // exist.
        GridCell c = mTerrain->getGrid()->getCellForPos(p);
        c.x = std::min(std::max(c.x, 0), mTerrain->getGrid()->getColumns() - 1);
        c.y = std::min(std::max(c.y, 0), mTerrain->getGrid()->getRows() - 1);
        return c;
    };
    GridCell const first = clampCell(box.min);
    GridCell const last = clampCell(box.max);
    bool full = false;
    // Rows run from the minimum corner's down to the maximum corner's.
    int const rowStep = last.y >= first.y ? 1 : -1;
    // The step can be -1, so the loop ends by comparing with last.y at the bottom, and that row is
    // still done: first.y = 8 and last.y = 5 visit 8, 7, 6 and 5.
    for (int y = first.y; !full; y += rowStep) {
        for (int x = std::min(first.x, last.x); x <= std::max(first.x, last.x) && !full; ++x) {
            GridCell const cell = cellAt(x, y);
            int shape = -1;
            if (mTerrain->materialAt(x, y) != GC::MATERIAL_EMPTY || !hider->contains(mTerrain->getGrid()->getCellPos(cell), shape))
                continue;
            if (!hider->addAlgae(cell))
                full = true;
            else
                grow(cell);
        }
        if (y == last.y)
            break;
    }
    GridCell const centre = mTerrain->getGrid()->getCellForPos((box.min + box.max) * 0.5f);
    while (!full && placed < wanted) {
        GridCell const cell = mTerrain->_getClosestGridCell(centre, 20, GC::MATERIAL_EMPTY);
        // Getting centre back is taken as no empty cell found. Each other round fills one cell and
        // raises placed, so the loop ends.
        if (cell == centre || !hider->addAlgae(cell))
            break;
        grow(cell);
    }
}

// Hangs each child on the parent it names without moving it: the world position, angle and scale
// are read first, then turned into values local to the parent.
void World::_setupObjectParents()
{
    for (InteractiveObject* child : mRegistry.all()) {
        std::string const& parentName = child->getParentName();
        if (parentName.empty())
            continue;
        InteractiveObject* parent = nullptr;
        // With several objects of the same name the first in the registry becomes the parent. A
        // name that matches nothing is passed over without a warning.
        for (InteractiveObject* candidate : mRegistry.all()) {
            if (parentName == candidate->getName()) {
                parent = candidate;
                break;
            }
        }
        if (parent == nullptr)
            continue;
        if (parent == child) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: object '%s' names itself as its parent; skipped", child->getName());
            continue;
        }
        // All six values are read before addChild, since from then on the child's local values
        // count relative to the parent.
        Vector2 const p = parent->getWorldPosition();
        float const a = parent->getWorldAngle();
        Vector2 const s = parent->getWorldScale();
        Vector2 const o = child->getWorldPosition();
        float const b = child->getWorldAngle();
        Vector2 const r = child->getWorldScale();
        // addChild refuses an ancestor, which is how a loop shows.
        if (!parent->addChild(child)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: parent '%s' of '%s' would close a loop; skipped",
                                   parentName.c_str(), child->getName());
            continue;
        }
        // The offset is divided by the parent's scale and turned back by its angle. For a parent
        // at (1, 0), turned 90 degrees with scale 2, and a child at (1, 4), d is (0, 2) and the
        // local position (2, 0). The parent's scale must not be 0 in either axis.
        Vector2 d((o.x - p.x) / s.x, (o.y - p.y) / s.y);
        float const c = std::cos(-a);
        float const sn = std::sin(-a);
        child->setLocalPosition(Vector2(d.x * c - d.y * sn, d.x * sn + d.y * c));
        child->setLocalScale(Vector2(r.x / s.x, r.y / s.y));
        child->setLocalAngle(b - a);
        // The flags mark the world values as out of date, so that they are worked out anew from
        // the local ones just set.
        child->setWorldPosDirty(true);
        child->setWorldScaleDirty(true);
        child->setWorldAngleDirty(true);
    }
}

} // namespace Varno
