// The settings screen on the content the build assembles: its audio switches
// (the flag decides, one analytics event, the Settings row, the toggles show
// the volumes), the language cycle, the tutorial and the way back, and
// layouts that fail or lack the language button.
#include "game/screens/frontend/Screen_Settings.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Callback.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Screen_Settings;

// The settings analytics events' types and every category-16 id, in order.
class MessageLog : public Tavrin::MessageReceiver {
public:
    // Listens on category 16, which carries the analytics events as well as the screen's other
    // messages.
    MessageLog() : Tavrin::MessageReceiver(16) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        ids.push_back(message.mId);
        // Id 13 is the analytics event. One without a "type" is stored as "?", so it shows up as a
        // mismatch in the compared list instead of dereferencing null.
        if (message.mId == 13) {
            Property const* type = message.mProperties.getValueForKey("type");
            types.push_back(type != nullptr ? type->asString() : std::string("?"));
        }
        // The log only watches: false leaves the message unclaimed for the other receivers.
        return false;
    }
    size_t count(int id) const { return size_t(std::count(ids.begin(), ids.end(), id)); }
    std::vector<int> ids;
    std::vector<std::string> types;
};

// `ScreenManager` passes its request as an untyped pointer and takes the new screen back through
// `record->screen`. Only the settings screen is real; a probe carrying the requested name takes
// the place of each other screen, so navigation can be checked by name and properties.
void loadScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_SETTINGS)
        record->screen = new Screen_Settings();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

// Lists the names from the bottom of the stack to the top, so the last entry is the screen
// `peekTop()` returns. The walk ends at the first null.
std::vector<unsigned int> stackTypes()
{
    std::vector<unsigned int> types;
    for (int i = 0; ScreenManager::getScreenAt(i) != nullptr; ++i)
        types.push_back(ScreenManager::getScreenAt(i)->getName());
    return types;
}

