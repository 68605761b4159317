/*
 * Checks PlayerDataSerializer against a save file on disk: the writers that raise rows, the text
 * form of progress, and the merges between them. The serializer keeps one static copy of the
 * progress, so the fixture resets it around each test. Merges take text entries or the save's rows
 * into that copy, and a text change to a key already held goes on to its row. Each test calls
 * save() first, then compares the file's rows or the serialized text.
 */
#include "game/app/PlayerDataSerializer.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using Varno::PlayerDataSerializer;
using TestSupport::TestDatabase;

namespace {

using Level = PlayerDataSerializer::LevelInfo;
using Pack = PlayerDataSerializer::LevelPackInfo;
using Collectible = PlayerDataSerializer::CollectibleInfo;
using Achievement = PlayerDataSerializer::AchievementInfo;

// The save as the game ships it, changed by each test's own statements.
class PlayerDataSerializerTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerDataSerializer::reset(); }
    void TearDown() override
    {
        DatabaseManager::closeDatabase();
        PlayerDataSerializer::reset();
    }

    // The seed comes first, so a change can update the rows it inserts. The achievements load
    // last, from the changed rows, which gives reportedPercent() something to search.
    void save(std::vector<std::string> const& changes = {})
    {
        std::vector<std::string> statements{TestSupport::readWholeFile(VARNO_SEED_SQL)};
        statements.insert(statements.end(), changes.begin(), changes.end());
        ASSERT_TRUE(TestDatabase::make(mPath, statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(mPath));
        Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    }

    // Reads by path, not through DatabaseManager. Columns come back joined by a bar, as in
    // 3|1|5|900|pebble.
    std::vector<std::string> rows(std::string const& select) const { return TestDatabase::rows(mPath, select); }
    std::string row(std::string const& select) const
    {
        std::vector<std::string> const found = rows(select);
        // Tells a missing row from one whose column is empty.
        return found.empty() ? "(none)" : found.front();
    }
    // Every progress column the serializer may write, for comparing before and after.
    std::vector<std::string> progress() const
    {
        std::vector<std::string> all = rows("SELECT Name, Stars, Unlocked, TimesFinished, BestScore, CollectibleFound "
                                            "FROM LevelInfo ORDER BY ID");
        for (std::string const& line : rows("SELECT PackName, Unlocked FROM LevelPackInfo ORDER BY ID"))
            all.push_back(line);
        for (std::string const& line : rows("SELECT ID, PercentComplete FROM Achievements ORDER BY ID"))
            all.push_back(line);
        for (std::string const& line : rows("SELECT BaseName, Unlocked, HasViewed FROM CollectibleInfo ORDER BY ID"))
            all.push_back(line);
        return all;
    }

    // Asks the manager instead of the file, since a raise must reach both. The list's order does
    // not matter to the search; -1 lies outside any percentage and marks an unknown identifier.
    static float reportedPercent(std::string const& id)
    {
        for (Tavrin::Achievement* achievement :
             Tavrin::AchievementManager::getInstancePtr()->getAchievementsSortedByCompletion()) {
            if (achievement->identifier == id)
                return achievement->percentComplete;
        }
        return -1.0f;
    }

    TestSupport::TempDir mDir;
    // Must stay declared after mDir, which its initialiser uses: members initialise in declaration
    // order.
    std::string const mPath = mDir.file("save.db");
};

TEST_F(PlayerDataSerializerTest, LevelWriterRaisesStarsAndKeepsTheHigherScore)
{
    save({"UPDATE LevelInfo SET Stars = 2, BestScore = 900, TimesFinished = 5 WHERE Name = 'LEVEL_FIRST_DROPS'"});
    std::string key = "LEVEL_FIRST_DROPS";
    // Each field is judged alone: stars go from 2 to 3 and pebble fills the empty find, while 4
    // finishes and 800 points lose to the stored 5 and 900.
    PlayerDataSerializer::_updateLocalLevelInfo(key, Level{3, true, 4, 800, "pebble"});
    EXPECT_EQ("3|1|5|900|pebble",
              row("SELECT Stars, Unlocked, TimesFinished, BestScore, CollectibleFound FROM LevelInfo WHERE ID = 1"));
}

