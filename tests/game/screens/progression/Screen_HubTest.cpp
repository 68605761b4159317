// The storyline hub through the screen manager: its tiles per HubInfo row
// (pitch, counts, hidden rows, the SQL texts that may only read), presses on
// storyline, gift, water-demo and alert tiles, the rate prompt, the platform's
// replies, the back key and the way in.
#include "game/screens/progression/Screen_Hub.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/PngWriter.h"
#include "support/ScreenFrame.h"
#include "support/ChannelTableScope.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/ScreenStackFixture.h"
#include "support/ScreenSteps.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Screen_Hub;

// A HubInfo row as a test writes it; the texts are SQL literals.
struct HubRow {
    // Comes first and has no default, so {7} sets the ID and leaves the rest as below. The ID is
    // added to each widget family: row 7 has main button 1007 and text button 2007.
    int id;
    // 1000 is the main story. The tests use -1 for tiles that belong to no story, such as gift and
    // water demo, and 1001 or 1002 for other stories.
    int storyline = 1000;
    // The quotes are part of the value, since it is pasted into the INSERT as it stands; "''" is
    // an empty text.
    std::string textLine1 = "'HUB_VARNO_LINE1'";
    std::string textLine2 = "'HUB_VARNO_LINE2'";
    // An empty character leaves out the whole star row, or the item row for the field below.
    std::string starCharacter = "'*'";
    std::string itemCharacter = "'+'";
    // With both star texts empty the tile of story 1000 shows the storyline's own stars, as 7/36
    // in a test below. A text that is given replaces its number, even when it yields nothing.
    std::string starSql1 = "''";
    std::string starSql2 = "''";
    // Must give a number above zero or the item row is not made, so by default a tile has none.
    std::string itemSql1 = "''";
    std::string itemSql2 = "''";
    // 'GIFT' makes a gift tile only together with storyline -1.
    std::string textButton = "'HUB_PLAY'";
    // An empty text means no alert button on the tile.
    std::string alertText = "''";
};

// An SQL text stored in HubInfo is itself a literal inside the INSERT, so it needs its outer
// quotes and any inner ones escaped: SELECT 2 becomes 'SELECT 2'.
std::string quoted(std::string const& text)
{
    return Tavrin::DatabaseManager::quote(text);
}

// Runs the real hub on the fixture's screen stack. A test sets up the tables, calls open(), then
// presses tiles or broadcasts replies and looks at the pushes, messages and rows that follow. The
// hub reads its tables while it is built, so data must be in place before open().
class Screen_HubTest : public TestSupport::ScreenStackFixture {
protected:
    // Only the hub is the real screen; null leaves every other type to the fixture.
    Tavrin::GameScreen* makeOwnScreen(unsigned int type) override
    {
        return type == Varno::ST_HUB ? new Screen_Hub() : nullptr;
    }

    // These statics outlive a test. The hub scrolls to the current storyline and a press on a tile
    // changes it, so each test has to start from the same values.
    void resetState() override
    {
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        GameSettings::currentLevelPackName = "";
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::currentLevelPackFacebookName = "";
    }

    // Lets the message log go when the fixture asks for it; open() makes a new one when there is
    // none.
    void dropHelpers() override { mMessages.reset(); }

    std::vector<std::string> rows(std::string const& select)
    {
        return TestSupport::TestDatabase::rows(mDbPath, select);
    }

    std::string value(std::string const& select) const { return firstRow(select); }

    // Replaces the seed's hub rows.
    void setHubRows(std::vector<HubRow> const& hubRows)
    {
        // The seed's rows go first, so their IDs are free and only the test's tiles appear. The
        // pictures are the same for every row; a test about pictures has to use the seed.
        std::vector<std::string> statements = {"DELETE FROM HubInfo"};
        for (HubRow const& row : hubRows)
            statements.push_back(
                "INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, "
                "TextLine2, StarCharacter, ItemCharacter, StarSQL1, StarSQL2, ItemSQL1, ItemSQL2, TextButton, "
                "AlertText) VALUES (" +
                std::to_string(row.id) + ", " + std::to_string(row.storyline) +
                ", 'hub_title_varno.png', 'hub_tile_varno.png', 'hub_frame.png', '10 20 30', " + row.textLine1 + ", " +
                row.textLine2 + ", " + row.starCharacter + ", " + row.itemCharacter + ", " + row.starSql1 + ", " +
                row.starSql2 + ", " + row.itemSql1 + ", " + row.itemSql2 + ", " + row.textButton + ", " +
                row.alertText + ")");
        sql(statements);
    }

    // The stars earned, on the seed's first level.
    void setFirstLevelStars(int stars) { sql({"UPDATE LevelInfo SET Stars = " + std::to_string(stars) + " WHERE ID = 1"}); }

    // Sets the three values the rate prompt depends on. All levels are put to 0 before level 1
    // gets the number, so the total of finishes is exactly that number.
    void setRateRows(int eligible, int threshold, int finished)
    {
        sql({"UPDATE PlayerData SET EventValue = " + std::to_string(eligible) +
                 " WHERE EventName = 'RateMePromptEligible'",
             "UPDATE PlayerData SET EventValue = " + std::to_string(threshold) +
                 " WHERE EventName = 'RateMePromptNumToPrompt'",
             "UPDATE LevelInfo SET TimesFinished = 0",
             "UPDATE LevelInfo SET TimesFinished = " + std::to_string(finished) + " WHERE ID = 1"});
    }

    // Pushes the hub and lets it build; a message log goes in ahead of it.
    Screen_Hub* open(Tavrin::PropertyList const& parameters = Tavrin::PropertyList())
    {
        // The log has to be there before the hub, which already sends messages in its first
        // update. It is kept for later openings in the same test, so its counts add up and tests
        // compare with a count taken earlier.
        if (!mMessages)
            mMessages.reset(new TestSupport::GameMessageLog());
        ScreenManager::pushScreen(Varno::ST_HUB, parameters);
        ScreenManager::commitScreenChanges();
        // An update of zero length builds the hub without moving any animation on.
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_Hub*>(ScreenManager::getScreenWithName(Varno::ST_HUB));
    }

