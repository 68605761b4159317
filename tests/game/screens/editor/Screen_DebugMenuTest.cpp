// The debug menu over a stack of stand-ins, on a fresh seed save: its layout,
// the slide in and out, the build information, every apply action and their
// order, the language step and the ways to the developer screens.
#include "game/screens/editor/Screen_DebugMenu.h"

#include "DeveloperScreenFixture.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "support/ProbeScreen.h"
#include "support/GameMessageLog.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"
#include "support/FileSearchFront.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Screen_DebugMenu;
using TestSupport::ProbeScreen;

// Answers the reset (27) the way the game's receiver does, as far as the test
// can see it: every level locked again, every pack but the first locked.
class ResetStandIn : public Tavrin::MessageReceiver {
public:
    // Takes the same number as the messages the tests build themselves, as in Message(16, id).
    ResetStandIn() : Tavrin::MessageReceiver(16) {}
    // Notes the identifier of each message before it decides, so the order can be checked even for
    // those it does not handle. It answers true to the reset and the language change and false to
    // the rest. The two updates run before it returns, so the levels and packs are locked by then.
    bool messageRx(Tavrin::Message const& message) override
    {
        order.push_back(message.mId);
        if (message.mId == Screen_DebugMenu::DM_RESET_DATABASE) {
            Tavrin::DatabaseManager::queryDatabase("UPDATE LevelInfo SET Unlocked=0, TimesPlayed=0");
            Tavrin::DatabaseManager::queryDatabase("UPDATE LevelPackInfo SET Unlocked=0 WHERE ID<>1");
            return true;
        }
        return message.mId == Screen_DebugMenu::DM_LANGUAGE_CHANGED;
    }
    // Identifiers in the order they arrived, handled or not.
    std::vector<int> order;
};

class Screen_DebugMenuTest : public TestSupport::DeveloperScreenFixture {
protected:
    void SetUp() override
    {
        DeveloperScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Saved before the menu can change them; TearDown puts both back.
        mSavedFinger = GameSettings::showFingerTexture;
        mSavedSystem = GameSettings::systemLanguage;
        build(Screen_DebugMenu::SCREEN_TYPE, [] { return new Screen_DebugMenu; });
        stack({519, 531});
    }

    void TearDown() override
    {
        DeveloperScreenFixture::TearDown();
        GameSettings::showFingerTexture = mSavedFinger;
        GameSettings::systemLanguage = mSavedSystem;
        // Goes back to English whatever a test chose; the language step and the reset both leave
        // another language behind.
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    }

    // Pushed as the world select pushes it, and left to slide in.
    Screen_DebugMenu* open(bool rest = true)
    {
        Varno::ScreenSettings::goDebugMenu();
        // An update of zero seconds carries out the push without advancing the slide, so with rest
        // set to false the panel is caught at its starting place.
        ScreenManager::update(0.0f);
        Screen_DebugMenu* menu = top<Screen_DebugMenu>();
        // Buttons and back are meant to be used at rest, so by default the slide is run to its end
        // first.
        if (menu != nullptr && rest)
            frames(30);
        return menu;
    }

    // Null when the identifier has no widget or one that is not a toggle.
    static Tavrin::Widget_Toggle* check(Screen_DebugMenu* menu, int id)
    {
        return dynamic_cast<Tavrin::Widget_Toggle*>(widget(menu, id));
    }

    // The position the slide moves. The panel is used unchecked, so the layout must have been
    // built.
    static Vector2 panelAt(Screen_DebugMenu* menu) { return widget(menu, Screen_DebugMenu::DW_PANEL)->getLocalPosition(); }

    // Ticks the boxes, presses apply and lets the refreshed stack settle.
    void apply(std::vector<int> const& ticked)
    {
        Screen_DebugMenu* menu = open();
        // A fatal assertion leaves just this helper, and the calling test goes on with its own
        // checks.
        ASSERT_NE(nullptr, menu);
        for (int id : ticked) {
            ASSERT_NE(nullptr, check(menu, id)) << id;
            check(menu, id)->setOn(true);
        }
        press(menu, Screen_DebugMenu::DW_APPLY);
        settle();
    }

    // First column of the first row as a number. No row gives -1000, which no test expects, so a
    // missing row fails a comparison with 0 instead of passing for it. std::stoi throws when the
    // text does not begin with a number.
    int sum(std::string const& select) const
    {
        std::vector<std::string> const values = rows(select);
        return values.empty() ? -1000 : std::stoi(values[0]);
    }

