/*
 * Checks how rows of a SQLite query are stepped through and read as typed values, against small
 * database files built by the tests themselves. A row can be read once next() has returned true;
 * before that, past the end, or with no prepared statement, the getters give fixed fallback values
 * instead. The connection is shared static state in DatabaseManager, so an iterator needs it open
 * when it is constructed, and tear-down closes it again. Log captures are set up ahead of the
 * calls whose messages they check.
 */
#include "engine/core/DatabaseIterator.h"

#include "engine/core/DatabaseManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using Tavrin::Color;
using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;

namespace {

// V holds a single row with one column per kind of value. Names is filled in the order 2, 1, 3, so
// that a query with no ORDER BY gives b, a, c and cannot be mistaken for a sorted one.
class DatabaseIteratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string path = dir.file("save.db");
        // 5000000000 does not fit 32 bits, the doubled quotes store a single quote around q, and
        // 300 lies past the top of a colour channel. The getters' test relies on these three.
        ASSERT_TRUE(TestSupport::TestDatabase::make(
            path, {"CREATE TABLE V (I INTEGER, L INTEGER, D REAL, T TEXT, C TEXT, N TEXT)",
                   "INSERT INTO V VALUES (42, 5000000000, 2.5, 'h\xC3\xA9llo ''q''', '10 20 300', NULL)",
                   "CREATE TABLE Names (ID INTEGER, Name TEXT)",
                   "INSERT INTO Names VALUES (2, 'b')", "INSERT INTO Names VALUES (1, 'a')",
                   "INSERT INTO Names VALUES (3, 'c')"}));
        ASSERT_TRUE(DatabaseManager::openDatabase(path));
    }
    // Also runs after tests that closed the database themselves, so closing twice has to be
    // harmless.
    void TearDown() override { DatabaseManager::closeDatabase(); }

    // Collects column 0 from wherever the iterator stands, so rows already stepped past are
    // missing, and leaves it at the end. A caller that wants the full list again must call reset()
    // first.
    static std::vector<std::string> names(DatabaseIterator& rows)
    {
        std::vector<std::string> seen;
        while (rows.next())
            seen.push_back(rows.getStringAtIndex(0));
        return seen;
    }
    // The values an iterator gives when it has no row to read.
    static void expectFallbacks(DatabaseIterator& rows, int index)
    {
        // The numeric fallback is -1, which differs from an SQL NULL in a real row: that reads as
        // 0.
        EXPECT_EQ(-1, rows.getIntAtIndex(index));
        EXPECT_EQ(-1, rows.getLongAtIndex(index));
        EXPECT_FLOAT_EQ(-1.0f, rows.getFloatAtIndex(index));
        // Not derived from the integer fallback: -1 is non-zero and would read as true.
        EXPECT_FALSE(rows.getBoolAtIndex(index));
        EXPECT_EQ("", rows.getStringAtIndex(index));
        // White marks the absence of a row; a NULL column in a real row gives 0, 0, 0 instead.
        EXPECT_EQ(Color::White, rows.getColorAtIndex(index));
        EXPECT_TRUE(rows.isNullAtIndex(index));
    }

    // Outlives TearDown, so the database is closed before this member is destroyed.
    TestSupport::TempDir dir;
};

} // namespace

TEST_F(DatabaseIteratorTest, TypedGettersReadTheCurrentRow)
{
    DatabaseIterator rows("I, L, D, T, C, N", "V");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(42, rows.getIntAtIndex(0));
    EXPECT_EQ(5000000000LL, rows.getLongAtIndex(1));
    EXPECT_FLOAT_EQ(2.5f, rows.getFloatAtIndex(2));
    EXPECT_EQ("h\xC3\xA9llo 'q'", rows.getStringAtIndex(3));
    // The stored text is "10 20 300"; the last channel comes back held at 255.
    EXPECT_EQ(Color(10, 20, 255), rows.getColorAtIndex(4));
    // A getter need not match the stored type: the integer 42 also reads as the text "42" and as a
    // long.
    EXPECT_EQ("42", rows.getStringAtIndex(0));
    EXPECT_EQ(42, rows.getLongAtIndex(0));
    // Stops before column 5, which is N and holds the NULL.
    for (int column = 0; column < 5; ++column)
        EXPECT_FALSE(rows.isNullAtIndex(column)) << column;
    EXPECT_FALSE(rows.next());
}

