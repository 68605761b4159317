// The pause menu over a level: what it pauses and resumes, its layout and
// title line, its buttons and when the back key is taken, and the next level
// with no level below it.
#include "game/screens/ingame/Screen_MenuOverlay.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/TextManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "support/ChannelTableScope.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/ScreenClearing.h"
#include "support/TextTables.h"
#include "tests/game/screens/ingame/GameScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameScreenTests::GameScreenFixture;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::Screen_MenuOverlay;

// The level's path without its .png ending, as play() takes it; the entries put into mLevelList
// below carry the ending.
char const* const kFirstDrops = "/Varno/Levels/LP_ONE/first_drops";

// Walks the stack by index until getScreenAt() answers null, so the names come bottom first: a
// paused level reads as ST_GAME, then ST_MENU_OVERLAY.
std::vector<unsigned int> stackTypes()
{
    std::vector<unsigned int> types;
    for (int i = 0; ScreenManager::getScreenAt(i) != nullptr; ++i)
        types.push_back(ScreenManager::getScreenAt(i)->getName());
    return types;
}

// Counts whole lines that match exactly, so "Pause 0" does not count a longer line that merely
// contains it. The cast makes the result unsigned, to compare with literals such as 1u.
size_t count(std::vector<std::string> const& lines, std::string const& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Adds the script texts and the sound table to the game fixture. A test then either pauses a real
// level with pauseLevel(), which leaves the level under the menu, or puts the menu alone on the
// stack with pushMenu().
class Screen_MenuOverlayTest : public GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before more is built on it.
        if (HasFatalFailure())
            return;
        // The tables are emptied before the script is loaded, so no text that an earlier test
        // added is left to answer a lookup.
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
        // Made before the sound manager reads its table and released in TearDown after the base
        // has finished.
        channels.reset(new TestSupport::ChannelTableScope);
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
        GameSettings::soundOn = GameSettings::voiceOn = GameSettings::subtitlesOn = true;
        // The level list is static and the title line falls back on its file names, so it starts
        // empty for each test.
        GameSettings::mLevelList.clear();
    }

    // Undoes SetUp in reverse: the base is torn down while the channel scope still exists, and the
    // scope goes next. The language and the GameSettings members are static and would otherwise
    // carry over into the next test.
    void TearDown() override
    {
        GameScreenFixture::TearDown();
        channels.reset();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        GameSettings::mLevelList.clear();
        // Pressing the collectibles button sets this flag, so it is put back here.
        GameSettings::game2collectible = false;
    }

    // Held by pointer so that its life runs from SetUp to TearDown and not from the fixture's
    // construction to its destruction.
    std::unique_ptr<TestSupport::ChannelTableScope> channels;

    // The level below, paused by its back key as the player pauses it.
    Screen_MenuOverlay* pauseLevel()
    {
        Varno::Screen_Game* game = play(kFirstDrops);
        if (game == nullptr)
            return nullptr;
        game->backKeyPressed();
        // A step of zero time lets the requested screen change take effect, so the menu can be
        // read from the top of the stack.
        ScreenManager::update(0.0f);
        // The cast gives null when something other than the menu is on top; the tests assert on
        // the result before using it.
        return dynamic_cast<Screen_MenuOverlay*>(ScreenManager::peekTop());
    }

    // The menu alone on the stack, pushed with the keys the in-game screen passes.
    static Screen_MenuOverlay* pushMenu(int bonus, int secret)
    {
        // The keys are whole numbers, not flags, so a test can also pass a value such as 2 and see
        // how the menu reads it.
        PropertyList keys;
        keys.setValueForKey("IsBonus", Property(bonus));
        keys.setValueForKey("IsSecret", Property(secret));
        ScreenManager::pushScreen(Varno::ST_MENU_OVERLAY, keys);
        // The push is only a request until it is committed, and the update after it brings the
        // menu to the top before it is read.
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_MenuOverlay*>(ScreenManager::peekTop());
    }

    // Hands the event straight to the menu, with no touch and no hit test, so a press reaches the
    // handler whatever the state of the widget. The widget passed along is null if the layout has
    // none with this id.
    static void press(Screen_MenuOverlay* menu, int id)
    {
        menu->handleEvent(id, Tavrin::Widget::WidgetActionRet(), menu->getWidgetManager()->getWidget(id));
    }

    // A missing label gives a marker text in place of a null access, so the comparison in the test
    // fails with a readable message.
    static std::string text(Screen_MenuOverlay* menu, int id)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(menu->getWidgetManager()->getWidget(id));
        return label != nullptr ? label->getText() : std::string("(no label)");
    }
};

