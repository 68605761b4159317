// The import of progress from the companion edition's save database. Every
// value read there is checked before it reaches this program's database, and
// goes into SQL only as a number the code formats or through quote().
#include "game/app/dbupdate.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "game/app/GameConstants.h"
#include "game/app/PlayerDataSerializer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Varno {

using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;
using Tavrin::Logger;

namespace {

// A level never holds more than three stars.
int64_t const kMostStars = 3;

// Only the rows listed in these tables are looked for. An id the companion database doesn't have
// is skipped without a log entry.
char const* const kLevelIds[] = {"0", "1", "2", "3", "4", "5", "6", "7", "80", "1000"};
// Finishing this level there unlocks the level with kNextLevelId here.
char const* const kLastRegularLevelId = "7";
char const* const kNextLevelId = "8";
char const* const kLevelPackIds[] = {"-2", "-1", "10", "30"};
char const* const kAchievementIds[] = {"ACH_FIRST_FILE", "ACH_ONE_BONUS", "ACH_PERSISTENCE"};
char const* const kCollectibleIds[] = {"1", "2", "3"};
char const* const kSettingIds[] = {"0", "10", "11", "12", "13", "20", "21", "31", "32", "41"};

// Builds the condition that picks one row by its ID column, with the id quoted as text.
std::string byId(std::string const& id)
{
    return "ID =" + DatabaseManager::quote(id);
}

std::string columnList(std::vector<std::string> const& columns)
{
    // Joins the names in their given order, so {"a", "b"} becomes "a, b" and a column's place in
    // the vector is also its index in the row that is read.
    std::string text;
    for (std::string const& column : columns)
        text += (text.empty() ? "" : ", ") + column;
    return text;
}

// A value from the companion file that cannot be used; the caller then
// imports nothing from it.
void reject(char const* step, char const* table, char const* id, std::string const& column, DatabaseIterator& row,
            int index)
{
    // A database null is shown without quotes, which tells it apart from a text that happens to
    // read NULL.
    std::string const shown = row.isNullAtIndex(index) ? "NULL" : "\"" + row.getStringAtIndex(index) + "\"";
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "%s: companion %s row %s: %s holds %.40s, not a usable value; not imported", step,
                   table, id, column.c_str(), shown.c_str());
}

// Exactly an optional sign and decimal digits, within [lowest, highest].
bool wholeNumber(DatabaseIterator& row, int index, int64_t lowest, int64_t highest, int64_t& value)
{
    if (row.isNullAtIndex(index))
        return false;
    long long parsed = 0;
    if (!Tavrin::NumberScan::readWholeNumber(row.getStringAtIndex(index), lowest, highest, parsed))
        return false;
    // The result is written only on success, so a caller's starting value survives a refused one.
    value = parsed;
    return true;
}

// A finite decimal number within [lowest, highest].
bool decimalNumber(DatabaseIterator& row, int index, float lowest, float highest, float& value)
{
    if (row.isNullAtIndex(index))
        return false;
    std::string const text = row.getStringAtIndex(index);
    // strtof would also accept leading spaces and words such as "nan" or "inf". Testing the first
    // character keeps those out before the parse.
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char* end = nullptr;
    float const parsed = std::strtof(text.c_str(), &end);
    // Each test refuses a different kind of text: a lone "-" parses nothing, "12abc" leaves a
    // rest, "1e999" overflows to infinity, and the last two keep the number within the range.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(parsed) || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

// When this returns true the connection is open and the caller has to close it. DatabaseManager is
// used without a handle, so each import closes the companion database before it opens the save
// database.
bool openCompanion(char const* step, std::string const& path)
{
    // An empty name would give SQLite's private temporary database.
    if (path.empty()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "%s: no companion database named; nothing to import", step);
        return false;
    }
    if (!DatabaseManager::openDatabase(path)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "%s: cannot open the companion database %s; nothing to import", step,
                       path.c_str());
        return false;
    }
    return true;
}

