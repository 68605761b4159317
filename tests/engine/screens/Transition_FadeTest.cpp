/*
 * Checks a fade to black and back, from its numbers up to drawn pixels. `update` turns elapsed
 * time into the alpha of `mDrawColor` and a matching caption colour, and returns phase 1 while
 * covering, 2 once when covered, 3 while holding or revealing, and 4 at the end. The fully black
 * frame is always produced one update before phase 2 is returned, and the screen manager tests
 * show why: the new screen is pushed only after that report. Later fixtures draw the fade, with
 * and without a caption, over a white frame.
 */
#include "engine/screens/Transition_Fade.h"

#include "ScreenSizeTest.h"
#include "ScreenTestKit.h"
#include "TinyCaptionFont.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionLoader.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Transition;
using Tavrin::Transition_Fade;
using Tavrin::Vector2;

namespace {

class Transition_FadeTest : public ScreenTestKit::ScreenSizeTest {
};

// One update: the time it brings the transition to, and what it should report.
struct Step {
    // Time since set-up, not the length of this step; `runSteps` works out the difference.
    float elapsed;
    unsigned int phase;
    int alpha;
};

// The fade must have just been set up, because the running time here starts from 0 along with its
// own. Steps must be in time order, and equal times give an update of zero length.
void runSteps(Transition_Fade& fade, std::vector<Step> const& steps)
{
    float previous = 0.0f;
    for (Step const& step : steps) {
        unsigned int const phase = fade.update(step.elapsed - previous);
        previous = step.elapsed;
        EXPECT_EQ(step.phase, phase) << "at " << step.elapsed;
        EXPECT_EQ(step.alpha, fade.mDrawColor.a) << "at " << step.elapsed;
        // The channels cannot be negative, so a zero sum means that red, green and blue are each
        // zero.
        EXPECT_EQ(0, fade.mDrawColor.r + fade.mDrawColor.g + fade.mDrawColor.b) << "at " << step.elapsed;
    }
}

// Half-way gives 127 on the way in but 128 on the way out. Both truncate towards zero, but the
// second truncates the amount taken off 255: int(-127.5) is -127, which leaves 128.
TEST_F(Transition_FadeTest, AlphaOverOneSecond_CoversRevealsAndReportsTheCoverOnce)
{
    Transition_Fade fade;
    fade.setup(1.0f);
    EXPECT_EQ(Color(0, 0, 0, 0), fade.mDrawColor);
    runSteps(fade, {
                       {0.125f, 1, 63},  // int(255 * 0.25)
                       {0.25f, 1, 127},  // int(255 * 0.5)
                       {0.5f, 1, 255},   // the cover, drawn for one frame before it is reported
                       {0.5f, 2, 255},   // covered, even without time passing
                       {0.75f, 3, 128},  // 255 + int(-127.5)
                       {0.875f, 3, 64},  // 255 + int(-191.25)
                       {1.0f, 4, 0},
                   });
}

TEST_F(Transition_FadeTest, Pause_HoldsTheCoverAndPushesTheEndBack)
{
    Transition_Fade fade;
    PropertyList options;
    options.setValueForKey(Transition::tk_pauseLength, Property(0.2f));
    fade.setup(1.0f, options);
    runSteps(fade, {
                       {0.5f, 1, 255},
                       {0.55f, 2, 255},
                       {0.6f, 3, 255},
                       {0.69f, 3, 255},
                       {0.95f, 3, 128}, // half-way out
                       {1.19f, 3, 6},
                       {1.21f, 4, 0},
                   });
}

// Jumping from 0 to 0.9 passes the half-way point, but that update still gives full black and
// phase 1. The last step goes straight to 4: phase 3 can be skipped by a long step, the covered
// report cannot.
TEST_F(Transition_FadeTest, OneLongFrameStep_StillDrawsTheCoveredFrameBeforeReportingIt)
{
    Transition_Fade fade;
    fade.setup(1.0f);
    runSteps(fade, {{0.9f, 1, 255}, {0.95f, 2, 255}, {1.5f, 4, 0}});
}

// The option is still stored in `mColor` by the common set-up; it just never reaches the colour
// that is drawn. Both a partial and a full cover are checked.
TEST_F(Transition_FadeTest, ColorOption_IsIgnoredTheFadeIsAlwaysBlack)
{
    Transition_Fade fade;
    PropertyList options;
    options.setValueForKey(Transition::tk_color, Property(Color(255, 0, 0, 255)));
    fade.setup(1.0f, options);
    EXPECT_EQ(Color(255, 0, 0, 255), fade.mColor);
    fade.update(0.25f);
    EXPECT_EQ(Color(0, 0, 0, 127), fade.mDrawColor);
    fade.update(0.25f);
    EXPECT_EQ(Color(0, 0, 0, 255), fade.mDrawColor);
}

// The caption's colour follows the same course as the cover, from transparent to its own colour
// and back, channel by channel. At t = 0.75 of the reveal, 200 loses 150, 100 loses 75 and 255
// loses int(191.25), which leaves (50, 25, 0, 64).
TEST_F(Transition_FadeTest, CaptionColour_FadesInWhileCoveringAndOutWhileRevealing)
{
    Transition_Fade fade;
    PropertyList options;
    options.setValueForKey(Transition::tk_fontName, Property("normal"));
    options.setValueForKey(Transition::tk_fontColor, Property(Color(200, 100, 0, 255)));
    fade.setup(1.0f, options);

    struct Row {
        float dt;
        Color caption;
    };
    std::vector<Row> rows = {
        {0.25f, Color(100, 50, 0, 127)},  // half-way from transparent
        {0.25f, Color(200, 100, 0, 255)}, // the cover
        {0.0f, Color(200, 100, 0, 255)},  // covered
        {0.25f, Color(100, 50, 0, 128)},  // 200 + int(-100), 255 + int(-127.5)
        {0.125f, Color(50, 25, 0, 64)},   // t = 0.75
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        fade.update(rows[i].dt);
        EXPECT_EQ(rows[i].caption, fade.mFontDrawColor) << "update " << i;
    }
}

// Only the whole number 1, or text that reads as one, switches a part on; 2 counts as off. Values
// that aren't whole numbers, including the float 0.0, leave the default of on and log a message.
TEST_F(Transition_FadeTest, InAndOutOptions_SetTheFlagsAndFallBackWhenUnreadable)
{
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        bool in;
        bool out;
        bool diagnostic;
    };
    std::vector<Row> rows = {
        {"none", {}, true, true, false},
        {"in off", {{Transition::tk_fadeIn, Property(0)}}, false, true, false},
        {"out off", {{Transition::tk_fadeOut, Property(0)}}, true, false, false},
        {"both on", {{Transition::tk_fadeIn, Property(1)}, {Transition::tk_fadeOut, Property(1)}}, true, true, false},
        {"only 1 is on", {{Transition::tk_fadeIn, Property(2)}}, false, true, false},
        {"text form", {{Transition::tk_fadeOut, Property("0")}}, true, false, false},
        {"not a number", {{Transition::tk_fadeIn, Property("yes")}}, true, true, true},
        {"a vector", {{Transition::tk_fadeOut, Property(Vector2(0.0f, 0.0f))}}, true, true, true},
        {"a float", {{Transition::tk_fadeIn, Property(0.0f)}}, true, true, true},
    };
    for (Row const& row : rows) {
        TestSupport::LogCapture capture;
        PropertyList options;
        for (auto const& option : row.options)
            options.setValueForKey(option.first, option.second);
        Transition_Fade fade;
        fade.setup(1.0f, options);
        EXPECT_EQ(row.in, fade.mTransitionIn) << row.name;
        EXPECT_EQ(row.out, fade.mTransitionOut) << row.name;
        // Compared in both directions, so a readable value that logs a complaint fails as well.
        EXPECT_EQ(row.diagnostic, capture.contains("is not a whole number")) << row.name;
        // The flags change nothing about the fade itself.
        EXPECT_EQ(1u, fade.update(0.25f)) << row.name;
        EXPECT_EQ(127, fade.mDrawColor.a) << row.name;
    }
}

