/*
 * Drives comic strips step by step and checks the panel data, camera, sounds, shakes, transitions
 * and finally the pixels that result. Panels are described by property lists, entered by a touch,
 * by advancePanel or by a first update, and then carried along by update until it returns true.
 * The logic tests need no GL: they read the strip's members directly, while the fixture records
 * media calls and log lines. The pixel tests at the end draw a strip and read colours back.
 * Throughout, mCurrentIndex runs one ahead of the panel on show: 0 before entry, 1 during the
 * first panel.
 */
#include "engine/screens/ComicStrip.h"

#include "ScreenSizeTest.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/Transition_Fade.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"
#include "support/PixelTest.h"
#include "support/SolidTexture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Tavrin::Camera;
using Tavrin::Color;
using Tavrin::ComicStrip;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::Vector2;

namespace {

// Expected positions below are multiples of this size, so it has to match the screen that the
// fixture sets up.
const float W = 1280.0f;
const float H = 720.0f;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Values may be typed properties or plain text, since a string literal converts to a Property when
// the pair is built. That lets a test check that addPanel reads "2.5" as well as a float.
PropertyList options(std::vector<std::pair<std::string, Property>> const& entries)
{
    PropertyList list;
    for (auto const& entry : entries)
        list.setValueForKey(entry.first, entry.second);
    return list;
}

// A texture object without GL behind it: enough for a strip that is not drawn.
class PanelPicture : public Texture {
public:
    PanelPicture() : Texture("panel", TT_TEXTURE2D) {}
};

SharedPtr<Texture> picture()
{
    return SharedPtr<Texture>(new PanelPicture());
}

void expectNear(Vector2 const& expected, Vector2 const& actual, std::string const& what, float within = 0.01f)
{
    EXPECT_NEAR(expected.x, actual.x, within) << what;
    EXPECT_NEAR(expected.y, actual.y, within) << what;
}

// Updates until the strip reports the end, at most `limit` times; the number of
// updates it took, or -1.
int updatesUntilFinished(ComicStrip& strip, float dt, int limit)
{
    // Counting starts at 1, so a strip that ends on its first update gives 1. The loop stops at
    // the first true, which leaves the strip as it was at that moment for the caller to inspect.
    for (int i = 1; i <= limit; ++i)
        if (strip.update(dt))
            return i;
    return -1;
}

class ComicStripTest : public ScreenTestKit::ScreenSizeTest {
protected:
    // The order matters: the search front is built from the temporary directory's path, so the
    // directory has to exist first, and the base class prepares the screen before any of them.
    void SetUp() override
    {
        ScreenSizeTest::SetUp();
        mSound.reset(new TestSupport::ChannelTableScope());
        mDir.reset(new TestSupport::TempDir());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir->path()));
    }
    void TearDown() override
    {
        // Sound goes first and the directory last of the three, so neither the sound scope nor the
        // search front outlives the folder that holds the sound files.
        mSound.reset();
        mPrefix.reset();
        mDir.reset();
        ScreenSizeTest::TearDown();
    }

    // A one-sound group whose file is `bytes` long, so a play shows which group it was.
    void soundGroup(int group, size_t bytes)
    {
        std::string const name = "/fx/group" + std::to_string(group) + ".raw";
        mDir->write(name, std::string(bytes, 's'));
        Tavrin::SoundManager::getInstancePtr()->addSound(group, name, false, 1.0f, false, false, false);
    }
    std::vector<uint32_t> playedLengths() const
    {
        std::vector<uint32_t> lengths;
        // The log covers the whole test, so the list is cumulative and in call order; expectations
        // must repeat the lengths already played.
        for (TestSupport::MediaCallLog::Call const& call : mMedia.named("PlayBuffer"))
            lengths.push_back(call.length);
        return lengths;
    }

    // These two are plain members and so record from before SetUp runs. The three pointers below
    // are filled in SetUp because their order of creation and release has to be controlled.
    TestSupport::MediaCallLog mMedia;
    TestSupport::LogCapture mLog;
    std::unique_ptr<TestSupport::TempDir> mDir;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

TEST_F(ComicStripTest, NewStrip_FramesTheScreenAndWithoutPanelsIsFinishedAtOnce)
{
    ComicStrip strip;
    // Before any panel is entered the camera centres on (640, 360). Entering a panel moves it to
    // the row y = 0, where the panels lie.
    expectNear(Vector2(0.5f * W, 0.5f * H), strip.mCamera->mPosition, "position");
    expectNear(Vector2(W, H), strip.mCamera->mSize, "size");
    EXPECT_EQ(0, strip.mPanelCount);
    EXPECT_EQ(nullptr, strip.mTransition);
    EXPECT_FALSE(strip.advancePanel());
    EXPECT_FALSE(strip.handleTouch());
    EXPECT_TRUE(strip.update(0.1f));
    EXPECT_EQ(0, strip.mCurrentIndex);
}

