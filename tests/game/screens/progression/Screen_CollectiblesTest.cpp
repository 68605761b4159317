// The collectibles gallery: tabs from the data, rows of three with their
// titles, separators and row buttons, the new badge and the tab marker, the
// press that marks a collectible viewed, the bonus rows' looks and unlocks,
// and level files that need quoting.
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "tests/game/screens/progression/ListScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ListTests;
using Varno::ST_COLLECTIBLES;
using Varno::ST_DIALOGUE;

// Each test writes CollectibleInfo first and opens the gallery after, because the screen reads the
// table while it is built. To see changed rows a test has to delete the screen and open another.
class Screen_CollectiblesTest : public ListScreenFixture {
protected:
    // Three collectibles per row of type 0 (IDs 1-3 bonus row, 4-6), then IDs 7-8 of type 1.
    void setCollectibles(std::vector<std::string> const& values)
    {
        // The table is emptied first, so the given rows are all there is and a test may use the
        // same IDs again. An empty list of rows leaves an empty table, which the tab count test
        // uses.
        std::vector<std::string> statements = {"DELETE FROM CollectibleInfo"};
        // Each string is one whole SQL tuple in the column order below, with its own quotes.
        for (std::string const& row : values)
            statements.push_back("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, IconTexture, "
                                 "FullTexture, BaseName, LevelFile) VALUES " + row);
        sql(statements);
    }

    // The tab to start on travels as a screen parameter. Callers check the result for null before
    // they use it.
    Screen_Collectibles* open(int tab = 0)
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("CurrentTabValue", Tavrin::Property(tab));
        return openList<Screen_Collectibles>(ST_COLLECTIBLES, parameters);
    }

    // A missing widget, one that is not a button and a button without a picture all give "(none)",
    // so a wrong ID fails the comparison and does not crash.
    static std::string textureOf(Tavrin::Widget* widget)
    {
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
        if (button == nullptr || button->getNormalTexture().isNull())
            return "(none)";
        std::string const& name = button->getNormalTexture()->getFileName();
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
        // comes back. "/Varno/Textures/pebble_icon.png" becomes "pebble_icon.png".
        return name.substr(name.find_last_of('/') + 1);
    }

    // The text for a missing button differs from the empty caption that a locked bonus row really
    // has.
    static std::string caption(Tavrin::Widget* widget)
    {
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
        return button != nullptr ? button->getText() : std::string("(no button)");
    }

    // Serves as the LevelFile of a row and as the Filename looked up in LevelInfo, so both must
    // match to the letter. It holds no apostrophe and can go into SQL text as it is.
    std::string const bonus = "/Varno/Levels/LP_TWO/float_up";
};

// Widget IDs are a family plus the collectible's ID plus one: ID 1 in the first column is 2002, ID
// 2 in the second 3003, ID 3 in the third 4004. A row's title follows its first collectible, so
// the row that begins with ID 4 has title 1005.
TEST_F(Screen_CollectiblesTest, RowsOfThreeGetTitlesSeparatorsAndOneRowButtonEach)
{
    setCollectibles({"(1, 1, 1, 0, 'pebble_icon.png', 'pebble_full.png', 'a', '')",
                     "(2, 1, 1, 0, 'pebble_icon.png', 'pebble_full.png', 'b', '')",
                     "(3, 0, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'c', '')",
                     "(4, 0, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'd', '')",
                     "(5, 1, 1, 1, 'gear_icon.png', 'gear_full.png', 'e', '')",
                     "(6, 0, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'f', '')",
                     "(7, 0, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'g', '')"});
    Screen_Collectibles* list = open();
    ASSERT_NE(nullptr, list);
    // ID 5 is the one record of type 1 and is enough for a second tab.
    EXPECT_EQ(2, list->tabCount());
    // Type 0: 1, 2, 3 in row 0; 4, 6, 7 in row 1. Type 1: 5. Row buttons count every record read before.
    for (int id : {2002, 3003, 4004, 2005, 3007, 4008, 2006, 1002, 1005, 1006, 1505, 5003, 5007})
        EXPECT_NE(nullptr, list->widget(id)) << id;
    // 1502 and 1506 would be separators above the first row of each tab. Only the row that begins
    // with ID 4 has one, 1505, because a row stands above it in the same tab.
    for (int id : {1502, 1503, 1506, 5004, 5008})
        EXPECT_EQ(nullptr, list->widget(id)) << id;
    // The rows stand one pitch apart, titled by chapter.
    float const pitch = list->widget(2005)->getLocalPosition().y - list->widget(2002)->getLocalPosition().y;
    EXPECT_GT(pitch, 0.0f);
    // The row button shares the height of the pictures in its row.
    EXPECT_FLOAT_EQ(list->widget(5003)->getLocalPosition().y, list->widget(2002)->getLocalPosition().y);
    // Chapters count from 0 here, so the second row takes title 1.
    EXPECT_EQ(Varno::GameSettings::getChapterTitle(1), dynamic_cast<Tavrin::Widget_Label*>(list->widget(1005))->getText());
    // The info is checked once before it is read through the pointer.
    ASSERT_NE(nullptr, list->buttonInfo(5003));
    // A row button stands for no single collectible, so its record holds -1 where theirs hold an
    // ID.
    EXPECT_EQ(-1, list->buttonInfo(5003)->id);
    // Text keys are made from BaseName. The prefix of the description depends on the type:
    // PURPOSE_ for ID 5 of type 1, PERSONALITY_ for ID 1 of type 0.
    EXPECT_EQ("NAME_e", list->buttonInfo(2006)->title);
    EXPECT_EQ("PURPOSE_e", list->buttonInfo(2006)->description);
    EXPECT_EQ("PERSONALITY_a", list->buttonInfo(2002)->description);
    // Not found: the tab's locked picture of the column.
    EXPECT_EQ("locked_agent.png", textureOf(list->widget(4004)));
    // A found collectible shows its IconTexture in the list; the FullTexture is kept for the
    // dialogue.
    EXPECT_EQ("pebble_icon.png", textureOf(list->widget(2002)));
}

