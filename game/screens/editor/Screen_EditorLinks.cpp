// Links between objects: which selected pairs the link button links, what one
// press changes, and taking every link to an object away when it is deleted.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/widgets/Widget.h"
#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/World.h"

#include <algorithm>

namespace Varno {

namespace {

// Decides which pairs of objects the editor can link, toggles those links, removes them and
// gathers the lines that show them. Two stores hold links: the editor's records keep spout
// connections and switch targets by name, while converters, generators, fan drains and balloons
// are pointers held by the game objects themselves. The small type tests here feed both the check
// that enables the link button and the toggle that runs on a press, so a new kind of link has to
// be added to both. Removing an object's links has to clear both stores while the object still
// exists, because its name, type and pointer are all read.
Spout* asSpout(InteractiveObject* object)
{
    return object != nullptr && object->getObjectType() == InteractiveObject::OT_SPOUT ? dynamic_cast<Spout*>(object)
                                                                                        : nullptr;
}

// Source and drain spouts are separate sets of types, so one spout never counts as both. A spout
// of a type in neither set can take no part in a link that asks for a source or a drain.
bool isSourceSpout(InteractiveObject* object)
{
    Spout* spout = asSpout(object);
    if (spout == nullptr)
        return false;
    int const type = spout->getSpoutType();
    return type == Spout::ST_OPEN || type == Spout::ST_TOUCH || type == Spout::ST_PARTICLINATOR;
}

bool isDrainSpout(InteractiveObject* object)
{
    Spout* spout = asSpout(object);
    return spout != nullptr && (spout->getSpoutType() == Spout::ST_DRAIN || spout->getSpoutType() == Spout::ST_FORWARDER);
}

// Fans of other types give null here, which keeps them out of the link rules even though they are
// fans.
Fan* asVacuumFan(InteractiveObject* object)
{
    if (object == nullptr || object->getObjectType() != InteractiveObject::OT_FAN)
        return nullptr;
    Fan* fan = dynamic_cast<Fan*>(object);
    return fan != nullptr && fan->getFanType() == Fan::FT_VACUUM_MACHINE ? fan : nullptr;
}

// The stored type and the dynamic_cast must both agree. An object whose type number matches but
// whose class is not T gives null, so callers need only the null test.
template <class T>
T* ofType(InteractiveObject* object, int type)
{
    return object != nullptr && object->getObjectType() == type ? dynamic_cast<T*>(object) : nullptr;
}

bool isSwitch(InteractiveObject* object)
{
    return object != nullptr && object->getObjectType() == InteractiveObject::OT_SWITCH;
}

// The pair in either order.
template <class A, class B>
bool eitherWay(InteractiveObject* x, InteractiveObject* y, A a, B b)
{
    // With x a source spout and y a drain spout, the first half fails for the order (drain,
    // source) and the second half matches. Callers can therefore ignore the order in which the
    // selection stores its entries.
    return (a(x) && b(y)) || (a(y) && b(x));
}

} // namespace

// Earlier shares are overwritten, not scaled: three connections get 1/3 each, and a fourth brings
// all of them to 0.25. The empty list returns first because the division would otherwise be by
// zero.
void Screen_Editor::_equalProbabilities(std::vector<SpoutConnection>& connections)
{
    if (connections.empty())
        return;
    float const share = 1.0f / float(connections.size());
    for (SpoutConnection& connection : connections)
        connection.probability = share;
}

// Only a selection of exactly two entries can pass, which also makes the std::next below valid.
bool Screen_Editor::_selectionIsLinkable() const
{
    if (mSelection.size() != 2)
        return false;
    InteractiveObject* x = mSelection.begin()->first;
    InteractiveObject* y = std::next(mSelection.begin())->first;
    auto converter = [](InteractiveObject* o) { return ofType<FluidConverter>(o, InteractiveObject::OT_FLUID_CONVERTER) != nullptr; };
    auto balloon = [](InteractiveObject* o) { return ofType<WaterBalloon>(o, InteractiveObject::OT_WATER_BALLOON) != nullptr; };
    auto generator = [](InteractiveObject* o) { return ofType<Generator>(o, InteractiveObject::OT_GENERATOR) != nullptr; };
    auto door = [](InteractiveObject* o) { return ofType<Door>(o, InteractiveObject::OT_DOOR) != nullptr; };
    auto vacuumFan = [](InteractiveObject* o) { return asVacuumFan(o) != nullptr; };
    auto any = [](InteractiveObject*) { return true; };
    // The test that the two switch answers differ means exactly one of the pair is a switch. A
    // switch links to any other kind of object, but two switches together are refused.
    return eitherWay(x, y, isDrainSpout, isSourceSpout) || (isSwitch(x) != isSwitch(y) && eitherWay(x, y, isSwitch, any)) ||
           eitherWay(x, y, isSourceSpout, converter) || eitherWay(x, y, isDrainSpout, converter) ||
           eitherWay(x, y, isSourceSpout, balloon) || eitherWay(x, y, isDrainSpout, vacuumFan) ||
           eitherWay(x, y, isDrainSpout, generator) || eitherWay(x, y, door, generator);
}

void Screen_Editor::_showHideLinkButton()
{
    mLinkButtonEnabled = _selectionIsLinkable();
    if (Tavrin::Widget* button = widgetManager().getWidget(WIDGET_LINK))
        button->setEnabled(mLinkButtonEnabled);
}

// Sorts the selection into one variable per kind, then changes the link that fits. Each press is a
// toggle: a link that exists is removed, a missing one is made. Nothing here checks that the pair
// is linkable, so that rests on the button state from _selectionIsLinkable.
void Screen_Editor::_toggleLink()
{
    Door* door = nullptr;
    Fan* fan = nullptr;
    FluidConverter* converter = nullptr;
    Spout* source = nullptr;
    Spout* drain = nullptr;
    InteractiveObject* button = nullptr;
    WaterBalloon* balloon = nullptr;
    Generator* generator = nullptr;
    // Entries are dereferenced without a null test, so the selection must hold no null keys. If
    // two objects of one kind were selected, the later one would take the variable.
    for (auto const& entry : mSelection) {
        InteractiveObject* o = entry.first;
        if (Door* d = ofType<Door>(o, InteractiveObject::OT_DOOR))
            door = d;
        if (o->getObjectType() == InteractiveObject::OT_FAN)
            fan = asVacuumFan(o);
        if (FluidConverter* c = ofType<FluidConverter>(o, InteractiveObject::OT_FLUID_CONVERTER))
            converter = c;
        if (isSourceSpout(o))
            source = asSpout(o);
        if (isDrainSpout(o))
            drain = asSpout(o);
        if (isSwitch(o))
            button = o;
        if (WaterBalloon* b = ofType<WaterBalloon>(o, InteractiveObject::OT_WATER_BALLOON))
            balloon = b;
        if (Generator* g = ofType<Generator>(o, InteractiveObject::OT_GENERATOR))
            generator = g;
    }

    // The drain is handled apart from the chain further down, since it is the side that stores
    // connections to sources, its converter and its generators. A source is kept by name in the
    // drain's record, the others as pointers.
    if (drain != nullptr) {
        ObjectData* record = _getRecord(drain);
        for (auto const& entry : mSelection) {
            InteractiveObject* x = entry.first;
            if (x == drain)
                continue;
            if (isSourceSpout(x) && record != nullptr) {
                std::vector<SpoutConnection>& connections = record->spoutConnections;
                auto found = std::find_if(connections.begin(), connections.end(),
                                          [&](SpoutConnection const& c) { return c.name == x->getName(); });
                if (found != connections.end())
                    connections.erase(found);
                else
                    connections.push_back(SpoutConnection{x->getName(), 1.0f});
                // Runs after both adding and removing, so the 1.0 given to a new connection lasts
                // only until here. Going from one source to two gives 0.5 each, and removing one
                // brings the other back to 1.0.
                _equalProbabilities(connections);
            } else if (x->getObjectType() == InteractiveObject::OT_FLUID_CONVERTER) {
                // Linking the converter already set clears it; any other value, null included, is
                // replaced by the selected converter.
                drain->setConverter(drain->getConverter() == x ? nullptr : converter);
            } else if (x == fan) {
                fan->connectDrain(fan->getDrain() == drain ? nullptr : drain);
            } else if (x == generator) {
                if (drain->hasGenerator(generator))
                    drain->removeGenerator(generator);
                else
                    drain->addGenerator(generator);
            }
        }
    }

    // A switch comes first in this chain, so a switch paired with a converter or a generator only
    // changes the names in the switch's record and leaves the other object's own links alone.
    if (button != nullptr) {
        if (ObjectData* record = _getRecord(button)) {
            for (auto const& entry : mSelection) {
                if (entry.first == button)
                    continue;
                std::string const name = entry.first->getName();
                // erase returns how many names it removed. Zero means the object was not linked
                // yet, so the name is added; one means this press has just unlinked it.
                if (record->connectedObjects.erase(name) == 0)
                    record->connectedObjects.insert(name);
            }
        }
    } else if (converter != nullptr) {
        for (auto const& entry : mSelection) {
            Spout* spout = asSpout(entry.first);
            // The drain's converter was already toggled in the block above. Without the drain
            // test, the same press would toggle it a second time and undo the change.
            if (spout != nullptr && spout != drain)
                spout->setConverter(spout->getConverter() == converter ? nullptr : converter);
        }
    } else if (source != nullptr) {
        // A balloon that hangs on a spout, this one or another, is taken off;
        // a free one is tied to this spout.
        if (balloon != nullptr)
            balloon->attachToSpout(balloon->getAttachedSpout() != nullptr ? nullptr : source);
    } else if (door != nullptr && generator != nullptr) {
        if (door->hasGenerator(generator))
            door->removeGenerator(generator);
        else
            door->addGenerator(generator);
    }
    // The selection itself has not changed, but the button's state is worked out again from it
    // after every press.
    _showHideLinkButton();
}

// Clears the links in two passes: first the names kept in the records, then the pointers the
// objects in the world hold. It must run before the object is freed. Without a world only the
// first pass is done.
void Screen_Editor::_removeLinksToObject(InteractiveObject* object)
{
    if (object == nullptr)
        return;
    std::string const name = object->getName();
    for (ObjectData& record : mObjects) {
        if (record.object == object)
            continue;
        std::vector<SpoutConnection>& connections = record.spoutConnections;
        auto found = std::find_if(connections.begin(), connections.end(),
                                  [&](SpoutConnection const& c) { return c.name == name; });
        if (found != connections.end()) {
            // The remaining sources share the probability again. If one of four at 0.25 goes, the
            // other three rise to 1/3 each.
            connections.erase(found);
            _equalProbabilities(connections);
        }
        record.connectedObjects.erase(name);
    }
    if (!mWorld)
        return;
    std::vector<InteractiveObject*> const& objects = mWorld->getObjects();
    int const type = object->getObjectType();
    if (type == InteractiveObject::OT_FLUID_CONVERTER) {
        // A converter is known only to the spouts that point at it, so every object in the world
        // is searched for them.
        for (InteractiveObject* other : objects) {
            Spout* spout = asSpout(other);
            if (spout != nullptr && spout->getConverter() == object)
                spout->setConverter(nullptr);
        }
    }
    if (Generator* generator = ofType<Generator>(object, InteractiveObject::OT_GENERATOR)) {
        for (InteractiveObject* other : objects) {
            if (other == object)
                continue;
            if (Spout* spout = asSpout(other))
                spout->removeGenerator(generator);
            if (Door* door = ofType<Door>(other, InteractiveObject::OT_DOOR))
                door->removeGenerator(generator);
        }
        // The doors are copied first, so that the loop does not walk the generator's own list
        // while removeDoor is being called on it.
        std::vector<Door*> const doors = generator->getDoors();
        for (Door* door : doors)
            generator->removeDoor(door);
    }
    // A door stays in no generator's list, a spout is no fan's drain and holds
    // no balloon, whatever else still named it.
    if (Door* door = ofType<Door>(object, InteractiveObject::OT_DOOR)) {
        for (Generator* generator : door->getGenerators())
            door->removeGenerator(generator);
        for (InteractiveObject* other : objects) {
            if (Generator* generator = ofType<Generator>(other, InteractiveObject::OT_GENERATOR))
                generator->removeDoor(door);
        }
    }
    if (Spout* spout = asSpout(object)) {
        for (InteractiveObject* other : objects) {
            // Any type of fan is checked here, not only vacuum fans, so no drain pointer is left
            // behind whatever type the fan has.
            if (Fan* fan = ofType<Fan>(other, InteractiveObject::OT_FAN)) {
                if (fan->getDrain() == spout)
                    fan->connectDrain(nullptr);
            }
            if (WaterBalloon* balloon = ofType<WaterBalloon>(other, InteractiveObject::OT_WATER_BALLOON)) {
                if (balloon->getAttachedSpout() == spout)
                    balloon->attachToSpout(nullptr);
            }
        }
    }
    if (WaterBalloon* balloon = ofType<WaterBalloon>(object, InteractiveObject::OT_WATER_BALLOON)) {
        if (balloon->getAttachedSpout() != nullptr)
            balloon->attachToSpout(nullptr);
    }
    // The links the objects keep among themselves since the level was loaded
    // (a switch's driven objects, a spout's forwarding list).
    for (InteractiveObject* other : objects) {
        // The object itself is left out, and the call comes last, when the links known to the
        // editor have already been cleared.
        if (other != object)
            other->notifyObjectDestroyed(object);
    }
}

// ---------------------------------------------------------------- the links drawn

void Screen_Editor::_collectLinkLines(InteractiveObject* object, std::vector<LinkLine>& lines) const
{
    if (object == nullptr)
        return;
    // Lines with a missing end are dropped here. That lets the calls below pass a name lookup or a
    // getter's result straight in, even when a name no longer belongs to an object or a spout has
    // no converter. World positions are copied, so the lines must be gathered again after an
    // object moves.
    auto add = [&lines](InteractiveObject* from, InteractiveObject* to, Tavrin::Color const& colour, bool arrow) {
        if (from == nullptr || to == nullptr)
            return;
        LinkLine line;
        line.from = from->getWorldPosition();
        line.to = to->getWorldPosition();
        line.colour = colour;
        line.arrow = arrow;
        lines.push_back(line);
    };
    if (ObjectData const* record = _getRecord(object)) {
        // These arrows run from the drain that owns the record to each of its sources. Other links
        // are drawn as plain lines.
        for (SpoutConnection const& connection : record->spoutConnections)
            add(object, _getObject(connection.name), Tavrin::Color::Red, true);
        for (std::string const& name : record->connectedObjects)
            add(object, _getObject(name), Tavrin::Color::Green, false);
    }
    if (Door* door = ofType<Door>(object, InteractiveObject::OT_DOOR)) {
        for (Door::InputData const& input : door->getInputs())
            add(door, input.generator, Tavrin::Color::Cyan, false);
    }
    if (Fan* fan = asVacuumFan(object))
        add(fan, fan->getDrain(), Tavrin::Color::Purple, false);
    if (object->getObjectType() == InteractiveObject::OT_FLUID_CONVERTER) {
        // The converter keeps no list used here, so its lines are found from the other side, by
        // asking each recorded spout which converter it points to.
        for (ObjectData const& other : mObjects) {
            Spout* spout = asSpout(other.object);
            if (spout != nullptr && spout->getConverter() == object)
                add(object, spout, Tavrin::Color::Yellow, false);
        }
    }
    if (Generator* generator = ofType<Generator>(object, InteractiveObject::OT_GENERATOR)) {
        // Spouts and doors are asked whether they hold this generator, so selecting the generator
        // shows the same links as selecting the spout or door at the other end.
        for (ObjectData const& other : mObjects) {
            if (Spout* spout = asSpout(other.object)) {
                if (spout->hasGenerator(generator))
                    add(spout, generator, Tavrin::Color::Yellow, false);
            }
            if (Door* door = ofType<Door>(other.object, InteractiveObject::OT_DOOR)) {
                if (door->hasGenerator(generator))
                    add(door, generator, Tavrin::Color::Cyan, false);
            }
        }
    }
    if (Spout* spout = asSpout(object)) {
        add(spout, spout->getConverter(), Tavrin::Color::Yellow, false);
        for (Generator* generator : spout->getGenerators())
            add(spout, generator, Tavrin::Color::Yellow, false);
    }
    if (WaterBalloon* balloon = ofType<WaterBalloon>(object, InteractiveObject::OT_WATER_BALLOON))
        add(balloon, balloon->getAttachedSpout(), Tavrin::Color::Cyan, false);
}

} // namespace Varno
