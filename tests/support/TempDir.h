// A fresh folder below the system's temp folder, removed with everything in
// it when the test ends.
#pragma once

#include <string>

namespace TestSupport {

class TempDir {
public:
    TempDir();
    ~TempDir();

    std::string const& path() const { return mPath; }
    // Writes a file below the folder, creating the folders in between; a
    // leading '/' still means below this folder.
    std::string write(std::string const& relative, std::string const& contents) const;
    std::string file(std::string const& relative) const { return mPath + "/" + relative; }

private:
    std::string mPath;
};

} // namespace TestSupport