    // As the platform or a dialogue answers: true when a receiver took it.
    static bool broadcast(int id, Tavrin::PropertyList const& keys = Tavrin::PropertyList())
    {
        // Registered after the hub: it hears only what the hub left.
        TestSupport::GameMessageLog later;
        Tavrin::Message message(Tavrin::MessageCategory(16), id);
        message.mProperties = keys;
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
        ScreenManager::update(0.0f);
        // A receiver that takes a message does not pass it on. The late log then counts 0 and the
        // answer is true; a count of 1 means the hub let it through.
        return later.count(id) == 0;
    }

    // A list with one number in it, which is all that the replies and dialogue answers in these
    // tests carry.
    static Tavrin::PropertyList keys(std::string const& key, int number)
    {
        Tavrin::PropertyList list;
        list.setValueForKey(key, Tavrin::Property(number));
        return list;
    }

    // Walks back from the end to find the newest push of the type. The result points into the list
    // itself, so it has to be read before more is pushed or the list is cleared.
    static Pushed const* lastPushed(unsigned int type)
    {
        for (size_t i = pushes().size(); i > 0; --i)
            if (pushes()[i - 1].type == type)
                return &pushes()[i - 1];
        return nullptr;
    }

    // A missing label gives a text that no tile shows, so the comparison fails with a readable
    // message.
    static std::string text(Screen_Hub* screen, int id)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(id));
        return label != nullptr ? label->getText() : std::string("(no label)");
    }

    // -99 stands for an absent key. The water demo test expects it on purpose, to show that no
    // UnloadCharacters was sent.
    static int intOf(Tavrin::PropertyList const& list, std::string const& key)
    {
        Tavrin::Property const* found = list.getValueForKey(key);
        return found != nullptr ? found->asInt() : -99;
    }

    static std::string stringOf(Tavrin::PropertyList const& list, std::string const& key)
    {
        Tavrin::Property const* found = list.getValueForKey(key);
        return found != nullptr ? found->asString() : std::string("(absent)");
    }

    // World y and drawn height of a widget; the templates keep their laid-out places.
    static float y(Screen_Hub* screen, int id)
    {
        // A missing widget lands far outside the screen and spoils the comparison instead of
        // crashing. The difference of two missing ones would be 0, so tests assert that the
        // widgets exist where that matters.
        Tavrin::Widget* widget = screen->widget(id);
        return widget != nullptr ? widget->getWorldPosition().y : -1e6f;
    }
    static float height(Screen_Hub* screen, int id)
    {
        Tavrin::Widget* widget = screen->widget(id);
        return widget != nullptr ? widget->getDrawnSize().y : -1e6f;
    }

    static Tavrin::Widget_ScrollableGroup* scrollArea(Screen_Hub* screen)
    {
        // Null when the widget is absent or of another kind.
        return dynamic_cast<Tavrin::Widget_ScrollableGroup*>(screen->widget(Screen_Hub::HW_SCROLL_AREA));
    }

    std::unique_ptr<TestSupport::GameMessageLog> mMessages;
};

// ---------------------------------------------------------------- tiles

TEST_F(Screen_HubTest, TheSeedShowsOurTwoStoriesWithTheirCountsAndOneAlert)
{
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    // The infos are keyed by the row's ID, not by position, hence at(1) and at(2).
    ASSERT_EQ(2u, screen->buttonInfos().size());
    EXPECT_EQ(1000, screen->buttonInfos().at(1).storyline);
    EXPECT_EQ("HUB_VARNO_NEW", screen->buttonInfos().at(1).alertText);
    EXPECT_EQ("", screen->buttonInfos().at(2).alertText);
    // The total is asked of the game, so the test holds for whatever levels the seed has.
    int const total = GameSettings::getTotalStarCount(GC::STORYLINE_VARNO);
    EXPECT_EQ("0/" + std::to_string(total), text(screen, Screen_Hub::HW_STAR_COUNT + 1));
    // The second story counts its own pack's stars, as the game counts them.
    EXPECT_EQ("0/" + std::to_string(GameSettings::getTotalStarCountForChapter("LP_TWO")),
              text(screen, Screen_Hub::HW_STAR_COUNT + 2));
    // No collectible found yet: the first story has no item row.
    EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ITEM_COUNT + 1));
    EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ITEM_GLYPH + 1));
    EXPECT_NE(nullptr, screen->widget(Screen_Hub::HW_ALERT_BUTTON + 1));
    EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ALERT_BUTTON + 2));
    // -1 means that no row is a gift tile.
    EXPECT_EQ(-1, screen->giftTileId());
    // Each family's bare number is its template, laid out but hidden; tiles are placed by it and
    // use the number plus their row ID. A visible template would show as an extra tile.
    for (int id : {70, 1900, 1000, 1800, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 2000, 2300}) {
        SCOPED_TRACE(id);
        ASSERT_NE(nullptr, screen->widget(id));
        EXPECT_FALSE(screen->widget(id)->isVisible());
    }
    ASSERT_NE(nullptr, scrollArea(screen));
    // Two tiles leave the list fixed; the test with three tiles finds it enabled.
    EXPECT_FALSE(scrollArea(screen)->isEnabled());
    EXPECT_NE(nullptr, screen->doorSprite());
}

// The pitch spans from the top of the title to the bottom of the text button, plus five percent.
// With centres 200 apart and heights of 40 and 60 the span is 200 + 50 = 250 and the pitch 262.5.
TEST_F(Screen_HubTest, TilesStackOneTitleToButtonHeightPlusFivePercentApart)
{
    setHubRows({{1}, {2}, {3}});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    // From the title template's and the text button template's places and heights.
    float const pitch = 1.05f * ((y(screen, Screen_Hub::HW_TEXT_BUTTON) - y(screen, Screen_Hub::HW_TITLE)) +
                                 0.5f * (height(screen, Screen_Hub::HW_TEXT_BUTTON) +
                                         height(screen, Screen_Hub::HW_TITLE)));
    // With a pitch of zero or less the tiles would lie on each other or run the wrong way.
    EXPECT_GT(pitch, 0.0f);
    EXPECT_NEAR(pitch, screen->tilePitch(), 1e-3f);
    // Three parts from different heights of the tile are followed, so a part left behind while the
    // others move would show.
    for (int family : {Screen_Hub::HW_MAIN_BUTTON, Screen_Hub::HW_TEXT_BUTTON, Screen_Hub::HW_TITLE}) {
        SCOPED_TRACE(family);
        // Each tile is compared with the one before it, so the first has no check of its own.
        for (int key : {2, 3}) {
            ASSERT_NE(nullptr, screen->widget(family + key));
            EXPECT_NEAR(pitch, y(screen, family + key) - y(screen, family + key - 1), 1e-2f);
        }
    }
    EXPECT_TRUE(scrollArea(screen)->isEnabled());
}