// Zero is a valid duration, so no message is expected. The covered frame and its report still take
// one update each, even when no time passes, so a screen change has its hidden moment with no fade
// time at all.
TEST_F(Transition_FadeTest, ZeroDuration_CoversAtOnceThenEnds)
{
    TestSupport::LogCapture capture;
    Transition_Fade fade;
    fade.setup(0.0f);
    runSteps(fade, {{0.0f, 1, 255}, {0.0f, 2, 255}, {0.02f, 4, 0}});
    EXPECT_FALSE(capture.contains("counts as 0"));
}

// With nothing to fade, phase 3 is only the pause: it lasts until 0.5, then the next update ends
// the fade at once.
TEST_F(Transition_FadeTest, ZeroDurationWithPause_HoldsTheCoverForThePauseOnly)
{
    Transition_Fade fade;
    PropertyList options;
    options.setValueForKey(Transition::tk_pauseLength, Property(0.5f));
    fade.setup(0.0f, options);
    runSteps(fade, {{0.02f, 1, 255}, {0.04f, 2, 255}, {0.25f, 3, 255}, {0.49f, 3, 255}, {0.51f, 4, 0}});
}

// Left as they are, NaN would fail every comparison with the elapsed time and infinity would never
// be reached, so the fade could never end. Each row spoils one value and leaves the other at 0,
// which is why both are expected to be 0 afterwards.
TEST_F(Transition_FadeTest, UnusableDurationOrPause_CountsAsZeroSoTheFadeStillEnds)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Row {
        float duration;
        float pause;
    };
    std::vector<Row> rows = {{nan, 0.0f}, {-1.0f, 0.0f}, {inf, 0.0f}, {0.0f, nan}, {0.0f, -2.0f}};
    for (Row const& row : rows) {
        TestSupport::LogCapture capture;
        PropertyList options;
        options.setValueForKey(Transition::tk_pauseLength, Property(row.pause));
        Transition_Fade fade;
        fade.setup(row.duration, options);
        EXPECT_EQ(0.0f, fade.mDuration) << row.duration << " " << row.pause;
        EXPECT_EQ(0.0f, fade.mPauseLength) << row.duration << " " << row.pause;
        EXPECT_TRUE(capture.contains("counts as 0")) << row.duration << " " << row.pause;
        std::vector<unsigned int> phases;
        for (int i = 0; i < 3; ++i)
            phases.push_back(fade.update(0.02f));
        EXPECT_EQ(std::vector<unsigned int>({1, 2, 4}), phases) << row.duration << " " << row.pause;
    }
}