TEST_F(DatabaseIteratorTest, NullColumnReadsAsEmptyTextAndItsColour)
{
    DatabaseIterator rows("N", "V");
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.isNullAtIndex(0));
    EXPECT_EQ("", rows.getStringAtIndex(0));
    // NULL takes the same path as an empty string, and the next check pins what that gives, so a
    // change to the colour parser shows up here too.
    EXPECT_EQ(Color::parseColorFromString(""), rows.getColorAtIndex(0));
    EXPECT_EQ(Color(0, 0, 0, 255), rows.getColorAtIndex(0));
    EXPECT_EQ(0, rows.getIntAtIndex(0));
    EXPECT_FALSE(rows.getBoolAtIndex(0));
}

// A saved number past an int's range reads as the nearer end of it, never as
// its low 32 bits (2^63 - 1 would be -1, a pack needing that many stars open).
TEST_F(DatabaseIteratorTest, IntsPastTheRangeStandAtItsNearerEnd)
{
    struct Case {
        char const* value;
        int expected;
    };
    // Cutting to 32 bits would give 0 for 4294967296, INT_MIN for 2147483648 and INT_MAX for
    // -2147483649. 2147483647 is the last value that passes unchanged, and the quoted 12 shows
    // that numeric text is converted as well.
    for (Case const& c : {Case{"9223372036854775807", INT_MAX}, Case{"-9223372036854775808", INT_MIN},
                          Case{"4294967296", INT_MAX}, Case{"2147483648", INT_MAX}, Case{"-2147483649", INT_MIN},
                          Case{"2147483647", INT_MAX}, Case{"-7", -7}, Case{"'12'", 12}}) {
        // The single-argument constructor takes a whole statement, so no table is needed to
        // produce a value.
        DatabaseIterator rows(std::string("SELECT ") + c.value);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(c.expected, rows.getIntAtIndex(0)) << c.value;
    }
}

TEST_F(DatabaseIteratorTest, BoolIsAnyNonZeroInteger)
{
    // 4294967296 is 2^32, whose low 32 bits are zero: a test on a narrowed int would call it
    // false. The text '0' converts to the number 0 and is false, although the string is not empty.
    std::vector<std::pair<std::string, bool>> cases = {{"0", false}, {"1", true}, {"-3", true}, {"7", true}, {"'0'", false},
                                                       {"4294967296", true}};
    for (auto const& c : cases) {
        DatabaseIterator rows("SELECT " + c.first);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(c.second, rows.getBoolAtIndex(0)) << c.first;
    }
}

TEST_F(DatabaseIteratorTest, ConstructorsPrepareTheBuiltQuery)
{
    struct Row {
        std::string name;
        std::function<std::unique_ptr<DatabaseIterator>()> make;
        std::vector<std::string> expected;
    };
    // An empty condition must drop the WHERE keyword altogether, as in "with order", or the SQL
    // would not parse. "ID<>2" leaves a and c, which Name DESC turns into c, a. In the last case
    // the text after the first semicolon is never run, so x stands alone.
    std::vector<Row> cases = {
        {"raw", [] { return std::make_unique<DatabaseIterator>("SELECT Name FROM Names WHERE ID<3 ORDER BY ID DESC"); }, {"b", "a"}},
        {"columns, table", [] { return std::make_unique<DatabaseIterator>("Name", "Names"); }, {"b", "a", "c"}},
        {"with where", [] { return std::make_unique<DatabaseIterator>("Name", "Names", "ID>=2"); }, {"b", "c"}},
        {"with order", [] { return std::make_unique<DatabaseIterator>("Name", "Names", "", "ID ASC"); }, {"a", "b", "c"}},
        {"with both", [] { return std::make_unique<DatabaseIterator>("Name", "Names", "ID<>2", "Name DESC"); }, {"c", "a"}},
        {"no match", [] { return std::make_unique<DatabaseIterator>("Name", "Names", "ID>9"); }, {}},
        {"first statement only", [] { return std::make_unique<DatabaseIterator>("SELECT 'x'; SELECT Name FROM Names"); }, {"x"}},
    };
    for (Row const& row : cases) {
        std::unique_ptr<DatabaseIterator> rows = row.make();
        EXPECT_EQ(row.expected, names(*rows)) << row.name;
    }
}

