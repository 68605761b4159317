// The achievements grid: ids and rows of the generated widgets, what counts as
// earned, the new badge and the press that clears it, the dialogue each press
// opens, the YES that plays the level three updates later, the platform's
// own view, and ids that need quoting.
#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "tests/game/screens/progression/ListScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ListTests;
using Varno::ST_ACHIEVEMENTS;
using Varno::ST_DIALOGUE;
using Varno::ST_GAME;

// Replaces the shipped achievements with a few made for the test, opens the grid over them, and
// checks its widgets, the screens it pushes and the HasViewed column. setAchievements() has to
// come before open().
class Screen_AchievementsTest : public ListScreenFixture {
protected:
    struct Row {
        std::string id;
        float percent;
        std::string levelFile;
        int hasViewed;
    };

    // The order of the rows is the order in the grid, since SortingGroup counts up from 1. The
    // texts and the picture are the same for all, so tests tell achievements apart by position and
    // by earned state.
    void setAchievements(std::vector<Row> const& rows)
    {
        std::vector<std::string> statements = {"DELETE FROM Achievements"};
        int order = 0;
        for (Row const& row : rows) {
            // quote() supplies the surrounding quotes itself, so none are added in the statement.
            // levelFile is pasted in as it is and must not contain a quote.
            std::string const quoted = Tavrin::DatabaseManager::quote(row.id);
            statements.push_back("INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, Image, "
                                 "PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES (" +
                                 quoted + ", 'ACH_FIRST_TRICKLE_PRE', 'ACH_FIRST_TRICKLE_EARNED', 'first_trickle.png', " +
                                 std::to_string(row.percent) + ", " + std::to_string(++order) + ", '" + row.levelFile +
                                 "', " + std::to_string(row.hasViewed) + ")");
        }
        sql(statements);
        // The manager still holds the achievements it loaded before the table was rewritten.
        reloadAchievements();
    }

    Screen_Achievements* open() { return openList<Screen_Achievements>(ST_ACHIEVEMENTS); }

    // The bare file name of a button's picture, or a marker when the widget is null, not a push
    // button or has no texture.
    static std::string textureOf(Tavrin::Widget* widget)
    {
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
        if (button == nullptr || button->getNormalTexture().isNull())
            return "(none)";
        std::string const& name = button->getNormalTexture()->getFileName();
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // returned.
        return name.substr(name.find_last_of('/') + 1);
    }

    // Sends the answer as a broadcast, the way a dialogue's YES reaches its receivers. The id says
    // which dialogue was answered.
    static void yes(int id)
    {
        Tavrin::Message answer(Tavrin::MessageCategory(16), Screen_Achievements::AM_DIALOGUE_YES);
        answer.mProperties.setValueForKey("ID", Tavrin::Property(id));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(answer);
    }

    // The level's file without an extension, as LevelInfo stores it in Filename.
    std::string const level = "/Varno/Levels/LP_TWO/floodgate";
};

TEST_F(Screen_AchievementsTest, SevenAchievementsMakeRowsOfThreeThreeAndOne)
{
    std::vector<Row> rows;
    for (int n = 0; n < 7; ++n)
        rows.push_back({"ACH_" + std::to_string(n), 0.0f, "", 1});
    setAchievements(rows);
    // Two packs with IDs from 0 title rows 0 and 1.
    sql({"DELETE FROM LevelPackInfo WHERE ID IN (3, 4)"});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->tabCount());
    // An id is a series plus the achievement's place counted from 1. The columns are 2000, 3000
    // and 4000, so the fifth achievement, in the middle of the second row, is 3005. Row titles are
    // 1000 plus the row's first place: 1001, 1004, 1007. The 1500 series follows the same places
    // but starts with the second row, so 1501 is absent.
    for (int id : {2001, 3002, 4003, 2004, 3005, 4006, 2007, 1001, 1004, 1007, 1504, 1507})
        EXPECT_NE(nullptr, list->widget(id)) << id;
    // The last row holds one achievement, so 3007 and 4007 are missing too, and there is no eighth
    // place for 2008.
    for (int id : {1501, 1002, 3007, 4007, 2008})
        EXPECT_EQ(nullptr, list->widget(id)) << id;
    // Rows past the packs with IDs from 0 are titled so.
    EXPECT_EQ("BAD INDEX!", dynamic_cast<Tavrin::Widget_Label*>(list->widget(1007))->getText());
    EXPECT_EQ(Varno::GameSettings::getChapterTitle(0), dynamic_cast<Tavrin::Widget_Label*>(list->widget(1001))->getText());
    // The record keeps the achievement's place in the list.
    ASSERT_NE(nullptr, list->buttonInfo(3005));
    // Counted from 0 here, while the widget id counts from 1: 3005 is the fifth, so its place is
    // 4.
    EXPECT_EQ(4, list->buttonInfo(3005)->id);
}