// Four steps of 0.25 use up the first run's whole second. In the new run 0.5 is half of its
// one-second cover, hence 127; time or flags carried over from the first run would give another
// phase or alpha.
TEST_F(Transition_FadeTest, SetupAgain_StartsANewRun)
{
    Transition_Fade fade;
    fade.setup(1.0f);
    for (int i = 0; i < 4; ++i)
        fade.update(0.25f);
    fade.setup(2.0f);
    EXPECT_EQ(0.0f, fade.mElapsed);
    EXPECT_FALSE(fade.mCovered);
    EXPECT_FALSE(fade.mRevealing);
    EXPECT_EQ(1u, fade.update(0.5f));
    EXPECT_EQ(127, fade.mDrawColor.a);
}

// ---- through the screen manager ----

class Transition_FadeScreenTest : public Transition_FadeTest {
protected:
    // The screen manager and the transition factories are static and outlive each test, so the
    // manager is reset and the factories saved before anything is added.
    void SetUp() override
    {
        Transition_FadeTest::SetUp();
        ScreenTestKit::resetScreenManager();
        mSavedFactories = Tavrin::TransitionLoader::mTransitionFunctions;
        mLoader.know(MENU, "M");
        mLoader.know(GAME, "G");
        Tavrin::ScreenManager::addScreenLoader(50, mLoader.callback());
    }
    void TearDown() override
    {
        // Done while `mLoader` and `mLog` still exist, as the manager's screens were made by that
        // loader and record into that log.
        ScreenTestKit::resetScreenManager();
        Tavrin::TransitionLoader::mTransitionFunctions = mSavedFactories;
        Transition_FadeTest::TearDown();
    }

