/*
 * Drives the static screen manager through its public calls and checks the order of events in one
 * shared log. Pushes, swaps and pops wait in a queue until an update finds it released, either by
 * a plain commit or by a transition reporting that it covers the screen. That update applies the
 * changes first, then updates the screens from the top down, then the transitions. Recording
 * screens, scripted transitions and test loaders write labelled lines, so a test arranges a stack,
 * acts and compares the lines. Because the manager's state is static, the fixture resets it before
 * and after each test.
 */
#include "engine/screens/ScreenManager.h"

#include "ScreenTestKit.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/TransitionLoader.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using namespace ScreenTestKit;

namespace {

// Screen ids. The fixture's loader knows the first three; UNKNOWN fails to load unless a test
// teaches it to another loader.
const unsigned int MENU = 500;
const unsigned int GAME = 501;
const unsigned int POPUP = 502;
const unsigned int UNKNOWN = 535;

// Transition ids. The test factory makes one only after a test calls know with a label and a
// script, which lists the phase to report on each update: 2 means covered and releases the queue,
// 4 means done and ends the transition.
const unsigned int FADE = 1;
const unsigned int OTHER = 7;

// Gives each test an empty manager, a 1280 by 720 screen, one loader at priority 50 and a
// transition factory, all writing to the same log.
class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetScreenManager();
        // Saved before the test factory is inserted, so restoring this copy also removes the
        // callback to mFactory, which is destroyed with the fixture.
        mSavedFactories = Tavrin::TransitionLoader::mTransitionFunctions;
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        mLoader.know(MENU, "M");
        mLoader.know(GAME, "G");
        mLoader.know(POPUP, "P");
        ScreenManager::addScreenLoader(50, mLoader.callback());
        // Asked before the engine's factory, which makes a real fade for id 1.
        Tavrin::TransitionLoader::mTransitionFunctions.insert(
            Tavrin::TransitionLoader::mTransitionFunctions.begin(), mFactory.callback());
    }

    void TearDown() override
    {
        // Must run here rather than in a destructor: the screens being deleted still write to
        // mLog, which is a member of this fixture.
        resetScreenManager();
        Tavrin::TransitionLoader::mTransitionFunctions = mSavedFactories;
        Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize;
    }

    // The labels of the stacked screens, bottom first.
    std::vector<std::string> stack() const
    {
        // The unchecked cast below relies on every stacked screen having been made by a
        // TestScreenLoader, which produces RecordingScreen objects.
        std::vector<std::string> labels;
        for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
            labels.push_back(static_cast<RecordingScreen*>(screen)->mLabel);
        return labels;
    }

    // Events recorded from now on, without the loader's request lines.
    std::vector<std::string> eventsSince(size_t mark) const
    {
        std::vector<std::string> events;
        for (size_t i = mark; i < mLog.size(); ++i) {
            // Request lines look like "L50:asked 500". Dropping them keeps the expected lists
            // about screens and transitions only.
            if (mLog[i].find(":asked") == std::string::npos)
                events.push_back(mLog[i]);
        }
        return events;
    }

    // Pushes the screens, bottom first, and applies them.
    void stackScreens(std::vector<unsigned int> const& names)
    {
        // The explicit commit is needed because an earlier flush may have left the queue held. The
        // update then applies the pushes and also updates the screens, so the log is cleared to
        // give the test a clean start. The queue is held again afterwards, so a later push needs
        // its own commit.
        for (unsigned int name : names)
            ScreenManager::pushScreen(name);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.02f);
        mLog.clear();
    }

    // An index outside the stack gives null, and the cast keeps null as null, so callers may test
    // the result.
    RecordingScreen* screenAt(int index) { return static_cast<RecordingScreen*>(ScreenManager::getScreenAt(index)); }

    // Keeps the events that contain the fragment anywhere, in their original order. "M:update"
    // therefore matches "M:update top" as well.
    static std::vector<std::string> only(std::vector<std::string> const& events, std::string const& fragment)
    {
        std::vector<std::string> kept;
        for (std::string const& e : events) {
            if (e.find(fragment) != std::string::npos)
                kept.push_back(e);
        }
        return kept;
    }

    // Declared before the loader and the factory because both are given its address; members are
    // destroyed in reverse order, so the log also goes after them.
    EventLog mLog;
    TestScreenLoader mLoader{"L50", &mLog};
    TestTransitionFactory mFactory{"F", &mLog};
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mSavedFactories;
    Vector2 mSavedScreenSize;
};

// ---- queueing and the flush ----

TEST_F(ScreenManagerTest, Push_AppliesAtFirstUpdateWithoutCommit)
{
    // The parameters travel with the queued push and must reach the screen's load step, where the
    // recording screen keeps them.
    PropertyList parameters;
    parameters.setValueForKey("LevelID", Tavrin::Property(12));
    ScreenManager::pushScreen(MENU, parameters);

    // A push only queues. Nothing is made or stacked until an update runs.
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
    ScreenManager::update(0.02f);

    // No commit was needed because the queue starts out released after a reset. The new screen is
    // loaded, entered and updated within this one update.
    ASSERT_EQ(std::vector<std::string>({"M"}), stack());
    EXPECT_EQ(12, screenAt(0)->mLoaded["LevelID"].asInt());
    EXPECT_EQ(std::vector<std::string>({"M:load", "M:enter", "M:update top"}), eventsSince(0));
}

TEST_F(ScreenManagerTest, QueueIsHeldAfterAFlushUntilTheNextCommit)
{
    stackScreens({MENU});
    // The flush inside stackScreens put the queue back on hold, so this push has to wait through
    // both updates below.
    ScreenManager::pushScreen(GAME);
    ScreenManager::update(0.02f);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());

    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());
}

TEST_F(ScreenManagerTest, BeginScreenChanges_HoldsAndReleasesTheQueue)
{
    // A value of 1 holds the queue and 0 releases it. The hold works even on a fresh manager,
    // whose first update would otherwise apply the push.
    ScreenManager::beginScreenChanges(1);
    ScreenManager::pushScreen(MENU);
    ScreenManager::update(0.02f);
    EXPECT_TRUE(stack().empty());

    ScreenManager::beginScreenChanges(0);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
}

