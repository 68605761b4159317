// Files on disk: the name itself, then each search prefix put directly in front of it.
#pragma once

#include "engine/core/FileManager.h"

#include <map>
#include <string>
#include <vector>

namespace Tavrin {

class FileManager::FH_StandardFileSystem : public FileManager::FileHandler {
public:
    ~FH_StandardFileSystem() override;
    void fileExists(std::string const& name, SharedPtr<Callback> callback,
                    PropertyList const& userData) override;
    void readFile(std::string const& name, SharedPtr<Callback> callback,
                  PropertyList const& userData) override;
    std::string getName() override { return "FILE_SYSTEM"; }

    std::multimap<unsigned int, std::string> mSearchPrefixes;

private:
    std::vector<std::string> _candidates(std::string const& name) const;
};

} // namespace Tavrin