TEST_F(Screen_HubTest, AStorylineOfTwelveLevelsWithSevenStarsShows7Of36)
{
    // The seed's levels would count towards the storyline too, so they are removed.
    std::vector<std::string> statements = {"DELETE FROM LevelInfo"};
    // 3 + 3 + 1 gives the 7. Each level can give three stars, so twelve levels give the 36.
    int const stars[12] = {3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        statements.push_back("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars) VALUES (" +
                             std::to_string(i + 1) + ", 'L" + std::to_string(i) + "', '/Varno/Levels/LP_ONE/l" +
                             std::to_string(i) + "', 'LP_ONE', " + std::to_string(stars[i]) + ")");
    sql(statements);
    setHubRows({{1}});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("7/36", text(screen, Screen_Hub::HW_STAR_COUNT + 1));
    // "%d" in a line is the storyline's level count.
    EXPECT_NE(std::string::npos, text(screen, Screen_Hub::HW_LINE_1 + 1).find("12"));
}

TEST_F(Screen_HubTest, TheItemRowShowsOnlyWhenItsFirstNumberIsAboveZero)
{
    struct Case {
        char const* name;
        std::string itemCharacter;
        std::string itemSql1;
        // Null expects both the number and its glyph to be missing; the two are made or left out
        // together.
        char const* shown; // null: no item row
    };
    // The rule is strictly above zero, so 0 and -3 both hide the row. A query without a result, an
    // empty one and a failing one count the same and do not stop the hub from opening.
    std::vector<Case> const cases = {
        {"two found", "'+'", quoted("SELECT 2"), "2/4"},
        {"none found", "'+'", quoted("SELECT 0"), nullptr},
        {"a negative count", "'+'", quoted("SELECT -3"), nullptr},
        {"no row", "'+'", quoted("SELECT 1 FROM LevelInfo WHERE ID = -5"), nullptr},
        {"no text", "'+'", "''", nullptr},
        {"a text that fails", "'+'", quoted("SELECT nothing FROM nowhere"), nullptr},
        {"no item character", "''", quoted("SELECT 2"), nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a freshly built hub, as the tiles are made once from the rows.
        ScreenManager::deleteAllScreens();
        HubRow row{1};
        row.itemCharacter = c.itemCharacter;
        row.itemSql1 = c.itemSql1;
        // Constant over the cases: a valid second number alone never brings the row back.
        row.itemSql2 = quoted("SELECT 4");
        setHubRows({row});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        if (c.shown == nullptr) {
            EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ITEM_COUNT + 1));
            EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ITEM_GLYPH + 1));
        } else {
            EXPECT_EQ(c.shown, text(screen, Screen_Hub::HW_ITEM_COUNT + 1));
            EXPECT_EQ("+", text(screen, Screen_Hub::HW_ITEM_GLYPH + 1));
        }
    }
}

TEST_F(Screen_HubTest, LineTwoMovesAndGrowsByWhatTheTileLacks)
{
    // Where line two ends up: at its template place, halfway to line one, or down in the space of
    // the counts.
    enum Place { STAYS, MIDDLE_OF_LINES, INTO_THE_COUNTS };
    struct Case {
        char const* name;
        bool line1;
        bool stars;
        bool items;
        Place place;
        // Added to a scale of 1: 1.5 when line one and the counts are both missing, 0.675 when
        // just one of them is, nothing when the tile is full.
        float extraScaleY;
    };
    std::vector<Case> const cases = {
        {"everything", true, true, true, STAYS, 0.0f},
        {"no line 1 and no counts", false, false, false, STAYS, 1.5f},
        {"no line 1 but stars", false, true, false, MIDDLE_OF_LINES, 0.675f},
        {"no line 1 but items", false, false, true, MIDDLE_OF_LINES, 0.675f},
        {"line 1 and no counts", true, false, false, INTO_THE_COUNTS, 0.675f},
        {"line 1 and stars", true, true, false, STAYS, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        HubRow row{1};
        row.textLine1 = c.line1 ? "'HUB_VARNO_LINE1'" : "''";
        row.starCharacter = c.stars ? "'*'" : "''";
        row.itemCharacter = c.items ? "'+'" : "''";
        // The number is above zero in every case, so the item character alone decides whether that
        // row exists.
        row.itemSql1 = quoted("SELECT 1");
        setHubRows({row});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, screen->widget(Screen_Hub::HW_LINE_2 + 1));
        // Template places, relative to the main button.
        float const base = y(screen, Screen_Hub::HW_MAIN_BUTTON);
        float const line1 = y(screen, Screen_Hub::HW_LINE_1) - base;
        float const line2 = y(screen, Screen_Hub::HW_LINE_2) - base;
        float const starRow = y(screen, Screen_Hub::HW_STAR_COUNT) - base;
        float const itemRow = y(screen, Screen_Hub::HW_ITEM_COUNT) - base;
        // With line one at -20, line two at 10, the stars at 40 and the items at 70, the middle of
        // the lines is 10 + 0.5 * (-30) = -5. Moving into the counts gives 10 + (70 - 25) = 55,
        // halfway between the two count rows.
        float expected = line2;
        if (c.place == MIDDLE_OF_LINES)
            expected = line2 + 0.5f * (line1 - line2);
        else if (c.place == INTO_THE_COUNTS)
            expected = line2 + (itemRow - 0.5f * (line2 + starRow));
        EXPECT_NEAR(expected, y(screen, Screen_Hub::HW_LINE_2 + 1) - y(screen, Screen_Hub::HW_MAIN_BUTTON + 1), 1e-2f);
        EXPECT_NEAR(1.0f + c.extraScaleY, screen->widget(Screen_Hub::HW_LINE_2 + 1)->getLocalScale().y, 1e-4f);
        // Line one is not made at all when its text is empty, rather than made blank.
        EXPECT_EQ(c.line1, screen->widget(Screen_Hub::HW_LINE_1 + 1) != nullptr);
    }
}

