// Zip archive reading: one walk over the central directory builds the index,
// after which an entry is reached by restoring its recorded position.
#include "engine/core/ZipArchiveReader.h"

#include "engine/core/Logger.h"

#include <climits>
#include <cstring>

namespace Tavrin {

namespace {

// Size of a local file header before its name and extra field.
const uint64_t LOCAL_HEADER_FIXED_SIZE = 30;
const uLong INDEX_NAME_BUFFER_SIZE = 256;

// minizip keeps the local-header offset to itself; opening the entry raw
// (no inflating, no checksum) exposes where its data starts, and the local
// header sits the fixed header, the name and the local extra field before it.
int findLocalHeaderOffset(unzFile file, unz_file_info64 const& info, uint64_t& offset)
{
    int method = 0;
    int level = 0;
    int status = unzOpenCurrentFile2(file, &method, &level, 1);
    if (status != UNZ_OK)
        return status;
    uint64_t dataStart = unzGetCurrentFileZStreamPos64(file);
    int localExtraSize = unzGetLocalExtrafield(file, nullptr, 0);
    unzCloseCurrentFile(file);
    if (localExtraSize < 0)
        return localExtraSize;
    uint64_t before = LOCAL_HEADER_FIXED_SIZE + info.size_filename + static_cast<uint64_t>(localExtraSize);
    if (dataStart < before)
        return UNZ_BADZIPFILE;
    offset = dataStart - before;
    return UNZ_OK;
}

} // namespace

int unzGetCurrentFileInfoAndLocation64(unzFile file, unz_file_info64* fileInfo,
                                       uint64_t* localHeaderOffset, char* fileName,
                                       uLong fileNameBufferSize, void* extraField,
                                       uLong extraFieldBufferSize, char* comment,
                                       uLong commentBufferSize, uint64_t* entryNumber,
                                       uint64_t* directoryPosition)
{
    if (file == nullptr)
        return UNZ_PARAMERROR;
    unz_file_info64 info;
    int status = unzGetCurrentFileInfo64(file, &info, fileName, fileNameBufferSize, extraField,
                                         extraFieldBufferSize, comment, commentBufferSize);
    if (status != UNZ_OK)
        return status;
    // minizip leaves a name that fills the buffer unterminated.
    if (fileName != nullptr && fileNameBufferSize > 0 && info.size_filename >= fileNameBufferSize)
        fileName[fileNameBufferSize - 1] = '\0';

    unz64_file_pos position;
    status = unzGetFilePos64(file, &position);
    if (status != UNZ_OK)
        return status;
    uint64_t headerOffset = 0;
    if (localHeaderOffset != nullptr) {
        status = findLocalHeaderOffset(file, info, headerOffset);
        if (status != UNZ_OK)
            return status;
    }

    if (fileInfo != nullptr)
        *fileInfo = info;
    if (localHeaderOffset != nullptr)
        *localHeaderOffset = headerOffset;
    if (entryNumber != nullptr)
        *entryNumber = position.num_of_file;
    if (directoryPosition != nullptr)
        *directoryPosition = position.pos_in_zip_directory;
    return UNZ_OK;
}

int unzLocateFileImmediate(unzFile file, ZipArchiveReader::FileLocation location)
{
    if (file == nullptr)
        return UNZ_PARAMERROR;
    unz_global_info64 global;
    int status = unzGetGlobalInfo64(file, &global);
    if (status != UNZ_OK)
        return status;
    if (global.number_entry == 0)
        return UNZ_END_OF_LIST_OF_FILE;
    // minizip re-reads the one directory record at this position, which gives
    // it back the entry information and local-header offset we recorded.
    unz64_file_pos position;
    position.pos_in_zip_directory = location.directoryPosition;
    position.num_of_file = location.entryNumber;
    return unzGoToFilePos64(file, &position);
}

ZipArchiveReader::ZipArchiveReader(std::string const& path) : mArchive(nullptr)
{
    _clearCurrent();
    _buildIndex(path);
}

ZipArchiveReader::~ZipArchiveReader()
{
    if (mArchive != nullptr) {
        unzCloseCurrentFile(mArchive);
        unzClose(mArchive);
    }
    mEntries.clear();
}

void ZipArchiveReader::_clearCurrent()
{
    std::memset(&mCurrentInfo, 0, sizeof(mCurrentInfo));
}

void ZipArchiveReader::_buildIndex(std::string const& path)
{
    mArchive = unzOpen(path.c_str());
    if (mArchive == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "zip archive %s cannot be opened", path.c_str());
        return;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(mArchive, &global) == UNZ_OK && global.number_entry == 0)
        return;

