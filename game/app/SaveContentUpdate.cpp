// The start-up's catch-up of an old save with the seed's new rows.
#include "game/app/SaveContentUpdate.h"
#include "game/app/SaveCheck.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"

#include <algorithm>
#include <cctype>
#include <vector>

using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;
using Tavrin::Logger;

namespace Varno {

char const* const SaveContentUpdate::VERSION_EVENT = "ContentVersion";

namespace {

// Names come from the seed file; quoted, a name can only ever be a name.
std::string identifier(std::string const& name)
{
    return DatabaseManager::quoteName(name);
}

bool holds(std::vector<std::string> const& names, std::string const& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A save of an earlier build lacks the columns later seeds brought; the
// queries name them, so each comes in with the seed's type and default.
// SQLite cannot add a key column to a table that exists.
void addMissingColumns(std::string const& table, std::vector<std::string> const& inSave)
{
    DatabaseIterator columns("PRAGMA seed.table_info(" + DatabaseManager::quote(table) + ")");
    std::vector<std::string> statements;
    while (columns.next()) {
        std::string const name = columns.getStringAtIndex(1);
        if (holds(inSave, name))
            continue;
        if (columns.getIntAtIndex(5) > 0) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "SaveContentUpdate: the seed's key column %s of table %s cannot be added to the save", name.c_str(),
                           table.c_str());
            continue;
        }
        std::string definition = identifier(name) + " " + columns.getStringAtIndex(2);
        bool const hasDefault = !columns.isNullAtIndex(4);
        // NOT NULL without a default cannot hold the rows already there.
        if (columns.getIntAtIndex(3) != 0 && hasDefault)
            definition += " NOT NULL";
        if (hasDefault)
            definition += " DEFAULT " + columns.getStringAtIndex(4);
        statements.push_back("ALTER TABLE main." + identifier(table) + " ADD COLUMN " + definition);
    }
    // A column that cannot be added (a default SQLite takes only on a new
    // table) is left out as before; the rest of the update goes on.
    for (std::string const& statement : statements) {
        if (DatabaseManager::queryDatabase(statement))
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: %s", statement.c_str());
        else
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "SaveContentUpdate: table %s keeps its columns: %s failed",
                           table.c_str(), statement.c_str());
    }
}

// Without a primary key or a unique column nothing tells a seed row the save
// already has from a new one, and every start would add them all again.
bool hasKey(std::string const& table)
{
    DatabaseIterator columns("PRAGMA main.table_info(" + DatabaseManager::quote(table) + ")");
    while (columns.next()) {
        if (columns.getIntAtIndex(5) > 0)
            return true;
    }
    DatabaseIterator indexes("PRAGMA main.index_list(" + DatabaseManager::quote(table) + ")");
    while (indexes.next()) {
        if (indexes.getIntAtIndex(2) != 0)
            return true;
    }
    return false;
}

int64_t rowCount(std::string const& table)
{
    DatabaseIterator rows("SELECT COUNT(*) FROM main." + identifier(table));
    return rows.next() ? rows.getLongAtIndex(0) : 0;
}

// Adds the seed's columns and rows of one table that the save lacks; false
// when a statement failed.
bool addMissingRows(std::string const& table, std::string const& createSql, int64_t& added)
{
    std::vector<std::string> const saved = SaveCheck::columnsOf("main", table);
    if (saved.empty()) {
        if (!DatabaseManager::queryDatabase(createSql))
            return false;
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: table %s is new; made as the seed makes it",
                       table.c_str());
    } else {
        addMissingColumns(table, saved);
        if (!hasKey(table)) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                           "SaveContentUpdate: table %s has no key; its rows are left as they are", table.c_str());
            return true;
        }
    }
    std::vector<std::string> const inSave = SaveCheck::columnsOf("main", table);
    std::string shared;
    for (std::string const& column : SaveCheck::columnsOf("seed", table)) {
        if (!holds(inSave, column))
            continue;
        shared += (shared.empty() ? "" : ", ") + identifier(column);
    }
    if (shared.empty())
        return true;
    int64_t const before = rowCount(table);
    // A row whose key the save holds already is the player's, and stays.
    if (!DatabaseManager::queryDatabase("INSERT OR IGNORE INTO main." + identifier(table) + " (" + shared + ") SELECT " + shared +
                                        " FROM seed." + identifier(table)))
        return false;
    added += rowCount(table) - before;
    return true;
}

// Tables whose rows define content (a trophy, a find, a level of the shipped
// folder) beside the player's progress in them. A row the seed no longer has
// goes, and a row both have takes the seed's definition (its group, picture,
// texts); the progress columns, and the keys, stay as the player has them.
struct ContentTable {
    char const* table;
    char const* key;
    std::vector<char const*> progress;
    // Which of the save's rows the seed speaks for; empty for all.
    char const* scope;
};

