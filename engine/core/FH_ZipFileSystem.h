// Entries of a zip archive: the name without its leading '/', then the
// same name below the prefix (plain concatenation: "assets/" + "Varno/x").
#pragma once

#include "engine/core/FileManager.h"
#include "engine/core/Noncopyable.h"

#include <string>
#include <vector>

namespace Tavrin {

class ZipArchiveReader;

class FileManager::FH_ZipFileSystem : public FileManager::FileHandler,
                                      private Utilities::noncopyable_::noncopyable {
public:
    FH_ZipFileSystem(std::string const& archivePath, std::string const& prefix);
    ~FH_ZipFileSystem() override;
    void fileExists(std::string const& name, SharedPtr<Callback> callback,
                    PropertyList const& userData) override;
    void readFile(std::string const& name, SharedPtr<Callback> callback,
                  PropertyList const& userData) override;
    std::string getName() override { return "ZIP"; }

    ZipArchiveReader* mArchiveReader;
    std::string mPrefix;
    // Ascending byte order, as the reader lists them.
    std::vector<std::string> mEntryNames;

private:
    // The entry that serves the name, or false when the archive has none.
    bool _findEntry(std::string const& name, std::string& entry) const;
};

} // namespace Tavrin