// Runs the real screen on the built content with its own copy of the seed save. Most of what it
// sets up is static or held by singletons, so `TearDown()` has to undo it for the next test.
class Screen_SettingsTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        // A fatal failure in the base `SetUp()` returns only from that function. Without this
        // check the rest would run on a base that was never set up.
        if (HasFatalFailure())
            return;
        // A static shared by all tests, so it is saved here and restored in `TearDown()`.
        // `press()` divides by it to find where to touch.
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        mDatabase = mDir.file("save.db");
        // Each test writes to its own copy, so the seed file stays unchanged and every test starts
        // from the same rows.
        std::ifstream seed(VARNO_SEED_DATABASE, std::ios::binary);
        std::ofstream copy(mDatabase, std::ios::binary);
        copy << seed.rdbuf();
        // Closing flushes the copy; the database is opened by path on the next line and needs the
        // whole file on disk.
        copy.close();
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mDatabase));
        // Kept in a member because `TearDown()` must hand the same callback back to remove it.
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen));
        ScreenManager::addScreenLoader(50, mLoader);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        // Drops texts loaded by earlier tests, so the lookups here draw on this script alone.
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV(
            "/Varno/Script/Zeph.txt",
            {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC, Tavrin::LANGUAGE_RUSSIAN});
        GameSettings::reloadGameFonts();
        channels.reset(new TestSupport::ChannelTableScope);
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
        // The flags are static and the tests switch them, so each test begins with all four on. A
        // first press on a toggle therefore switches off unless the test sets the flag itself.
        GameSettings::soundOn = GameSettings::musicOn = GameSettings::voiceOn = GameSettings::subtitlesOn = true;
        // The voice test moves this index, so it is reset on the way in and on the way out.
        GameSettings::currentLevelPackIndex = -1;
    }

    void TearDown() override
    {
        // The screens go first, while the sound channels and the database they may use still
        // exist; the loader, the channels and the save follow.
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        channels.reset();
        Tavrin::DatabaseManager::closeDatabase();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
        GameSettings::currentLevelPackIndex = -1;
    }

    // Held by pointer because the scope must begin inside `SetUp()`, before the sound manager is
    // initialised, and end in `TearDown()`, once the screens are gone.
    std::unique_ptr<TestSupport::ChannelTableScope> channels;

    // The screen as the main menu opens it, over the settings background.
    Screen_Settings* open()
    {
        Varno::ScreenSettings::goSettings(true, PropertyList());
        settle();
        // Null when something other than the settings screen ended up on top, so callers assert
        // before using it.
        return dynamic_cast<Screen_Settings*>(ScreenManager::peekTop());
    }

    // Runs frames until no transition runs and no screen is waiting in `mPrepList`. The limit of
    // 200 frames of 0.05 s, or 10 s, keeps a transition that never ends from hanging the test. One
    // more frame then lets the settled stack update.
    static void settle()
    {
        for (int i = 0; i < 200 && (ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty()); ++i)
            ScreenManager::update(0.05f);
        ScreenManager::update(0.05f);
    }

    static Tavrin::Widget* widget(Screen_Settings* screen, int id) { return screen->getWidgetManager()->getWidget(id); }

    // Null both for a missing id and for a widget of another type.
    static Tavrin::Widget_Toggle* toggle(Screen_Settings* screen, int id)
    {
        return dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, id));
    }

    // A toggle's On or Off text is a separate label whose id is the toggle's plus 200: toggle 110
    // has label 310.
    static Tavrin::Widget_Label* label(Screen_Settings* screen, int id)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(widget(screen, id));
    }

    // A finger down and up on the widget, as the player presses it.
    static void press(Screen_Settings* screen, int id)
    {
        Tavrin::Widget* pressed = widget(screen, id);
        ASSERT_NE(nullptr, pressed) << id;
        // Touches are given as fractions of the screen: a widget at (640, 360) on the 1280 by 720
        // screen is touched at (0.5, 0.5).
        Vector2 const at = pressed->getWorldPosition() / Tavrin::ScreenCoord::sScreenSize;
        ScreenManager::touchDown(0, at);
        // Down and up each get a frame of their own, so the widget sees a press and then a
        // release. The frames are short, 0.02 s together, so timed effects have barely moved when
        // the press returns.
        ScreenManager::update(0.01f);
        ScreenManager::touchUp(0, at);
        ScreenManager::update(0.01f);
    }

    // Reads the value from the save by its path and not through the screen, so it shows what was
    // really stored. "(none)" tells a missing row from an empty value.
    std::string row(std::string const& name) const
    {
        std::vector<std::string> const values =
            TestSupport::TestDatabase::rows(mDatabase, "SELECT Value FROM Settings WHERE Name = '" + name + "'");
        return values.empty() ? std::string("(none)") : values[0];
    }

    // Effects channels are 2 to 7.
    static size_t effectsPlayed(TestSupport::MediaCallLog const& media)
    {
        size_t count = 0;
        // Channels below 2 are left out, so music or voice buffers do not count as clicks.
        for (TestSupport::MediaCallLog::Call const& call : media.named("PlayBuffer"))
            count += call.channel >= 2 ? 1 : 0;
        return count;
    }

    TestSupport::TempDir mDir;
    // Lets paths such as "/Varno/Audio/sounds.xml" resolve to the built content.
    TestSupport::FileSearchScope mFiles{VARNO_CONTENT_BUILD_DIR};
    std::string mDatabase;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Vector2 mSavedSize;
};

TEST_F(Screen_SettingsTest, EachTogglePressSwitchesByItsFlagWritesItsRowAndSendsOneEvent)
{
    struct Case {
        int id;
        bool* flag;
        char const* row;
        char const* offType;
        char const* onType;
    };
    // Ties each toggle's widget id to the flag, the row and the two event types it must change. A
    // wrong pairing in the screen would show as an untouched flag or row here.
    std::vector<Case> const cases = {{110, &GameSettings::soundOn, "AudioOn", "audio_off", "audio_on"},
                                     {111, &GameSettings::musicOn, "MusicOn", "music_off", "music_on"},
                                     {112, &GameSettings::voiceOn, "VoiceOn", "voice_off", "voice_on"},
                                     {113, &GameSettings::subtitlesOn, "SubtitlesOn", "subtitles_off",
                                      "subtitles_on"}};
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.row);
        // Created anew for each toggle, so the list compared at the end holds this toggle's events
        // alone.
        MessageLog log;
        press(screen, c.id);
        EXPECT_FALSE(*c.flag);
        EXPECT_EQ("0", row(c.row));
        EXPECT_FALSE(toggle(screen, c.id)->isOn());
        EXPECT_EQ("Off", label(screen, c.id + 200)->getText());
        // The text changes sides with the switch: left for Off, right for On.
        EXPECT_EQ(Tavrin::Widget_Label::HA_LEFT, label(screen, c.id + 200)->getHAlign());
        press(screen, c.id);
        EXPECT_TRUE(*c.flag);
        EXPECT_EQ("1", row(c.row));
        EXPECT_TRUE(toggle(screen, c.id)->isOn());
        EXPECT_EQ("On", label(screen, c.id + 200)->getText());
        EXPECT_EQ(Tavrin::Widget_Label::HA_RIGHT, label(screen, c.id + 200)->getHAlign());
        // The full list is compared, so a second event for one press fails as surely as a missing
        // one.
        EXPECT_EQ((std::vector<std::string>{c.offType, c.onType}), log.types);
    }
}