TEST_F(PlayerDataSerializerTest, StoredCollectibleFoundIsNeverReplaced)
{
    save({"UPDATE LevelInfo SET CollectibleFound = 'shell' WHERE Name = 'LEVEL_FIRST_DROPS'"});
    std::string key = "LEVEL_FIRST_DROPS";
    PlayerDataSerializer::_updateLocalLevelInfo(key, Level{0, false, 0, 0, "pebble"});
    EXPECT_EQ("shell", row("SELECT CollectibleFound FROM LevelInfo WHERE ID = 1"));
}

TEST_F(PlayerDataSerializerTest, CollectibleWriterSetsOnlyTheFlagThatWasClear)
{
    save({"UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 0 WHERE BaseName = 'shell'"});
    std::string key = "shell";
    PlayerDataSerializer::_updateLocalCollectibleInfo(key, Collectible{true, true});
    EXPECT_EQ("1|1", row("SELECT Unlocked, HasViewed FROM CollectibleInfo WHERE BaseName = 'shell'"));
    EXPECT_EQ("0|0", row("SELECT Unlocked, HasViewed FROM CollectibleInfo WHERE BaseName = 'pebble'"));
}

TEST_F(PlayerDataSerializerTest, AchievementAtHalfRaisedToFullAndTheManagerTold)
{
    save({"UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_ALL_FILES'"});
    std::string key = "ACH_ALL_FILES";
    // Progress is passed on a scale up to 255, which stands for 100 per cent.
    PlayerDataSerializer::_updateLocalAchievementInfo(key, Achievement{255});
    EXPECT_EQ("100.0", row("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ALL_FILES'"));
    EXPECT_FLOAT_EQ(100.0f, reportedPercent("ACH_ALL_FILES"));
}

TEST_F(PlayerDataSerializerTest, AchievementWriterNeverLowersTheRow)
{
    // On the scale of 255, 50 per cent is 127.5, cut to 127, and that turns back into about 49.8.
    // Written as it stands it would lower the row, so 50.0 must survive it, as it must the 20,
    // about 7.8 per cent.
    save({"UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_ALL_FILES'"});
    std::string key = "ACH_ALL_FILES";
    // 127 is what 50 per cent reads as.
    PlayerDataSerializer::_updateLocalAchievementInfo(key, Achievement{127});
    PlayerDataSerializer::_updateLocalAchievementInfo(key, Achievement{20});
    EXPECT_EQ("50.0", row("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ALL_FILES'"));
    EXPECT_FLOAT_EQ(50.0f, reportedPercent("ACH_ALL_FILES"));
}

TEST_F(PlayerDataSerializerTest, KeysWithQuotesMatchOnlyTheirOwnRows)
{
    save();
    std::vector<std::string> const before = progress();
    // Pasted raw between quotes, the first key would make a condition true for every row, the
    // second would also comment out the rest of the statement, and the third would leave a quote
    // open. Taken as plain text, none of them names a row.
    for (std::string key : {"x' OR '1'='1", "' OR 1 --", "LEVEL_FIRST_DROPS'"}) {
        SCOPED_TRACE(key);
        PlayerDataSerializer::_updateLocalLevelInfo(key, Level{3, true, 9, 9999, "gear"});
        PlayerDataSerializer::_updateLocalLevelPackInfo(key, Pack{true});
        PlayerDataSerializer::_updateLocalCollectibleInfo(key, Collectible{true, true});
        PlayerDataSerializer::_updateLocalAchievementInfo(key, Achievement{255});
    }
    EXPECT_EQ(before, progress());
}

TEST_F(PlayerDataSerializerTest, FailedUpdateIsLogged)
{
    // The trigger aborts every UPDATE of LevelInfo, which forces the failure path: the log must
    // name the table and the key, and the stars must stay 0.
    save({"CREATE TRIGGER refuse BEFORE UPDATE ON LevelInfo BEGIN SELECT RAISE(ABORT, 'read only'); END"});
    TestSupport::LogCapture log;
    std::string key = "LEVEL_FIRST_DROPS";
    PlayerDataSerializer::_updateLocalLevelInfo(key, Level{3, true, 1, 100, ""});
    EXPECT_TRUE(log.contains("update of LevelInfo row LEVEL_FIRST_DROPS failed"));
    EXPECT_EQ("0", row("SELECT Stars FROM LevelInfo WHERE ID = 1"));
}

