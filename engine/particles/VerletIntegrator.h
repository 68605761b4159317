// The damping of the particle sets' Verlet step, and the same step over plain
// parallel arrays of vectors.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class VerletIntegrator {
public:
    static constexpr float DAMPING = 1e-4f;

    VerletIntegrator() : mDamping(DAMPING) {}
    VerletIntegrator(VerletIntegrator const& other) = default;
    VerletIntegrator& operator=(VerletIntegrator const& other) = default;
    ~VerletIntegrator() {}

    // new = pos + (pos - oldPos) * (1 - damping) + acc * dt * dt over count
    // entries, then the velocities. The accelerations are left as they are.
    void integrateParticles(Vector2* positions, Vector2* oldPositions, Vector2* velocities,
                            Vector2 const* accelerations, float dt, int count) const;
    // velocity = (position - old position) / dt; a step of no time leaves the
    // velocities as they were rather than dividing by zero.
    void integrateVelocities(Vector2 const* positions, Vector2 const* oldPositions, Vector2* velocities, float dt,
                             int count) const;

    // The share of the previous displacement lost per step.
    float getDamping() const { return mDamping; }
    void setDamping(float damping) { mDamping = damping; }

private:
    float mDamping;
};

} // namespace Tavrin