    // TearDown runs even when SetUp returned early, so these initial values are what it restores
    // in that case.
    bool mSavedFinger = true;
    Tavrin::Language mSavedSystem = Tavrin::LANGUAGE_ENGLISH_NTSC;
};

TEST_F(Screen_DebugMenuTest, Layout_SetsTheCaptionsLinesThemUpAndHidesTheEmptyOnes)
{
    Screen_DebugMenu* menu = open();
    ASSERT_NE(nullptr, menu);
    // Eleven boxes: the captions of 0 to 8 are compared with the table, 0 to 6 are visible and 7
    // to 10 hidden. Boxes 7 and 8 thus have a caption set although they do not show.
    for (int i = 0; i <= 10; ++i) {
        // A box and its caption are paired by number: the caption has the identifier of the box
        // plus a fixed offset.
        int const box = Screen_DebugMenu::DW_FIRST_CHECK + i;
        SCOPED_TRACE(box);
        auto* caption = dynamic_cast<Tavrin::Widget_Label*>(widget(menu, box + Screen_DebugMenu::CAPTION_OFFSET));
        ASSERT_NE(nullptr, caption);
        ASSERT_NE(nullptr, check(menu, box));
        if (i <= 8) {
            EXPECT_EQ(Screen_DebugMenu::CAPTIONS[i], caption->getText());
        }
        bool const shown = i <= 6;
        EXPECT_EQ(shown, caption->isVisible());
        EXPECT_EQ(shown, check(menu, box)->isVisible());
        EXPECT_FLOAT_EQ(caption->getWorldPosition().y, check(menu, box)->getWorldPosition().y);
    }
    // All captions share one scale.
    float const scale = dynamic_cast<Tavrin::Widget_Label*>(widget(menu, 440))->getTextScale();
    EXPECT_FLOAT_EQ(scale, dynamic_cast<Tavrin::Widget_Label*>(widget(menu, 446))->getTextScale());
}

TEST_F(Screen_DebugMenuTest, TheFingerDotBox_ShowsTheSettingWhenTheMenuOpens)
{
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        // Set before the menu opens, because the box takes its state from the setting on entering.
        GameSettings::showFingerTexture = shown;
        Screen_DebugMenu* menu = open(false);
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(shown, check(menu, Screen_DebugMenu::DW_FINGER_DOT)->isOn());
        // Popped through the manager, as the back key is ignored while the panel is still sliding
        // in.
        ScreenManager::popScreen();
        ScreenManager::commitScreenChanges();
        settle();
    }
}

TEST_F(Screen_DebugMenuTest, EnterSendsThePageViewAndAsksForTheBuildInformation)
{
    // Has to exist before the menu opens, since both messages are sent on entering.
    TestSupport::GameMessageLog log;
    ASSERT_NE(nullptr, open(false));
    ASSERT_NE(nullptr, log.last(Screen_DebugMenu::DM_ANALYTICS));
    EXPECT_EQ("screen_debug_menu", log.last(13)->getValueForKey("location")->asString());
    EXPECT_EQ("page_view", log.last(13)->getValueForKey("Event")->asString());
    ASSERT_NE(nullptr, log.last(Screen_DebugMenu::DM_BUILD_INFO_REQUEST));
    EXPECT_EQ(1, log.last(21)->getValueForKey("verbose")->asInt());
}

TEST_F(Screen_DebugMenuTest, BuildInformation_ShowsTheReplyAndTheDatabaseVersion)
{
    struct Case {
        char const* name;
        char const* statement;
        char const* expected;
    };
    // One menu serves both cases, so the version has to be read when the reply arrives and not
    // when the menu opens. The order matters: the first case needs the seed's row, which the
    // second deletes for the rest of the test. A missing row reads as -1.
    std::vector<Case> const cases = {
        {"the seed's version", nullptr, "build 7\nv1.2\nDB Version: 1"},
        {"no version row", "DELETE FROM Settings WHERE Name='DatabaseVersion'", "build 7\nv1.2\nDB Version: -1"},
    };
    Screen_DebugMenu* menu = open(false);
    ASSERT_NE(nullptr, menu);
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(menu, Screen_DebugMenu::DW_BUILD_INFO));
    ASSERT_NE(nullptr, label);
    std::string const before = label->getText();
    Tavrin::Message other(16, 23);
    // Another identifier must be declined and leave the label as it was.
    EXPECT_FALSE(menu->messageRx(other));
    EXPECT_EQ(before, label->getText());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.statement != nullptr)
            sql({c.statement});
        Tavrin::Message reply(16, Screen_DebugMenu::DM_BUILD_INFO);
        reply.mProperties.setValueForKey("buildInfo", Tavrin::Property(std::string("build 7")));
        reply.mProperties.setValueForKey("version", Tavrin::Property(std::string("v1.2")));
        EXPECT_TRUE(menu->messageRx(reply));
        EXPECT_EQ(c.expected, label->getText());
    }
}