TEST_F(ScreenManagerTest, PushWithoutAnyLoader_IsIgnoredAndLogged)
{
    // Removes the fixture's loader as well. With nobody to ask, push and swap drop the request at
    // once instead of queueing a change that could not be carried out.
    ScreenManager::mLoaderFunctions.clear();
    TestSupport::LogCapture capture;
    ScreenManager::pushScreen(MENU);
    ScreenManager::swapScreen(MENU);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_TRUE(capture.contains("no screen loader"));
}

TEST_F(ScreenManagerTest, ScreenNoLoaderMakes_IsLoggedAndDroppedWhileTheRestApplies)
{
    TestSupport::LogCapture capture;
    ScreenManager::pushScreen(MENU);
    ScreenManager::pushScreen(UNKNOWN);
    // A swap loads its replacement before it exits the old top, so when loading fails M stays
    // where it is. The final stack is therefore M, G and not G alone.
    ScreenManager::swapScreen(UNKNOWN);
    ScreenManager::pushScreen(GAME);
    ScreenManager::update(0.02f);

    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());
    EXPECT_TRUE(capture.contains("535"));
    // Both failed requests, the push and the swap, must be logged at warning level or above, hence
    // at least two.
    EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_WARNING), 2u);
}

TEST_F(ScreenManagerTest, PushStep_EntersThenTellsTheOldTopItIsStacked)
{
    stackScreens({MENU});
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);

    // The newcomer is entered before the old top hears that it is covered. Both then take part in
    // the same update, and only the new one is told it is on top.
    std::vector<std::string> expected = {"G:load", "G:enter", "M:stacked", "G:update top", "M:update"};
    EXPECT_EQ(expected, eventsSince(0));
}

TEST_F(ScreenManagerTest, PopStep_ExitsDeletesThenTellsTheNewTop)
{
    stackScreens({MENU, GAME});
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);

    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    // The old screen is already deleted when M hears that it regained the top, so M must not reach
    // for it in that handler.
    std::vector<std::string> expected = {"G:exit", "G:deleted", "M:regainedTop", "M:update top"};
    EXPECT_EQ(expected, eventsSince(0));
}

TEST_F(ScreenManagerTest, PopStep_DropsTexturesThatNothingElseHolds)
{
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    textures->reset();
    // Holding this pointer is what saves the texture. The pointer returned for the second one is
    // discarded at once, which leaves that texture with no user outside the manager.
    Tavrin::SharedPtr<Tavrin::Texture> kept =
        textures->getTexture("/Varno/Textures/kept.png", Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, true);
    textures->getTexture("/Varno/Textures/dropped.png", Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, true);
    // Both textures are still registered here, including the unused one, so the drop to one below
    // is the work of the pop.
    ASSERT_EQ(2u, textures->textures.size());

    stackScreens({MENU, GAME});
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);

    EXPECT_EQ(1u, textures->textures.size());
    EXPECT_EQ(1u, textures->textures.count("/Varno/Textures/kept.png"));
    kept = Tavrin::SharedPtr<Tavrin::Texture>();
    textures->reset();
}

TEST_F(ScreenManagerTest, SwapStep_ReplacesTheTopWithoutRegainingTheOneBelow)
{
    stackScreens({MENU, GAME});
    ScreenManager::swapScreen(POPUP);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);

    EXPECT_EQ(std::vector<std::string>({"M", "P"}), stack());
    // The replacement is loaded while the old top is still in place; after that the old one exits
    // and is deleted before the new one is entered. M hears "stacked" and not "regainedTop", so a
    // swap does not briefly wake the screen below.
    std::vector<std::string> expected = {"P:load", "G:exit", "G:deleted", "P:enter", "M:stacked",
                                         "P:update top", "M:update"};
    EXPECT_EQ(expected, eventsSince(0));
}

TEST_F(ScreenManagerTest, SwapOnEmptyStack_IsAPush)
{
    // With no top to remove, the exit and delete steps are skipped and the new screen is simply
    // stacked.
    ScreenManager::swapScreen(MENU);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
}

TEST_F(ScreenManagerTest, PopOnEmptyStack_DoesNothing)
{
    // Each pop must come to nothing when its turn arrives. Neither may cancel the push queued
    // behind them.
    ScreenManager::popScreen();
    ScreenManager::popScreen();
    ScreenManager::pushScreen(MENU);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
}

TEST_F(ScreenManagerTest, PopAllThenPush_LeavesOnlyTheNewScreen)
{
    stackScreens({MENU, GAME, POPUP});
    // Queues one pop for each of the three stacked screens. The push that follows is applied after
    // them, so GAME ends up as the only screen.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"G"}), stack());
}

TEST_F(ScreenManagerTest, PushQueuedBeforePopAll_SurvivesBecauseTheCountWasFixedWhenQueued)
{
    stackScreens({MENU, GAME});
    ScreenManager::pushScreen(POPUP);
    // Two screens are stacked at this moment, so two pops are queued behind the push. The flush
    // goes from M G to M G P, then back to M G, then to M. The pops take whatever is on top when
    // they run, so POPUP and GAME go and MENU remains.
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    // M regains the top once, when the second pop takes GAME away.
    EXPECT_EQ(1u, only(eventsSince(0), "M:regainedTop").size());
}

TEST_F(ScreenManagerTest, ChangesQueuedDuringTheFlush_ApplyInTheSameFlushAfterTheOthers)
{
    // Runs on each screen the loader makes. Here it gives MENU an enter handler that pushes
    // another screen while the flush is still working through the queue.
    mLoader.mConfigure = [](RecordingScreen* screen) {
        if (screen->mLabel == "M")
            screen->mOnEnter = [] { ScreenManager::pushScreen(POPUP); };
    };
    ScreenManager::pushScreen(MENU);
    ScreenManager::pushScreen(GAME);
    ScreenManager::update(0.02f);

    // POPUP was queued behind GAME, so it lands on top. Had the push taken effect inside the enter
    // handler, the order would have been M, P, G.
    EXPECT_EQ(std::vector<std::string>({"M", "G", "P"}), stack());
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
}

