// Makes small SQLite files for database tests and reads them back through a
// connection of the test's own, independent of the engine's.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class TestDatabase {
public:
    // Creates (or extends) the file and runs each statement; false when any fails.
    static bool make(std::string const& path, std::vector<std::string> const& statements);
    // Each row as its columns joined by '|', NULL as "NULL"; empty on any failure.
    static std::vector<std::string> rows(std::string const& path, std::string const& select);
    // Every table's rows as "Table: row", tables by name, rows in rowid order,
    // the table's schema first; empty when the file does not open.
    static std::vector<std::string> dump(std::string const& path);
    // File descriptors this process holds open on the file.
    static int openHandlesOn(std::string const& path);
};

} // namespace TestSupport
