// Carries a player's progress from the companion edition's save database into
// this program's save database: levels, level packs, three achievements, the
// collectibles, ten settings rows and the preferred language.
#pragma once

#include <string>

namespace Varno {

// Runs the six steps below in their order. The companion file is outside
// input: a file that does not open, a locked one, or rows with unusable values
// import nothing for what they affect and say so in the log. Levels, packs and
// collectibles only ever rise here; achievements, settings and the language
// are copied. Ends with no database open: the caller reopens its own.
void updateFullDBFromLiteDB(std::string const& litePath, std::string const& fullPath);

// Each step opens the companion, reads its rows, closes it, opens this
// program's database, writes, and closes that too.
void updateLevelInfoFromLite(std::string const& litePath, std::string const& fullPath);
void updateLevelPackInfoFromLite(std::string const& litePath, std::string const& fullPath);
void updateAchievementsInfoFromLite(std::string const& litePath, std::string const& fullPath);
void updateCollectibleInfoFromLite(std::string const& litePath, std::string const& fullPath);
void updateSettingsFromLiteDB(std::string const& litePath, std::string const& fullPath);
void updateLanguageFromLiteDB(std::string const& litePath, std::string const& fullPath);

} // namespace Varno
