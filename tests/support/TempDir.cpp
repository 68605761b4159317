/*
 * Makes a uniquely named folder, writes files below it and deletes the whole tree on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace TestSupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-test-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so it needs a writable buffer.
    char* made = mkdtemp(pattern.data());
    mPath = made ? made : pattern;
}

TempDir::~TempDir()
{
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::string TempDir::write(std::string const& relative, std::string const& contents) const
{
    // Content names start with '/'; they still belong below this folder.
    size_t start = relative.find_first_not_of('/');
    // "/a/b.txt" becomes "a/b.txt"; joining an absolute path with / would discard mPath.
    std::string below = start == std::string::npos ? std::string() : relative.substr(start);
    std::filesystem::path full = std::filesystem::path(mPath) / below;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return full.string();
}

} // namespace TestSupport