TEST_F(Screen_DebugMenuTest, SlideIn_TravelsFromBelowTheLeftToTheBottomRightCorner)
{
    Screen_DebugMenu* menu = open(false);
    ASSERT_NE(nullptr, menu);
    Vector2 const start = menu->slideStart();
    Vector2 const end = menu->slideEnd();
    Vector2 const size = widget(menu, Screen_DebugMenu::DW_PANEL)->getBaseSize();
    // The panel's position is its centre. It starts half its height below the bottom edge at 720,
    // so just out of sight and flush with the left side, and ends with its right and bottom edges
    // on the screen's.
    EXPECT_FLOAT_EQ(size.x * 0.5f, start.x);
    EXPECT_FLOAT_EQ(720.0f + size.y * 0.5f, start.y);
    EXPECT_FLOAT_EQ(1280.0f - size.x * 0.5f, end.x);
    EXPECT_FLOAT_EQ(720.0f - size.y * 0.5f, end.y);
    EXPECT_NEAR(start.x, panelAt(menu).x, 0.01f);
    EXPECT_NEAR(start.y, panelAt(menu).y, 0.01f);
    // Four steps of 1/32 s reach the half way of the eased path.
    frames(4, 1.0f / 32.0f);
    EXPECT_NEAR(0.5f * (start.x + end.x), panelAt(menu).x, 0.05f);
    frames(10, 1.0f / 32.0f);
    // Ten more steps go well past the end; the timer has to stop at exactly 0, the value that
    // stands for a panel at rest.
    EXPECT_EQ(0.0f, menu->slideTimer());
    EXPECT_NEAR(end.x, panelAt(menu).x, 0.05f);
    EXPECT_NEAR(end.y, panelAt(menu).y, 0.05f);
    // Members move with the panel.
    Vector2 const apply = widget(menu, Screen_DebugMenu::DW_APPLY)->getWorldPosition();
    // The button's world position follows from the panel's, so lying above the bottom edge shows
    // that it was carried along.
    EXPECT_LT(apply.y, 720.0f);
    // A layout built again, as after a lost context, finds the panel at rest.
    menu->recreateGraphicsContext();
    EXPECT_NEAR(end.x, panelAt(menu).x, 0.05f);
    EXPECT_NEAR(end.y, panelAt(menu).y, 0.05f);
}

TEST_F(Screen_DebugMenuTest, BackWhileSlidingIn_IsIgnoredAndWorksOnceThePanelRests)
{
    Screen_DebugMenu* menu = open(false);
    ASSERT_NE(nullptr, menu);
    // Only 0.1 s of the slide has passed, so the panel is still on its way when back is pressed.
    frames(2, 0.05f);
    menu->backKeyPressed();
    EXPECT_FALSE(menu->isLeaving());
    EXPECT_GT(menu->slideTimer(), 0.0f);
    frames(10, 0.05f);
    ASSERT_EQ(0.0f, menu->slideTimer());
    menu->backKeyPressed();
    EXPECT_TRUE(menu->isLeaving());
    // The sign of the timer gives the direction: above 0 while sliding in, 0 at rest, and counting
    // up from minus the length while sliding out.
    EXPECT_FLOAT_EQ(-Screen_DebugMenu::DEBUG_LENGTH, menu->slideTimer());
    // A second press while it slides out changes nothing.
    frames(1, 0.05f);
    menu->backKeyPressed();
    // Starting the slide again would have put the timer back to minus the length; the 0.05 s
    // gained shows that the second press did nothing.
    EXPECT_FLOAT_EQ(-Screen_DebugMenu::DEBUG_LENGTH + 0.05f, menu->slideTimer());
    Vector2 const start = menu->slideStart();
    frames(4, 0.05f);
    // After five frames, 0.25 s in all, the panel is back at its start but the menu is still on
    // top; the frames that follow remove it.
    EXPECT_EQ(menu, ScreenManager::peekTop());
    EXPECT_NEAR(start.y, panelAt(menu).y, 0.05f);
    frames(2, 0.05f);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());
}