TEST_F(ComicStripTest, AddPanel_ReadsItsOptionsAndPlacesPanelsSideBySide)
{
    ComicStrip strip;
    strip.addPanel(picture());
    // Typed values and text are mixed on purpose, and each value differs from its default, so an
    // option that was ignored would show up in the checks on panel 1.
    strip.addPanel(picture(), options({{"Size", Property(Vector2(640.0f, 360.0f))},
                                       {"StartRect", Property(Rect(10.0f, 20.0f, 640.0f, 360.0f))},
                                       {"EndRect", "-30 40 960 540"},
                                       {"PrePause", Property(0.5f)},
                                       {"Duration", "2.5"},
                                       {"PostPause", Property(1.5f)},
                                       {"Transition", Property(2)},
                                       {"TransitionLength", Property(0.75f)},
                                       {"CameraShake", Property(1)},
                                       {"CameraShakeDelay", Property(0.25f)},
                                       {"SoundIndex0", Property(4)},
                                       {"SoundDelay0", Property(0.5f)},
                                       {"SoundIndex1", Property(6)},
                                       {"SoundDelay1", Property(1.0f)},
                                       // Numbering stops at the first gap.
                                       {"SoundIndex3", Property(8)},
                                       {"SoundDelay3", Property(2.0f)}}));

    ASSERT_EQ(2, strip.mPanelCount);
    expectNear(Vector2(0.5f * W, 0.0f), strip.mPositions[0], "panel 0 position");
    // Panel 1 is only 640 wide, yet its centre is expected at 1.5 * 1280 = 1920: its own size does
    // not shift its place in the row.
    expectNear(Vector2(1.5f * W, 0.0f), strip.mPositions[1], "panel 1 position");

    expectNear(Vector2(W, H), strip.mSizes[0], "default size");
    EXPECT_EQ(Rect(0.0f, 0.0f, W, H), strip.mStartRects[0]);
    EXPECT_EQ(Rect(0.0f, 0.0f, W, H), strip.mEndRects[0]);
    EXPECT_EQ(0.0f, strip.mPrePauses[0]);
    EXPECT_EQ(5.0f, strip.mDurations[0]);
    EXPECT_EQ(0.0f, strip.mPostPauses[0]);
    EXPECT_EQ(-1, strip.mTransitionIds[0]);
    EXPECT_EQ(1.0f, strip.mTransitionLengths[0]);
    EXPECT_EQ(0, strip.mCameraShakes[0]);
    EXPECT_EQ(0.0f, strip.mCameraShakeDelays[0]);
    EXPECT_EQ(0, strip.mSoundCounts[0]);

    expectNear(Vector2(640.0f, 360.0f), strip.mSizes[1], "size");
    EXPECT_EQ(Rect(10.0f, 20.0f, 640.0f, 360.0f), strip.mStartRects[1]);
    EXPECT_EQ(Rect(-30.0f, 40.0f, 960.0f, 540.0f), strip.mEndRects[1]);
    EXPECT_EQ(0.5f, strip.mPrePauses[1]);
    EXPECT_EQ(2.5f, strip.mDurations[1]);
    EXPECT_EQ(1.5f, strip.mPostPauses[1]);
    EXPECT_EQ(2, strip.mTransitionIds[1]);
    EXPECT_EQ(0.75f, strip.mTransitionLengths[1]);
    EXPECT_EQ(1, strip.mCameraShakes[1]);
    EXPECT_EQ(0.25f, strip.mCameraShakeDelays[1]);
    EXPECT_EQ(2, strip.mSoundCounts[1]);
    // Sounds of all panels share one flat list, and the count per panel tells them apart. Index 2
    // is missing, so 8 and its delay never get in.
    EXPECT_EQ((std::vector<int>{4, 6}), strip.mSoundIds);
    EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), strip.mSoundDelays);
    EXPECT_EQ(0u, mLog.countAtLeast(Tavrin::Logger::LOG_WARNING));
}

