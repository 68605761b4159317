// Small SQLite files for database tests.
#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <filesystem>

namespace TestSupport {

bool TestDatabase::make(std::string const& path, std::vector<std::string> const& statements)
{
    sqlite3* db = nullptr;
    // An existing file is opened as it is, so a second call adds to its contents.
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    for (std::string const& sql : statements) {
        // The first failure skips the remaining strings. One string may hold several statements
        // separated by semicolons, as a seed script does.
        if (ok)
            ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // SQLite usually hands back a handle even when opening fails, so it is closed on either path;
    // closing null does nothing.
    sqlite3_close(db);
    return ok;
}

std::vector<std::string> TestDatabase::rows(std::string const& path, std::string const& select)
{
    std::vector<std::string> result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return result;
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the string is compiled, unlike in make.
    if (sqlite3_prepare_v2(db, select.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0)
                    row += "|";
                unsigned char const* text = sqlite3_column_text(statement, i);
                // A row of 1, NULL and abc reads "1|NULL|abc"; a text value of NULL would look the
                // same.
                row += text != nullptr ? reinterpret_cast<char const*>(text) : "NULL";
            }
            result.push_back(row);
        }
    }
    // The statement must go before the connection, since sqlite3_close refuses while one is still
    // open. Finalizing null is harmless.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

std::vector<std::string> TestDatabase::dump(std::string const& path)
{
    std::vector<std::string> result;
    for (std::string const& table :
         rows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        for (std::string const& schema : rows(path, "SELECT sql FROM sqlite_master WHERE name = '" + table + "'"))
            result.push_back(table + " schema: " + schema);
        // The double quotes let a table be named like an SQL keyword.
        for (std::string const& row : rows(path, "SELECT * FROM \"" + table + "\" ORDER BY rowid"))
            result.push_back(table + ": " + row);
    }
    return result;
}

int TestDatabase::openHandlesOn(std::string const& path)
{
    int count = 0;
    std::error_code ignored;
    // Linux lists each open descriptor here as a link to its file; if the folder cannot be read,
    // the loop does not run and the count is 0.
    for (auto const& fd : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
        // Paths are compared as written and the link targets are absolute, so a relative path
        // matches nothing.
        if (std::filesystem::read_symlink(fd.path(), ignored) == std::filesystem::path(path))
            ++count;
    }
    return count;
}

} // namespace TestSupport
