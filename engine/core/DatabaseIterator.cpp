// Walks the rows of one SELECT on the save database.
#include "engine/core/DatabaseIterator.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Tavrin {

// Runs one SELECT against DatabaseManager::Database and serves the columns of its current row. The
// constructors prepare the statement, from ready SQL or from parts joined by
// DatabaseManager::constructQuery; a failed prepare leaves mStatement null, and then next()
// returns false and the getters give their fallbacks. Callers need next() before the first read,
// since each getter first asks _hasColumn whether a row is current. The number getters also go
// through _warnIfNotANumber, which reports text stored in a number column. The destructor
// finalizes the statement.
DatabaseIterator::DatabaseIterator() : mStatement(nullptr) {}

DatabaseIterator::DatabaseIterator(std::string const& sql) : mStatement(queryDatabase(sql)) {}

DatabaseIterator::DatabaseIterator(SelectOnly, std::string const& sql) : mStatement(querySelectOnly(sql)) {}

// The table name is passed a second time so that a failed prepare is logged as an error naming the
// table.
DatabaseIterator::DatabaseIterator(std::string const& columns, std::string const& table)
    : mStatement(queryDatabase(DatabaseManager::constructQuery(columns, table, "", ""), table))
{
}

DatabaseIterator::DatabaseIterator(std::string const& columns, std::string const& table,
                                   std::string const& where)
    : mStatement(queryDatabase(DatabaseManager::constructQuery(columns, table, where, ""), table))
{
}

DatabaseIterator::DatabaseIterator(std::string const& columns, std::string const& table,
                                   std::string const& where, std::string const& orderBy)
    : mStatement(queryDatabase(DatabaseManager::constructQuery(columns, table, where, orderBy), table))
{
}

// An unfinalized statement makes sqlite3_close refuse, so an iterator that outlives its use delays
// the release of the connection in DatabaseManager::closeDatabase.
DatabaseIterator::~DatabaseIterator()
{
    if (mStatement != nullptr)
        sqlite3_finalize(mStatement);
}

sqlite3_stmt* DatabaseIterator::queryDatabase(std::string const& sql)
{
    return queryDatabase(sql, std::string());
}

// An empty table name only lowers the log level of a failed prepare. A text of blanks prepares
// without an error to a null statement, so null then comes back without a message.
sqlite3_stmt* DatabaseIterator::queryDatabase(std::string const& sql, std::string const& table)
{
    sqlite3* db = DatabaseManager::Database;
    if (db == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: no database open for \"%s\"", sql.c_str());
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // The length counts the terminating zero, which SQLite then need not copy.
    int code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, nullptr);
    if (code != SQLITE_OK) {
        // A query of a named table that the save cannot answer (a column an
        // older save lacks) leaves a screen without its rows: an error.
        if (!table.empty())
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "DatabaseIterator: table %s cannot be read: \"%s\": %s",
                           table.c_str(), sql.c_str(), sqlite3_errmsg(db));
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: cannot prepare \"%s\": %s", sql.c_str(),
                           sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

namespace {

// Skips leading blanks and compares without regard to case, so " select 1" starts with SELECT. A
// leading SQL comment is not skipped.
bool startsWithWord(char const* text, char const* word)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    size_t const length = std::strlen(word);
    if (sqlite3_strnicmp(text, word, static_cast<int>(length)) != 0)
        return false;
    // The word must end here: "SELECT*" and "SELECT 1" pass, "SELECTED" and "SELECT_X" do not.
    char const after = text[length];
    return !(std::isalnum(static_cast<unsigned char>(after)) || after == '_');
}

// Judges what follows the first statement: "; \n" passes, while a second statement or a trailing
// comment does not.
bool onlyBlanksAndSemicolons(char const* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != ';')
            return false;
    return true;
}

} // namespace

sqlite3_stmt* DatabaseIterator::querySelectOnly(std::string const& sql)
{
    sqlite3* db = DatabaseManager::Database;
    if (db == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: no database open for \"%s\"", sql.c_str());
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // Prepare compiles the first statement only and points tail at the rest, inside sql's own
    // buffer.
    char const* tail = nullptr;
    int const code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, &tail);
    char const* refusal = nullptr;
    if (code != SQLITE_OK)
        refusal = sqlite3_errmsg(db);
    else if (statement == nullptr)
        refusal = "no statement";
    else if (!onlyBlanksAndSemicolons(tail))
        refusal = "more than one statement";
    else if (!sqlite3_stmt_readonly(statement) || sqlite3_column_count(statement) == 0)
        refusal = "not a read-only query";
    else if (!startsWithWord(sql.c_str(), "SELECT") && !startsWithWord(sql.c_str(), "WITH"))
        refusal = "not a SELECT";
    if (refusal == nullptr)
        return statement;
    // Logged before the finalize, because refusal may point at the connection's own message, which
    // later SQLite calls can overwrite.
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: refused \"%s\": %s", sql.c_str(), refusal);
    sqlite3_finalize(statement);
    return nullptr;
}

