/*
 * Exercises the static helpers around one shared SQLite connection: opening and closing files,
 * building and quoting SQL, writes, counts and sums, read-modify-write updates, script runs, write
 * checks and in-memory copies. Tests usually write through the manager and then read the save file
 * by its path, so that they check what reached the disk. The connection and the two maps of script
 * callbacks are static and outlive a test, so the fixture closes and clears them. Script tests put
 * a file in a search directory, run it, and let a listener record what the callbacks receive and
 * answer.
 */
#include "engine/core/DatabaseManager.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "support/FileSearchScope.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

using Tavrin::Callback;
using Tavrin::DatabaseIterator;
using Tavrin::DatabaseManager;
using Tavrin::SharedPtr;
using TestSupport::TestDatabase;

namespace {

// Base for the tests that need a save file. It opens nothing by itself: a test calls open(), or
// makes the file and opens it in the way it wants to study.
class DatabaseManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DatabaseManager::closeDatabase();
        // Some tests leave entries in these maps on purpose. A leftover would make a later runSQL
        // of the same path join a run that does not exist, and its script would never be read.
        DatabaseManager::mSqlScriptCallbacks.clear();
        DatabaseManager::mSqlScriptErrorCallbacks.clear();
    }
    // The save file for a test, made from a few lines and opened by the manager.
    void open(std::vector<std::string> const& statements)
    {
        // The file has to be made first, because openDatabase does not create a missing one.
        ASSERT_TRUE(TestDatabase::make(savePath(), statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(savePath()));
    }
    std::string savePath() const { return dir.file("save.db"); }
    // Goes by the file's path rather than through the manager's helpers, so it also works after a
    // failed write and shows the stored state.
    std::vector<std::string> rows(std::string const& select) const { return TestDatabase::rows(savePath(), select); }

    TestSupport::TempDir dir;
};

// The scores add up to 60 and the times to exactly 4.0, which the sum tests rely on. The times are
// binary fractions, so no rounding enters.
const std::vector<std::string> LEVELS = {
    "CREATE TABLE Levels (ID INTEGER, Name TEXT, Score INTEGER, Time REAL)",
    "INSERT INTO Levels VALUES (1, 'Intro', 10, 1.5)",
    "INSERT INTO Levels VALUES (2, 'Pipes', 20, 2.25)",
    "INSERT INTO Levels VALUES (3, 'Falls', 30, 0.25)",
};

} // namespace

// These functions build text alone, so the test needs neither the fixture nor a connection.
TEST(DatabaseManagerBuilders, ComposeTheirFragmentsVerbatim)
{
    struct Row {
        std::string built;
        std::string expected;
    };
    // An empty fragment drops its keyword with it: no condition means no WHERE, no order means no
    // ORDER BY, and no column list means no parentheses before VALUES.
    std::vector<Row> rows = {
        {DatabaseManager::constructQuery("*", "LevelInfo", "", ""), "SELECT * FROM LevelInfo"},
        {DatabaseManager::constructQuery("*", "LevelInfo", "ID=3", "ID ASC"),
         "SELECT * FROM LevelInfo WHERE ID=3 ORDER BY ID ASC"},
        {DatabaseManager::constructQuery("A, B", "T", "", "B DESC"), "SELECT A, B FROM T ORDER BY B DESC"},
        {DatabaseManager::constructQuery("A", "T", "A>1", ""), "SELECT A FROM T WHERE A>1"},
        {DatabaseManager::constructInsertQuery("T", "", "1, 'x'"), "INSERT INTO T VALUES (1, 'x')"},
        {DatabaseManager::constructInsertQuery("T", "A, B", "1, 2"), "INSERT INTO T (A, B) VALUES (1, 2)"},
        {DatabaseManager::constructUpdateQuery("T", "A=1,B=2", ""), "UPDATE T SET A=1,B=2"},
        {DatabaseManager::constructUpdateQuery("T", "A=1", "ID=3"), "UPDATE T SET A=1 WHERE ID=3"},
        {DatabaseManager::constructDeleteQuery("T", ""), "DELETE FROM T"},
        {DatabaseManager::constructDeleteQuery("T", "ID=3"), "DELETE FROM T WHERE ID=3"},
        // No trimming or quoting of any fragment.
        {DatabaseManager::constructQuery(" a ", " t ", " w ", " o "), "SELECT  a  FROM  t  WHERE  w  ORDER BY  o "},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, row.built);
}

TEST(DatabaseManagerQuote, MakesAStringLiteralWithInnerQuotesDoubled)
{
    // The literal gains one quote at either end and one for each quote inside, so a lone quote
    // becomes four. The UTF-8 literals are split before the d because d is a hex digit and would
    // otherwise be read as part of the escape before it.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"", "''"},
        {"Intro", "'Intro'"},
        {"it's", "'it''s'"},
        {"'", "''''"},
        {"''", "''''''"},
        {"'; DROP TABLE x; --", "'''; DROP TABLE x; --'"},
        {"\"double\"", "'\"double\"'"},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "'\xC5\x81\xC3\xB3" "d\xC5\xBA'"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.second, DatabaseManager::quote(c.first)) << c.first;
}

