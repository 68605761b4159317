/*
 * Runs updateFullDBFromLiteDB(), which carries a player's progress from a companion SQLite file
 * into the save, on real files in a temporary folder. The fixture builds the save from the seed
 * script and its own levels and packs; a test may then adjust it with player(), writes the
 * companion with companion(), runs the import and reads the save back with rows(), row() or
 * saveData(). Where one test builds several companions, fresh() comes before each. The state
 * shared outside the files is DatabaseManager::Database, the game's open connection, which the
 * import is expected to leave null.
 */
#include "game/app/dbupdate.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using TestSupport::LogCapture;
using TestSupport::TestDatabase;

namespace {

// The player's packs and levels, numbered as the companion numbers them.
std::string const kPlayerPacks =
    "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TitleText, IsLevelPack, FB_AlbumName) VALUES "
    "(-2, 'LP_SECRET', 0, 0, 'LP_SECRET_TITLE', 0, 'Secret'), (-1, 'LP_BONUS', 0, 0, 'LP_BONUS_TITLE', 0, 'Bonus'), "
    "(10, 'LP_SPRINGS', 1, 0, 'LP_SPRINGS_TITLE', 1, 'Springs'), (30, 'LP_VENTS', 0, 12, 'LP_VENTS_TITLE', 1, 'Vents')";
// LVL_LONG_WAY_DOWN (7) and LVL_FIRST_STEAM (8) sit on either side of a pack boundary, which the
// test of the last regular level relies on. The hostile text test counts these six rows, so adding
// a level here changes its figure.
std::string const kPlayerLevels =
    "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IsBonus) VALUES "
    "(0, 'LVL_FIRST_DROP', '/Varno/Levels/springs_01', 'LP_SPRINGS', 1, 40, 0), "
    "(1, 'LVL_SOFT_SOIL', '/Varno/Levels/springs_02', 'LP_SPRINGS', 0, 45, 0), "
    "(7, 'LVL_LONG_WAY_DOWN', '/Varno/Levels/springs_08', 'LP_SPRINGS', 0, 90, 0), "
    "(8, 'LVL_FIRST_STEAM', '/Varno/Levels/vents_01', 'LP_VENTS', 0, 60, 0), "
    "(80, 'LVL_BONUS_BASIN', '/Varno/Levels/bonus_01', 'LP_BONUS', 0, 75, 1), "
    "(1000, 'LVL_HIDDEN_CAVE', '/Varno/Levels/secret_01', 'LP_SECRET', 0, 60, 0)";

// The companion edition's tables, cut down to the columns the import reads.
std::vector<std::string> const kCompanionTables = {
    "CREATE TABLE LevelInfo (ID INTEGER, Name TEXT, Stars, Unlocked, TimesFinished, BestScore, CollectibleFound)",
    "CREATE TABLE LevelPackInfo (ID INTEGER, PackName TEXT, Unlocked)",
    "CREATE TABLE Achievements (ID TEXT, PercentComplete)",
    "CREATE TABLE CollectibleInfo (ID INTEGER, Unlocked, HasViewed, BaseName TEXT)",
    "CREATE TABLE Settings (ID INTEGER, Name TEXT, Value)",
    "CREATE TABLE PlayerData (ID INTEGER, EventName TEXT, EventValue, EventStringValue)",
};

class DbUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lite = dir.file("lite.db");
        full = dir.file(".ovapp_user_data/user_varno.db");
        // SQLite creates a missing file but not a missing folder, so this placeholder brings the
        // save's folder into being before fresh() makes the database.
        dir.write(".ovapp_user_data/.keep", "");
        fresh();
    }

    // Both files anew: no companion yet, and the save as the game ships it.
    void fresh()
    {
        // The results are ignored because on the first call neither file exists yet. Removing them
        // matters later: companion() runs plain CREATE TABLE statements, which fail on a file that
        // already has those tables.
        std::remove(lite.c_str());
        std::remove(full.c_str());
        // The shipped achievements differ; the save gets the companion's own.
        // Its levels and packs are the companion's too, so ids and names match.
        ASSERT_TRUE(TestDatabase::make(full, {TestSupport::readWholeFile(VARNO_SEED_SQL), "INSERT OR REPLACE INTO Achievements (ID, PercentComplete) VALUES "
                                                            "('ACH_FIRST_FILE', 0), ('ACH_ONE_BONUS', 0), "
                                                            "('ACH_PERSISTENCE', 0)",
                                              "DELETE FROM LevelInfo", "DELETE FROM LevelPackInfo",
                                              kPlayerPacks, kPlayerLevels}));
    }
    void TearDown() override { DatabaseManager::closeDatabase(); }

    // The companion database: its tables and the given rows.
    void companion(std::vector<std::string> const& rows)
    {
        // The rows have to follow the CREATE TABLE statements they depend on. The flag, score and
        // value columns have no declared type, so SQLite keeps what a row gives, be it text, a
        // blob or 2.5, and the import meets the value unconverted.
        std::vector<std::string> statements = kCompanionTables;
        statements.insert(statements.end(), rows.begin(), rows.end());
        ASSERT_TRUE(TestDatabase::make(lite, statements));
    }

    // Changes the player's own rows before the import.
    void player(std::vector<std::string> const& statements) { ASSERT_TRUE(TestDatabase::make(full, statements)); }

    std::vector<std::string> rows(std::string const& select) { return TestDatabase::rows(full, select); }
    std::string row(std::string const& select)
    {
        // Anything but one row comes back as text such as "(0 rows)", so a missing or doubled
        // match shows up in the failed comparison instead of being read out of range.
        std::vector<std::string> found = rows(select);
        return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " rows)";
    }

    // Everything the player keeps, to compare before and after.
    std::vector<std::string> saveData()
    {
        std::vector<std::string> all;
        // Rows are prefixed with their table and taken in rowid order, so two snapshots can be
        // compared as plain lists, and a row added or lost in one of these six tables makes them
        // differ.
        for (char const* table :
             {"LevelInfo", "LevelPackInfo", "CollectibleInfo", "Achievements", "Settings", "PlayerData"}) {
            for (std::string const& line : rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid"))
                all.push_back(std::string(table) + ": " + line);
        }
        // An empty list means a table went missing or the file is unreadable.
        EXPECT_FALSE(all.empty());
        return all;
    }

    void expectNothingLeftOpen()
    {
        EXPECT_EQ(nullptr, DatabaseManager::Database);
        EXPECT_EQ(0, TestDatabase::openHandlesOn(lite));
        EXPECT_EQ(0, TestDatabase::openHandlesOn(full));
    }

    TestSupport::TempDir dir;
    std::string lite;
    std::string full;
};