TEST_F(ComicStripTest, AddPanel_UnusableOptionsFallBackWithALoggedLine)
{
    // One bad option per row: `holds` checks the value the panel ended up with, and `logged` is a
    // fragment that the log must contain.
    struct Row {
        char const* name;
        PropertyList options;
        std::function<bool(ComicStrip const&)> holds;
        char const* logged;
    };
    // The lambdas below capture this by value, as the framing to expect when a given one is
    // refused.
    Rect const whole(0.0f, 0.0f, W, H);
    std::vector<Row> rows = {
        {"NaN duration", options({{"Duration", Property(NaN)}}),
         [](ComicStrip const& s) { return s.mDurations[0] == 5.0f; }, "finite number"},
        {"words for a duration", options({{"Duration", "soon"}}),
         [](ComicStrip const& s) { return s.mDurations[0] == 5.0f; }, "finite number"},
        {"negative duration", options({{"Duration", Property(-2.0f)}}),
         [](ComicStrip const& s) { return s.mDurations[0] == 0.0f; }, "counts as 0"},
        {"infinite pre-pause", options({{"PrePause", "inf"}}),
         [](ComicStrip const& s) { return s.mPrePauses[0] == 0.0f; }, "finite number"},
        {"negative post-pause", options({{"PostPause", Property(-1.0f)}}),
         [](ComicStrip const& s) { return s.mPostPauses[0] == 0.0f; }, "counts as 0"},
        {"NaN transition length", options({{"TransitionLength", Property(NaN)}}),
         [](ComicStrip const& s) { return s.mTransitionLengths[0] == 1.0f; }, "finite number"},
        {"NaN shake delay", options({{"CameraShakeDelay", Property(NaN)}}),
         [](ComicStrip const& s) { return s.mCameraShakeDelays[0] == 0.0f; }, "finite number"},
        {"two numbers for a framing", options({{"StartRect", "1 2"}}),
         [whole](ComicStrip const& s) { return s.mStartRects[0] == whole; }, "rectangle"},
        {"framing without width", options({{"EndRect", Property(Rect(5.0f, 5.0f, 0.0f, H))}}),
         [whole](ComicStrip const& s) { return s.mEndRects[0] == whole; }, "frames no view"},
        {"framing of negative height", options({{"StartRect", Property(Rect(0.0f, 0.0f, W, -H))}}),
         [whole](ComicStrip const& s) { return s.mStartRects[0] == whole; }, "frames no view"},
        {"NaN framing", options({{"EndRect", "nan 0 1280 720"}}),
         [whole](ComicStrip const& s) { return s.mEndRects[0] == whole; }, "frames no view"},
        {"words for a size", options({{"Size", "big"}}),
         [](ComicStrip const& s) { return s.mSizes[0] == Vector2(W, H); }, "pair of numbers"},
        {"infinite size", options({{"Size", "inf 720"}}),
         [](ComicStrip const& s) { return s.mSizes[0] == Vector2(W, H); }, "not finite"},
        {"words for a transition", options({{"Transition", "fade"}}),
         [](ComicStrip const& s) { return s.mTransitionIds[0] == -1; }, "whole number"},
        {"unknown shake kind", options({{"CameraShake", Property(5)}}),
         [](ComicStrip const& s) { return s.mCameraShakes[0] == 5; }, "not a kind"},
        {"unreadable sound index", options({{"SoundIndex0", "bang"}, {"SoundDelay0", Property(1.0f)},
                                            {"SoundIndex1", Property(3)}, {"SoundDelay1", Property(2.0f)}}),
         [](ComicStrip const& s) {
             // An unreadable index is skipped together with its delay, but numbering goes on,
             // unlike at a gap. Sound 1 is therefore the only one stored, with its own delay of 2
             // and not the 1 given for sound 0.
             return s.mSoundCounts[0] == 1 && s.mSoundIds == std::vector<int>{3}
                    && s.mSoundDelays == std::vector<float>{2.0f};
         },
         "whole number"},
        {"sound without a delay", options({{"SoundIndex0", Property(3)}}),
         [](ComicStrip const& s) { return s.mSoundCounts[0] == 1 && s.mSoundDelays == std::vector<float>{0.0f}; },
         "has no \"SoundDelay0\""},
        {"negative sound delay", options({{"SoundIndex0", Property(3)}, {"SoundDelay0", Property(-4.0f)}}),
         [](ComicStrip const& s) { return s.mSoundDelays == std::vector<float>{0.0f}; }, "counts as 0"},
    };
    for (Row const& row : rows) {
        // Several rows expect the same fragment, such as "finite number", so a line left over from
        // the row before could satisfy the check.
        mLog.clear();
        ComicStrip strip;
        strip.addPanel(picture(), row.options);
        ASSERT_EQ(1, strip.mPanelCount) << row.name;
        EXPECT_TRUE(row.holds(strip)) << row.name;
        EXPECT_TRUE(mLog.contains(row.logged)) << row.name;
    }
}