TEST_F(DatabaseManagerTest, HostileValuesPassThroughQuoteAsPlainData)
{
    open(LEVELS);
    // The values try to end the literal early, widen a condition to match every row, or close the
    // VALUES list. The last mixes multi-byte characters with quotes, which must come back byte for
    // byte.
    std::vector<std::string> hostile = {
        "it's",
        "'; DROP TABLE Levels; --",
        "' OR '1'='1",
        "x'); DELETE FROM Levels; --",
        "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x98\x83 \xC5\x81\xC3\xB3" "d\xC5\xBA 'q'",
    };
    // Starts well above the fixture's IDs 1 to 3, so the ID<=3 check below sees the original rows
    // alone.
    int id = 100;
    for (std::string const& value : hostile) {
        SCOPED_TRACE(value);
        std::string where = "Name=" + DatabaseManager::quote(value);
        ASSERT_TRUE(DatabaseManager::insertEntry("Levels", "ID, Name, Score",
                                                 std::to_string(id) + ", " + DatabaseManager::quote(value) + ", 0"));
        EXPECT_EQ(1, DatabaseManager::numResults("*", "Levels", where));
        {
            // The inner block ends the iterator, and with it its statement, before the updates
            // that follow.
            DatabaseIterator row("Name", "Levels", where);
            ASSERT_TRUE(row.next());
            EXPECT_EQ(value, row.getStringAtIndex(0));
        }
        // An update keyed on the value touches its row alone.
        EXPECT_TRUE(DatabaseManager::updateEntry("Levels", "Score=7", where));
        // The condition matches a single row, so the sum is simply that row's score.
        EXPECT_EQ(7, DatabaseManager::sumColAsInt("Score", "Levels", "ID=" + std::to_string(id)));
        EXPECT_EQ((std::vector<std::string>{"10", "20", "30"}), rows("SELECT Score FROM Levels WHERE ID<=3 ORDER BY ID"));
        // The name is doubled, so "it's" becomes "it'sit's". This puts a quoted value in the SET
        // part as well, and from here on the old condition no longer finds the row.
        EXPECT_TRUE(DatabaseManager::updateEntry("Levels", "Name=" + DatabaseManager::quote(value + value), where));
        EXPECT_EQ((std::vector<std::string>{value + value}), rows("SELECT Name FROM Levels WHERE ID=" + std::to_string(id)));
        ++id;
    }
    // The rows now carry the doubled names, so the deletes have to ask for those.
    for (size_t i = 0; i < hostile.size(); ++i)
        EXPECT_TRUE(DatabaseManager::deleteEntry("Levels", "Name=" + DatabaseManager::quote(hostile[i] + hostile[i])));
    EXPECT_EQ((std::vector<std::string>{"1|Intro", "2|Pipes", "3|Falls"}), rows("SELECT ID, Name FROM Levels ORDER BY ID"));
}

TEST_F(DatabaseManagerTest, QuotedValueWithNulByteFailsInsteadOfRunningCutShort)
{
    open(LEVELS);
    TestSupport::LogCapture capture;
    // The explicit length of 29 keeps the bytes after the NUL; built from the bare literal, the
    // string would end at "ab".
    std::string value("ab\0'); DELETE FROM Levels; --", 29);
    // Cut at the NUL, the statement would end in 'ab with no closing quote. It has to fail as a
    // whole and must not run in part.
    EXPECT_FALSE(DatabaseManager::insertEntry("Levels", "ID, Name", "9, " + DatabaseManager::quote(value)));
    EXPECT_FALSE(DatabaseManager::deleteEntry("Levels", "Name=" + DatabaseManager::quote(value)));
    EXPECT_EQ((std::vector<std::string>{"3"}), rows("SELECT count(*) FROM Levels"));
    EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_WARNING) > 0);
}

TEST_F(DatabaseManagerTest, OpenAndCloseSetTheConnection)
{
    ASSERT_TRUE(TestDatabase::make(savePath(), LEVELS));
    // Holds because earlier tests closed the connection in tear-down.
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    ASSERT_TRUE(DatabaseManager::openDatabase(savePath()));
    EXPECT_NE(nullptr, DatabaseManager::Database);
    EXPECT_EQ(3, DatabaseManager::numResults("*", "Levels", ""));
    DatabaseManager::closeDatabase();
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    // A second close with nothing open must do nothing.
    DatabaseManager::closeDatabase();
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    EXPECT_EQ(0, DatabaseManager::numResults("*", "Levels", ""));
}

TEST_F(DatabaseManagerTest, OpeningAnotherFileSwitchesToIt)
{
    open(LEVELS);
    std::string other = dir.file("other.db");
    ASSERT_TRUE(TestDatabase::make(other, {"CREATE TABLE Other (A INTEGER)", "INSERT INTO Other VALUES (5)"}));
    ASSERT_TRUE(DatabaseManager::openDatabase(other));
    // With one argument, sumColAsInt takes a complete SELECT instead of a column and a table.
    EXPECT_EQ(5, DatabaseManager::sumColAsInt("SELECT A FROM Other"));
    // Levels exists in the first file alone, so 0 shows that queries now go to the new one.
    EXPECT_EQ(0, DatabaseManager::numResults("*", "Levels", ""));
    // The first connection was closed, not dropped.
    EXPECT_EQ(0, TestDatabase::openHandlesOn(savePath()));
    EXPECT_EQ(1, TestDatabase::openHandlesOn(other));
}

TEST_F(DatabaseManagerTest, OpenFailsOnMissingUnreadableOrForeignFilesAndCreatesNothing)
{
    struct Row {
        std::string name;
        std::function<std::string()> make;
    };
    // Each path is built when its case runs, since three of the four must first create something
    // on disk.
    std::vector<Row> rows = {
        {"missing", [&] { return dir.file("missing.db"); }},
        {"directory", [&] {
             std::filesystem::create_directories(dir.file("folder.db"));
             return dir.file("folder.db");
         }},
        {"random bytes", [&] {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(4096, '\0');
             for (char& b : bytes)
                 b = static_cast<char>(random() & 0xff);
             return dir.write("random.db", bytes);
         }},
        {"text file", [&] { return dir.write("notes.db", std::string(600, 'x')); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = row.make();
        // Taken before the open, so that a file created by the attempt itself can be told from one
        // that was there.
        bool existed = std::filesystem::exists(path);
        std::string before = existed && !std::filesystem::is_directory(path) ? TestSupport::readWholeFile(path) : "";
        TestSupport::LogCapture capture;
        EXPECT_FALSE(DatabaseManager::openDatabase(path));
        EXPECT_EQ(nullptr, DatabaseManager::Database);
        EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_ERROR), 1u);
        // SQLite can create a missing file when it opens one; here a missing path must still be
        // missing afterwards.
        EXPECT_EQ(existed, std::filesystem::exists(path));
        if (existed && !std::filesystem::is_directory(path)) {
            EXPECT_EQ(before, TestSupport::readWholeFile(path));
        }
        // The journal and the write-ahead log are side files SQLite puts next to a database.
        // Neither may be left behind by a failed open.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
}

TEST_F(DatabaseManagerTest, OpenFailsOnAFileWithoutReadPermission)
{
    ASSERT_TRUE(TestDatabase::make(savePath(), LEVELS));
    chmod(savePath().c_str(), 0);
    // A user such as root can read the file whatever its mode, and then the open would rightly
    // succeed. The probe finds that out and skips the test.
    std::ifstream probe(savePath());
    if (probe.is_open())
        GTEST_SKIP() << "permissions do not apply to this user";
    TestSupport::LogCapture capture;
    EXPECT_FALSE(DatabaseManager::openDatabase(savePath()));
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_ERROR) > 0);
}