TEST_F(ScreenManagerTest, ScreenDeletedByAPop_IsOffTheStackWhenItsDestructorRuns)
{
    stackScreens({MENU, GAME});
    // Starts as true so that the test also fails if the destroy handler does not run.
    bool sawItself = true;
    RecordingScreen* game = screenAt(1);
    game->mOnDestroy = [&] {
        // Looks the screen up both ways, by top and by name. A destructor that queries the manager
        // must not be handed the very object being destroyed.
        sawItself = ScreenManager::peekTop() == game || ScreenManager::getScreenWithName(GAME) != nullptr;
    };
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    EXPECT_FALSE(sawItself);
}

// ---- loaders ----

TEST_F(ScreenManagerTest, Loaders_AreAskedByAscendingPriorityAndTheFirstScreenWins)
{
    TestScreenLoader early("L10", &mLog);
    early.know(GAME, "early");
    TestScreenLoader late("L90", &mLog);
    late.know(MENU, "late");
    late.know(UNKNOWN, "late");
    // Shares priority 50 with the fixture's loader, to show that equal priorities are kept side by
    // side and asked in the order they were added.
    TestScreenLoader sameAsGame("L50b", &mLog);
    sameAsGame.know(UNKNOWN, "second50");
    ScreenManager::addScreenLoader(90, late.callback());
    ScreenManager::addScreenLoader(10, early.callback());
    ScreenManager::addScreenLoader(50, sameAsGame.callback());

    ScreenManager::pushScreen(GAME);
    ScreenManager::pushScreen(MENU);
    ScreenManager::pushScreen(UNKNOWN);
    ScreenManager::update(0.02f);

    EXPECT_EQ(std::vector<std::string>({"early", "M", "second50"}), stack());
    // Asking stops at the first loader that returns a screen. L10 makes 501 itself. It declines
    // 500, which L50 makes, so L90 is not asked even though it knows that id. For 535 both L10 and
    // L50 decline, and L50b answers before L90 gets a turn.
    std::vector<std::string> expected = {"L10:asked 501", "L10:asked 500", "L50:asked 500",
                                         "L10:asked 535", "L50:asked 535", "L50b:asked 535"};
    EXPECT_EQ(expected, only(mLog, ":asked"));
}

TEST_F(ScreenManagerTest, RemoveScreenLoader_RemovesOnlyThatLoader)
{
    TestScreenLoader other("L10", &mLog);
    other.know(MENU, "other");
    // Kept in a variable so that the callback passed to the removal is the very one that was
    // added.
    Tavrin::SharedPtr<Tavrin::Callback> otherCallback = other.callback();
    ScreenManager::addScreenLoader(10, otherCallback);
    ScreenManager::removeScreenLoader(otherCallback);

    ScreenManager::pushScreen(MENU);
    ScreenManager::update(0.02f);
    // The removed loader had the better priority, so a label of "other" here would mean it was
    // still being asked.
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    EXPECT_EQ(1u, ScreenManager::mLoaderFunctions.size());
}

TEST_F(ScreenManagerTest, LoaderThatRemovesItselfWhileAsked_LeavesTheOthersAskedSafely)
{
    TestScreenLoader once("L1", &mLog);
    // The map holds the only reference, so the manager must keep the loader
    // alive, and its own walk valid, while the loader removes itself.
    ScreenManager::addScreenLoader(1, once.callback());
    // Loaders are ordered by priority, so the first entry is this one: 1 comes before 50.
    once.mOnAsked = [] { ScreenManager::removeScreenLoader(ScreenManager::mLoaderFunctions.begin()->second); };

    ScreenManager::pushScreen(MENU);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    // L50 is still asked, exactly once, although the entry before it vanished during the walk.
    EXPECT_EQ(std::vector<std::string>({"L1:asked 500", "L50:asked 500"}), only(mLog, ":asked"));
    EXPECT_EQ(1u, ScreenManager::mLoaderFunctions.size());
}

// ---- queries ----

TEST_F(ScreenManagerTest, GetScreenAt_AnswersNullOutsideTheStack)
{
    stackScreens({MENU, GAME});
    struct Row {
        int index;
        char const* label;
    };
    // Index 2 is the first past a stack of two, and -1 must be refused as well instead of being
    // taken for a huge unsigned index.
    std::vector<Row> rows = {{0, "M"}, {1, "G"}, {2, nullptr}, {-1, nullptr}, {100, nullptr}};
    for (Row const& row : rows) {
        RecordingScreen* screen = screenAt(row.index);
        if (row.label == nullptr)
            EXPECT_EQ(nullptr, screen) << row.index;
        else
            EXPECT_EQ(row.label, screen->mLabel) << row.index;
    }
    // On an emptied stack index 0 is out of range too, and there is no top.
    resetScreenManager();
    EXPECT_EQ(nullptr, ScreenManager::getScreenAt(0));
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
}

TEST_F(ScreenManagerTest, GetScreenWithName_FindsTheLowestOfThatName)
{
    // GAME is stacked at 0 and at 2. The search begins at the bottom, so it answers with index 0.
    stackScreens({GAME, MENU, GAME});
    EXPECT_EQ(ScreenManager::getScreenAt(0), ScreenManager::getScreenWithName(GAME));
    EXPECT_EQ(ScreenManager::getScreenAt(1), ScreenManager::getScreenWithName(MENU));
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(POPUP));
}

TEST_F(ScreenManagerTest, RecreateGraphicsContext_ReachesEveryScreenBottomFirst)
{
    stackScreens({MENU, GAME, POPUP});
    ScreenManager::recreateGraphicsContext();
    // Bottom first is the reverse of the order used for updates and input.
    EXPECT_EQ(std::vector<std::string>({"M:recreate", "G:recreate", "P:recreate"}), mLog);
}

