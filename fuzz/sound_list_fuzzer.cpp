// The sound list, read by the sound manager's start-up, then counted and emptied.
#include "FuzzFileSource.h"

#include "engine/sound/SoundManager.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Sounds/fuzz.xml", data, size);
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->init("/Sounds/fuzz.xml", 22050);
    for (int group = 0; group < 4; ++group)
        sounds->soundCountForGroup(group);
    sounds->unloadAllSounds();
    return 0;
}
