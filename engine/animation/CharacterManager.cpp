// The character table: actors made on request, deleted on removal or at exit.
#include "engine/animation/CharacterManager.h"

#include "engine/animation/SkeletonActor.h"

namespace Tavrin {

CharacterManager* CharacterManager::getInstancePtr()
{
    static CharacterManager instance;
    return &instance;
}

CharacterManager::CharacterManager() {}

CharacterManager::~CharacterManager()
{
    for (auto& entry : mActors)
        delete entry.second;
    mActors.clear();
}

SkeletonActor* CharacterManager::createSkeletonActorWithID(int id)
{
    if (mActors.find(id) != mActors.end())
        return nullptr;
    SkeletonActor* actor = new SkeletonActor();
    mActors[id] = actor;
    return actor;
}

void CharacterManager::destroySkeletonActorWithID(int id)
{
    auto found = mActors.find(id);
    if (found == mActors.end())
        return;
    // Out of the table first: the actor's teardown must not find itself there.
    SkeletonActor* actor = found->second;
    mActors.erase(found);
    delete actor;
}

} // namespace Tavrin