// Follows the sound through a pause and a resume. Entering the menu pauses the music, and Resume
// undoes that inside the button's handler, while the menu itself leaves the stack at the next
// update.
TEST_F(Screen_MenuOverlayTest, EnteringPausesTheMusicAndEverySoundAndResumeContinuesAtOnce)
{
    TestSupport::MediaCallLog media;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Varno::Screen_Game* game = play(kFirstDrops);
    ASSERT_NE(nullptr, game);
    // Music has to be playing before the menu opens, or there would be nothing to pause and
    // nothing to resume.
    ASSERT_TRUE(sounds->playMusicFromGroup(2, true));
    // Forgets the calls made by starting the music, so the counts below belong to the pause.
    media.mCalls.clear();
    game->backKeyPressed();
    ScreenManager::update(0.0f);
    auto* menu = dynamic_cast<Screen_MenuOverlay*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(sounds->isMusicPaused());
    // One pause or more will do here, while the resume further down must come exactly once.
    EXPECT_LE(1u, count(media.summary(), "Pause 0"));
    EXPECT_TRUE(sounds->mVoicesBlocked) << "set by the level as it opens the menu";
    EXPECT_EQ(0u, count(media.summary(), "Resume 0"));

    media.mCalls.clear();
    press(menu, Screen_MenuOverlay::MW_RESUME);
    // Read before the next update on purpose: the sound must go on with the press and not wait for
    // the screen to be popped.
    EXPECT_FALSE(sounds->isMusicPaused());
    EXPECT_EQ(1u, count(media.summary(), "Resume 0"));
    EXPECT_FALSE(sounds->mVoicesBlocked);
    EXPECT_TRUE(menu->isPressed());
    ScreenManager::update(0.0f);
    // A single update of zero time is enough to bring the level back to the top, which would not
    // hold if a fade were run.
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_GAME}, stackTypes()) << "popped without a transition";
    EXPECT_FALSE(ScreenManager::isTransitioning());
}

// Opens the menu once for each pair of keys and compares its layout, its header and its set of
// widgets.
TEST_F(Screen_MenuOverlayTest, TheLevelKindChoosesTheLayout)
{
    struct Case {
        int bonus;
        int secret;
        char const* layout;
        char const* header;
        // No level ever follows the secret level: its menu offers none. The
        // bonus look also serves a pack's balloon level, which has a next one.
        bool nextLevel;
    };
    // A bonus value of 1 wins over the secret key, as {1, 1} gives the bonus layout. Just the
    // value 1 counts as bonus: {2, 0} falls back to the normal layout.
    std::vector<Case> const cases = {{1, 1, Screen_MenuOverlay::BONUS_LAYOUT_FILE, "PAUSED_BONUS", true},
                                     {0, 1, Screen_MenuOverlay::SECRET_LAYOUT_FILE, "PAUSED_SECRET", false},
                                     {0, 0, Screen_MenuOverlay::LAYOUT_FILE, "PAUSED", true},
                                     {2, 0, Screen_MenuOverlay::LAYOUT_FILE, "PAUSED", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.layout);
        // Removes the menu of the previous case, so the stack holds nothing but the one under
        // test.
        TestSupport::clearScreens();
        Screen_MenuOverlay* menu = pushMenu(c.bonus, c.secret);
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(c.layout, menu->layoutFile());
        EXPECT_EQ(Tavrin::TextManager::getString(c.header), text(menu, 20));
        // These ids must exist in each of the three layouts. Widget 503 is tested apart because
        // the secret layout leaves it out altogether.
        for (int id : {100, 110, 111, 112, 113, 310, 311, 312, 313, 500, 501, 502, 504})
            EXPECT_NE(nullptr, menu->getWidgetManager()->getWidget(id)) << id;
        EXPECT_EQ(c.nextLevel, menu->getWidgetManager()->getWidget(503) != nullptr);
    }
}