// A failure here ends the import step, and the values already read from the companion database are
// dropped with it.
bool openOwn(char const* step, std::string const& path)
{
    if (path.empty() || !DatabaseManager::openDatabase(path)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "%s: cannot open the save database %s; nothing imported", step, path.c_str());
        return false;
    }
    return true;
}

// The name column that the writers match on; a row without one is no use.
bool keyOf(char const* step, char const* table, char const* id, std::string const& column, DatabaseIterator& row,
           int index, std::string& key)
{
    key = row.getStringAtIndex(index);
    if (key.empty()) {
        reject(step, table, id, column, row, index);
        return false;
    }
    return true;
}

// A flag: any whole number, set when not 0; anything else counts as clear.
bool flag(char const* step, char const* table, char const* id, std::string const& column, DatabaseIterator& row,
          int index)
{
    int64_t value = 0;
    // The full 64-bit range is allowed because only zero or not zero matters: "1", "2" and "-1"
    // all set the flag, while "yes" is logged and counts as clear.
    if (!wholeNumber(row, index, INT64_MIN, INT64_MAX, value)) {
        reject(step, table, id, column, row, index);
        return false;
    }
    return value != 0;
}

// A count or score in [0, highest]; anything else counts as 0, which raises nothing.
int64_t amount(char const* step, char const* table, char const* id, std::string const& column,
               DatabaseIterator& row, int index, int64_t highest)
{
    int64_t value = 0;
    // A value above the limit isn't cut down to it: with a highest of 3, a stored "4" becomes 0,
    // not 3.
    if (!wholeNumber(row, index, 0, highest, value)) {
        reject(step, table, id, column, row, index);
        return 0;
    }
    return value;
}

} // namespace

void updateFullDBFromLiteDB(std::string const& litePath, std::string const& fullPath)
{
    // Each step opens and closes both databases itself and reports nothing back, so one that fails
    // doesn't keep the following ones from running.
    updateLevelInfoFromLite(litePath, fullPath);
    updateLevelPackInfoFromLite(litePath, fullPath);
    updateAchievementsInfoFromLite(litePath, fullPath);
    updateCollectibleInfoFromLite(litePath, fullPath);
    updateSettingsFromLiteDB(litePath, fullPath);
    updateLanguageFromLiteDB(litePath, fullPath);
}

void updateLevelInfoFromLite(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateLevelInfoFromLite";
    char const* const table = "LevelInfo";
    std::string const* const names = GC::LevelInfoFieldNames;
    // The order here sets the row indexes used below: 0 stars, 1 unlocked, 2 times finished, 3
    // best score, 4 collectible and 5 the name that serves as key.
    std::vector<std::string> const columns = {names[4], names[5], names[7], names[9], names[10], names[1]};

    // Holds a copy of one companion row, because that database is closed before the first write.
    // The id may stay a plain pointer, as it points to a literal in kLevelIds.
    struct Kept {
        char const* id;
        std::string name;
        PlayerDataSerializer::LevelInfo info;
    };
    std::vector<Kept> kept;
    if (openCompanion(step, litePath)) {
        for (char const* id : kLevelIds) {
            // The iterator lives for one pass of the loop, so the last one is gone before
            // closeDatabase() is called. The other imports keep the same order.
            DatabaseIterator row(columnList(columns), table, byId(id));
            if (!row.next())
                continue;
            Kept level{id, std::string(), {0, false, 0, 0, std::string()}};
            // The key is checked first, so a row that can't be matched is dropped before its other
            // columns are read.
            if (!keyOf(step, table, id, columns[5], row, 5, level.name))
                continue;
            // The casts lose nothing, because amount() returns at most 3 here and at most INT_MAX
            // for the two 32-bit fields below.
            level.info.stars = static_cast<uint8_t>(amount(step, table, id, columns[0], row, 0, kMostStars));
            level.info.unlocked = flag(step, table, id, columns[1], row, 1);
            level.info.timesFinished = static_cast<uint32_t>(amount(step, table, id, columns[2], row, 2, INT_MAX));
            level.info.bestScore = static_cast<uint32_t>(amount(step, table, id, columns[3], row, 3, INT_MAX));
            level.info.collectibleFound = row.getStringAtIndex(4);
            kept.push_back(level);
        }
        DatabaseManager::closeDatabase();
    }
    // This also runs when the companion database couldn't be opened. The list is then empty and
    // nothing is written.
    if (!openOwn(step, fullPath))
        return;
    for (Kept& level : kept) {
        PlayerDataSerializer::_updateLocalLevelInfo(level.name, level.info);
        // A best score other than 0 is taken as proof that the level was finished. A score that
        // amount() refused is 0 and therefore unlocks nothing. The id is turned into a std::string
        // so that the texts are compared and not the pointers.
        if (std::string(level.id) == kLastRegularLevelId && level.info.bestScore != 0)
            DatabaseManager::updateEntry(table, names[5] + " = 1", names[0] + " = " + kNextLevelId);
    }
    DatabaseManager::closeDatabase();
}

