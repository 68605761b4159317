// Serves one fuzz input as a content file, ahead of every other source of the
// file manager, so each target reaches its parser through the game's own read
// path; parsers that read the file system directly get the bytes on disk.
#pragma once

#include "engine/core/FileManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

class FuzzFileSource : public Tavrin::FileManager::FileHandler {
public:
    // Registered with the file manager on first use, for the life of the process.
    static FuzzFileSource& instance();

    // From now on a read of `path` (without platform tag) answers these bytes;
    // every other name goes on to the next source.
    void serve(std::string const& path, uint8_t const* data, size_t size);
    // Writes the bytes to a file in this process's scratch folder and returns its path.
    std::string writeFile(std::string const& name, uint8_t const* data, size_t size);
    // The same for a database file, first removing the journal and write-ahead
    // files an earlier input may have left, which SQLite would apply to this one.
    std::string writeDatabase(std::string const& name, uint8_t const* data, size_t size);
    // The scratch folder, for targets that need a user store.
    std::string const& folder() const { return mFolder; }

    void fileExists(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                    Tavrin::PropertyList const& userData) override;
    void readFile(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                  Tavrin::PropertyList const& userData) override;
    std::string getName() override { return "FUZZ"; }

private:
    FuzzFileSource();

    std::string mPath;
    std::string mBytes;
    std::string mFolder;
};

} // namespace Fuzz
