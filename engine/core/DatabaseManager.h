// The one road to the save database: holds the open SQLite connection, builds
// statements from fragments the callers supply, runs them, and runs SQL script
// files statement by statement with completion and error callbacks.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"

#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace Tavrin {

class DatabaseManager {
public:
    // Handed to a script's completion callbacks; valid only during the call.
    struct RunSqlScriptCompletedCallbackParameters {
        std::string scriptPath;
        std::string readPath;
        // Failed statements that no error callback marked as handled.
        int errorCount;
    };

    // Handed to a script's error callbacks once per failed statement; the
    // callbacks write the two flags.
    struct RunSqlScriptErrorCallbackParameters {
        int resultCode;
        std::string statement;
        std::string errorMessage;
        bool continueScript;
        bool errorHandled;
    };

    // Read-write on an existing file only; a missing, unreadable or non-database
    // file leaves no connection open.
    static bool openDatabase(std::string const& path);

    // What a database file on disk holds, read on a connection of its own
    // through SQLite's own consistency check, after SQLite has rolled back a
    // write left unfinished in its journal. A file that cannot be read for now
    // (no permission, locked) is not called damaged.
    enum FileCheck { FILE_INTACT = 0, FILE_DAMAGED = 1, FILE_UNREADABLE = 2 };
    static FileCheck checkFile(std::string const& path);
    static void closeDatabase();

    // Opens a copy of the database file at path held in memory, read from the
    // file through SQLite (so a file another connection is writing gives its
    // last committed state). Nothing written to it reaches any file. False,
    // with no connection open, when the file cannot be read.
    static bool openCopyInMemory(std::string const& path);
    // True while the open connection writes to a file on disk; false with
    // none open or with a copy in memory.
    static bool keepsToDisk();

    // Whether the open database takes writes now: inside a transaction that
    // is rolled back, every named table is set to what it holds. Another
    // connection's lock is waited for up to waitMilliseconds. WRITES_BLOCKED
    // when the file cannot be written for now (locked, read-only, its disk);
    // WRITES_REFUSED when the database itself refuses the write (a view, a
    // trigger, a table or column missing).
    enum WriteCheck { WRITES_TAKEN = 0, WRITES_BLOCKED = 1, WRITES_REFUSED = 2 };
    static WriteCheck checkWrites(std::vector<std::string> const& tables, int waitMilliseconds);

    // Ends the open transaction and undoes its writes. A failed write that
    // SQLite answered by rolling the whole transaction back itself (a full
    // disk, an I/O error) leaves nothing to end, and nothing is done.
    static void rollBack();
    // True only when the statement ran to completion without yielding rows.
    static bool queryDatabase(std::string const& sql);

    // The builders paste their fragments verbatim. Any value that did not come
    // from the code itself (an id, a name, a text from a file) goes in through
    // quote(), never between hand-written quotes.
    static std::string constructQuery(std::string const& columns, std::string const& table,
                                      std::string const& where, std::string const& orderBy);
    static std::string constructInsertQuery(std::string const& table, std::string const& columns,
                                            std::string const& values);
    static std::string constructUpdateQuery(std::string const& table, std::string const& assignments,
                                            std::string const& where);
    static std::string constructDeleteQuery(std::string const& table, std::string const& where);

    // An SQL string literal holding the value as it stands: wrapped in single
    // quotes, each quote inside doubled, so "it's" becomes 'it''s'. A value with
    // a NUL byte makes its statement fail to prepare instead of running cut short.
    static std::string quote(std::string const& value);
    // An SQL name (a table's, a column's) as it stands: wrapped in double
    // quotes, each double quote inside doubled, so a name is only ever a name.
    static std::string quoteName(std::string const& name);

    static bool insertEntry(std::string const& table, std::string const& columns,
                            std::string const& values);
    static bool insertEntry(std::string const& table, std::string const& values);
    static bool updateEntry(std::string const& table, std::string const& assignments,
                            std::string const& where);
    static bool deleteEntry(std::string const& table, std::string const& where);
    static bool clearTable(std::string const& table);

    static int numResults(std::string const& columns, std::string const& table, std::string const& where);
    static int sumColAsInt(std::string const& sql);
    static int sumColAsInt(std::string const& columns, std::string const& table, std::string const& where);
    static float sumColAsFloat(std::string const& columns, std::string const& table);

    // Read the first matching row, then update every row matching `where`;
    // true only when a write was due and the UPDATE ran.
    static bool updateEntryWithLargestValue(std::string const& table, std::string const& column,
                                            int const& value, std::string const& where);
    static bool updateEntryViaAddition(std::string const& table, std::string const& column,
                                       int const& amount, std::string const& where);
    static bool incrementValue(std::string const& table, std::string const& column,
                               std::string const& where);

    static void runSQL(std::string const& path, SharedPtr<Callback> completed, SharedPtr<Callback> error);
    // Receives the file manager's read record for a script.
    static void _readSQL(void* readRecord);

    static sqlite3* Database;
    // Keyed by script path; equal paths keep registration order.
    static std::multimap<std::string, SharedPtr<Callback>> mSqlScriptCallbacks;
    // May hold empty pointers, which are skipped.
    static std::multimap<std::string, SharedPtr<Callback>> mSqlScriptErrorCallbacks;

private:
    // SQLITE_OK when the file reads as a database, else the failing code.
    static int _readSchema(sqlite3* db, std::string& errorMessage);
    static bool _writeSum(std::string const& table, std::string const& column, long long value,
                          std::string const& where);
    static int _runScriptStatement(std::string const& statement, std::string& errorMessage);
};

} // namespace Tavrin