void updateLevelPackInfoFromLite(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateLevelPackInfoFromLite";
    char const* const table = "LevelPackInfo";
    std::vector<std::string> const columns = {GC::LevelPackInfoFieldNames[4], GC::LevelPackInfoFieldNames[2]};

    std::vector<std::pair<std::string, PlayerDataSerializer::LevelPackInfo>> kept;
    if (openCompanion(step, litePath)) {
        for (char const* id : kLevelPackIds) {
            DatabaseIterator row(columnList(columns), table, byId(id));
            if (!row.next())
                continue;
            std::string name;
            if (!keyOf(step, table, id, columns[1], row, 1, name))
                continue;
            // An unusable flag doesn't drop the pack: it is logged and the pack is kept with the
            // flag clear.
            kept.push_back({name, {flag(step, table, id, columns[0], row, 0)}});
        }
        DatabaseManager::closeDatabase();
    }
    if (!openOwn(step, fullPath))
        return;
    for (auto& pack : kept)
        PlayerDataSerializer::_updateLocalLevelPackInfo(pack.first, pack.second);
    DatabaseManager::closeDatabase();
}

void updateAchievementsInfoFromLite(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateAchievementsInfoFromLite";
    char const* const table = "Achievements";
    std::string const& percentColumn = GC::AchievementsFieldNames[4];

    std::vector<std::pair<char const*, long>> kept;
    if (openCompanion(step, litePath)) {
        for (char const* id : kAchievementIds) {
            DatabaseIterator row(percentColumn, table, byId(id));
            if (!row.next())
                continue;
            // Stored as a percentage.
            float percent = 0.0f;
            if (!decimalNumber(row, 0, 0.0f, 100.0f, percent)) {
                // An unusable percentage skips the row instead of counting as 0, because the
                // update further down writes the number in place of the stored one.
                reject(step, table, id, percentColumn, row, 0);
                continue;
            }
            // The fraction is cut off and not rounded, so 99.9 becomes 99 and an achievement just
            // short of completion doesn't turn into 100.
            kept.push_back({id, static_cast<long>(percent)});
        }
        DatabaseManager::closeDatabase();
    }
    if (!openOwn(step, fullPath))
        return;
    for (auto const& achievement : kept) {
        // Companion rows are picked by their ID column, but here the same id is matched against
        // the column at index 1 of the field names.
        DatabaseManager::updateEntry(table, percentColumn + " = " + std::to_string(achievement.second),
                                     GC::AchievementsFieldNames[1] + " = " + DatabaseManager::quote(achievement.first));
    }
    DatabaseManager::closeDatabase();
}

