#include "support/FileSearchFront.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"

namespace TestSupport {

FileSearchFront::FileSearchFront(std::string const& folder)
    : mFolder(folder), mSavedTags(Tavrin::FileManager::getInstancePtr()->getPlatformTags())
{
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(0, folder);
}

FileSearchFront::FileSearchFront(std::string const& folder, std::vector<std::string> const& tags)
    : FileSearchFront(folder)
{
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