TEST_F(Screen_HubTest, ALoneCountRowSitsMidwayBetweenTheTwoRowPlaces)
{
    // Both directions are tried: stars alone move down and items alone move up to the same midway
    // place.
    for (bool stars : {true, false}) {
        SCOPED_TRACE(stars ? "stars alone" : "items alone");
        ScreenManager::deleteAllScreens();
        HubRow row{1};
        row.starCharacter = stars ? "'*'" : "''";
        row.itemCharacter = stars ? "''" : "'+'";
        // Above zero, so the item row is not dropped for its number when it stands alone.
        row.itemSql1 = quoted("SELECT 3");
        setHubRows({row});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        float const midway = 0.5f * (y(screen, Screen_Hub::HW_STAR_COUNT) + y(screen, Screen_Hub::HW_ITEM_COUNT)) -
                             y(screen, Screen_Hub::HW_MAIN_BUTTON);
        int const count = (stars ? Screen_Hub::HW_STAR_COUNT : Screen_Hub::HW_ITEM_COUNT) + 1;
        int const glyph = (stars ? Screen_Hub::HW_STAR_GLYPH : Screen_Hub::HW_ITEM_GLYPH) + 1;
        ASSERT_NE(nullptr, screen->widget(count));
        ASSERT_NE(nullptr, screen->widget(glyph));
        // Number and glyph are separate widgets and both have to move, or the row would be torn
        // apart.
        EXPECT_NEAR(midway, y(screen, count) - y(screen, Screen_Hub::HW_MAIN_BUTTON + 1), 1e-2f);
        EXPECT_NEAR(midway, y(screen, glyph) - y(screen, Screen_Hub::HW_MAIN_BUTTON + 1), 1e-2f);
    }
}

TEST_F(Screen_HubTest, RowSqlThatWouldWriteOrRunASecondStatementIsRefusedAndLogged)
{
    // Taken before the hub opens, to compare with the tables after the row texts have been
    // handled.
    std::vector<std::string> const playerBefore = rows("SELECT EventName FROM PlayerData ORDER BY ID");
    std::vector<std::string> const levelsBefore = rows("SELECT Name FROM LevelInfo ORDER BY ID");
    HubRow row{1};
    // Both star texts of this row are refused and give nothing, yet the row stays because its
    // character is set: only the slash is left.
    row.starSql1 = quoted("DELETE FROM PlayerData");
    row.starSql2 = quoted("SELECT 9; DROP TABLE LevelInfo");
    row.itemSql1 = quoted("UPDATE LevelInfo SET Stars = 3");
    // A plain SELECT is allowed, but with the first item text refused there is no number above
    // zero and so no item row.
    row.itemSql2 = quoted("SELECT 4");
    HubRow second{2};
    // The text is refused as a whole: the harmless SELECT 1 in front does not run either, so
    // nothing stands before the slash.
    second.starSql1 = quoted("SELECT 1; DELETE FROM LevelInfo");
    // A WITH query only reads and is let through although it does not begin with SELECT; its 12
    // comes after the slash.
    second.starSql2 = quoted("WITH x AS (SELECT 1) SELECT 12");
    setHubRows({row, second});
    // Has to exist before open(), since the refusals are logged while the tiles are built.
    TestSupport::LogCapture capture;
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("/", text(screen, Screen_Hub::HW_STAR_COUNT + 1));
    EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_ITEM_COUNT + 1));
    EXPECT_EQ("/12", text(screen, Screen_Hub::HW_STAR_COUNT + 2));
    EXPECT_TRUE(capture.contains("refused \"DELETE FROM PlayerData\""));
    EXPECT_TRUE(capture.contains("refused \"SELECT 9; DROP TABLE LevelInfo\""));
    EXPECT_TRUE(capture.contains("refused \"UPDATE LevelInfo SET Stars = 3\""));
    EXPECT_EQ(playerBefore, rows("SELECT EventName FROM PlayerData ORDER BY ID"));
    EXPECT_EQ(levelsBefore, rows("SELECT Name FROM LevelInfo ORDER BY ID"));
    // Had the UPDATE run, each level would hold 3 stars.
    EXPECT_EQ("0", value("SELECT SUM(Stars) FROM LevelInfo"));
}

TEST_F(Screen_HubTest, OtherStorylinesWaitForTheFirstStarOfTheMainOne)
{
    struct Case {
        int firstLevelStars;
        int storyline;
        bool enabled;
    };
    // The only disabled case is another story without a star. Tiles with storyline -1 do not wait,
    // and one star on the first level is enough to open the rest.
    std::vector<Case> const cases = {{0, 1000, true}, {0, -1, true}, {0, 1001, false},
                                     {1, 1000, true}, {1, -1, true}, {1, 1001, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstLevelStars) + " stars, storyline " + std::to_string(c.storyline));
        ScreenManager::deleteAllScreens();
        setFirstLevelStars(c.firstLevelStars);
        HubRow row{1};
        row.storyline = c.storyline;
        setHubRows({row});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, screen->widget(Screen_Hub::HW_TEXT_BUTTON + 1));
        EXPECT_EQ(c.enabled, screen->widget(Screen_Hub::HW_TEXT_BUTTON + 1)->isEnabled());
    }
}

TEST_F(Screen_HubTest, RowsOutsideTheTileIdsGetNoTileAndALine)
{
    // Only 5 is a usable ID. 0 would give the main button's own template number, 1000 + 0, and 100
    // would reach 1100 in the next family.
    setHubRows({{0}, {5}, {100}, {-2}});
    TestSupport::LogCapture capture;
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(1u, screen->buttonInfos().size());
    // The bad rows are skipped one by one; the good row between them still gets its tile.
    EXPECT_EQ(1u, screen->buttonInfos().count(5));
    EXPECT_TRUE(capture.contains("hub row 100"));
    EXPECT_TRUE(capture.contains("hub row 0"));
    EXPECT_TRUE(capture.contains("hub row -2"));
    // ID 100's main button would have taken the plain template's id.
    EXPECT_EQ(nullptr, dynamic_cast<Tavrin::Widget_PushButton*>(screen->widget(Screen_Hub::HW_PLAIN)));
    EXPECT_EQ(nullptr, screen->widget(Screen_Hub::HW_TEXT_BUTTON + 100));
}

TEST_F(Screen_HubTest, AnEmptyTableLeavesTheHeaderAndADisabledList)
{
    // No rows at all: the header, the door and the scroll area must come up without any tile to
    // measure by.
    setHubRows({});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(screen->buttonInfos().empty());
    ASSERT_NE(nullptr, scrollArea(screen));
    EXPECT_FALSE(scrollArea(screen)->isEnabled());
    EXPECT_TRUE(screen->widget(Screen_Hub::HW_LIST_TOP)->isVisible());
    // The template stays hidden even though no tile was copied from it.
    EXPECT_FALSE(screen->widget(Screen_Hub::HW_MAIN_BUTTON)->isVisible());
    EXPECT_NE(nullptr, screen->doorSprite());
}

