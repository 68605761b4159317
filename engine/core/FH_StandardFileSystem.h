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

    // Tried after the name itself, in ascending priority; equal priorities keep insertion order.
    void addSearchPrefix(unsigned int priority, std::string const& prefix);
    // Takes out the first entry holding prefix; nothing when there is none.
    void removeSearchPrefix(std::string const& prefix);
    void clearSearchPrefixes();
    std::multimap<unsigned int, std::string> const& getSearchPrefixes() const;

private:
    std::multimap<unsigned int, std::string> mSearchPrefixes;

    std::vector<std::string> _candidates(std::string const& name) const;
};

} // namespace Tavrin
