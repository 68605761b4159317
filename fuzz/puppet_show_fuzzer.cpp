// Puppet-show files: the show read a root child per update as the puppet-show
// screen reads it, started, and played through a few long updates so every
// cue, move and transition of the input fires.
#include "FuzzFileSource.h"

#include "game/screens/ingame/ParallaxPuppetShow.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/PuppetShows/fuzz.ps", data, size);
    Varno::ParallaxPuppetShow show;
    show.init("/PuppetShows/fuzz.ps");
    show.start();
    // Loading ends by the camera-curve wait at the latest.
    for (int i = 0; i < 2000 && !show.isLoaded(); ++i)
        show.update(0.0f);
    for (int i = 0; i < 6 && show.update(2.5f); ++i) {
    }
    return 0;
}
