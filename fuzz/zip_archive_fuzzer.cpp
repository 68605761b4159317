// Zip archives as a file source: every entry is read through the file manager.
#include "FuzzFileSource.h"

#include "engine/core/Callback.h"
#include "engine/core/FH_ZipFileSystem.h"
#include "engine/core/PropertyList.h"

namespace {

// Mounts the input as a zip source, reads each entry name it lists, then unmounts it. This
// callback owns every buffer it is handed and frees it.
void entryRead(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    delete[] record->buffer;
    record->buffer = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = Fuzz::FuzzFileSource::instance().writeFile("fuzz.zip", data, size);
    Tavrin::FileManager* manager = Tavrin::FileManager::getInstancePtr();
    auto* zip = new Tavrin::FileManager::FH_ZipFileSystem(path, "assets/");
    // Lower numbers are tried first: 20 below the default puts the archive ahead of the fuzz
    // source, which sits at 10 below.
    manager->addFileHandler(Tavrin::FileManager::DEFAULT_HANDLER_PRIORITY - 20, zip);
    for (std::string const& entry : zip->mEntryNames)
        manager->readFile("/" + entry, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&entryRead)),
                          Tavrin::PropertyList(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
    // Must come before the delete, or the manager would keep a dangling handler for the next
    // input.
    manager->removeFileHandler(zip);
    delete zip;
    return 0;
}
