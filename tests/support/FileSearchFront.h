// Puts a test's folder in front of the file manager's search prefixes for the
// test's life, keeping the ones already there.
#pragma once

#include "engine/core/Noncopyable.h"

#include <string>
#include <vector>

namespace TestSupport {

// The folder goes in at priority 0 and exactly it comes out again; the tags,
// when given, are replaced until then. Ends with a fresh start of the requests.
class FileSearchFront : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    explicit FileSearchFront(std::string const& folder);
    FileSearchFront(std::string const& folder, std::vector<std::string> const& tags);
    ~FileSearchFront();

private:
    std::string mFolder;
    std::vector<std::string> mSavedTags;
};

} // namespace TestSupport
