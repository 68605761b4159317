// A level's material image written from rows of characters, one a cell:
// . d r i a c s w v o h k (materials 0 to 11 in the level editor's colours).
#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace TestSupport {

// Writes <name>.png below the folder; the level's object file is the caller's.
void writeLevelImage(TempDir const& folder, std::string const& name, std::vector<std::string> const& rows);

} // namespace TestSupport