TEST_F(Screen_AchievementsTest, AHundredPercentIsEarnedAndJustBelowIsNot)
{
    // Neither has been viewed, so the badge, 6000 plus the place, depends on being earned alone:
    // 6001 exists and 6002 does not. The level file on the second gives its dialogue something to
    // offer.
    setAchievements({{"ACH_EARNED", 100.0f, "", 0}, {"ACH_ALMOST", 99.99f, level, 0}});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->buttonInfo(2001));
    ASSERT_NE(nullptr, list->buttonInfo(3002));
    EXPECT_TRUE(list->buttonInfo(2001)->unlocked);
    EXPECT_EQ("first_trickle.png", textureOf(list->widget(2001)));
    EXPECT_EQ("ACH_FIRST_TRICKLE_EARNED", list->buttonInfo(2001)->description);
    EXPECT_NE(nullptr, list->widget(6001));
    EXPECT_FALSE(list->buttonInfo(3002)->unlocked);
    EXPECT_EQ("ach_unearned.png", textureOf(list->widget(3002)));
    EXPECT_EQ("ACH_FIRST_TRICKLE_PRE", list->buttonInfo(3002)->description);
    EXPECT_EQ(nullptr, list->widget(6002));

    press(list, 2001);
    press(list, 3002);
    std::vector<Pushed> const dialogues = pushedOf(ST_DIALOGUE);
    ASSERT_EQ(2u, dialogues.size());
    EXPECT_EQ("0", text(dialogues[0].parameters, "DialogueType"));
    // The dialogue's path is not the manager's image prefix plus the name: the Achievements folder
    // is not in it.
    EXPECT_EQ("/Varno/Textures/first_trickle.png", text(dialogues[0].parameters, "Image"));
    // An unearned achievement with a level gets the other dialogue type, with a YES button to play
    // it and no picture.
    EXPECT_EQ("1", text(dialogues[1].parameters, "DialogueType"));
    EXPECT_EQ("Try now", text(dialogues[1].parameters, "YesText"));
    EXPECT_EQ("(absent)", text(dialogues[1].parameters, "Image"));
    EXPECT_EQ("19", text(dialogues[1].parameters, "ID"));
}

TEST_F(Screen_AchievementsTest, TheFirstPressOfANewOneClearsItsBadgeForGood)
{
    setAchievements({{"ACH_NEW", 100.0f, "", 0}});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->widget(6001));
    EXPECT_TRUE(list->widget(6001)->isVisible());
    press(list, 2001);
    EXPECT_FALSE(list->widget(6001)->isVisible());
    // Four more updates, to show that stepping the screen does not bring the badge back.
    run(0.25f);
    EXPECT_FALSE(list->widget(6001)->isVisible());
    EXPECT_EQ("1", cell("SELECT HasViewed FROM Achievements WHERE ID = 'ACH_NEW'"));
    // The zero-second update lets the deletion go through before a new list is opened. After this
    // the old list pointer must not be used.
    ScreenManager::deleteAllScreens();
    ScreenManager::update(0.0f);
    Screen_Achievements* again = open();
    ASSERT_NE(nullptr, again);
    // The second list does not build the badge at all, where the first one merely hid it.
    EXPECT_EQ(nullptr, again->widget(6001));
}

