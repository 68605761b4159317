/*
 * Swaps the whole prefix list for a single folder and rebuilds the list from a saved copy at the
 * end. The copies are taken in the initialisers, before setFolder() clears anything.
 */
#include "support/FileSearchScope.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"

namespace TestSupport {

namespace {

Tavrin::FileManager::FH_StandardFileSystem* defaultSource()
{
    return Tavrin::FileManager::getInstancePtr()->getDefaultHandler();
}

} // namespace

FileSearchScope::FileSearchScope(std::string const& folder)
    : mSavedPrefixes(defaultSource()->getSearchPrefixes()),
      mSavedTags(Tavrin::FileManager::getInstancePtr()->getPlatformTags())
{
    setFolder(folder);
}

FileSearchScope::FileSearchScope(std::string const& folder, std::vector<std::string> const& tags)
    : FileSearchScope(folder)
{
    Tavrin::FileManager::getInstancePtr()->setPlatformTags(tags);
}

FileSearchScope::~FileSearchScope()
{
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    defaultSource()->clearSearchPrefixes();
    // A multimap keeps equal keys in insertion order, so prefixes sharing a priority go back in
    // their saved order.
    for (auto const& prefix : mSavedPrefixes)
        defaultSource()->addSearchPrefix(prefix.first, prefix.second);
    files->setPlatformTags(mSavedTags);
    files->resetRequests();
}

// May be called repeatedly: the saved list is not touched, so the destructor still restores the
// first state.
void FileSearchScope::setFolder(std::string const& folder)
{
    defaultSource()->clearSearchPrefixes();
    defaultSource()->addSearchPrefix(1, folder);
}

} // namespace TestSupport