TEST_F(Screen_SettingsTest, TheFlagDecides_SetFlagWithSilentEffectsSwitchesSoundOff)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    // Sets volume and flag at odds: effects silent, flag on. Judged by the volume, the press would
    // switch sound on; judged by the flag, it switches it off, which is what the checks expect.
    Tavrin::SoundManager::getInstancePtr()->setSoundVolume(0.0f);
    GameSettings::soundOn = true;
    press(screen, 110);
    EXPECT_FALSE(GameSettings::soundOn);
    EXPECT_EQ(0.0f, Tavrin::SoundManager::getInstancePtr()->mSoundVolume);
    EXPECT_EQ("0", row("AudioOn"));
    EXPECT_FALSE(toggle(screen, 110)->isOn());
}

TEST_F(Screen_SettingsTest, TheClickSoundsOnlyWhenSoundIsSwitchedOn)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    TestSupport::MediaCallLog media;
    // The volume is set before the click is played. Switching off thus silences its own click,
    // while switching on plays it at the new 0.5.
    press(screen, 110);
    EXPECT_EQ(0u, effectsPlayed(media)) << "played after the volume went to 0";
    press(screen, 110);
    EXPECT_EQ(0.5f, Tavrin::SoundManager::getInstancePtr()->mSoundVolume);
    EXPECT_LE(1u, effectsPlayed(media)) << "played at the new volume";
}

TEST_F(Screen_SettingsTest, MusicSwitchedOnRestartsTheMenuMusicEvenWhenItPlays)
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    // Clears only the flag, so the press below counts as switching on although music is already
    // playing.
    GameSettings::musicOn = false;
    TestSupport::MediaCallLog media;
    ASSERT_TRUE(sounds->playMusicFromGroup(1, true));
    // Forgets the calls made by starting the music just above, so the single "PlayFile" expected
    // below can only come from the press.
    media.mCalls.clear();
    press(screen, 111);
    EXPECT_EQ(0.25f, sounds->mMusicVolume);
    std::vector<TestSupport::MediaCallLog::Call> const files = media.named("PlayFile");
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files[0].path.find("music_menu.wav"));
    EXPECT_FALSE(sounds->isMusicPaused());
    // The second press switches off again and must stop the music, not just lower its volume.
    press(screen, 111);
    EXPECT_FALSE(sounds->isMusicPlaying());
    EXPECT_EQ(0.0f, sounds->mMusicVolume);
}

TEST_F(Screen_SettingsTest, VoiceSwitchedOnOutsideALevelStartsFromTheFirstPack)
{
    struct Case {
        bool inLevel;
        int packIndex;
    };
    // Both cases start from pack 2. Outside a level the press takes the index back to 0; with the
    // game screen on the stack it must stay 2, or the voices would leave the level's pack.
    for (Case const c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.inLevel);
        ScreenManager::deleteAllScreens();
        if (c.inLevel) {
            ScreenManager::pushScreen(Varno::ST_GAME);
            ScreenManager::commitScreenChanges();
            ScreenManager::update(0.0f);
        }
        Screen_Settings* screen = nullptr;
        if (c.inLevel) {
            // Pushed straight onto the game screen instead of through `open()`, so that `ST_GAME`
            // is still on the stack below when the toggle is pressed.
            ScreenManager::pushScreen(Varno::ST_SETTINGS);
            ScreenManager::commitScreenChanges();
            settle();
            screen = dynamic_cast<Screen_Settings*>(ScreenManager::peekTop());
        } else {
            screen = open();
        }
        ASSERT_NE(nullptr, screen);
        GameSettings::voiceOn = false;
        GameSettings::currentLevelPackIndex = 2;
        // Voices are both blocked and at volume 0, so switching on has to lift the two separately
        // to be heard.
        Tavrin::SoundManager::getInstancePtr()->setVoicesBlocked(true);
        Tavrin::SoundManager::getInstancePtr()->setVoiceVolume(0.0f);
        press(screen, 112);
        EXPECT_EQ(c.packIndex, GameSettings::currentLevelPackIndex);
        EXPECT_EQ(1.0f, Tavrin::SoundManager::getInstancePtr()->mVoiceVolume);
        EXPECT_FALSE(Tavrin::SoundManager::getInstancePtr()->mVoicesBlocked);
    }
}