TEST_F(ComicStripTest, AddPanel_WithoutATextureIsKeptAndLogged)
{
    ComicStrip strip;
    strip.addPanel(SharedPtr<Texture>());
    // The panel keeps its slot even with nothing to draw, so the numbering and places of later
    // panels are unaffected.
    EXPECT_EQ(1, strip.mPanelCount);
    EXPECT_TRUE(mLog.contains("panel 0 has no texture"));
}

TEST_F(ComicStripTest, AdvancePanel_PutsTheCameraOnTheStartFramingAndGlidesToTheEnd)
{
    ComicStrip strip;
    strip.addPanel(picture(), options({{"StartRect", Property(Rect(100.0f, 50.0f, 640.0f, 360.0f))},
                                       {"EndRect", Property(Rect(-200.0f, 0.0f, W, H))},
                                       {"Duration", Property(1.0f)}}));
    ASSERT_TRUE(strip.advancePanel());
    EXPECT_EQ(1, strip.mCurrentIndex);
    EXPECT_EQ(0.0f, strip.mPanelTime);
    // The framing's x and y are an offset from the panel's centre: (640, 0) plus (100, 50) puts
    // the camera at (740, 50). The framing's width and height become the camera's size.
    expectNear(Vector2(0.5f * W + 100.0f, 50.0f), strip.mCamera->mPosition, "start position");
    expectNear(Vector2(640.0f, 360.0f), strip.mCamera->mSize, "start size");
    EXPECT_TRUE(strip.mCameraController->isAnimating());

    // Half-way the eased glide stands half-way between the framings.
    while (strip.mPanelTime < 0.5f)
        strip.update(1.0f / 64.0f);
    // The glide runs from x = 740 to x = 440. Steps of 1/64 add up exactly in binary, so the loop
    // above stops at 0.5 s precisely; the checks accept any x strictly between the two ends.
    Vector2 const halfWay = strip.mCamera->mPosition;
    EXPECT_GT(halfWay.x, 0.5f * W - 200.0f);
    EXPECT_LT(halfWay.x, 0.5f * W + 100.0f);

    // The camera's last eased step may pass its end by a fraction of a pixel.
    ASSERT_NE(-1, updatesUntilFinished(strip, 1.0f / 64.0f, 200));
    expectNear(Vector2(0.5f * W - 200.0f, 0.0f), strip.mCamera->mPosition, "end position", 1.0f);
    expectNear(Vector2(W, H), strip.mCamera->mSize, "end size", 1.0f);
    Vector2 const end = strip.mCamera->mPosition;

    // Past the last panel nothing moves.
    EXPECT_FALSE(strip.advancePanel());
    EXPECT_EQ(1, strip.mCurrentIndex);
    expectNear(end, strip.mCamera->mPosition, "after the last");
    EXPECT_FALSE(strip.mCameraController->isAnimating());
}

TEST_F(ComicStripTest, ThreePanelsWithoutTouches_EachAdvancesOnceItsPausesAndGlideAreOver)
{
    // An eighth of a second is exact in binary, so the times below are exact multiples and can be
    // compared strictly. Each panel needs 2 s, that is 16 updates, before the hand-over frames.
    float const dt = 0.125f;
    float const panelSeconds = 0.5f + 1.0f + 0.5f;
    ComicStrip strip;
    for (int k = 0; k < 3; ++k)
        strip.addPanel(picture(), options({{"PrePause", Property(0.5f)},
                                           {"Duration", Property(1.0f)},
                                           {"PostPause", Property(0.5f)}}));
    ASSERT_TRUE(strip.handleTouch()); // the owner enters the first panel
    ASSERT_EQ(1, strip.mCurrentIndex);

    // Entry times of the panels. The first is 0 because the touch above entered it before any
    // update.
    std::vector<float> entered = {0.0f};
    float finishedAt = -1.0f;
    int index = 1;
    for (int i = 1; i <= 200 && finishedAt < 0.0f; ++i) {
        bool const finished = strip.update(dt);
        if (strip.mCurrentIndex != index) {
            EXPECT_EQ(index + 1, strip.mCurrentIndex) << "one panel at a time";
            index = strip.mCurrentIndex;
            entered.push_back(i * dt);
        }
        if (finished)
            finishedAt = i * dt;
    }
    ASSERT_EQ(3u, entered.size());
    // The end of the strip closes the third panel's interval. If the strip never finished, this is
    // -1 and the length check below fails.
    entered.push_back(finishedAt);
    // Each panel lasts its pauses and glide, plus the few frames the camera
    // and its controller take to hand over.
    for (size_t k = 1; k < entered.size(); ++k) {
        float const lasted = entered[k] - entered[k - 1];
        // With these numbers a panel may last 17 to 19 updates: more than 2 s and at most 2.375 s.
        EXPECT_GT(lasted, panelSeconds) << "panel " << k - 1;
        EXPECT_LE(lasted, panelSeconds + 3 * dt) << "panel " << k - 1;
    }
}