TEST_F(Screen_HubTest, TheListOpensOnTheFirstTileOfTheCurrentStoryline)
{
    // Rows 3 and 4 share a storyline, so the test can tell the first match from the last.
    HubRow other{3};
    other.storyline = 1002;
    HubRow later{4};
    later.storyline = 1002;
    setHubRows({{1}, {2}, other, later});
    // Set before open(), because the starting place of the list is taken from it.
    GameSettings::currentStoryline = static_cast<GC::StorylineType>(1002);
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    // A second update lets the scrolled position reach the tiles before it is measured.
    ScreenManager::update(0.0f);
    float const centre = 0.5f * Tavrin::ScreenCoord::sScreenSize.y;
    EXPECT_NEAR(centre, screen->widget(Screen_Hub::HW_MAIN_BUTTON + 3)->getWorldPosition().y, 1.0f);
}

TEST_F(Screen_HubTest, EachStoryTileDrawsItsOwnPictureAndTheTemplatesDrawNothing)
{
    // Uses the seed's rows, as setHubRows gives every row the same pictures.
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    TestSupport::runScreens(0.2f);
    std::vector<uint8_t> const frame = TestSupport::drawScreenFrame();
    int const height = TestSupport::GLContext::HEIGHT;
    // Only when the variable is set is the frame saved, to be looked at by eye; otherwise nothing
    // is written.
    if (char const* folder = std::getenv("VARNO_HUB_FRAME_DIR"))
        Ovtv::PngWriter::save(std::string(folder) + "/hub.png", TestSupport::GLContext::WIDTH, height, frame.data());
    // Left of the text panel, in the upper half of each main button.
    auto pixelAt = [&](int id) {
        Vector2 const p = screen->widget(id)->getWorldPosition() + Vector2(-200.0f, -40.0f);
        // Widget y runs down from the top and the frame's rows run up from the bottom, so y is
        // turned over: in a frame 720 high, y 100 reads row 619.
        return gl().readPixel(int(p.x), height - 1 - int(p.y));
    };
    TestSupport::GLContext::Pixel const varno = pixelAt(Screen_Hub::HW_MAIN_BUTTON + 1);
    TestSupport::GLContext::Pixel const boiler = pixelAt(Screen_Hub::HW_MAIN_BUTTON + 2);
    // The first story's picture is clearly blue and the second's clearly red. A margin of 40 keeps
    // a grey or mixed pixel from passing for either.
    EXPECT_GT(int(varno[2]), int(varno[0]) + 40);
    EXPECT_GT(int(boiler[0]), int(boiler[2]) + 40);
}

// ---------------------------------------------------------------- presses

TEST_F(Screen_HubTest, PressesFindTheirTileThroughTheirFamily)
{
    // The gap between 1 and 7 lets the cases ask for a row that does not exist.
    setHubRows({{1}, {7}});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int widgetId;
        bool found;
        Screen_Hub::HubAction action;
        int key;
    };
    // 1002 is in the right family but has no row 2, 1801 belongs to a family that is no button,
    // 1000 is a template and 50 lies below the families.
    std::vector<Case> const cases = {
        {1001, true, Screen_Hub::HA_MAIN_BUTTON, 1},   {1007, true, Screen_Hub::HA_MAIN_BUTTON, 7},
        {2007, true, Screen_Hub::HA_TEXT_BUTTON, 7},   {2301, true, Screen_Hub::HA_ALERT_BUTTON, 1},
        {1002, false, Screen_Hub::HA_MAIN_BUTTON, 0},  {1801, false, Screen_Hub::HA_MAIN_BUTTON, 0},
        {1000, false, Screen_Hub::HA_MAIN_BUTTON, 0},  {50, false, Screen_Hub::HA_MAIN_BUTTON, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.widgetId);
        // Set again for each case, so a result left from the one before cannot pass. After a
        // failed lookup the two values are not looked at.
        Screen_Hub::HubAction action = Screen_Hub::HA_MAIN_BUTTON;
        int key = 0;
        EXPECT_EQ(c.found, screen->resolveTile(c.widgetId, action, key));
        if (c.found) {
            EXPECT_EQ(c.action, action);
            EXPECT_EQ(c.key, key);
        }
    }
}

TEST_F(Screen_HubTest, OpeningAMainStoryTileClearsItsAlertAndLeadsByTheStarsEarned)
{
    struct Case {
        int firstLevelStars;
        unsigned int next;
    };
    // Without a star the player goes straight into a level; with one, to the world selection.
    std::vector<Case> const cases = {{0, Varno::ST_GAME}, {1, Varno::ST_WORLD_SELECT}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.firstLevelStars);
        ScreenManager::deleteAllScreens();
        // Otherwise lastPushed() could find a screen from the case before.
        pushes().clear();
        setFirstLevelStars(c.firstLevelStars);
        // The press in the previous case cleared the alert, so it is put back.
        sql({"UPDATE HubInfo SET AlertText = 'HUB_VARNO_NEW' WHERE ID = 1"});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        // The log lives on through both cases, so one more than before is expected, not exactly
        // one.
        size_t const albums = mMessages->count(Screen_Hub::HM_PACK_OPENED);
        TestSupport::tapWidget(screen, Screen_Hub::HW_TEXT_BUTTON + 1);
        EXPECT_TRUE(screen->isOpeningDoor());
        // The alert is cleared in the table at the press, while the door is still opening.
        EXPECT_EQ("", value("SELECT AlertText FROM HubInfo WHERE ID = 1"));
        ASSERT_EQ(albums + 1, mMessages->count(Screen_Hub::HM_PACK_OPENED));
        EXPECT_EQ("Drain Depths", stringOf(*mMessages->last(Screen_Hub::HM_PACK_OPENED), "LevelPackID"));
        // While the door opens every press is ignored.
        press(screen, Screen_Hub::HW_BACK);
        EXPECT_FALSE(screen->isLeaving());
        // Time enough for the door to finish, since the next screen is pushed only then.
        TestSupport::runScreens(3.0f);
        EXPECT_NE(nullptr, lastPushed(c.next));
        // The back press during the door was dropped and not carried out afterwards.
        EXPECT_EQ(nullptr, lastPushed(Varno::ST_MAIN_MENU));
    }
}

