// Atlas descriptions, loaded and unloaded through the texture manager.
#include "FuzzFileSource.h"

#include "engine/graphics/TextureManager.h"

// The texture manager is one instance shared by all runs, so each atlas is unloaded, under the
// same path, before the next input arrives.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Atlases/fuzz.xml", data, size);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    textures->loadTextureAtlas("/Atlases/fuzz.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    textures->unloadTextureAtlas("/Atlases/fuzz.xml");
    return 0;
}
