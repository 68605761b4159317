// A sieve: its shape stops the fluids on its list and lets the others
// through, and it blocks a vacuum's pull only while fluid piles against it.
#pragma once

#include "engine/core/RingBuffer.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"

#include <set>

namespace Varno {

class Grate : public InteractiveObject {
public:
    static constexpr int SAMPLE_COUNT = 5;
    static constexpr float FIRST_SAMPLE_TIME = 0.1f;
    static constexpr float SAMPLE_TIME = 1.0f / 30.0f;
    static constexpr float DEFAULT_OCCLUDE_COUNT = 4.0f;

    Grate(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Grate() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    // True once the average of the recent windows reaches the occlude count.
    bool shouldOccludeVacuums() override;

    std::set<GC::FluidType> const& getCollideFluids() const { return mCollideFluids; }
    float getOccludeCount() const { return mOccludeCount; }

private:
    // Black ooze is always stopped.
    std::set<GC::FluidType> mCollideFluids{GC::FLUID_TYPE_BLACK_OOZE};
    // Particles stopped in the open window, and the counts of the last windows.
    int mCollisionCount = 0;
    Tavrin::RingBuffer<int> mCollisionSamples{SAMPLE_COUNT};
    float mSampleTimer = FIRST_SAMPLE_TIME;
    float mOccludeCount = DEFAULT_OCCLUDE_COUNT;
};

} // namespace Varno
