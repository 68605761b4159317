// The level select over the content the build assembles and a save database
// made from the seed with the test's own pack: the list and its five row
// cases, the calendar, jiggle and unlock animations, presses, shares,
// messages, and bad input.
#include "game/screens/progression/Screen_LevelSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/particles/ParticleSet.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionPhase.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/FileSearchScope.h"
#include "support/ChannelTableScope.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "support/GameMessageLog.h"
#include "support/HeadlessPlatformScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/StandInLoader.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::Screen_LevelSelect;

float const FRAME = 1.0f / 60.0f;
// 2030-01-01 noon: the tests' "now".
std::time_t const kNow = 1893499200;

// SetUp hands this to the screen as its clock. Every date in the rows below is chosen as past or
// future against this one moment, so moving it changes which dated levels are open.
std::time_t fixedClock()
{
    return kNow;
}

// Each draw the screen makes through the injected random source returns this value. A test that
// needs a certain delay or burst size sets it before push(), because entry already draws from it;
// SetUp puts it back to 0.
int sRandomValue = 0;
int fixedRandom()
{
    return sRandomValue;
}

using MessageLog = TestSupport::GameMessageLog;

// One LevelInfo row of the test pack "LP_T".
struct Level {
    std::string name;
    int stars = 0;
    int unlocked = 0;
    int type = 0;
    // Both dates are pasted into the INSERT as raw SQL, so a real date must bring its own quotes,
    // as in "'2031-01-01'", while the bare word NULL stays an SQL null. The collectible below is
    // quoted by openPack instead.
    std::string start = "NULL";
    std::string end = "NULL";
    std::string collectible;
    int ignored = 0;
};

// Holds what a test of the level select needs around it: a database file of its own, the content
// folder, a fixed clock and random source, and the screen loader. Much of the state it changes is
// static and outlives the test, so whatever SetUp replaces has to be put back in TearDown. The
// usual order in a test is openPack(), then any special setting, then push().
class Screen_LevelSelectTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        // Only ST_LEVEL_SELECT is named with a real class here. The other screens the tests reach,
        // such as the game or the alert, are found as ProbeScreen objects whose properties show
        // what they were started with. The pointer is kept because removeScreenLoader needs the
        // same one.
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&TestSupport::loadOrStandIn<Varno::ST_LEVEL_SELECT, Screen_LevelSelect>));
        ScreenManager::addScreenLoader(50, mLoader);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        // The text is a date format that the screen fills with a level's start day. The test of
        // dated levels overwrites it, and this line brings it back for whichever test runs next.
        TestSupport::addTexts(Tavrin::LANGUAGE_ENGLISH_NTSC, {{"DO_NOT_OPEN", "Opens %Y-%m-%d"}});
        Screen_LevelSelect::setClock(&fixedClock);
        Screen_LevelSelect::setRandom(&fixedRandom);
        sRandomValue = 0;
        mSavedPack = Varno::GameSettings::currentLevelPackName;
        channels.reset(new TestSupport::ChannelTableScope);
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
    }

    void TearDown() override
    {
        // The screens go first, while the database, the clock and the sound channels they were
        // built on still exist. Only then are the loader, the database and the static settings
        // taken away.
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        Tavrin::DatabaseManager::closeDatabase();
        Screen_LevelSelect::setClock(nullptr);
        Screen_LevelSelect::setRandom(nullptr);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
        Varno::GameSettings::currentLevelPackName = mSavedPack;
        channels.reset();
    }

    std::unique_ptr<TestSupport::ChannelTableScope> channels;

    // The seed, then the test pack's rows in ID order.
    void openPack(std::vector<Level> const& levels, std::vector<std::string> const& more = {})
    {
        std::vector<std::string> statements = {TestSupport::readWholeFile(VARNO_SEED_SQL)};
        // Row i gets ID 100 + i, and its place in that order is the button index the tests use:
        // the third level has ID 102, button widget 302 and, if it shows a collectible, icon
        // widget 402.
        int id = 100;
        for (Level const& l : levels) {
            statements.push_back(
                "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, Type, StartDate, EndDate,"
                " CollectibleFound, IgnoreInStarCount) VALUES (" +
                std::to_string(id) + ", '" + l.name + "', '/Varno/Levels/LP_T/" + l.name + "', 'LP_T', " +
                std::to_string(l.stars) + ", " + std::to_string(l.unlocked) + ", " + std::to_string(l.type) + ", " +
                l.start + ", " + l.end + ", '" + l.collectible + "', " + std::to_string(l.ignored) + ")");
            ++id;
        }
        // The extra statements run after the rows are in, so a test can spoil a table that was
        // filled properly, as the one with DROP TABLE does.
        statements.insert(statements.end(), more.begin(), more.end());
        // A failed ASSERT leaves only this helper, not the test that called it. A test that opens
        // several packs closes the database and deletes the file between them, so that each one is
        // made afresh at the same path.
        ASSERT_TRUE(TestSupport::TestDatabase::make(mPath, statements));
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mPath));
        Varno::GameSettings::currentLevelPackName = "LP_T";
    }

    Screen_LevelSelect* push()
    {
        // The push is only queued until commitScreenChanges, and one update follows it. The tests
        // therefore see the screen one frame after entry, with timers already 1/60 s shorter. The
        // result is null if the screen is missing or of another class.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(Varno::ST_LEVEL_SELECT);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(FRAME);
        return dynamic_cast<Screen_LevelSelect*>(ScreenManager::getScreenWithName(Varno::ST_LEVEL_SELECT));
    }

    static void frames(int count, float dt = FRAME)
    {
        for (int i = 0; i < count; ++i)
            ScreenManager::update(dt);
    }

    // A finger down and up on the widget's centre, as the player presses it.
    static void press(Screen_LevelSelect* screen, int id)
    {
        Tavrin::Widget* widget = screen->widget(id);
        ASSERT_NE(nullptr, widget);
        // The point is read once, so that the finger goes up exactly where it went down even if
        // the widget moves or changes scale in between. Each touch gets its own update, which
        // makes a press cost two frames; the tests that check timers count on that.
        Vector2 const at = widget->getWorldPosition();
        screen->touchDown(0, at);
        ScreenManager::update(FRAME);
        screen->touchUp(0, at);
        ScreenManager::update(FRAME);
    }

    static Tavrin::Widget_PushButton* button(Screen_LevelSelect* screen, int index)
    {
        // Level buttons have the widget IDs 300 to 319. The cast gives null for an ID that is
        // absent or belongs to another kind of widget, which is the case when no layout was built.
        return dynamic_cast<Tavrin::Widget_PushButton*>(screen->widget(300 + index));
    }

    static std::string normalTexture(Screen_LevelSelect* screen, int index)
    {
        Tavrin::Widget_PushButton* b = button(screen, index);
        // A missing button or texture gives an empty name, so a comparison fails with a readable
        // message and does not stop on a null pointer.
        return b != nullptr && !b->getNormalTexture().isNull() ? b->getNormalTexture()->getFileName() : "";
    }

    // Reads the save file through its path, not through the screen, and so proves what was really
    // written. The columns of a row come back joined by a bar, as in "a|1".
    std::vector<std::string> rows(std::string const& select) { return TestSupport::TestDatabase::rows(mPath, select); }

    int datedUnlockSounds() const
    {
        // The file is opened at its end, so tellg gives its size in bytes. A logged PlayBuffer
        // call counts as this sound when its length equals that size, since the log is matched by
        // length and not by name.
        std::ifstream file(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Audio/level_select_dated_unlock.raw",
                           std::ios::binary | std::ios::ate);
        uint32_t const length = static_cast<uint32_t>(file.tellg());
        int plays = 0;
        for (auto const& call : mMedia.named("PlayBuffer"))
            plays += call.length == length ? 1 : 0;
        return plays;
    }

    TestSupport::MediaCallLog mMedia;
    TestSupport::TempDir mDir;
    // Built from mDir, which must stay declared above it: members are initialised in the order of
    // their declaration.
    std::string mPath = mDir.file("save.db");
    TestSupport::FileSearchScope mFiles{VARNO_CONTENT_BUILD_DIR};
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Vector2 mSavedSize;
    std::string mSavedPack;
};