    std::vector<std::string> stack() const
    {
        std::vector<std::string> labels;
        // The cast is unchecked and holds only because the screens in these tests come from
        // `mLoader`. The labels run from the bottom of the stack to the top.
        for (Tavrin::GameScreen* screen : Tavrin::ScreenManager::mScreenStack)
            labels.push_back(static_cast<ScreenTestKit::RecordingScreen*>(screen)->mLabel);
        return labels;
    }

    static const unsigned int MENU = 500;
    static const unsigned int GAME = 501;
    // Declared before the loader that is given its address, so it is also destroyed after it.
    ScreenTestKit::EventLog mLog;
    ScreenTestKit::TestScreenLoader mLoader{"L", &mLog};
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mSavedFactories;
};

// M is first put up without a transition, so the stack has something to hide. Each update adds
// 0.125 to a one-second fade: the fourth reaches the cover at 0.5, the fifth reports it, and only
// the sixth shows G on the stack. Pushing any earlier would swap screens while M was still partly
// visible.
TEST_F(Transition_FadeScreenTest, PushWithFade_NewScreenAppearsOnlyAfterTheFadeReportsCovered)
{
    using Tavrin::ScreenManager;
    ScreenManager::pushScreen(MENU);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.02f);
    ASSERT_EQ(std::vector<std::string>({"M"}), stack());

    ScreenManager::pushScreen(GAME);
    // The 1 selects the transition, which the cast below confirms is a fade, and 1.0 is its
    // duration.
    ScreenManager::commitScreenChanges(1, 1.0f);
    ASSERT_EQ(1u, ScreenManager::mTransitions.size());
    ASSERT_NE(nullptr, dynamic_cast<Transition_Fade*>(ScreenManager::mTransitions[0]));

    struct Row {
        unsigned int phase;
        std::vector<std::string> stack;
    };
    std::vector<Row> rows = {
        {1, {"M"}},      {1, {"M"}},      {1, {"M"}},
        {1, {"M"}},      // the cover is reached
        {2, {"M"}},      // reported covered; the push waits for the next update
        {3, {"M", "G"}}, {3, {"M", "G"}},
        {4, {"M", "G"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        ScreenManager::update(0.125f);
        EXPECT_EQ(rows[i].phase, ScreenManager::mCurrentTransitionPhase) << "update " << i;
        EXPECT_EQ(rows[i].stack, stack()) << "update " << i;
    }
    EXPECT_FALSE(ScreenManager::isTransitioning());

    std::vector<std::string> heard;
    for (std::string const& event : mLog) {
        // Matches only at the start of the event, which keeps G's own phase events out. M hears
        // each phase once although phases span several updates, and goes on hearing them with G
        // above it.
        if (event.find("M:phase") == 0)
            heard.push_back(event);
    }
    EXPECT_EQ(std::vector<std::string>({"M:phase 1", "M:phase 2", "M:phase 3", "M:phase 4"}), heard);
}

// ---- pixels ----

class Transition_FadePixelTest : public TestSupport::PixelTest {
};

// Black at some alpha over white leaves 255 minus that alpha: 127 gives 128 on the way in, and 128
// gives 127 on the way out. The row at 0 never enters the loop, so it draws the state left by
// `setup`. One level of tolerance allows for rounding in the blend.
TEST_F(Transition_FadePixelTest, HalfWayIntoTheCover_DarkensAWhiteFrameToHalf)
{
    struct Row {
        float elapsed;
        int grey; // 255 x (1 - alpha / 255) under premultiplied blending
    };
    std::vector<Row> rows = {{0.0f, 255}, {0.25f, 128}, {0.5f, 0}, {0.75f, 127}};
    for (Row const& row : rows) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Transition_Fade fade;
        fade.setup(1.0f);
        // Reach the time in steps that pass through the cover and its report.
        float elapsed = 0.0f;
        while (elapsed < row.elapsed) {
            float const step = std::fmin(0.25f, row.elapsed - elapsed);
            fade.update(step);
            elapsed += step;
            // An extra update of no length collects the covered report. Without it, the step to
            // 0.75 would be spent on that report and still draw full black, not half-way out.
            if (elapsed >= 0.5f && !fade.mRevealing)
                fade.update(0.0f);
        }
        fade.draw();
        // Points near two opposite corners and in the middle, so a cover that doesn't fill the
        // frame is noticed.
        for (Vector2 const& point : {Vector2(1.0f, 1.0f), Vector2(640.0f, 360.0f), Vector2(1278.0f, 718.0f)}) {
            TestSupport::GLContext::Pixel const pixel = screenPixel(point);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(row.grey, pixel[size_t(channel)], 1) << row.elapsed << " " << describe(pixel);
        }
    }
}

