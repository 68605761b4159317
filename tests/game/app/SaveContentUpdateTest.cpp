// An old save brought up to the content a new build ships: the seed's new
// rows and tables arrive, and nothing the player has changes.
#include "game/app/SaveContentUpdate.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::TempDir;
using TestSupport::TestDatabase;
using Varno::SaveContentUpdate;

namespace {

class SaveContentUpdateTest : public ::testing::Test {
protected:
    void TearDown() override { Tavrin::DatabaseManager::closeDatabase(); }

    // Copies the shipped seed, then takes rows out as an older build's seed
    // lacked them, and plays some progress into it.
    void makeOldSave(std::vector<std::string> const& statements)
    {
        std::string const bytes = TestSupport::readWholeFile(VARNO_SEED_DATABASE);
        ASSERT_FALSE(bytes.empty());
        mDir.write("user.db", bytes);
        ASSERT_TRUE(TestDatabase::make(mSave, statements));
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mSave));
    }

    TempDir mDir;
    std::string const mSave = mDir.file("user.db");
};

std::vector<std::string> without(std::vector<std::string> rows, std::string const& prefix)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](std::string const& row) { return row.rfind(prefix, 0) == 0; }),
               rows.end());
    return rows;
}

TEST_F(SaveContentUpdateTest, TheSeedsNewRowsArriveAndThePlayersValuesStay)
{
    makeOldSave({
        // What the older seed did not have yet.
        "DELETE FROM LevelInfo WHERE ID >= 9",
        "DELETE FROM LevelPackInfo WHERE PackName = 'LP_SECRET'",
        "DELETE FROM Achievements WHERE ID = 'ACH_ALL_BONUSES'",
        "DELETE FROM CollectibleInfo WHERE BaseName = 'lantern'",
        "DROP TABLE VoiceInfo",
        // The player's progress, including values the seed has otherwise.
        "UPDATE LevelInfo SET Stars = 3, Unlocked = 1, BestScore = 2740, TimesPlayed = 4 WHERE ID = 1",
        "UPDATE LevelInfo SET Unlocked = 1 WHERE ID = 2",
        "UPDATE LevelPackInfo SET Unlocked = 1 WHERE PackName = 'LP_TWO'",
        "UPDATE Settings SET Value = 0 WHERE Name = 'MusicOn'",
        "UPDATE Achievements SET PercentComplete = 100 WHERE ID = 'ACH_LP_ONE'",
    });
    std::vector<std::string> const before = TestDatabase::dump(mSave);

    EXPECT_GT(SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0"), 0);
    std::vector<std::string> const after = TestDatabase::dump(mSave);

    // Every row the save had is there unchanged.
    for (std::string const& row : without(before, "PlayerData:"))
        EXPECT_NE(after.end(), std::find(after.begin(), after.end(), row)) << row;
    // And every seed row is there.
    for (char const* table : {"LevelInfo", "LevelPackInfo", "Achievements", "CollectibleInfo", "VoiceInfo"}) {
        SCOPED_TRACE(table);
        std::string const count = "SELECT COUNT(*) FROM " + std::string(table);
        EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, count), TestDatabase::rows(mSave, count));
    }
    EXPECT_EQ(std::vector<std::string>{"3|1|2740"}, TestDatabase::rows(mSave, "SELECT Stars, Unlocked, BestScore FROM LevelInfo WHERE ID = 1"));
    EXPECT_EQ(std::vector<std::string>{"0"}, TestDatabase::rows(mSave, "SELECT Value FROM Settings WHERE Name = 'MusicOn'"));
    // A new level comes in as the seed has it: locked, unplayed.
    EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT * FROM LevelInfo WHERE ID = 9"),
              TestDatabase::rows(mSave, "SELECT * FROM LevelInfo WHERE ID = 9"));
    EXPECT_EQ("2.0.0", SaveContentUpdate::recordedVersion());

    // A second start finds nothing to add and changes nothing.
    EXPECT_EQ(0, SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0"));
    EXPECT_EQ(after, TestDatabase::dump(mSave));
}