TEST_F(DatabaseManagerTest, WithoutAConnectionEveryOperationFallsBack)
{
    // The failed open leaves no connection behind, which is the state the operations below are
    // tried in. The file itself is compared again at the end.
    std::string corrupt = dir.write("corrupt.db", std::string(2048, '\x5a'));
    EXPECT_FALSE(DatabaseManager::openDatabase(corrupt));
    // Starts after the failed open, so the message looked for below comes from the operations and
    // not from the opening.
    TestSupport::LogCapture capture;
    EXPECT_FALSE(DatabaseManager::queryDatabase("CREATE TABLE T (A INTEGER)"));
    EXPECT_FALSE(DatabaseManager::insertEntry("T", "1"));
    EXPECT_FALSE(DatabaseManager::updateEntry("T", "A=2", ""));
    EXPECT_FALSE(DatabaseManager::deleteEntry("T", "A=1"));
    EXPECT_FALSE(DatabaseManager::clearTable("T"));
    // The counting and summing helpers have no separate error result: 0 may mean no rows or no
    // connection.
    EXPECT_EQ(0, DatabaseManager::numResults("*", "T", ""));
    EXPECT_EQ(0, DatabaseManager::sumColAsInt("SELECT A FROM T"));
    EXPECT_EQ(0.0f, DatabaseManager::sumColAsFloat("A", "T"));
    EXPECT_FALSE(DatabaseManager::updateEntryWithLargestValue("T", "A", 5, ""));
    EXPECT_FALSE(DatabaseManager::updateEntryViaAddition("T", "A", 5, ""));
    EXPECT_FALSE(DatabaseManager::incrementValue("T", "A", ""));
    DatabaseIterator rows("A", "T");
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(capture.contains("no database open"));
    EXPECT_EQ(std::string(2048, '\x5a'), TestSupport::readWholeFile(corrupt));
}

namespace {

// A second connection of the test's own that holds a lock on the save file.
class LockHolder {
public:
    // The begin statement decides how strong the lock is. A failure is not reported here, so a
    // test has to check mLocked before it relies on the lock.
    LockHolder(std::string const& path, char const* begin)
    {
        sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE, nullptr);
        mLocked = sqlite3_exec(mDb, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // SQLite rolls back a transaction still open when its connection closes, so the lock also goes
    // if release() was never called.
    ~LockHolder() { sqlite3_close(mDb); }
    // Ends the transaction but keeps the connection; nothing was written, so the file stays as it
    // was.
    void release() { sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr); }
    bool mLocked = false;

private:
    sqlite3* mDb = nullptr;
};

} // namespace

TEST_F(DatabaseManagerTest, LockedDatabaseFailsWritesWithoutWaitingAndRecovers)
{
    struct Row {
        char const* begin;
        bool readsBlocked;
    };
    // IMMEDIATE reserves the right to write and still lets others read, while EXCLUSIVE shuts out
    // readers too with SQLite's rollback journal. This is why the expected count is 3 in the first
    // pass and 0 in the second.
    for (Row const row : {Row{"BEGIN IMMEDIATE", false}, Row{"BEGIN EXCLUSIVE", true}}) {
        SCOPED_TRACE(row.begin);
        open(LEVELS);
        // Taken after the manager has opened the file, so the lock meets a working connection.
        LockHolder lock(savePath(), row.begin);
        ASSERT_TRUE(lock.mLocked);
        TestSupport::LogCapture capture;
        EXPECT_FALSE(DatabaseManager::insertEntry("Levels", "4, 'Late', 40, 0"));
        EXPECT_FALSE(DatabaseManager::updateEntry("Levels", "Score=0", ""));
        EXPECT_FALSE(DatabaseManager::updateEntryViaAddition("Levels", "Score", 1, "ID=1"));
        EXPECT_FALSE(DatabaseManager::incrementValue("Levels", "Score", "ID=1"));
        EXPECT_FALSE(DatabaseManager::clearTable("Levels"));
        EXPECT_EQ(row.readsBlocked ? 0 : 3, DatabaseManager::numResults("*", "Levels", ""));
        EXPECT_EQ(row.readsBlocked ? 0 : 60, DatabaseManager::sumColAsInt("Score", "Levels", ""));
        EXPECT_TRUE(capture.contains("locked"));
        // Has to come before the check of the stored scores, as an exclusive lock would block that
        // read too.
        lock.release();
        EXPECT_EQ((std::vector<std::string>{"10", "20", "30"}), rows("SELECT Score FROM Levels ORDER BY ID"));
        // The same connection works again without being reopened: 10 becomes 11.
        EXPECT_TRUE(DatabaseManager::incrementValue("Levels", "Score", "ID=1"));
        EXPECT_EQ((std::vector<std::string>{"11"}), rows("SELECT Score FROM Levels WHERE ID=1"));
        DatabaseManager::closeDatabase();
        // Gives the next pass a fresh file, without the score changed above.
        std::filesystem::remove(savePath());
    }
}