TEST_F(ComicStripTest, TouchDuringAGlideWithoutTransition_EntersTheNextPanelAtOnce)
{
    ComicStrip strip;
    strip.addPanel(picture());
    strip.addPanel(picture(), options({{"StartRect", Property(Rect(30.0f, 0.0f, W, H))}}));
    strip.handleTouch();
    // The default glide takes 5 s, so half a second in, the camera is still moving when the touch
    // arrives.
    strip.update(0.5f);
    ASSERT_TRUE(strip.mCameraController->isAnimating());

    EXPECT_TRUE(strip.handleTouch());
    EXPECT_EQ(2, strip.mCurrentIndex);
    EXPECT_EQ(nullptr, strip.mTransition);
    // Panel 1's centre at 1920 plus its start offset of 30 gives x = 1950, reached by a jump and
    // without waiting for an update.
    expectNear(Vector2(1.5f * W + 30.0f, 0.0f), strip.mCamera->mPosition, "next panel's start framing");
}

TEST_F(ComicStripTest, TouchDuringAGlideWithTransition_RunsItIgnoringTouchesAndEntersTheNextPanelWhenCovered)
{
    float const dt = 0.125f;
    ComicStrip strip;
    strip.addPanel(picture(), options({{"Transition", Property(1)}, {"TransitionLength", Property(1.0f)}}));
    strip.addPanel(picture());
    strip.handleTouch();
    strip.update(dt);

    EXPECT_TRUE(strip.handleTouch());
    // A borrowed pointer: the strip owns the transition and drops it when it is done, so `fade`
    // may be read only while mTransition is not null.
    auto* fade = dynamic_cast<Tavrin::Transition_Fade*>(strip.mTransition);
    ASSERT_NE(nullptr, fade) << "id 1 is the fade";
    EXPECT_EQ(1.0f, fade->mDuration);
    EXPECT_EQ(1, strip.mCurrentIndex) << "the panel stays until the picture is covered";

    int updates = 0;
    while (strip.mTransition != nullptr && updates < 100) {
        EXPECT_FALSE(strip.handleTouch()) << "touch during the transition, update " << updates;
        // Read before the update, because that update may end the fade. The break below likewise
        // leaves the loop before `fade` is read again.
        bool const revealingBefore = fade->mRevealing;
        strip.update(dt);
        ++updates;
        if (strip.mTransition == nullptr)
            break;
        // The fade turns to revealing on the update it reports the cover.
        bool const coveredNow = !revealingBefore && fade->mRevealing;
        // The condition groups as (coveredNow || revealingBefore) ? 2 : 1. The panel must change
        // on the very update that completes the cover, neither earlier nor later, so the swap is
        // hidden behind the fade.
        EXPECT_EQ(coveredNow || revealingBefore ? 2 : 1, strip.mCurrentIndex) << "update " << updates;
    }
    EXPECT_EQ(nullptr, strip.mTransition) << "deleted when done";
    EXPECT_EQ(2, strip.mCurrentIndex);
    EXPECT_EQ(8, updates) << "a 1 s fade in steps of 1/8 s";
    EXPECT_TRUE(strip.handleTouch()) << "touches count again";
}

TEST_F(ComicStripTest, PanelWithTransition_StartsItWhenItsGlideIsOverWithoutATouch)
{
    ComicStrip strip;
    strip.addPanel(picture(), options({{"Duration", Property(0.25f)}, {"Transition", Property(1)}}));
    strip.addPanel(picture(), options({{"Duration", Property(0.25f)}}));
    strip.handleTouch();
    int updates = 0;
    // No touch after the first one: the end of the 0.25 s glide alone must start the transition.
    // The strip may not report its end here, as a second panel is still to come.
    while (strip.mTransition == nullptr && updates < 100) {
        EXPECT_FALSE(strip.update(0.0625f));
        ++updates;
    }
    ASSERT_NE(nullptr, strip.mTransition);
    EXPECT_EQ(1, strip.mCurrentIndex);
    EXPECT_NE(-1, updatesUntilFinished(strip, 0.0625f, 200));
    EXPECT_EQ(2, strip.mCurrentIndex);
}

