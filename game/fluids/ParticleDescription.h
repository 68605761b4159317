// The name of one fluid particle: its fluid type and its slot in that type's set.
#pragma once

#include <cstdint>

namespace Varno {

struct ParticleDescription {
    int32_t fluidType = 0;
    int32_t particleIndex = 0;

    bool operator==(ParticleDescription const& other) const
    {
        return fluidType == other.fluidType && particleIndex == other.particleIndex;
    }
    bool operator!=(ParticleDescription const& other) const { return !(*this == other); }
};

} // namespace Varno
