// One particle of water, steam or black ooze: the moving head plus what the
// fluid step, the renderer and the reactions keep per particle.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/particles/BaseParticle.h"

#include <cstdint>

namespace Tavrin {

struct FluidParticle : public BaseParticle {
    // Seconds spent thin and slow; a converted particle starts one second behind.
    float orphanTime = -1.0f;
    bool alive = false;
    bool useForce = false;
    float density = 0.0f;
    float nearDensity = 0.0f;
    // Negative is cold, positive hot.
    float temperature = 0.0f;
    // 0..1 toward the density writers' third colour.
    float colorBlend = 0.0f;
    // Flat index of the grid cell whose list holds the particle.
    int32_t cell = 0;
    // Set once the particle has produced its contact record of this step.
    bool collisionRecorded = false;
    // False until a cell list holds the particle.
    bool inCellList = false;
    // Where the particle was k frames ago, trail[0] newest. Last, so that the
    // fields the step reads share the record's first cache lines.
    Vector2 trail[8];
};

} // namespace Tavrin