TEST_F(ComicStripTest, LastPanelsTransition_IsNeverStartedSoTheStripEnds)
{
    ComicStrip strip;
    strip.addPanel(picture(), options({{"Duration", Property(0.5f)}, {"Transition", Property(1)}}));
    strip.handleTouch();
    strip.update(0.125f);
    // The touch is accepted although no panel follows, and the transition set on this panel must
    // still stay unused, since there is nothing to lead to.
    EXPECT_TRUE(strip.handleTouch()) << "a touch during the last glide";
    EXPECT_EQ(nullptr, strip.mTransition);
    ASSERT_NE(-1, updatesUntilFinished(strip, 0.125f, 100));
    // Once finished, the strip has to stay finished: another 2.5 s of updates may neither start
    // the transition late nor turn the result back to false.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(strip.update(0.125f));
        EXPECT_EQ(nullptr, strip.mTransition) << "update " << i;
    }
}

TEST_F(ComicStripTest, TransitionIdsTheFactoryDoesNotKnow_ChangePanelsWithoutOneAndLogALine)
{
    // Both ways of leaving a panel are tried with each id, by touch and by waiting. An unknown id
    // must not leave the strip stuck on its first panel, so each way has to reach panel 2.
    for (int id : {6, 42, -7}) {
        // By touch during the glide.
        mLog.clear();
        ComicStrip touched;
        touched.addPanel(picture(), options({{"Transition", Property(id)}}));
        touched.addPanel(picture());
        touched.handleTouch();
        touched.update(0.1f);
        EXPECT_TRUE(touched.handleTouch()) << id;
        EXPECT_EQ(nullptr, touched.mTransition) << id;
        EXPECT_EQ(2, touched.mCurrentIndex) << id;
        EXPECT_TRUE(mLog.contains("no transition " + std::to_string(id))) << id;

        // By the end of the glide.
        ComicStrip waited;
        waited.addPanel(picture(), options({{"Duration", Property(0.25f)}, {"Transition", Property(id)}}));
        waited.addPanel(picture(), options({{"Duration", Property(0.25f)}}));
        waited.handleTouch();
        EXPECT_NE(-1, updatesUntilFinished(waited, 0.0625f, 100)) << id;
        EXPECT_EQ(2, waited.mCurrentIndex) << id;
    }
}

TEST_F(ComicStripTest, UpdateBeforeAnyPanelIsEntered_EntersTheFirst)
{
    ComicStrip strip;
    // A sound and a shake are set on the first panel so that entering it from within update is
    // tried with both present.
    strip.addPanel(picture(), options({{"SoundIndex0", Property(3)}, {"CameraShake", Property(2)}}));
    strip.addPanel(picture());
    EXPECT_FALSE(strip.update(0.1f));
    EXPECT_EQ(1, strip.mCurrentIndex);
}

TEST_F(ComicStripTest, Sounds_OfTheThirdPanelFollowThoseBeforeItAndStartOnePerUpdate)
{
    // Each file is twice as many bytes long as its group number, so a recorded length of 14 can
    // only be group 7 and 18 only group 9.
    soundGroup(3, 6);
    soundGroup(7, 14);
    soundGroup(9, 18);
    ComicStrip strip;
    // Both earlier panels use a delay of 100 s so that their sounds stay silent. Any 6 in the
    // played lengths would mean that the third panel read an entry belonging to them.
    strip.addPanel(picture(), options({{"SoundIndex0", Property(3)}, {"SoundDelay0", Property(100.0f)}}));
    strip.addPanel(picture(), options({{"SoundIndex0", Property(3)}, {"SoundDelay0", Property(100.0f)}}));
    strip.addPanel(picture(), options({{"SoundIndex0", Property(7)},
                                       {"SoundDelay0", Property(0.5f)},
                                       {"SoundIndex1", Property(9)},
                                       {"SoundDelay1", Property(0.5f)}}));
    ASSERT_EQ((std::vector<int>{3, 3, 7, 9}), strip.mSoundIds);
    strip.advancePanel();
    strip.advancePanel();
    strip.advancePanel();
    // The offset is the sum of the earlier panels' counts, 1 + 1 = 2, and points at id 7 in the
    // flat list. The cursor counts from there and starts again at 0 with each panel.
    EXPECT_EQ(2, strip.mSoundOffset);
    EXPECT_EQ(0, strip.mSoundCursor);

    struct Step {
        float time; // panel time after the update
        std::vector<uint32_t> played;
    };
    // Both sounds are due at 0.5 s, but an update starts only one. Group 9 therefore follows at
    // 0.75 s, and the last row shows that neither is repeated.
    std::vector<Step> const steps = {
        {0.25f, {}},
        {0.5f, {14}},      // group 7 at its delay
        {0.75f, {14, 18}}, // group 9, due as well, on the next update
        {1.0f, {14, 18}},
    };
    for (Step const& step : steps) {
        strip.update(0.25f);
        EXPECT_EQ(step.time, strip.mPanelTime);
        EXPECT_EQ(step.played, playedLengths()) << "at " << step.time;
    }
    EXPECT_EQ(2, strip.mSoundCursor);
}

