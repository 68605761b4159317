// The achievement test over a stand-in menu, on a save whose achievements the
// test writes: the walk in identifier order with its wraps, what each shows,
// the fired unlock and the restore of the player's own progress.
#include "game/screens/editor/Screen_AchievementsTest.h"

#include "DeveloperScreenFixture.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "support/GameMessageLog.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"
#include "support/FileSearchFront.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_AchievementsTest;

using Widget = Screen_AchievementsTest::TestWidget;

// Drives the achievement screen through its buttons and compares what it shows and fires with the
// achievement manager, the save's rows and the message log. SetUp writes three rows first, then
// loads them into the manager and installs the counting callback, so each test starts with ACH_A
// at 0, ACH_B at 40 and ACH_C at 100. The tests open the screen, press widgets by identifier and
// read back labels, map entries and rows. Progress lives twice, in the manager's map and in the
// table, so the tests on firing look at both.
int sNotifications = 0;

// A plain function because the callback is built from a function pointer; the argument is ignored,
// as just the number of calls matters.
void countNotification(void*)
{
    ++sNotifications;
}

// The manager is a singleton and the counter a global of this file, so both outlive a test and are
// set anew in SetUp.
class Screen_AchievementsTestTest : public TestSupport::DeveloperScreenFixture {
protected:
    void SetUp() override
    {
        DeveloperScreenFixture::SetUp();
        // A fatal assertion in the base SetUp merely returns from that function; without this
        // check the statements below would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // Three achievements, out of ID order in the table, one half earned and one earned.
        sql({"DELETE FROM Achievements",
             "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, Image, SortingGroup, "
             "PercentComplete) VALUES ('ACH_C', 'ACH_C_PRE', 'ACH_C_DONE', 'c.png', 1, 100)",
             "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, Image, SortingGroup, "
             "PercentComplete) VALUES ('ACH_A', 'ACH_A_PRE', 'ACH_A_DONE', 'a.png', 2, 0)",
             "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, Image, SortingGroup, "
             "PercentComplete) VALUES ('ACH_B', 'ACH_B_PRE', 'ACH_B_DONE', 'b.png', 3, 40)"});
        // The manager reads the table here, so the inserts have to come first. They went in as C,
        // A, B; a walk in table order would therefore not give the A, B, C the tests expect.
        Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        sNotifications = 0;
        Tavrin::AchievementManager::getInstancePtr()->setNotificationCallback(
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&countNotification)));
        build(Screen_AchievementsTest::SCREEN_TYPE, [] { return new Screen_AchievementsTest; });
        stack({518});
    }

    // Needs SetUp to have registered the screen type. Callers check the result against null before
    // they use it.
    Screen_AchievementsTest* open()
    {
        ScreenManager::pushScreen(Screen_AchievementsTest::SCREEN_TYPE);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_AchievementsTest>();
    }

    // A missing widget or one of another class gives "(no label)" and not an empty string, so a
    // test that expects an empty name cannot pass on a label that is not there.
    static std::string text(Screen_AchievementsTest* screen, int id)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, id));
        return label != nullptr ? label->getText() : std::string("(no label)");
    }

    // One string for each row, the columns joined by a bar, such as "ACH_B|40.0". The ORDER BY
    // makes two snapshots comparable whatever order the rows are stored in.
    std::vector<std::string> percents() const { return rows("SELECT ID, PercentComplete FROM Achievements ORDER BY ID"); }
};

