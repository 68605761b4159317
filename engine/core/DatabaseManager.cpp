// The save database's one connection, its statement builders and runners, and
// the SQL script runner.
#include "engine/core/DatabaseManager.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"

#include <sqlite3.h>

#include <cstdint>

#include <cstdio>
#include <vector>

namespace Tavrin {

// Holds the one connection to the save database, shared by the static methods here and by
// DatabaseIterator. openDatabase and openCopyInMemory set it, closeDatabase clears it, and while
// it is null the statement runners report failure. The construct methods only build text, which
// the entry and counter methods hand to queryDatabase. Scripts run in two stages: runSQL registers
// callbacks under the path and asks FileManager for the file, then _readSQL runs its statements
// one by one, answers the callbacks and forgets them. checkFile works on a connection of its own.
sqlite3* DatabaseManager::Database = nullptr;
// Keyed by the path asked for. runSQL adds to this map and to the error map together, and _readSQL
// clears the path from both.
std::multimap<std::string, SharedPtr<Callback>> DatabaseManager::mSqlScriptCallbacks;
std::multimap<std::string, SharedPtr<Callback>> DatabaseManager::mSqlScriptErrorCallbacks;

namespace {

// The read record names the file as found (a tagged variant, perhaps); the
// callbacks are keyed by the name asked for, which travels with the read.
char const* const SCRIPT_PATH_KEY = "scriptPath";

// Pieces this short are the line breaks and blanks between statements.
const size_t SHORTEST_SCRIPT_STATEMENT = 5;

int prepare(sqlite3* db, std::string const& sql, sqlite3_stmt** statement)
{
    // The length counts the terminating zero, which SQLite then need not copy.
    return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), statement, nullptr);
}

// The low byte of an SQLite result is its primary code, so extended codes count as well:
// SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5, SQLITE_BUSY.
bool isLockCode(int code)
{
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

// Counting the rows of sqlite_master makes SQLite read the file for the first time. Returns
// SQLITE_OK when a row came back, otherwise the failing code.
int DatabaseManager::_readSchema(sqlite3* db, std::string& errorMessage)
{
    sqlite3_stmt* statement = nullptr;
    int code = prepare(db, "SELECT count(*) FROM sqlite_master", &statement);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW)
            code = SQLITE_OK;
    }
    // Taken before the finalize and before the caller closes db, since the text belongs to the
    // connection.
    errorMessage = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return code;
}

// The previous database is closed before the new one is tried, so after a failure none is open. A
// file that is merely locked still counts as opened.
bool DatabaseManager::openDatabase(std::string const& path)
{
    if (Database != nullptr) {
        // Replacing the handle would leak the open connection and its file lock.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "DatabaseManager: closing the open database before opening %s",
                       path.c_str());
        closeDatabase();
    }
    sqlite3* db = nullptr;
    // Without the CREATE flag a missing file is a failure instead of a new, empty save.
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "DatabaseManager: cannot open %s (%d): %s", path.c_str(), code,
                       db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        // SQLite may hand back a handle even when opening fails, and it must be closed; closing
        // null does nothing.
        sqlite3_close(db);
        return false;
    }
    // Opening reads nothing; reading the schema now turns a file that is not
    // a database into an open failure rather than a run of failed statements.
    std::string message;
    code = _readSchema(db, message);
    if (code != SQLITE_OK && !isLockCode(code)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "DatabaseManager: %s is not a usable database (%d): %s", path.c_str(),
                       code, message.c_str());
        sqlite3_close(db);
        return false;
    }
    if (code != SQLITE_OK) {
        // Someone else's lock passes; statements fail until it does.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: %s is locked for now (%d): %s", path.c_str(), code,
                       message.c_str());
    }
    // Published only here, so the failure paths above never leave a closed handle in Database.
    Database = db;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "DatabaseManager: opened %s with SQLite %s", path.c_str(),
                   sqlite3_libversion());
    return true;
}