TEST_F(ComicStripTest, CameraShake_RunsOnceAtItsDelay)
{
    struct Row {
        int kind;
        float delay;
        int firstUpdate; // shakes queued after the panel's first update
        int shakes;      // shakes started in the first two seconds
    };
    // Kinds 1 and 2 shake, while 0 and 3 do not. With a delay of 0.5 s nothing may be queued after
    // the first update, which only reaches 0.1 s.
    std::vector<Row> const rows = {
        {2, 0.0f, 1, 1},
        {1, 0.0f, 1, 1},
        {2, 0.5f, 0, 1},
        {0, 0.0f, 0, 0},
        {3, 0.0f, 0, 0},
    };
    for (Row const& row : rows) {
        ComicStrip strip;
        strip.addPanel(picture(), options({{"CameraShake", Property(row.kind)},
                                           {"CameraShakeDelay", Property(row.delay)}}));
        strip.handleTouch();
        strip.update(0.1f);
        int queued = strip.mCamera->numAnimationType(Camera::CM_SHAKE);
        EXPECT_EQ(row.firstUpdate, queued) << "kind " << row.kind << " delay " << row.delay;
        int started = queued;
        for (int i = 0; i < 20; ++i) {
            strip.update(0.1f);
            int const now = strip.mCamera->numAnimationType(Camera::CM_SHAKE);
            // Only a rise in the queue counts as a new shake. A shake that runs out lowers the
            // number and must not be counted.
            if (now > queued)
                started += now - queued;
            queued = now;
        }
        EXPECT_EQ(row.shakes, started) << "kind " << row.kind << " delay " << row.delay;
        // The strip clears the panel's kind once it has been dealt with, which keeps later updates
        // from shaking again. The unknown kind 3 is cleared as well.
        EXPECT_EQ(0, strip.mCameraShakes[0]) << "kind " << row.kind;
    }
}

TEST_F(ComicStripTest, ZeroTimesAndUnusableSteps_NeverHoldTheStripUp)
{
    struct Row {
        char const* name;
        float dt;
        PropertyList panel;
    };
    PropertyList const zero = options({{"PrePause", Property(0.0f)},
                                       {"Duration", Property(0.0f)},
                                       {"PostPause", Property(0.0f)},
                                       {"SoundIndex0", Property(3)},
                                       {"SoundDelay0", Property(0.0f)},
                                       {"CameraShake", Property(2)}});
    // The middle rows let no time pass at all, so panels with zero times must end on the count of
    // updates alone. In the last row the defaults apply: three glides of 5 s at 0.5 s a step take
    // about 30 updates, well within the limit of 100.
    std::vector<Row> const rows = {
        {"zero times", 0.016f, zero},
        {"zero times, no time passing", 0.0f, zero},
        {"zero times, NaN step", NaN, zero},
        {"zero times, negative step", -1.0f, zero},
        {"NaN times fall back", 0.5f, options({{"PrePause", Property(NaN)},
                                               {"Duration", Property(NaN)},
                                               {"PostPause", Property(NaN)}})},
    };
    for (Row const& row : rows) {
        ComicStrip strip;
        for (int k = 0; k < 3; ++k)
            strip.addPanel(picture(), row.panel);
        strip.handleTouch();
        EXPECT_NE(-1, updatesUntilFinished(strip, row.dt, 100)) << row.name;
        EXPECT_EQ(3, strip.mCurrentIndex) << row.name;
    }
}