// Ends in a space so a WHERE can be appended. A row reads as "3|1|2|300|", in the order of the
// case strings, with nothing after the last bar when no collectible was found.
std::string const kLevel = "SELECT Stars, Unlocked, TimesFinished, BestScore, CollectibleFound FROM LevelInfo ";

// Each number takes the higher of the two sides on its own: 2 stars, 2 finishes and 900 points
// here against 3, 5 and 800 there give 3, 5 and 900. The collectible is text and is filled in only
// where the save has none, so 'shell' is not replaced by 'pebble'.
TEST_F(DbUpdateTest, Levels_OnlyRiseFieldByField)
{
    struct Case {
        char const* name;
        std::string stored;  // Stars, Unlocked, TimesFinished, BestScore, CollectibleFound
        std::string imported;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"more stars there", "1, 1, 2, 300, ''", "3, 1, 2, 300, ''", "3|1|2|300|"},
        {"more stars here", "3, 1, 2, 300, ''", "1, 1, 2, 300, ''", "3|1|2|300|"},
        {"higher score and count there", "2, 1, 2, 900, ''", "3, 1, 5, 800, ''", "3|1|5|900|"},
        {"unlocked there", "0, 0, 0, 0, ''", "0, 1, 0, 0, ''", "0|1|0|0|"},
        {"locked there", "0, 1, 0, 0, ''", "0, 0, 0, 0, ''", "0|1|0|0|"},
        {"collectible found there", "0, 1, 0, 0, ''", "0, 1, 0, 0, 'pebble'", "0|1|0|0|pebble"},
        {"collectible kept here", "0, 1, 0, 0, 'shell'", "0, 1, 0, 0, 'pebble'", "0|1|0|0|shell"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The stored and imported strings hold five SQL values in this column order, so the same
        // form serves as the row value here and as the tail of the INSERT below.
        std::string const set = "UPDATE LevelInfo SET (Stars, Unlocked, TimesFinished, BestScore, CollectibleFound) = (";
        player({set + c.stored + ") WHERE ID = 1"});
        companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', " + c.imported + ")"});
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_EQ(c.expected, row(kLevel + "WHERE ID = 1"));
    }
}

