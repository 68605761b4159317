// A level's object file: read by the World beside a shipped level image, every
// object made by the factory and loaded from the shipped definition files,
// then a few steps of play so that what the properties set in motion runs.
#include "FuzzFileSource.h"

#include "engine/core/Callback.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "game/world/World.h"
#include "support/GLContext.h"

#include <cstdio>
#include <cstdlib>

namespace {

void levelLoaded(void*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Textures need a current context; without one the level image gives no grid.
    TestSupport::GLContext& context = TestSupport::GLContext::shared();
    if (!context.isCurrent()) {
        std::fprintf(stderr, "level_objects_fuzzer: no GL context: %s\n", context.failure().c_str());
        std::abort();
    }
    Fuzz::FuzzFileSource::instance();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1u, VARNO_FUZZ_CONTENT_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Varno/Levels/fuzz.xml", data, size);
    Varno::World world(0.8f, 90);
    world.loadLevel("/Varno/Levels/LP_ONE/first_drops.png", "/Varno/Levels/fuzz.xml",
                    Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&levelLoaded)));
    for (int i = 0; i < 8; ++i) {
        world.preUpdate(1.0f / 60.0f);
        world.update(1.0f / 60.0f);
        world.postUpdate(1.0f / 60.0f);
    }
    return 0;
}