// ---- update ----

TEST_F(ScreenManagerTest, Update_GoesTopFirstAndTellsOnlyTheTopItIsOnTop)
{
    // The log holds only what the next update does, since stackScreens has cleared the lines from
    // its own.
    stackScreens({MENU, GAME, POPUP});
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"P:update top", "G:update", "M:update"}), mLog);
}

TEST_F(ScreenManagerTest, Update_StopsBelowAScreenThatClearsUpdateScreensBelow)
{
    stackScreens({MENU, GAME, POPUP});
    // The flag affects the screens below its owner, not the owner itself: GAME is still updated
    // and MENU is skipped.
    screenAt(1)->mUpdateScreensBelow = false;
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"P:update top", "G:update"}), mLog);
}

TEST_F(ScreenManagerTest, UpdateHooks_RunBeforeAndAfterTheScreensWithTheTimeStep)
{
    stackScreens({MENU});
    std::vector<float> steps;
    struct Hook {
        std::vector<float>* steps;
        EventLog* log;
        char const* name;
        void _run(void* parameters)
        {
            // Update hooks receive a pointer to the time step, passed as void. The value is copied
            // here and the pointer is not kept.
            steps->push_back(*static_cast<float*>(parameters));
            log->push_back(name);
        }
    };
    // The callbacks refer to these locals by address, so both hooks have to stay in scope while
    // updates run.
    Hook pre{&steps, &mLog, "pre"};
    Hook post{&steps, &mLog, "post"};
    using HookCallback = Tavrin::MemberCallback<Hook>;
    ScreenManager::mPreUpdateCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<HookCallback>(new HookCallback(&pre, &Hook::_run)));
    ScreenManager::mPostUpdateCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<HookCallback>(new HookCallback(&post, &Hook::_run)));

    ScreenManager::update(0.025f);
    EXPECT_EQ(std::vector<std::string>({"pre", "M:update top", "post"}), mLog);
    // Exact comparison of floats is fine here because the step is handed through without
    // arithmetic.
    EXPECT_EQ(std::vector<float>({0.025f, 0.025f}), steps);
}

TEST_F(ScreenManagerTest, HookThatClearsItselfWhileRunning_IsKeptAliveUntilItReturns)
{
    struct Hook {
        int runs = 0;
        void _run(void*)
        {
            ++runs;
            // Drops the manager's own reference in the middle of the call. Unless draw holds a
            // second one, the callback object would be destroyed while it is still running.
            ScreenManager::mPostDrawCallback = Tavrin::SharedPtr<Tavrin::Callback>();
        }
    };
    Hook hook;
    ScreenManager::mPostDrawCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<Hook>>(new Tavrin::MemberCallback<Hook>(&hook, &Hook::_run)));
    ScreenManager::draw(ScreenManager::DRAW_ALL);
    ScreenManager::draw(ScreenManager::DRAW_ALL);
    // The second draw finds the slot empty, so the hook ran just once.
    EXPECT_EQ(1, hook.runs);
}

// ---- the back key ----

TEST_F(ScreenManagerTest, BackKey_ReachesOnlyTheTopScreenInTheNextUpdateOnce)
{
    stackScreens({MENU, GAME});
    // Only records the press. No screen hears of it until an update runs.
    ScreenManager::backButtonOnRemotePressed();
    EXPECT_TRUE(mLog.empty());

    ScreenManager::update(0.02f);
    // The second update shows that the press is used up by the first and is not delivered again.
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"G:back"}), only(mLog, "back"));
    // The key is delivered before the screens are updated, so it comes first in the log.
    EXPECT_EQ("G:back", mLog.front());
}

TEST_F(ScreenManagerTest, BackKeyDuringATransition_IsDropped)
{
    stackScreens({MENU});
    // The script lasts three updates and the loop below runs four. The last update has no
    // transition any more, so a press that was merely postponed would show up there.
    mFactory.know(FADE, "T", {1, 1, 4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::backButtonOnRemotePressed();
    for (int i = 0; i < 4; ++i)
        ScreenManager::update(0.02f);
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_TRUE(only(mLog, "back").empty());
}

TEST_F(ScreenManagerTest, BackKeyWithEmptyStack_IsClearedAndReachesNoLaterScreen)
{
    ScreenManager::backButtonOnRemotePressed();
    ScreenManager::update(0.02f);
    // The press must be forgotten even though nobody could take it; otherwise the screen stacked
    // next would receive it.
    EXPECT_FALSE(ScreenManager::mBackKeyPressed);
    stackScreens({MENU});
    ScreenManager::update(0.02f);
    EXPECT_TRUE(only(mLog, "back").empty());
}

// ---- draw ----

TEST_F(ScreenManagerTest, Draw_AllScreensLayerByLayerThenTransitionsLastFirstThenHooks)
{
    stackScreens({MENU, GAME});
    // With two layers each screen is drawn twice, which makes the nesting visible: all screens for
    // layer 0, then all for layer 1.
    ScreenManager::mLayerCount = 2;
    mFactory.know(FADE, "T1", {1});
    mFactory.know(OTHER, "T2", {1});
    ScreenManager::commitScreenChanges({FADE, OTHER}, 0.5f);
    struct Hook {
        EventLog* log;
        char const* name;
        void _run(void* parameters)
        {
            // Draw hooks are given null, unlike the update hooks, which get the time step. The
            // suffix would expose anything else.
            log->push_back(std::string(name) + (parameters == nullptr ? "" : " with parameters"));
        }
    };
    Hook pre{&mLog, "preDraw"};
    Hook post{&mLog, "postDraw"};
    using HookCallback = Tavrin::MemberCallback<Hook>;
    ScreenManager::mPreDrawCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<HookCallback>(new HookCallback(&pre, &Hook::_run)));
    ScreenManager::mPostDrawCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<HookCallback>(new HookCallback(&post, &Hook::_run)));
    // Removes the setup lines the commit wrote and leaves only drawing to compare.
    mLog.clear();

    struct Row {
        ScreenManager::DrawMode mode;
        std::vector<std::string> expected;
    };
    std::vector<std::string> screens = {"M:draw 0", "G:draw 0", "M:draw 1", "G:draw 1"};
    // The mode is a set of bits: 1 draws the screens, 2 runs the hook before, 4 the hook after,
    // and 8 draws the transitions. So 15 does everything, 9 is 1 + 8 and draws screens and
    // transitions without hooks, and 0 does nothing. Screens go bottom first so that upper ones
    // cover lower ones, while transitions go from the last in the list to the first.
    std::vector<Row> rows = {
        {15, {"preDraw", "M:draw 0", "G:draw 0", "M:draw 1", "G:draw 1", "T2:draw", "T1:draw", "postDraw"}},
        {1, screens},
        {2, {"preDraw"}},
        {4, {"postDraw"}},
        {8, {"T2:draw", "T1:draw"}},
        {9, {"M:draw 0", "G:draw 0", "M:draw 1", "G:draw 1", "T2:draw", "T1:draw"}},
        {0, {}},
    };
    for (Row const& row : rows) {
        mLog.clear();
        ScreenManager::draw(row.mode);
        EXPECT_EQ(row.expected, mLog) << "mode " << row.mode;
    }
}