TEST_F(DbUpdateTest, Levels_MatchByNameNotById)
{
    // The companion numbers its levels its own way; the name decides.
    companion({"INSERT INTO LevelInfo VALUES (0, 'LVL_HIDDEN_CAVE', 2, 1, 1, 500, '')",
               "INSERT INTO LevelInfo VALUES (1000, 'LVL_FIRST_DROP', 3, 1, 4, 700, '')"});
    // Matching by id would put 500 points on LVL_FIRST_DROP, which is 0 in the save, and 700 on
    // LVL_HIDDEN_CAVE, which is 1000; the two expected rows would then be swapped.
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ("2|1|1|500|", row(kLevel + "WHERE Name = 'LVL_HIDDEN_CAVE'"));
    EXPECT_EQ("3|1|4|700|", row(kLevel + "WHERE Name = 'LVL_FIRST_DROP'"));
}

// Level 8 starts locked and has no row in the companion, so a 1 can only come from the best score
// of level 7. The score must be a number above zero: 1200 unlocks, while 0, -5 and text do not.
TEST_F(DbUpdateTest, LastRegularLevel_UnlocksTheNextLevelWhenScored)
{
    struct Case {
        char const* bestScore;
        char const* expectedUnlocked;
    };
    for (Case const& c : std::vector<Case>{{"1200", "1"}, {"0", "0"}, {"-5", "0"}, {"'lots'", "0"}}) {
        SCOPED_TRACE(c.bestScore);
        fresh();
        companion({std::string("INSERT INTO LevelInfo VALUES (7, 'LVL_LONG_WAY_DOWN', 0, 1, 1, ") + c.bestScore +
                   ", '')"});
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_EQ(c.expectedUnlocked, row("SELECT Unlocked FROM LevelInfo WHERE ID = 8"));
    }
}

// A 1 in the save is not lowered: LP_SPRINGS and gear are 1 here and 0 there, and stay 1. Each
// flag is taken on its own, so shell ends up viewed but still locked.
TEST_F(DbUpdateTest, PacksAndCollectibles_FlagsOnlyGetSet)
{
    player({"UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 0 WHERE BaseName = 'pebble'",
            "UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 1 WHERE BaseName = 'gear'"});
    companion({"INSERT INTO LevelPackInfo VALUES (10, 'LP_SPRINGS', 0)",
               "INSERT INTO LevelPackInfo VALUES (30, 'LP_VENTS', 1)",
               "INSERT INTO LevelPackInfo VALUES (-1, 'LP_BONUS', 0)",
               "INSERT INTO CollectibleInfo VALUES (1, 1, 1, 'pebble')",
               "INSERT INTO CollectibleInfo VALUES (2, 0, 1, 'shell')",
               "INSERT INTO CollectibleInfo VALUES (3, 0, 0, 'gear')"});
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ((std::vector<std::string>{"LP_SECRET|0", "LP_BONUS|0", "LP_SPRINGS|1", "LP_VENTS|1"}),
              rows("SELECT PackName, Unlocked FROM LevelPackInfo ORDER BY ID"));
    // The companion has no fourth collectible: the lantern stays as it was.
    EXPECT_EQ((std::vector<std::string>{"pebble|1|1", "shell|0|1", "lantern|0|0", "gear|1|1"}),
              rows("SELECT BaseName, Unlocked, HasViewed FROM CollectibleInfo ORDER BY ID"));
}

