// An effect particle that remembers the last N points of its path, so it can
// be drawn as a ribbon trailing behind it.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/particles/Particle.h"

#include <cstdint>

namespace Tavrin {

template <int N>
struct RibbonParticle : public Particle {
    int32_t numPoints = N;
    // Newest first.
    Vector2 points[N];
    // What these two mean is up to the owner that steers the particle.
    float turn = 0.0f;
    int32_t mode = 1;
};

} // namespace Tavrin