TEST_F(Screen_AchievementsTestTest, NextAndPrevious_WalkTheIdentifiersAndWrapAtBothEnds)
{
    struct Case {
        char const* name;
        std::vector<int> presses;
        std::vector<std::string> shown;
    };
    // Over A, B, C, three nexts give B, C and then wrap to A. One previous from A wraps to C, and
    // a next from there wraps forward to A again.
    std::vector<Case> const cases = {
        {"next three times", {Widget::TW_NEXT, Widget::TW_NEXT, Widget::TW_NEXT}, {"ACH_B", "ACH_C", "ACH_A"}},
        {"previous from the first", {Widget::TW_PREVIOUS}, {"ACH_C"}},
        {"previous from the second", {Widget::TW_NEXT, Widget::TW_PREVIOUS}, {"ACH_B", "ACH_A"}},
        {"previous then next", {Widget::TW_PREVIOUS, Widget::TW_NEXT}, {"ACH_C", "ACH_A"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Screen_AchievementsTest* screen = open();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ("ACH_A", screen->currentAchievement());
        EXPECT_TRUE(screen->isAtFirst());
        std::vector<std::string> shown;
        for (int id : c.presses) {
            press(screen, id);
            shown.push_back(screen->currentAchievement());
            // Compared after each press in both directions: false on ACH_B and ACH_C, and true
            // again once the walk wraps back to ACH_A.
            EXPECT_EQ(screen->currentAchievement() == "ACH_A", screen->isAtFirst());
            // The expected name is looked up by the identifier as well, so the check holds in
            // whichever language is current.
            EXPECT_EQ(Tavrin::TextManager::getString(screen->currentAchievement()), text(screen, Widget::TW_NAME));
        }
        EXPECT_EQ(c.shown, shown);
        // Closes the screen so that the next case opens a new one, which has to start at ACH_A
        // again.
        screen->backKeyPressed();
        settle();
    }
}

TEST_F(Screen_AchievementsTestTest, TheShownAchievement_HasItsPictureAndBothDescriptionsAtAFixedScale)
{
    Screen_AchievementsTest* screen = open();
    ASSERT_NE(nullptr, screen);
    // Moves on to ACH_B, so what is checked was filled in by a button press and not just on
    // entering.
    press(screen, Widget::TW_NEXT);
    auto* picture = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Widget::TW_PICTURE));
    ASSERT_NE(nullptr, picture);
    ASSERT_FALSE(picture->getBGTexture().isNull());
    for (int id : {int(Widget::TW_PRE_EARNED), int(Widget::TW_EARNED)}) {
        SCOPED_TRACE(id);
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, id));
        ASSERT_NE(nullptr, label);
        EXPECT_FLOAT_EQ(Screen_AchievementsTest::DESCRIPTION_SCALE, label->getTextScale());
        // The label keeps a base scale beside the current one; comparing both catches a change
        // made to one of them alone.
        EXPECT_FLOAT_EQ(Screen_AchievementsTest::DESCRIPTION_SCALE, label->getBaseTextScale());
    }
    EXPECT_EQ(Tavrin::TextManager::getString("ACH_B_PRE"), text(screen, Widget::TW_PRE_EARNED));
    EXPECT_EQ(Tavrin::TextManager::getString("ACH_B_DONE"), text(screen, Widget::TW_EARNED));
}

TEST_F(Screen_AchievementsTestTest, Fire_ReportsAndNotifiesThenPutsThePlayersProgressBack)
{
    struct Case {
        char const* name;
        int steps;
        size_t broadcasts;
        int notifications;
    };
    // ACH_A at 0, ACH_B at 40 and ACH_C earned already.
    std::vector<Case> const cases = {
        {"not started", 0, 1, 1},
        {"half earned", 1, 1, 1},
        {"earned already", 2, 0, 0},
    };
    // Taken once before the first case, so progress that leaks out of one case also fails the
    // later ones.
    std::vector<std::string> const before = percents();
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Screen_AchievementsTest* screen = open();
        ASSERT_NE(nullptr, screen);
        for (int i = 0; i < c.steps; ++i)
            press(screen, Widget::TW_NEXT);
        // The manager's value in memory: 0, 40 or 100 for 0, 1 or 2 steps.
        float const held = achievements->mAchievementMap[screen->currentAchievement()]->percentComplete;
        TestSupport::GameMessageLog log;
        // Cleared after the walk and right before the press, so the count belongs to the fire
        // button alone.
        sNotifications = 0;
        press(screen, Widget::TW_FIRE);
        // ACH_C already stands at 100, so firing it sends no broadcast and no notification; the
        // other two give one of each.
        EXPECT_EQ(c.broadcasts, log.count(0));
        EXPECT_EQ(c.notifications, sNotifications);
        EXPECT_FLOAT_EQ(held, achievements->mAchievementMap[screen->currentAchievement()]->percentComplete);
        EXPECT_EQ(before, percents());
        // Putting the percentage back is not enough: the fired unlock must not stay queued for
        // publishing either.
        EXPECT_TRUE(achievements->getCompletedAchievementsToPublishToFacebook().empty());
        screen->backKeyPressed();
        settle();
        // Compared a second time because closing the screen must not write changed progress
        // either.
        EXPECT_EQ(before, percents());
    }
}