TEST_F(PlayerDataSerializerTest, TextsReadBackAsTheyAreWritten)
{
    save();
    // kind picks the merge and serialize pair, with any name but the first three taken as
    // collectible. changed is what the merge must return, written what the copy must then
    // serialize to.
    struct Case {
        std::string kind;
        std::string text;
        std::string written;
        bool changed;
    };
    // Output is in key order, not input order. A level with three fields, a:1,U,2, still creates
    // its key but with default values, while four are enough and leave the find empty. Numbers
    // follow C prefixes: 0x3 is 3, 010 is octal 8, and zz reads as 0. Achievement values keep the
    // low byte, so 300 becomes 300 - 256 = 44. A collectible with one character has its viewed
    // flag clear, and one with none is dropped.
    std::vector<Case> const cases = {
        {"pack", "LP_ONE:U;LP_TWO:u;", "LP_ONE:U;LP_TWO:u;", true},
        // Further characters of a pack value are ignored; a missing final ";" still counts.
        {"pack", "LP_THREE:Ux;LP_FOUR:U", "LP_FOUR:U;LP_THREE:U;", true},
        {"pack", "LP_ONE;:;LP_TWO:U:U;", "", false},
        {"level", "level_02:3,U,4,1250,;", "level_02:3,U,4,1250,;", true},
        {"level", "a:1,U,2;", "a:0,u,0,0,;", true},
        {"level", "hex:0x3,Uu,010,zz,shell;", "hex:3,U,8,0,shell;", true},
        {"level", "low:2,x,1,5;", "low:2,u,1,5,;", true},
        {"achievement", "ACH_FIRST_FILE:255;ACH_OTHER:300;ACH_LOW:0x10;", "ACH_FIRST_FILE:255;ACH_LOW:16;ACH_OTHER:44;",
         true},
        {"collectible", "shell:Uv;gear:uV;pebble:U;odd:;", "gear:uV;pebble:Uv;shell:Uv;", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.text);
        // Without this the text would also hold the keys of earlier cases.
        PlayerDataSerializer::reset();
        if (c.kind == "pack") {
            EXPECT_EQ(c.changed, PlayerDataSerializer::deserializeAndMergeLevelPackInfo(c.text));
            EXPECT_EQ(c.written, PlayerDataSerializer::serializeLevelPackInfo());
        } else if (c.kind == "level") {
            EXPECT_EQ(c.changed, PlayerDataSerializer::deserializeAndMergeLevelInfo(c.text));
            EXPECT_EQ(c.written, PlayerDataSerializer::serializeLevelInfo());
        } else if (c.kind == "achievement") {
            EXPECT_EQ(c.changed, PlayerDataSerializer::deserializeAndMergeAchievementInfo(c.text));
            EXPECT_EQ(c.written, PlayerDataSerializer::serializeAchievementInfo());
        } else {
            EXPECT_EQ(c.changed, PlayerDataSerializer::deserializeAndMergeCollectibleInfo(c.text));
            EXPECT_EQ(c.written, PlayerDataSerializer::serializeCollectibleInfo());
        }
    }
}

