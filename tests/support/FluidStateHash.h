// FNV-1a over the bits of every live particle's state, in slot order: equal
// hashes mean the fluid computed the same floats to the last bit.
#pragma once

#include "engine/particles/FluidParticleSet.h"
#include "game/fluids/Fluids.h"

#include <cstddef>
#include <cstdint>

namespace TestSupport {

inline uint64_t fluidStateHash(Varno::Fluids& fluids)
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](void const* data, size_t size) {
        unsigned char const* bytes = static_cast<unsigned char const*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (int32_t type = 0; type < 3; ++type) {
        Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(type);
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            Tavrin::FluidParticle const& p = *set.getParticle(i);
            if (!p.alive)
                continue;
            float const fields[] = {p.pos.x,   p.pos.y,   p.oldPos.x, p.oldPos.y,     p.vel.x,
                                    p.vel.y,   p.size.x,  p.density,  p.nearDensity, p.orphanTime};
            mix(&type, sizeof type);
            mix(&i, sizeof i);
            mix(fields, sizeof fields);
        }
    }
    return h;
}

} // namespace TestSupport