TEST_F(DatabaseManagerTest, OpeningALockedDatabaseKeepsTheConnectionForLater)
{
    ASSERT_TRUE(TestDatabase::make(savePath(), LEVELS));
    LockHolder lock(savePath(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(lock.mLocked);
    TestSupport::LogCapture capture;
    // Being locked is treated as a passing state: the open succeeds with a message and keeps the
    // connection. Reads give 0 until the lock goes and then work without another open, as the last
    // line shows.
    EXPECT_TRUE(DatabaseManager::openDatabase(savePath()));
    EXPECT_TRUE(capture.contains("locked"));
    EXPECT_EQ(0, DatabaseManager::numResults("*", "Levels", ""));
    lock.release();
    EXPECT_EQ(3, DatabaseManager::numResults("*", "Levels", ""));
}

TEST_F(DatabaseManagerTest, QueryDatabaseIsTrueOnlyForAStatementThatRanToCompletion)
{
    open(LEVELS);
    struct Row {
        std::string sql;
        bool ran;
    };
    // True means the statement ran to its end, not that it changed something: an UPDATE matching
    // no row counts. A SELECT is false because its first step yields a row instead of finishing.
    std::vector<Row> cases = {
        {"UPDATE Levels SET Score=0 WHERE ID=99", true},
        {"INSERT INTO Levels VALUES (4, 'Late', 40, 0)", true},
        {"SELECT * FROM Levels", false},
        {"UPDATE Nowhere SET A=1", false},
        {"THIS IS NOT SQL", false},
        {"", false},
        {"   ", false},
    };
    for (Row const& row : cases) {
        TestSupport::LogCapture capture;
        EXPECT_EQ(row.ran, DatabaseManager::queryDatabase(row.sql)) << row.sql;
        // A warning has to appear exactly when the call fails, so a caller may ignore the result
        // without losing the error.
        EXPECT_EQ(!row.ran, capture.countAtLeast(Tavrin::Logger::LOG_WARNING) > 0) << row.sql;
    }
    // Three rows from the fixture and the one inserted by the second case.
    EXPECT_EQ(4, DatabaseManager::numResults("*", "Levels", ""));
}

TEST_F(DatabaseManagerTest, QueryDatabaseRunsOnlyTheFirstStatementOfAText)
{
    open(LEVELS);
    // The second DELETE would have emptied the table, so the rows 2 and 3 show that it was
    // dropped.
    EXPECT_TRUE(DatabaseManager::queryDatabase("DELETE FROM Levels WHERE ID=1; DELETE FROM Levels"));
    EXPECT_EQ((std::vector<std::string>{"2", "3"}), rows("SELECT ID FROM Levels ORDER BY ID"));
}

TEST_F(DatabaseManagerTest, InsertUpdateDeleteAndClearWriteTheFile)
{
    open(LEVELS);
    EXPECT_TRUE(DatabaseManager::insertEntry("Levels", "4, 'Late', 40, 4.0"));
    // With three arguments the middle one is the column list. Columns left out, here Score and
    // Time, stay NULL until the update below.
    EXPECT_TRUE(DatabaseManager::insertEntry("Levels", "ID, Name", "5, 'Bare'"));
    EXPECT_FALSE(DatabaseManager::insertEntry("Levels", "Nope", "1"));
    EXPECT_TRUE(DatabaseManager::updateEntry("Levels", "Score=99,Time=0", "ID>=4"));
    EXPECT_TRUE(DatabaseManager::deleteEntry("Levels", "ID=2"));
    // Row 2 was deleted, and ID>=4 caught both inserted rows, so 99 appears twice.
    EXPECT_EQ((std::vector<std::string>{"1|10", "3|30", "4|99", "5|99"}), rows("SELECT ID, Score FROM Levels ORDER BY ID"));
    // An empty condition updates the whole table, which holds four rows by now.
    EXPECT_TRUE(DatabaseManager::updateEntry("Levels", "Score=1", ""));
    EXPECT_EQ((std::vector<std::string>{"4"}), rows("SELECT count(*) FROM Levels WHERE Score=1"));
    EXPECT_TRUE(DatabaseManager::clearTable("Levels"));
    EXPECT_EQ((std::vector<std::string>{"0"}), rows("SELECT count(*) FROM Levels"));
    EXPECT_FALSE(DatabaseManager::clearTable("Nowhere"));
}

TEST_F(DatabaseManagerTest, CountsAndSums)
{
    open(LEVELS);
    EXPECT_EQ(3, DatabaseManager::numResults("*", "Levels", ""));
    EXPECT_EQ(3, DatabaseManager::numResults("ID", "Levels", "Score>=10"));
    EXPECT_EQ(1, DatabaseManager::numResults("ID", "Levels", "Name='Pipes'"));
    EXPECT_EQ(0, DatabaseManager::numResults("ID", "Levels", "Score>100"));
    EXPECT_EQ(0, DatabaseManager::numResults("Nope", "Levels", ""));
    EXPECT_EQ(0, DatabaseManager::numResults("*", "Nowhere", ""));
    // "AND" by itself makes the SQL invalid. The count is 0 just as it is for no match, so the
    // number alone does not reveal an error.
    EXPECT_EQ(0, DatabaseManager::numResults("*", "Levels", "AND"));
    EXPECT_EQ(60, DatabaseManager::sumColAsInt("SELECT Score FROM Levels"));
    EXPECT_EQ(50, DatabaseManager::sumColAsInt("Score", "Levels", "ID>1"));
    EXPECT_EQ(0, DatabaseManager::sumColAsInt("Score", "Levels", "ID>9"));
    EXPECT_EQ(0, DatabaseManager::sumColAsInt("SELECT Nope FROM Levels"));
    EXPECT_FLOAT_EQ(4.0f, DatabaseManager::sumColAsFloat("Time", "Levels"));
    EXPECT_FLOAT_EQ(0.0f, DatabaseManager::sumColAsFloat("Nope", "Levels"));
}

TEST_F(DatabaseManagerTest, ReadModifyWriteOperations)
{
    // The CHECK on Capped lets a read succeed and then refuses a write of 100 or more, which
    // separates a failed UPDATE from a failed read.
    open({"CREATE TABLE Stats (Name TEXT, Value INTEGER)",
          "CREATE TABLE Capped (Name TEXT, Value INTEGER CHECK (Value < 100))"});
    enum Op { LARGEST, ADD, INCREMENT };
    struct Row {
        std::string table;
        Op op;
        // Wider than the int argument, so counters past 2^31 - 1 can be set up.
        long long stored;
        int argument;
        bool result;
        std::string after;
    };
    // LARGEST writes when the argument is greater, so an equal value reports false. ADD writes
    // even when it adds 0. INCREMENT refuses a stored -1, the value an iterator also gives when it
    // has no row, while -2 goes to -1 as usual. Adding 1 to the largest 64-bit value stays there
    // instead of wrapping to a negative.
    std::vector<Row> cases = {
        {"Stats", LARGEST, 5, 5, false, "5"},
        {"Stats", LARGEST, 5, 6, true, "6"},
        {"Stats", LARGEST, 5, 4, false, "5"},
        {"Stats", LARGEST, -3, 0, true, "0"},
        {"Stats", ADD, 5, 3, true, "8"},
        {"Stats", ADD, 5, -7, true, "-2"},
        {"Stats", ADD, 5, 0, true, "5"},
        {"Stats", INCREMENT, 41, 0, true, "42"},
        {"Stats", INCREMENT, 9999, 0, true, "10000"},
        {"Stats", INCREMENT, -1, 0, false, "-1"},
        {"Stats", INCREMENT, -2, 0, true, "-1"},
        // Counters past 2^31 - 1 (an old save's, or a long player's) are written back whole.
        {"Stats", ADD, 4294967296LL, 1, true, "4294967297"},
        {"Stats", INCREMENT, 4294967296LL, 0, true, "4294967297"},
        {"Stats", INCREMENT, 2147483647LL, 0, true, "2147483648"},
        {"Stats", LARGEST, 4294967296LL, 5, false, "4294967296"},
        {"Stats", LARGEST, -4294967296LL, 5, true, "5"},
        {"Stats", ADD, 9223372036854775807LL, 1, true, "9223372036854775807"},
        // The read succeeds but the UPDATE is refused: that is a failure.
        {"Capped", LARGEST, 99, 150, false, "99"},
        {"Capped", ADD, 99, 5, false, "99"},
        {"Capped", INCREMENT, 99, 0, false, "99"},
    };
    for (Row const& row : cases) {
        SCOPED_TRACE(row.table + " op " + std::to_string(row.op) + " stored " + std::to_string(row.stored) +
                     " argument " + std::to_string(row.argument));
        ASSERT_TRUE(DatabaseManager::clearTable(row.table));
        ASSERT_TRUE(DatabaseManager::insertEntry(row.table, "'k', " + std::to_string(row.stored)));
        // A second row outside the condition; it has to stay at 1 whatever the operation does.
        ASSERT_TRUE(DatabaseManager::insertEntry(row.table, "'other', 1"));
        // INCREMENT takes no amount, so the argument in its rows is not used.
        bool result = row.op == LARGEST ? DatabaseManager::updateEntryWithLargestValue(row.table, "Value", row.argument, "Name='k'")
                      : row.op == ADD   ? DatabaseManager::updateEntryViaAddition(row.table, "Value", row.argument, "Name='k'")
                                        : DatabaseManager::incrementValue(row.table, "Value", "Name='k'");
        EXPECT_EQ(row.result, result);
        // Sorting by name puts k before other, which fixes the order of the two expected values.
        EXPECT_EQ((std::vector<std::string>{row.after, "1"}), TestDatabase::rows(savePath(), "SELECT Value FROM " + row.table + " ORDER BY Name"));
    }
}

TEST_F(DatabaseManagerTest, ReadModifyWriteWithoutAMatchingRowWritesNothing)
{
    open({"CREATE TABLE Stats (Name TEXT, Value INTEGER)", "INSERT INTO Stats VALUES ('k', 5)"});
    // An UPDATE matching no row would still count as having run, so the false result has to come
    // from the read that goes before it.
    EXPECT_FALSE(DatabaseManager::updateEntryWithLargestValue("Stats", "Value", 9, "Name='none'"));
    EXPECT_FALSE(DatabaseManager::updateEntryViaAddition("Stats", "Value", 9, "Name='none'"));
    EXPECT_FALSE(DatabaseManager::incrementValue("Stats", "Value", "Name='none'"));
    EXPECT_FALSE(DatabaseManager::incrementValue("Stats", "Nope", "Name='k'"));
    EXPECT_EQ((std::vector<std::string>{"k|5"}), rows("SELECT * FROM Stats"));
}

TEST_F(DatabaseManagerTest, ReadModifyWriteReadsTheFirstRowAndWritesEveryMatch)
{
    open({"CREATE TABLE Stats (Name TEXT, Value INTEGER)", "INSERT INTO Stats VALUES ('k', 5)",
          "INSERT INTO Stats VALUES ('k', 50)"});
    // The new value is worked out once, from the first match: 5 + 2 = 7. The UPDATE then gives 7
    // to both rows, and the 50 is lost, so a condition should name a single row.
    EXPECT_TRUE(DatabaseManager::updateEntryViaAddition("Stats", "Value", 2, "Name='k'"));
    EXPECT_EQ((std::vector<std::string>{"7", "7"}), rows("SELECT Value FROM Stats"));
}

namespace {

// Records what script runs hand their callbacks; the error reaction is set per test.
class ScriptListener {
public:
    void onCompleted(void* data)
    {
        auto* p = static_cast<DatabaseManager::RunSqlScriptCompletedCallbackParameters*>(data);
        // Stores a copy, so the test can look at the record after the run has ended.
        completed.push_back(*p);
    }
    void onError(void* data)
    {
        auto* p = static_cast<DatabaseManager::RunSqlScriptErrorCallbackParameters*>(data);
        // Copied before the answers are set, so the record shows the flags as the run handed them
        // over.
        errors.push_back(*p);
        // The answers go into the caller's own record through the pointer; that is how a callback
        // steers the run.
        p->continueScript = setContinue;
        p->errorHandled = setHandled;
        // Called in the middle of the run, with the failing statement reported and the script not
        // yet finished, so a test can call runSQL again from inside it.
        if (whileWaiting)
            whileWaiting();
    }
    // Makes a new callback object on each call, so two calls count as two different callbacks. A
    // test that wants the same one twice has to keep the pointer. The callback is bound to this
    // listener, which must therefore outlive the run.
    SharedPtr<Callback> completedCallback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<ScriptListener>>(
            new Tavrin::MemberCallback<ScriptListener>(this, &ScriptListener::onCompleted)));
    }
    SharedPtr<Callback> errorCallback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<ScriptListener>>(
            new Tavrin::MemberCallback<ScriptListener>(this, &ScriptListener::onError)));
    }

    std::vector<DatabaseManager::RunSqlScriptCompletedCallbackParameters> completed;
    std::vector<DatabaseManager::RunSqlScriptErrorCallbackParameters> errors;
    // Both answers default to false: stop the script, and count the error.
    bool setContinue = false;
    bool setHandled = false;
    std::function<void()> whileWaiting;
};