TEST_F(PlayerDataSerializerTest, MergeRaisesAndNeverLowers)
{
    save();
    // The second entry has lower numbers and a find that comes too late, so it returns false. The
    // third raises stars from 2 to 3 and the score from 900 to 1000, but its u and 4 finishes do
    // not undo U and 5.
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelInfo("a:2,U,5,900,shell;"));
    EXPECT_FALSE(PlayerDataSerializer::deserializeAndMergeLevelInfo("a:1,u,3,100,pebble;"));
    EXPECT_EQ("a:2,U,5,900,shell;", PlayerDataSerializer::serializeLevelInfo());
    EXPECT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelInfo("a:3,u,4,1000,;"));
    EXPECT_EQ("a:3,U,5,1000,shell;", PlayerDataSerializer::serializeLevelInfo());
    // A short entry merges nothing into a known key.
    EXPECT_FALSE(PlayerDataSerializer::deserializeAndMergeLevelInfo("a:1,U,2;"));

    // The two flags merge separately: uV and then Uv give UV, and the uv in between clears
    // neither.
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeCollectibleInfo("shell:uV;"));
    EXPECT_FALSE(PlayerDataSerializer::deserializeAndMergeCollectibleInfo("shell:uv;"));
    EXPECT_TRUE(PlayerDataSerializer::deserializeAndMergeCollectibleInfo("shell:Uv;"));
    EXPECT_EQ("shell:UV;", PlayerDataSerializer::serializeCollectibleInfo());

    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeAchievementInfo("ACH_X:200;"));
    EXPECT_FALSE(PlayerDataSerializer::deserializeAndMergeAchievementInfo("ACH_X:100;"));
    EXPECT_EQ("ACH_X:200;", PlayerDataSerializer::serializeAchievementInfo());
}

TEST_F(PlayerDataSerializerTest, MergedChangesOfKnownKeysRaiseTheirRowsAndNewKeysDoNot)
{
    save();
    std::vector<std::string> const before = progress();
    // New keys only fill the copy.
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelInfo("LEVEL_FIRST_DROPS:3,U,2,500,pebble;"));
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelPackInfo("LP_TWO:U;"));
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeCollectibleInfo("shell:UV;"));
    EXPECT_EQ(before, progress());

    // Reading the save in makes the same keys known to the copy. The three texts from above now
    // count as changes of known keys, so each reaches its row.
    PlayerDataSerializer::reset();
    ASSERT_TRUE(PlayerDataSerializer::initAndMergeLocalInfo());
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelInfo("LEVEL_FIRST_DROPS:3,U,2,500,pebble;"));
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeLevelPackInfo("LP_TWO:U;"));
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeCollectibleInfo("shell:UV;"));
    EXPECT_EQ("3|1|2|500|pebble",
              row("SELECT Stars, Unlocked, TimesFinished, BestScore, CollectibleFound FROM LevelInfo WHERE ID = 1"));
    EXPECT_EQ("1", row("SELECT Unlocked FROM LevelPackInfo WHERE PackName = 'LP_TWO'"));
    EXPECT_EQ("1|1", row("SELECT Unlocked, HasViewed FROM CollectibleInfo WHERE BaseName = 'shell'"));
}

TEST_F(PlayerDataSerializerTest, AchievementEntriesAlwaysReachTheWriter)
{
    // No read-in comes first, so both keys are new to the copy. Unlike the other kinds, an
    // achievement goes to its row even then, here from 50 to 100.
    save({"UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_ALL_BONUSES'"});
    // A new key goes to the writer as well, with the merged value.
    ASSERT_TRUE(PlayerDataSerializer::deserializeAndMergeAchievementInfo("ACH_ALL_BONUSES:255;ACH_UNKNOWN:255;"));
    EXPECT_EQ("100.0", row("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ALL_BONUSES'"));
    EXPECT_FLOAT_EQ(100.0f, reportedPercent("ACH_ALL_BONUSES"));
}

