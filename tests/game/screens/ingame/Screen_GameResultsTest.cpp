// The close of an attempt on the in-game screen: the win hands the scores to
// the results pop-up and writes the save database, a loss replays by itself,
// and the play counters reach the level's row in one piece.
#include "GameScreenFixture.h"

#include "engine/core/DatabaseManager.h"
#include "engine/graphics/CameraController.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace GameScreenTests {
namespace {

class Screen_GameResultsTest : public GameScreenFixture {
protected:
    // A basin of water under open air, with a goal portal, and its LevelInfo row.
    void writeWinLevel(std::string const& name, int parTime, std::string const& extraColumns = "",
                       std::string const& extraValues = "")
    {
        registerPortals();
        writeBasinLevel(name, portalXml(45, 5));
        if (parTime >= 0) {
            ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
                "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime" + extraColumns +
                ") VALUES (90, 'Test Win', " + Tavrin::DatabaseManager::quote("/" + name) + ", 'LP_TEST', 1, " +
                std::to_string(parTime) + extraValues + ")"));
        }
    }

    // Plays for `seconds` in frames of 0.1 s, lights the goal, and runs until the results come.
    static void playAndWin(Screen_Game& screen, int tenths)
    {
        frames(screen, tenths - 1, 0.1f);
        light(screen);
        screen.update(0.1f, true);
        for (int i = 0; i < 100 && !screen.isPaused(); ++i)
            screen.update(0.1f, true);
    }

    Varno::Screen_Popup* results()
    {
        settle();
        return dynamic_cast<Varno::Screen_Popup*>(ScreenManager::getScreenWithName(Varno::ST_POPUP));
    }

    std::string row(std::string const& columns, std::string const& filename)
    {
        std::vector<std::string> found =
            rows("SELECT " + columns + " FROM LevelInfo WHERE Filename = " + Tavrin::DatabaseManager::quote(filename));
        return found.empty() ? std::string("no row") : found[0];
    }
};

TEST_F(Screen_GameResultsTest, AWinWithoutATubeStillReachesTheResultsWithTheScores)
{
    writeWinLevel("win", 30);
    std::unique_ptr<Screen_Game> screen = open("/win.png");
    playAndWin(*screen, 127);
    ASSERT_TRUE(screen->isWon());
    ASSERT_TRUE(screen->isPaused());
    Varno::Screen_Popup* popup = results();
    ASSERT_NE(nullptr, popup);
    Tavrin::PropertyList const& list = screen->getResultsProperties();
    struct Key {
        char const* name;
        int value;
    };
    for (Key const& key : {Key{"ScoreTime", 360}, Key{"BonusTime", 17}, Key{"ScoreStars", 0}, Key{"ScoreOverflow", 0},
                           Key{"Stars", 0}, Key{"IsHighScore", 1}, Key{"IsBonus", 0}, Key{"IsSecret", 0},
                           Key{"VarnoHeadUp", 0}}) {
        SCOPED_TRACE(key.name);
        ASSERT_NE(nullptr, list.getValueForKey(key.name));
        EXPECT_EQ(key.value, list.getValueForKey(key.name)->asInt());
    }
    ASSERT_NE(nullptr, list.getValueForKey("LocationTag"));
    EXPECT_EQ(nullptr, list.getValueForKey("CollectibleID"));
    // The play of the load and the finish, 12 whole seconds, the best score.
    screen->exit();
    EXPECT_EQ("1|1|12|360|0", row("TimesPlayed, TimesFinished, PlayTime, BestScore, TimesRetried", "/win"));
}

TEST_F(Screen_GameResultsTest, ALevelWithoutARowHasNoParAndWritesNothing)
{
    writeWinLevel("norow", -1);
    TestSupport::LogCapture log;
    std::unique_ptr<Screen_Game> screen = open("/norow.png");
    playAndWin(*screen, 55);
    Varno::Screen_Popup* popup = results();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(0, screen->getParTime());
    EXPECT_EQ(0, screen->getResultsProperties()["ScoreTime"].asInt());
    EXPECT_EQ(-5, screen->getResultsProperties()["BonusTime"].asInt());
    EXPECT_EQ(0, screen->getResultsProperties()["IsHighScore"].asInt());
    EXPECT_TRUE(log.contains("no LevelInfo row for /norow.png"));
    EXPECT_EQ("no row", row("TimesPlayed", "/norow"));
}