TEST_F(ComicStripTest, UnusableSteps_CountAsNoTimeSoLaterStepsStillEndThePanel)
{
    ComicStrip strip;
    strip.addPanel(picture(), options({{"PrePause", Property(0.5f)},
                                       {"Duration", Property(0.5f)},
                                       {"PostPause", Property(0.5f)},
                                       {"SoundIndex0", Property(3)},
                                       {"SoundDelay0", Property(1.0f)}}));
    strip.handleTouch();
    // Added to the panel's time, a NaN would stay there and make every later comparison false, -1
    // would push the end back, and infinity would skip everything at once. Each must leave the
    // time at 0 instead.
    for (float dt : {NaN, -1.0f, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(strip.update(dt)) << dt;
    EXPECT_EQ(0.0f, strip.mPanelTime);
    EXPECT_TRUE(mLog.contains("time step"));
    // The three bad steps must leave no trace: ordinary steps still pass the 1 s sound delay and
    // the 1.5 s of pauses and glide.
    EXPECT_NE(-1, updatesUntilFinished(strip, 0.1f, 100));
    EXPECT_EQ(1, strip.mSoundCursor) << "the sound's delay still comes";
}

// What the player sees: the strip drawn through a sprite batch on the headless context.
class ComicStripPixelTest : public TestSupport::PixelTest {
protected:
    // Clearing to opaque black first makes every place the strip leaves undrawn read as black,
    // which the row without a texture relies on. The flush has to come before pixels are read.
    void drawStrip(ComicStrip& strip)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        strip.draw(batch);
        batch.flush();
    }
    Color at(float x, float y)
    {
        TestSupport::GLContext::Pixel const pixel = screenPixel(Vector2(x, y));
        // Alpha is fixed at 255, so comparisons look at red, green and blue only.
        return Color(pixel[0], pixel[1], pixel[2], 255);
    }
};

using TestSupport::TwoRowTexture;

TEST_F(ComicStripPixelTest, FramingOnTheSeam_ShowsTheRightHalfOfOnePanelUprightAndTheNextBesideIt)
{
    Color const red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255), black(0, 0, 0, 255);
    struct Row {
        char const* name;
        SharedPtr<Texture> first;
        Color topLeft;
        Color bottomLeft;
    };
    std::vector<Row> rows = {
        {"two rows", SharedPtr<Texture>(new TwoRowTexture()), red, blue},
        // Nothing to draw for the first panel; the next one still shows.
        {"no texture", SharedPtr<Texture>(), black, black},
    };
    for (Row const& row : rows) {
        ComicStrip strip;
        // An offset of 640 puts the camera at x = 1280, the border between the panels: the left
        // half of the screen shows the right half of panel 0, the right half shows panel 1. Start
        // and end are equal, so the view stands still.
        PropertyList const seam = options({{"StartRect", Property(Rect(0.5f * W, 0.0f, W, H))},
                                           {"EndRect", Property(Rect(0.5f * W, 0.0f, W, H))}});
        strip.addPanel(row.first, seam);
        strip.addPanel(TestSupport::SolidTexture::make(green));
        strip.handleTouch();
        drawStrip(strip);
        // Screen y grows downwards here, so 0.25 * H is the upper row. Red above blue proves that
        // the picture is not upside down.
        EXPECT_EQ(row.topLeft, at(0.25f * W, 0.25f * H)) << row.name;
        EXPECT_EQ(row.bottomLeft, at(0.25f * W, 0.75f * H)) << row.name;
        EXPECT_EQ(green, at(0.75f * W, 0.25f * H)) << row.name;
        EXPECT_EQ(green, at(0.75f * W, 0.75f * H)) << row.name;
    }
}

TEST_F(ComicStripPixelTest, RunningTransition_IsDrawnOverThePanelInScreenSpace)
{
    ComicStrip strip;
    strip.addPanel(TestSupport::SolidTexture::make(Color(255, 0, 0, 255)),
                   options({{"Transition", Property(1)}, {"TransitionLength", Property(1.0f)}}));
    strip.addPanel(TestSupport::SolidTexture::make(Color(0, 255, 0, 255)));
    strip.handleTouch();
    strip.update(0.1f);
    drawStrip(strip);
    EXPECT_EQ(Color(255, 0, 0, 255), at(0.5f * W, 0.5f * H)) << "before the touch";

    ASSERT_TRUE(strip.handleTouch());
    strip.update(0.25f); // half-way through covering: the fade's black at half strength
    drawStrip(strip);
    // Two opposite corners as well as the centre are sampled, so a fade that followed the camera
    // or the panel and left part of the screen uncovered would be noticed.
    for (Vector2 const& p : {Vector2(2.0f, 2.0f), Vector2(0.5f * W, 0.5f * H), Vector2(W - 2.0f, H - 2.0f)}) {
        Color const seen = at(p.x, p.y);
        // Covering takes the first 0.5 s of the 1 s fade, so after 0.25 s half the black is on:
        // 255 * 0.5 is about 128. The red beneath still shows, so the panel was drawn first.
        EXPECT_NEAR(128, seen.r, 3) << p.x << ", " << p.y;
        EXPECT_EQ(0, seen.g + seen.b) << p.x << ", " << p.y;
    }
}

} // namespace