// Adds a directory to read scripts from and a table with a single number column, so the effect of
// a script shows as a short list of values.
class DatabaseScriptTest : public DatabaseManagerTest {
protected:
    void SetUp() override
    {
        // With these two suffixes a request for a script can be met by a file with -HD before its
        // extension or by one with the plain name.
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
        open({"CREATE TABLE T (A INTEGER)"});
    }
    void TearDown() override
    {
        scope.reset();
        // The override replaces the base version, so closing the database and clearing the maps
        // has to be asked for here.
        DatabaseManagerTest::TearDown();
    }
    // The rowid order is the order of insertion, so the list shows which statements ran and in
    // what sequence.
    std::vector<std::string> values() const { return rows("SELECT A FROM T ORDER BY rowid"); }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    ScriptListener listener;
};

// The bad statement sits in the middle: 1 alone means that the script stopped there, 1 and 3 that
// it went on.
const std::string THREE_WITH_BAD_SECOND = "INSERT INTO T VALUES (1);\nNOT VALID SQL;\nINSERT INTO T VALUES (3);\n";

} // namespace

TEST_F(DatabaseScriptTest, RunsEveryStatementAndCompletesClean)
{
    // Mixes both kinds of line ending with a blank line. The SELECT returns a row, which makes
    // queryDatabase report failure, but in a script it is no error. The final UPDATE turns 1 and 2
    // into 10 and 20, so it must have run last.
    content.write("Data/setup.sql",
                  "INSERT INTO T VALUES (1);\r\nSELECT * FROM T;\n\nINSERT INTO T VALUES (2);\nUPDATE T SET A=A*10;\n");
    DatabaseManager::runSQL("/Data/setup.sql", listener.completedCallback(), listener.errorCallback());
    EXPECT_EQ((std::vector<std::string>{"10", "20"}), values());
    ASSERT_EQ(1u, listener.completed.size());
    EXPECT_EQ("/Data/setup.sql", listener.completed[0].scriptPath);
    EXPECT_EQ("/Data/setup.sql", listener.completed[0].readPath);
    EXPECT_EQ(0, listener.completed[0].errorCount);
    EXPECT_TRUE(listener.errors.empty());
    // A finished run takes its entries out of both maps; otherwise the next request for this path
    // would be taken for one that joins it.
    EXPECT_TRUE(DatabaseManager::mSqlScriptCallbacks.empty());
    EXPECT_TRUE(DatabaseManager::mSqlScriptErrorCallbacks.empty());
}

