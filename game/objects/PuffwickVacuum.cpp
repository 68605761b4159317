// The puffwick vacuum's trigger zone: particles in it go, objects in it are told.
#include "game/objects/PuffwickVacuum.h"

#include "engine/core/Logger.h"

namespace Varno {

PuffwickVacuum::PuffwickVacuum(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    setObjectType(OT_PUFFWICK_VACUUM);
}

PuffwickVacuum::~PuffwickVacuum() {}

void PuffwickVacuum::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    // A list without the key leaves the index as it was.
    if (Tavrin::Property const* p = list.getValueForKey("TriggerShapeIndex")) {
        int32_t const index = p->asInt();
        // A negative index names no polygon; it would only hide a typo.
        if (index < 0) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "PuffwickVacuum '%s': TriggerShapeIndex %d names no polygon; no trigger", getName(),
                                   index);
            mTriggerShapeIndex = NO_TRIGGER;
        } else {
            mTriggerShapeIndex = index;
        }
    }
}

void PuffwickVacuum::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    // Without the first test a shape of -1 would equal NO_TRIGGER and be swallowed by a machine
    // that has no zone.
    if (mTriggerShapeIndex != NO_TRIGGER && shape == mTriggerShapeIndex) {
        remove = true;
        return;
    }
    remove = false;
    _handleCollision(fluids, particle, shape);
}

// Each call for the zone's shape reports again, so the receiver must cope with the same object
// coming more than once.
void PuffwickVacuum::objectHasCollided(int shape, InteractiveObject* other)
{
    if (mTriggerShapeIndex == NO_TRIGGER || shape != mTriggerShapeIndex || mHitCallback.isNull())
        return;
    PuffwickVacuumCallbackParameters record;
    record.vacuum = this;
    record.object = other;
    // The local copy keeps hold of the running callback even if it sets a new one on this vacuum
    // during the call.
    Tavrin::SharedPtr<Tavrin::Callback> const callback = mHitCallback;
    callback->invoke(&record);
}

} // namespace Varno
