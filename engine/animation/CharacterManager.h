// Keeps the characters that outlive the screens and worlds showing them (the
// hero under id 1000), so that one loaded actor is reused by each of them.
#pragma once

#include "engine/core/Noncopyable.h"

#include <map>

namespace Tavrin {

class SkeletonActor;

class CharacterManager : private Utilities::noncopyable_::noncopyable {
public:
    // Built on the first call; destroyed, with every actor left, at exit.
    static CharacterManager* getInstancePtr();

    CharacterManager();
    ~CharacterManager();

    // A new, unloaded actor; null, changing nothing, when the id is taken.
    SkeletonActor* createSkeletonActorWithID(int id);
    SkeletonActor* getSkeletonActorWithID(int id)
    {
        auto found = mActors.find(id);
        return found != mActors.end() ? found->second : nullptr;
    }
    // Users must drop their pointers to the actor.
    void destroySkeletonActorWithID(int id);

    // Owned; never a null entry.
    std::map<int, SkeletonActor*> mActors;
};

} // namespace Tavrin
