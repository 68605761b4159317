// Actor animation descriptions, read by a skeleton actor whose skeleton file is missing.
#include "FuzzFileSource.h"

#include "engine/animation/SkeletonActor.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Actors/fuzz.xml", data, size);
    Tavrin::SkeletonActor actor;
    actor.loadSkeletonWithAnimationDescriptions("fuzz", "/Skeletons/none.xml", "/Actors/fuzz.xml");
    return 0;
}
