/*
 * Slips one folder in ahead of the prefixes at priority 0 and takes it out again at the end. The
 * other prefixes stay searchable throughout, unlike under a scope that clears the list.
 */
#include "support/FileSearchFront.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"

namespace TestSupport {

FileSearchFront::FileSearchFront(std::string const& folder)
    : mFolder(folder), mSavedTags(Tavrin::FileManager::getInstancePtr()->getPlatformTags())
{
    Tavrin::FileManager::FH_StandardFileSystem* files = Tavrin::FileManager::getInstancePtr()->getDefaultHandler();
    // Equal priorities are searched in the order they came in, so the folders
    // already at 0 go in again behind this one.
    std::vector<std::string> behind;
    for (auto const& prefix : files->getSearchPrefixes()) {
        if (prefix.first == 0)
            behind.push_back(prefix.second);
    }
    // With A and B at priority 0, the order becomes folder, A, B. Prefixes at other priorities are
    // not touched.
    for (std::string const& prefix : behind)
        files->removeSearchPrefix(prefix);
    files->addSearchPrefix(0, folder);
    for (std::string const& prefix : behind)
        files->addSearchPrefix(0, prefix);
}

FileSearchFront::FileSearchFront(std::string const& folder, std::vector<std::string> const& tags)
    : FileSearchFront(folder)
{
    // The delegated constructor has already saved the old tags, so the destructor can restore
    // them.
    Tavrin::FileManager::getInstancePtr()->setPlatformTags(tags);
}

FileSearchFront::~FileSearchFront()
{
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->removeSearchPrefix(mFolder);
    files->setPlatformTags(mSavedTags);
    files->resetRequests();
}

} // namespace TestSupport