TEST_F(Screen_HubTest, OpeningAnotherStoryWithThePackPresentFallsBackToTheMainStory)
{
    // Message 89 passes the hub's own receiver, which takes the storyline back to 1000.
    setFirstLevelStars(1);
    HubRow other{2};
    other.storyline = 1001;
    // Story 1001 is enabled only because the first level has its star.
    setHubRows({{1}, other});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, Screen_Hub::HW_MAIN_BUTTON + 2);
    EXPECT_EQ(GC::STORYLINE_VARNO, GameSettings::currentStoryline);
    // The first half has set the storyline back to 1000, so the 1001 below can come only from the
    // second press.
    sql({"DELETE FROM LevelPackInfo WHERE PackName = 'LP_ONE'"});
    ScreenManager::deleteAllScreens();
    screen = open();
    ASSERT_NE(nullptr, screen);
    // Without the pack's row no message 89 goes out, so the tile's storyline stays.
    press(screen, Screen_Hub::HW_MAIN_BUTTON + 2);
    // Compared as a number, since 1001 is just this test's value for another story.
    EXPECT_EQ(1001, int(GameSettings::currentStoryline));
}

TEST_F(Screen_HubTest, TheGiftTileAsksAndTheLaterGiftRowWins)
{
    HubRow first{3};
    first.storyline = -1;
    first.textButton = "'GIFT'";
    HubRow second{4};
    second.storyline = -1;
    second.textButton = "'GIFT'";
    HubRow storyGift{5};
    storyGift.textButton = "'GIFT'";
    setHubRows({first, second});
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    // Only one gift tile is remembered, and a later row replaces an earlier one.
    EXPECT_EQ(4, screen->giftTileId());
    // The replaced gift row still has a tile, but pressing it asks nothing.
    press(screen, Screen_Hub::HW_MAIN_BUTTON + 3);
    EXPECT_EQ(nullptr, lastPushed(Varno::ST_DIALOGUE));
    press(screen, Screen_Hub::HW_TEXT_BUTTON + 4);
    Pushed const* dialogue = lastPushed(Varno::ST_DIALOGUE);
    ASSERT_NE(nullptr, dialogue);
    // The ID comes back with the answer and tells the hub which of its questions was answered.
    EXPECT_EQ(Screen_Hub::HD_GIFT, intOf(dialogue->parameters, "ID"));
    EXPECT_EQ(1, intOf(dialogue->parameters, "DialogueType"));
    EXPECT_EQ(Tavrin::TextManager::getString("GIFT_APP"), stringOf(dialogue->parameters, "Header"));
    EXPECT_EQ(Tavrin::TextManager::getString("GIFT_BODY"), stringOf(dialogue->parameters, "Body"));
    EXPECT_FALSE(screen->isOpeningDoor());

    // Yes opens the link and reports the press to analytics; the hub takes the message.
    EXPECT_TRUE(broadcast(Screen_Hub::HM_DIALOGUE_YES, keys("ID", Screen_Hub::HD_GIFT)));
    ASSERT_NE(nullptr, mMessages->last(Screen_Hub::HM_OPEN_LINK));
    EXPECT_EQ(Screen_Hub::HL_GIFT, intOf(*mMessages->last(Screen_Hub::HM_OPEN_LINK), "URLName"));
    ASSERT_NE(nullptr, mMessages->last(Screen_Hub::HM_ANALYTICS));
    EXPECT_EQ("gift_app", stringOf(*mMessages->last(Screen_Hub::HM_ANALYTICS), "button_pressed"));
    EXPECT_EQ("screen_hub", stringOf(*mMessages->last(Screen_Hub::HM_ANALYTICS), "from_location"));
    EXPECT_TRUE(broadcast(Screen_Hub::HM_DIALOGUE_NO, keys("ID", Screen_Hub::HD_GIFT)));
    // No is taken as well, but the count of links stays at the one from yes.
    EXPECT_EQ(1u, mMessages->count(Screen_Hub::HM_OPEN_LINK));

    // A gift row of a storyline opens like any story.
    ScreenManager::deleteAllScreens();
    setHubRows({storyGift});
    screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, Screen_Hub::HW_MAIN_BUTTON + 5);
    // The button text alone does not make a gift: with storyline 1000 the press opens the door.
    EXPECT_TRUE(screen->isOpeningDoor());
}

TEST_F(Screen_HubTest, TheWaterDemoTileAsksThePlatformAndItsReplyEmptiesTheStack)
{
    struct Case {
        int exists;
        unsigned int only;
        int unloadCharacters;
    };
    // When the demo exists, the transition screen is told to unload the characters. Otherwise the
    // hub's own demo screen comes without that key.
    std::vector<Case> const cases = {{1, Varno::ST_GAME_TRANSITION, 1}, {0, Varno::ST_WATER_DEMO, -99}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.exists);
        ScreenManager::deleteAllScreens();
        pushes().clear();
        HubRow demo{Screen_Hub::WATER_DEMO_TILE_ID};
        demo.storyline = -1;
        setHubRows({{1}, demo});
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        size_t const queries = mMessages->count(Screen_Hub::HM_WATER_DEMO_QUERY);
        press(screen, Screen_Hub::HW_MAIN_BUTTON + Screen_Hub::WATER_DEMO_TILE_ID);
        EXPECT_EQ(queries + 1, mMessages->count(Screen_Hub::HM_WATER_DEMO_QUERY));
        // The press only sends the question; no screen changes until the platform has answered.
        EXPECT_TRUE(pushes().empty());
        EXPECT_FALSE(screen->isOpeningDoor());
        EXPECT_TRUE(broadcast(Screen_Hub::HM_WATER_DEMO_REPLY, keys("exists", c.exists)));
        TestSupport::runScreens(1.0f);
        // The reply clears the stack, so the new screen stands alone with neither hub nor
        // background under it.
        ASSERT_EQ(1u, ScreenManager::mScreenStack.size());
        EXPECT_EQ(c.only, ScreenManager::mScreenStack[0]->getName());
        ASSERT_NE(nullptr, lastPushed(c.only));
        EXPECT_EQ(c.unloadCharacters, intOf(lastPushed(c.only)->parameters, "UnloadCharacters"));
    }
}

