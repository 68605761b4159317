// Progress labels and lookups for what screens show: level shorthands,
// chapter titles, collectible pictures and challenges. They write nothing.
#include "game/app/GameSettings.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "game/app/GameSettingsInternal.h"

#include <cstdint>
#include <string>

namespace Varno {

using Tavrin::DatabaseManager;
using detail::kLevelTable;
using detail::kPackTable;
using detail::kSettingsTable;
using detail::levelColumn;
using detail::packColumn;

// Turns zero-based positions into a label counted from one: pack 0 and level 4 give "1", the DASH
// text, then "5". A position of -1 for either gives an empty string, and the unnamed third
// argument is not used.
std::string GameSettings::levelShorthand(int packIndex, int levelIndex, int, bool bonus, bool withLevelWord)
{
    if (packIndex == -1 || levelIndex == -1)
        return std::string();
    // Widened before adding one, so the largest int does not overflow.
    std::string first = std::to_string(static_cast<int64_t>(packIndex) + 1);
    std::string const second = std::to_string(static_cast<int64_t>(levelIndex) + 1);
    std::string const dash = Tavrin::TextManager::getString("DASH");
    if (bonus) {
        first = Tavrin::TextManager::getString("BONUS_LEVEL_ABR");
        // Trims trailing spaces so the abbreviation sits right against the dash. For a text of
        // nothing but spaces, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text
        // is erased.
        first.erase(first.find_last_not_of(' ') + 1);
    }
    // Comes after the bonus replacement, so a bonus label gets the word in front as well.
    if (withLevelWord)
        first = Tavrin::TextManager::getString("LEVEL") + " " + first;
    return first + dash + second;
}

// Works from a level file to its pack name, from there to the pack's storyline and ID, then counts
// both positions and hands them to the overload above. A file without a level row, or a level
// whose pack has no row, gives "ERR".
std::string GameSettings::levelShorthand(std::string const& levelFile, bool withLevelWord)
{
    std::string packName;
    {
        Tavrin::DatabaseIterator level(levelColumn(3), kLevelTable,
                                       levelColumn(2) + " = " + DatabaseManager::quote(levelFile));
        if (!level.next())
            return "ERR";
        packName = level.getStringAtIndex(0);
    }
    int storyline = 0;
    int64_t packId = 0;
    {
        Tavrin::DatabaseIterator pack(packColumn(1) + ", " + packColumn(0), kPackTable,
                                      packColumn(2) + " = " + DatabaseManager::quote(packName));
        if (!pack.next())
            return "ERR";
        storyline = pack.getIntAtIndex(0);
        packId = pack.getIntAtIndex(1);
    }
    int packPosition = 0;
    {
        // Positions count the listed packs of one storyline in ID order. A pack with a negative ID
        // is not in this list, so its count runs to the end; the overload above then puts the
        // bonus abbreviation in place of that number.
        Tavrin::DatabaseIterator packs(packColumn(2), kPackTable,
                                       packColumn(1) + " = " + std::to_string(storyline) + " AND " +
                                           packColumn(12) + " = 1 AND " + packColumn(0) + " >= 0",
                                       packColumn(0));
        while (packs.next() && packs.getStringAtIndex(0) != packName)
            ++packPosition;
    }
    int levelPosition = 0;
    {
        // The level's position is the number of rows of the same pack that come before it in ID
        // order, so the third row gives 2 and is shown as 3.
        Tavrin::DatabaseIterator levels(levelColumn(2), kLevelTable,
                                        levelColumn(3) + " = " + DatabaseManager::quote(packName), levelColumn(0));
        while (levels.next() && levels.getStringAtIndex(0) != levelFile)
            ++levelPosition;
    }
    // A pack with a negative ID is labelled as a bonus pack.
    return levelShorthand(packPosition, levelPosition, storyline, packId < 0, withLevelWord);
}

// Joins two texts of the pack, both looked up through TextManager, with a colon between them. An
// unknown pack gives an empty string, unlike the overload by position, which answers with a
// visible error text.
std::string GameSettings::getChapterTitle(std::string const& packName)
{
    Tavrin::DatabaseIterator pack(packColumn(6) + ", " + packColumn(7), kPackTable,
                                  packColumn(2) + " = " + DatabaseManager::quote(packName));
    if (!pack.next())
        return std::string();
    // The French of the PAL languages sets its colon apart.
    std::string const separator =
        Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_FRENCH_PAL ? " : " : ": ";
    return Tavrin::TextManager::getString(pack.getStringAtIndex(0)) + separator +
           Tavrin::TextManager::getString(pack.getStringAtIndex(1));
}

// Counts positions over the packs of all storylines with an ID of 0 or more, so a position within
// one storyline, as levelShorthand uses, does not fit here.
std::string GameSettings::getChapterTitle(int position)
{
    std::string packName;
    {
        Tavrin::DatabaseIterator packs(packColumn(2), kPackTable, packColumn(0) + " >= 0");
        for (int at = 0; packs.next(); ++at) {
            if (at == position) {
                packName = packs.getStringAtIndex(0);
                break;
            }
            // Reached with a negative position, on the first row, so the table is not read through
            // for nothing.
            if (at > position)
                break;
        }
        // A position past the last pack leaves the name empty and ends here too.
        if (position < 0 || packName.empty())
            return "BAD INDEX!";
    }
    return getChapterTitle(packName);
}

// Each collectible type owns three consecutive indices, and its collectibles take them in turn.
// Type 2 at position 4 among its kind gives 2 * 3 + 4 % 3 = 7. An unknown name or a type of -1
// gives -1.
int GameSettings::getCollectibleTextureIndex(std::string const& baseName)
{
    std::string const& typeColumn = GC::CollectibleFieldNames[3];
    std::string const& idColumn = GC::CollectibleFieldNames[0];
    int type = 0;
    int64_t id = 0;
    {
        Tavrin::DatabaseIterator collectible(typeColumn + ", " + idColumn, "CollectibleInfo",
                                             GC::CollectibleFieldNames[6] + " = " + DatabaseManager::quote(baseName));
        if (!collectible.next())
            return -1;
        type = collectible.getIntAtIndex(0);
        id = collectible.getIntAtIndex(1);
    }
    if (type == -1)
        return -1;
    int position = 0;
    Tavrin::DatabaseIterator sameKind(idColumn, "CollectibleInfo", typeColumn + " = " + std::to_string(type));
    // Stops at the collectible's own row, so position is the number of rows of its type read
    // before it.
    while (sameKind.next() && sameKind.getIntAtIndex(0) != id)
        ++position;
    return type * 3 + position % 3;
}

std::string GameSettings::getChallengeDescription(int id, bool& available)
{
    // Set before the query, so a challenge without a row returns "ERR" with available still true.
    available = true;
    Tavrin::DatabaseIterator challenge(GC::TolvarChallengeInfoFieldNames[7] + ", " +
                                           GC::TolvarChallengeInfoFieldNames[1],
                                       "TolvarChallengeInfo",
                                       GC::TolvarChallengeInfoFieldNames[0] + " = " + std::to_string(id));
    if (!challenge.next())
        return "ERR";
    available = challenge.getIntAtIndex(1) != 0;
    return Tavrin::TextManager::getString(challenge.getStringAtIndex(0));
}

// Returns the ID of the level's challenge, or -1 with both flags false if it has none. The ID is
// returned even for a challenge that is neither available nor present, so callers must look at the
// flags too.
int GameSettings::getChallengeForLevel(std::string const& levelName, bool& available, bool& present)
{
    int presentUnavailable = 0;
    // A setting that cannot be read counts as 0, which leaves unavailable challenges not present.
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0],
                  "PresentUnavailableChallenges", presentUnavailable))
        presentUnavailable = 0;
    available = false;
    present = false;
    Tavrin::DatabaseIterator challenge(GC::TolvarChallengeInfoFieldNames[1] + ", " +
                                           GC::TolvarChallengeInfoFieldNames[0],
                                       "TolvarChallengeInfo",
                                       GC::TolvarChallengeInfoFieldNames[3] + " = " +
                                           DatabaseManager::quote(levelName));
    if (!challenge.next())
        return -1;
    available = challenge.getIntAtIndex(0) != 0;
    // With the setting at 1, an unavailable challenge comes back with available false and present
    // true; with 0, both are false.
    present = available || presentUnavailable != 0;
    return challenge.getIntAtIndex(1);
}

} // namespace Varno