TEST_F(Screen_GameResultsTest, StarsAndBestScoreOnlyRise)
{
    writeWinLevel("kept", 30, ", Stars, BestScore", ", 3, 9999");
    std::unique_ptr<Screen_Game> screen = open("/kept.png");
    playAndWin(*screen, 20);
    Varno::Screen_Popup* popup = results();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(0, screen->getResultsProperties()["IsHighScore"].asInt());
    EXPECT_EQ("3|9999|1", row("Stars, BestScore, TimesFinished", "/kept"));
}

TEST_F(Screen_GameResultsTest, AReplayAddsAPlayAndARetryToTheSameRow)
{
    writeWinLevel("replayed", 30);
    std::unique_ptr<Screen_Game> screen = open("/replayed.png");
    frames(*screen, 10, 0.1f);
    screen->replayLevel(true);
    frames(*screen, 10, 0.1f);
    EXPECT_TRUE(screen->finishedLoading());
    EXPECT_EQ("2|1|0", row("TimesPlayed, TimesRetried, TimesFinished", "/replayed"));
    screen->exit();
    EXPECT_EQ("2|1|0", row("TimesPlayed, TimesRetried, TimesFinished", "/replayed"));
}

TEST_F(Screen_GameResultsTest, APathWithAQuoteMatchesItsRow)
{
    writeWinLevel("it's", 30);
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
        "INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (91, 'Its', '/its', 'LP_TEST')"));
    std::unique_ptr<Screen_Game> screen = open("/it's.png");
    frames(*screen, 25, 0.1f);
    screen->exit();
    EXPECT_EQ("1|2", row("TimesPlayed, PlayTime", "/it's"));
    EXPECT_EQ("0", row("TimesPlayed", "/its"));
}

TEST_F(Screen_GameResultsTest, AFailedCounterWriteRollsBackAndKeepsTheCounters)
{
    writeWinLevel("locked", 30);
    std::unique_ptr<Screen_Game> screen = open("/locked.png");
    frames(*screen, 15, 0.1f);
    ASSERT_EQ("1|0|0", row("TimesPlayed, PlayTime, TimesRetried", "/locked"));
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
        "CREATE TRIGGER refuse BEFORE UPDATE OF TimesRetried ON LevelInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TestSupport::LogCapture log;
    // The replay's load writes a play, 1.5 s and a retry: the retry is refused, so none of them stays.
    screen->replayLevel(false);
    frames(*screen, 3, 0.1f);
    EXPECT_TRUE(log.contains("were not written; they are kept"));
    EXPECT_EQ("1|0|0", row("TimesPlayed, PlayTime, TimesRetried", "/locked"));
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DROP TRIGGER refuse"));
    // The kept play and retry go in with the next write (the new attempt starts its own play time).
    screen->exit();
    EXPECT_EQ("2|0|1", row("TimesPlayed, PlayTime, TimesRetried", "/locked"));
}

