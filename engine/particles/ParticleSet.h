// The engine's pool of simple particles: effect spawners take particles that
// fade and expire, point-mass owners take immortal ones and push them with
// forces; one damped Verlet step per update, drawn as textured quads.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleSetCallbackParameters.h"
#include "engine/particles/ParticleSlotPool.h"
#include "engine/particles/VerletIntegrator.h"

#include <cstdint>
#include <vector>

namespace Tavrin {

class ParticleSet : private Utilities::noncopyable_::noncopyable {
public:
    explicit ParticleSet(unsigned maxParticles);
    ~ParticleSet();

    // For a set built with 0 that learns its size later. A set that already
    // holds particles is left alone: shifting them would break the free list.
    void initParticles(unsigned count);

    // False, with index -1 and a diagnostic, when no slot is free.
    bool addParticle(float mass, Vector2 const& pos, Vector2 const& oldPos, float angle, Vector2 const& size,
                     Vector2 const& vel, Vector2 const& force, float life, float omega, int textureIndex,
                     int& index);

    void updateParticles(float dt);
    // Frees a live particle's slot at once; any other index is ignored.
    void removeParticle(int32_t index);

    // Owners that move their particles themselves (the fluid decor, strands,
    // cloth) reach the records here; null outside the pool.
    Particle* getParticle(int32_t index);
    Particle const* getParticle(int32_t index) const;
    // -1 before the first particle is taken.
    int32_t getHighestIndex() const { return mPool.highestIndex(); }
    int32_t getLiveCount() const { return mPool.liveCount(); }
    // The slots the pool holds, alive or free.
    unsigned getCapacity() const { return mPool.size(); }
    unsigned getFreeCount() const { return mPool.freeCount(); }
    unsigned getMaxParticles() const { return mMaxParticles; }
    float getDamping() const { return mIntegrator.getDamping(); }
    void setDamping(float damping) { mIntegrator.setDamping(damping); }
    // The factor the spin speed keeps per step (1 keeps it).
    float getOmegaDamping() const { return mOmegaDamping; }
    void setOmegaDamping(float factor) { mOmegaDamping = factor; }
    // Called after every step with a ParticleSetCallbackParameters*; null for none.
    void setUpdateCallback(SharedPtr<Callback> const& callback) { mUpdateCallback = callback; }
    bool hasUpdateCallback() const { return !mUpdateCallback.isNull(); }

    Color _getParticleColor(Particle const* particle, Color const& base) const;

    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, Color const& color, int layer, float scale,
                       bool fade);
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, Color const& color, int layer);
    // Each particle with the texture at its textureIndex; a particle whose
    // index lies outside the list is not drawn.
    void drawParticles(SpriteBatch& batch, std::vector<SharedPtr<Texture>> const& textures, Color const& color,
                       int layer);

    // Each channel times the factor, truncated and held to 0..255.
    static Color _scaleColor(Color const& base, float factor);
    // The offset turned by an angle in degrees.
    static Vector2 _turn(Vector2 const& offset, float degrees);

    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;

private:
    // The highest index is -1 until the first particle is taken; after that never below 0.
    ParticleSlotPool<Particle> mPool;
    unsigned mMaxParticles;
    float mOmegaDamping;
    VerletIntegrator mIntegrator;
    SharedPtr<Callback> mUpdateCallback;

    void _drawParticle(SpriteBatch& batch, SharedPtr<Texture> const& texture, Particle const& particle,
                       Color const& color, int layer, float scale, bool fade) const;
};

} // namespace Tavrin