std::vector<ContentTable> const& contentTables()
{
    static std::vector<ContentTable> const tables = {
        {"Achievements", "ID", {"PercentComplete", "HasViewed"}, ""},
        {"CollectibleInfo", "BaseName", {"Unlocked", "HasViewed"}, ""},
        // Levels a store pack installed live elsewhere and are the pack's.
        {"LevelInfo", "Filename",
         {"Stars", "Unlocked", "TimesPlayed", "TimesFinished", "BestScore", "CollectibleFound", "PlayTime", "TimesRetried"},
         "Filename LIKE '/Varno/%'"},
    };
    return tables;
}

// The save's primary key and unique columns of one table.
std::vector<std::string> keyColumns(std::string const& table)
{
    std::vector<std::string> keys;
    {
        DatabaseIterator columns("PRAGMA main.table_info(" + DatabaseManager::quote(table) + ")");
        while (columns.next())
            if (columns.getIntAtIndex(5) > 0)
                keys.push_back(columns.getStringAtIndex(1));
    }
    std::vector<std::string> unique;
    {
        DatabaseIterator indexes("PRAGMA main.index_list(" + DatabaseManager::quote(table) + ")");
        while (indexes.next())
            if (indexes.getIntAtIndex(2) != 0)
                unique.push_back(indexes.getStringAtIndex(1));
    }
    for (std::string const& index : unique) {
        DatabaseIterator columns("PRAGMA main.index_info(" + DatabaseManager::quote(index) + ")");
        while (columns.next())
            keys.push_back(columns.getStringAtIndex(2));
    }
    return keys;
}

int64_t countWhere(std::string const& table, std::string const& where)
{
    DatabaseIterator rows("SELECT COUNT(*) FROM main." + identifier(table) + " WHERE " + where);
    return rows.next() ? rows.getLongAtIndex(0) : 0;
}

// Removes the rows of one content table that the seed no longer has and gives
// the others the seed's definition; false when a statement failed.
bool followSeed(ContentTable const& content)
{
    std::string const table = content.table;
    std::vector<std::string> const inSave = SaveCheck::columnsOf("main", table);
    std::vector<std::string> const inSeed = SaveCheck::columnsOf("seed", table);
    if (!holds(inSave, content.key) || !holds(inSeed, content.key))
        return true;
    std::string const target = "main." + identifier(table);
    std::string const source = "seed." + identifier(table);
    std::string const key = identifier(content.key);
    std::string const scope = *content.scope != '\0' ? std::string(" AND (") + content.scope + ")" : std::string();

    std::string const gone = key + " NOT IN (SELECT " + key + " FROM " + source + ")" + scope;
    int64_t const removed = countWhere(table, gone);
    if (removed > 0 && !DatabaseManager::queryDatabase("DELETE FROM " + target + " WHERE " + gone))
        return false;

    std::vector<std::string> const keys = keyColumns(table);
    std::string assignments;
    std::string differs;
    for (std::string const& column : inSeed) {
        bool const progress = std::find_if(content.progress.begin(), content.progress.end(),
                                           [&](char const* name) { return column == name; }) != content.progress.end();
        if (progress || holds(keys, column) || !holds(inSave, column))
            continue;
        std::string const theirs = "s." + identifier(column);
        std::string const ours = identifier(table) + "." + identifier(column);
        assignments += (assignments.empty() ? "" : ", ") + identifier(column) + " = (SELECT " + theirs + " FROM " + source +
                       " AS s WHERE s." + key + " = " + identifier(table) + "." + key + ")";
        differs += (differs.empty() ? "" : " OR ") + theirs + " IS NOT " + ours;
    }
    int64_t regrouped = 0;
    if (!assignments.empty()) {
        std::string const stale = "EXISTS (SELECT 1 FROM " + source + " AS s WHERE s." + key + " = " + identifier(table) + "." + key +
                                  " AND (" + differs + "))" + scope;
        regrouped = countWhere(table, stale);
        if (regrouped > 0 && !DatabaseManager::queryDatabase("UPDATE " + target + " SET " + assignments + " WHERE " + stale))
            return false;
    }
    if (removed > 0 || regrouped > 0)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                       "SaveContentUpdate: table %s: %lld rows the seed no longer has removed, %lld given the seed's definition",
                       table.c_str(), static_cast<long long>(removed), static_cast<long long>(regrouped));
    return true;
}