TEST_F(Screen_DebugMenuTest, ApplyWithNothingTicked_CopiesTheFingerDotAndRefreshesTheScreensBelow)
{
    GameSettings::showFingerTexture = true;
    // A copy of the whole database, so a write by an action that was not ticked shows wherever it
    // lands.
    std::vector<std::string> const before = TestSupport::TestDatabase::dump(mDatabase);
    ProbeScreen* below = top<ProbeScreen>();
    ASSERT_NE(nullptr, below);
    Screen_DebugMenu* menu = open();
    ASSERT_NE(nullptr, menu);
    check(menu, Screen_DebugMenu::DW_FINGER_DOT)->setOn(false);
    press(menu, Screen_DebugMenu::DW_APPLY);
    settle();
    EXPECT_FALSE(GameSettings::showFingerTexture);
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());
    // Fetched again because the refresh builds the screens below anew; the earlier pointer is not
    // used after it.
    ProbeScreen* rebuilt = top<ProbeScreen>();
    ASSERT_NE(nullptr, rebuilt);
    // A plain refresh must not ask for the fonts. The reset and the language step, which change
    // the language, are expected to pass this property.
    EXPECT_EQ(nullptr, rebuilt->properties().getValueForKey("ReloadFonts"));
    EXPECT_EQ(before, TestSupport::TestDatabase::dump(mDatabase));
}

TEST_F(Screen_DebugMenuTest, UnlockAllLevels_LeavesTheBonusPackAndNegativePacksAlone)
{
    // Locks the bonus levels and pack -1 first, so finding them locked afterwards shows that the
    // action left them out.
    sql({"UPDATE LevelInfo SET Unlocked=0 WHERE PackName='LP_BONUS'", "UPDATE LevelPackInfo SET Unlocked=0 WHERE ID=-1"});
    apply({Screen_DebugMenu::DW_UNLOCK_LEVELS});
    // Counts the rows that break the rule, so 0 means that every level outside the bonus pack is
    // both unlocked and played once.
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelInfo WHERE PackName<>'LP_BONUS' AND (Unlocked<>1 OR TimesPlayed<>1)"));
    EXPECT_EQ(0, sum("SELECT SUM(Unlocked) + SUM(TimesPlayed) FROM LevelInfo WHERE PackName='LP_BONUS'"));
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelPackInfo WHERE ID>=0 AND Unlocked<>1"));
    EXPECT_EQ(0, sum("SELECT Unlocked FROM LevelPackInfo WHERE ID=-1"));
}

TEST_F(Screen_DebugMenuTest, TristarAllLevels_GivesThreeStarsAndDueTheRatePrompt)
{
    // The seed has both rows; whatever they hold, the action sets them.
    sql({"INSERT OR REPLACE INTO PlayerData (EventName, EventValue) VALUES ('RateMePromptEligible', 0)",
         "INSERT OR REPLACE INTO PlayerData (EventName, EventValue) VALUES ('RateMePromptNumToPrompt', 50)",
         "UPDATE LevelInfo SET TimesFinished=4 WHERE ID=1", "UPDATE LevelInfo SET TimesFinished=6 WHERE ID=5"});
    apply({Screen_DebugMenu::DW_TRISTAR});
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelInfo WHERE Stars<>3"));
    EXPECT_EQ(1, sum("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"));
    // The two levels were finished 4 and 6 times, 10 in all; the expected number is one less, 9,
    // in place of the 50 written above.
    EXPECT_EQ(9, sum("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"));
}

TEST_F(Screen_DebugMenuTest, UnlockAllCollectibles_UnlocksEveryRow)
{
    // At least one collectible has to be locked beforehand, or the check after the action would
    // hold without it.
    ASSERT_LT(0, sum("SELECT COUNT(*) FROM CollectibleInfo WHERE Unlocked=0"));
    apply({Screen_DebugMenu::DW_UNLOCK_COLLECTIBLES});
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM CollectibleInfo WHERE Unlocked<>1"));
    // Only the collectibles: the bonus levels their rows lead to stay as they were.
    EXPECT_EQ(0, sum("SELECT SUM(TimesFinished) FROM LevelInfo"));
}

