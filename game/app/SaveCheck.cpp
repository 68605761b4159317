// The start-up's proof that the save can keep progress.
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

namespace {

// The name the seed is attached under while check runs; attach, detach and the column query in
// shapeFault must all use the same one.
char const* const kSeedSchema = "checked_seed";

// The schema goes into the SQL unquoted, so it has to be a plain name such as "main". SQLite's own
// tables, sqlite_sequence for one, are left out.
std::vector<std::string> tablesOf(std::string const& schema)
{
    std::vector<std::string> tables;
    DatabaseIterator rows("SELECT name FROM " + schema +
                          ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (rows.next())
        tables.push_back(rows.getStringAtIndex(0));
    return tables;
}

// SQLite's names match in any case.
std::string lowered(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte of
    // a non-ASCII name can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What keeps the save's table from holding what the seed's holds; empty when nothing.
std::string shapeFault(std::string const& table, bool columns)
{
    std::string type;
    {
        DatabaseIterator row("SELECT type FROM main.sqlite_master WHERE name = " + DatabaseManager::quote(table) +
                             " COLLATE NOCASE");
        if (row.next())
            type = row.getStringAtIndex(0);
    }
    // Views and indexes are listed in sqlite_master too, so no type means nothing bears the name
    // at all. A view called LevelInfo gets past this test and is reported below as "LevelInfo is a
    // view, not a table".
    if (type.empty())
        return "table " + table + " is missing";
    if (type != "table")
        return table + " is a " + type + ", not a table";
    if (!columns)
        return std::string();
    // Needs the seed attached. Only the seed's columns are looked for, so extra ones in the save
    // are no fault, and "bestscore" answers for "BestScore".
    std::vector<std::string> const saved = SaveCheck::columnsOf("main", table);
    for (std::string const& column : SaveCheck::columnsOf(kSeedSchema, table)) {
        bool const held = std::find_if(saved.begin(), saved.end(), [&](std::string const& name) {
                              return lowered(name) == lowered(column);
                          }) != saved.end();
        if (!held)
            return "table " + table + " has no column " + column;
    }
    return std::string();
}

// Anything of that name counts, not just a table, so a view standing in a table's place stays on
// the list and is caught by shapeFault.
bool inSave(std::string const& table)
{
    DatabaseIterator row("SELECT 1 FROM main.sqlite_master WHERE name = " + DatabaseManager::quote(table) + " COLLATE NOCASE");
    return row.next();
}

} // namespace

SaveCheck::Verdict SaveCheck::check(std::string const& seedPath, Stage stage)
{
    // With no save open nothing can be said of its contents, so this counts as blocked, not unfit.
    if (DatabaseManager::Database == nullptr)
        return SAVE_BLOCKED;
    bool const seedUsable = DatabaseManager::checkFile(seedPath) == DatabaseManager::FILE_INTACT &&
                            DatabaseManager::queryDatabase("ATTACH DATABASE " + DatabaseManager::quote(seedPath) + " AS " + kSeedSchema);
    // The names are copied out here and outlive the detach below. When the save's own tables stand
    // in for the seed's, no shape is compared and the write check alone decides.
    std::vector<std::string> tables = tablesOf(seedUsable ? kSeedSchema : "main");
    if (stage == BEFORE_UPDATE)
        tables.erase(std::remove_if(tables.begin(), tables.end(), [](std::string const& table) { return !inSave(table); }), tables.end());
    // The write comes first: a file another program holds locked cannot be
    // read either, and must not be taken for one that lacks its tables. The
    // seed is not attached while it runs, since the write's lock would hold
    // the seed too, which every running copy of the game reads.
    if (seedUsable)
        DatabaseManager::queryDatabase(std::string("DETACH DATABASE ") + kSeedSchema);
    DatabaseManager::WriteCheck const writes = DatabaseManager::checkWrites(tables, 0);
    // Blocked or refused writes settle the verdict by themselves, so the seed comes back for the
    // shape comparison only once the writes were taken.
    bool const seedBack = writes == DatabaseManager::WRITES_TAKEN && seedUsable &&
                          DatabaseManager::queryDatabase("ATTACH DATABASE " + DatabaseManager::quote(seedPath) + " AS " + kSeedSchema);
    std::string fault;
    if (seedBack) {
        // Stops at the first fault, which is the one logged.
        for (size_t i = 0; fault.empty() && i < tables.size(); ++i)
            fault = shapeFault(tables[i], stage == AFTER_UPDATE);
        DatabaseManager::queryDatabase(std::string("DETACH DATABASE ") + kSeedSchema);
    }
    if (writes == DatabaseManager::WRITES_BLOCKED)
        return SAVE_BLOCKED;
    if (writes == DatabaseManager::WRITES_REFUSED)
        return SAVE_UNFIT;
    if (!fault.empty()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "SaveCheck: the save cannot keep progress: %s", fault.c_str());
        return SAVE_UNFIT;
    }
    return SAVE_KEEPS;
}

// An unknown table gives no rows and so an empty list, which SaveContentUpdate reads as a table
// the save lacks.
std::vector<std::string> SaveCheck::columnsOf(std::string const& schema, std::string const& table)
{
    std::vector<std::string> columns;
    DatabaseIterator rows("PRAGMA " + schema + ".table_info(" + DatabaseManager::quote(table) + ")");
    while (rows.next())
        columns.push_back(rows.getStringAtIndex(1));
    return columns;
}

} // namespace Varno