TEST_F(SaveContentUpdateTest, ColumnsOnlyTheSeedHasAreAddedAndKeylessTablesKeepTheirRows)
{
    std::string const seed = mDir.file("seed.db");
    ASSERT_TRUE(TestDatabase::make(seed, {
                                             "CREATE TABLE Levels (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE, Stars INTEGER, Added INTEGER)",
                                             "INSERT INTO Levels VALUES (1, 'a', 0, 9), (2, 'b', 0, 9), (3, 'c', 0, 9)",
                                             "CREATE TABLE Log (Line TEXT)",
                                             "INSERT INTO Log VALUES ('seed line')",
                                             "CREATE TABLE PlayerData (ID INTEGER PRIMARY KEY, EventName TEXT UNIQUE, EventValue INTEGER, "
                                             "EventStringValue TEXT)",
                                         }));
    ASSERT_TRUE(TestDatabase::make(mSave, {
                                              "CREATE TABLE Levels (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE, Stars INTEGER, Mine INTEGER)",
                                              // Same name under another id: the player's row, not a new one.
                                              "INSERT INTO Levels VALUES (1, 'a', 3, 1), (7, 'b', 2, 1)",
                                              "CREATE TABLE Log (Line TEXT)",
                                              "INSERT INTO Log VALUES ('my line')",
                                          }));
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mSave));
    LogCapture log;

    EXPECT_EQ(1, SaveContentUpdate::bringUpToDate(seed, "v2"));
    // The seed's column comes in, without a default NULL on the player's rows;
    // the save's own column stays.
    EXPECT_EQ((std::vector<std::string>{"1|a|3|1|NULL", "3|c|0|NULL|9", "7|b|2|1|NULL"}),
              TestDatabase::rows(mSave, "SELECT * FROM Levels ORDER BY ID"));
    EXPECT_EQ(std::vector<std::string>{"my line"}, TestDatabase::rows(mSave, "SELECT * FROM Log"));
    EXPECT_TRUE(log.contains("table Log has no key"));
    EXPECT_TRUE(log.contains("table PlayerData is new"));
    EXPECT_EQ("v2", SaveContentUpdate::recordedVersion());
}

// A save of an earlier build: LevelInfo without IsBonus and ForceVO, which
// every level query names, and without the levels added since.
TEST_F(SaveContentUpdateTest, ASaveOfAnEarlierSchemaGainsTheSeedsColumnsWithTheirDefaultsBeforeItsRows)
{
    makeOldSave({
        "DELETE FROM LevelInfo WHERE ID >= 9",
        "ALTER TABLE LevelInfo DROP COLUMN IsBonus",
        "ALTER TABLE LevelInfo DROP COLUMN ForceVO",
        "UPDATE LevelInfo SET Stars = 2, TimesPlayed = 7 WHERE ID = 1",
    });
    LogCapture log;
    EXPECT_GT(SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0"), 0);
    EXPECT_TRUE(log.contains("ADD COLUMN \"IsBonus\" INTEGER NOT NULL DEFAULT 0")) << log.text();
    EXPECT_TRUE(log.contains("ADD COLUMN \"ForceVO\" INTEGER NOT NULL DEFAULT 0")) << log.text();

    // The new rows carry the seed's values in the new columns, the old rows the default.
    std::string const select = "SELECT ID, IsBonus, ForceVO FROM LevelInfo ORDER BY ID";
    EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, select), TestDatabase::rows(mSave, select));
    EXPECT_EQ(std::vector<std::string>{"2|7"}, TestDatabase::rows(mSave, "SELECT Stars, TimesPlayed FROM LevelInfo WHERE ID = 1"));
    // The level select's query reads the save again.
    LogCapture later;
    EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT COUNT(*) FROM LevelInfo WHERE PackName = 'LP_ONE'"),
              std::vector<std::string>{std::to_string(
                  Tavrin::DatabaseManager::numResults("Name", "LevelInfo", "PackName = 'LP_ONE' AND IsBonus = 0 AND ForceVO >= 0"))});
    EXPECT_EQ(0u, later.countAtLeast(Tavrin::Logger::LOG_WARNING)) << later.text();
}