// The fraction is cut off, not rounded, so 99.9 becomes 99 and an achievement just short of
// complete can't turn into a full 100. A number held as text is read too, as '42.7' shows.
TEST_F(DbUpdateTest, Achievements_TruncatedPercentCopiedOver)
{
    struct Case {
        char const* stored;
        char const* imported;
        char const* expected;
    };
    // Copied, not raised: the companion's figure stands even when lower.
    std::vector<Case> const cases = {{"0", "99.9", "99.0"}, {"0", "100", "100.0"}, {"0", "0.5", "0.0"},
                                     {"50", "10", "10.0"}, {"0", "'42.7'", "42.0"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.imported);
        fresh();
        player({std::string("UPDATE Achievements SET PercentComplete = ") + c.stored + " WHERE ID = 'ACH_ONE_BONUS'"});
        companion({std::string("INSERT INTO Achievements VALUES ('ACH_ONE_BONUS', ") + c.imported + ")"});
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_EQ(c.expected, row("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ONE_BONUS'"));
    }
}

// Matching goes by id and the companion's names count for nothing: 21 arrives as 'X' and sets
// AllowFacebookPublishing to 2, while 99 is called MusicOn and leaves the real MusicOn, 11, at 1.
// Rows are only updated, so 0 and 41, which this save lacks, do not appear.
TEST_F(DbUpdateTest, Settings_CopiedByIdWithoutAddingRows)
{
    companion({"INSERT INTO Settings VALUES (10, 'AudioOn', 0)", "INSERT INTO Settings VALUES (21, 'X', 2)",
               // Ids this save lacks, and an id outside the imported ten.
               "INSERT INTO Settings VALUES (0, 'Graphics', 1)", "INSERT INTO Settings VALUES (41, 'Other', 1)",
               "INSERT INTO Settings VALUES (99, 'MusicOn', 0)"});
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ((std::vector<std::string>{"10|AudioOn|0", "11|MusicOn|1", "12|VoiceOn|1", "13|SubtitlesOn|1",
                                        "20|CloudSync|0", "21|AllowFacebookPublishing|2",
                                        // Not among the ids the import copies.
                                        "30|FirstActivation|1", "31|DatabaseVersion|1",
                                        "50|PresentUnavailableChallenges|0", "60|Graphics|-1", "61|TargetFramerate|1"}),
              rows("SELECT ID, Name, Value FROM Settings ORDER BY ID"));
}

// Name and number travel together: an empty or NULL name, or a value that isn't a number, leaves
// the save's pair untouched rather than copying half of it.
TEST_F(DbUpdateTest, Language_CopiedOnlyWhenTheCompanionHasOne)
{
    struct Case {
        char const* name;
        std::vector<std::string> companionRows;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"chosen there", {"INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', 0, 'GERMAN')"}, "0|GERMAN"},
        {"no row", {"INSERT INTO PlayerData VALUES (1, 'CloudSyncPrompted', 1, '')"}, "0|ITALIAN"},
        {"no name", {"INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', -1, '')"}, "0|ITALIAN"},
        {"NULL name", {"INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', 0, NULL)"}, "0|ITALIAN"},
        {"value not a number", {"INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', 'x', 'GERMAN')"}, "0|ITALIAN"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        player({"UPDATE PlayerData SET EventValue = 0, EventStringValue = 'ITALIAN' "
                "WHERE EventName = 'PreferredLanguage'"});
        companion(c.companionRows);
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_EQ(c.expected,
                  row("SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName = 'PreferredLanguage'"));
    }
}

