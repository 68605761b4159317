// The ground of the screen tests that run on the built content: a folder of
// the test's own searched before it, and a save database made from the seed.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// Files are searched in `front` first, then in `content`; the file requests
// and the cached textures start afresh.
void searchInFrontOf(std::string const& front, std::string const& content);

// Makes the save database at `path` from the seed script and opens it.
::testing::AssertionResult openSeededSave(std::string const& path, std::string const& seedSql);

// Closes the save, empties the texture cache and the file search.
void dropSeededContent();

} // namespace TestSupport