// Compares two version texts run by run: digits as numbers, the rest as
// text, so "1.10" follows "1.9". Negative, 0 or positive as a sorts before,
// with or after b.
int compareVersions(std::string const& a, std::string const& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool const digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        bool const digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        size_t endA = i, endB = j;
        while (endA < a.size() && (std::isdigit(static_cast<unsigned char>(a[endA])) != 0) == digitA)
            ++endA;
        while (endB < b.size() && (std::isdigit(static_cast<unsigned char>(b[endB])) != 0) == digitB)
            ++endB;
        std::string runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
        if (digitA && digitB) {
            // Leading zeros aside, the longer run is the larger number.
            runA.erase(0, std::min(runA.find_first_not_of('0'), runA.size()));
            runB.erase(0, std::min(runB.find_first_not_of('0'), runB.size()));
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
        }
        if (int const order = runA.compare(runB))
            return order < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    return (i < a.size()) - (j < b.size());
}

// The content version the save records, read only where the save has the
// events' columns; empty otherwise.
std::string storedVersion()
{
    std::vector<std::string> const columns = SaveCheck::columnsOf("main", "PlayerData");
    if (!holds(columns, "EventName") || !holds(columns, "EventStringValue"))
        return std::string();
    DatabaseIterator rows("SELECT EventStringValue FROM main.PlayerData WHERE EventName = " +
                          DatabaseManager::quote(SaveContentUpdate::VERSION_EVENT));
    return rows.next() ? rows.getStringAtIndex(0) : std::string();
}

bool recordVersion(std::string const& version)
{
    std::vector<std::string> const columns = SaveCheck::columnsOf("main", "PlayerData");
    for (char const* needed : {"EventName", "EventValue", "EventStringValue"}) {
        if (std::find(columns.begin(), columns.end(), needed) == columns.end()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: the save has no PlayerData events; version %s not recorded",
                           version.c_str());
            return true;
        }
    }
    return DatabaseManager::queryDatabase(
        "INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES (" +
        DatabaseManager::quote(SaveContentUpdate::VERSION_EVENT) + ", 0, " + DatabaseManager::quote(version) +
        ") ON CONFLICT(EventName) DO UPDATE SET EventStringValue = excluded.EventStringValue");
}

} // namespace

int SaveContentUpdate::bringUpToDate(std::string const& seedPath, std::string const& contentVersion)
{
    if (DatabaseManager::Database == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "SaveContentUpdate: no save open; nothing brought up to date");
        return -1;
    }
    // Attaching a missing file would make an empty one, and a damaged seed has
    // nothing to give.
    if (DatabaseManager::checkFile(seedPath) != DatabaseManager::FILE_INTACT) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "SaveContentUpdate: seed %s is not usable; the save stays as it is",
                       seedPath.c_str());
        return -1;
    }
    if (!DatabaseManager::queryDatabase("ATTACH DATABASE " + DatabaseManager::quote(seedPath) + " AS seed"))
        return -1;

    // A save a later build brought up to newer content keeps that content's
    // number and its rows: going back to that build must find its progress.
    std::string const stored = storedVersion();
    bool const newer = !stored.empty() && compareVersions(stored, contentVersion) > 0;
    if (newer)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "SaveContentUpdate: the save holds content %s, newer than this build's %s; it keeps that number and "
                       "the rows this build lacks",
                       stored.c_str(), contentVersion.empty() ? "(none)" : contentVersion.c_str());

    std::vector<std::pair<std::string, std::string>> tables;
    {
        DatabaseIterator rows("SELECT name, sql FROM seed.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
        while (rows.next())
            tables.emplace_back(rows.getStringAtIndex(0), rows.getStringAtIndex(1));
    }
    int64_t added = 0;
    bool ok = DatabaseManager::queryDatabase("BEGIN");
    for (size_t i = 0; ok && i < tables.size(); ++i)
        ok = addMissingRows(tables[i].first, tables[i].second, added);
    for (ContentTable const& content : contentTables()) {
        bool const inSeed = std::find_if(tables.begin(), tables.end(), [&](std::pair<std::string, std::string> const& t) {
                                return t.first == content.table;
                            }) != tables.end();
        if (ok && inSeed && !newer)
            ok = followSeed(content);
    }
    ok = ok && (newer || recordVersion(contentVersion));
    if (ok)
        ok = DatabaseManager::queryDatabase("COMMIT");
    if (!ok)
        DatabaseManager::rollBack();
    DatabaseManager::queryDatabase("DETACH DATABASE seed");

    if (!ok) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "SaveContentUpdate: bringing the save up to %s failed; it stays as it was",
                       contentVersion.c_str());
        return -1;
    }
    if (added > 0)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: %lld rows of content %s added to the save",
                       static_cast<long long>(added), contentVersion.c_str());
    return static_cast<int>(std::min<int64_t>(added, 0x7fffffff));
}

std::string SaveContentUpdate::recordedVersion()
{
    DatabaseIterator rows("EventStringValue", "PlayerData", "EventName = " + DatabaseManager::quote(VERSION_EVENT));
    return rows.next() ? rows.getStringAtIndex(0) : std::string();
}

} // namespace Varno