// A fade with a caption, the way a set-up with a font leaves it, over a
// white frame.
class Transition_FadeCaptionTest : public Transition_FadePixelTest {
protected:
    void SetUp() override
    {
        Transition_FadePixelTest::SetUp();
        // Stops here if the base set-up failed fatally, since its assertion returned only from its
        // own function.
        if (HasFatalFailure())
            return;
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path()));
        ASSERT_TRUE(tiny.load(content));
    }

    void TearDown() override
    {
        // Still null when `SetUp` stopped early, in which case there is no scope to release.
        if (files != nullptr) {
            scope.reset();
        }
        Transition_FadePixelTest::TearDown();
    }

    // Also clears the frame to white.
    void setupWithCaption(Transition_Fade& fade)
    {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Comes before the caption fields are written, so nothing `setup` assigns can overwrite
        // them. Setting them directly also means the font need not be registered by name.
        fade.setup(1.0f);
        fade.mFont = &tiny.mFont;
        fade.mFontText = "A";
        fade.mFontPosition = Vector2(640, 360);
        fade.mFontScale = 4;
        fade.mFontJustification = 2;
        fade.mFontStartColor = Color(0, 0, 0, 0);
        fade.mFontColor = Color::White;
        fade.mFontDrawColor = Color(0, 0, 0, 0);
    }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Tavrin::FileManager* files = nullptr;
    ScreenTestKit::TinyCaptionFont tiny;
};

// At exactly half the duration the caption has reached its full colour and the cover is opaque.
// Red showing at two opposite corners of the glyph means the caption was drawn after the cover,
// since black on top would hide it. The points just outside must be black, not white.
TEST_F(Transition_FadeCaptionTest, CoveredMoment_ShowsTheCaptionOverTheCover)
{
    Transition_Fade fade;
    setupWithCaption(fade);
    ASSERT_EQ(1u, fade.update(0.5f));
    ASSERT_TRUE(fade.mCovered);
    fade.draw();
    // A at scale 4 covers 16 by 20 pixels from its pen at the centre.
    for (Vector2 const& point : {Vector2(640.5f, 360.5f), Vector2(655.5f, 379.5f)})
        EXPECT_TRUE(isColour(screenPixel(point), Color::Red)) << describe(screenPixel(point));
    for (Vector2 const& point : {Vector2(639.5f, 370.0f), Vector2(656.5f, 370.0f), Vector2(1.0f, 1.0f)})
        EXPECT_TRUE(isColour(screenPixel(point), Color::Black)) << describe(screenPixel(point));
}

TEST_F(Transition_FadeCaptionTest, Start_CaptionIsStillTransparent)
{
    Transition_Fade fade;
    setupWithCaption(fade);
    // No time has passed, so this update computes both colours at a share of 0. Cover and caption
    // stay fully transparent, and the middle of where the glyph would be still shows the white
    // frame.
    ASSERT_EQ(1u, fade.update(0.0f));
    fade.draw();
    EXPECT_TRUE(isColour(screenPixel(Vector2(648.0f, 370.0f)), Color::White))
        << describe(screenPixel(Vector2(648.0f, 370.0f)));
}

} // namespace
