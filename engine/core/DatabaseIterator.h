// Walks the rows of one SELECT on the save database and hands out the columns
// of the current row with typed getters. Lives as a local; never copied.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace Tavrin {

class DatabaseIterator : private Utilities::noncopyable_::noncopyable {
public:
    DatabaseIterator();
    explicit DatabaseIterator(std::string const& sql);
    // For SQL texts that come with data: only one read-only SELECT, with
    // nothing but blanks and semicolons after it, is run.
    enum SelectOnly { SELECT_ONLY };
    DatabaseIterator(SelectOnly, std::string const& sql);
    DatabaseIterator(std::string const& columns, std::string const& table);
    DatabaseIterator(std::string const& columns, std::string const& table, std::string const& where);
    DatabaseIterator(std::string const& columns, std::string const& table, std::string const& where,
                     std::string const& orderBy);
    ~DatabaseIterator();

    // Null, after a diagnostic, when the text does not prepare.
    static sqlite3_stmt* queryDatabase(std::string const& sql);
    // The same for a query of one named table, whose failure names it.
    static sqlite3_stmt* queryDatabase(std::string const& sql, std::string const& table);
    // Null, after a diagnostic, for anything but one read-only SELECT (or
    // WITH ... SELECT) statement: a write, a second statement, ATTACH, PRAGMA.
    static sqlite3_stmt* querySelectOnly(std::string const& sql);

    // The first call moves onto the first row.
    bool next();
    bool reset();

    // Read the row the last successful next() stopped on. Without a statement,
    // or with no current row or a column out of range, they give their
    // fallbacks: -1, -1.0, false, empty text, white, and "is NULL".
    int getIntAtIndex(int index);
    int64_t getLongAtIndex(int index);
    float getFloatAtIndex(int index);
    bool getBoolAtIndex(int index);
    // A NULL value reads as empty text, and as the colour of empty text.
    std::string getStringAtIndex(int index);
    Color getColorAtIndex(int index);
    bool isNullAtIndex(int index);

    // Owned; finalized by the destructor.
    sqlite3_stmt* mStatement;

private:
    bool _hasColumn(int index) const;
    // One warning for a column declared a number that holds other text,
    // which SQLite reads as its leading digits or 0.
    void _warnIfNotANumber(int index);
};

} // namespace Tavrin
