// One effect particle: the moving head plus its lifetime, fades, spin,
// drawing offset, texture choice and size phases.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/particles/BaseParticle.h"

#include <cstdint>

namespace Tavrin {

struct Particle : public BaseParticle {
    // Seconds left; only a positive value counts down, and exactly -1 draws
    // as an immortal particle that never fades.
    float lifeLeft = -1.0f;
    bool alive = false;
    // The owner's flag for adding its own forces; the set never reads it.
    bool useForce = false;
    // From pos to the quad's centre, turned with the particle.
    Vector2 offset;
    Vector2 startSize;
    Vector2 growToSize;
    // Degrees.
    float angle = 0.0f;
    // Total life in seconds; age = lifeTime - lifeLeft.
    float lifeTime = -1.0f;
    // Degrees added to angle per step.
    float omega = 0.0f;
    float fadeOutTime = 0.1f;
    // 0: no fade-in.
    float fadeInTime = 0.0f;
    int32_t textureIndex = 0;
    // Age at which growing from startSize to size ends.
    float apexStart = 0.0f;
    // Age from which the size moves on to growToSize.
    float apexEnd = 0.0f;
    bool sizeSlerpStart = false;
    bool sizeSlerpEnd = false;

    // Fills a slot taken off a set's free list; every set spawns this way.
    void spawn(float newMass, Vector2 const& newPos, Vector2 const& newOldPos, float newAngle,
               Vector2 const& newSize, Vector2 const& newVel, Vector2 const& newForce, float life,
               float newOmega, int32_t tag)
    {
        mass = newMass;
        invMass = newMass != 0.0f ? 1.0f / newMass : 0.0f;
        angle = newAngle;
        pos = newPos;
        oldPos = newOldPos;
        vel = newVel;
        force = newForce;
        size = newSize;
        lifeLeft = life;
        lifeTime = life;
        omega = newOmega;
        textureIndex = tag;
        alive = true;
        useForce = true;
        growToSize = newSize;
        fadeOutTime = 0.5f;
    }
};

} // namespace Tavrin