TEST_F(DatabaseIteratorTest, ResetStartsAgainFromTheFirstRow)
{
    DatabaseIterator rows("Name", "Names", "", "ID");
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ("b", rows.getStringAtIndex(0));
    EXPECT_TRUE(rows.reset());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names(rows));
    // The iterator has been drained by names() here, so this covers a reset from past the end,
    // where the first one was from the middle.
    EXPECT_TRUE(rows.reset());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names(rows));
}

TEST_F(DatabaseIteratorTest, WithoutAStatementEverythingFallsBack)
{
    struct Row {
        std::string name;
        std::function<std::unique_ptr<DatabaseIterator>()> make;
    };
    // The default constructor is given no SQL; the others fail while SQLite prepares the text.
    // "ID=" yields a WHERE clause with nothing to compare, which is a syntax error.
    std::vector<Row> cases = {
        {"default", [] { return std::make_unique<DatabaseIterator>(); }},
        {"missing table", [] { return std::make_unique<DatabaseIterator>("*", "Nowhere"); }},
        {"missing column", [] { return std::make_unique<DatabaseIterator>("Nope", "Names"); }},
        {"bad condition", [] { return std::make_unique<DatabaseIterator>("*", "Names", "ID=", ""); }},
        {"not sql", [] { return std::make_unique<DatabaseIterator>("FETCH ME ROWS"); }},
    };
    for (Row const& row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<DatabaseIterator> rows = row.make();
        EXPECT_EQ(nullptr, rows->mStatement);
        EXPECT_FALSE(rows->next());
        EXPECT_FALSE(rows->reset());
        expectFallbacks(*rows, 0);
    }
}

TEST_F(DatabaseIteratorTest, FailedPrepareRaisesADiagnostic)
{
    // Must exist before the iterator, since the message is raised while the constructor prepares
    // the query.
    TestSupport::LogCapture capture;
    DatabaseIterator rows("*", "Nowhere");
    EXPECT_TRUE(capture.contains("no such table"));
    EXPECT_EQ(nullptr, DatabaseIterator::queryDatabase("SELECT FROM"));
}

TEST_F(DatabaseIteratorTest, ReadsOffTheCurrentRowFallBack)
{
    DatabaseIterator rows("ID, Name", "Names", "ID=1");
    // Before the first row, past the last, and outside the column list.
    expectFallbacks(rows, 0);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(1, rows.getIntAtIndex(0));
    // The query has columns 0 and 1, so 2 is the first index past the end. SQLite leaves such
    // reads undefined, which is why the iterator has to check the index itself.
    expectFallbacks(rows, 2);
    expectFallbacks(rows, -1);
    EXPECT_FALSE(rows.next());
    expectFallbacks(rows, 0);
}

TEST_F(DatabaseIteratorTest, WithoutAConnectionNothingPrepares)
{
    // Undoes the fixture's open, so the constructor finds no connection to prepare on.
    DatabaseManager::closeDatabase();
    TestSupport::LogCapture capture;
    DatabaseIterator rows("Name", "Names");
    EXPECT_EQ(nullptr, rows.mStatement);
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(capture.contains("no database open"));
}

TEST_F(DatabaseIteratorTest, ALiveIteratorDoesNotKeepCloseFromReleasingTheConnection)
{
    auto rows = std::make_unique<DatabaseIterator>("Name", "Names");
    ASSERT_TRUE(rows->next());
    DatabaseManager::closeDatabase();
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    // The manager has let go of its pointer, yet the file stays open because the iterator's
    // statement still needs the connection.
    EXPECT_EQ(1, TestSupport::TestDatabase::openHandlesOn(dir.file("save.db")));
    // This is the unique_ptr's reset, which destroys the iterator and its statement, not
    // DatabaseIterator::reset, which would rewind it.
    rows.reset();
    // The connection goes with the last statement, file handle and all.
    EXPECT_EQ(0, TestSupport::TestDatabase::openHandlesOn(dir.file("save.db")));
}