TEST_F(DatabaseScriptTest, FailedStatementStopsTheScriptAndCountsUnlessACallbackSaysOtherwise)
{
    struct Row {
        bool withErrorCallback;
        bool setContinue;
        bool setHandled;
        std::vector<std::string> applied;
        int errorCount;
    };
    // The two answers act separately. Continue decides whether the 3 is inserted, and handled
    // decides whether the error is counted. The last row stops the script and still completes with
    // a count of 0. Without an error callback the run stops and counts.
    std::vector<Row> cases = {
        {false, false, false, {"1"}, 1},
        {true, false, false, {"1"}, 1},
        {true, true, true, {"1", "3"}, 0},
        {true, true, false, {"1", "3"}, 1},
        {true, false, true, {"1"}, 0},
    };
    content.write("s.sql", THREE_WITH_BAD_SECOND);
    for (Row const& row : cases) {
        SCOPED_TRACE(std::to_string(row.withErrorCallback) + std::to_string(row.setContinue) + std::to_string(row.setHandled));
        ASSERT_TRUE(DatabaseManager::clearTable("T"));
        // A new listener for each pass, so records from the pass before do not add up.
        ScriptListener each;
        each.setContinue = row.setContinue;
        each.setHandled = row.setHandled;
        TestSupport::LogCapture capture;
        DatabaseManager::runSQL("/s.sql", each.completedCallback(),
                                row.withErrorCallback ? each.errorCallback() : SharedPtr<Callback>());
        EXPECT_EQ(row.applied, values());
        ASSERT_EQ(1u, each.completed.size());
        EXPECT_EQ(row.errorCount, each.completed[0].errorCount);
        EXPECT_EQ(row.withErrorCallback ? 1u : 0u, each.errors.size());
        // The failed statement is logged in each case, even when a callback calls it handled.
        EXPECT_TRUE(capture.contains("NOT VALID SQL"));
    }
}

TEST_F(DatabaseScriptTest, ErrorRecordCarriesTheStatementAsCutAndFreshFlags)
{
    content.write("s.sql", THREE_WITH_BAD_SECOND);
    listener.setContinue = true;
    DatabaseManager::runSQL("/s.sql", listener.completedCallback(), listener.errorCallback());
    ASSERT_EQ(1u, listener.errors.size());
    EXPECT_EQ(SQLITE_ERROR, listener.errors[0].resultCode);
    // The script is cut at the semicolon, which is dropped, while the line break after the
    // statement before it stays in front.
    EXPECT_EQ("\nNOT VALID SQL", listener.errors[0].statement);
    EXPECT_NE(std::string::npos, listener.errors[0].errorMessage.find("syntax error"));
    // False although the listener answered true, because the copy was taken before the answer. It
    // shows that the flags start out cleared.
    EXPECT_FALSE(listener.errors[0].continueScript);
    EXPECT_FALSE(listener.errors[0].errorHandled);
}

TEST_F(DatabaseScriptTest, EveryErrorCallbackOfTheRunSeesEachFailure)
{
    // The first listener continues, so it sees both bad lines. The second keeps the default answer
    // and stops at the first, which gives the counts 2 and 1.
    content.write("s.sql", "BAD ONE;\nBAD TWO;\nINSERT INTO T VALUES (3);");
    ScriptListener second;
    listener.setContinue = true;
    DatabaseManager::runSQL("/s.sql", listener.completedCallback(), listener.errorCallback());
    EXPECT_EQ(2u, listener.errors.size());
    // A later run has only its own callbacks.
    DatabaseManager::runSQL("/s.sql", second.completedCallback(), second.errorCallback());
    // Still 2: the first run's error callback was dropped when that run ended, so the second run
    // does not reach it.
    EXPECT_EQ(2u, listener.errors.size());
    EXPECT_EQ(1u, second.errors.size());
    ASSERT_EQ(1u, listener.completed.size());
    ASSERT_EQ(1u, second.completed.size());
    EXPECT_EQ(2, listener.completed[0].errorCount);
    EXPECT_EQ(1, second.completed[0].errorCount);
}