TEST_F(DbUpdateTest, Language_WithQuotesIsStoredWholeAndChangesNothingElse)
{
    // The quote in this name would end an SQL string early, and the rest would set Stars to 3 for
    // the levels, which the comparison of the whole save would show.
    std::string const language = "FR'; UPDATE LevelInfo SET Stars = 3; --";
    companion({"INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', 0, " + DatabaseManager::quote(language) + ")"});
    std::vector<std::string> before = saveData();
    Varno::updateFullDBFromLiteDB(lite, full);

    EXPECT_EQ("0|" + language,
              row("SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName = 'PreferredLanguage'"));
    std::vector<std::string> after = saveData();
    // The table, the row id 2 and the event name pick out the language row by its prefix. Only
    // that line of the old snapshot is rewritten, so the final comparison also covers the rows
    // that must stay the same.
    std::string const languageRow = "PlayerData: 2|PreferredLanguage|";
    for (std::string& line : before)
        if (line.rfind(languageRow, 0) == 0)
            line = languageRow + "0|" + language;
    EXPECT_EQ(before, after);
}

// Each case gives the companion a single row, so an unchanged save means nothing of that row came
// through. The log check tells a refused value from a row the import never looked at.
TEST_F(DbUpdateTest, HostileValues_ImportNothingAndAreLogged)
{
    struct Case {
        char const* name;
        std::string companionRow;
        char const* logged;  // empty when the row is simply matched to nothing
    };
    std::string const level = "INSERT INTO LevelInfo VALUES (1, ";
    // Refused here are stars outside 0 to 3, percentages outside 0 to 100, negative scores and
    // numbers too big for 32 bits. 4294967296 is 2 to the 32nd: cut to 32 bits it would become 0
    // and pass for a valid "off". In the case that widens the match, the doubled quotes are SQL
    // escapes, so the stored name is x' OR '1'='1 and belongs to no level.
    std::vector<Case> const cases = {
        {"stars as text", level + "'LVL_SOFT_SOIL', 'three', 0, 0, 0, '')", "Stars holds \"three\""},
        {"negative stars", level + "'LVL_SOFT_SOIL', -1, 0, 0, 0, '')", "Stars holds \"-1\""},
        {"too many stars", level + "'LVL_SOFT_SOIL', 4, 0, 0, 0, '')", "Stars holds \"4\""},
        {"fractional stars", level + "'LVL_SOFT_SOIL', 2.5, 0, 0, 0, '')", "Stars holds \"2.5\""},
        {"NULL stars", level + "'LVL_SOFT_SOIL', NULL, 0, 0, 0, '')", "Stars holds NULL"},
        {"negative score", level + "'LVL_SOFT_SOIL', 0, 0, 0, -1, '')", "BestScore holds \"-1\""},
        {"score past 32 bits", level + "'LVL_SOFT_SOIL', 0, 0, 0, 99999999999, '')", "BestScore holds"},
        {"count as a blob", level + "'LVL_SOFT_SOIL', 0, 0, x'41', 0, '')", "TimesFinished holds"},
        {"flag as a word", level + "'LVL_SOFT_SOIL', 0, 'yes', 0, 0, '')", "Unlocked holds \"yes\""},
        {"no name", level + "NULL, 3, 1, 9, 999, 'pebble')", "Name holds NULL"},
        {"name that widens the match", level + "'x'' OR ''1''=''1', 3, 1, 9, 999, 'pebble')", ""},
        {"pack flag as a word", "INSERT INTO LevelPackInfo VALUES (30, 'LP_VENTS', 'on')", "Unlocked holds \"on\""},
        {"pack without a name", "INSERT INTO LevelPackInfo VALUES (30, '', 1)", "PackName holds \"\""},
        {"percent as text", "INSERT INTO Achievements VALUES ('ACH_ONE_BONUS', 'most')", "PercentComplete holds"},
        {"percent past 100", "INSERT INTO Achievements VALUES ('ACH_ONE_BONUS', 250)", "PercentComplete holds"},
        {"negative percent", "INSERT INTO Achievements VALUES ('ACH_ONE_BONUS', -3)", "PercentComplete holds"},
        {"NULL percent", "INSERT INTO Achievements VALUES ('ACH_ONE_BONUS', NULL)", "PercentComplete holds NULL"},
        {"collectible flag as text", "INSERT INTO CollectibleInfo VALUES (2, 'x', 0, 'shell')", "Unlocked holds \"x\""},
        {"setting as text", "INSERT INTO Settings VALUES (12, 'VoiceOn', 'off')", "Value holds \"off\""},
        {"setting past int", "INSERT INTO Settings VALUES (12, 'VoiceOn', 4294967296)", "Value holds"},
        {"NULL setting", "INSERT INTO Settings VALUES (12, 'VoiceOn', NULL)", "Value holds NULL"},
        {"language value NULL", "INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', NULL, 'GERMAN')",
         "EventValue holds NULL"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        companion({c.companionRow});
        std::vector<std::string> const before = saveData();
        LogCapture log;
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_EQ(before, saveData());
        // A name that matches no level is still valid text and so isn't refused; that case has no
        // message to look for.
        if (*c.logged != '\0') {
            EXPECT_TRUE(log.contains(c.logged) && log.contains("not imported"));
        }
        expectNothingLeftOpen();
    }
}

TEST_F(DbUpdateTest, HostileText_IsStoredAsText)
{
    std::string const found = "'); DELETE FROM LevelInfo; --";
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 1, 1, 1, 10, " + DatabaseManager::quote(found) +
               ")"});
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ("1|1|1|10|" + found, row(kLevel + "WHERE ID = 1"));
    // Six is the number of rows in kPlayerLevels, so the DELETE inside the text was not run.
    EXPECT_EQ(6u, rows("SELECT ID FROM LevelInfo").size());
}