TEST_F(Screen_AchievementsTest, YesPlaysTheLevelOnTheThirdUpdate)
{
    setAchievements({{"ACH_LEVEL", 0.0f, level, 1}});
    // The level is unlocked in the table before the list is asked to play it.
    sql({"UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '" + level + "'"});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    press(list, 2001);
    // Drops the dialogue pushed by the press, so that a dialogue found at the end could come only
    // from the press made during the countdown.
    pushes().clear();
    yes(Screen_Achievements::PLAY_DIALOGUE_ID);
    EXPECT_EQ(3, list->playLevelCountdown());
    // Presses wait meanwhile.
    list->handleEvent(2001, Tavrin::Widget::WidgetActionRet(), list->widget(2001));
    // The count goes 3, 2, 1 over these two updates with no game pushed yet; the third brings it
    // to 0.
    ScreenManager::update(STEP);
    ScreenManager::update(STEP);
    EXPECT_EQ(1, list->playLevelCountdown());
    EXPECT_TRUE(pushedOf(ST_GAME).empty());
    ScreenManager::update(STEP);
    EXPECT_EQ(0, list->playLevelCountdown());
    // Playing the level replaces the stack, the list with it.
    run(2.0f);
    // From here the test reads the recorded pushes and not the list, which has left the stack. No
    // dialogue among them means the press during the countdown was ignored.
    EXPECT_TRUE(pushedOf(ST_DIALOGUE).empty());
    std::vector<Pushed> const games = pushedOf(ST_GAME);
    ASSERT_EQ(1u, games.size());
    // The game is given the level's file with .png added, not the bare name kept in LevelFile.
    EXPECT_EQ(level + ".png", text(games[0].parameters, "Level"));
}

TEST_F(Screen_AchievementsTest, OtherAnswersAreLeftToOtherReceivers)
{
    setAchievements({{"ACH_LEVEL", 0.0f, level, 1}});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    // Before any press there is nothing to play.
    yes(Screen_Achievements::PLAY_DIALOGUE_ID);
    EXPECT_EQ(0, list->playLevelCountdown());
    press(list, 2001);
    // A level is ready to play by now, so it is the foreign id alone that keeps the countdown at
    // 0.
    yes(7);
    EXPECT_EQ(0, list->playLevelCountdown());
    Tavrin::Message answer(Tavrin::MessageCategory(16), Screen_Achievements::AM_DIALOGUE_YES);
    // An answer without an ID is not taken either: false leaves the message to other receivers.
    EXPECT_FALSE(list->messageRx(answer));
}

TEST_F(Screen_AchievementsTest, ThePlatformsViewButtonShowsOnlyWhenThePlatformHasOne)
{
    setAchievements({{"ACH_ONE", 0.0f, "", 1}});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    Tavrin::Widget* view = list->widget(Screen_Achievements::AW_PLATFORM_VIEW);
    ASSERT_NE(nullptr, view);
    // No first, then yes, so the same button is seen hidden and then shown. The reply counts as
    // handled in both cases.
    for (int has : {0, 1}) {
        Tavrin::Message reply(Tavrin::MessageCategory(16), Screen_Achievements::AM_PLATFORM_VIEW_REPLY);
        reply.mProperties.setValueForKey("hasAchievementsUI", Tavrin::Property(has));
        EXPECT_TRUE(list->messageRx(reply));
        EXPECT_EQ(has == 1, view->isVisible()) << has;
    }
}

TEST_F(Screen_AchievementsTest, IdsWithQuotesAreLookedUpAndWrittenIntact)
{
    // The id has to survive three steps: the insert, the lookup when the badge is pressed and the
    // write of HasViewed. A lost or doubled quote in the write would leave the row at 0.
    setAchievements({{"ACH_O'NEIL", 100.0f, "", 0}});
    Screen_Achievements* list = open();
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->widget(6001));
    press(list, 2001);
    EXPECT_EQ("1", cell("SELECT HasViewed FROM Achievements WHERE ID = 'ACH_O''NEIL'"));
}

} // namespace