// Judges a file over a separate connection and leaves Database alone. The answer separates lasting
// damage from trouble that may pass, such as a lock.
DatabaseManager::FileCheck DatabaseManager::checkFile(std::string const& path)
{
    sqlite3* db = nullptr;
    // Read-write (never create): a save left with a hot journal by a write
    // that was cut off is rolled back by this first read, which a read-only
    // connection refuses to do. A file that cannot be written opens read-only.
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string verdict;
    if (code == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        code = prepare(db, "PRAGMA quick_check", &statement);
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                // quick_check answers with the single row "ok" or with rows describing faults; the
                // first row is enough to tell which.
                unsigned char const* text = sqlite3_column_text(statement, 0);
                verdict = text != nullptr ? reinterpret_cast<char const*>(text) : "";
                code = SQLITE_OK;
            }
        }
        // The message must be fetched while db is still open; verdict keeps a copy for the log
        // lines after the close.
        if (code != SQLITE_OK)
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    } else {
        verdict = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
    sqlite3_close(db);

    // Extended codes are reduced to their primary code, so a specific kind of corruption still
    // compares equal to SQLITE_CORRUPT.
    int const primary = code & 0xff;
    if (code == SQLITE_OK && verdict == "ok")
        return FILE_INTACT;
    // The check itself ran and found faults, or SQLite says the bytes are no
    // database: that file is damaged. Anything else may pass by itself.
    if (code == SQLITE_OK || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: %s is damaged: %s", path.c_str(), verdict.c_str());
        return FILE_DAMAGED;
    }
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: cannot check %s (%d): %s", path.c_str(), code,
                   verdict.c_str());
    return FILE_UNREADABLE;
}

void DatabaseManager::closeDatabase()
{
    if (Database == nullptr)
        return;
    // sqlite3_close refuses while statements are unfinalized and leaves the connection open,
    // whereas sqlite3_close_v2 accepts and frees it after the last finalize. Database becomes null
    // either way, so new statements find no connection.
    if (sqlite3_close(Database) != SQLITE_OK) {
        // An iterator still holds a statement: let the connection go when it does.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: statements still open at close: %s",
                       sqlite3_errmsg(Database));
        sqlite3_close_v2(Database);
    }
    Database = nullptr;
}

// Fills a private in-memory database from the file, so later writes do not reach the disk and
// keepsToDisk() turns false. The current database is closed first and stays closed if the copy
// fails.
bool DatabaseManager::openCopyInMemory(std::string const& path)
{
    closeDatabase();
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup == nullptr) {
            // A backup that cannot start leaves its error on the destination connection.
            code = sqlite3_errcode(copy);
        } else {
            // -1 copies all remaining pages in one step. SQLITE_DONE is the success code;
            // SQLITE_OK would mean that pages are left.
            code = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (code == SQLITE_DONE)
                code = SQLITE_OK;
        }
    }
    std::string message;
    // The copy's schema is read for the same reason as in openDatabase: a file that is not a
    // database should fail here.
    if (code == SQLITE_OK)
        code = _readSchema(copy, message);
    else
        message = sqlite3_errstr(code);
    // Comes after sqlite3_backup_finish, since a connection must not be closed while a backup
    // still uses it.
    sqlite3_close(source);
    if (code != SQLITE_OK) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "DatabaseManager: cannot copy %s into memory (%d): %s", path.c_str(), code,
                       message.c_str());
        sqlite3_close(copy);
        return false;
    }
    Database = copy;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "DatabaseManager: opened a copy of %s in memory", path.c_str());
    return true;
}

bool DatabaseManager::keepsToDisk()
{
    if (Database == nullptr)
        return false;
    // SQLite gives an in-memory or temporary database an empty or null file name.
    char const* file = sqlite3_db_filename(Database, "main");
    return file != nullptr && *file != '\0';
}