TEST_F(PlayerDataSerializerTest, LocalReadInFillsTheCopyAndWritesNothing)
{
    save({"UPDATE LevelInfo SET Stars = 2, TimesFinished = 3, BestScore = 1250, CollectibleFound = 'pebble' "
          "WHERE ID = 2",
          "UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_ALL_FILES'",
          "UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = 'gear'"});
    std::vector<std::string> const before = progress();
    EXPECT_TRUE(PlayerDataSerializer::initAndMergeLocalLevelPackInfo());
    EXPECT_TRUE(PlayerDataSerializer::initAndMergeLocalLevelInfo());
    EXPECT_TRUE(PlayerDataSerializer::initAndMergeLocalAchievementInfo());
    EXPECT_TRUE(PlayerDataSerializer::initAndMergeLocalCollectibleInfo());
    EXPECT_EQ(before, progress());

    std::string const levels = PlayerDataSerializer::serializeLevelInfo();
    // This level keeps u although it has stars and finishes: each column is taken as stored, not
    // derived from another.
    EXPECT_NE(std::string::npos, levels.find("LEVEL_DOWN_THE_CHUTE:2,u,3,1250,pebble;"));
    EXPECT_NE(std::string::npos, levels.find("LEVEL_FIRST_DROPS:0,U,0,0,;"));
    EXPECT_NE(std::string::npos, PlayerDataSerializer::serializeAchievementInfo().find("ACH_ALL_FILES:127;"));
    EXPECT_NE(std::string::npos, PlayerDataSerializer::serializeCollectibleInfo().find("gear:Uv;"));
    EXPECT_NE(std::string::npos, PlayerDataSerializer::serializeLevelPackInfo().find("LP_ONE:U;LP_SECRET:U;LP_THREE:u;LP_TWO:u;"));

    // A second read-in finds nothing new.
    EXPECT_FALSE(PlayerDataSerializer::initAndMergeLocalLevelInfo());
    // The 50 per cent row reads as 127 again, equal to the held value, so the cut from 127.5 does
    // not look like a change.
    EXPECT_FALSE(PlayerDataSerializer::initAndMergeLocalAchievementInfo());
}

TEST_F(PlayerDataSerializerTest, RoundTripChangesNothingAndReturnsFalse)
{
    save({"UPDATE LevelInfo SET Stars = 3, TimesFinished = 2, BestScore = 700 WHERE ID = 1",
          "UPDATE Achievements SET PercentComplete = 100 WHERE ID = 'ACH_LP_ONE'",
          "UPDATE CollectibleInfo SET Unlocked = 1, HasViewed = 1 WHERE BaseName = 'pebble'"});
    ASSERT_TRUE(PlayerDataSerializer::initAndMergeLocalInfo());
    std::vector<std::string> const before = progress();
    std::string packs = PlayerDataSerializer::serializeLevelPackInfo();
    std::string levels = PlayerDataSerializer::serializeLevelInfo();
    std::string achievements = PlayerDataSerializer::serializeAchievementInfo();
    std::string collectibles = PlayerDataSerializer::serializeCollectibleInfo();
    // Empty texts would let the merge below return false without proving anything.
    ASSERT_FALSE(levels.empty());

    // Achievement entries go to the writer even when nothing changed, so the row comparison at the
    // end also checks that equal values leave the rows alone.
    EXPECT_FALSE(PlayerDataSerializer::mergeRemoteInfo(packs, levels, achievements, collectibles));
    EXPECT_EQ(packs, PlayerDataSerializer::serializeLevelPackInfo());
    EXPECT_EQ(levels, PlayerDataSerializer::serializeLevelInfo());
    EXPECT_EQ(achievements, PlayerDataSerializer::serializeAchievementInfo());
    EXPECT_EQ(collectibles, PlayerDataSerializer::serializeCollectibleInfo());
    EXPECT_EQ(before, progress());
}

TEST_F(PlayerDataSerializerTest, MergeRemoteInfoRunsEveryMerge)
{
    save();
    std::string packs = "LP_X:U;";
    std::string levels = "lvl:1,U,1,1,;";
    std::string achievements = "ACH_Y:5;";
    std::string collectibles = "thing:UV;";
    // Each text brings a new key, so the first merge already has a change to report. Checking all
    // four copies shows that the later merges run even so, where a short-circuited condition would
    // skip them.
    EXPECT_TRUE(PlayerDataSerializer::mergeRemoteInfo(packs, levels, achievements, collectibles));
    EXPECT_EQ("LP_X:U;", PlayerDataSerializer::serializeLevelPackInfo());
    EXPECT_EQ("lvl:1,U,1,1,;", PlayerDataSerializer::serializeLevelInfo());
    EXPECT_EQ("ACH_Y:5;", PlayerDataSerializer::serializeAchievementInfo());
    EXPECT_EQ("thing:UV;", PlayerDataSerializer::serializeCollectibleInfo());
    std::string nothing;
    EXPECT_FALSE(PlayerDataSerializer::mergeRemoteInfo(nothing, nothing, nothing, nothing));
}

} // namespace
