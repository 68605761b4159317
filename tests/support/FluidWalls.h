// Walls for fluids stepped without a level: a box the particles stay in.
#pragma once

#include "engine/core/AABB.h"
#include "game/fluids/Fluids.h"

namespace TestSupport {

// Particles outside the box go back to its edge and lose the motion across it.
inline void applyWalls(Varno::Fluids& fluids, Tavrin::AABB const& box)
{
    for (int type = 0; type < 3; ++type) {
        Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(type);
        for (int i = 0; i <= set.getHighestIndex(); ++i) {
            Tavrin::FluidParticle& p = *set.getParticle(i);
            if (!p.alive)
                continue;
            if (p.pos.x < box.min.x || p.pos.x > box.max.x) {
                p.pos.x = p.pos.x < box.min.x ? box.min.x : box.max.x;
                p.oldPos.x = p.pos.x;
            }
            if (p.pos.y < box.min.y || p.pos.y > box.max.y) {
                p.pos.y = p.pos.y < box.min.y ? box.min.y : box.max.y;
                p.oldPos.y = p.pos.y;
            }
        }
    }
}

} // namespace TestSupport