// False means no statement, the end of the rows or a failed step; only the failure is logged.
bool DatabaseIterator::next()
{
    if (mStatement == nullptr)
        return false;
    int code = sqlite3_step(mStatement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        // The connection may have been closed while this iterator still held its statement; the
        // general text for the code then stands in.
        sqlite3* db = DatabaseManager::Database;
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: step failed (%d): %s", code,
                       db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    }
    return false;
}

// Puts the statement back before its first row, so next() is needed again before a read. SQLite
// repeats the error of a failed last step here, so false can follow such a step.
bool DatabaseIterator::reset()
{
    if (mStatement == nullptr)
        return false;
    return sqlite3_reset(mStatement) == SQLITE_OK;
}

bool DatabaseIterator::_hasColumn(int index) const
{
    // SQLite leaves reads off the current row undefined; data_count is 0 without one.
    return mStatement != nullptr && index >= 0 && index < sqlite3_data_count(mStatement);
}

namespace {

// A column declared a number (INTEGER, REAL, NUMERIC and their kin, as
// SQLite gives them number affinity).
bool declaredNumber(char const* declared)
{
    // SQLite gives no declared type for an expression such as count(*), so those columns are not
    // checked.
    if (declared == nullptr)
        return false;
    std::string type;
    for (char const* c = declared; *c != '\0'; ++c)
        type += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos || type.find("BLOB") != std::string::npos)
        return false;
    // Matching by fragment covers the longer spellings: BIGINT contains INT, DECIMAL(10,2)
    // contains DEC.
    for (char const* kind : {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC", "BOOL"})
        if (type.find(kind) != std::string::npos)
            return true;
    return false;
}

// True when strtod uses up the whole text apart from trailing blanks: "12 " and "1.5" pass,
// "12abc" and "" do not. Fractions count too.
bool wholeNumber(char const* text)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    std::strtod(text, &end);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end == '\0';
}

} // namespace

void DatabaseIterator::_warnIfNotANumber(int index)
{
    // Values stored as integer, real or NULL need no check, which keeps the usual read cheap.
    int const type = sqlite3_column_type(mStatement, index);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return;
    if (!declaredNumber(sqlite3_column_decltype(mStatement, index)))
        return;
    char const* text = reinterpret_cast<char const*>(sqlite3_column_text(mStatement, index));
    if (wholeNumber(text))
        return;
    // Once per column, however many rows or reads meet it.
    static std::set<std::string> told;
    char const* name = sqlite3_column_name(mStatement, index);
    // The key is the column name alone, so columns of the same name in two tables share one
    // warning.
    if (!told.insert(name != nullptr ? name : "").second)
        return;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "DatabaseIterator: number column %s holds \"%s\", not a number; read as %lld",
                   name != nullptr ? name : "?", text != nullptr ? text : "", static_cast<long long>(sqlite3_column_int64(mStatement, index)));
}

int DatabaseIterator::getIntAtIndex(int index)
{
    if (!_hasColumn(index))
        return -1;
    _warnIfNotANumber(index);
    // SQLite's own 32-bit read keeps the low bits, so 2^63 - 1 would read as
    // -1; a value past an int's range stands at its nearer end instead.
    sqlite3_int64 const value = sqlite3_column_int64(mStatement, index);
    // For example, 3000000000 comes back as 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A stored -1 looks the same as the fallback, and NULL reads as 0; isNullAtIndex tells NULL apart.
int64_t DatabaseIterator::getLongAtIndex(int index)
{
    if (!_hasColumn(index))
        return -1;
    _warnIfNotANumber(index);
    return static_cast<int64_t>(sqlite3_column_int64(mStatement, index));
}

// Narrowing to float loses digits of large values: 16777217 reads as 16777216.
float DatabaseIterator::getFloatAtIndex(int index)
{
    if (!_hasColumn(index))
        return -1.0f;
    _warnIfNotANumber(index);
    return static_cast<float>(sqlite3_column_double(mStatement, index));
}

bool DatabaseIterator::getBoolAtIndex(int index)
{
    if (!_hasColumn(index))
        return false;
    _warnIfNotANumber(index);
    // Read in 64 bits so that 4294967296, whose low 32 bits are zero, is still true. A stored 0.5
    // is cut to 0 and reads as false.
    return sqlite3_column_int64(mStatement, index) != 0;
}

std::string DatabaseIterator::getStringAtIndex(int index)
{
    if (!_hasColumn(index))
        return std::string();
    // The text belongs to SQLite and lasts only until the statement moves on, so a copy is
    // returned. The copy ends at the first zero byte.
    unsigned char const* text = sqlite3_column_text(mStatement, index);
    return text != nullptr ? std::string(reinterpret_cast<char const*>(text)) : std::string();
}

Color DatabaseIterator::getColorAtIndex(int index)
{
    if (!_hasColumn(index))
        return Color::White;
    return Color::parseColorFromString(getStringAtIndex(index));
}

bool DatabaseIterator::isNullAtIndex(int index)
{
    return !_hasColumn(index) || sqlite3_column_type(mStatement, index) == SQLITE_NULL;
}

} // namespace Tavrin