TEST_F(Screen_HubTest, TheAlertShowsWhatsNewAndKeepsItUntilTheTileIsOpened)
{
    // Relies on the seed's first row having an alert.
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    size_t const analytics = mMessages->count(Screen_Hub::HM_ANALYTICS);
    press(screen, Screen_Hub::HW_ALERT_BUTTON + 1);
    Pushed const* dialogue = lastPushed(Varno::ST_DIALOGUE);
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(Screen_Hub::HD_WHATS_NEW, intOf(dialogue->parameters, "ID"));
    EXPECT_EQ(0, intOf(dialogue->parameters, "DialogueType"));
    EXPECT_EQ(Tavrin::TextManager::getString("WHATS_NEW"), stringOf(dialogue->parameters, "Header"));
    EXPECT_EQ(Tavrin::TextManager::getString("HUB_VARNO_NEW"), stringOf(dialogue->parameters, "Body"));
    EXPECT_EQ(analytics + 1, mMessages->count(Screen_Hub::HM_ANALYTICS));
    EXPECT_EQ("whats_new_alert_id", stringOf(*mMessages->last(Screen_Hub::HM_ANALYTICS), "button_pressed"));
    // Reading the news does not clear it: the text stays in the table until the tile itself is
    // opened.
    EXPECT_EQ("HUB_VARNO_NEW", value("SELECT AlertText FROM HubInfo WHERE ID = 1"));
    EXPECT_FALSE(screen->isOpeningDoor());
    // The dialogue's OK comes back with its ID: taken, and nothing changes.
    EXPECT_TRUE(broadcast(Screen_Hub::HM_DIALOGUE_OK, keys("ID", Screen_Hub::HD_WHATS_NEW)));
    // Without an ID the hub cannot tell whose OK it is and lets the message pass to others.
    EXPECT_FALSE(broadcast(Screen_Hub::HM_DIALOGUE_OK));
    EXPECT_EQ("HUB_VARNO_NEW", value("SELECT AlertText FROM HubInfo WHERE ID = 1"));
}

// ---------------------------------------------------------------- rate prompt and frame

TEST_F(Screen_HubTest, TheFirstUpdateAsksForTheNetworkOnce)
{
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    // open() has already run the first update; the further half second must not send the question
    // again.
    TestSupport::runScreens(0.5f);
    EXPECT_EQ(1u, mMessages->count(Screen_Hub::HM_NETWORK_TEST));
}

TEST_F(Screen_HubTest, ARepliedConnectionPromptsOncePastTheThresholdAndMovesItTenOn)
{
    struct Case {
        char const* name;
        int eligible;
        int threshold;
        int finished;
        int connected;
        bool prompt;
        int thresholdAfter;
    };
    // The prompt needs more finishes than the threshold, so 10 against 10 is not enough and 11 is.
    // The new threshold is ten past the finishes, not past the old threshold: 35 finishes against
    // 20 give 45, not 30.
    std::vector<Case> const cases = {
        {"past the threshold", 1, 10, 11, 1, true, 21},  {"at the threshold", 1, 10, 10, 1, false, 10},
        {"answered before", 0, 10, 30, 1, false, 10},     {"not connected", 1, 10, 30, 0, false, 10},
        {"well past", 1, 20, 35, 1, true, 45},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        pushes().clear();
        setRateRows(c.eligible, c.threshold, c.finished);
        Screen_Hub* screen = open();
        ASSERT_NE(nullptr, screen);
        // The reply is taken in every case, also when no prompt follows.
        EXPECT_TRUE(broadcast(Screen_Hub::HM_NETWORK_REPLY, keys("IsConnected", c.connected)));
        Pushed const* dialogue = lastPushed(Varno::ST_DIALOGUE);
        EXPECT_EQ(c.prompt, dialogue != nullptr);
        if (dialogue != nullptr) {
            EXPECT_EQ(Screen_Hub::HD_RATE, intOf(dialogue->parameters, "ID"));
            EXPECT_EQ(2, intOf(dialogue->parameters, "DialogueType"));
            EXPECT_EQ(Tavrin::TextManager::getString("RATE_TITLE"), stringOf(dialogue->parameters, "Header"));
        }
        // Without a prompt the stored threshold must not move.
        EXPECT_EQ(std::to_string(c.thresholdAfter),
                  value("SELECT EventValue FROM PlayerData WHERE EventName = 'RateMePromptNumToPrompt'"));
    }
}

TEST_F(Screen_HubTest, LaterWaitsForTenMoreFinishesWhileYesAndNoEndThePromptForGood)
{
    setRateRows(1, 10, 11);
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    broadcast(Screen_Hub::HM_NETWORK_REPLY, keys("IsConnected", 1));
    ASSERT_EQ(1u, pushes().size());
    // OK is the answer for later. It leaves the player eligible; the threshold already moved to 21
    // when the prompt was shown.
    EXPECT_TRUE(broadcast(Screen_Hub::HM_DIALOGUE_OK, keys("ID", Screen_Hub::HD_RATE)));
    // 11 finishes against 21: no second prompt.
    broadcast(Screen_Hub::HM_NETWORK_REPLY, keys("IsConnected", 1));
    EXPECT_EQ(1u, pushes().size());
    // 22 is the first total above 21, so the next reply asks again.
    sql({"UPDATE LevelInfo SET TimesFinished = 22 WHERE ID = 1"});
    broadcast(Screen_Hub::HM_NETWORK_REPLY, keys("IsConnected", 1));
    EXPECT_EQ(2u, pushes().size());

    struct Answer {
        int id;
        char const* message;
        size_t links;
    };
    for (Answer const& answer : {Answer{Screen_Hub::HM_DIALOGUE_YES, "yes", 1}, Answer{Screen_Hub::HM_DIALOGUE_NO, "no", 0}}) {
        SCOPED_TRACE(answer.message);
        // The answer before has ended the prompt for good, so eligibility and threshold are set up
        // anew for each one.
        setRateRows(1, 10, 11);
        size_t const links = mMessages->count(Screen_Hub::HM_OPEN_LINK);
        EXPECT_TRUE(broadcast(answer.id, keys("ID", Screen_Hub::HD_RATE)));
        // Yes and no both end it; they differ in the link and in the message sent to analytics.
        EXPECT_EQ("0", value("SELECT EventValue FROM PlayerData WHERE EventName = 'RateMePromptEligible'"));
        EXPECT_EQ(links + answer.links, mMessages->count(Screen_Hub::HM_OPEN_LINK));
        if (answer.links == 1) {
            EXPECT_EQ(Screen_Hub::HL_RATE, intOf(*mMessages->last(Screen_Hub::HM_OPEN_LINK), "URLName"));
        }
        Tavrin::PropertyList const* analytics = mMessages->last(Screen_Hub::HM_ANALYTICS);
        ASSERT_NE(nullptr, analytics);
        EXPECT_EQ("rate_prompt", stringOf(*analytics, "button_pressed"));
        EXPECT_EQ("screen_main_menu", stringOf(*analytics, "from_location"));
        EXPECT_EQ(answer.message, stringOf(*analytics, "message"));
        size_t const before = pushes().size();
        // Far above any threshold left here, so only the lost eligibility can hold the prompt
        // back.
        sql({"UPDATE LevelInfo SET TimesFinished = 500 WHERE ID = 1"});
        broadcast(Screen_Hub::HM_NETWORK_REPLY, keys("IsConnected", 1));
        EXPECT_EQ(before, pushes().size());
    }
    // Answers to other dialogues are not the hub's.
    EXPECT_FALSE(broadcast(Screen_Hub::HM_DIALOGUE_YES, keys("ID", 99)));
    // The ID 99 is none of the hub's dialogues, so the message passes on to whoever asked.
    EXPECT_FALSE(broadcast(Screen_Hub::HM_DIALOGUE_NO, keys("ID", 99)));
}