TEST_F(DatabaseScriptTest, ShortPiecesAreSkippedAndEmptyStatementsFail)
{
    struct Row {
        std::string script;
        size_t errors;
        int resultCode;
    };
    // The pieces after the INSERT are 5, 5, 8 and 11 characters long, counting blanks and line
    // breaks. The two of 5 are skipped without an error, even ABCD, which is no SQL. The longer
    // two are run, though they hold nothing but blanks or a comment: SQLite prepares no statement
    // from such text, and stepping a null one gives SQLITE_MISUSE.
    std::vector<Row> cases = {
        {"INSERT INTO T VALUES (1);\nABCD;", 0, 0},
        {"INSERT INTO T VALUES (1);  \n  ;", 0, 0},
        {"INSERT INTO T VALUES (1);\n      \n;", 1, SQLITE_MISUSE},
        {"INSERT INTO T VALUES (1);\n-- a note\n;", 1, SQLITE_MISUSE},
    };
    for (Row const& row : cases) {
        SCOPED_TRACE(row.script);
        ASSERT_TRUE(DatabaseManager::clearTable("T"));
        content.write("short.sql", row.script);
        ScriptListener each;
        DatabaseManager::runSQL("/short.sql", each.completedCallback(), each.errorCallback());
        EXPECT_EQ((std::vector<std::string>{"1"}), values());
        ASSERT_EQ(row.errors, each.errors.size());
        if (row.errors > 0) {
            EXPECT_EQ(row.resultCode, each.errors[0].resultCode);
        }
        ASSERT_EQ(1u, each.completed.size());
        EXPECT_EQ(static_cast<int>(row.errors), each.completed[0].errorCount);
    }
}

TEST_F(DatabaseScriptTest, MissingScriptCompletesCleanWithoutRunningAnything)
{
    // Completion is still reported, with a count of 0, so a caller cannot take that count as proof
    // that the script was found.
    DatabaseManager::runSQL("/none.sql", listener.completedCallback(), listener.errorCallback());
    ASSERT_EQ(1u, listener.completed.size());
    EXPECT_EQ("/none.sql", listener.completed[0].scriptPath);
    EXPECT_EQ("/none.sql", listener.completed[0].readPath);
    EXPECT_EQ(0, listener.completed[0].errorCount);
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_TRUE(DatabaseManager::mSqlScriptCallbacks.empty());
}

TEST_F(DatabaseScriptTest, TaggedScriptCompletesUnderTheRequestedPath)
{
    content.write("Data/s-HD.sql", "INSERT INTO T VALUES (7);");
    DatabaseManager::runSQL("/Data/s.sql", listener.completedCallback(), SharedPtr<Callback>());
    EXPECT_EQ((std::vector<std::string>{"7"}), values());
    ASSERT_EQ(1u, listener.completed.size());
    // scriptPath repeats what the caller asked for, and readPath names the file that was found.
    EXPECT_EQ("/Data/s.sql", listener.completed[0].scriptPath);
    EXPECT_EQ("/Data/s-HD.sql", listener.completed[0].readPath);
    // The callbacks are registered under the requested path, so they must be removed under that
    // one as well and not under the path with -HD.
    EXPECT_TRUE(DatabaseManager::mSqlScriptCallbacks.empty());
    EXPECT_TRUE(DatabaseManager::mSqlScriptErrorCallbacks.empty());
}

TEST_F(DatabaseScriptTest, SameCompletionCallbackWhileARunWaitsRegistersOnce)
{
    content.write("s.sql", "INSERT INTO T VALUES (1);");
    SharedPtr<Callback> completed = listener.completedCallback();
    // Entries put in by hand stand for a run that is still waiting. runSQL finds the path already
    // registered and so adds to it at most, without starting a run.
    DatabaseManager::mSqlScriptCallbacks.insert({"/s.sql", completed});
    DatabaseManager::mSqlScriptErrorCallbacks.insert({"/s.sql", SharedPtr<Callback>()});
    DatabaseManager::runSQL("/s.sql", completed, listener.errorCallback());
    // The same completion callback is not added twice, and the error callback passed along with it
    // is not added either.
    EXPECT_EQ(1u, DatabaseManager::mSqlScriptCallbacks.size());
    EXPECT_EQ(1u, DatabaseManager::mSqlScriptErrorCallbacks.size());
    // A different callback joins the waiting run without a second read.
    DatabaseManager::runSQL("/s.sql", listener.completedCallback(), SharedPtr<Callback>());
    EXPECT_EQ(2u, DatabaseManager::mSqlScriptCallbacks.size());
    // None of these calls read the script, so the table is empty and no completion came. The
    // entries stay until tear-down clears them.
    EXPECT_TRUE(values().empty());
    EXPECT_TRUE(listener.completed.empty());
}

TEST_F(DatabaseScriptTest, CallbacksRegisteredDuringARunJoinIt)
{
    content.write("s.sql", THREE_WITH_BAD_SECOND);
    SharedPtr<Callback> completed = listener.completedCallback();
    ScriptListener joiner;
    listener.setContinue = true;
    // Runs from the error callback at the bad second statement. The first call repeats a
    // completion callback already registered and adds nothing; the second brings a new one, which
    // joins the run.
    listener.whileWaiting = [&] {
        DatabaseManager::runSQL("/s.sql", completed, SharedPtr<Callback>());
        DatabaseManager::runSQL("/s.sql", joiner.completedCallback(), SharedPtr<Callback>());
    };
    DatabaseManager::runSQL("/s.sql", completed, listener.errorCallback());
    // One 1 and one 3: the nested calls did not run the script again.
    EXPECT_EQ((std::vector<std::string>{"1", "3"}), values());
    // Both listeners are told once when the outer run ends, the joiner too, although it came in
    // halfway.
    EXPECT_EQ(1u, listener.completed.size());
    EXPECT_EQ(1u, joiner.completed.size());
    EXPECT_TRUE(DatabaseManager::mSqlScriptCallbacks.empty());
    EXPECT_TRUE(DatabaseManager::mSqlScriptErrorCallbacks.empty());
}

namespace {

// The save's Levels table with one change of its shape that takes writes away.
struct WriteCase {
    char const* name;
    // Statements run after those of LEVELS; empty leaves the tables as they are.
    std::vector<std::string> change;
    DatabaseManager::WriteCheck expected;
};

} // namespace