// A plain level of type 0 without dates, so its Unlocked value alone decides whether it is open,
// except in the first row, which entry unlocks.
Level level(std::string const& name, int unlocked = 0, int stars = 0)
{
    Level l;
    l.name = name;
    l.unlocked = unlocked;
    l.stars = stars;
    return l;
}

// Type 2 makes the dates count. A start of "NULL" means there is nothing to wait for, so a level
// that is still locked opens on the next entry. Pass real dates with their SQL quotes.
Level dated(std::string const& name, int unlocked, std::string const& start, std::string const& end = "NULL")
{
    Level l = level(name, unlocked);
    l.type = 2;
    l.start = start;
    l.end = end;
    return l;
}

// ---------------------------------------------------------------- level list

TEST_F(Screen_LevelSelectTest, Entry_UnlocksTheFirstRowAndCountsOnlyCountedStars)
{
    // Row c has three stars but is left out of both halves of the label: a and b can earn 3 each,
    // which makes 6, and a has 2, hence "2/6". Row a is stored as locked, so the 1 read back for
    // it is the entry's own write.
    Level ignored = level("c", 1, 3);
    ignored.ignored = 1;
    openPack({level("a", 0, 2), level("b"), ignored});
    // The log has to exist before push(), because the messages it should catch are sent while the
    // screen is being entered.
    MessageLog log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ((std::vector<std::string>{"a|1", "b|0", "c|1"}),
              rows("SELECT Name, Unlocked FROM LevelInfo WHERE PackName = 'LP_T' ORDER BY ID"));
    auto* stars = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(100));
    ASSERT_NE(nullptr, stars);
    EXPECT_EQ("2/6", stars->getText());
    EXPECT_EQ(0u, log.count(53));
    ASSERT_NE(nullptr, screen->buttonInfo(0));
    EXPECT_TRUE(screen->buttonInfo(0)->unlocked);
    EXPECT_EQ("/Varno/Levels/LP_T/a", screen->buttonInfo(0)->filename);
    EXPECT_FALSE(screen->buttonInfo(1)->unlocked);
    EXPECT_EQ(nullptr, screen->buttonInfo(3));
    // The text of an open button is its index plus one, while a locked one stays blank. So row c
    // shows "3" although the level before it is locked.
    EXPECT_EQ("1", button(screen, 0)->getText());
    EXPECT_EQ("", button(screen, 1)->getText());
    EXPECT_EQ("3", button(screen, 2)->getText());
    EXPECT_EQ("/Varno/Textures/ui_lev_icon_2_gnomes.png", normalTexture(screen, 0));
    EXPECT_EQ("/Varno/Textures/ui_lev_icon_locked.png", normalTexture(screen, 1));
    // A level that counts no stars shows no dots for them.
    EXPECT_EQ(Screen_LevelSelect::STARLESS_TEXTURE, normalTexture(screen, 2));
    EXPECT_EQ(Screen_LevelSelect::STARLESS_HIGHLIGHT_TEXTURE, button(screen, 2)->getHilightTexture()->getFileName());
    EXPECT_EQ(Tavrin::Color(150, 150, 150, 255), button(screen, 1)->getHilightColor());
    // The layout has all 20 buttons whatever the size of the pack; those without a row are hidden,
    // not removed. Widget 399 is only the pattern for placing collectibles and must not show
    // itself.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i < 3, button(screen, i)->isVisible()) << i;
    EXPECT_FALSE(screen->widget(399)->isVisible());
}

// Complete means that the earned stars equal the possible ones. An empty pack has 0 of 0 and so
// counts as complete, while 5 of 6 sends neither message.
TEST_F(Screen_LevelSelectTest, AllStarsEarned_SendsTheTwoCompletionMessagesInOrder)
{
    struct Case {
        char const* what;
        std::vector<Level> levels;
        bool complete;
        char const* label;
    };
    std::vector<Case> const cases = {{"all three stars", {level("a", 1, 3), level("b", 1, 3)}, true, "6/6"},
                                     {"no level at all", {}, true, "0/0"},
                                     {"one short", {level("a", 1, 3), level("b", 1, 2)}, false, "5/6"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openPack(c.levels);
        MessageLog log;
        Screen_LevelSelect* screen = push();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(c.label, dynamic_cast<Tavrin::Widget_Label*>(screen->widget(100))->getText());
        // Entry sends other messages too, so only IDs 53 and 60 are picked out, in the order they
        // were sent. Comparing the whole list also catches a message that is sent twice.
        std::vector<int> completion;
        for (int id : log.ids)
            if (id == 53 || id == 60)
                completion.push_back(id);
        std::vector<int> const expected = c.complete ? std::vector<int>{53, 60} : std::vector<int>();
        EXPECT_EQ(expected, completion);
        if (c.levels.empty()) {
            EXPECT_FALSE(button(screen, 0)->isVisible());
        }
        // The screen goes before the database it was built from, and the file before the next
        // openPack, so that no row of this case reaches the next one.
        ScreenManager::deleteAllScreens();
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mPath.c_str());
    }
}

