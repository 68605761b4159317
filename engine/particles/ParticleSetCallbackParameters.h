// What a particle set hands its update callback; valid during the call only.
#pragma once

namespace Tavrin {

class ParticleSet;

struct ParticleSetCallbackParameters {
    ParticleSet* particleSet;
};

} // namespace Tavrin