// ---- input ----

struct InputRow {
    char const* name;
    // Sends the event through the manager with touch positions given as fractions of the screen.
    std::function<void()> send;
    char const* seen; // the event as a screen records it, without its label
    int touchType;    // -1: not offered to the first responder
    // Expected position in pixels. Rows without a position, such as the wheel, expect zeros.
    Vector2 position;
    Vector2 previous;
    int finger;
};

// One row for each kind of input, shared by several tests. The manager multiplies touch positions
// by the screen size, so (0.5, 0.25) on 1280 by 720 arrives as 640,180. Callers therefore need the
// fixture's screen size. Accelerometer values pass through unscaled.
std::vector<InputRow> routedInput()
{
    return {
        {"touchDown", [] { ScreenManager::touchDown(1, Vector2(0.5f, 0.25f)); }, "down 1 640,180", 0,
         Vector2(640, 180), Vector2(0, 0), 1},
        {"touchMoved", [] { ScreenManager::touchMoved(0, Vector2(0.25f, 0.5f), Vector2(0.5f, 1.0f)); },
         "moved 0 320,360 from 640,720", 1, Vector2(320, 360), Vector2(640, 720), 0},
        {"touchUp", [] { ScreenManager::touchUp(2, Vector2(1.0f, 0.0f)); }, "up 2 1280,0", 2, Vector2(1280, 0),
         Vector2(0, 0), 2},
        {"scrollWheelUp", [] { ScreenManager::scrollWheelUp(); }, "wheelUp", 3, Vector2(0, 0), Vector2(0, 0), 0},
        {"scrollWheelDown", [] { ScreenManager::scrollWheelDown(); }, "wheelDown", 4, Vector2(0, 0), Vector2(0, 0), 0},
        {"accelerometerChanged", [] { ScreenManager::accelerometerChanged(1, 2, 3); }, "accel 1,2,3", -1,
         Vector2(0, 0), Vector2(0, 0), 0},
    };
}

TEST_F(ScreenManagerTest, Input_GoesTopDownUntilAScreenConsumesIt)
{
    stackScreens({MENU, GAME, POPUP});
    // POPUP lets everything through, while GAME keeps the recording screen's default and consumes.
    // Each event thus reaches P and then G, and stops before M.
    screenAt(2)->mConsumes = false;
    for (InputRow const& row : routedInput()) {
        mLog.clear();
        row.send();
        std::vector<std::string> expected = {std::string("P:") + row.seen, std::string("G:") + row.seen};
        EXPECT_EQ(expected, mLog) << row.name;
    }
}

TEST_F(ScreenManagerTest, Input_ReachesEveryScreenWhenNoneConsumes)
{
    stackScreens({MENU, GAME});
    screenAt(0)->mConsumes = false;
    screenAt(1)->mConsumes = false;
    // With both screens declining, the walk goes on to the bottom of the stack and simply ends
    // there.
    ScreenManager::touchDown(0, Vector2(0, 0));
    EXPECT_EQ(std::vector<std::string>({"G:down 0 0,0", "M:down 0 0,0"}), mLog);
}

// Acts as the handler that sees input before the screens do. It records what it was offered and
// answers through the record's consumed field whether the screens should be passed over.
class FirstResponder {
public:
    void _handle(void* parameters)
    {
        auto* record = static_cast<ScreenManager::FirstResponderCallbackParameters*>(parameters);
        // Copied before consumed is set, so the stored record shows the value the manager passed
        // in. The check that it arrives as false depends on this order.
        mSeen.push_back(*record);
        record->consumed = mConsume;
    }
    // The callback refers to this object by address, so the responder must stay alive for as long
    // as the manager may still send it input.
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<FirstResponder>>(
            new Tavrin::MemberCallback<FirstResponder>(this, &FirstResponder::_handle)));
    }
    bool mConsume = false;
    std::vector<ScreenManager::FirstResponderCallbackParameters> mSeen;
};