TEST_F(Screen_LevelSelectTest, TheFiveRowCases_GiveTheirLooksAndWrites)
{
    // Row 0 stays the entry's unlocked first level.
    openPack({level("first", 1, 1), level("locked"), dated("expired", 1, "'2020-01-01'", "'2029-12-31'"),
              dated("waiting", 0, "'2031-01-01'"), dated("opens", 0, "NULL"), dated("lasting", 1, "NULL", "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int index;
        bool open;
        std::string texture;
        bool sprite;
    };
    // Now is noon on 2030-01-01. Row 2 ended on 2029-12-31 and is closed in spite of its stored 1.
    // Row 3 starts in 2031 and waits behind a calendar. Row 4 has no start date, so it opens on
    // this entry and gets a sprite for the unlock animation. Row 5 was open before and needs no
    // animation.
    for (Case const& c : std::vector<Case>{{1, false, "/Varno/Textures/ui_lev_icon_locked.png", false},
                                           {2, false, "/Varno/Textures/clear.png", false},
                                           {3, false, "/Varno/Textures/clear.png", true},
                                           {4, true, "/Varno/Textures/ui_lev_icon_0_gnomes.png", true},
                                           {5, true, "/Varno/Textures/ui_lev_icon_0_gnomes.png", false}}) {
        SCOPED_TRACE(c.index);
        ASSERT_NE(nullptr, screen->buttonInfo(c.index));
        EXPECT_EQ(c.open, screen->buttonInfo(c.index)->unlocked);
        EXPECT_EQ(c.texture, normalTexture(screen, c.index));
        EXPECT_EQ(c.sprite, screen->spriteOfButton(button(screen, c.index)) != nullptr);
    }
    ASSERT_EQ(1u, screen->calendarSprites().size());
    // Sprites are named after the button index, not after their place in their own list: the only
    // calendar stands on button 3 and the only unlock on button 4.
    EXPECT_EQ("gift3", std::string(screen->calendarSprites()[0]->getName()));
    ASSERT_EQ(1u, screen->unlockSprites().size());
    EXPECT_EQ("gift4", std::string(screen->unlockSprites()[0]->getName()));
    // The opened level waits hidden for its animation; the expired one keeps its row.
    EXPECT_EQ(Vector2(0, 0), button(screen, 4)->getBaseSize());
    EXPECT_FLOAT_EQ(0.0f, button(screen, 4)->getTextScale());
    EXPECT_EQ("5", button(screen, 4)->getText());
    EXPECT_EQ((std::vector<std::string>{"expired|1", "opens|1", "waiting|0"}),
              rows("SELECT Name, Unlocked FROM LevelInfo WHERE Type = 2 AND Unlocked IS NOT NULL AND Name IN"
                   " ('expired', 'opens', 'waiting') ORDER BY Name"));
    EXPECT_EQ(1, datedUnlockSounds());
}

TEST_F(Screen_LevelSelectTest, TwoDateUnlocks_TwoSpritesInButtonOrderAndOneSound)
{
    // The two dated rows are kept apart by a locked plain one, so list places 0 and 1 belong to
    // buttons 1 and 3. A mix-up of the two kinds of index would show in the names. The sound is
    // played once for the entry, not once for each opened level.
    openPack({level("first", 1), dated("x", 0, "'2029-01-01'"), level("mid"), dated("y", 0, "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(2u, screen->unlockSprites().size());
    EXPECT_EQ("gift1", std::string(screen->unlockSprites()[0]->getName()));
    EXPECT_EQ("gift3", std::string(screen->unlockSprites()[1]->getName()));
    EXPECT_EQ(1, datedUnlockSounds());
}

TEST_F(Screen_LevelSelectTest, AStartDatePast2038_IsStillToCome)
{
    // 2039-06-01 is about 2190499200 seconds after 1970, more than a signed 32-bit count can hold
    // (2147483647). Wrapped round it would be negative, lie in the past and open the level at
    // once; the stored 0 shows that this did not happen.
    openPack({level("first", 1), dated("far", 0, "'2039-06-01'")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(1u, screen->calendarSprites().size());
    EXPECT_TRUE(screen->unlockSprites().empty());
    EXPECT_EQ((std::vector<std::string>{"0"}), rows("SELECT Unlocked FROM LevelInfo WHERE Name = 'far'"));
}

TEST_F(Screen_LevelSelectTest, AHeadlessRunsDate_IsTheListsNow)
{
    // With the fixed clock taken away, the screen's time comes from the date given to the headless
    // platform.
    Screen_LevelSelect::setClock(nullptr);
    struct Case {
        char const* date;
        bool tomorrowOpen;
    };
    for (Case const c : {Case{"2030-01-01", false}, Case{"2030-01-02", true}}) {
        SCOPED_TRACE(c.date);
        TestSupport::HeadlessPlatformScope platform({std::string("--date=") + c.date});
        ASSERT_TRUE(platform.started());
        // The clean-up stands at the head of the loop here, so on the first pass there is no
        // database open yet. The screen of the pass before is removed by push().
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mPath.c_str());
        openPack({level("first", 1), dated("today", 0, "'2030-01-01'"), dated("tomorrow", 0, "'2030-01-02'")});
        Screen_LevelSelect* screen = push();
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, screen->buttonInfo(2));
        // The level of 2030-01-01 is open under both dates, because a start day counts as reached
        // on the day itself. Only the level of 2030-01-02 tells the two runs apart.
        EXPECT_TRUE(screen->buttonInfo(1)->unlocked);
        EXPECT_EQ(c.tomorrowOpen, screen->buttonInfo(2)->unlocked);
    }
}

TEST_F(Screen_LevelSelectTest, Calendars_TakeTheirPictureByButtonIndexModuloThree)
{
    std::vector<Level> levels = {level("first", 1)};
    for (int i = 1; i <= 6; ++i)
        levels.push_back(dated("d" + std::to_string(i), 0, "'2035-01-01'"));
    openPack(levels);
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(6u, screen->calendarSprites().size());
    for (size_t i = 0; i < 6; ++i) {
        Tavrin::Sprite* sprite = screen->calendarSprites()[i];
        // Button 0 carries the plain first level, so calendar i belongs to button i + 1. The frame
        // height gives the picture away: index 1 has 76 pixels, index 2 has 72, index 3 is back at
        // 80, and so on.
        int const index = static_cast<int>(i) + 1;
        SCOPED_TRACE(index);
        EXPECT_EQ("gift" + std::to_string(index), std::string(sprite->getName()));
        ASSERT_FALSE(sprite->getAnimation("idle").isNull());
        // Each calendar's frames are 4 pixels shorter than the one before.
        EXPECT_FLOAT_EQ(80.0f - 4.0f * (index % 3), sprite->getAnimation("idle")->getFrameSize().y);
        EXPECT_EQ(button(screen, index)->getLayer() + 1, sprite->getLayer());
    }
}

TEST_F(Screen_LevelSelectTest, LevelNumbers_StandSmallerInTheChineseLanguages)
{
    struct Case {
        Tavrin::Language language;
        bool smaller;
    };
    for (Case const c : {Case{Tavrin::LANGUAGE_CHINESE_SIMPLIFIED, true}, Case{Tavrin::LANGUAGE_CHINESE_TRADITIONAL, true},
                         Case{Tavrin::LANGUAGE_ENGLISH_NTSC, false}, Case{Tavrin::LANGUAGE_RUSSIAN, false}}) {
        SCOPED_TRACE(c.language);
        openPack({level("a", 1)});
        // The language must be set before push(), since the padding is checked as the entry left
        // it.
        Tavrin::TextManager::setCurrentLanguage(c.language);
        Screen_LevelSelect* screen = push();
        ASSERT_NE(nullptr, screen);
        Tavrin::Widget_PushButton* b = button(screen, 0);
        // The pack has a single level, so button 1 has no number to fit and serves as the measure
        // for the other languages. In the two Chinese ones the padding is 0.65 of the button's
        // scaled height.
        if (c.smaller)
            EXPECT_FLOAT_EQ(0.65f * b->getLocalScale().y * b->getBaseSize().y, b->getEdgePadding().y);
        else
            EXPECT_FLOAT_EQ(button(screen, 1)->getEdgePadding().y, b->getEdgePadding().y);
        ScreenManager::deleteAllScreens();
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mPath.c_str());
    }
}

TEST_F(Screen_LevelSelectTest, FoundCollectibles_SitOnTheirButtonsAs399SitsOn300)
{
    // The four rows cover the ways a collectible can go: none found on a, a known one on an open
    // level, a name without a picture, and a known one on a locked level. Only the second gets an
    // icon.
    Level shell = level("s", 1);
    shell.collectible = "shell";
    Level unknown = level("u", 1);
    unknown.collectible = "nothing_like_it";
    Level gear = level("g", 0);
    gear.collectible = "gear";
    openPack({level("a", 1), shell, unknown, gear});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    // A collectible's icon has the widget ID 400 plus the button index and exists only if it was
    // made, so a lookup that gives null is the proof that a level shows none.
    auto* icon = dynamic_cast<Tavrin::Widget_Label*>(screen->widget(401));
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ("/Varno/Textures/find_icon_1.png", icon->getBGTexture()->getFileName());
    // The layout places 399 relative to 300 by hand. The same offset is added to button 1's own
    // position, so moving that pair in the layout moves all the icons without a change here.
    Vector2 const expected =
        button(screen, 1)->getLocalPosition() + (screen->widget(399)->getLocalPosition() - screen->widget(300)->getLocalPosition());
    EXPECT_EQ(expected, icon->getLocalPosition());
    EXPECT_EQ(screen->widget(399)->getLayer(), icon->getLayer());
    EXPECT_EQ(nullptr, screen->widget(400));
    EXPECT_EQ(nullptr, screen->widget(402));
    // A locked level shows no collectible.
    EXPECT_EQ(nullptr, screen->widget(403));
}

TEST_F(Screen_LevelSelectTest, NoPackChosen_AsksForTheLevelFolderAndTakesTheAnswer)
{
    openPack({level("a", 1)});
    // openPack has just chosen LP_T, so the choice must be cleared after it and before push().
    Varno::GameSettings::currentLevelPackName = "";
    MessageLog log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    // Without a pack the screen asks for the png files of the level folder through message 3 and
    // builds no list. The buttons stay visible but have no level behind them, so the press further
    // down must not open the door.
    PropertyList const* request = log.last(3);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("/Content/Levels", (*request)["dir"].asString());
    EXPECT_EQ("png", (*request)["extension"].asString());
    EXPECT_EQ(nullptr, screen->buttonInfo(0));
    EXPECT_TRUE(button(screen, 0)->isVisible());
    // The answer is taken as the screen's own even when it carries no properties at all.
    EXPECT_TRUE(screen->messageRx(Tavrin::Message(16, 4)));
    press(screen, 300);
    EXPECT_FALSE(screen->isOpeningDoor());
}

TEST_F(Screen_LevelSelectTest, PastTwentyRows_OnlyTwentyButtonsAndTheRestLogged)
{
    std::vector<Level> levels;
    for (int i = 0; i < 23; ++i)
        levels.push_back(level("l" + std::to_string(i), 1));
    // 23 rows for 20 buttons leave 3 over. The surplus is dropped from the list and from the
    // names, so index 19 is the last valid one, and the loss is reported in the log.
    openPack(levels);
    TestSupport::LogCapture log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    EXPECT_NE(nullptr, screen->buttonInfo(19));
    EXPECT_EQ(nullptr, screen->buttonInfo(20));
    EXPECT_EQ(20u, screen->levelNames().size());
    EXPECT_TRUE(log.contains("3 levels past the 20 buttons"));
    EXPECT_EQ(nullptr, screen->widget(420));
}

// ---------------------------------------------------------------- animations

TEST_F(Screen_LevelSelectTest, CalendarIdle_StartsAfterItsDelayAndNeverForADelayOfZero)
{
    struct Case {
        int random;
        float delay;
    };
    // A random value of 5000 gives a delay of 1 s and 10000 gives 2 s. A delay of 0 does not mean
    // an immediate start: such a calendar stays still for good.
    for (Case const c : {Case{5000, 1.0f}, Case{10000, 2.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.random);
        sRandomValue = c.random;
        openPack({level("first", 1), dated("w", 0, "'2035-01-01'")});
        Screen_LevelSelect* screen = push();
        ASSERT_NE(nullptr, screen);
        ASSERT_EQ(1u, screen->calendarSprites().size());
        Tavrin::Sprite* calendar = screen->calendarSprites()[0];
        // The first update after entry has counted one frame off already.
        EXPECT_NEAR(c.delay > 0.0f ? c.delay - FRAME : 0.0f, screen->calendarIdleDelay(calendar), 1e-4f);
        std::vector<int> events;
        // The sprite reports its events through a callback with an untyped record. Only the event
        // number is copied out, because the test needs nothing else once the call is over.
        struct Recorder {
            std::vector<int>* events;
            void got(void* record)
            {
                events->push_back(static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(record)->event);
            }
        } recorder{&events};
        calendar->setAnimationEventCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Recorder>(&recorder, &Recorder::got)));
        float started = -1.0f;
        // 200 frames are 3.3 s, enough for the longest delay of 2 s. With a delay of 0 the
        // condition for a start is never met, so the loop runs to its end and proves the calendar
        // idle for that whole time.
        for (int i = 0; i < 200 && started < 0.0f; ++i) {
            frames(1);
            if (screen->calendarIdleDelay(calendar) <= 0.0f && c.delay > 0.0f)
                started = i * FRAME;
        }
        if (c.delay > 0.0f) {
            // For a delay of 1 s, push() has used one frame and 59 are left, so the delay runs out
            // at i = 58. That makes 58/60 + 1/60 s, one frame short of the full second and within
            // the two frames allowed.
            EXPECT_NEAR(c.delay, started + FRAME, 2 * FRAME);
            // The start is reported when the calendar is next stepped (every 0.6 s).
            frames(40);
            EXPECT_NE(events.end(), std::find(events.begin(), events.end(), Tavrin::AET_PLAY));
        } else {
            EXPECT_FLOAT_EQ(0.0f, screen->calendarIdleDelay(calendar));
            frames(60);
            EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), Tavrin::AET_PLAY));
        }
        // The callback points at the recorder on this loop's stack, so it must be taken off before
        // the recorder goes out of scope.
        calendar->setAnimationEventCallback(Tavrin::SharedPtr<Tavrin::Callback>());
        ScreenManager::deleteAllScreens();
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mPath.c_str());
    }
}

