// The frame-rate test on the built content, over a stand-in level, its frames
// timed by a clock the test sets: the thresholds 25, 35 and 45, the levels 4,
// 2 and 1 with their flags and messages, the fallback that stores Graphics 0
// and sends message 68, frames under another screen left out, averages of
// too few frames, and the stored level read back as the next start reads it.
#include "game/screens/frontend/Screen_PerformanceTest.h"

#include "engine/core/PlatformManager.h"
#include "engine/core/TextManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "game/app/GraphicsLevel.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::GraphicsLevel;
using Varno::Screen_PerformanceTest;

double gNow = 100.0;
double scriptedClock()
{
    return gNow;
}

class Screen_PerformanceTestTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        mSavedFlag = Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
        mSavedFramerate = GameSettings::TargetFramerate;
        gNow = 100.0;
    }
    void TearDown() override
    {
        GraphicsLevel::setFlag(mSavedFlag);
        GameSettings::TargetFramerate = mSavedFramerate;
        SettingsScreenFixture::TearDown();
    }

    // Over a stand-in level, as the level's last load step pushes it.
    Screen_PerformanceTest* open()
    {
        build(Varno::ST_PERFORMANCE_TEST, [] { return new Screen_PerformanceTest(&scriptedClock); });
        ScreenManager::pushScreen(Varno::ST_GAME);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        Varno::ScreenSettings::goPerformanceTest();
        ScreenManager::update(0.0f);
        return top<Screen_PerformanceTest>();
    }

    // Frames of the given length by the test's clock, until the test leaves
    // the top or the count runs out.
    static void frames(int count, double seconds)
    {
        for (int i = 0; i < count && top<Screen_PerformanceTest>() != nullptr; ++i) {
            gNow += seconds;
            ScreenManager::update(0.04f);
        }
    }

    // Seconds of frames at the rate: the 1 s start delay, then one 4 s measurement.
    static void delayThenMeasure(double rate) { frames(int(5.2 * rate) + 2, 1.0 / rate); }

    static std::string messageText(Screen_PerformanceTest* screen)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Screen_PerformanceTest::TW_MESSAGE))->getText();
    }

    unsigned int mSavedFlag = 0;
    int mSavedFramerate = 1;
};