// A save of the older seed, with the seven trophies no play could earn, the
// trophies' old groups, a find and a level that no longer ship, and a level
// a store pack installed.
TEST_F(SaveContentUpdateTest, RowsTheSeedNoLongerHasLeaveAndTheRestTakeTheSeedsGroupsKeepingProgress)
{
    std::string const columns = "INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, "
                                "Image, Points, PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES ";
    std::vector<std::string> statements;
    int group = 1;
    for (char const* gone : {"ACH_FIRST_TRICKLE", "ACH_DEEP_DIGGER", "ACH_STEAM_WHISTLE", "ACH_EFFICIENT_CUT", "ACH_CONFIDENCE",
                             "ACH_QUICK_FINISH", "ACH_TEN_FILES"}) {
        std::string const id = gone;
        statements.push_back(columns + "('" + id + "', 0, '" + id + "_PRE', '" + id + "_EARNED', '" + id + "_FB', 'x.png', 10, " +
                             (group == 1 ? "100" : "0") + ", " + std::to_string(group) + ", '', 0)");
        ++group;
    }
    for (std::string const statement : {
             "UPDATE Achievements SET SortingGroup = 6 WHERE ID IN ('ACH_LP_ONE', 'ACH_TRIGNOME_LP_ONE')",
             "UPDATE Achievements SET SortingGroup = 7 WHERE ID IN ('ACH_LP_TWO', 'ACH_TRIGNOME_LP_TWO', 'ACH_LP_THREE', "
             "'ACH_TRIGNOME_LP_THREE')",
             "UPDATE Achievements SET SortingGroup = 9 WHERE ID IN ('ACH_FIRST_FILE', 'ACH_ALL_FILES')",
             "UPDATE Achievements SET SortingGroup = 10 WHERE ID = 'ACH_PERSISTENCE'",
             "UPDATE Achievements SET SortingGroup = 11 WHERE ID IN ('ACH_ALL_BONUSES', 'ACH_ONE_BONUS')",
             "UPDATE Achievements SET PercentComplete = 100, HasViewed = 1 WHERE ID = 'ACH_LP_ONE'",
             "INSERT INTO CollectibleInfo (ID, Type, IconTexture, FullTexture, BaseName, LevelFile) "
             "VALUES (99, 0, 'old.png', 'old_full.png', 'oldfind', '')",
             "UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 1, Type = 3 WHERE BaseName = 'gear'",
             "INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (98, 'LEVEL_GONE', '/Varno/Levels/LP_ONE/gone', 'LP_ONE')",
             "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars) "
             "VALUES (100, 'LEVEL_WATER_DEMO', '/Packs/Water-Demo-Content/water_demo', 'LP_BONUS', 1)",
             "UPDATE LevelInfo SET Stars = 3, Unlocked = 1, TimesPlayed = 12, ParTime = 999 WHERE ID = 1",
         })
        statements.push_back(statement);
    makeOldSave(statements);
    ASSERT_EQ(std::vector<std::string>{"18"}, TestDatabase::rows(mSave, "SELECT COUNT(*) FROM Achievements"));

    SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0");

    // The trophies are the seed's, in the seed's groups; the one earned keeps its progress.
    for (std::string const select : {"SELECT ID, SortingGroup, Points, Image FROM Achievements ORDER BY ID",
                                     "SELECT BaseName, Type, IconTexture FROM CollectibleInfo ORDER BY BaseName"}) {
        SCOPED_TRACE(select);
        EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, select), TestDatabase::rows(mSave, select));
    }
    EXPECT_EQ(std::vector<std::string>{"100.0|1"},
              TestDatabase::rows(mSave, "SELECT PercentComplete, HasViewed FROM Achievements WHERE ID = 'ACH_LP_ONE'"));
    EXPECT_EQ(std::vector<std::string>{"1|1"}, TestDatabase::rows(mSave, "SELECT Unlocked, HasViewed FROM CollectibleInfo WHERE BaseName = 'gear'"));
    // The shipped level gone, the store pack's kept; the player's level keeps
    // its progress and takes the seed's par time.
    EXPECT_TRUE(TestDatabase::rows(mSave, "SELECT ID FROM LevelInfo WHERE ID = 98").empty());
    EXPECT_EQ(std::vector<std::string>{"1"}, TestDatabase::rows(mSave, "SELECT Stars FROM LevelInfo WHERE ID = 100"));
    EXPECT_EQ(TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT '3|1|12|' || ParTime FROM LevelInfo WHERE ID = 1"),
              TestDatabase::rows(mSave, "SELECT Stars, Unlocked, TimesPlayed, ParTime FROM LevelInfo WHERE ID = 1"));

    // A second start changes nothing.
    std::vector<std::string> const after = TestDatabase::dump(mSave);
    EXPECT_EQ(0, SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0"));
    EXPECT_EQ(after, TestDatabase::dump(mSave));
}

TEST_F(SaveContentUpdateTest, AQueryTheSaveCannotAnswerIsAnErrorNamingItsTable)
{
    makeOldSave({"ALTER TABLE LevelInfo DROP COLUMN IsBonus"});
    LogCapture log;
    Tavrin::DatabaseIterator rows("Name, IsBonus", "LevelInfo", "PackName = 'LP_ONE'");
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_ERROR)) << log.text();
    EXPECT_TRUE(log.contains("table LevelInfo cannot be read")) << log.text();
    EXPECT_TRUE(log.contains("no such column: IsBonus")) << log.text();
}

