// Moving the drops an emitter made last off the point where its next one
// appears, so that the new drop does not land on them.
#pragma once

#include "engine/core/RingBuffer.h"
#include "engine/core/Vector2.h"
#include "engine/particles/FluidParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/ParticleDescription.h"

namespace Varno::detail::objects {

// Up to `passes` passes over the recent drops, newest first: `push(position,
// shift)` gives the shift of a drop at that position, or false when the drop
// is out of reach. A drop moves whole, its previous position with it, so its
// speed is kept. The passes end once one moves nothing, as every later one
// would then find the same.
template <typename Push>
void clearSpawn(Fluids& fluids, Tavrin::RingBuffer<ParticleDescription> const& recent, int passes, Push const& push)
{
    for (int pass = 0; pass < passes; ++pass) {
        bool moved = false;
        for (int k = 0; k < recent.getCount(); ++k) {
            ParticleDescription const d = recent.getValue(k);
            Tavrin::FluidParticleSet* set = fluids.getParticlesForFluid(d.fluidType);
            Tavrin::FluidParticle* p = set != nullptr ? set->getParticle(d.particleIndex) : nullptr;
            Tavrin::Vector2 shift;
            if (p == nullptr || !p->alive || !push(p->pos, shift))
                continue;
            p->pos = p->pos + shift;
            p->oldPos = p->oldPos + shift;
            moved = true;
        }
        if (!moved)
            break;
    }
}

} // namespace Varno::detail::objects
