// The texture settings file, read by the texture manager as at start-up.
#include "FuzzFileSource.h"

#include "engine/graphics/TextureManager.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Data/fuzz.xml", data, size);
    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Data/fuzz.xml");
    return 0;
}