TEST_F(Screen_HubTest, BackLeadsToTheMainMenuOnceAndTheHiddenButtonToTheDebugMenu)
{
    Screen_Hub* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, Screen_Hub::HW_DEBUG_MENU);
    EXPECT_NE(nullptr, lastPushed(Varno::ST_DEBUG_MENU));
    TestSupport::runScreens(1.0f);
    // The stack has changed and a second has passed, so the hub is looked up again rather than
    // used through the old pointer.
    screen = dynamic_cast<Screen_Hub*>(ScreenManager::getScreenWithName(Varno::ST_HUB));
    ASSERT_NE(nullptr, screen);
    press(screen, Screen_Hub::HW_BACK);
    EXPECT_TRUE(screen->isLeaving());
    // The second way back comes while the hub is already leaving and must not push another menu.
    screen->backKeyPressed();
    TestSupport::runScreens(2.0f);
    // All pushes of the test are counted, as lastPushed() could not tell one menu from two.
    int menus = 0;
    for (unsigned int type : pushedTypes())
        menus += type == Varno::ST_MAIN_MENU ? 1 : 0;
    EXPECT_EQ(1, menus);
}

TEST_F(Screen_HubTest, BackFromTheWaterDemoTheSoundsComeBackAsTheSettingsSay)
{
    // Puts the static sound flags back when the test ends, also when an ASSERT returns early;
    // otherwise later tests would run with changed settings.
    struct Saved {
        bool sound = GameSettings::soundOn;
        bool music = GameSettings::musicOn;
        bool voice = GameSettings::voiceOn;
        ~Saved()
        {
            GameSettings::soundOn = sound;
            GameSettings::musicOn = music;
            GameSettings::voiceOn = voice;
        }
    } saved;
    TestSupport::ChannelTableScope sound;
    // Music off, no voice row at all: its flag comes back on, its volume as it was.
    sql({"UPDATE Settings SET Value = 0 WHERE Name = 'MusicOn'", "DELETE FROM Settings WHERE Name = 'VoiceOn'"});
    // Each flag starts as the opposite of what is expected, so it can be right only if the hub has
    // set it.
    GameSettings::soundOn = false;
    GameSettings::musicOn = true;
    GameSettings::voiceOn = false;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // 0.25 is neither on nor off, so a volume the hub leaves alone can be told from one it sets to
    // 1 or 0.
    sounds->mSoundVolume = 0.25f;
    sounds->mMusicVolume = 0.25f;
    sounds->mVoiceVolume = 0.25f;
    Tavrin::PropertyList returning;
    // The key's presence is what counts: its value is 0 and the sounds still come back.
    returning.setValueForKey("ReturningFromWaterDemo", Tavrin::Property(0));
    Screen_Hub* screen = open(returning);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(1u, mMessages->count(Screen_Hub::HM_SOUNDS_LOADED));
    EXPECT_TRUE(GameSettings::soundOn);
    EXPECT_FALSE(GameSettings::musicOn);
    EXPECT_TRUE(GameSettings::voiceOn);
    EXPECT_FLOAT_EQ(1.0f, sounds->mSoundVolume);
    EXPECT_FLOAT_EQ(0.0f, sounds->mMusicVolume);
    // Without a row in the settings the voice flag goes on, but no volume is applied.
    EXPECT_FLOAT_EQ(0.25f, sounds->mVoiceVolume);

    // Without the key the sounds are left alone.
    ScreenManager::deleteAllScreens();
    screen = open();
    ASSERT_NE(nullptr, screen);
    // The log still holds the one message from the first opening, so the second sent none.
    EXPECT_EQ(1u, mMessages->count(Screen_Hub::HM_SOUNDS_LOADED));
}

TEST_F(Screen_HubTest, GoHubSlidesTheHubInOverTheMenuBackground)
{
    // Sets up the stack as it is below a menu: the background first, with a screen on top for the
    // hub to replace.
    ScreenManager::pushScreen(Varno::ST_MENU_BACKGROUND);
    ScreenManager::pushScreen(Varno::ST_WORLD_SELECT);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    // This test does not go through open(), so it makes the log itself, again before the hub
    // comes.
    mMessages.reset(new TestSupport::GameMessageLog());
    Varno::ScreenSettings::goHub(true, Tavrin::PropertyList());
    TestSupport::runScreens(2.0f);
    // After the slide the world selection is gone and the background has stayed where it was,
    // under the hub.
    ASSERT_EQ(2u, ScreenManager::mScreenStack.size());
    EXPECT_EQ(unsigned(Varno::ST_MENU_BACKGROUND), ScreenManager::mScreenStack[0]->getName());
    auto* hub = dynamic_cast<Screen_Hub*>(ScreenManager::mScreenStack[1]);
    ASSERT_NE(nullptr, hub);
    EXPECT_EQ(2u, hub->buttonInfos().size());
    EXPECT_EQ(-1, GameSettings::currentLevelPackIndex);
}

} // namespace
