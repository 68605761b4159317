// Points the file manager's own file-system source at a test's folder, and
// puts the search prefixes, the platform tags and the request tables back to
// a fresh start when the test ends.
#pragma once

#include "engine/core/Noncopyable.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

class FileSearchScope : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // The folder at priority 1 is the only place searched; the tags stay as they are.
    explicit FileSearchScope(std::string const& folder);
    // The same, with the platform tags replaced for the scope's life.
    FileSearchScope(std::string const& folder, std::vector<std::string> const& tags);
    ~FileSearchScope();

    // Searches folder alone from now on.
    void setFolder(std::string const& folder);

private:
    std::multimap<unsigned int, std::string> mSavedPrefixes;
    std::vector<std::string> mSavedTags;
};

} // namespace TestSupport