TEST_F(Screen_DebugMenuTest, UnlockAllAchievements_ReportsEachInIdentifierOrderWithItsNotification)
{
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    ASSERT_FALSE(achievements->mAchievementMap.empty());
    std::vector<std::string> notified;
    struct Notes {
        static void heard(void* data)
        {
            sink()->push_back(static_cast<Tavrin::AchievementManager::NotificationCallbackParameters*>(data)->text);
        }
        // A class local to a function cannot have static data members, and the callback takes a
        // plain function that captures nothing. The pointer to the receiving vector is therefore
        // kept in a static inside this function and handed out by reference.
        static std::vector<std::string>*& sink()
        {
            static std::vector<std::string>* current = nullptr;
            return current;
        }
    };
    // Set before the callback is installed, because heard() uses the pointer without checking it.
    Notes::sink() = &notified;
    achievements->setNotificationCallback(Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&Notes::heard)));
    TestSupport::GameMessageLog log;
    apply({Screen_DebugMenu::DW_UNLOCK_ACHIEVEMENTS});
    // The vector is local to this test while the pointer is static, so it must not go on pointing
    // there.
    Notes::sink() = nullptr;
    std::vector<std::string> expected;
    // Walks the manager's map, so the expected texts stand in the order of its identifiers and the
    // comparison also covers the order of the notifications.
    for (auto const& entry : achievements->mAchievementMap) {
        EXPECT_EQ(100.0f, entry.second->percentComplete) << entry.first;
        expected.push_back(Tavrin::TextManager::getString("ACHIEVEMENT_UNLOCKED_PREFIX") + " " +
                           Tavrin::TextManager::getString(entry.first));
    }
    EXPECT_EQ(expected, notified);
    EXPECT_EQ(achievements->mAchievementMap.size(), log.count(0));
    // The rows are checked beside the map, since the unlock has to reach the save as well.
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM Achievements WHERE PercentComplete<>100"));
}

TEST_F(Screen_DebugMenuTest, CompleteAllBonusLevels_MarksThemPlayedAndFinishedWithoutUnlocking)
{
    sql({"UPDATE LevelInfo SET Unlocked=0 WHERE PackName='LP_BONUS'"});
    apply({Screen_DebugMenu::DW_COMPLETE_BONUS});
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelInfo WHERE PackName='LP_BONUS' AND (TimesFinished<>1 OR TimesPlayed<>1)"));
    // Finished and played does not mean unlocked: the levels locked above must still be locked.
    EXPECT_EQ(0, sum("SELECT SUM(Unlocked) FROM LevelInfo WHERE PackName='LP_BONUS'"));
    EXPECT_EQ(0, sum("SELECT SUM(TimesFinished) FROM LevelInfo WHERE PackName<>'LP_BONUS'"));
}

TEST_F(Screen_DebugMenuTest, ResetThenUnlock_ResetsFirstThenUnlocksTheFreshSaveAndReloadsFonts)
{
    // Must exist before apply is pressed, as it is what locks the levels when the reset message
    // comes.
    ResetStandIn reset;
    // Differs from the English the other tests run in, so finding French afterwards shows that the
    // reset went back to the system's language.
    GameSettings::systemLanguage = Tavrin::LANGUAGE_FRENCH_NTSC;
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    ASSERT_FALSE(achievements->mAchievementMap.empty());
    // Changed in memory alone; reading 0 afterwards shows that the manager's own copy was renewed
    // along with the save.
    achievements->mAchievementMap.begin()->second->percentComplete = 50.0f;
    apply({Screen_DebugMenu::DW_RESET_DATABASE, Screen_DebugMenu::DW_UNLOCK_LEVELS});
    std::vector<int> const sent = reset.order;
    // Index of the first message with this identifier, or the size of the list when it was not
    // sent. The check on 27 that follows uses this to make sure the reset was sent at all.
    auto at = [&](int id) { return std::find(sent.begin(), sent.end(), id) - sent.begin(); };
    ASSERT_LT(at(27), long(sent.size()));
    EXPECT_LT(at(27), at(69));
    EXPECT_EQ(Tavrin::LANGUAGE_FRENCH_NTSC, Tavrin::TextManager::getCurrentLanguage());
    EXPECT_EQ(0.0f, achievements->mAchievementMap.begin()->second->percentComplete);
    // The stand-in reset locked everything; the unlock ran after it.
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelInfo WHERE PackName<>'LP_BONUS' AND Unlocked<>1"));
    ProbeScreen* rebuilt = top<ProbeScreen>();
    ASSERT_NE(nullptr, rebuilt);
    ASSERT_NE(nullptr, rebuilt->properties().getValueForKey("ReloadFonts"));
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());
}

