// The zip-archive source of the file manager: serves content files from the
// entries of one archive, for instance a package whose content folder is inside it.
#include "engine/core/FH_ZipFileSystem.h"

#include "engine/core/Logger.h"
#include "engine/core/ZipArchiveReader.h"

#include <algorithm>

namespace Tavrin {

namespace {

// Deflate expands at most about 1032 times (258 bytes from a 2-bit code), so an
// entry claiming more than that of its stored bytes lies; the slack covers the
// smallest streams.
uint64_t const MAX_DEFLATE_RATIO = 1032;
uint64_t const EXPANSION_SLACK = 64;
// No content file of the game comes near this; a larger entry is refused unread.
uint64_t const MAX_ENTRY_SIZE = 256u * 1024u * 1024u;

} // namespace

FileManager::FH_ZipFileSystem::FH_ZipFileSystem(std::string const& archivePath, std::string const& prefix)
    : mArchiveReader(new ZipArchiveReader(archivePath)), mPrefix(prefix)
{
    mEntryNames = mArchiveReader->getFilenames();
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "zip source %s holds %u entries", archivePath.c_str(),
                   static_cast<unsigned>(mEntryNames.size()));
    for (std::string const& entry : mEntryNames)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "  %s", entry.c_str());
}

FileManager::FH_ZipFileSystem::~FH_ZipFileSystem()
{
    delete mArchiveReader;
}

bool FileManager::FH_ZipFileSystem::_findEntry(std::string const& name, std::string& entry) const
{
    std::string inArchive = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    if (std::binary_search(mEntryNames.begin(), mEntryNames.end(), inArchive)) {
        entry = inArchive;
        return true;
    }
    std::string prefixed = mPrefix + inArchive;
    if (std::binary_search(mEntryNames.begin(), mEntryNames.end(), prefixed)) {
        entry = prefixed;
        return true;
    }
    return false;
}

void FileManager::FH_ZipFileSystem::readFile(std::string const& name, SharedPtr<Callback> callback,
                                             PropertyList const& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    std::string entry;
    if (!_findEntry(name, entry)) {
        manager->_readFail(name, this, callback, userData);
        return;
    }
    // A listed entry that cannot be read is no file: the next source gets the name.
    if (!mArchiveReader->openFile(entry)) {
        manager->_readFail(name, this, callback, userData);
        return;
    }
    // Checked before the buffer is made: the sizes come from the archive itself.
    uint64_t const claimed = mArchiveReader->getCurrentUncompressedSize();
    uint64_t const stored = mArchiveReader->getCurrentCompressedSize();
    if (claimed > MAX_ENTRY_SIZE || claimed > stored * MAX_DEFLATE_RATIO + EXPANSION_SLACK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s refused: %llu bytes claimed from %llu stored (at most %llu)",
                       entry.c_str(), static_cast<unsigned long long>(claimed), static_cast<unsigned long long>(stored),
                       static_cast<unsigned long long>(MAX_ENTRY_SIZE));
        manager->_readFail(name, this, callback, userData);
        return;
    }
    uint32_t length = mArchiveReader->getCurrentFileSize();
    char* buffer = new char[length];
    int got = mArchiveReader->readCurrentFile(buffer);
    if (got < 0 || static_cast<uint32_t>(got) != length) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s could not be read", entry.c_str());
        delete[] buffer;
        manager->_readFail(name, this, callback, userData);
        return;
    }
    manager->_readSuccess(name, this);
    if (callback.isNull()) {
        delete[] buffer;
        return;
    }
    ReadFileCallbackParameters params{name, buffer, length, entry, getName(), &userData};
    callback->invoke(&params);
}

void FileManager::FH_ZipFileSystem::fileExists(std::string const& name, SharedPtr<Callback> callback,
                                               PropertyList const& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    std::string entry;
    if (!_findEntry(name, entry)) {
        manager->_existFail(name, this, callback, userData);
        return;
    }
    manager->_existSuccess(name, this);
    if (!callback.isNull()) {
        FileExistsCallbackParameters params{name, true, entry, getName(), &userData};
        callback->invoke(&params);
    }
}

} // namespace Tavrin