TEST_F(Screen_AchievementsTestTest, Leaving_KeepsEveryAchievementAsItWasAndShortensTheNotifications)
{
    std::vector<std::string> const before = percents();
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    Screen_AchievementsTest* screen = open();
    ASSERT_NE(nullptr, screen);
    // Entering sets one duration and leaving another. The manager outlives the screen, so the
    // value set on leaving is the one that stays.
    EXPECT_FLOAT_EQ(Screen_AchievementsTest::NOTIFICATION_SECONDS, achievements->mNotificationDuration);
    // Fires A, B and C in turn; the third next wraps back to A.
    for (int i = 0; i < 3; ++i) {
        press(screen, Widget::TW_FIRE);
        press(screen, Widget::TW_NEXT);
    }
    press(screen, Widget::TW_BACK);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{518}), stackTypes());
    EXPECT_EQ(before, percents());
    // Equal snapshots alone would not show that the progress was the intended one, so the rows are
    // also compared with the values SetUp wrote.
    EXPECT_EQ((std::vector<std::string>{"ACH_A|0.0", "ACH_B|40.0", "ACH_C|100.0"}), percents());
    EXPECT_FLOAT_EQ(40.0f, achievements->mAchievementMap["ACH_B"]->percentComplete);
    EXPECT_FLOAT_EQ(Screen_AchievementsTest::NOTIFICATION_SECONDS_AFTER, achievements->mNotificationDuration);
}

TEST_F(Screen_AchievementsTestTest, BackTwice_PopsTheScreenOnce)
{
    // Puts 531 on top of 518, so a second pop would show: it would leave 518 alone.
    stack({531});
    Screen_AchievementsTest* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->backKeyPressed();
    screen->backKeyPressed();
    settle();
    EXPECT_EQ((std::vector<unsigned int>{518, 531}), stackTypes());
}

TEST_F(Screen_AchievementsTestTest, WithoutAchievements_ShowsNothingAndIgnoresTheButtons)
{
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    // Empties the manager in memory; the three rows stay in the table. The screen therefore opens
    // with no entry to show, and the buttons have none to step to or fire.
    achievements->mAchievementMap.clear();
    achievements->mAchievements.clear();
    Screen_AchievementsTest* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("", screen->currentAchievement());
    for (int id : {int(Widget::TW_NEXT), int(Widget::TW_PREVIOUS), int(Widget::TW_FIRE)})
        press(screen, id);
    EXPECT_EQ("", screen->currentAchievement());
    EXPECT_EQ("", text(screen, Widget::TW_NAME));
    EXPECT_EQ(0, sNotifications);
}

TEST_F(Screen_AchievementsTestTest, ABrokenLayout_ShowsNothingAndOnlyBackWorks)
{
    TestSupport::TempDir dir;
    dir.write("Varno/Data/SN_AchievementTest.xml", "<NotALayout");
    // Has to be in place before open(), so that the layout is looked up in the temporary directory
    // and the malformed file is the one found.
    TestSupport::FileSearchFront front(dir.path());
    TestSupport::LogCapture capture;
    Screen_AchievementsTest* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(capture.contains("Screen_AchievementsTest: layout /Varno/Data/SN_AchievementTest.xml not built"));
    // With no layout built there are no widgets to find, so leaving has to work through the back
    // key alone.
    EXPECT_EQ(nullptr, widget(screen, Widget::TW_NAME));
    EXPECT_EQ(nullptr, widget(screen, Widget::TW_FIRE));
    screen->backKeyPressed();
    settle();
    EXPECT_EQ((std::vector<unsigned int>{518}), stackTypes());
}

} // namespace
