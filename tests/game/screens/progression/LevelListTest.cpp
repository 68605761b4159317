// The level select's rows: the five cases of a row, the dates as 64-bit
// seconds, the pack and level names as quoted values, the twenty-row limit
// and the unlock writes.
#include "game/screens/progression/LevelList.h"

#include "engine/core/DatabaseManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::DatabaseManager;
using TestSupport::TestDatabase;
using Varno::LevelList;

// The defaults let a test insert just the columns it cares about: a row that leaves out Unlocked,
// Type and the dates is a locked, ordinary level whose dates are NULL.
std::string const kTable =
    "CREATE TABLE LevelInfo (ID INTEGER PRIMARY KEY, Name TEXT, Filename TEXT, PackName TEXT, Stars INTEGER DEFAULT 0,"
    " Unlocked INTEGER DEFAULT 0, CollectibleFound TEXT DEFAULT '', Type INTEGER DEFAULT 0, StartDate TEXT,"
    " EndDate TEXT, IgnoreInStarCount INTEGER DEFAULT 0, IsBonus INTEGER DEFAULT 0)";

// Gives each test its own database file. A test calls open() with its rows, drives LevelList
// through the shared DatabaseManager connection, and checks what was written through rows().
class LevelListTest : public ::testing::Test {
protected:
    // The statements come by value so the table definition can go in front of them; the inserts
    // would fail without the table. A failed ASSERT here returns from open() alone, so the calling
    // test still runs on.
    void open(std::vector<std::string> statements)
    {
        statements.insert(statements.begin(), kTable);
        ASSERT_TRUE(TestDatabase::make(mPath, statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(mPath));
    }
    // GoogleTest runs this before the fixture's members are destroyed, so the database is closed
    // while mDir still exists.
    void TearDown() override { DatabaseManager::closeDatabase(); }
    // Reads by file path instead of through LevelList, so a check of the unlock writes does not
    // rest on the code under test.
    std::vector<std::string> rows(std::string const& select) { return TestDatabase::rows(mPath, select); }

    TestSupport::TempDir mDir;
    // Built from mDir, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string mPath = mDir.file("save.db");
};

// Sets just the four fields that the case tests vary; name, stars and the rest keep the defaults
// of Row.
LevelList::Row row(int type, bool unlocked, int64_t start, int64_t end)
{
    LevelList::Row r;
    r.type = type;
    r.unlocked = unlocked;
    r.startDate = start;
    r.endDate = end;
    return r;
}

TEST(LevelListCases, EachRowFallsIntoOneOfFiveCases)
{
    struct Case {
        char const* what;
        LevelList::Row row;
        LevelList::RowCase expected;
        bool open;
    };
    int64_t const now = 1000000;
    // Type 2 is the dated kind; types 0 and 1 ignore their dates, so the third row stays plainly
    // locked although both its dates are long past. A date of 0 means none. Both limits count from
    // their own second: with now at 1000000, a start of 1000000 already opens the level and an end
    // of 1000000 has already expired it.
    std::vector<Case> const cases = {
        {"ordinary locked", row(0, false, 0, 0), LevelList::RC_LOCKED, false},
        {"ordinary unlocked", row(1, true, 0, 0), LevelList::RC_UNLOCKED, true},
        {"ordinary with dates", row(0, false, 1, 1), LevelList::RC_LOCKED, false},
        {"dated unlocked, no end", row(2, true, 0, 0), LevelList::RC_UNLOCKED, true},
        {"dated unlocked, end to come", row(2, true, 0, now + 1), LevelList::RC_UNLOCKED, true},
        {"dated unlocked, end now", row(2, true, 0, now), LevelList::RC_DATED_EXPIRED, false},
        {"dated unlocked, end passed", row(2, true, 0, now - 1), LevelList::RC_DATED_EXPIRED, false},
        {"dated locked, start to come", row(2, false, now + 1, 0), LevelList::RC_DATED_WAITING, false},
        {"dated locked, start now", row(2, false, now, 0), LevelList::RC_DATED_OPENS, true},
        {"dated locked, no start", row(2, false, 0, 0), LevelList::RC_DATED_OPENS, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, LevelList::classify(c.row, now));
        // Two of the five cases can be played: RC_UNLOCKED, and RC_DATED_OPENS, where the row is
        // still locked but its start has come.
        EXPECT_EQ(c.open, LevelList::isOpen(LevelList::classify(c.row, now)));
    }
}

TEST(LevelListCases, LocalTimeIsTheClockShiftedByTheZoneOffset)
{
    // Today, past signed 32-bit seconds (2039) and past unsigned ones (2106).
    for (int64_t const seconds : {1700000000LL, 2177668800LL, 4295073600LL}) {
        SCOPED_TRACE(seconds);
        std::time_t const now = seconds;
        std::tm utc{};
        ASSERT_NE(nullptr, gmtime_r(&now, &utc));
        // gmtime_r gives the UTC calendar fields and mktime reads them back as local time, so the
        // difference is the zone's offset. Two hours east of UTC, mktime returns seconds - 7200
        // and the offset is +7200.
        int64_t const offset = seconds - static_cast<int64_t>(std::mktime(&utc));
        // A zone offset is under a day either way. This also catches a failed mktime: its -1 would
        // make the offset about as large as seconds itself.
        EXPECT_LT(offset > 0 ? offset : -offset, 86400);
        EXPECT_EQ(seconds + offset, LevelList::localTime(now));
    }
}

TEST_F(LevelListTest, DatedLevelsPastThirtyTwoBitSeconds_OpenOnTheirDayAndNotBefore)
{
    // The first start lies past 2147483647, the signed 32-bit limit, and the second past
    // 4294967295, the unsigned one. Cut to 32 bits, 4295030400 would become 63104, a moment on the
    // first day of 1970. Unlocked is left to its default of 0.
    open({"INSERT INTO LevelInfo (ID, Name, Filename, PackName, Type, StartDate, EndDate) VALUES"
          " (1, 'A', '/a', 'P', 2, '2039-01-03', '2039-01-10'), (2, 'B', '/b', 'P', 2, '2106-02-08', '2106-02-15')"});
    std::vector<LevelList::Row> const read = LevelList::read("P");
    ASSERT_EQ(2u, read.size());
    // Dates read as midnight UTC: 2039-01-03 is day 25204 since 1970, and 25204 * 86400 =
    // 2177625600. The end, seven days on, is 604800 more.
    EXPECT_EQ(2177625600LL, read[0].startDate);
    EXPECT_EQ(2178230400LL, read[0].endDate);
    EXPECT_EQ(4295030400LL, read[1].startDate);
    EXPECT_EQ(4295635200LL, read[1].endDate);
    for (LevelList::Row const& level : read) {
        SCOPED_TRACE(level.name);
        LevelList::Row locked = level;
        EXPECT_EQ(LevelList::RC_DATED_WAITING, LevelList::classify(locked, level.startDate - 1));
        EXPECT_EQ(LevelList::RC_DATED_OPENS, LevelList::classify(locked, level.startDate));
        // The end date is tested on an unlocked copy, since the row comes from the table locked.
        // The last second before the end still plays; the end itself does not.
        LevelList::Row unlocked = level;
        unlocked.unlocked = true;
        EXPECT_EQ(LevelList::RC_UNLOCKED, LevelList::classify(unlocked, level.endDate - 1));
        EXPECT_EQ(LevelList::RC_DATED_EXPIRED, LevelList::classify(unlocked, level.endDate));
    }
    // The day a level opens, as the locked row shows it.
    EXPECT_EQ("03/01/2039", LevelList::formatDate("%d/%m/%Y", read[0].startDate));
    EXPECT_EQ("08/02/2106", LevelList::formatDate("%d/%m/%Y", read[1].startDate));
}

TEST_F(LevelListTest, Read_RowsByIdWithDatesAsSecondsAndNullAsZero)
{
    // Row 2 is inserted before row 1 to show the result comes in ID order, and row 3 belongs to
    // another pack and must stay out.
    open({"INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, CollectibleFound, Type, StartDate,"
          " EndDate) VALUES (2, 'B', '/b', 'P', 3, 1, 'pebble', 2, '2039-06-01', NULL),"
          " (1, 'A', '/a', 'P', 1, 0, '', 0, NULL, '2000-01-01'), (3, 'C', '/c', 'Q', 0, 0, '', 0, NULL, NULL)"});
    std::vector<LevelList::Row> const read = LevelList::read("P");
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("A", read[0].name);
    EXPECT_EQ("/a", read[0].filename);
    EXPECT_EQ(0, read[0].startDate);
    EXPECT_EQ(946684800, read[0].endDate);
    EXPECT_EQ("B", read[1].name);
    EXPECT_EQ(3, read[1].stars);
    EXPECT_TRUE(read[1].unlocked);
    EXPECT_EQ("pebble", read[1].collectibleFound);
    // Past 2038: seconds beyond 32 bits stay in the future.
    EXPECT_EQ(2190499200LL, read[1].startDate);
    // As a signed 32-bit number the start would turn negative, lie before 2000000000 and give
    // RC_DATED_OPENS instead.
    EXPECT_EQ(LevelList::RC_DATED_WAITING, LevelList::classify(row(2, false, read[1].startDate, 0), 2000000000));
}

TEST_F(LevelListTest, Read_AtMostTwentyRowsAndTheRestLogged)
{
    std::string insert = "INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES ";
    for (int i = 1; i <= 23; ++i)
        insert += std::string(i > 1 ? "," : "") + "(" + std::to_string(i) + ", 'L" + std::to_string(i) + "', '/l" +
                  std::to_string(i) + "', 'P')";
    open({insert});
    // Must exist before read() runs, or the message about the dropped rows goes by uncaptured.
    TestSupport::LogCapture log;
    std::vector<LevelList::Row> const read = LevelList::read("P");
    ASSERT_EQ(20u, read.size());
    // The rows kept are those with the lowest IDs: of 23, L1 to L20 stay and three are left out.
    EXPECT_EQ("L20", read.back().name);
    EXPECT_TRUE(log.contains("3 levels past the 20 buttons"));
}

TEST_F(LevelListTest, NamesWithQuotes_ReachTheirOwnRowsAndNothingElse)
{
    open({"INSERT INTO LevelInfo (ID, Name, Filename, PackName, Type, StartDate) VALUES"
          " (1, 'Bob''s', '/a', 'Pack''s', 2, '2001-01-01'), (2, 'Other', '/b', 'Pack''s', 0, NULL),"
          " (3, 'x', '/c', 'Q', 0, NULL)"});
    ASSERT_EQ(2u, LevelList::read("Pack's").size());
    // Pasted unquoted into the query, this name would turn the condition into one that holds for
    // all three rows. As a value it matches no pack.
    EXPECT_TRUE(LevelList::read("x' OR '1'='1").empty());
    // Neither -1 is a value in the table, so the checks below prove that findLevel wrote both
    // results.
    int type = -1;
    int64_t start = -1;
    ASSERT_TRUE(LevelList::findLevel("Bob's", "Pack's", type, start));
    EXPECT_EQ(2, type);
    EXPECT_EQ(978307200, start);
    // The level exists, but in the other pack: name and pack must both match.
    EXPECT_FALSE(LevelList::findLevel("Bob's", "Q", type, start));
    EXPECT_FALSE(LevelList::findLevel("x' OR '1'='1", "Q", type, start));

    EXPECT_TRUE(LevelList::unlockByName("Bob's"));
    // True here means the statement ran, not that a row changed: no level has this name, and rows
    // 2 and 3 stay locked below.
    EXPECT_TRUE(LevelList::unlockByName("' OR 1=1 --"));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"1|1", "2|0", "3|0"}), rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID"));
}

