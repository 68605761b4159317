// The particle sets' damped Verlet step over parallel arrays.
#include "engine/particles/VerletIntegrator.h"

namespace Tavrin {

void VerletIntegrator::integrateParticles(Vector2* positions, Vector2* oldPositions, Vector2* velocities,
                                          Vector2 const* accelerations, float dt, int count) const
{
    for (int i = 0; i < count; ++i) {
        // The position before the step is needed twice: it feeds the sum below, and it becomes the
        // old position once that entry has been overwritten.
        Vector2 const old = positions[i];
        // With damping 1e-4, position 10, old position 9, acceleration 2 and dt 0.5 this gives 10
        // + 0.9999 + 0.5 = 11.4999.
        positions[i] = old + (old - oldPositions[i]) * (1.0f - mDamping) + (accelerations[i] * dt) * dt;
        oldPositions[i] = old;
    }
    // Has to follow the loop, as it reads the shifted pair: (11.4999 - 10) / 0.5 = 2.9998 in the
    // example.
    integrateVelocities(positions, oldPositions, velocities, dt, count);
}

void VerletIntegrator::integrateVelocities(Vector2 const* positions, Vector2 const* oldPositions,
                                           Vector2* velocities, float dt, int count) const
{
    if (dt == 0.0f)
        return;
    float const inverse = 1.0f / dt;
    for (int i = 0; i < count; ++i)
        velocities[i] = (positions[i] - oldPositions[i]) * inverse;
}

} // namespace Tavrin