// A level refused on its way in (a picture cut short, an object file that is
// no Objects file) was never shown, so it adds no play; a whole one adds one.
TEST_F(Screen_GameResultsTest, ARefusedLevelCountsNoPlay)
{
    writeWinLevel("shown", 30);
    std::string const picture = TestSupport::readWholeFile(content.file("shown.png"));
    std::string const objects = TestSupport::readWholeFile(content.file("shown.xml"));
    struct Case {
        char const* name;
        std::string png;
        std::string xml;
        char const* played;
    };
    int id = 80;
    for (Case const& c : {Case{"cut", picture.substr(0, picture.size() / 2), objects, "0"},
                          Case{"broken", picture, "<Objects><Object Type=", "0"}, Case{"whole", picture, objects, "1"}}) {
        SCOPED_TRACE(c.name);
        ++id;
        std::string const name = std::string("refused_") + c.name;
        content.write(name + ".png", c.png);
        content.write(name + ".xml", c.xml);
        ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime) VALUES (" + std::to_string(id) + ", " +
            Tavrin::DatabaseManager::quote(name) + ", " +
            Tavrin::DatabaseManager::quote("/" + name) + ", 'LP_TEST', 1, 30)"));
        std::unique_ptr<Screen_Game> screen = open("/" + name + ".png");
        frames(*screen, 5, 0.1f);
        screen->exit();
        EXPECT_EQ(c.played, row("TimesPlayed", "/" + name));
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_GameResultsTest, ALossReplaysByItselfAfterItsDuration)
{
    // A goal and no water: nothing can arrive, the level is lost at once. No
    // voice lines, so only the 1.5 s and the fail animation hold the replay.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    registerPortals();
    writeOpenLevel("dry", 90, 30, "<Objects>" + portalXml(45, 5) + "</Objects>");
    std::unique_ptr<Screen_Game> screen = open("/dry.png");
    frames(*screen, 2, 0.1f);
    ASSERT_TRUE(screen->isLost());
    frames(*screen, 13, 0.1f);
    EXPECT_EQ(1, screen->getFinalLoadSteps());
    EXPECT_FALSE(screen->hasOwnTransition());
    // Then it comes as soon as the hero's fail animation is over.
    for (int i = 0; i < 100 && !screen->hasOwnTransition(); ++i)
        frames(*screen, 1, 0.1f);
    EXPECT_TRUE(screen->hasOwnTransition());
    frames(*screen, 10, 0.1f);
    EXPECT_EQ(2, screen->getFinalLoadSteps());
}

TEST_F(Screen_GameResultsTest, WinningThePacksFirstLevelUnlocksTheNext)
{
    registerPortals();
    Screen_Game* screen = play("/Varno/Levels/LP_ONE/first_drops");
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("/Varno/Levels/LP_ONE/first_drops.png", screen->getLevelPath());
    EXPECT_EQ("0", row("Unlocked", "/Varno/Levels/LP_ONE/down_the_chute"));
    for (int i = 0; i < 200 && screen->getCameraController()->isAnimating(); ++i)
        screen->update(0.1f, true);
    playAndWin(*screen, 10);
    ASSERT_TRUE(screen->isPaused());
    EXPECT_EQ("1", row("Unlocked", "/Varno/Levels/LP_ONE/down_the_chute"));
    EXPECT_EQ("1", row("TimesFinished", "/Varno/Levels/LP_ONE/first_drops"));
}

TEST_F(Screen_GameResultsTest, NextLevelTakesThePacksNextRowByIdAndWithoutOneGoesToTheWorldSelect)
{
    Screen_Game* screen = play("/Varno/Levels/LP_ONE/first_drops");
    ASSERT_NE(nullptr, screen);
    screen->nextLevel(false, false);
    EXPECT_EQ("/Varno/Levels/LP_ONE/down_the_chute.png", screen->getLevelPath());
    EXPECT_EQ(1, GameSettings::currentLevelIndex);
    EXPECT_EQ("LEVEL_DOWN_THE_CHUTE", GameSettings::currentLevelName);
    // A second request during the fade is ignored.
    screen->nextLevel(false, false);
    EXPECT_EQ(1, GameSettings::currentLevelIndex);
    frames(*screen, 10, 0.1f);
    EXPECT_TRUE(screen->finishedLoading());

    // A position past the pack's rows that is not its last: nothing follows.
    GameSettings::currentLevelIndex = 5;
    screen->nextLevel(false, false);
    EXPECT_EQ("/Varno/Levels/LP_ONE/down_the_chute.png", screen->getLevelPath());
    EXPECT_FALSE(ScreenManager::mPrepList.empty());
    settle();
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(unsigned(Varno::ST_WORLD_SELECT), ScreenManager::peekTop()->getName());
}

} // namespace
} // namespace GameScreenTests
