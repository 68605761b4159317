// The achievements the in-game screen checks after a won level, each against
// the save database as the win left it: the pack's, the quick finish, the
// files found, persistence (also across a loss) and the bonus levels, with
// quotes in the names; and the collections of nothing, which are never reported.
#include "GameScreenFixture.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"

#include <gtest/gtest.h>

namespace GameScreenTests {
namespace {

// Runs the in-game screen's two achievement checks against a save database put into a chosen
// state, and reads back which achievements were stored as complete. Each case opens its own seeded
// save, alters it with SQL, loads the achievements, opens a small level, names the won level in
// the GameSettings statics and then calls both checks. That order matters, because the save has to
// hold the case's progress before the checks run. The database connection, the achievement manager
// and GameSettings are shared by the cases, so each case sets them anew.
class Screen_GameAchievementsTest : public GameScreenFixture {
protected:
    // A save made afresh from the seed: no bonus level open yet, a pack the
    // database has no level of, whose achievements exist, and the quick finish
    // and the ten finds, which the seed leaves out since no shipped level or
    // count of finds can meet them.
    ::testing::AssertionResult freshSave(int number)
    {
        // The number goes into the file name, so it must differ from call to call; otherwise a
        // case would meet the progress of an earlier one.
        dbPath = dir.file("save" + std::to_string(number) + ".db");
        ::testing::AssertionResult opened = TestSupport::openSeededSave(dbPath, VARNO_SEED_SQL);
        // Passes the failed result on as it is, so the caller's assertion prints the reason the
        // save did not open.
        if (!opened)
            return opened;
        // reported() reads the Achievements table, so an achievement without a row there could
        // never show up. The added rows make the negative cases count: the empty pack's
        // achievements exist and still must not be reported. The first statement that fails is
        // named in the result.
        for (std::string const& sql :
             {std::string("UPDATE LevelInfo SET Unlocked = 0 WHERE PackName = 'LP_BONUS'"),
              std::string("INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, FacebookDescription, "
                          "Image) VALUES ('ACH_LP_EMPTY', '', '', '', ''), ('ACH_TRIGNOME_LP_EMPTY', '', '', '', ''), "
                          "('ACH_QUICK_FINISH', '', '', '', ''), ('ACH_TEN_FILES', '', '', '', '')")})
            if (!Tavrin::DatabaseManager::queryDatabase(sql))
                return ::testing::AssertionFailure() << sql;
        return ::testing::AssertionSuccess();
    }

    // The ids stored as complete, in id order.
    std::vector<std::string> reported() { return rows("SELECT ID FROM Achievements WHERE PercentComplete = 100 ORDER BY ID"); }

