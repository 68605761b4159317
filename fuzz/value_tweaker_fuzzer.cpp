// Tuning files of the value tweaker, read by full path as the game does.
#include "FuzzFileSource.h"

#include "engine/core/ValueTweaker.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Each input starts from no tuning values, as the game does, so the table
    // holds one file's names at most and does not grow over a long run.
    Tavrin::ValueTweaker::mTweakables.clear();
    std::string const path = Fuzz::FuzzFileSource::instance().writeFile("fuzz.tweak", data, size);
    Tavrin::ValueTweaker::loadFromFile(path);
    // Read back as the tuned objects would.
    Tavrin::ValueTweaker::getTweakableValueInt("speed");
    Tavrin::ValueTweaker::getTweakableValueColor("tint");
    Tavrin::ValueTweaker::getTweakableValueRect("area");
    return 0;
}