TEST_F(ScreenManagerTest, FirstResponder_SeesTouchesAndWheelInPixelsFirstAndMayStopThem)
{
    stackScreens({MENU});
    FirstResponder responder;
    ScreenManager::mTouchFirstResponderCallback = responder.callback();
    // The whole table is sent twice, first with a responder that declines and then with one that
    // consumes.
    for (bool consume : {false, true}) {
        responder.mConsume = consume;
        for (InputRow const& row : routedInput()) {
            mLog.clear();
            responder.mSeen.clear();
            row.send();
            // The accelerometer is not offered to the responder, and the screen receives it even
            // in the round where the responder would consume.
            if (row.touchType < 0) {
                EXPECT_TRUE(responder.mSeen.empty()) << row.name;
                EXPECT_EQ(1u, mLog.size()) << row.name;
                continue;
            }
            ASSERT_EQ(1u, responder.mSeen.size()) << row.name;
            ScreenManager::FirstResponderCallbackParameters const& seen = responder.mSeen[0];
            EXPECT_EQ(row.touchType, seen.touchType) << row.name;
            EXPECT_EQ(row.position, seen.position) << row.name;
            EXPECT_EQ(row.previous, seen.previousPosition) << row.name;
            EXPECT_EQ(row.finger, seen.finger) << row.name;
            EXPECT_FALSE(seen.consumed) << row.name;
            // MENU hears the event exactly when the responder declined it.
            EXPECT_EQ(consume ? 0u : 1u, mLog.size()) << row.name << " consume " << consume;
        }
    }
}

