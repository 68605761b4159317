// The head every particle record starts with, effect and fluid particles
// alike, so that code moving particles by forces takes either kind.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

struct BaseParticle {
    Vector2 pos;
    // pos - oldPos is the displacement the next step repeats.
    Vector2 oldPos;
    // Written by each step for the owners; the step never reads it.
    Vector2 vel;
    // Added to by owners between steps; scaled by invMass, used and cleared by the step.
    Vector2 force;
    // Full width and height of the drawn quad; a negative height mirrors it.
    Vector2 size = Vector2(1.0f, 1.0f);
    float mass = 0.0f;
    // 0 for mass 0, so such a particle feels no force.
    float invMass = 0.0f;
};

} // namespace Tavrin