TEST_F(Screen_SettingsTest, SubtitlesOnShowTheirNoticeInBlackAndOffHidesNothing)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    Varno::NotificationSingleton* overlay = Varno::NotificationSingleton::getInstancePtr();
    // Starts with subtitles off so that the press switches them on and brings up the notice.
    GameSettings::subtitlesOn = false;
    press(screen, 113);
    ASSERT_NE(nullptr, overlay->getSubtitleLabel());
    EXPECT_EQ(Tavrin::TextManager::getString("SUBTITLES_ON"), overlay->getSubtitleLabel()->getText());
    EXPECT_TRUE(overlay->getSubtitleLabel()->isVisible());
    EXPECT_EQ(Tavrin::Color::Black, overlay->getSubtitleColor());
    // The notice lasts 2 s; the tolerance allows for the frames that `press()` runs.
    EXPECT_NEAR(2.0f, overlay->getSubtitleRemainingTime(), 0.05f);

    // Replaces the notice with a line of the test's own. If switching off hid or replaced the
    // subtitle, its text or its remaining time would give that away.
    overlay->showSubtitle("A line", 3.0f, Tavrin::Color::White);
    press(screen, 113);
    EXPECT_FALSE(GameSettings::subtitlesOn);
    EXPECT_EQ("A line", overlay->getSubtitleLabel()->getText());
    // Hiding would leave it a tenth of a second; the presses' frames take a few hundredths.
    EXPECT_LT(2.9f, overlay->getSubtitleRemainingTime());
}

TEST_F(Screen_SettingsTest, TheSoundTogglesShowTheVolumesNotTheFlags)
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Volumes and flags contradict each other for all three sounds and are set before opening,
    // since the toggles are filled when the screen is built. Sound has volume 0 and flag on, so it
    // shows Off; music has 0.25 and flag off, so it shows On. Subtitles have no volume and follow
    // their flag.
    sounds->setSoundVolume(0.0f);
    sounds->setMusicVolume(0.25f);
    sounds->setVoiceVolume(0.0f);
    GameSettings::soundOn = true;
    GameSettings::musicOn = false;
    GameSettings::voiceOn = true;
    GameSettings::subtitlesOn = false;
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    std::vector<bool> shown;
    std::vector<std::string> labels;
    for (int id = 110; id <= 113; ++id) {
        shown.push_back(toggle(screen, id)->isOn());
        labels.push_back(label(screen, id + 200)->getText());
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, false}), shown);
    EXPECT_EQ((std::vector<std::string>{"Off", "On", "Off", "Off"}), labels);
}

TEST_F(Screen_SettingsTest, TheLanguageButtonShowsTheNameAndStepsThroughTheCycle)
{
    struct Case {
        Tavrin::Language from;
        Tavrin::Language to;
    };
    // Korean leads to Brazilian Portuguese, the end of the cycle, which wraps round to English.
    // PAL French is no member of the cycle, so it also goes to English, whereas the cycle's own
    // French is the NTSC one reached from English.
    std::vector<Case> const cases = {{Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC},
                                     {Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN, Tavrin::LANGUAGE_ENGLISH_NTSC},
                                     {Tavrin::LANGUAGE_KOREAN, Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN},
                                     {Tavrin::LANGUAGE_FRENCH_PAL, Tavrin::LANGUAGE_ENGLISH_NTSC}};
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.from));
        ScreenManager::deleteAllScreens();
        Tavrin::TextManager::setCurrentLanguage(c.from);
        Screen_Settings* screen = open();
        ASSERT_NE(nullptr, screen);
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, 120));
        ASSERT_NE(nullptr, button);
        // The expected name is looked up after the language was set, so it is the name in
        // `c.from`.
        EXPECT_EQ("\xE2\x9C\x88 " + Tavrin::TextManager::getString("LANGUAGE_NAME"), button->getText());
        MessageLog log;
        press(screen, 120);
        EXPECT_EQ(c.to, Tavrin::TextManager::getCurrentLanguage());
        EXPECT_EQ(std::vector<std::string>{"language"}, log.types) << "sent with the swap only queued";
        // The press changes the language at once but only queues the new screen, so the old one is
        // still on top until `settle()` runs the swap.
        EXPECT_EQ(screen, ScreenManager::peekTop());
        settle();
        auto* fresh = dynamic_cast<Screen_Settings*>(ScreenManager::peekTop());
        ASSERT_NE(nullptr, fresh);
        // The swap builds a new screen, which is how the texts appear in the new language. The old
        // pointer is only compared from here on and must not be followed.
        EXPECT_NE(screen, fresh);
        EXPECT_FALSE(fresh->isLeaving());
        EXPECT_EQ((std::vector<unsigned int>{Varno::ST_SETTINGS_BACKGROUND, Varno::ST_SETTINGS}), stackTypes());
    }
}