// The menu builds its title from the GameSettings members and the current language, so each case
// sets these before the menu is pushed.
TEST_F(Screen_MenuOverlayTest, TheTitleLineJoinsShorthandAndName)
{
    // The Name column holds a text key, not the text shown; the title is what the text manager
    // makes of it.
    std::string const name = TestSupport::TestDatabase::rows(dbPath, "SELECT Name FROM LevelInfo WHERE ID = 1")[0];
    struct Case {
        char const* what;
        Tavrin::Language language;
        std::string levelName;
        int levelIndex;
        bool secret;
        std::string wanted;
    };
    // Looked up while English is still the language, since the loop below switches it from case to
    // case.
    std::string const title = Tavrin::TextManager::getString(name);
    // French gets the dash and the level's name here, because SetUp loads the script for English
    // alone.
    TestSupport::addTexts(Tavrin::LANGUAGE_FRENCH_PAL, {{"DASH", "-"}, {name, "Premières gouttes"}});
    // Both numbers count from one: pack index 0 and level index 1 read "1-2". The name "NULL"
    // falls back to the list's file name without folder and ending, and index 5 in a list of two
    // leaves that part empty. Index -1 on the secret level drops the shorthand, and a key without
    // text shows as the key followed by *S*.
    std::vector<Case> const cases = {
        {"English", Tavrin::LANGUAGE_ENGLISH_NTSC, name, 1, false, "1-2: " + title},
        {"French PAL", Tavrin::LANGUAGE_FRENCH_PAL, name, 1, false,
         "1-2 : Premières gouttes"},
        {"no name: the file's", Tavrin::LANGUAGE_ENGLISH_NTSC, "NULL", 1, false, "1-2: down_the_chute"},
        {"secret without shorthand", Tavrin::LANGUAGE_ENGLISH_NTSC, name, -1, true, title},
        {"no name, outside the list", Tavrin::LANGUAGE_ENGLISH_NTSC, "NULL", 5, false, "1-6: "},
        {"a name without text", Tavrin::LANGUAGE_ENGLISH_NTSC, "NO_SUCH_LEVEL", 1, false, "1-2: NO_SUCH_LEVEL*S*"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::clearScreens();
        Tavrin::TextManager::setCurrentLanguage(c.language);
        GameSettings::currentLevelName = c.levelName;
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentLevelIndex = c.levelIndex;
        GameSettings::currentLevelIsSecret = c.secret;
        GameSettings::currentLevelIsBonus = false;
        // Index 1 is down_the_chute, the file name expected when the level has no name of its own.
        GameSettings::mLevelList = {"/Varno/Levels/LP_ONE/first_drops.png", "/Varno/Levels/LP_ONE/down_the_chute.png"};
        Screen_MenuOverlay* menu = pushMenu(0, c.secret ? 1 : 0);
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(c.wanted, text(menu, Screen_MenuOverlay::MW_TITLE));
    }
}

// Opens the menu with music switched off and turns it on from there. The level's music is started
// and at once paused, so that it is first heard when the level resumes.
TEST_F(Screen_MenuOverlayTest, TheTogglesShowTheStateAndMusicSwitchedOnWaitsForTheLevel)
{
    TestSupport::MediaCallLog media;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Volume and setting are both put to off before the pause, so the menu finds the same state in
    // either place.
    sounds->setMusicVolume(0.0f);
    GameSettings::musicOn = false;
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    auto* music = dynamic_cast<Tavrin::Widget_Toggle*>(menu->getWidgetManager()->getWidget(111));
    ASSERT_NE(nullptr, music);
    EXPECT_FALSE(music->isOn());
    EXPECT_EQ("Off", text(menu, 311));
    EXPECT_EQ("On", text(menu, 310));

    // From here the log holds just what the music button causes.
    media.mCalls.clear();
    press(menu, 111);
    EXPECT_TRUE(GameSettings::musicOn);
    EXPECT_TRUE(music->isOn());
    std::vector<std::string> const calls = media.summary();
    // Searching for the pause from the place of the first PlayFile proves the order; a pause that
    // came before the start would leave the music sounding under the menu.
    auto played = std::find(calls.begin(), calls.end(), "PlayFile 0");
    ASSERT_NE(calls.end(), played);
    EXPECT_NE(calls.end(), std::find(played, calls.end(), "Pause 0")) << "paused after it started";
    // Indexing the first entry is sound because the assertion above has already found a PlayFile
    // call.
    EXPECT_NE(std::string::npos, media.named("PlayFile")[0].path.find("level_waterworks.wav"));
    EXPECT_TRUE(sounds->isMusicPaused());
    // Unlike Resume, a toggle leaves the menu where it is.
    EXPECT_EQ(Varno::ST_MENU_OVERLAY, ScreenManager::peekTop()->getName());

    press(menu, Screen_MenuOverlay::MW_RESUME);
    EXPECT_FALSE(sounds->isMusicPaused());
}

// The win fades the music out to nothing while the setting stays on; a pause
// in that stretch (of a secret level as of any) showed Music Off while the
// settings showed it on. The menu shows the setting, and the level's fade
// carries on from the restored volume.
TEST_F(Screen_MenuOverlayTest, APauseDuringTheLevelsMusicFadeShowsTheMusicSettingOn)
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // The same check runs for an ordinary and for a secret level.
    for (bool secret : {false, true}) {
        SCOPED_TRACE(secret);
        GameSettings::musicOn = true;
        Varno::Screen_Game* game = play(kFirstDrops);
        ASSERT_NE(nullptr, game);
        // Changed after play() has opened the level and before the pause, so the same level is
        // paused as either kind.
        GameSettings::currentLevelIsSecret = secret;
        // Where the win's fade-out ends.
        sounds->setMusicVolume(0.0f);
        game->backKeyPressed();
        ScreenManager::update(0.0f);
        auto* menu = dynamic_cast<Screen_MenuOverlay*>(ScreenManager::peekTop());
        ASSERT_NE(nullptr, menu);
        auto* music = dynamic_cast<Tavrin::Widget_Toggle*>(menu->getWidgetManager()->getWidget(111));
        ASSERT_NE(nullptr, music);
        // Volume 0 with the setting on must read as on; a toggle that went by the volume would
        // show it off.
        EXPECT_TRUE(music->isOn());
        EXPECT_EQ("On", text(menu, 311));
        EXPECT_TRUE(GameSettings::musicOn);
        // Empties the stack so that the second pass starts its level afresh.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
    GameSettings::currentLevelIsSecret = false;
}

// A button that opens another screen marks the menu as pressed, and while the mark stands the back
// key does nothing. The mark goes when the menu is on top again.
TEST_F(Screen_MenuOverlayTest, AfterMainMenuNextOrCollectiblesTheBackKeyWaitsForRegainedTop)
{
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    press(menu, Screen_MenuOverlay::MW_COLLECTIBLES);
    EXPECT_TRUE(GameSettings::game2collectible);
    ScreenManager::update(0.0f);
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_GAME, Varno::ST_MENU_OVERLAY, Varno::ST_SCROLL_GROUP}),
              stackTypes());
    // The collectibles screen is on top now; without the mark this key would make the menu
    // underneath leave.
    menu->backKeyPressed();
    EXPECT_FALSE(menu->isLeaving());

    // Closing the collectibles screen makes the menu the top screen again, which clears the mark.
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    EXPECT_FALSE(menu->isPressed());
    menu->backKeyPressed();
    EXPECT_TRUE(menu->isLeaving());
    ScreenManager::update(0.0f);
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_GAME}, stackTypes());
}

