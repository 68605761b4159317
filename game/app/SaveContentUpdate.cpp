// The start-up's catch-up of an old save with the seed's new rows.
#include "game/app/SaveContentUpdate.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"

#include <algorithm>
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
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> columnsOf(std::string const& schema, std::string const& table)
{
    std::vector<std::string> columns;
    DatabaseIterator rows("PRAGMA " + schema + ".table_info(" + DatabaseManager::quote(table) + ")");
    while (rows.next())
        columns.push_back(rows.getStringAtIndex(1));
    return columns;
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

// Adds the seed's rows of one table that the save lacks; false when a
// statement failed.
bool addMissingRows(std::string const& table, std::string const& createSql, int64_t& added)
{
    std::vector<std::string> const saved = columnsOf("main", table);
    if (saved.empty()) {
        if (!DatabaseManager::queryDatabase(createSql))
            return false;
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: table %s is new; made as the seed makes it",
                       table.c_str());
    } else if (!hasKey(table)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "SaveContentUpdate: table %s has no key; its rows are left as they are",
                       table.c_str());
        return true;
    }
    std::vector<std::string> const inSave = columnsOf("main", table);
    std::string shared;
    for (std::string const& column : columnsOf("seed", table)) {
        if (std::find(inSave.begin(), inSave.end(), column) == inSave.end())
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

bool recordVersion(std::string const& version)
{
    std::vector<std::string> const columns = columnsOf("main", "PlayerData");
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
    ok = ok && recordVersion(contentVersion);
    if (ok)
        ok = DatabaseManager::queryDatabase("COMMIT");
    if (!ok)
        DatabaseManager::queryDatabase("ROLLBACK");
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