TEST_F(Screen_SettingsTest, TheLanguageSwapRunsBehindAShortFade)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, 120);
    // 0.325 s: still covered after 0.2 s, done well before 0.5 s.
    for (int i = 0; i < 4; ++i)
        ScreenManager::update(0.05f);
    EXPECT_TRUE(ScreenManager::isTransitioning());
    // Eight more frames bring the total to 0.6 s, past the end of the 0.325 s fade.
    for (int i = 0; i < 8; ++i)
        ScreenManager::update(0.05f);
    EXPECT_FALSE(ScreenManager::isTransitioning());
}

TEST_F(Screen_SettingsTest, TutorialClearsTheFirstActivationAndOpensTheTutorialOverTheMenuBackground)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    MessageLog log;
    press(screen, 124);
    // Read before any settling: the row is written by the press itself, not when the tutorial
    // appears.
    EXPECT_EQ("0", row("FirstActivation"));
    EXPECT_EQ(std::vector<std::string>{"tutorial"}, log.types);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_MENU_BACKGROUND, Varno::ST_TUTORIAL}), stackTypes());
    auto* tutorial = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, tutorial);
    // The property must be absent altogether, not merely 0, when the tutorial is opened from the
    // settings.
    EXPECT_EQ(nullptr, tutorial->properties().getValueForKey("FromMainMenu"));
}

TEST_F(Screen_SettingsTest, BackStopsTheMusicAndGoesToTheMainMenuOnce)
{
    struct Case {
        char const* how;
        bool button;
    };
    // The back key and button 100 must behave alike, so both go through the same checks.
    for (Case const c : {Case{"key", false}, Case{"button", true}}) {
        SCOPED_TRACE(c.how);
        ScreenManager::deleteAllScreens();
        Screen_Settings* screen = open();
        ASSERT_NE(nullptr, screen);
        TestSupport::MediaCallLog media;
        // Music has to be playing first, or the check that going back stops it would pass without
        // proving anything.
        ASSERT_TRUE(Tavrin::SoundManager::getInstancePtr()->playMusicFromGroup(1, true));
        MessageLog log;
        if (c.button) {
            press(screen, 100);
        } else {
            screen->backKeyPressed();
        }
        EXPECT_TRUE(screen->isLeaving());
        EXPECT_FALSE(Tavrin::SoundManager::getInstancePtr()->isMusicPlaying());
        // A second back while the screen is leaving must not start another move; the stack below
        // then holds the main menu exactly once.
        screen->backKeyPressed();
        // Unlike the switches, the language button and the tutorial, going back reports no
        // analytics event.
        EXPECT_EQ(0u, log.count(13));
        settle();
        EXPECT_EQ(std::vector<unsigned int>{Varno::ST_MAIN_MENU}, stackTypes());
        auto* menu = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
        ASSERT_NE(nullptr, menu);
        Property const* intro = menu->properties().getValueForKey("PlayIntro");
        ASSERT_NE(nullptr, intro);
        // The property must be present and 0, so the menu is told outright not to play its intro.
        EXPECT_EQ(0, intro->asInt());
    }
}

TEST_F(Screen_SettingsTest, BackDuringATransitionDoesNothing)
{
    Varno::ScreenSettings::goSettings(true, PropertyList());
    // Two frames of 0.01 s are enough to put the screen on the stack but not to finish the
    // transition. It is looked up by name because it need not be on top yet.
    ScreenManager::update(0.01f);
    ScreenManager::update(0.01f);
    auto* screen = dynamic_cast<Screen_Settings*>(ScreenManager::getScreenWithName(Varno::ST_SETTINGS));
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    screen->backKeyPressed();
    EXPECT_FALSE(screen->isLeaving());
    settle();
    // The same screen must still be there, so the ignored key was not stored and carried out after
    // the transition.
    EXPECT_EQ(screen, ScreenManager::peekTop());
}