    int status = unzGoToFirstFile(mArchive);
    while (status == UNZ_OK) {
        FileLocation location;
        std::memset(&location, 0, sizeof(location));
        std::vector<char> name(INDEX_NAME_BUFFER_SIZE);
        status = unzGetCurrentFileInfoAndLocation64(
            mArchive, &location.info, &location.localHeaderOffset, name.data(), name.size(), nullptr, 0,
            nullptr, 0, &location.entryNumber, &location.directoryPosition);
        // A long name is read again into a buffer that holds it whole.
        if (status == UNZ_OK && location.info.size_filename >= name.size()) {
            name.assign(location.info.size_filename + 1, '\0');
            status = unzGetCurrentFileInfoAndLocation64(mArchive, &location.info, nullptr, name.data(),
                                                        name.size(), nullptr, 0, nullptr, 0, nullptr,
                                                        nullptr);
        }
        if (status != UNZ_OK)
            break;
        mEntries[std::string(name.data(), location.info.size_filename)] = location;
        status = unzGoToNextFile(mArchive);
    }
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return;

    // Half an index would hide the damage; the archive is refused whole.
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip archive %s is damaged (minizip %d after %u entries)", path.c_str(),
                   status, static_cast<unsigned>(mEntries.size()));
    mEntries.clear();
    unzClose(mArchive);
    mArchive = nullptr;
}

std::vector<std::string> ZipArchiveReader::getFilenames()
{
    std::vector<std::string> names;
    names.reserve(mEntries.size());
    for (auto const& entry : mEntries)
        names.push_back(entry.first);
    return names;
}

bool ZipArchiveReader::openFile(std::string const& name)
{
    if (mArchive == nullptr)
        return false;
    // Whatever happens below, the entry read before is no longer the current one.
    unzCloseCurrentFile(mArchive);
    _clearCurrent();
    auto found = mEntries.find(name);
    if (found == mEntries.end()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "zip entry %s is not in the archive", name.c_str());
        return false;
    }
    int status = unzLocateFileImmediate(mArchive, found->second);
    if (status == UNZ_OK)
        status = unzOpenCurrentFile(mArchive);
    if (status != UNZ_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s cannot be opened (minizip %d)", name.c_str(), status);
        return false;
    }
    mCurrentInfo = found->second.info;
    return true;
}

uint32_t ZipArchiveReader::getCurrentFileSize()
{
    return static_cast<uint32_t>(mCurrentInfo.uncompressed_size);
}

uint64_t ZipArchiveReader::getCurrentUncompressedSize() const
{
    return mCurrentInfo.uncompressed_size;
}

uint64_t ZipArchiveReader::getCurrentCompressedSize() const
{
    return mCurrentInfo.compressed_size;
}

int ZipArchiveReader::readCurrentFile(void* buffer)
{
    if (mArchive == nullptr)
        return UNZ_PARAMERROR;
    // minizip answers a read with an int, so larger entries cannot be read whole.
    if (mCurrentInfo.uncompressed_size > static_cast<uint64_t>(INT_MAX)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry of %llu bytes is too large to read",
                       static_cast<unsigned long long>(mCurrentInfo.uncompressed_size));
        return UNZ_PARAMERROR;
    }
    unsigned size = static_cast<unsigned>(mCurrentInfo.uncompressed_size);
    int got = unzReadCurrentFile(mArchive, buffer, size);
    if (got < 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry read failed (minizip %d)", got);
        unzCloseCurrentFile(mArchive);
        return got;
    }
    if (static_cast<unsigned>(got) != size) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry read stopped after %d of %u bytes", got, size);
        unzCloseCurrentFile(mArchive);
        return UNZ_BADZIPFILE;
    }
    // Closing an entry read to its end is where minizip compares the checksum.
    int closed = unzCloseCurrentFile(mArchive);
    if (closed != UNZ_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry failed its check after reading (minizip %d)", closed);
        return closed;
    }
    return got;
}

} // namespace Tavrin