    // Presses the retry button the given number of times by calling the handler directly, and lets
    // the screen settle after each press. With 0 it does nothing.
    static void pressRetry(Screen_Game& screen, int times)
    {
        Tavrin::Widget::WidgetActionRet press;
        press.boolValue = true;
        for (int i = 0; i < times; ++i) {
            screen.handleEvent(Screen_Game::WI_RETRY, press, screen.getWidgetManager()->getWidget(Screen_Game::WI_RETRY));
            // Waits until the restart's transition is over and the level is loaded, so the next
            // press meets a screen that is ready. The limit of 20 steps of 0.1 s, 2 s in all,
            // keeps a screen that never settles from hanging the test; the callers compare the
            // press count afterwards.
            for (int k = 0; k < 20 && (screen.hasOwnTransition() || !screen.finishedLoading()); ++k)
                screen.update(0.1f, true);
        }
    }
};

TEST_F(Screen_GameAchievementsTest, EachCheckReportsWhatTheSavedProgressHolds)
{
    struct Case {
        char const* label;
        // Run on the fresh save before the achievements are loaded. For the ten files, eight rows
        // join the seed's four to make twelve, and unlocking all but ids 1 and 2 leaves ten. The
        // file counts are matched exactly: four of four earn ACH_ALL_FILES but not ACH_FIRST_FILE,
        // while a single file that is also the only one earns both.
        std::vector<std::string> sql;
        // The achievement ids are made from this name: LP_ONE gives ACH_LP_ONE when every level is
        // finished and ACH_TRIGNOME_LP_ONE when every level has three stars. The two are judged
        // apart, so three stars everywhere with one level finished earns only the second. A quote
        // is doubled inside the SQL but stands single here and in the expected ids.
        std::string pack;
        int packIndex;
        // The quick finish belongs to one place only: pack index 3 with level index 18 earns it,
        // while index 17 does not, even at 10 s.
        int levelIndex;
        std::string levelName;
        // The quick finish includes its limit: 25.0 s earns it and 25.01 s does not.
        float playTime;
        // Seven presses earn ACH_PERSISTENCE and six do not. A loss clears the count, so six
        // presses, a loss and two more leave 2 and earn nothing, although eight were made. Seven
        // plays stored in the save earn it whatever the count is.
        int retries;
        // In id order, as reported() sorts them, since the two vectors are compared element by
        // element.
        std::vector<std::string> expected;
        // At or above 0: the level is lost after the retries, then retried this often before the win.
        int retriesAfterALoss = -1;
    };
    std::vector<Case> const cases = {
        {"nothing yet", {}, "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {}},
        {"a pack finished, short of stars",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 2 WHERE PackName = 'LP_ONE'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_LP_ONE"}},
        {"a pack finished with every star",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_ONE'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_LP_ONE", "ACH_TRIGNOME_LP_ONE"}},
        {"the stars without every level",
         {"UPDATE LevelInfo SET Stars = 3 WHERE PackName = 'LP_ONE'",
          "UPDATE LevelInfo SET TimesFinished = 1 WHERE Name = 'LEVEL_FIRST_DROPS'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_TRIGNOME_LP_ONE"}},
        {"a pack without levels", {}, "LP_EMPTY", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {}},
        {"quick finish at 25.0 s", {}, "LP_TWO", 3, 18, "LEVEL_STEAM_RISING", 25.0f, 0, {"ACH_QUICK_FINISH"}},
        {"quick finish at 25.01 s", {}, "LP_TWO", 3, 18, "LEVEL_STEAM_RISING", 25.01f, 0, {}},
        {"quick time on another level", {}, "LP_TWO", 3, 17, "LEVEL_STEAM_RISING", 10.0f, 0, {}},
        {"six retries", {}, "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 6, {}},
        {"seven retries", {}, "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 7, {"ACH_PERSISTENCE"}},
        {"six retries, a loss, two retries", {}, "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 6, {}, 2},
        {"six retries, a loss, two retries, played seven times",
         {"UPDATE LevelInfo SET TimesPlayed = 7 WHERE Name = 'LEVEL_DOWN_THE_CHUTE'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 6, {"ACH_PERSISTENCE"}, 2},
        {"played seven times, a quote in the level's name",
         {"UPDATE LevelInfo SET Name = 'LEVEL_IT''S_DRY', TimesPlayed = 7 WHERE Name = 'LEVEL_STEAM_RISING'"},
         "LP_TWO", 1, 0, "LEVEL_IT'S_DRY", 40.0f, 0, {"ACH_PERSISTENCE"}},
        {"a pack finished, a quote in the pack's name",
         {"UPDATE LevelInfo SET PackName = 'LP_IT''S', TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_ONE'",
          "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, FacebookDescription, Image) "
          "VALUES ('ACH_LP_IT''S', '', '', '', ''), ('ACH_TRIGNOME_LP_IT''S', '', '', '', '')"},
         "LP_IT'S", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_LP_IT'S", "ACH_TRIGNOME_LP_IT'S"}},
        {"played seven times",
         {"UPDATE LevelInfo SET TimesPlayed = 7 WHERE Name = 'LEVEL_STEAM_RISING'"},
         "LP_TWO", 1, 0, "LEVEL_STEAM_RISING", 40.0f, 0, {"ACH_PERSISTENCE"}},
        {"the first file", {"UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = 'pebble'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_FIRST_FILE"}},
        {"every file", {"UPDATE CollectibleInfo SET Unlocked = 1"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_ALL_FILES"}},
        {"the only file of the game",
         {"DELETE FROM CollectibleInfo WHERE BaseName != 'pebble'", "UPDATE CollectibleInfo SET Unlocked = 1"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_ALL_FILES", "ACH_FIRST_FILE"}},
        {"ten files of twelve",
         {"INSERT INTO CollectibleInfo (ID, Type, BaseName) VALUES (20, 2, 'a'), (21, 2, 'b'), (22, 2, 'c'), "
          "(23, 2, 'd'), (24, 2, 'e'), (25, 2, 'f'), (26, 2, 'g'), (27, 2, 'h')",
          "UPDATE CollectibleInfo SET Unlocked = 1 WHERE ID != 1 AND ID != 2"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_TEN_FILES"}},
        {"a game without files", {"DELETE FROM CollectibleInfo"}, "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {}},
        {"a bonus level open", {"UPDATE LevelInfo SET Unlocked = 1 WHERE PackName = 'LP_BONUS'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_ONE_BONUS"}},
        {"every bonus level finished",
         {"UPDATE LevelInfo SET Unlocked = 1, TimesFinished = 2 WHERE PackName = 'LP_BONUS'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {"ACH_ALL_BONUSES", "ACH_ONE_BONUS"}},
        {"a game without bonus levels", {"DELETE FROM LevelInfo WHERE PackName = 'LP_BONUS'"},
         "LP_ONE", 0, 1, "LEVEL_DOWN_THE_CHUTE", 40.0f, 0, {}},
    };
    // One level file serves all the cases; which level counts as won is set later through
    // GameSettings.
    writeOpenLevel("checked", 90, 30);
    int number = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(freshSave(++number));
        for (std::string const& sql : c.sql)
            ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(sql)) << sql;
        // Loaded after the case's own statements, because one of them adds rows to the
        // Achievements table.
        Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        std::unique_ptr<Screen_Game> screen = open("/checked.png", c.levelIndex);
        pressRetry(*screen, c.retries);
        // Makes sure that every press was counted before the checks rely on the number.
        EXPECT_EQ(c.retries, screen->getRetryPresses());
        if (c.retriesAfterALoss >= 0) {
            // Lost after the first presses and before the next ones, so only those made since the
            // loss remain for the checks.
            screen->_gameLost();
            EXPECT_EQ(0, screen->getRetryPresses()) << "a loss starts the count again";
            pressRetry(*screen, c.retriesAfterALoss);
            EXPECT_EQ(c.retriesAfterALoss, screen->getRetryPresses());
        }
        // The checks take no level as an argument, so the row's pack, positions and name are
        // handed over in these statics, right before the calls.
        GameSettings::currentLevelPackName = c.pack;
        GameSettings::currentLevelPackIndex = c.packIndex;
        GameSettings::currentLevelIndex = c.levelIndex;
        GameSettings::currentLevelName = c.levelName;
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        screen->_checkProgressAchievements();
        screen->_checkOneTimeAchievements(c.playTime);
        // Read after both checks, so the list covers them together, and an achievement too many
        // fails as surely as a missing one.
        EXPECT_EQ(c.expected, reported());
        // The checks leave the press count at 0 even when they reported nothing, as in the row
        // with six retries, so presses do not carry over to the next win.
        EXPECT_EQ(0, screen->getRetryPresses());
    }
}

} // namespace
} // namespace GameScreenTests

namespace GameScreenTests {
namespace {

// The shipped seed save as a player's wins leave it, checked with the level's
// own pack and level positions as the game looks them up from its file: what
// the packs' and the bonus garden's wins, the finds, the garden opened by the
// row of finds and the replays earn.
TEST_F(Screen_GameAchievementsTest, TheShippedLevelsWinsFindsAndReplaysEarnTheirAchievements)
{
    struct Case {
        char const* label;
        std::vector<std::string> sql;
        // The level's path without an extension, from which the pack, the name and both positions
        // are looked up, so a row cannot state positions that disagree with the shipped data.
        std::string levelFile;
        std::vector<std::string> expected;
    };
    // Every level of a pack has to be finished: with valve_puzzle at 0 the second pack earns
    // nothing, however many stars the others have. The last row finds its level by file name, so
    // the seven plays land on the level that is looked up.
    std::vector<Case> const cases = {
        // The bonus garden opens with the first pack's row of finds, not
        // before: a first win earns nothing.
        {"the first win, no bonus level open yet", {}, "/Varno/Levels/LP_ONE/first_drops", {}},
        {"the row of finds has opened the bonus garden",
         {"UPDATE LevelInfo SET Unlocked = 1 WHERE PackName = 'LP_BONUS'"}, "/Varno/Levels/LP_ONE/first_drops",
         {"ACH_ONE_BONUS"}},
        {"every level of the third pack won",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 2 WHERE PackName = 'LP_THREE'"},
         "/Varno/Levels/LP_THREE/cold_snap", {"ACH_LP_THREE"}},
        {"every level of the third pack won with three stars",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_THREE'"},
         "/Varno/Levels/LP_THREE/cold_snap", {"ACH_LP_THREE", "ACH_TRIGNOME_LP_THREE"}},
        // float_up is won by its balloon and has no star seeds: it stores no
        // stars, so the second pack's every-star achievement stays out of reach.
        {"every level of the second pack won, float_up without stars",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_TWO'",
          "UPDATE LevelInfo SET Stars = 0 WHERE Name = 'LEVEL_FLOAT_UP'"},
         "/Varno/Levels/LP_TWO/condenser", {"ACH_LP_TWO"}},
        {"the second pack won but for valve_puzzle",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_TWO'",
          "UPDATE LevelInfo SET Stars = 0 WHERE Name = 'LEVEL_FLOAT_UP'",
          "UPDATE LevelInfo SET TimesFinished = 0, Stars = 0 WHERE Name = 'LEVEL_VALVE_PUZZLE'"},
         "/Varno/Levels/LP_TWO/float_up", {}},
        {"the bonus garden won", {"UPDATE LevelInfo SET Unlocked = 1, TimesFinished = 1 WHERE PackName = 'LP_BONUS'"},
         "/Varno/Levels/LP_BONUS/ooze_garden", {"ACH_ALL_BONUSES", "ACH_ONE_BONUS"}},
        {"the first pack won with three stars",
         {"UPDATE LevelInfo SET TimesFinished = 1, Stars = 3 WHERE PackName = 'LP_ONE'"},
         "/Varno/Levels/LP_ONE/two_spouts", {"ACH_LP_ONE", "ACH_TRIGNOME_LP_ONE"}},
        {"the pebble found in the chute", {"UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = 'pebble'"},
         "/Varno/Levels/LP_ONE/down_the_chute", {"ACH_FIRST_FILE"}},
        // The pebble, first_drops' shell, the lantern and valve_puzzle's gear.
        {"every collectible found", {"UPDATE CollectibleInfo SET Unlocked = 1"}, "/Varno/Levels/LP_TWO/valve_puzzle",
         {"ACH_ALL_FILES"}},
        {"a level played for the seventh time",
         {"UPDATE LevelInfo SET TimesPlayed = 7 WHERE Filename = '/Varno/Levels/LP_THREE/ooze_drum'"},
         "/Varno/Levels/LP_THREE/ooze_drum", {"ACH_PERSISTENCE"}},
    };
    writeOpenLevel("checked", 90, 30);
    // Counts on from 100, so the files are shipped101.db, shipped102.db and so on, apart from the
    // other test's save files.
    int number = 100;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        dbPath = dir.file("shipped" + std::to_string(++number) + ".db");
        // Opens the seed directly and not through freshSave(), so the bonus garden's lock and the
        // list of achievements are the shipped ones. The first row depends on that: it changes
        // nothing and must earn nothing.
        ASSERT_TRUE(TestSupport::openSeededSave(dbPath, VARNO_SEED_SQL));
        for (std::string const& sql : c.sql)
            ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(sql)) << sql;
        Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        // The small level again, at index 0; the shipped level is only looked up and never played
        // here.
        std::unique_ptr<Screen_Game> screen = open("/checked.png", 0);
        std::string pack, share, name;
        // The positions start at -1, which is no valid index, so a lookup that sets nothing does
        // not pass for the first pack or level.
        int packIndex = -1, levelIndex = -1, storyline = 0;
        bool bonus = false, secret = false, unlocked = false;
        GameSettings::packAndLevelInfoFromLevelFilename(c.levelFile, pack, packIndex, share, name, levelIndex, storyline,
                                                        bonus, secret, unlocked);
        // The pack, the name and the positions come from the lookup, while the storyline is set to
        // the constant, as in the other test.
        GameSettings::currentLevelPackName = pack;
        GameSettings::currentLevelPackIndex = packIndex;
        GameSettings::currentLevelIndex = levelIndex;
        GameSettings::currentLevelName = name;
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        screen->_checkProgressAchievements();
        // 40 s is well over the 25 s limit of the quick finish, and no retry was pressed, so what
        // is earned comes from the save alone.
        screen->_checkOneTimeAchievements(40.0f);
        EXPECT_EQ(c.expected, reported());
    }
}

} // namespace
} // namespace GameScreenTests