TEST_F(Screen_MenuOverlayTest, MainMenuClearsTheVoiceBlockAndLeavesTheLevel)
{
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    press(menu, Screen_MenuOverlay::MW_MAIN_MENU);
    // The level blocked the voices when it opened the menu, and it will not be resumed, so the
    // button itself has to lift the block.
    EXPECT_FALSE(Tavrin::SoundManager::getInstancePtr()->mVoicesBlocked);
    menu->backKeyPressed();
    EXPECT_FALSE(menu->isLeaving()) << "the back key waits once a button acted";
    // The way to the main menu is more than a pop, so it is given time to finish before the stack
    // is read.
    settle();
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_MAIN_MENU}, stackTypes());
}

// The key is refused outright during a transition: it neither leaves nor marks the menu, so it
// works again afterwards.
TEST_F(Screen_MenuOverlayTest, BackDuringATransitionChangesNothing)
{
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges(1, 1.0f);
    // A small step starts the transition and leaves it unfinished, which the assertion below
    // confirms.
    ScreenManager::update(0.01f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    menu->backKeyPressed();
    EXPECT_FALSE(menu->isLeaving());
    EXPECT_FALSE(menu->isPressed());
}

// Keeps the layout's file request waiting to hold the menu in its loading state. Presses in that
// state are dropped, not stored for later.
TEST_F(Screen_MenuOverlayTest, PressesWhileTheLayoutLoadsAreDropped)
{
    TestSupport::HoldingHandler holding;
    // Added before the menu is pushed, so that the layout's request already meets it.
    Tavrin::FileManager::getInstancePtr()->addFileHandler(0, &holding);
    Screen_MenuOverlay* menu = pushMenu(0, 0);
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->isLoading());
    press(menu, Screen_MenuOverlay::MW_MAIN_MENU);
    press(menu, Screen_MenuOverlay::MW_RESUME);
    EXPECT_FALSE(menu->isPressed());
    EXPECT_FALSE(menu->isLeaving());
    holding.release();
    // The handler is a local of this test, so the file manager must let go of it before the test
    // ends.
    Tavrin::FileManager::getInstancePtr()->removeFileHandler(&holding);
    EXPECT_FALSE(menu->isLoading());
    ScreenManager::update(0.0f);
    // The menu is still there after loading, so neither of the two early presses was carried out
    // late.
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_MENU_OVERLAY}, stackTypes());
    press(menu, Screen_MenuOverlay::MW_RESUME);
    ScreenManager::update(0.0f);
    EXPECT_TRUE(stackTypes().empty());
}

