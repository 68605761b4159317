// The temperature ball: hot or cold from its properties, the water, steam or
// ice it touches recorded in the collision step, and its one effect on that
// pool through the World.
#include "game/objects/TemperatureBall.h"

#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "game/objects/WorldServices.h"

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

TemperatureBall::TemperatureBall(Vector2 const& position, float angle, Vector2 const& scale)
    : Floater(position, angle, scale)
{
    setObjectType(OT_TEMPERATURE_BALL);
    setOn(true);
    setInteractive(false);
}

TemperatureBall::~TemperatureBall() = default;

void TemperatureBall::setProperties(Tavrin::PropertyList const& list)
{
    Floater::setProperties(list);
    // Any text other than "cold" makes the ball hot; without the key the type stays as it was.
    if (Property const* p = list.getValueForKey("TemperatureType"))
        mTemperatureType = Tavrin::StringHelper::toLower(p->asString()) == "cold" ? TT_COLD : TT_HOT;
    if (Property const* p = list.getValueForKey("LocalScale")) {
        setLocalScale(p->asVector2());
        _updateGlobalShape(true);
    }
}

// Only notes the contact; the pool is changed later, in update. There is a single slot, so of
// several contacts before the next update the last one counts.
void TemperatureBall::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    remove = false;
    if (getRemove())
        return;
    bool const water = particle.fluidType == GC::FLUID_TYPE_WATER;
    // Water matters to both kinds of ball, steam only to a cold one, since a hot ball has nothing
    // to change in it.
    bool const steam = particle.fluidType == GC::FLUID_TYPE_STEAM && mTemperatureType == TT_COLD;
    if (water || steam) {
        mCollisionPending = true;
        mPendingIsFluid = true;
        mPendingParticle = particle;
    }
    Floater::_handleCollision(fluids, particle, shape);
}

// Shares the slot with the fluid contacts; mPendingIsFluid tells update which of the pending
// fields to read. A cold ball ignores ice.
void TemperatureBall::hasCollidedWithMaterial(GridCell cell, GC::MaterialType material)
{
    if (material != GC::MATERIAL_ICE || mTemperatureType != TT_HOT || getRemove())
        return;
    mCollisionPending = true;
    mPendingIsFluid = false;
    mPendingCell = cell;
    mPendingMaterial = material;
}

void TemperatureBall::update(float dt)
{
    Floater::update(dt);
    if (!mCollisionPending)
        return;
    // Cleared before anything can return, so a contact is tried once and a stale particle or cell
    // is never used again.
    mCollisionPending = false;
    WorldServices* world = getWorld();
    if (world == nullptr || getRemove())
        return;
    bool const cold = mTemperatureType == TT_COLD;
    // A pool that is gone by now (the particle taken since) leaves the ball for the next contact.
    int changed = 0;
    // Water is cooled or heated according to the ball, while steam is only ever cooled, and with a
    // pool scale of its own.
    if (mPendingIsFluid) {
        if (mPendingParticle.fluidType == GC::FLUID_TYPE_WATER)
            changed = world->changePoolTemperature(mPendingParticle, cold ? WorldServices::TEMP_COOL : WorldServices::TEMP_HEAT,
                                                   GC::POOL_H_SCALE_STANDARD, false);
        else if (mPendingParticle.fluidType == GC::FLUID_TYPE_STEAM && cold)
            changed = world->changePoolTemperature(mPendingParticle, WorldServices::TEMP_COOL, GC::POOL_H_SCALE_GENEROUS,
                                                   false);
    } else if (mPendingMaterial == GC::MATERIAL_ICE && !cold) {
        changed = world->changeMaterialPoolTemperature(mPendingCell, WorldServices::TEMP_HEAT);
    }
    // The ball is used up only if something really changed. Once marked for removal it takes no
    // new contacts, which limits it to one effect.
    if (changed > 0)
        setRemove(true);
}

} // namespace Varno