namespace {

// Codes of a file that cannot be written for now, whatever it holds.
bool blocksWrites(int code)
{
    // The caller sees these codes as WRITES_BLOCKED; other failures, such as a missing table or a
    // violated constraint, become WRITES_REFUSED.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

// Tries real writes on the given tables inside a transaction and rolls them back, so the data
// stays as it was. With no tables, only taking the write lock is tested. Call it outside a
// transaction, because BEGIN fails within one. The wait applies to locks held by other
// connections.
DatabaseManager::WriteCheck DatabaseManager::checkWrites(std::vector<std::string> const& tables, int waitMilliseconds)
{
    if (Database == nullptr)
        return WRITES_BLOCKED;
    sqlite3_busy_timeout(Database, waitMilliseconds);
    // An immediate transaction locks every attached database as well as the
    // save: callers attach nothing while it runs.
    std::string failed = "BEGIN IMMEDIATE";
    int code = sqlite3_exec(Database, failed.c_str(), nullptr, nullptr, nullptr);
    std::string message = code != SQLITE_OK ? sqlite3_errmsg(Database) : "";
    for (size_t i = 0; code == SQLITE_OK && i < tables.size(); ++i) {
        std::string column;
        {
            // Column 1 of table_info is the column name, and the first row gives the table's first
            // column. The inner scope finalizes this read before the UPDATE runs. An unknown table
            // yields no rows, which leaves column empty.
            DatabaseIterator columns("PRAGMA main.table_info(" + quote(tables[i]) + ")");
            if (columns.next())
                column = DatabaseManager::quoteName(columns.getStringAtIndex(1));
        }
        if (column.empty()) {
            failed = "table " + tables[i];
            message = "no such table";
            code = SQLITE_ERROR;
            break;
        }
        // Every row is written back as it stands, so each page of it is touched.
        failed = "UPDATE main." + DatabaseManager::quoteName(tables[i]) + " SET " + column + " = " + column;
        code = sqlite3_exec(Database, failed.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            message = sqlite3_errmsg(Database);
    }
    // Autocommit is off exactly while a transaction is open. A failed BEGIN opens none, and some
    // errors make SQLite roll back by itself, so ROLLBACK is sent only when there is something to
    // end.
    if (sqlite3_get_autocommit(Database) == 0)
        sqlite3_exec(Database, "ROLLBACK", nullptr, nullptr, nullptr);
    // Later statements fail at once on a lock, as they always have.
    sqlite3_busy_timeout(Database, 0);
    if (code == SQLITE_OK)
        return WRITES_TAKEN;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: %s takes no write: \"%s\" failed (%d): %s",
                   sqlite3_db_filename(Database, "main"), failed.c_str(), code, message.c_str());
    return blocksWrites(code) ? WRITES_BLOCKED : WRITES_REFUSED;
}

// Does nothing without an open transaction, where ROLLBACK would fail and log a warning.
void DatabaseManager::rollBack()
{
    if (Database != nullptr && sqlite3_get_autocommit(Database) == 0)
        queryDatabase("ROLLBACK");
}

// For statements that return no rows: one step must reach SQLITE_DONE. A SELECT that finds a row
// therefore counts as a failure, and so does a text without a statement. Use DatabaseIterator to
// read.
bool DatabaseManager::queryDatabase(std::string const& sql)
{
    if (Database == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: no database open for \"%s\"", sql.c_str());
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int code = prepare(Database, sql, &statement);
    if (code == SQLITE_OK && statement != nullptr) {
        code = sqlite3_step(statement);
        if (code == SQLITE_DONE) {
            sqlite3_finalize(statement);
            return true;
        }
    }
    // Built before the finalize, while the connection's error still belongs to this statement. The
    // first two cases are not SQLite errors, so they get texts of their own.
    std::string message = code == SQLITE_ROW ? "the statement yields rows"
                          : statement == nullptr && code == SQLITE_OK ? "no statement in the text"
                                                                      : sqlite3_errmsg(Database);
    sqlite3_finalize(statement);
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: \"%s\" failed (%d): %s", sql.c_str(), code,
                   message.c_str());
    return false;
}

// The parts are joined unchanged, so callers must pass values through quote() and unusual names
// through quoteName(). An empty where or orderBy drops its clause.
std::string DatabaseManager::constructQuery(std::string const& columns, std::string const& table,
                                            std::string const& where, std::string const& orderBy)
{
    std::string sql = "SELECT " + columns + " FROM " + table;
    if (!where.empty())
        sql += " WHERE " + where;
    if (!orderBy.empty())
        sql += " ORDER BY " + orderBy;
    return sql;
}

// Without columns the values must match the table's columns in number and order.
std::string DatabaseManager::constructInsertQuery(std::string const& table, std::string const& columns,
                                                  std::string const& values)
{
    std::string sql = "INSERT INTO " + table;
    if (!columns.empty())
        sql += " (" + columns + ")";
    return sql + " VALUES (" + values + ")";
}

// An empty where updates every row of the table.
std::string DatabaseManager::constructUpdateQuery(std::string const& table, std::string const& assignments,
                                                  std::string const& where)
{
    std::string sql = "UPDATE " + table + " SET " + assignments;
    if (!where.empty())
        sql += " WHERE " + where;
    return sql;
}

// An empty where deletes every row, which is what clearTable relies on.
std::string DatabaseManager::constructDeleteQuery(std::string const& table, std::string const& where)
{
    std::string sql = "DELETE FROM " + table;
    if (!where.empty())
        sql += " WHERE " + where;
    return sql;
}

// For names of tables and columns. A double quote inside is doubled, so a"b becomes "a""b".
std::string DatabaseManager::quoteName(std::string const& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// For text values. A single quote inside is doubled, so it's becomes 'it''s'; the outer quotes are
// part of the result, and callers add none.
std::string DatabaseManager::quote(std::string const& value)
{
    std::string literal;
    literal.reserve(value.size() + 2);
    literal += '\'';
    for (char c : value) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

bool DatabaseManager::insertEntry(std::string const& table, std::string const& columns,
                                  std::string const& values)
{
    return queryDatabase(constructInsertQuery(table, columns, values));
}

bool DatabaseManager::insertEntry(std::string const& table, std::string const& values)
{
    return insertEntry(table, "", values);
}

bool DatabaseManager::updateEntry(std::string const& table, std::string const& assignments,
                                  std::string const& where)
{
    return queryDatabase(constructUpdateQuery(table, assignments, where));
}

bool DatabaseManager::deleteEntry(std::string const& table, std::string const& where)
{
    return queryDatabase(constructDeleteQuery(table, where));
}

bool DatabaseManager::clearTable(std::string const& table)
{
    return deleteEntry(table, "");
}

// Counts by stepping through the rows, so passing count(*) as columns gives 1, not the count. A
// query that fails to prepare gives 0.
int DatabaseManager::numResults(std::string const& columns, std::string const& table, std::string const& where)
{
    DatabaseIterator rows(constructQuery(columns, table, where, ""));
    int count = 0;
    while (rows.next())
        ++count;
    return count;
}

// Adds the first column of each row. NULL adds 0, and a value beyond an int's range is added as
// the nearest int. No rows give 0.
int DatabaseManager::sumColAsInt(std::string const& sql)
{
    DatabaseIterator rows(sql);
    int sum = 0;
    while (rows.next())
        sum += rows.getIntAtIndex(0);
    return sum;
}

int DatabaseManager::sumColAsInt(std::string const& columns, std::string const& table, std::string const& where)
{
    return sumColAsInt(constructQuery(columns, table, where, ""));
}

float DatabaseManager::sumColAsFloat(std::string const& columns, std::string const& table)
{
    DatabaseIterator rows(constructQuery(columns, table, "", ""));
    float sum = 0.0f;
    while (rows.next())
        sum += rows.getFloatAtIndex(0);
    return sum;
}

namespace {

// The stored value and the amount added in 64 bits; a sum past that range
// stands at its end rather than wrapping.
long long saturatedSum(int64_t stored, int amount)
{
    // The limit is compared by subtraction because adding first could overflow, which is undefined
    // for signed integers. With stored at INT64_MAX - 3 and amount 5, stored exceeds INT64_MAX - 5
    // and the result is INT64_MAX.
    if (amount > 0 && stored > INT64_MAX - amount)
        return INT64_MAX;
    if (amount < 0 && stored < INT64_MIN - amount)
        return INT64_MIN;
    return static_cast<long long>(stored + amount);
}

} // namespace

// Writes a finished value, not an SQL addition, so the result depends on the read the caller made
// just before.
bool DatabaseManager::_writeSum(std::string const& table, std::string const& column, long long value,
                                std::string const& where)
{
    // The longest 64-bit value has 20 characters with its sign, so 32 bytes leave room for the
    // terminating zero.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", value);
    return updateEntry(table, column + "=" + text, where);
}

// Raises a stored value but never lowers it: with 10 stored, 12 is written, while 7 and 10 return
// false. False can thus mean that nothing needed writing, that no row matched or that a statement
// failed. The first matching row is compared but all matching rows are written, so where should
// select one row.
bool DatabaseManager::updateEntryWithLargestValue(std::string const& table, std::string const& column,
                                                  int const& value, std::string const& where)
{
    // Counters are 64-bit in the save: read and written back whole.
    int64_t stored = 0;
    {
        // The read statement is finished before the write starts.
        DatabaseIterator row(constructQuery(column, table, where, ""));
        if (!row.next())
            return false;
        stored = row.getLongAtIndex(0);
    }
    if (stored >= value)
        return false;
    return _writeSum(table, column, value, where);
}

// Reads, adds and writes back; a negative amount subtracts. No row is created when none matches.
// As in updateEntryWithLargestValue, where should select a single row.
bool DatabaseManager::updateEntryViaAddition(std::string const& table, std::string const& column,
                                             int const& amount, std::string const& where)
{
    int64_t stored = 0;
    {
        DatabaseIterator row(constructQuery(column, table, where, ""));
        if (!row.next())
            return false;
        stored = row.getLongAtIndex(0);
    }
    return _writeSum(table, column, saturatedSum(stored, amount), where);
}

// Adds one with the same limit at the top of the range. A NULL reads as 0 and becomes 1.
bool DatabaseManager::incrementValue(std::string const& table, std::string const& column,
                                     std::string const& where)
{
    int64_t stored = 0;
    {
        DatabaseIterator row(column, table, where);
        if (!row.next())
            return false;
        stored = row.getLongAtIndex(0);
    }
    // A stored -1 is never counted up.
    if (stored == -1)
        return false;
    return _writeSum(table, column, saturatedSum(stored, 1), where);
}

// Requests for a path whose script is still pending join that run, so the file is read once and
// each joined callback is answered. A request whose completed callback is the same object as the
// first waiting one is dropped, along with its error callback.
void DatabaseManager::runSQL(std::string const& path, SharedPtr<Callback> completed, SharedPtr<Callback> error)
{
    // lower_bound also returns the next greater key when the path is absent, so the key is
    // compared as well.
    auto first = mSqlScriptCallbacks.lower_bound(path);
    bool waiting = first != mSqlScriptCallbacks.end() && first->first == path;
    if (waiting && first->second.get() == completed.get())
        return;
    // Equal keys are inserted after the ones already there.
    mSqlScriptCallbacks.insert({path, completed});
    mSqlScriptErrorCallbacks.insert({path, error});
    if (waiting)
        return;
    PropertyList userData;
    // Both callbacks are registered before the read is asked for, so that _readSQL finds them
    // whenever it is called.
    userData.setValueForKey(SCRIPT_PATH_KEY, Property(path));
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&DatabaseManager::_readSQL)),
                                            userData, FileManager::PLATFORM_TAGGED_FIRST);
}