TEST_F(Screen_LevelSelectTest, ALockedPress_JigglesAlongTheCurveAndAPressRestartsIt)
{
    openPack({level("a", 1), level("b")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget* locked = screen->widget(301);
    press(screen, 301);
    // The press lands in the second frame; the first jiggle step follows in the next update.
    EXPECT_FLOAT_EQ(0.5f, screen->buttonJiggle(locked));
    frames(1);
    Tavrin::SharedPtr<Tavrin::Curve> curve;
    Tavrin::CurveManager::getInstancePtr()->getCurve(&curve, "/Varno/Curves/one_to_one_bounce_fade.xml",
                                                     Tavrin::SharedPtr<Tavrin::Callback>());
    ASSERT_FALSE(curve.isNull());
    // Works the expected squash out afresh. One frame after the press 0.4833 s of 0.5 s are left,
    // so the curve is read at 0.0333. Its distance from 1, divided by four, is added to the width
    // and taken from the height. The check that c is not 0 keeps the two comparisons from passing
    // on a button that stands still.
    float const c = (curve->evaluate(1.0f - (0.5f - FRAME) / 0.5f) - 1.0f) * 0.25f;
    EXPECT_NE(0.0f, c);
    EXPECT_NEAR(1.0f + c, locked->getLocalScale().x, 1e-4f);
    EXPECT_NEAR(1.0f - c, locked->getLocalScale().y, 1e-4f);
    // Eleven frames have now passed since the press, so about 0.317 s are left, just under the
    // limit of 0.333 s. The second press must then set the full 0.5 s again and not add to what is
    // left.
    frames(10);
    float const partway = screen->buttonJiggle(locked);
    EXPECT_LT(partway, 0.5f - 10 * FRAME);
    press(screen, 301);
    EXPECT_FLOAT_EQ(0.5f, screen->buttonJiggle(locked));
    // 40 frames are 0.67 s, longer than the jiggle. The timer must stop at exactly 0 and the scale
    // return to 1 in both directions, or the button would stay bent.
    frames(40);
    EXPECT_FLOAT_EQ(0.0f, screen->buttonJiggle(locked));
    EXPECT_NEAR(1.0f, locked->getLocalScale().x, 1e-5f);
    EXPECT_NEAR(1.0f, locked->getLocalScale().y, 1e-5f);
    EXPECT_FALSE(screen->isOpeningDoor());
}

TEST_F(Screen_LevelSelectTest, UnlockSequence_OpensTheSpritesInTurnWithBurstsAndGrowsTheButtonsBack)
{
    sRandomValue = 1;
    openPack({level("first", 1), dated("x", 0, "NULL"), dated("y", 0, "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(2u, screen->unlockSprites().size());
    // Half a second passes without a start, since the sequence waits for the end of the screen
    // transition and not for a time after entry.
    frames(30);
    EXPECT_EQ(-1, screen->unlockIndex());
    screen->notifyTransitionPhaseChange(Tavrin::TRANSITION_DONE);
    // The first sprite follows the transition after about a quarter of a second: nothing after 14
    // frames (0.23 s), started after 16 (0.27 s).
    frames(14);
    EXPECT_EQ(-1, screen->unlockIndex());
    frames(2);
    ASSERT_EQ(0, screen->unlockIndex());
    // 6 + 1 % 3 = 7 gifts.
    EXPECT_EQ(7, screen->particles()->getLiveCount());
    // The length of the opening animation belongs to the content, so the test waits for the index
    // to move on. The cap of 120 frames makes a stuck sequence fail instead of hanging. The 14
    // particles afterwards are two bursts of 7, the first still alive.
    int frame = 0;
    while (screen->unlockIndex() == 0 && frame++ < 120)
        frames(1);
    ASSERT_EQ(1, screen->unlockIndex());
    EXPECT_EQ(14, screen->particles()->getLiveCount());
    // The first opened one fades and its button grows back meanwhile.
    frames(20);
    // An opened sprite stays in the list while it fades, so index 1 still means the second one.
    // The list is emptied only later, and by then the buttons have their full size and text scale
    // back.
    ASSERT_EQ(2u, screen->unlockSprites().size());
    EXPECT_LT(screen->unlockSprites()[0]->getTint().a, 255);
    EXPECT_GT(button(screen, 1)->getBaseSize().x, 0.0f);
    frame = 0;
    while (!screen->unlockSprites().empty() && frame++ < 600)
        frames(1);
    EXPECT_TRUE(screen->unlockSprites().empty());
    EXPECT_EQ(nullptr, screen->spriteOfButton(button(screen, 1)));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(screen->buttonSize(), button(screen, index)->getBaseSize());
        EXPECT_FLOAT_EQ(screen->buttonTextScale(), button(screen, index)->getTextScale());
    }
    EXPECT_EQ(Vector2(100, 100), screen->buttonSize());
}

TEST_F(Screen_LevelSelectTest, Bursts_StopAtFiftyParticlesThatFall)
{
    // 6 + 2 % 3 makes 8 particles a burst. Ten bursts would be 80, but the live count is held at
    // 50.
    sRandomValue = 2;
    openPack({level("first", 1), dated("x", 0, "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    for (int i = 0; i < 10; ++i)
        screen->_playUnlockAnimationForSprite(0);
    EXPECT_EQ(50, screen->particles()->getLiveCount());
    // The pack has one unlock sprite, so 5 and -1 lie outside the list on either side. Both calls
    // must return without touching a sprite.
    screen->_playUnlockAnimationForSprite(5);
    screen->_playUnlockAnimationForSprite(-1);
    EXPECT_EQ(50, screen->particles()->getLiveCount());
    // Vertical speed grows by 32 px/s^2.
    Tavrin::Particle const* p = screen->particles()->getParticle(0);
    frames(2);
    // The speed is copied because p points at the live particle, which the next update changes.
    // One frame of gravity adds 32/60, about 0.53.
    float const before = p->vel.y;
    frames(1);
    EXPECT_NEAR(32.0f * FRAME, p->vel.y - before, 0.5f);
    frames(100);
    EXPECT_EQ(0, screen->particles()->getLiveCount());
}

TEST_F(Screen_LevelSelectTest, AnUnlockEventOutsideASequence_IsIgnored)
{
    openPack({level("first", 1), dated("x", 0, "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    // A hand-made stop event, the kind that moves a running sequence on to its next sprite. It is
    // sent once before the sequence has begun and once after it has emptied the list; both times
    // the index must stay at -1, or a step would run without a sprite.
    Tavrin::Sprite::AnimationEventCallbackParameters record{screen->unlockSprites()[0],
                                                            screen->unlockSprites()[0]->getCurrentAnimation(),
                                                            Tavrin::AET_STOP, -1};
    screen->_spriteAnimationEventCallback(&record);
    EXPECT_EQ(-1, screen->unlockIndex());
    screen->notifyTransitionPhaseChange(Tavrin::TRANSITION_DONE);
    int frame = 0;
    while (!screen->unlockSprites().empty() && frame++ < 600)
        frames(1);
    ASSERT_TRUE(screen->unlockSprites().empty());
    screen->_spriteAnimationEventCallback(&record);
    EXPECT_EQ(-1, screen->unlockIndex());
}

// ---------------------------------------------------------------- flow

TEST_F(Screen_LevelSelectTest, AnOpenLevel_OpensTheDoorWhoseEndStartsTheLevel)
{
    openPack({level("a", 1), level("b")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    press(screen, 300);
    EXPECT_TRUE(screen->isOpeningDoor());
    EXPECT_EQ("/Varno/Levels/LP_T/a", screen->selectedLevel());
    // While the door opens, the other buttons are dead: the locked level does not jiggle, and
    // button 200 does not leave the screen.
    press(screen, 301);
    EXPECT_FLOAT_EQ(0.0f, screen->buttonJiggle(screen->widget(301)));
    press(screen, 200);
    EXPECT_FALSE(screen->isLeaving());
    TestSupport::ProbeScreen* game = nullptr;
    // The game screen is pushed only when the door has finished, so the test waits for it to
    // appear, for at most 300 frames or 5 s.
    for (int i = 0; i < 300 && game == nullptr; ++i) {
        frames(1);
        game = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::getScreenWithName(Varno::ST_GAME));
    }
    ASSERT_NE(nullptr, game);
    // The row stores its file name without an ending, and the screen adds ".png" when it hands the
    // level on.
    EXPECT_EQ("/Varno/Levels/LP_T/a.png", game->properties()["Level"].asString());
    EXPECT_EQ(Vector2(64, 96), game->properties()["CameraSize"].asVector2());
    EXPECT_EQ(Vector2(0, 0), game->properties()["CameraPos"].asVector2());
}

TEST_F(Screen_LevelSelectTest, TheBackKey_StillLeavesWhileTheDoorOpens)
{
    openPack({level("a", 1)});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    press(screen, 300);
    ASSERT_TRUE(screen->isOpeningDoor());
    // The key is not held back by the door as button 200 is. Two seconds of frames follow, so that
    // a late end of the door would have had time to start the level.
    screen->backKeyPressed();
    EXPECT_TRUE(screen->isLeaving());
    frames(120);
    // The door's end no longer starts the level the player turned back from.
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_WORLD_SELECT));
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_GAME));
}

TEST_F(Screen_LevelSelectTest, ADatedLevelBeforeItsDay_ShowsItsDayAndJigglesItsCalendar)
{
    struct Case {
        std::string format;
        std::string shown;
    };
    // A format whose result does not fit is shown as it stands.
    for (Case const& c : std::vector<Case>{{"Opens %Y-%m-%d", "Opens 2031-03-04"},
                                           {std::string(600, '~') + "%Y", std::string(600, '~') + "%Y"}}) {
        SCOPED_TRACE(c.shown.substr(0, 16));
        // The text is replaced before the screen is pushed. The long format has 600 fill
        // characters, so that its result overruns the room for it; the trace above prints only 16
        // of them.
        TestSupport::addTexts(Tavrin::LANGUAGE_ENGLISH_NTSC, {{"DO_NOT_OPEN", c.format}});
        openPack({level("a", 1), dated("w", 0, "'2031-03-04'")});
        Screen_LevelSelect* screen = push();
        ASSERT_NE(nullptr, screen);
        Tavrin::Sprite* calendar = screen->spriteOfButton(screen->widget(301));
        ASSERT_NE(nullptr, calendar);
        press(screen, 301);
        // The alert is queued by the press and is on the stack only after another update.
        frames(1);
        auto* alert =
            dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::getScreenWithName(Varno::ST_FULL_SCREEN_ALERT));
        ASSERT_NE(nullptr, alert);
        EXPECT_EQ(c.shown, alert->properties()["Text"].asString());
        // The jiggle belongs to the calendar, which covers the button, and the button itself keeps
        // still. The scale taken below is one from mid-jiggle, so it must differ from the scale at
        // rest half a second later.
        EXPECT_GT(screen->spriteJiggle(calendar), 0.0f);
        EXPECT_FLOAT_EQ(0.0f, screen->buttonJiggle(screen->widget(301)));
        // The calendar squashes around its fitted scale.
        Vector2 const scale = calendar->getLocalScale();
        frames(30);
        EXPECT_FLOAT_EQ(0.0f, screen->spriteJiggle(calendar));
        EXPECT_NE(scale, calendar->getLocalScale());
        ScreenManager::deleteAllScreens();
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mPath.c_str());
    }
}

TEST_F(Screen_LevelSelectTest, NetworkAnswers_CountOnlyAfterTheFacebookButton)
{
    openPack({level("a", 1)});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    MessageLog log;
    // The same kind of answer is sent three times. It is refused before the button is pressed,
    // consumed once while the screen waits, and refused again afterwards, since the first answer
    // ends the wait.
    Tavrin::Message answer(16, 30);
    answer.mProperties.setValueForKey("IsConnected", Property(1));
    EXPECT_FALSE(screen->messageRx(answer));
    EXPECT_EQ(0u, log.count(64));
    // The share buttons are shown only when the platform reports them as available, so the test
    // makes this one visible by hand before pressing it.
    screen->widget(210)->setVisible(true);
    press(screen, 210);
    EXPECT_EQ(1u, log.count(29));
    EXPECT_TRUE(screen->isWaitingForNetwork());
    EXPECT_TRUE(screen->messageRx(answer));
    EXPECT_EQ(1u, log.count(64));
    EXPECT_FALSE(screen->messageRx(answer));

    press(screen, 210);
    // An answer without "IsConnected" counts as not connected. It is still consumed, but leads to
    // the error dialogue instead of message 64.
    EXPECT_TRUE(screen->messageRx(Tavrin::Message(16, 30)));
    frames(1);
    auto* dialogue = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::getScreenWithName(Varno::ST_DIALOGUE));
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(6, dialogue->properties()["ID"].asInt());
    EXPECT_EQ(0, dialogue->properties()["DialogueType"].asInt());
    EXPECT_EQ(Tavrin::TextManager::getString("WHOOPS"), dialogue->properties()["Header"].asString());
}

TEST_F(Screen_LevelSelectTest, ShareAvailability_TheTweetsIsPassedOnTheFacebooksIsNot)
{
    openPack({level("a", 1)});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    struct Case {
        // Message 54 shows or hides widget 211 and returns false, which lets other receivers have
        // it too. Message 61 does the same for widget 210 but returns true. Each is sent with 1
        // and then 0, so the second proves that a visible button is hidden again.
        int id;
        int widget;
        int available;
        bool consumed;
    };
    for (Case const c : {Case{54, 211, 1, false}, Case{54, 211, 0, false}, Case{61, 210, 1, true},
                         Case{61, 210, 0, true}}) {
        SCOPED_TRACE(c.id * 10 + c.available);
        Tavrin::Message message(16, c.id);
        message.mProperties.setValueForKey("isAvailable", Property(c.available));
        EXPECT_EQ(c.consumed, screen->messageRx(message));
        EXPECT_EQ(c.available != 0, screen->widget(c.widget)->isVisible());
    }
    MessageLog log;
    // A finished login goes straight on to the share: message 67 asks for a picture of the screen
    // without another press. An ID the screen does not know, such as 99, is left to others.
    Tavrin::Message loggedIn(16, 63);
    loggedIn.mProperties.setValueForKey("isLoggedIn", Property(1));
    EXPECT_TRUE(screen->messageRx(loggedIn));
    ASSERT_NE(nullptr, log.last(67));
    EXPECT_EQ(1, (*log.last(67))["capture_screen"].asInt());
    EXPECT_FALSE(screen->messageRx(Tavrin::Message(16, 99)));
}

TEST_F(Screen_LevelSelectTest, ATweet_TakesTwoSecondsSendsOnceAndHoldsTheButtons)
{
    openPack({level("a", 1)});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    screen->widget(211)->setVisible(true);
    MessageLog log;
    press(screen, 211);
    // For as long as the share runs the buttons are disabled, so a press on an open level must not
    // start its door.
    ASSERT_TRUE(screen->isSharing());
    EXPECT_FALSE(screen->widget(200)->isEnabled());
    press(screen, 300);
    EXPECT_FALSE(screen->isOpeningDoor());
    int frame = 0;
    // The counter rises only while the share is still running, so at the end it equals the number
    // of updates taken. At 60 a second, 2 s are 120 of them, with 4 allowed either way.
    while (screen->isSharing() && frame++ < 400)
        frames(1);
    EXPECT_NEAR(2.0f, frame * FRAME, 4 * FRAME);
    EXPECT_EQ(1u, log.count(59));
    ASSERT_NE(nullptr, log.last(59));
    std::string const text = (*log.last(59))["message"].asString();
    EXPECT_EQ(0u, text.find("@"));
    EXPECT_NE(std::string::npos, text.find(" #varnohunt"));
    EXPECT_TRUE(screen->widget(200)->isEnabled());
    auto* tweet = dynamic_cast<Tavrin::Widget_PushButton*>(screen->widget(211));
    // The button's text must be black again once the share is over, as a sign that its look was
    // restored together with its use.
    EXPECT_EQ(Tavrin::Color(0, 0, 0, 255), tweet->getTextColor());
}

// ---------------------------------------------------------------- bad input

TEST_F(Screen_LevelSelectTest, AFailingQuery_HidesEveryButton)
{
    // The table is dropped after the rows are written, so the database opens normally and it is
    // the screen's own query that fails. A failed query must look like an empty list and not leave
    // buttons that can be pressed.
    openPack({level("a", 1)}, {"DROP TABLE LevelInfo"});
    TestSupport::LogCapture log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(button(screen, i)->isVisible()) << i;
    press(screen, 300);
    frames(5);
    EXPECT_FALSE(screen->isOpeningDoor());
}

TEST_F(Screen_LevelSelectTest, NoLayoutOrSprites_NothingBuiltNothingBreaks)
{
    // The rows include a level to unlock and one that waits, so the code for sprites has work to
    // do even though there are no buttons to put them on. Transition, updates, drawing and the
    // back key must all cope with that.
    openPack({level("a", 1), dated("x", 0, "NULL"), dated("w", 0, "'2035-01-01'")});
    TestSupport::TempDir empty;
    mFiles.setFolder(empty.path());
    TestSupport::LogCapture log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(log.contains("SN_LevelSelect.xml' was not built"));
    screen->notifyTransitionPhaseChange(Tavrin::TRANSITION_DONE);
    frames(30);
    ScreenManager::draw(ScreenManager::DRAW_ALL);
    screen->backKeyPressed();
    EXPECT_TRUE(screen->isLeaving());
}

TEST_F(Screen_LevelSelectTest, TheShippedCurves_EndWhereTheAnimationsNeedThem)
{
    struct Case {
        char const* path;
        float position;
        float value;
    };
    // The jiggle scales by the curve's distance from 1, so its curve must begin and end at 1, or
    // buttons would jump at the start and stay bent at the end. The other curve goes from 0 to 1
    // and must hold 1 when read past its end, as at 1.5.
    for (Case const c : {Case{"/Varno/Curves/one_to_one_bounce_fade.xml", 0.0f, 1.0f},
                         Case{"/Varno/Curves/one_to_one_bounce_fade.xml", 1.0f, 1.0f},
                         Case{"/Varno/Curves/zero_to_one_with_bounce.xml", 0.0f, 0.0f},
                         Case{"/Varno/Curves/zero_to_one_with_bounce.xml", 1.0f, 1.0f},
                         Case{"/Varno/Curves/zero_to_one_with_bounce.xml", 1.5f, 1.0f}}) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.position));
        Tavrin::SharedPtr<Tavrin::Curve> curve;
        Tavrin::CurveManager::getInstancePtr()->getCurve(&curve, c.path, Tavrin::SharedPtr<Tavrin::Callback>());
        ASSERT_FALSE(curve.isNull());
        EXPECT_FLOAT_EQ(c.value, curve->evaluate(c.position));
    }
}

TEST_F(Screen_LevelSelectTest, Calendars_AdvanceOneFrameStepEverySixTenthsOfASecond)
{
    // A small value other than 0 gives a delay of about a thousandth of a second, so the idle
    // animation begins almost at once. With 0 it would not begin at all.
    sRandomValue = 5;
    openPack({level("first", 1), dated("w", 0, "'2035-01-01'")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    Tavrin::Sprite* calendar = screen->calendarSprites().at(0);
    std::vector<int> events;
    struct Recorder {
        std::vector<int>* events;
        void got(void* record)
        {
            events->push_back(static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(record)->event);
        }
    } recorder{&events};
    calendar->setAnimationEventCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Recorder>(&recorder, &Recorder::got)));
    // "idle" runs 1 s a loop; stepped by one frame each 0.6 s it loops after 60 steps, 36 s.
    frames(60 * 33);
    EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), Tavrin::AET_LOOPED));
    // 33 s have gone by without a loop; 6 more make 39 s, past the 36 s a loop takes. An animation
    // stepped by the full frame time would have looped within the first seconds.
    frames(60 * 6);
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), Tavrin::AET_LOOPED));
    calendar->setAnimationEventCallback(Tavrin::SharedPtr<Tavrin::Callback>());
}

