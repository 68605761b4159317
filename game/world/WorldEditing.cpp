// The level editor's edits of the world's object list: deleting an object
// the way a level deletes one in play, and moving one to either end.
#include "game/world/World.h"

#include "game/objects/InteractiveObject.h"

namespace Varno {

bool World::deleteObject(InteractiveObject* object)
{
    if (object == nullptr || !mRegistry.holds(object))
        return false;
    _removeObjectReferences(object);
    mRegistry.remove(object);
    // Doors held by generators, drains held by fans, spouts held by balloons:
    // every holder lets go before the object goes.
    for (InteractiveObject* other : mRegistry.all())
        other->notifyObjectDestroyed(object);
    delete object;
    return true;
}

bool World::moveObjectToStart(InteractiveObject* object) { return mRegistry.moveToStart(object); }

bool World::moveObjectToEnd(InteractiveObject* object) { return mRegistry.moveToEnd(object); }

} // namespace Varno