TEST_F(DbUpdateTest, UnusableCompanionFile_LeavesTheSaveAsItWas)
{
    struct Case {
        char const* name;
        std::string path;
        char const* contents;  // written there unless null
    };
    std::vector<Case> const cases = {
        {"missing", dir.file("nowhere.db"), nullptr},
        {"not a database", dir.file("garbage.db"), "this is not an SQLite file at all, just some words......"},
        {"empty path", "", nullptr},
        {"a folder", dir.path(), nullptr},
    };
    // There is no fresh() between these cases: the save must not change, so each one starts from
    // the same state.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the garbage case has contents. write() is given a name relative to the folder, so
        // the folder's path and the separator after it are cut off, leaving "garbage.db".
        if (c.contents != nullptr)
            dir.write(c.path.substr(dir.path().size() + 1), c.contents);
        std::vector<std::string> const before = saveData();
        LogCapture log;
        Varno::updateFullDBFromLiteDB(c.path, full);
        EXPECT_EQ(before, saveData());
        EXPECT_TRUE(log.contains("nothing to import"));
        EXPECT_EQ(nullptr, DatabaseManager::Database);
        EXPECT_EQ(0, TestDatabase::openHandlesOn(full));
    }
}

TEST_F(DbUpdateTest, CorruptCompanionPages_ImportNothing)
{
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 3, 1, 9, 999, 'pebble')"});
    // Keep the header, spoil every page after the first.
    std::fstream file(lite, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0, std::ios::end);
    std::streamoff const size = file.tellp();
    // 4096 bytes is SQLite's default page size, so the first page, with the header and the start
    // of the table list, survives and the damage lies in the pages that hold the rows. In a file
    // of 12288 bytes, the writes cover bytes 4096 to 12287.
    for (std::streamoff at = 4096; at < size; at += 8) {
        file.seekp(at);
        // The length is given because the literal holds zero bytes, at which a plain string write
        // would stop.
        file.write("\xff\x00\xff\x00\xff\x00\xff\x00", 8);
    }
    // Flushes the damage to the file before the import opens it.
    file.close();
    std::vector<std::string> const before = saveData();
    LogCapture log;
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ(before, saveData());
    EXPECT_GT(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 0u);
    expectNothingLeftOpen();
}

