// Skeleton files, built through the skeleton's own read, then given the same
// bytes as its animation file.
#include "FuzzFileSource.h"

#include "engine/animation/Skeleton.h"
#include "engine/core/Callback.h"

namespace {

// Carries the skeleton from the load's callback to the target, which owns and deletes it. It must
// be cleared before each load, or a load that builds nothing would leave it pointing at the
// skeleton deleted in the run before.
Tavrin::Skeleton* gBuilt = nullptr;

void skeletonBuilt(void* parameters) { gBuilt = *static_cast<Tavrin::Skeleton**>(parameters); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Skeletons/fuzz.xml", data, size);
    gBuilt = nullptr;
    Tavrin::Skeleton::loadSkeletonWithCallback("/Skeletons/fuzz.xml",
                                               Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&skeletonBuilt)),
                                               Tavrin::Vector2(1, 2), 0.5f, Tavrin::Vector2(1, 1), "fuzz");
    // When the bytes gave no skeleton, an empty one stands in, so the animation reader still sees
    // the input.
    Tavrin::Skeleton* skeleton = gBuilt != nullptr ? gBuilt : new Tavrin::Skeleton("fuzz", 0);
    skeleton->loadAnimationsFromXml("/Skeletons/fuzz.xml");
    delete skeleton;
    return 0;
}
