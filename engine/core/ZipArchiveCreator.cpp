// Zip archive writing over minizip's zip module.
#include "engine/core/ZipArchiveCreator.h"

#include "engine/core/Logger.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Tavrin {

namespace {

// The whole file, or false when it cannot be opened or read to its end.
bool readSource(std::string const& path, std::vector<char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // A folder opens on Linux, and its end position is no size.
    struct stat status;
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    ok = ok && std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file);
    }
    std::fclose(file);
    return ok;
}

} // namespace

ZipArchiveCreator::ZipArchiveCreator(std::string const& path)
{
    mArchive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (mArchive == nullptr)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip archive %s cannot be created", path.c_str());
}

ZipArchiveCreator::~ZipArchiveCreator()
{
    if (mArchive == nullptr)
        return;
    if (zipClose(mArchive, "created by ZipArchiveCreator") != ZIP_OK)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip archive could not be completed");
}

bool ZipArchiveCreator::addFileToZip(std::string const& sourcePath, std::string const& nameInArchive)
{
    if (mArchive == nullptr)
        return false;
    // Read before the entry is begun, so a source that cannot be read adds nothing.
    std::vector<char> bytes;
    if (!readSource(sourcePath, bytes)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "zip source %s cannot be read", sourcePath.c_str());
        return false;
    }
    if (bytes.size() > UINT_MAX) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip source %s is too large", sourcePath.c_str());
        return false;
    }
    // Date and attributes stay zero: entries carry no time of their own.
    zip_fileinfo info;
    std::memset(&info, 0, sizeof(info));
    if (zipOpenNewFileInZip(mArchive, nameInArchive.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s cannot be begun", nameInArchive.c_str());
        return false;
    }
    if (zipWriteInFileInZip(mArchive, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s cannot be written", nameInArchive.c_str());
        return false;
    }
    if (zipCloseFileInZip(mArchive) != ZIP_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "zip entry %s cannot be closed", nameInArchive.c_str());
        return false;
    }
    return true;
}

} // namespace Tavrin