// Another connection holding a write lock on a file, as another program might.
class HeldLock {
public:
    explicit HeldLock(std::string const& path)
    {
        sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE, nullptr);
        // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
        // statement. A test must check held, since without the lock the import would simply go
        // ahead.
        held = sqlite3_exec(mDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldLock()
    {
        // Ends the transaction first, so the lock is off the file once the object is gone.
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(mDb);
    }
    bool held = false;

private:
    sqlite3* mDb = nullptr;
};

TEST_F(DbUpdateTest, LockedCompanion_ImportsNothing)
{
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 3, 1, 9, 999, 'pebble')",
               "INSERT INTO Settings VALUES (10, 'AudioOn', 0)"});
    std::vector<std::string> const before = saveData();
    LogCapture log;
    {
        HeldLock lock(lite);
        ASSERT_TRUE(lock.held);
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_TRUE(log.contains("locked"));
    }
    EXPECT_EQ(before, saveData());
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    EXPECT_EQ(0, TestDatabase::openHandlesOn(full));
}

TEST_F(DbUpdateTest, LockedSave_IsLeftAsItWas)
{
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 3, 1, 9, 999, 'pebble')",
               "INSERT INTO PlayerData VALUES (1, 'PreferredLanguage', 0, 'GERMAN')"});
    // Both snapshots are taken outside the block that holds the lock, because the save could not
    // be read through another connection while it is locked exclusively.
    std::vector<std::string> const before = saveData();
    LogCapture log;
    {
        HeldLock lock(full);
        ASSERT_TRUE(lock.held);
        Varno::updateFullDBFromLiteDB(lite, full);
        EXPECT_TRUE(log.contains("failed"));
    }
    EXPECT_EQ(before, saveData());
    EXPECT_EQ(0, TestDatabase::openHandlesOn(lite));
}

TEST_F(DbUpdateTest, MissingSave_ImportsNothingAndSaysSo)
{
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 3, 1, 9, 999, 'pebble')"});
    LogCapture log;
    // The companion is readable and has a row to import, so the refusal can only come from the
    // save's side. The handle count below checks that the companion isn't left open after that.
    Varno::updateFullDBFromLiteDB(lite, dir.file("no_save.db"));
    EXPECT_TRUE(log.contains("cannot open the save database"));
    EXPECT_EQ(nullptr, DatabaseManager::Database);
    EXPECT_EQ(0, TestDatabase::openHandlesOn(lite));
}

// The import also closes the connection the game had open on the save, so code that runs
// afterwards has to open the database again before it queries.
TEST_F(DbUpdateTest, AfterTheImport_NoDatabaseIsOpen)
{
    companion({"INSERT INTO Settings VALUES (10, 'AudioOn', 0)"});
    // The game's own connection, open as it is while the game runs.
    ASSERT_TRUE(DatabaseManager::openDatabase(full));
    Varno::updateFullDBFromLiteDB(lite, full);
    expectNothingLeftOpen();

    LogCapture log;
    // With nothing open, the query yields no row and logs the reason. The imported value is then
    // read through the test helper, which doesn't need the game's connection.
    Tavrin::DatabaseIterator query("Value", "Settings", "Name = 'AudioOn'");
    EXPECT_FALSE(query.next());
    EXPECT_TRUE(log.contains("no database open"));
    EXPECT_EQ("0", row("SELECT Value FROM Settings WHERE Name = 'AudioOn'"));
}

TEST_F(DbUpdateTest, CompanionFile_IsOnlyRead)
{
    companion({"INSERT INTO LevelInfo VALUES (1, 'LVL_SOFT_SOIL', 3, 1, 9, 999, 'pebble')",
               "INSERT INTO Settings VALUES (10, 'AudioOn', 0)"});
    // With one row in each table, the SELECT over both gives one line that holds the columns of
    // the two, so a single comparison covers them.
    std::vector<std::string> const before = TestDatabase::rows(lite, "SELECT * FROM LevelInfo, Settings");
    Varno::updateFullDBFromLiteDB(lite, full);
    EXPECT_EQ(before, TestDatabase::rows(lite, "SELECT * FROM LevelInfo, Settings"));
}

} // namespace