// One type gives one tab, three types give three, and an empty table gives none while the screen
// still opens.
TEST_F(Screen_CollectiblesTest, TheTabCountComesFromTheData)
{
    struct Case {
        std::vector<std::string> rows;
        int tabs;
    };
    for (Case const& c : std::vector<Case>{
             {{"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')"}, 1},
             {{"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')", "(2, 1, 1, 1, 'a.png', 'a.png', 'b', '')",
               "(3, 1, 1, 2, 'a.png', 'a.png', 'c', '')"},
              3},
             {{}, 0}}) {
        SCOPED_TRACE(c.tabs);
        setCollectibles(c.rows);
        Screen_Collectibles* list = open();
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.tabs, list->tabCount());
        for (int tab = 0; tab < c.tabs; ++tab)
            EXPECT_NE(nullptr, list->widget(Screen_ScrollGroup::LW_TAB_FIRST + tab)) << tab;
        // The ID just past the last tab must be free. With no rows this checks the very first tab
        // ID, since the loop above does not run.
        EXPECT_EQ(nullptr, list->widget(Screen_ScrollGroup::LW_TAB_FIRST + c.tabs));
        // The old screen has to go before the next case, whose rows are read only by a newly built
        // one.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_CollectiblesTest, OpeningANewCollectibleMarksItViewedAndMovesItsBadgeAway)
{
    setCollectibles({"(1, 1, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'pebble', '')"});
    Screen_Collectibles* list = open();
    ASSERT_NE(nullptr, list);
    // Badges follow the same numbering: 6000 plus ID 1 plus one. The pointer is kept over the
    // press because the badge is moved, not deleted.
    Tavrin::Widget* badge = list->widget(6002);
    ASSERT_NE(nullptr, badge);
    EXPECT_GT(badge->getLocalPosition().x, 0.0f);
    press(list, 2002);
    // The press itself writes HasViewed; the dialogue does not have to be closed first.
    EXPECT_EQ("1", cell("SELECT HasViewed FROM CollectibleInfo WHERE ID = 1"));
    EXPECT_FLOAT_EQ(-1280.0f, badge->getLocalPosition().x);
    EXPECT_FLOAT_EQ(-720.0f, badge->getLocalPosition().y);
    std::vector<Pushed> const dialogues = pushedOf(ST_DIALOGUE);
    ASSERT_EQ(1u, dialogues.size());
    EXPECT_EQ("The Smooth Pebble", text(dialogues[0].parameters, "Header"));
    // The dialogue gets FullTexture, with the texture folder put in front of the bare file name.
    EXPECT_EQ("/Varno/Textures/pebble_full.png", text(dialogues[0].parameters, "Image"));
    EXPECT_EQ("0", text(dialogues[0].parameters, "DialogueType"));

    ScreenManager::deleteAllScreens();
    ScreenManager::update(0.0f);
    // The new screen reads HasViewed = 1 and makes no badge at all, where the old one only moved
    // its badge out of view.
    Screen_Collectibles* again = open();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(nullptr, again->widget(6002));
}

TEST_F(Screen_CollectiblesTest, ANewOneInAnotherTabShowsThatTabsMarkerUntilItIsChosen)
{
    // ID 2 is found but not viewed and lies in tab 1, so opening on tab 0 leaves something new out
    // of sight.
    setCollectibles({"(1, 1, 1, 0, 'pebble_icon.png', 'pebble_full.png', 'pebble', '')",
                     "(2, 1, 0, 1, 'gear_icon.png', 'gear_full.png', 'gear', '')"});
    Screen_Collectibles* list = open(0);
    ASSERT_NE(nullptr, list);
    // The marker of tab 0 exists although nothing is new there; it is merely hidden.
    EXPECT_FALSE(list->widget(Screen_ScrollGroup::LW_MARKER_FIRST)->isVisible());
    EXPECT_TRUE(list->widget(Screen_ScrollGroup::LW_MARKER_FIRST + 1)->isVisible());
    press(list, Screen_ScrollGroup::LW_TAB_FIRST + 1);
    EXPECT_EQ(1, list->currentTab());
    EXPECT_FALSE(list->widget(Screen_ScrollGroup::LW_MARKER_FIRST + 1)->isVisible());
    // The badge stays until the collectible itself is opened.
    EXPECT_NE(nullptr, list->widget(6003));
    EXPECT_GT(list->widget(6003)->getLocalPosition().x, 0.0f);
}

TEST_F(Screen_CollectiblesTest, BonusRowsTakeTheLookOfTheirState)
{
    struct Case {
        char const* name;
        // Goes into the Unlocked column of ID 3. The other two are always found, so this value
        // alone decides whether the row is complete.
        int unlockedThird;
        int timesFinished;
        std::string look;
        std::string caption;
    };
    // A complete row shows its number, 1 for the first, and an incomplete one shows no caption.
    // TimesFinished of the bonus level chooses between the two complete looks.
    for (Case const& c : std::vector<Case>{{"complete, never played", 1, 0, "row_bonus.png", "1"},
                                           {"complete, finished", 1, 2, "row_bonus_done.png", "1"},
                                           {"incomplete", 0, 0, "row_bonus_locked.png", ""}}) {
        SCOPED_TRACE(c.name);
        setCollectibles({"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')", "(2, 1, 1, 0, 'a.png', 'a.png', 'b', '')",
                         "(3, " + std::to_string(c.unlockedThird) + ", 1, 0, 'a.png', 'a.png', 'c', '" + bonus + "')"});
        // Written in every case, or the 2 of the second case would still stand in the third.
        sql({"UPDATE LevelInfo SET TimesFinished = " + std::to_string(c.timesFinished) + " WHERE Filename = '" + bonus +
             "'"});
        Screen_Collectibles* list = open();
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.look, textureOf(list->widget(5003)));
        EXPECT_EQ(c.caption, caption(list->widget(5003)));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_CollectiblesTest, ACompleteRowUnlocksItsBonusLevelAndReportsTheAchievementOnce)
{
    // The seed holds ACH_ONE_BONUS; it starts unearned.
    sql({"UPDATE Achievements SET PercentComplete = 0 WHERE ID = 'ACH_ONE_BONUS'"});
    // The achievement was changed by SQL directly, so the game has to read it again before the
    // screen reports anything.
    reloadAchievements();
    setCollectibles({"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')", "(2, 1, 1, 0, 'a.png', 'a.png', 'b', '')",
                     "(3, 1, 1, 0, 'a.png', 'a.png', 'c', '" + bonus + "')"});
    // The level must start locked; otherwise the check after opening would prove nothing.
    ASSERT_EQ("0", cell("SELECT Unlocked FROM LevelInfo WHERE Filename = '" + bonus + "'"));
    // Building the screen is enough to unlock the level; no button is pressed.
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("1", cell("SELECT Unlocked FROM LevelInfo WHERE Filename = '" + bonus + "'"));
    EXPECT_EQ("100.0", cell("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ONE_BONUS'"));
    ScreenManager::deleteAllScreens();
    ScreenManager::update(0.0f);

    // Later builds find it open and report nothing.
    sql({"UPDATE Achievements SET PercentComplete = 0 WHERE ID = 'ACH_ONE_BONUS'"});
    // Only the achievement goes back to 0. LevelInfo keeps Unlocked = 1 from the first build, and
    // that is what stops a second report.
    reloadAchievements();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("0.0", cell("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ONE_BONUS'"));
}

TEST_F(Screen_CollectiblesTest, RowButtonsStartTheirLevelOrSayMoreAreNeeded)
{
    // Row one is complete and names the bonus level. In row two ID 5 is not found, and none of its
    // three records has a level file.
    setCollectibles({"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')", "(2, 1, 1, 0, 'a.png', 'a.png', 'b', '')",
                     "(3, 1, 1, 0, 'a.png', 'a.png', 'c', '" + bonus + "')",
                     "(4, 1, 1, 0, 'a.png', 'a.png', 'd', '')", "(5, 0, 0, 0, 'a.png', 'a.png', 'e', '')",
                     "(6, 1, 1, 0, 'a.png', 'a.png', 'f', '')"});
    Screen_Collectibles* list = open();
    ASSERT_NE(nullptr, list);
    // The second row has no level file of its own: it takes the last one read.
    ASSERT_NE(nullptr, list->buttonInfo(5006));
    EXPECT_EQ(bonus, list->buttonInfo(5006)->levelFile);
    EXPECT_FALSE(list->buttonInfo(5006)->unlocked);
    press(list, 5006);
    std::vector<Pushed> const dialogues = pushedOf(ST_DIALOGUE);
    ASSERT_EQ(1u, dialogues.size());
    EXPECT_EQ("This level is locked", text(dialogues[0].parameters, "Header"));
    // A refused press also shakes the button; read straight after the press, the timer still holds
    // its full half second.
    EXPECT_FLOAT_EQ(0.5f, list->jiggleTimeLeft(5006));

    press(list, 5003);
    // Starting a level takes time, so the game screen is looked for only after two seconds.
    run(2.0f);
    // Still the one dialogue from the locked row: the unlocked button pushed none.
    EXPECT_EQ(1u, pushedOf(Varno::ST_DIALOGUE).size());
    std::vector<Pushed> const games = pushedOf(Varno::ST_GAME);
    ASSERT_EQ(1u, games.size());
    EXPECT_EQ(bonus + ".png", text(games[0].parameters, "Level"));
}

TEST_F(Screen_CollectiblesTest, LevelFilesWithQuotesReachTheDatabaseIntact)
{
    // One apostrophe here, two in the SQL below: inside an SQL literal a doubled quote stands for
    // a single one.
    std::string const odd = "/Varno/Levels/LP_TWO/o'dd";
    sql({"INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES (90, 'LEVEL_ODD', "
         "'/Varno/Levels/LP_TWO/o''dd', 'LP_TWO', 0)"});
    setCollectibles({"(1, 1, 1, 0, 'a.png', 'a.png', 'a', '')", "(2, 1, 1, 0, 'a.png', 'a.png', 'b', '')",
                     "(3, 1, 1, 0, 'a.png', 'a.png', 'c', '/Varno/Levels/LP_TWO/o''dd')"});
    Screen_Collectibles* list = open();
    ASSERT_NE(nullptr, list);
    // Looked up by ID, so the check needs no quoting of its own. The unlock reached this row only
    // if the screen quoted the file name correctly.
    EXPECT_EQ("1", cell("SELECT Unlocked FROM LevelInfo WHERE ID = 90"));
    EXPECT_EQ("1", caption(list->widget(5003)));
    EXPECT_EQ(odd, list->buttonInfo(5003)->levelFile);
}

TEST_F(Screen_CollectiblesTest, PressesWaitForTheOpeningToEnd)
{
    // HasViewed starts at 0, so the column tells whether a press was taken.
    setCollectibles({"(1, 1, 0, 0, 'pebble_icon.png', 'pebble_full.png', 'pebble', '')"});
    // Pushed by hand because open() returns a list that already takes presses. Here the
    // zero-length update builds the screen but leaves its opening unfinished.
    ScreenManager::pushScreen(ST_COLLECTIBLES);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    auto* list = dynamic_cast<Screen_Collectibles*>(ScreenManager::getScreenWithName(ST_COLLECTIBLES));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->touchesBlocked());
    // An early press is dropped, not kept for later: HasViewed changes only with the second press
    // below.
    press(list, 2002);
    EXPECT_EQ("0", cell("SELECT HasViewed FROM CollectibleInfo WHERE ID = 1"));
    run(0.125f);
    EXPECT_FALSE(list->touchesBlocked());
    press(list, 2002);
    EXPECT_EQ("1", cell("SELECT HasViewed FROM CollectibleInfo WHERE ID = 1"));
}

} // namespace
