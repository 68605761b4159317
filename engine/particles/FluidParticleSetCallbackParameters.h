// What a fluid particle set hands its update callback; valid during the call only.
#pragma once

namespace Tavrin {

class FluidParticleSet;

struct FluidParticleSetCallbackParameters {
    FluidParticleSet* particleSet;
};

} // namespace Tavrin