TEST_F(ScreenManagerTest, InputDuringATransition_IsDroppedExceptTheAccelerometer)
{
    stackScreens({MENU});
    FirstResponder responder;
    ScreenManager::mTouchFirstResponderCallback = responder.callback();
    mFactory.know(FADE, "T", {1});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // Phases advance only in updates. None runs in this test, so the transition stays active for
    // all the input below.
    ASSERT_TRUE(ScreenManager::isTransitioning());

    for (InputRow const& row : routedInput()) {
        mLog.clear();
        responder.mSeen.clear();
        row.send();
        // While a transition runs, touches and wheel events still reach the responder but stop
        // short of the screens. The accelerometer does the opposite.
        bool const reachesScreens = row.touchType < 0;
        EXPECT_EQ(reachesScreens ? 1u : 0u, mLog.size()) << row.name;
        EXPECT_EQ(reachesScreens ? 0u : 1u, responder.mSeen.size()) << row.name;
    }
    mLog.clear();
    // A lost touch is withheld from the screens during a transition too.
    ScreenManager::touchLost(0);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(ScreenManagerTest, TouchUpOfAPressThatStartedBeforeATransition_IsDropped)
{
    stackScreens({MENU});
    ScreenManager::touchDown(0, Vector2(0.5f, 0.5f));
    mFactory.know(FADE, "T", {1});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::touchUp(0, Vector2(0.5f, 0.5f));
    // The screen got the press but gets no release for it. A screen therefore cannot count on
    // every touch down being followed by a touch up.
    EXPECT_EQ(std::vector<std::string>({"M:down 0 640,360"}), only(mLog, "M:"));
}

TEST_F(ScreenManagerTest, InputWithNoScreen_ReachesOnlyTheFirstResponder)
{
    FirstResponder responder;
    ScreenManager::mTouchFirstResponderCallback = responder.callback();
    // With an empty stack the routing has to cope with having no top screen and still offer the
    // event to the responder.
    for (InputRow const& row : routedInput())
        row.send();
    ScreenManager::touchLost(0);
    // Of the six rows the accelerometer is not offered, which leaves five. The lost touch does not
    // go to the responder either.
    EXPECT_EQ(5u, responder.mSeen.size());
}

TEST_F(ScreenManagerTest, TouchLost_ReachesEveryScreenTopFirst)
{
    stackScreens({MENU, GAME});
    // GAME consumes ordinary input, yet MENU is told as well: a lost touch does not stop at the
    // first consumer, so each screen can drop a press it is tracking.
    ScreenManager::touchLost(3);
    EXPECT_EQ(std::vector<std::string>({"G:lost 3", "M:lost 3"}), mLog);
}

// ---- the end of the program ----

TEST_F(ScreenManagerTest, DeleteAllScreens_ExitsAndDeletesTopFirstAndDropsWhatIsPending)
{
    stackScreens({MENU, GAME, POPUP});
    mFactory.know(FADE, "T", {1, 1, 1});
    // A leaving screen that asks for more changes: nothing is left to apply them.
    screenAt(2)->mOnExit = [] { ScreenManager::pushScreen(MENU); };
    // Leaves a queued push and a running transition behind, so that there is something pending to
    // throw away.
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // A mark is used instead of clearing the log, and later checks count from the same point.
    size_t const mark = mLog.size();

    ScreenManager::deleteAllScreens();

    // Each screen exits and is deleted before the next one is touched. Unlike with a pop, the
    // screens underneath are not told that they regained the top. The transition goes last.
    EXPECT_EQ(std::vector<std::string>({"P:exit", "P:deleted", "G:exit", "G:deleted", "M:exit", "M:deleted",
                                        "T:deleted"}),
              eventsSince(mark));
    EXPECT_TRUE(stack().empty());
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_TRUE(ScreenManager::mPrepList.empty());

    // Neither the push of GAME queued earlier nor the one made by the leaving POPUP may be applied
    // now.
    ScreenManager::update(0.02f);
    EXPECT_TRUE(stack().empty()) << "nothing queued before the end comes back";
    ScreenManager::deleteAllScreens();
    EXPECT_EQ(7u, eventsSince(mark).size()) << "an empty stack has nothing to delete";
}

// ---- transitions ----

TEST_F(ScreenManagerTest, CommitWithTransition_AppliesChangesTheUpdateAfterCoveredAndEndsOnDone)
{
    stackScreens({MENU});
    // Reports phase 1, then 2 for covered, then 3, then 4 for done, one on each update.
    mFactory.know(FADE, "T", {1, 2, 3, 4});
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(GAME);
    // The two changes stay queued, because a commit with a transition leaves it to the covered
    // phase to release them.
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    EXPECT_TRUE(ScreenManager::isTransitioning());

    struct Step {
        std::vector<std::string> stack;
        std::vector<std::string> events;
    };
    // One row for each update. Queued changes are applied at the start of an update, before the
    // transition reports its phase. Phase 2, reported at the end of the second update, thus takes
    // effect in the third, where M is replaced by G while the screen is covered. In the fourth the
    // screens hear phase 4 first and only then is the transition deleted. The fifth is a plain
    // update.
    std::vector<Step> steps = {
        {{"M"}, {"M:update top", "T:update", "M:phase 1"}},
        {{"M"}, {"M:update top", "T:update", "M:phase 2"}},
        {{"G"}, {"M:exit", "M:deleted", "G:load", "G:enter", "G:update top", "T:update", "G:phase 3"}},
        {{"G"}, {"G:update top", "T:update", "G:phase 4", "T:deleted"}},
        {{"G"}, {"G:update top"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        size_t const mark = mLog.size();
        ScreenManager::update(0.02f);
        EXPECT_EQ(steps[i].stack, stack()) << "update " << i;
        EXPECT_EQ(steps[i].events, eventsSince(mark)) << "update " << i;
    }
    EXPECT_FALSE(ScreenManager::isTransitioning());
    // The last phase is left standing after the end and is not set back.
    EXPECT_EQ(4u, ScreenManager::mCurrentTransitionPhase);
}

TEST_F(ScreenManagerTest, PhaseChange_IsToldToEveryScreenTopDownOnlyWhenItChanges)
{
    stackScreens({MENU, GAME});
    mFactory.know(FADE, "T", {1, 1, 2, 2, 3});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // Six updates against a script of five. The repeated 1 and 2 produce no second call, and the
    // update past the end adds none either.
    for (int i = 0; i < 6; ++i)
        ScreenManager::update(0.02f);
    std::vector<std::string> expected = {"G:phase 1", "M:phase 1", "G:phase 2", "M:phase 2", "G:phase 3", "M:phase 3"};
    EXPECT_EQ(expected, only(mLog, "phase"));
}

TEST_F(ScreenManagerTest, CommitWithTransitionWhileReleased_AppliesBeforeTheTransitionCovers)
{
    stackScreens({MENU});
    // Releases an empty queue, and no update follows to put it back on hold. The later commit with
    // a transition does not take this release back, so GAME is applied in the next update,
    // although the script reports only phase 1 and does not cover.
    ScreenManager::commitScreenChanges();
    mFactory.know(FADE, "T", {1});
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());
}

TEST_F(ScreenManagerTest, TopScreenHoldingTheTransition_FreezesItWhileScreensGoOn)
{
    stackScreens({MENU});
    mFactory.know(FADE, "T", {1, 2, 3, 4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // Set on the top screen after the commit and before any update, so the transition is frozen
    // from its very first step.
    screenAt(0)->mHoldTransition = true;
    for (int i = 0; i < 3; ++i) {
        ScreenManager::update(0.02f);
        ScreenManager::draw(ScreenManager::DRAW_ALL);
    }
    // A frozen transition is not updated, so its script does not advance and no phase is told. It
    // is still drawn, and the screen beneath goes on updating and drawing.
    EXPECT_TRUE(only(mLog, "T:update").empty());
    EXPECT_TRUE(only(mLog, "phase").empty());
    EXPECT_EQ(3u, only(mLog, "M:update").size());
    EXPECT_EQ(3u, only(mLog, "M:draw").size());
    EXPECT_EQ(3u, only(mLog, "T:draw").size());

    // Being ready overrides the hold, which is still set. The script then starts from its first
    // entry, so the phase told is 1 and nothing was skipped.
    screenAt(0)->mReadyForTransition = true;
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M:phase 1"}), only(mLog, "phase"));
}

TEST_F(ScreenManagerTest, HoldByAScreenBelowTheTop_DoesNotFreeze)
{
    stackScreens({MENU, GAME});
    // Only the top screen is asked about holding. GAME is on top and does not hold, so the
    // transition runs on the first update.
    screenAt(0)->mHoldTransition = true;
    mFactory.know(FADE, "T", {1});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::update(0.02f);
    EXPECT_EQ(1u, only(mLog, "T:update").size());
}

TEST_F(ScreenManagerTest, CoveredOnSeveralUpdates_ReleasesTheQueueEachTime)
{
    stackScreens({MENU});
    // Each flush puts the queue back on hold, and each report of 2 releases it again. The push
    // made after the first update is applied in the second, and the one made after that in the
    // third.
    mFactory.know(FADE, "T", {2, 2, 2, 4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::update(0.02f); // reports covered
    ScreenManager::pushScreen(GAME);
    ScreenManager::update(0.02f); // applies G, covered again
    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());
    ScreenManager::pushScreen(POPUP);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M", "G", "P"}), stack());
}

TEST_F(ScreenManagerTest, TwoTransitions_BothRunButTheFirstDrivesAndBothEndTogether)
{
    stackScreens({MENU});
    mFactory.know(FADE, "T1", {1, 2, 4});
    // Reports 3 on each update and so does not finish by itself. It ends in the third update
    // because the first transition reports 4 there.
    mFactory.know(OTHER, "T2", {3, 3, 3, 3, 3});
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges({FADE, OTHER}, 0.5f);
    EXPECT_EQ(2u, ScreenManager::mTransitions.size());

    ScreenManager::update(0.02f);
    ScreenManager::update(0.02f);
    // The first transition reports covered only in this second update, so the push waits for the
    // third.
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());

    // Only the first transition's phases are told. A 3 from the second does not appear. By the
    // last phase GAME has been stacked, so it hears it before MENU.
    std::vector<std::string> expected = {"M:phase 1", "M:phase 2", "G:phase 4", "M:phase 4"};
    EXPECT_EQ(expected, only(mLog, "phase"));
    EXPECT_EQ(3u, only(mLog, "T2:update").size());
    // The list is taken down from its end, so the second transition is deleted before the one that
    // drives.
    EXPECT_EQ(std::vector<std::string>({"T2:deleted", "T1:deleted"}), only(mLog, "deleted"));
    EXPECT_FALSE(ScreenManager::isTransitioning());
}

TEST_F(ScreenManagerTest, TransitionsMadeByIdInOrder_UnknownIdsSkippedAndLogged)
{
    TestSupport::LogCapture capture;
    mFactory.know(FADE, "T1", {1});
    mFactory.know(OTHER, "T2", {1});
    // No factory makes 99, so it leaves no gap in the list. The others keep the order of the ids
    // given, with OTHER first and therefore driving.
    ScreenManager::commitScreenChanges({99, OTHER, FADE}, 0.5f);
    ASSERT_EQ(2u, ScreenManager::mTransitions.size());
    EXPECT_EQ(mFactory.mMade[0], ScreenManager::mTransitions[0]);
    EXPECT_EQ("T2", mFactory.mMade[0]->mLabel);
    EXPECT_TRUE(capture.contains("99"));
}

TEST_F(ScreenManagerTest, UnknownTransitionOnly_LeavesTheQueueWaitingForTheNextRelease)
{
    stackScreens({MENU});
    ScreenManager::pushScreen(GAME);
    // No transition came of this, so there is none to report covered and release the queue. The
    // commit does not fall back to a plain release; GAME waits for the next one.
    ScreenManager::commitScreenChanges(99, 0.5f);
    EXPECT_FALSE(ScreenManager::isTransitioning());
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M", "G"}), stack());
}

TEST_F(ScreenManagerTest, CommitForms_SetUpTheTransitionWithOrWithoutOptions)
{
    mFactory.know(FADE, "T", {1});
    PropertyList options;
    // The option should end up in the transition's own pause length, which is checked at the end.
    options.setValueForKey(Tavrin::Transition::tk_pauseLength, Tavrin::Property(0.25f));
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::commitScreenChanges(FADE, 0.75f, options);
    ScreenManager::commitScreenChanges({FADE}, 1.5f, options);
    // The options are handed over before the setup call, and the first form, without options, logs
    // no such line.
    std::vector<std::string> expected = {"T:setup 0.5", "T:setup options 1", "T:setup 0.75", "T:setup options 1",
                                         "T:setup 1.5"};
    EXPECT_EQ(expected, only(mLog, "setup"));
    // No update ran in between, so each commit added its transition behind the earlier ones. Index
    // 1 is the one from the second commit.
    EXPECT_FLOAT_EQ(0.25f, ScreenManager::mTransitions[1]->mPauseLength);
}

TEST_F(ScreenManagerTest, CommitWithTransition_DoesNotReleaseAHeldQueue)
{
    stackScreens({MENU});
    ScreenManager::beginScreenChanges(1);
    mFactory.know(FADE, "T", {1, 1});
    ScreenManager::pushScreen(GAME);
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // The hold set by beginScreenChanges is still in force. The script reports only phase 1 and so
    // does not cover, which leaves the push waiting.
    EXPECT_EQ(1, ScreenManager::mFlushMethod);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M"}), stack());
}

TEST_F(ScreenManagerTest, NextTransitionsFirstPhase_IsToldAsAChangeAfterOneEnded)
{
    stackScreens({MENU});
    // Ends on 4, which remains the last phase told. The 1 from the next transition differs from it
    // and counts as a change, even though an earlier transition already reported 1.
    mFactory.know(FADE, "T", {1, 4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::update(0.02f);
    ScreenManager::update(0.02f);
    mLog.clear();
    mFactory.know(OTHER, "U", {1});
    ScreenManager::commitScreenChanges(OTHER, 0.5f);
    ScreenManager::update(0.02f);
    EXPECT_EQ(std::vector<std::string>({"M:phase 1"}), only(mLog, "phase"));
}

TEST_F(ScreenManagerTest, TransitionCommittedOnHearingDone_SurvivesTheEndOfTheOldOne)
{
    stackScreens({MENU});
    mFactory.know(FADE, "T", {4});
    mFactory.know(OTHER, "U", {1, 1});
    // The handler also hears the new transition's phases, so without this guard it would commit
    // another one each time.
    bool committed = false;
    screenAt(0)->mOnPhase = [&] {
        if (!committed) {
            committed = true;
            ScreenManager::commitScreenChanges(OTHER, 0.5f);
        }
    };
    // The script reports done at once, so MENU's handler commits the new transition while the
    // manager is in the middle of ending the old one.
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    ScreenManager::update(0.02f);

    // Ending must remove only the transitions that were running when the phase was told. Clearing
    // the whole list afterwards would lose the new one.
    ASSERT_EQ(1u, ScreenManager::mTransitions.size());
    EXPECT_EQ("U", static_cast<ScriptedTransition*>(ScreenManager::mTransitions[0])->mLabel);
    EXPECT_EQ(std::vector<std::string>({"T:deleted"}), only(mLog, "deleted"));
    // The new transition joins the list too late for the current update and gets its first step in
    // the next.
    EXPECT_TRUE(only(mLog, "U:update").empty());

    ScreenManager::update(0.02f);
    EXPECT_EQ(1u, only(mLog, "U:update").size());
}

TEST_F(ScreenManagerTest, EndedTransition_IsOutOfTheListWhenItsDestructorRuns)
{
    mFactory.know(FADE, "T", {4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    Tavrin::Transition* transition = ScreenManager::mTransitions[0];
    // Starts as true so that the test also fails if the destroy handler does not run.
    bool stillListed = true;
    mFactory.mMade[0]->mOnDestroy = [&] {
        // Compares the address only. The object is being destroyed at this point and must not be
        // used.
        stillListed = std::find(ScreenManager::mTransitions.begin(), ScreenManager::mTransitions.end(), transition)
            != ScreenManager::mTransitions.end();
    };
    ScreenManager::update(0.02f);
    EXPECT_FALSE(stillListed);
}

TEST_F(ScreenManagerTest, TransitionWithNoScreenStacked_StillRuns)
{
    mFactory.know(FADE, "T", {1, 4});
    ScreenManager::commitScreenChanges(FADE, 0.5f);
    // With an empty stack there is no top screen to ask about holding, so the script moves on
    // freely: 1 in this update, then 4 in the next, which ends it.
    ScreenManager::update(0.02f);
    ScreenManager::update(0.02f);
    EXPECT_EQ(2u, only(mLog, "T:update").size());
    EXPECT_FALSE(ScreenManager::isTransitioning());
}

} // namespace