TEST_F(Screen_DebugMenuTest, AFailingStatement_DoesNotStopTheOthers)
{
    sql({"DROP TABLE CollectibleInfo"});
    // The first action fails on the dropped table; the bonus levels must be completed and the
    // screens refreshed all the same.
    apply({Screen_DebugMenu::DW_UNLOCK_COLLECTIBLES, Screen_DebugMenu::DW_COMPLETE_BONUS});
    EXPECT_EQ(0, sum("SELECT COUNT(*) FROM LevelInfo WHERE PackName='LP_BONUS' AND TimesFinished<>1"));
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());
}

TEST_F(Screen_DebugMenuTest, NextLanguage_RebuildsEveryScreenAndTheMenuInTheNextLanguage)
{
    Tavrin::Language const before = Tavrin::TextManager::getCurrentLanguage();
    Screen_DebugMenu* menu = open();
    ASSERT_NE(nullptr, menu);
    press(menu, Screen_DebugMenu::DW_LANGUAGE);
    settle();
    EXPECT_NE(before, Tavrin::TextManager::getCurrentLanguage());
    // Unlike apply, the language step leaves the menu on top: it comes back as 505 over the two
    // screens.
    EXPECT_EQ((std::vector<unsigned int>{519, 531, 505}), stackTypes());
    Screen_DebugMenu* again = top<Screen_DebugMenu>();
    ASSERT_NE(nullptr, again);
    auto* below = dynamic_cast<ProbeScreen*>(ScreenManager::getScreenAt(1));
    ASSERT_NE(nullptr, below);
    EXPECT_NE(nullptr, below->properties().getValueForKey("ReloadFonts"));
}

TEST_F(Screen_DebugMenuTest, DeveloperButtons_PushTheirScreens)
{
    struct Case {
        int widget;
        std::vector<unsigned int> stack;
        bool camera;
        bool editMode = false;
    };
    // Two buttons push their screen over the menu; the other two replace the stack, so their
    // screen ends up alone. Only the animation test gets a camera, and only the browser the edit
    // mode.
    std::vector<Case> const cases = {
        {Screen_DebugMenu::DW_ACHIEVEMENTS_TEST, {519, 531, 505, 501}, false},
        {Screen_DebugMenu::DW_ANIMATION_TEST, {502}, true},
        {Screen_DebugMenu::DW_WATER_DEMO, {519, 531, 505, 532}, false},
        // The browser replaces the stack, set to open a level in the editor.
        {Screen_DebugMenu::DW_EDITOR_LEVELS, {509}, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.widget);
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        stack({519, 531});
        Screen_DebugMenu* menu = open();
        ASSERT_NE(nullptr, menu);
        press(menu, c.widget);
        settle();
        EXPECT_EQ(c.stack, stackTypes());
        ProbeScreen* shown = top<ProbeScreen>();
        ASSERT_NE(nullptr, shown);
        Tavrin::Property const* size = shown->properties().getValueForKey("CameraSize");
        EXPECT_EQ(c.camera, size != nullptr);
        EXPECT_EQ(c.editMode, shown->properties().keyExists("EditMode"));
        if (size != nullptr) {
            EXPECT_EQ(96.0f, size->asVector2().y);
        }
    }
}

TEST_F(Screen_DebugMenuTest, ABrokenLayout_AsksForNoBuildInformationAndBackStillCloses)
{
    TestSupport::TempDir dir;
    dir.write("Varno/Data/SN_DebugMenu.xml", "<NotALayout");
    TestSupport::FileSearchFront front(dir.path());
    TestSupport::LogCapture capture;
    TestSupport::GameMessageLog log;
    Screen_DebugMenu* menu = open();
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(capture.contains("Screen_DebugMenu: layout /Varno/Data/SN_DebugMenu.xml not built"));
    EXPECT_EQ(0u, log.count(Screen_DebugMenu::DM_BUILD_INFO_REQUEST));
    Tavrin::Message reply(16, Screen_DebugMenu::DM_BUILD_INFO);
    // The reply carries no properties and there is no label to show it, yet it counts as handled.
    EXPECT_TRUE(menu->messageRx(reply));
    // Works because open() has let the slide timer run out even without a panel; while it is above
    // 0, back would be ignored.
    menu->backKeyPressed();
    // A full second, so the slide out also runs to its end with no panel to move.
    frames(20, 0.05f);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());
}

} // namespace
