// Reads a whole file for tests that compare or replay its bytes.
#pragma once

#include <string>

namespace TestSupport {

// The file's bytes as they stand; empty when it cannot be read.
std::string readWholeFile(std::string const& path);

} // namespace TestSupport
