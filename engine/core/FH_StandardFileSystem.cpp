// The file-system source of the file manager: tries the name behind each
// search prefix (plain concatenation: "." + "/Varno/x"), and a name that is no
// content path, or lies inside a search folder already, also as it is.
#include "engine/core/FH_StandardFileSystem.h"

#include "engine/core/FileHelper.h"
#include "engine/core/Logger.h"

#include <cstdio>
#include <sys/stat.h>

namespace Tavrin {

namespace {

enum class ReadOutcome { NOT_OPENED, READ, READ_FAILED };

// A folder opens on Linux but cannot be read: that is a read failure.
ReadOutcome readWholeFile(std::string const& path, char*& buffer, uint32_t& length)
{
    buffer = nullptr;
    length = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return ReadOutcome::NOT_OPENED;
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return ReadOutcome::NOT_OPENED;
    }
    size_t size = static_cast<size_t>(info.st_size);
    char* bytes = new char[size];
    size_t got = size > 0 ? std::fread(bytes, 1, size, file) : 0;
    bool failed = got != size || std::ferror(file);
    std::fclose(file);
    if (failed) {
        delete[] bytes;
        return ReadOutcome::READ_FAILED;
    }
    buffer = bytes;
    length = static_cast<uint32_t>(size);
    return ReadOutcome::READ;
}

} // namespace

FileManager::FH_StandardFileSystem::~FH_StandardFileSystem()
{
    mSearchPrefixes.clear();
}

std::vector<std::string> FileManager::FH_StandardFileSystem::_candidates(std::string const& name) const
{
    std::vector<std::string> candidates;
    // A content path ("/Varno/...") belongs to the content folders: opened at
    // the root, a folder of that name on the device would be read instead.
    // A relative name, a path already inside one of the folders, and every
    // name while no folder is set open as they are.
    bool asItIs = name.empty() || name[0] != '/' || mSearchPrefixes.empty();
    for (auto const& prefix : mSearchPrefixes)
        asItIs = asItIs || (!prefix.second.empty() && name.compare(0, prefix.second.size() + 1, prefix.second + "/") == 0);
    if (asItIs)
        candidates.push_back(name);
    for (auto const& prefix : mSearchPrefixes)
        candidates.push_back(prefix.second + name);
    return candidates;
}

void FileManager::FH_StandardFileSystem::addSearchPrefix(unsigned int priority, std::string const& prefix)
{
    mSearchPrefixes.insert(std::make_pair(priority, prefix));
}

void FileManager::FH_StandardFileSystem::removeSearchPrefix(std::string const& prefix)
{
    for (auto it = mSearchPrefixes.begin(); it != mSearchPrefixes.end(); ++it) {
        if (it->second == prefix) {
            mSearchPrefixes.erase(it);
            return;
        }
    }
}

void FileManager::FH_StandardFileSystem::clearSearchPrefixes()
{
    mSearchPrefixes.clear();
}

std::multimap<unsigned int, std::string> const& FileManager::FH_StandardFileSystem::getSearchPrefixes() const
{
    return mSearchPrefixes;
}

void FileManager::FH_StandardFileSystem::readFile(std::string const& name, SharedPtr<Callback> callback,
                                                  PropertyList const& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    for (std::string const& candidate : _candidates(name)) {
        char* buffer = nullptr;
        uint32_t length = 0;
        ReadOutcome outcome = readWholeFile(candidate, buffer, length);
        if (outcome == ReadOutcome::NOT_OPENED)
            continue;
        if (outcome == ReadOutcome::READ_FAILED) {
            // A short read is a failure of this name, never a short success.
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "read of %s failed after it opened", candidate.c_str());
            break;
        }
        manager->_readSuccess(name, this);
        if (callback.isNull()) {
            delete[] buffer;
            return;
        }
        ReadFileCallbackParameters params{name, buffer, length, candidate, getName(), &userData};
        callback->invoke(&params);
        return;
    }
    manager->_readFail(name, this, callback, userData);
}

void FileManager::FH_StandardFileSystem::fileExists(std::string const& name, SharedPtr<Callback> callback,
                                                    PropertyList const& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    for (std::string candidate : _candidates(name)) {
        if (!FileHelper::fileExists(candidate))
            continue;
        manager->_existSuccess(name, this);
        if (!callback.isNull()) {
            FileExistsCallbackParameters params{name, true, candidate, getName(), &userData};
            callback->invoke(&params);
        }
        return;
    }
    manager->_existFail(name, this, callback, userData);
}

} // namespace Tavrin