TEST_F(DatabaseIteratorTest, SelectOnlyRunsOneReadingQueryAndRefusesTheRestWithALine)
{
    struct Case {
        char const* sql;
        char const* firstValue; // null: refused
    };
    // The first keyword does not settle the matter: a WITH may lead into a DELETE, which is
    // refused. Trailing semicolons and blanks are accepted, but a second statement is refused even
    // when it is a SELECT.
    std::vector<Case> const cases = {
        {"SELECT Name FROM Names WHERE ID = 2", "b"},
        {"  select Name FROM Names WHERE ID = 3 ;  ", "c"},
        {"WITH n AS (SELECT Name FROM Names WHERE ID = 1) SELECT * FROM n", "a"},
        {"SELECT COUNT(*) FROM Names;;", "3"},
        {"DELETE FROM Names", nullptr},
        {"UPDATE Names SET Name = 'x'", nullptr},
        {"INSERT INTO Names VALUES (9, 'z')", nullptr},
        {"DROP TABLE Names", nullptr},
        {"SELECT Name FROM Names; DELETE FROM Names", nullptr},
        {"SELECT Name FROM Names; SELECT ID FROM Names", nullptr},
        {"WITH n AS (SELECT 1) DELETE FROM Names", nullptr},
        {"PRAGMA table_info(Names)", nullptr},
        {"ATTACH DATABASE ':memory:' AS other", nullptr},
        {"BEGIN", nullptr},
        {"EXPLAIN SELECT Name FROM Names", nullptr},
        {"", nullptr},
        {" ; ", nullptr},
        {"SELECT FROM", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.sql);
        TestSupport::LogCapture capture;
        DatabaseIterator rows(DatabaseIterator::SELECT_ONLY, c.sql);
        if (c.firstValue == nullptr) {
            EXPECT_EQ(nullptr, rows.mStatement);
            EXPECT_FALSE(rows.next());
            EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
        } else {
            ASSERT_TRUE(rows.next());
            EXPECT_EQ(c.firstValue, rows.getStringAtIndex(0));
            // An accepted query must stay silent, or the warning would not tell a refusal from a
            // success.
            EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING));
        }
    }
    // Nothing refused ran: the table is as it was made.
    DatabaseIterator all("Name", "Names", "", "ID");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names(all));
}

namespace {

// Columns of their own: a column is named once in a process's log.
class NumberTextTest : public ::testing::Test {
protected:
    void TearDown() override { DatabaseManager::closeDatabase(); }
    TestSupport::TempDir dir;
};

} // namespace

TEST_F(NumberTextTest, TextInANumberColumnIsNamedOnceAndReadAsSQLiteReadsIt)
{
    std::string const path = dir.file("save.db");
    // SQLite keeps text that is no number as text even in an INTEGER or REAL column, which is how
    // 'many' gets in. The last column has no declared type, so text in it is nothing odd.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        path, {"CREATE TABLE Rows (PlaysOfTextTest INTEGER, TimeOfTextTest REAL, FlagOfTextTest BOOLEAN, "
               "NoteOfTextTest TEXT, AnyOfTextTest)",
               "INSERT INTO Rows VALUES ('many', 'long', 'yes', 'words', 'free')",
               "INSERT INTO Rows VALUES ('12abc', ' 2.5 ', 'no', 'more', 'text')",
               "INSERT INTO Rows VALUES (7, 1.5, 1, '3', 'x')"}));
    ASSERT_TRUE(DatabaseManager::openDatabase(path));
    TestSupport::LogCapture log;
    std::vector<std::string> read;
    DatabaseIterator rows("SELECT * FROM Rows");
    while (rows.next()) {
        read.push_back(std::to_string(rows.getIntAtIndex(0)) + "|" + std::to_string(rows.getFloatAtIndex(1)) + "|" +
                       std::to_string(rows.getBoolAtIndex(2)) + "|" + std::to_string(rows.getLongAtIndex(3)) + "|" +
                       std::to_string(rows.getIntAtIndex(4)));
        // A second read of the same value adds nothing.
        rows.getLongAtIndex(0);
    }
    // Text converts by its leading digits: "12abc" gives 12 and "many" gives 0.
    EXPECT_EQ((std::vector<std::string>{"0|0.000000|0|0|0", "12|2.500000|0|0|0", "7|1.500000|1|3|0"}), read);
    // One line for each number column whose text is no number; the text
    // columns, and " 2.5 " (a number), are no fault.
    EXPECT_EQ(3u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    // Five texts in number columns are no numbers, but "12abc" and "no" fall in columns already
    // named by the first row, which leaves three lines.
    EXPECT_TRUE(log.contains("number column PlaysOfTextTest holds \"many\", not a number; read as 0")) << log.text();
    EXPECT_TRUE(log.contains("number column TimeOfTextTest holds \"long\""));
    EXPECT_TRUE(log.contains("number column FlagOfTextTest holds \"yes\""));
    EXPECT_FALSE(log.contains("NoteOfTextTest"));
    EXPECT_FALSE(log.contains("AnyOfTextTest"));
}