TEST_F(Screen_PerformanceTestTest, APassingRateStoresLevel4AndItsFrameRateClassAndLeavesForTheWorldSelect)
{
    struct Case {
        double rate;
        char const* framerate;
        int duringMeasurement;
    };
    // Above 35 the high class is stored; above 45 it is shown while measuring.
    std::vector<Case> const cases = {{60.0, "1", 1}, {40.0, "1", 0}, {30.0, "0", 0}, {25.5, "0", 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("Settings", "Value=-1", "Name='Graphics'"));
        ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("Settings", "Value=7", "Name='TargetFramerate'"));
        Screen_PerformanceTest* screen = open();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(512u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
        frames(int(3.0 * c.rate), 1.0 / c.rate);
        ASSERT_TRUE(screen->isMeasuring());
        EXPECT_EQ(c.duringMeasurement, GameSettings::TargetFramerate);
        frames(int(3.0 * c.rate), 1.0 / c.rate);
        EXPECT_EQ("4", settingsRow("Graphics"));
        EXPECT_EQ(c.framerate, settingsRow("TargetFramerate"));
        settle();
        EXPECT_EQ(Varno::ST_WORLD_SELECT, ScreenManager::peekTop()->getName());
        EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_GAME));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_PerformanceTestTest, SlowFramesStepDownTo2Then1AndThenFallBackToGraphics0WithMessage68)
{
    TestSupport::GameMessageLog log;
    Screen_PerformanceTest* screen = open();
    ASSERT_NE(nullptr, screen);
    std::string const first = messageText(screen);
    delayThenMeasure(20.0);
    EXPECT_EQ(2, screen->graphicsLevel());
    EXPECT_EQ(128u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    EXPECT_EQ(Tavrin::TextManager::getString("FRAMERATE_CHECK_1"), messageText(screen));
    EXPECT_NE(first, messageText(screen));
    EXPECT_TRUE(screen->isMeasuring()) << "the next measurement starts at once";

    frames(int(4.2 * 20.0), 1.0 / 20.0);
    EXPECT_EQ(1, screen->graphicsLevel());
    EXPECT_EQ(64u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    EXPECT_EQ(Tavrin::TextManager::getString("FRAMERATE_CHECK_2"), messageText(screen));
    EXPECT_EQ("-1", settingsRow("Graphics"));

    frames(int(4.2 * 20.0), 1.0 / 20.0);
    EXPECT_EQ("0", settingsRow("Graphics"));
    EXPECT_EQ("1", settingsRow("TargetFramerate")) << "not written by the fallback";
    EXPECT_EQ(64u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    ASSERT_EQ(1u, log.count(Screen_PerformanceTest::FM_FALLBACK));
    EXPECT_FLOAT_EQ(0.75f, log.last(Screen_PerformanceTest::FM_FALLBACK)->getValueForKey("percent")->asFloat());
    settle();
    EXPECT_EQ(Varno::ST_WORLD_SELECT, ScreenManager::peekTop()->getName());
}

TEST_F(Screen_PerformanceTestTest, ALevelThatComesFastEnoughAfterAStepDownIsTheOneStored)
{
    Screen_PerformanceTest* screen = open();
    ASSERT_NE(nullptr, screen);
    delayThenMeasure(24.9);
    ASSERT_EQ(2, screen->graphicsLevel());
    frames(int(4.2 * 50.0), 1.0 / 50.0);
    // Two slow frames of the first measurement are still the longest and are left out.
    EXPECT_EQ("2", settingsRow("Graphics"));
    EXPECT_EQ("1", settingsRow("TargetFramerate"));

    // The next start reads what was stored.
    GraphicsLevel::setFlag(GraphicsLevel::GF_START);
    GameSettings::TargetFramerate = 0;
    EXPECT_TRUE(GraphicsLevel::applyStored());
    EXPECT_EQ(128u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    EXPECT_EQ(1, GameSettings::TargetFramerate);
}

TEST_F(Screen_PerformanceTestTest, FramesUnderAnotherScreenAreNeitherCountedNorTimed)
{
    Screen_PerformanceTest* screen = open();
    ASSERT_NE(nullptr, screen);
    frames(10, 0.02);
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    int const counted = screen->frameCount();
    float const elapsed = screen->elapsed();
    for (int i = 0; i < 50; ++i) {
        gNow += 1.0;
        ScreenManager::update(0.04f);
    }
    EXPECT_EQ(counted, screen->frameCount());
    EXPECT_FLOAT_EQ(elapsed, screen->elapsed());
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    int const back = screen->frameCount();
    float const backElapsed = screen->elapsed();
    // The 50 seconds under the dialogue are no frame of the test.
    gNow += 0.02;
    ScreenManager::update(0.04f);
    EXPECT_EQ(back + 1, screen->frameCount());
    EXPECT_NEAR(0.02f, screen->elapsed() - backElapsed, 1e-4f);
    EXPECT_LT(screen->elapsed(), 1.0f);
}

TEST_F(Screen_PerformanceTestTest, TheRateLabelShowsZeroOnTheFirstMeasuredFrameThenTheRateSoFar)
{
    Screen_PerformanceTest* screen = open();
    ASSERT_NE(nullptr, screen);
    auto* rate = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Screen_PerformanceTest::TW_RATE));
    ASSERT_NE(nullptr, rate);
    while (!screen->isMeasuring())
        frames(1, 1.0 / 40.0);
    EXPECT_EQ("0", rate->getText());
    EXPECT_EQ(0, GameSettings::TargetFramerate);
    frames(40, 1.0 / 40.0);
    EXPECT_NEAR(40, std::stoi(rate->getText()), 1);
    frames(20, 1.0 / 10.0);
    EXPECT_NEAR(20, std::stoi(rate->getText()), 1) << "60 frames in 3 seconds";
}

TEST_F(Screen_PerformanceTestTest, AveragesLeaveOutTheTwoLongestFramesAndTooFewFramesFail)
{
    struct Case {
        float elapsed;
        int frames;
        float longest;
        float second;
        float rate;
    };
    std::vector<Case> const cases = {
        {3.0f, 12, 0.5f, 0.5f, 5.0f},
        {1.0f, 3, 0.5f, 0.25f, 4.0f},
        // No third frame: nothing to divide by.
        {4.0f, 2, 0.01f, 0.01f, 0.0f},
        {4.0f, 1, 4.0f, 0.0f, 0.0f},
        {4.0f, 0, 0.0f, 0.0f, 0.0f},
        {4.0f, -3, 0.0f, 0.0f, 0.0f},
        // Longest frames that take all the time.
        {1.0f, 5, 0.5f, 0.5f, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_FLOAT_EQ(c.rate, Screen_PerformanceTest::averageRate(c.elapsed, c.frames, c.longest, c.second));
    }
}

TEST_F(Screen_PerformanceTestTest, AMeasurementOfTwoHugeFramesFailsInsteadOfDividingByZero)
{
    Screen_PerformanceTest* screen = open();
    ASSERT_NE(nullptr, screen);
    frames(1, 1.5);
    ASSERT_TRUE(screen->isMeasuring());
    frames(2, 2.5);
    EXPECT_EQ(2, screen->graphicsLevel());
    EXPECT_EQ("-1", settingsRow("Graphics"));
}

} // namespace
