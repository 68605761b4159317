// A condenser: steam that touches it is taken in and dripped out again as
// water at its spawn offsets, at a fixed rate, each new drop pushing aside
// the ones just before it. A cold icicle also shines and cools the level.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/RingBuffer.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/fluids/ParticleDescription.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Varno {

class IcyHot : public InteractiveObject {
public:
    enum TemperatureType : int32_t { TT_COLD = 0, TT_HOT = 1 };
    // Only the icicle is named; any other kind is a plain emitter.
    enum ObjectKind : int32_t { OK_ICICLE = 0, OK_PLAIN = 1 };
    // The one state it reports: a steam particle was taken in.
    enum State : int32_t { STATE_STEAM_TAKEN = 1 };

    struct StateChangeCallbackParameters {
        int32_t state = 0;
        Tavrin::Vector2 position;
    };

    static constexpr float ANIMATION_TIMER = 10.0f;
    static constexpr float GLOW_DURATION = 5.0f;
    static constexpr int NUM_LOOPS_FIND_SPAWN_POS = 3;
    static constexpr int RECENT_PARTICLES = 5;
    static constexpr int SPRITE_GLOW = 0;
    static constexpr int SPRITE_BODY = 1;

    IcyHot(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale, Fluids* fluids);
    ~IcyHot() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void _initFinished() override;

    void setStateChangeCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateChangeCallback = callback; }

    int32_t getTemperatureKind() const { return mTemperatureType; }
    int32_t getObjectKind() const { return mObjectKind; }
    bool isColdIcicle() const { return mTemperatureType == TT_COLD && mObjectKind == OK_ICICLE; }
    // Particles taken in and not yet dripped out.
    size_t getQueuedCount() const { return mQueue.size() - mQueueHead; }
    std::vector<std::pair<int, int>> const& getSpawnRanges() const { return mSpawnRanges; }
    std::vector<Tavrin::Vector2> const& getSpawnOffsets() const { return mSpawnOffsets; }
    bool showsGlow() const { return mShowGlow; }

private:
    bool _isIcicle() const { return mTemperatureType == TT_COLD && mObjectKind == OK_ICICLE; }
    void _emit(float dt);
    void _pushAside(Tavrin::Vector2 const& spawn, float h);

    // What the properties chose.
    Fluids* mFluids;
    int32_t mTemperatureType = TT_COLD;
    int32_t mObjectKind = OK_PLAIN;
    std::vector<Tavrin::Vector2> mSpawnOffsets;
    std::vector<std::pair<int, int>> mSpawnRanges;
    float mOffsetVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    int32_t mParticlesPerSecond = 1;

    // Particles taken in, read from mQueueHead on; the drops just made.
    std::vector<GC::FluidType> mQueue;
    size_t mQueueHead = 0;
    float mEmitAccumulator = 0.0f;
    Tavrin::RingBuffer<ParticleDescription> mRecentParticles{RECENT_PARTICLES};
    Tavrin::SharedPtr<Tavrin::Callback> mStateChangeCallback;

    // The icicle's shine and the glow's pulse.
    float mAnimationTimer = 0.0f;
    bool mShowGlow = true;
    float mGlowTimer = 0.0f;
    bool mGlowRising = true;
};

} // namespace Varno
