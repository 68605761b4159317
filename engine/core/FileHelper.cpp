/*
 * Thin wrappers over the C library that report failure through the return value alone, plus a
 * purely textual test for ".." segments that never touches the disk.
 */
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

bool FileHelper::climbsOut(std::string const& path)
{
    size_t start = 0;
    // The bound is inclusive, so the piece after a trailing separator is visited too, as an empty
    // segment. "a/.." is caught, while "a/..b" passes.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace Tavrin
