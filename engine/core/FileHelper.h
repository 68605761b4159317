// Synchronous helpers on plain paths (relative to the working folder unless absolute).
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin {

class FileHelper {
public:
    // True for a folder as well.
    static bool fileExists(std::string& path);
    // 0 when the path cannot be examined.
    static uint32_t fileSize(std::string& path);
    static bool deleteFile(std::string const& path);
    // True when a "/"- or "\\"-separated segment is "..": such a name can
    // climb out of every folder it is looked up below.
    static bool climbsOut(std::string const& path);
};

} // namespace Tavrin
