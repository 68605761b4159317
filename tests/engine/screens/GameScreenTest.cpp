/*
 * Pins down what a screen does when it overrides almost nothing. The first two tests call a screen
 * directly. The fixture tests put screens straight onto the manager's static stack, bypassing
 * loaders and the change queue, and then send input or run an update. Screens append a word to an
 * event log, so a test compares the log to see which calls arrived.
 */
#include "engine/screens/GameScreen.h"

#include "ScreenTestKit.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"

#include <gtest/gtest.h>

using Tavrin::ScreenManager;
using Tavrin::Vector2;
using namespace ScreenTestKit;

namespace {

// Provides only what a screen must; everything else keeps its default.
class MinimalScreen : public Tavrin::GameScreen {
public:
    MinimalScreen(unsigned int name, EventLog* log) : GameScreen(name), mLog(log) {}
    void enter() override { mLog->push_back("enter"); }
    void exit() override { mLog->push_back("exit"); }
    void update(float, bool) override { mLog->push_back("update"); }
    void draw(int) override {}
    // Not owned. The log must outlive the screen, because exit and update write to it.
    EventLog* mLog;
};

// Overrides only the remote's own entry point, which the manager never calls.
class RemoteOnlyScreen : public MinimalScreen {
public:
    using MinimalScreen::MinimalScreen;
    void backButtonOnRemotePressed() override { mLog->push_back("remote"); }
};

// Logs only the back key, so a "back" after a remote press must have come through the inherited
// remote handler.
class BackKeyScreen : public MinimalScreen {
public:
    using MinimalScreen::MinimalScreen;
    void backKeyPressed() override { mLog->push_back("back"); }
};

TEST(GameScreenTest, Constructor_KeepsTheNameAndStartsWithTheDefaults)
{
    EventLog log;
    MinimalScreen screen(517, &log);
    EXPECT_EQ(517u, screen.getName());
    EXPECT_FALSE(screen.isExiting());
    EXPECT_TRUE(screen.getUpdateScreensBelow());
    EXPECT_EQ(nullptr, screen.getWidgetManager());
    EXPECT_FALSE(screen.getHoldTransition());
    EXPECT_FALSE(screen.isReadyForTransition());
    EXPECT_TRUE(screen.consumesInput());
}

TEST(GameScreenTest, BackButtonOnRemote_DefaultsToTheBackKey)
{
    EventLog log;
    BackKeyScreen screen(500, &log);
    screen.backButtonOnRemotePressed();
    EXPECT_EQ(std::vector<std::string>({"back"}), log);
}

class GameScreenOnStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetScreenManager();
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
    }
    void TearDown() override
    {
        resetScreenManager();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize;
    }
    // Outlives the screens the tear-down deletes.
    EventLog mLog;
    // The screen size is static and shared by the whole test program, so it is put back
    // afterwards.
    Vector2 mSavedScreenSize;
};

TEST_F(GameScreenOnStackTest, ScreenKeepingTheDefaultConsumesInput_StopsAllInputReachingScreensBelow)
{
    RecordingScreen* below = new RecordingScreen(500, "below", &mLog);
    ScreenManager::mScreenStack.push_back(below);
    ScreenManager::mScreenStack.push_back(new MinimalScreen(501, &mLog));

    ScreenManager::touchDown(0, Vector2(0.5f, 0.5f));
    ScreenManager::touchMoved(0, Vector2(0.5f, 0.5f), Vector2(0.4f, 0.4f));
    ScreenManager::touchUp(0, Vector2(0.5f, 0.5f));
    ScreenManager::scrollWheelUp();
    ScreenManager::scrollWheelDown();
    ScreenManager::accelerometerChanged(0.0f, 1.0f, 0.0f);
    // MinimalScreen records no input itself, so an entry here could only come from the screen
    // below.
    EXPECT_TRUE(mLog.empty());
}

TEST_F(GameScreenOnStackTest, ScreenOverridingOnlyTheRemoteEntryPoint_NeverSeesTheBackKey)
{
    ScreenManager::mScreenStack.push_back(new RemoteOnlyScreen(500, &mLog));
    ScreenManager::backButtonOnRemotePressed();
    // The press is only remembered until this update, which calls backKeyPressed; the inherited
    // version logs nothing, leaving just "update".
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"update"}), mLog);
}

} // namespace