void updateCollectibleInfoFromLite(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateCollectibleInfoFromLite";
    char const* const table = "CollectibleInfo";
    std::string const* const names = GC::CollectibleFieldNames;
    // The two flags come first and the name last, so the key is read from index 2 here.
    std::vector<std::string> const columns = {names[1], names[2], names[6]};

    std::vector<std::pair<std::string, PlayerDataSerializer::CollectibleInfo>> kept;
    if (openCompanion(step, litePath)) {
        for (char const* id : kCollectibleIds) {
            DatabaseIterator row(columnList(columns), table, byId(id));
            if (!row.next())
                continue;
            std::string name;
            if (!keyOf(step, table, id, columns[2], row, 2, name))
                continue;
            // Both flags are checked separately, so a bad value in one doesn't affect the other.
            kept.push_back({name, {flag(step, table, id, columns[0], row, 0), flag(step, table, id, columns[1], row, 1)}});
        }
        DatabaseManager::closeDatabase();
    }
    if (!openOwn(step, fullPath))
        return;
    for (auto& collectible : kept)
        PlayerDataSerializer::_updateLocalCollectibleInfo(collectible.first, collectible.second);
    DatabaseManager::closeDatabase();
}

void updateSettingsFromLiteDB(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateSettingsFromLiteDB";
    char const* const table = "Settings";
    std::string const& valueColumn = GC::SettingsFieldNames[1];

    std::vector<std::pair<char const*, int64_t>> kept;
    if (openCompanion(step, litePath)) {
        for (char const* id : kSettingIds) {
            DatabaseIterator row(valueColumn, table, byId(id));
            if (!row.next())
                continue;
            int64_t value = 0;
            // A setting may be any number that fits an int, negative ones included. Since 0 can be
            // a real value, an unusable one leaves the setting here as it is instead of becoming
            // 0.
            if (!wholeNumber(row, 0, INT_MIN, INT_MAX, value)) {
                reject(step, table, id, valueColumn, row, 0);
                continue;
            }
            kept.push_back({id, value});
        }
        DatabaseManager::closeDatabase();
    }
    if (!openOwn(step, fullPath))
        return;
    // The value reaches the SQL text only as digits made by std::to_string, and the id comes from
    // the fixed list above.
    for (auto const& setting : kept)
        DatabaseManager::updateEntry(table, valueColumn + " = " + std::to_string(setting.second), byId(setting.first));
    DatabaseManager::closeDatabase();
}

void updateLanguageFromLiteDB(std::string const& litePath, std::string const& fullPath)
{
    char const* const step = "updateLanguageFromLiteDB";
    std::string const* const names = GC::PlayerDataFieldNames;
    // The table's name is itself the first entry of the field names. The pointer stays usable
    // because it refers to that lasting string and not to a temporary copy.
    char const* const table = names[0].c_str();
    std::string const& event = GC::PlayerDataEventNames[6];
    // The same condition picks the row in the companion database and, further down, the row to
    // change in the save database.
    std::string const where = names[2] + " = " + DatabaseManager::quote(event);

    // This becomes true only when both the number and the language text are usable, so the two
    // columns are imported together or not at all.
    bool found = false;
    int64_t value = 0;
    std::string language;
    if (openCompanion(step, litePath)) {
        {
            // The row's statement is finished before the connection closes.
            DatabaseIterator row(names[3] + ", " + names[4], table, where);
            if (row.next()) {
                language = row.getStringAtIndex(1);
                if (!wholeNumber(row, 0, INT_MIN, INT_MAX, value))
                    reject(step, table, event.c_str(), names[3], row, 0);
                else if (language.empty())
                    // No language chosen there: the player's choice here stays.
                    reject(step, table, event.c_str(), names[4], row, 1);
                else
                    found = true;
            }
        }
        DatabaseManager::closeDatabase();
    }
    if (!openOwn(step, fullPath))
        return;
    if (found) {
        // Both columns go into a single update, so the row doesn't pass through a state with the
        // new number and the old language.
        DatabaseManager::updateEntry(table,
                                     names[3] + " = " + std::to_string(value) + ", " + names[4] + " = " +
                                         DatabaseManager::quote(language),
                                     where);
    }
    DatabaseManager::closeDatabase();
}

} // namespace Varno
