// Emitter descriptions, read and then run for a few frames.
#include "FuzzFileSource.h"

#include "engine/particles/ParticleEmitter.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/fx/fuzz.emitter", data, size);
    Tavrin::ParticleEmitter emitter(0);
    emitter.loadFromXML("/fx/fuzz.emitter", Tavrin::SharedPtr<Tavrin::Callback>());
    emitter.mActive = true;
    for (int i = 0; i < 3; ++i)
        emitter.update(0.5f);
    return 0;
}