TEST_F(DatabaseManagerTest, CheckWritesTellsARefusingSaveFromALockedOneAndChangesNothing)
{
    // SQLite refuses to update a plain view, and the trigger aborts each update of a row, so both
    // refuse writes although the name Levels can still be read. A check that only looked for the
    // table or read from it would miss them.
    std::vector<WriteCase> const cases = {
        {"plain tables", {}, DatabaseManager::WRITES_TAKEN},
        {"the table replaced by a view",
         {"ALTER TABLE Levels RENAME TO Kept", "CREATE VIEW Levels AS SELECT * FROM Kept"},
         DatabaseManager::WRITES_REFUSED},
        {"a trigger that aborts every update",
         {"CREATE TRIGGER refuse BEFORE UPDATE ON Levels BEGIN SELECT RAISE(ABORT, 'refused'); END"},
         DatabaseManager::WRITES_REFUSED},
        {"the table gone", {"DROP TABLE Levels"}, DatabaseManager::WRITES_REFUSED},
    };
    for (WriteCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> statements = LEVELS;
        statements.insert(statements.end(), c.change.begin(), c.change.end());
        open(statements);
        // Taken before the check and compared after the close, so a trial write left behind would
        // show.
        std::vector<std::string> const before = TestDatabase::dump(savePath());
        TestSupport::LogCapture log;
        EXPECT_EQ(c.expected, DatabaseManager::checkWrites({"Levels"}, 0));
        // A refusal is logged with exactly one line, and a save that takes writes is not
        // mentioned.
        EXPECT_EQ(c.expected == DatabaseManager::WRITES_TAKEN ? 0u : 1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
        DatabaseManager::closeDatabase();
        EXPECT_EQ(before, TestDatabase::dump(savePath()));
        std::filesystem::remove(savePath());
    }

    // Another connection's lock that stays blocks the write, not the save's shape.
    open(LEVELS);
    // Exclusive, so the check cannot get in at all, and the lock is held through the whole wait of
    // the call below. The answer must be blocked and not refused, since the same save passes once
    // the lock is released.
    LockHolder lock(savePath(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(lock.mLocked);
    EXPECT_EQ(DatabaseManager::WRITES_BLOCKED, DatabaseManager::checkWrites({"Levels"}, 50));
    lock.release();
    EXPECT_EQ(DatabaseManager::WRITES_TAKEN, DatabaseManager::checkWrites({"Levels"}, 0));
    // And the check leaves no wait behind: a later lock fails a write at once, as before.
    LockHolder again(savePath(), "BEGIN IMMEDIATE");
    // Makes sure the second lock is really held; otherwise the write below could fail for another
    // reason.
    ASSERT_TRUE(again.mLocked);
    EXPECT_FALSE(DatabaseManager::updateEntry("Levels", "Score=0", ""));
}

TEST_F(DatabaseManagerTest, ACopyInMemoryReadsTheFileAndWritesNothingBack)
{
    ASSERT_TRUE(TestDatabase::make(savePath(), LEVELS));
    // The whole file as bytes, since a comparison of rows would miss a change to the file that
    // leaves the data alike.
    std::string const bytes = TestSupport::readWholeFile(savePath());
    ASSERT_TRUE(DatabaseManager::openCopyInMemory(savePath()));
    EXPECT_FALSE(DatabaseManager::keepsToDisk());
    EXPECT_EQ(60, DatabaseManager::sumColAsInt("Score", "Levels", ""));
    // Changes the copy alone: the count below sees the new score, while the file keeps its old
    // bytes to the end.
    EXPECT_TRUE(DatabaseManager::updateEntry("Levels", "Score = 99", "ID = 1"));
    EXPECT_EQ(1, DatabaseManager::numResults("ID", "Levels", "Score = 99"));
    EXPECT_EQ(DatabaseManager::WRITES_TAKEN, DatabaseManager::checkWrites({"Levels"}, 0));
    DatabaseManager::closeDatabase();
    EXPECT_EQ(bytes, TestSupport::readWholeFile(savePath()));

    ASSERT_TRUE(DatabaseManager::openDatabase(savePath()));
    EXPECT_TRUE(DatabaseManager::keepsToDisk());
    DatabaseManager::closeDatabase();
    // With nothing open the answer is false too, so false does not by itself mean a copy in
    // memory.
    EXPECT_FALSE(DatabaseManager::keepsToDisk());

    // A file that is no database, or none at all, leaves nothing open.
    TestSupport::LogCapture log;
    dir.write("junk.db", std::string(3000, 'j'));
    EXPECT_FALSE(DatabaseManager::openCopyInMemory(dir.file("junk.db")));
    EXPECT_FALSE(DatabaseManager::openCopyInMemory(dir.file("absent.db")));
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    EXPECT_TRUE(log.contains("cannot copy " + dir.file("junk.db") + " into memory"));
    // A failed copy must not create the file it was asked to read.
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.db")));
}

// A write the disk cannot hold makes SQLite undo the whole transaction
// itself; ending it then is no failure worth a line.
TEST_F(DatabaseManagerTest, RollingBackAfterAFullDiskSaysNothingMore)
{
    open(LEVELS);
    {
        DatabaseIterator limit("PRAGMA max_page_count = 2");
        limit.next();
    }
    ASSERT_TRUE(DatabaseManager::queryDatabase("BEGIN"));
    TestSupport::LogCapture log;
    // A blob of 9000 bytes does not fit in the free space of the table's page, so the insert needs
    // new pages and hits the limit.
    EXPECT_FALSE(DatabaseManager::queryDatabase("INSERT INTO Levels SELECT ID + 10, zeroblob(9000), Score, Time FROM Levels"));
    EXPECT_TRUE(log.contains("full")) << log.text();
    DatabaseManager::rollBack();
    // The one line is the failed INSERT's own. Sending a ROLLBACK with no transaction left would
    // make SQLite report an error and add a second.
    EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    EXPECT_FALSE(log.contains("ROLLBACK"));
    EXPECT_EQ(3, DatabaseManager::numResults("ID", "Levels", ""));

    // An open transaction is still ended, and its writes undone.
    ASSERT_TRUE(DatabaseManager::queryDatabase("BEGIN"));
    // Changes rows in place and needs no new page, so the limit still in force does not stop it.
    ASSERT_TRUE(DatabaseManager::updateEntry("Levels", "Score = 0", ""));
    DatabaseManager::rollBack();
    EXPECT_EQ(60, DatabaseManager::sumColAsInt("Score", "Levels", ""));
    // SQLite refuses a BEGIN inside a transaction, so success here proves that the rollback really
    // ended the last one.
    EXPECT_TRUE(DatabaseManager::queryDatabase("BEGIN"));
    DatabaseManager::rollBack();
}