TEST_F(LevelListTest, UnlockFirstLevel_UnlocksTheFirstRowOfThePackOnly)
{
    // The lowest ID in the table belongs to another pack, so unlocking the first row of the whole
    // table would show up as 4|1.
    open({"INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (4, 'a', '/a', 'Q'), (5, 'b', '/b', 'P''1'),"
          " (6, 'c', '/c', 'P''1')"});
    EXPECT_TRUE(LevelList::unlockFirstLevel("P'1"));
    // Unlike unlockByName, a pack without rows is reported as a failure.
    EXPECT_FALSE(LevelList::unlockFirstLevel("none"));
    EXPECT_EQ((std::vector<std::string>{"4|0", "5|1", "6|0"}), rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID"));
}

TEST_F(LevelListTest, AFailedWrite_IsLogged)
{
    // The trigger aborts updates but leaves reads working. It fires per row, so the tests need a
    // row that the update really matches; without one the write would succeed.
    open({"INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (1, 'a', '/a', 'P')",
          "CREATE TRIGGER no_writes BEFORE UPDATE ON LevelInfo BEGIN SELECT RAISE(ABORT, 'read only'); END"});
    TestSupport::LogCapture log;
    EXPECT_FALSE(LevelList::unlockByName("a"));
    EXPECT_TRUE(log.contains("could not unlock the dated level \"a\""));
    EXPECT_FALSE(LevelList::unlockFirstLevel("P"));
    EXPECT_TRUE(log.contains("could not unlock the first level of pack \"P\""));
}

TEST(LevelListDates, FormatDate_WritesTheStartDayOrGivesTheFormatBack)
{
    struct Case {
        std::string format;
        int64_t seconds;
        std::string expected;
    };
    // The empty format and the 600 characters must come back whole, with nothing cut off. Second 0
    // is midnight UTC, hence AM.
    for (Case const& c : std::vector<Case>{{"Opens %d/%m/%Y", 978307200, "Opens 01/01/2001"},
                                           {"%Y", 2190499200LL, "2039"},
                                           {"%Y-%m-%d", 4295030400LL, "2106-02-08"},
                                           {"", 978307200, ""},
                                           {"%p", 0, "AM"},
                                           {std::string(600, 'x'), 0, std::string(600, 'x')}}) {
        // Cut to 20 characters so that the 600-character format does not fill the failure message.
        SCOPED_TRACE(c.format.substr(0, 20));
        EXPECT_EQ(c.expected, LevelList::formatDate(c.format, c.seconds));
    }
}

} // namespace
