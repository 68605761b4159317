// The reactions between fluid types: the behaviour that hears of each pair of
// types, and the contacts a step found handed to its callback.
#include "game/fluids/Fluids.h"

namespace Varno {

// ---------------------------------------------------------------- reactions

void Fluids::_buildCollisionBehaviorGrid()
{
    mCollisionBehaviorGrid.fill(nullptr);
}

// Takes ownership at the call: a behaviour for an unusable type is deleted here, so the caller
// must not touch it afterwards. Registering a pair again redirects the lookup to the newer
// behaviour, while the older one stays in the owning list.
void Fluids::addCollisionBehavior(int fluidA, int fluidB, CollisionBehavior* behaviour)
{
    if (behaviour == nullptr)
        return;
    if (!_typeUsable(fluidA) || !_typeUsable(fluidB)) {
        delete behaviour;
        return;
    }
    mCollisionBehaviors.push_back(behaviour);
    // Both orders are filled, so a lookup need not sort its types: types 1 and 2 share entries 5
    // and 7.
    mCollisionBehaviorGrid[size_t(fluidA * 3 + fluidB)] = behaviour;
    mCollisionBehaviorGrid[size_t(fluidB * 3 + fluidA)] = behaviour;
}

Fluids::CollisionBehavior* Fluids::_getCollisionBehavior(int a, int b) const
{
    if (a < 0 || b < 0 || a >= NUM_FLUID_TYPES || b >= NUM_FLUID_TYPES)
        return nullptr;
    return mCollisionBehaviorGrid[size_t(a * 3 + b)];
}

void Fluids::_handleParticleCollisions()
{
    // The count is taken beforehand, so a behaviour added by a callback waits for the next call.
    size_t const count = mCollisionBehaviors.size();
    for (size_t i = 0; i < count; ++i) {
        CollisionBehavior* behaviour = mCollisionBehaviors[i];
        if (behaviour->records.empty())
            continue;
        if (!behaviour->callback.isNull()) {
            mRecordsCopy.assign(behaviour->records.begin(), behaviour->records.end());
            behaviour->callback->invoke(&mRecordsCopy);
        }
        // Cleared even without a callback, so contacts don't pile up.
        behaviour->records.clear();
    }
}

} // namespace Varno
