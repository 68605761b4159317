// What the parts of GameSettings share: the tables they read, the message
// category the game's broadcasts go out in, and the checks on numbers read
// from the save database.
#pragma once

#include "engine/core/MessageCategory.h"

#include <cstdint>
#include <string>

namespace Varno::detail {

char const* const kSettingsTable = "Settings";
char const* const kLevelTable = "LevelInfo";
char const* const kPackTable = "LevelPackInfo";
Tavrin::MessageCategory const kGameCategory = 16;

// Accepts exactly an optional sign and decimal digits that fit an int.
bool parseWholeInt(std::string const& text, int& value);
int clampToInt(int64_t value);

std::string const& levelColumn(int index);
std::string const& packColumn(int index);

} // namespace Varno::detail