TEST_F(Screen_LevelSelectTest, WithoutSpritesCurvesOrPictures_TheDatedLevelStillComesBack)
{
    // Only the layout: calendars, curves and textures are all missing.
    TestSupport::TempDir only;
    only.write("Varno/Data/SN_LevelSelect.xml",
               TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/SN_LevelSelect.xml"));
    openPack({level("first", 1), dated("x", 0, "NULL"), level("locked")});
    mFiles.setFolder(only.path());
    // Curves loaded by earlier tests live on in the manager. Without a new one the screen would
    // find them there and the missing files would go unnoticed.
    Tavrin::CurveManager::destroyInstance();
    TestSupport::LogCapture log;
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(log.contains("is unusable; a constant 1 stands in"));
    ASSERT_EQ(1u, screen->unlockSprites().size());
    screen->notifyTransitionPhaseChange(Tavrin::TRANSITION_DONE);
    // The constant 1 that stands in for a curve makes the jiggle's change (1 - 1) / 4 = 0 and
    // gives a growing button its full size. A sprite without "open" sends no end of its animation,
    // so it must count as opened at once, or its button would stay at size 0.
    frames(120);
    EXPECT_TRUE(log.contains("has no \"open\"; it counts as opened at once"));
    EXPECT_TRUE(screen->unlockSprites().empty());
    EXPECT_EQ(screen->buttonSize(), button(screen, 1)->getBaseSize());
    press(screen, 302);
    frames(30);
    EXPECT_NEAR(1.0f, screen->widget(302)->getLocalScale().x, 1e-5f);
    ScreenManager::draw(ScreenManager::DRAW_ALL);
    ScreenManager::deleteAllScreens();
    Tavrin::CurveManager::destroyInstance();
}

TEST_F(Screen_LevelSelectTest, ARebuiltLayout_ReadsTheListAgainWithoutTheOldWidgets)
{
    openPack({level("first", 1), level("locked"), dated("w", 0, "'2035-01-01'"), dated("x", 0, "NULL")});
    Screen_LevelSelect* screen = push();
    ASSERT_NE(nullptr, screen);
    // A jiggle is left running on purpose. It belongs to the old widget 301, and after the rebuild
    // the new widget with that ID must start without it.
    press(screen, 301);
    ASSERT_GT(screen->buttonJiggle(screen->widget(301)), 0.0f);
    screen->recreateGraphicsContext();
    EXPECT_EQ(1u, screen->calendarSprites().size());
    EXPECT_EQ(4u, screen->levelNames().size());
    // The dated level opened on the first build; the new one shows it open.
    EXPECT_TRUE(screen->unlockSprites().empty());
    EXPECT_TRUE(screen->buttonInfo(3)->unlocked);
    EXPECT_FLOAT_EQ(0.0f, screen->buttonJiggle(screen->widget(301)));
    // Row x was stored as unlocked by the first build, so the second finds nothing to open. The
    // transition signal must then start no sequence, and the index stays at -1.
    screen->notifyTransitionPhaseChange(Tavrin::TRANSITION_DONE);
    frames(60);
    EXPECT_EQ(-1, screen->unlockIndex());
}

} // namespace