TEST_F(Screen_SettingsTest, AWidgetOutsideTheTableChangesNothing)
{
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    MessageLog log;
    // Events are handed to the screen directly, with ids that belong to no switch or button. 310
    // is the label of toggle 110, so this also shows that a label does not act for its toggle.
    screen->handleEvent(210, Tavrin::Widget::WidgetActionRet(), widget(screen, 210));
    screen->handleEvent(310, Tavrin::Widget::WidgetActionRet(), widget(screen, 310));
    // The log keeps every category-16 id, so an empty list rules out any message there and not
    // just analytics events.
    EXPECT_TRUE(log.ids.empty());
    EXPECT_TRUE(GameSettings::soundOn && GameSettings::musicOn && GameSettings::voiceOn && GameSettings::subtitlesOn);
    EXPECT_FALSE(screen->isLeaving());
}

TEST_F(Screen_SettingsTest, AMissingSettingsRowIsLoggedAndNotAdded)
{
    // Removed before the screen opens, so the press finds no row to update.
    Tavrin::DatabaseManager::deleteEntry("Settings", "Name = 'MusicOn'");
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    TestSupport::LogCapture capture;
    press(screen, 111);
    // The switch still takes effect for this session; only storing it fails, with a log line
    // naming the row.
    EXPECT_FALSE(GameSettings::musicOn);
    EXPECT_TRUE(capture.contains("no Settings row MusicOn"));
    EXPECT_EQ("(none)", row("MusicOn"));
    EXPECT_EQ("1", row("AudioOn")) << "no other row touched";
}

// Layouts of a test folder in front of the built content.
class Screen_SettingsLayoutTest : public Screen_SettingsTest {
protected:
    // Call before `open()`, because the screen reads its layout while it is built. The file has
    // the same path below the test folder as in the built content, so the folder put in front wins
    // the search.
    void useLayout(std::string const& xml)
    {
        mLayouts.write("Varno/Data/SN_Settings.xml", xml);
        mFront.reset(new TestSupport::FileSearchFront(mLayouts.path()));
    }
    void TearDown() override
    {
        // Takes the test folder out of the search first, so the base teardown runs with the normal
        // content paths.
        mFront.reset();
        Screen_SettingsTest::TearDown();
    }
    TestSupport::TempDir mLayouts;
    // Empty until `useLayout()` is called; a test that never calls it gets the built layout.
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
};

TEST_F(Screen_SettingsLayoutTest, ALayoutThatFailsStillSendsMessageSevenAndFillsNothing)
{
    // The XML breaks off inside a tag, so it cannot be parsed and no widget comes of it.
    useLayout("<Widgets><Widget id=\"110\"");
    TestSupport::LogCapture capture;
    // Both captures start before `open()`, since the message and the log line come while the
    // screen is being built.
    MessageLog log;
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(1u, log.count(Screen_Settings::SM_LAYOUT_QUERY));
    EXPECT_TRUE(capture.contains("Screen_Settings: layout /Varno/Data/SN_Settings.xml not built"));
    screen->backKeyPressed();
    settle();
    EXPECT_EQ(std::vector<unsigned int>{Varno::ST_MAIN_MENU}, stackTypes()) << "the back key still leads out";
}

TEST_F(Screen_SettingsLayoutTest, ALayoutWithoutTheLanguageButtonSkipsItsNameAndFillsTheToggles)
{
    // Holds only toggle 110 and its label 310. Each widget that is absent must be logged and
    // skipped without keeping the ones present from being filled.
    useLayout("<Widgets texturePath=\"/Varno/Textures/\">"
              "<Widget id=\"110\" type=\"WT_TOGGLE\" pos=\"0 0 640 200\" size=\"0 0 96 48\"/>"
              "<Widget id=\"310\" type=\"WT_LABEL\" pos=\"0 0 800 200\" size=\"0 0 120 48\" textNT=\"\"/>"
              "</Widgets>");
    TestSupport::LogCapture capture;
    // The toggle shows the volume, so a volume above 0 is needed for the On expected below.
    Tavrin::SoundManager::getInstancePtr()->setSoundVolume(0.5f);
    Screen_Settings* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(capture.contains("no language button 120"));
    EXPECT_TRUE(capture.contains("no toggle 111"));
    EXPECT_TRUE(toggle(screen, 110)->isOn());
    EXPECT_EQ("On", label(screen, 310)->getText());
    // The toggle must also still work: a press stores 0 although the other switches do not exist.
    press(screen, 110);
    EXPECT_EQ("0", row("AudioOn"));
}

} // namespace
