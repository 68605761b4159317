// Archive descriptions of unpacked content packs. The pack's folder exists on
// no disk and the user store is the scratch folder, so nothing else can be deleted.
#include "FuzzFileSource.h"

#include "engine/content/ZipUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource& source = Fuzz::FuzzFileSource::instance();
    source.serve("/Packs/fuzz/description.xml", data, size);
    Tavrin::ZipUtilities::LoadArchiveDescription("/Packs/fuzz/description.xml", source.folder() + "/", false);
    return 0;
}
