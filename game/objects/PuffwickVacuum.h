// The machine a balloon level ends in: fluid that enters its trigger zone is
// swallowed, and a soft body that touches the zone is reported, so the level
// rules can count the balloon in.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>

namespace Varno {

class PuffwickVacuum : public InteractiveObject {
public:
    // What the hit callback receives; valid only during the call.
    struct PuffwickVacuumCallbackParameters {
        InteractiveObject* vacuum = nullptr;
        InteractiveObject* object = nullptr;
    };
    // Without a TriggerShapeIndex key the machine has no trigger zone at all.
    static constexpr int32_t NO_TRIGGER = -1;

    PuffwickVacuum(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~PuffwickVacuum() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void objectHasCollided(int shape, InteractiveObject* other) override;

    void setHitCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mHitCallback = callback; }
    int32_t getTriggerShapeIndex() const { return mTriggerShapeIndex; }

private:
    int32_t mTriggerShapeIndex = NO_TRIGGER;
    Tavrin::SharedPtr<Tavrin::Callback> mHitCallback;
};

} // namespace Varno