int DatabaseManager::_runScriptStatement(std::string const& statement, std::string& errorMessage)
{
    if (Database == nullptr) {
        errorMessage = "no database open";
        return SQLITE_MISUSE;
    }
    sqlite3_stmt* prepared = nullptr;
    int code = prepare(Database, statement, &prepared);
    if (code == SQLITE_OK && prepared == nullptr) {
        // Only blanks or a comment: there is nothing to step.
        errorMessage = sqlite3_errstr(SQLITE_MISUSE);
        return SQLITE_MISUSE;
    }
    if (code == SQLITE_OK) {
        do {
            code = sqlite3_step(prepared);
        } while (code == SQLITE_ROW);
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    errorMessage = sqlite3_errmsg(Database);
    sqlite3_finalize(prepared);
    return code;
}

// Receives the finished read, runs the script and answers the requests for it. Completion
// callbacks run even when a statement failed, with the unhandled failures in errorCount.
void DatabaseManager::_readSQL(void* readRecord)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(readRecord);
    if (record == nullptr)
        return;
    // The delivered path is only the fallback key; the path stored by runSQL takes precedence,
    // since the callback maps are keyed by it.
    std::string scriptPath = record->path;
    if (record->userData != nullptr) {
        Property const* asked = record->userData->getValueForKey(SCRIPT_PATH_KEY);
        if (asked != nullptr)
            scriptPath = asked->asString();
    }

    // Copied out of the map because an error callback may call runSQL and change the map while the
    // script is running.
    std::vector<SharedPtr<Callback>> errorCallbacks;
    auto errorRange = mSqlScriptErrorCallbacks.equal_range(scriptPath);
    for (auto it = errorRange.first; it != errorRange.second; ++it)
        errorCallbacks.push_back(it->second);

    RunSqlScriptCompletedCallbackParameters completedRecord{scriptPath, record->path, 0};
    // The text is copied, so the buffer can be freed at once; this method owns it, and the pointer
    // is cleared to show it is gone. A null buffer gives an empty script, which runs nothing.
    std::string text = record->buffer != nullptr ? std::string(record->buffer, record->length) : std::string();
    delete[] record->buffer;
    record->buffer = nullptr;

    // A ';' inside a string literal splits there too; scripts avoid them.
    for (std::string const& piece : StringHelper::split(text, ';')) {
        if (piece.size() <= SHORTEST_SCRIPT_STATEMENT)
            continue;
        std::string message;
        int code = _runScriptStatement(piece, message);
        if (code == SQLITE_OK)
            continue;
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseManager: script %s: \"%s\" failed (%d): %s", scriptPath.c_str(),
                       piece.c_str(), code, message.c_str());
        // One record is passed to all error callbacks in turn, so a later one sees and can change
        // the flags set earlier. Both flags start false: unless a callback sets continueScript,
        // the first failure ends the script. errorHandled only keeps the failure out of the count.
        RunSqlScriptErrorCallbackParameters failure{code, piece, message, false, false};
        for (SharedPtr<Callback> const& callback : errorCallbacks) {
            if (!callback.isNull())
                callback->invoke(&failure);
        }
        if (!failure.errorHandled)
            ++completedRecord.errorCount;
        if (!failure.continueScript)
            break;
    }

    // The entries go before the callbacks run, so a callback may start the
    // same script again as a fresh run.
    std::vector<SharedPtr<Callback>> completions;
    // Looked up only now, so requests that joined while the statements ran are answered too.
    auto range = mSqlScriptCallbacks.equal_range(scriptPath);
    for (auto it = range.first; it != range.second; ++it)
        completions.push_back(it->second);
    mSqlScriptCallbacks.erase(range.first, range.second);
    // Searched again because the map may have gained entries since the first lookup.
    errorRange = mSqlScriptErrorCallbacks.equal_range(scriptPath);
    mSqlScriptErrorCallbacks.erase(errorRange.first, errorRange.second);
    // The local copies keep the callbacks alive although their map entries are gone.
    for (SharedPtr<Callback> const& callback : completions) {
        if (!callback.isNull())
            callback->invoke(&completedRecord);
    }
}

} // namespace Tavrin
