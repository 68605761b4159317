// The level editor's edits of the world's object list: deleting an object
// the way a level deletes one in play, and moving one to either end.
#include "game/world/World.h"

#include "game/objects/InteractiveObject.h"

#include <algorithm>

namespace Varno {

bool World::deleteObject(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (object == nullptr || found == mObjects.end())
        return false;
    _removeObjectReferences(object);
    mObjects.erase(found);
    // Doors held by generators, drains held by fans, spouts held by balloons:
    // every holder lets go before the object goes.
    for (InteractiveObject* other : mObjects)
        other->notifyObjectDestroyed(object);
    delete object;
    return true;
}

bool World::moveObjectToStart(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (object == nullptr || found == mObjects.end())
        return false;
    std::rotate(mObjects.begin(), found, found + 1);
    return true;
}

bool World::moveObjectToEnd(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (object == nullptr || found == mObjects.end())
        return false;
    std::rotate(found, found + 1, mObjects.end());
    return true;
}

} // namespace Varno
