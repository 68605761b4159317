#include "engine/core/FileHelper.h"

#include <cstdio>
#include <sys/stat.h>

namespace Tavrin {

bool FileHelper::fileExists(std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

uint32_t FileHelper::fileSize(std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<uint32_t>(info.st_size);
}

bool FileHelper::deleteFile(std::string const& path)
{
    return std::remove(path.c_str()) == 0;
}

} // namespace Tavrin
