// A floating ball, hot or cold, that changes the temperature of what it falls
// into, once: a cold one freezes the water or condenses the steam it touches,
// a hot one boils the water or melts the ice; then it is gone.
#pragma once

#include "game/app/GameConstants.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/ParticleDescription.h"
#include "game/objects/Floater.h"

#include <cstdint>

namespace Varno {

class TemperatureBall : public Floater {
public:
    enum TemperatureType : int32_t { TT_HOT = 0, TT_COLD = 1 };

    TemperatureBall(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~TemperatureBall() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    // The floater's step, then the effect of the contact the step's collisions recorded.
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    // The World tells it of each terrain cell a point of its body enters.
    void hasCollidedWithMaterial(GridCell cell, GC::MaterialType material);
    // 1 cold, 0 hot.
    int getTemperatureType() const { return mTemperatureType; }
    bool isCollisionPending() const { return mCollisionPending; }

private:
    int32_t mTemperatureType = TT_COLD;
    // The latest contact of the step, waiting for update.
    bool mCollisionPending = false;
    bool mPendingIsFluid = false;
    ParticleDescription mPendingParticle;
    GridCell mPendingCell;
    GC::MaterialType mPendingMaterial = GC::MaterialType(0);
};

} // namespace Varno
