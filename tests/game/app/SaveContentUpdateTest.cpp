// An old save brought up to the content a new build ships: the seed's new
// rows and tables arrive, and nothing the player has changes.
#include "game/app/SaveContentUpdate.h"

#include "engine/core/DatabaseManager.h"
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

TEST_F(SaveContentUpdateTest, ColumnsOnlyOneSideHasAreLeftOutAndKeylessTablesAlone)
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
    EXPECT_EQ((std::vector<std::string>{"1|a|3|1", "3|c|0|NULL", "7|b|2|1"}), TestDatabase::rows(mSave, "SELECT * FROM Levels ORDER BY ID"));
    EXPECT_EQ(std::vector<std::string>{"my line"}, TestDatabase::rows(mSave, "SELECT * FROM Log"));
    EXPECT_TRUE(log.contains("table Log has no key"));
    EXPECT_TRUE(log.contains("table PlayerData is new"));
    EXPECT_EQ("v2", SaveContentUpdate::recordedVersion());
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