TEST_F(Screen_MenuOverlayTest, AMissingLayoutFillsNothingButTheMenuStillTakesTheBackKey)
{
    // Leaves the test's own content folder as the place to search; the layout is not in it, so
    // building the menu fails.
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->clearSearchPrefixes();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, content.path());
    TestSupport::LogCapture capture;
    Screen_MenuOverlay* menu = pushMenu(0, 0);
    ASSERT_NE(nullptr, menu);
    // A failed load must count as finished, since presses are dropped for as long as the menu is
    // loading.
    EXPECT_FALSE(menu->isLoading());
    EXPECT_TRUE(capture.contains("Screen_MenuOverlay: layout /Varno/Data/SN_MenuOverlay.xml not built"));
    EXPECT_EQ(nullptr, menu->getWidgetManager()->getWidget(100));
    menu->backKeyPressed();
    ScreenManager::update(0.0f);
    EXPECT_TRUE(stackTypes().empty());
}

// With a level underneath, the menu leaves and that level loads the next one itself, so the stack
// ends with the same single kind of screen.
TEST_F(Screen_MenuOverlayTest, NextLevelGoesOnInTheLevelBelow)
{
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    auto* game = dynamic_cast<Varno::Screen_Game*>(ScreenManager::getScreenWithName(Varno::ST_GAME));
    ASSERT_NE(nullptr, game);
    // If nothing could be unlocked, the button would lead to the level select instead, as the last
    // test of this group shows.
    ASSERT_TRUE(GameSettings::nextLevelUnlockable());
    press(menu, Screen_MenuOverlay::MW_NEXT_LEVEL);
    EXPECT_TRUE(menu->isLeaving());
    EXPECT_TRUE(game->hasOwnTransition()) << "the level's own fade covers the load";
    settle();
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_GAME}, stackTypes());
    EXPECT_EQ(1, GameSettings::currentLevelIndex);
}

TEST_F(Screen_MenuOverlayTest, NextLevelWithoutALevelBelowLeavesAsTheBackKeyDoes)
{
    // No level is played here, so the settings that a running level would have are written by
    // hand.
    GameSettings::currentLevelPackName = "LP_ONE";
    GameSettings::currentLevelPackIndex = 0;
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelName = TestSupport::TestDatabase::rows(dbPath, "SELECT Name FROM LevelInfo WHERE ID = 1")[0];
    // These two checks rule out the other reasons for not going on, which leaves the missing
    // in-game screen as the cause.
    ASSERT_TRUE(GameSettings::nextLevelUnlockable());
    ASSERT_FALSE(GameSettings::onLastLevelInPack());
    TestSupport::MediaCallLog media;
    ASSERT_TRUE(Tavrin::SoundManager::getInstancePtr()->playMusicFromGroup(2, true));
    Screen_MenuOverlay* menu = pushMenu(0, 0);
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(Tavrin::SoundManager::getInstancePtr()->isMusicPaused());
    TestSupport::LogCapture capture;
    press(menu, Screen_MenuOverlay::MW_NEXT_LEVEL);
    EXPECT_TRUE(capture.contains("no in-game screen for the next level"));
    // The music that the menu paused on entry goes on with the press, as it does after Resume.
    EXPECT_FALSE(Tavrin::SoundManager::getInstancePtr()->isMusicPaused());
    ScreenManager::update(0.0f);
    EXPECT_TRUE(stackTypes().empty()) << "nothing pushed in its place";
}

TEST_F(Screen_MenuOverlayTest, NextLevelWithNothingToUnlockGoesToTheLevelSelect)
{
    Screen_MenuOverlay* menu = pauseLevel();
    ASSERT_NE(nullptr, menu);
    // Set after the menu has opened as that of a normal level, so it bears on the button's
    // decision alone: a bonus level has no next one to unlock.
    GameSettings::currentLevelIsBonus = true;
    press(menu, Screen_MenuOverlay::MW_NEXT_LEVEL);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_MENU_BACKGROUND, Varno::ST_LEVEL_SELECT}), stackTypes());
}

} // namespace