TEST_F(SaveContentUpdateTest, WithoutAUsableSeedOrASaveNothingChanges)
{
    makeOldSave({"DELETE FROM LevelInfo WHERE ID >= 9"});
    std::vector<std::string> const before = TestDatabase::dump(mSave);
    mDir.write("damaged.db", "not a database");
    struct Case {
        char const* name;
        std::string seed;
    };
    for (Case const& c : {Case{"no seed", mDir.file("missing.db")}, Case{"a damaged seed", mDir.file("damaged.db")}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(-1, SaveContentUpdate::bringUpToDate(c.seed, "2.0.0"));
        EXPECT_TRUE(log.contains("the save stays as it is"));
        EXPECT_EQ(before, TestDatabase::dump(mSave));
    }
    EXPECT_TRUE(TestSupport::readWholeFile(mDir.file("missing.db")).empty()) << "a missing seed is not made";

    Tavrin::DatabaseManager::closeDatabase();
    EXPECT_EQ(-1, SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, "2.0.0"));
}

} // namespace

namespace {

std::string const kRecordVersion =
    "INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES ('ContentVersion', 0, '";

} // namespace

// A save a later build brought up to newer content, opened by this older
// one: it keeps the newer number and the levels only that content has, and
// the start says so; an older or equal number follows this build's.
TEST_F(SaveContentUpdateTest, ASaveOfNewerContentKeepsItsNumberAndItsRows)
{
    struct Case {
        char const* stored;
        char const* build;
        bool newer;
    };
    for (Case const& c : {Case{"2.10.0", "2.9.3", true}, Case{"2.0.0-varno2", "2.0.0-varno", true}, Case{"2.0.0", "", true},
                          Case{"1.9.9", "2.0.0", false}, Case{"2.0.0", "2.0.0", false}, Case{"2.0.01", "2.0.1", false}}) {
        SCOPED_TRACE(std::string(c.stored) + " against " + c.build);
        Tavrin::DatabaseManager::closeDatabase();
        makeOldSave({kRecordVersion + c.stored + "')",
                     "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) "
                     "VALUES (97, 'LEVEL_LATER', '/Varno/Levels/LP_ONE/later', 'LP_ONE', 2, 1)"});
        LogCapture log;
        EXPECT_GE(SaveContentUpdate::bringUpToDate(VARNO_SEED_DATABASE, c.build), 0);
        EXPECT_EQ(c.newer ? c.stored : c.build, SaveContentUpdate::recordedVersion());
        EXPECT_EQ(c.newer ? std::vector<std::string>{"2|1"} : std::vector<std::string>{},
                  TestDatabase::rows(mSave, "SELECT Stars, Unlocked FROM LevelInfo WHERE ID = 97"));
        EXPECT_EQ(c.newer, log.contains(std::string("the save holds content ") + c.stored + ", newer than this build's")) << log.text();
        EXPECT_EQ(c.newer ? 1u : 0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    }
}

// A disk that fills during the update undoes all of it; the one error says
// so, and no failed ROLLBACK follows it.
TEST_F(SaveContentUpdateTest, ADiskThatFillsLeavesTheSaveAsItWasWithOneError)
{
    makeOldSave({"VACUUM"});
    // A seed of a later build with a table of large rows the save lacks.
    std::string const seed = mDir.file("seed.db");
    mDir.write("seed.db", TestSupport::readWholeFile(VARNO_SEED_DATABASE));
    ASSERT_TRUE(TestDatabase::make(seed, {"CREATE TABLE Extra (ID INTEGER PRIMARY KEY, Body TEXT)",
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                                          "INSERT INTO Extra SELECT i, printf('%.5000c', 'x') FROM n"}));
    std::vector<std::string> const before = TestDatabase::dump(mSave);
    {
        Tavrin::DatabaseIterator pages("PRAGMA page_count");
        ASSERT_TRUE(pages.next());
        Tavrin::DatabaseIterator limit("PRAGMA max_page_count = " + std::to_string(pages.getIntAtIndex(0)));
        limit.next();
    }
    LogCapture log;
    EXPECT_EQ(-1, SaveContentUpdate::bringUpToDate(seed, "2.0.0"));
    EXPECT_TRUE(log.contains("database or disk is full")) << log.text();
    EXPECT_TRUE(log.contains("bringing the save up to 2.0.0 failed; it stays as it was")) << log.text();
    EXPECT_FALSE(log.contains("ROLLBACK")) << log.text();
    EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_ERROR)) << log.text();
    Tavrin::DatabaseManager::closeDatabase();
    EXPECT_EQ(before, TestDatabase::dump(mSave));
}
