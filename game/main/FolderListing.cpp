// Folder listings from the content folder, for the editor's level browser.
#include "game/main/FolderListing.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "game/app/GameConstants.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

// Answers requests for folder contents with a broadcast message. messageRx reads the folder and
// extension from the request, diskFolder turns the content path into a disk path, and list reads
// and sorts the names. A failure at either step still sends a reply, with count 0, so the asker
// always hears back.
char const* const FolderListing::CONTENT_PREFIX = "/Content";

namespace {


bool endsWith(std::string const& name, std::string const& tail)
{
    // The name must be longer than the tail, so a file called just ".xml" does not match. The size
    // test also keeps the subtraction from wrapping.
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

FolderListing::FolderListing(std::string contentFolder)
    : Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY), mContentFolder(std::move(contentFolder))
{
}

std::string FolderListing::diskFolder(std::string const& dir) const
{
    std::string const prefix = CONTENT_PREFIX;
    // The prefix must end at a slash or at the end of the path: "/Content/Levels" passes,
    // "/ContentOld" does not.
    if (dir.compare(0, prefix.size(), prefix) != 0 || (dir.size() > prefix.size() && dir[prefix.size()] != '/'))
        return std::string();
    std::string const rest = dir.substr(prefix.size());
    for (size_t start = 0; start < rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        // Compares whole path parts, so "..a" is allowed, while "/Content/a/../b" is refused even
        // though it would stay inside.
        if (rest.compare(start, end - start, "..") == 0 && end - start == 2)
            return std::string();
        start = end + 1;
    }
    // rest keeps its leading slash, and it is empty for plain "/Content", which gives the content
    // folder itself.
    return mContentFolder + rest;
}

bool FolderListing::list(std::string const& folder, std::string const& extension, std::vector<std::string>& entries)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return false;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string const tail = extension.empty() ? std::string() : "." + extension;
    while (dirent* entry = readdir(directory)) {
        // Copied at once, because the next readdir may overwrite the entry.
        std::string const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // stat follows symbolic links, so a link is listed as whatever it points to. An entry that
        // cannot be examined is skipped rather than failing the listing.
        if (stat((folder + "/" + name).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            folders.push_back(name);
        else if (S_ISREG(info.st_mode) && (tail.empty() || endsWith(name, tail)))
            files.push_back(name);
    }
    closedir(directory);
    // readdir promises no order. Sorting the two groups separately keeps the folders ahead of the
    // files.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    entries = folders;
    entries.insert(entries.end(), files.begin(), files.end());
    return true;
}

bool FolderListing::messageRx(Tavrin::Message const& message)
{
    if (message.mId != LM_LIST_FOLDER)
        return false;
    Tavrin::Property const* dirValue = message.mProperties.getValueForKey("dir");
    Tavrin::Property const* extensionValue = message.mProperties.getValueForKey("extension");
    std::string const dir = dirValue != nullptr ? dirValue->asString() : std::string();
    std::string const folder = diskFolder(dir);
    std::vector<std::string> entries;
    // Both failure branches leave entries empty, which gives the reply its count of 0.
    if (folder.empty())
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "FolderListing: '%s' is not a folder of the content; nothing listed", dir.c_str());
    else if (!list(folder, extensionValue != nullptr ? extensionValue->asString() : std::string(), entries))
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "FolderListing: folder '%s' cannot be read; nothing listed", folder.c_str());
    Tavrin::Message reply(GC::PLATFORM_MESSAGE_CATEGORY, LM_FOLDER_LISTING);
    reply.mProperties.setValueForKey("count", Tavrin::Property(int(entries.size())));
    for (size_t i = 0; i < entries.size(); ++i) {
        char key[16];
        // Keys are plain decimal indices in list order. Sixteen characters hold the ten digits of
        // the largest 32-bit value and the terminator.
        std::snprintf(key, sizeof(key), "%u", unsigned(i));
        reply.mProperties.setValueForKey(key, Tavrin::Property(entries[i]));
    }
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(reply);
    return true;
}
