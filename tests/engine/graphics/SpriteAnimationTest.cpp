/*
 * Checks sprite animations in two groups. The timing tests build animations in memory, step them
 * with update and compare time, frame, direction, returned event and marker data, so they need no
 * GL. The loading tests write a small atlas through the texture fixture, load an animation element
 * from XML text and inspect the frames, the log and the texture that would be drawn. In both
 * groups an animation must be started with play before update moves it, and since update changes
 * it, table rows build a fresh one each.
 */
#include "engine/graphics/SpriteAnimation.h"

#include "engine/graphics/AnimationEventType.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/Subtexture.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::SpriteAnimation;
using Tavrin::Texture;
using Tavrin::Vector2;
using TestSupport::framedAnimation;

namespace {

// Times are sums of float steps such as 0.2, so they are compared with this tolerance and not for
// equality.
float const EPS = 1e-5f;

// The state expected after one update, together with the event which that update returned.
struct Step {
    float time;
    int frame;
    int event;
    int direction;
};

// Advances the animation by the same dt for each entry and checks it after every call. The steps
// build on each other, so one wrong step usually makes the later ones fail too; the trace counts
// them from 1.
void expectSteps(SpriteAnimation& animation, float dt, std::vector<Step> const& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        int data = -1;
        int const event = animation.update(dt, data);
        EXPECT_EQ(steps[i].event, event);
        EXPECT_NEAR(steps[i].time, animation.mTime, EPS);
        EXPECT_EQ(steps[i].frame, animation.mCurrentFrame);
        EXPECT_EQ(steps[i].direction, animation.mDirection);
    }
}

// ---- Timing, without GL: 4 frames at 8 fps, 0.5 s long ----

TEST(SpriteAnimationTiming, StepsThroughEachPlaybackMode)
{
    struct Row {
        char const* what;
        SpriteAnimation::PlaybackMode mode;
        std::vector<Step> steps;
    };
    // The frame is the time multiplied by 8 and rounded down: 0.4 gives 3.2, so frame 3. In a
    // loop, 0.6 wraps to 0.1. In ping-pong, 0.6 is 0.1 past the end and lands on 0.5 - 0.1 - 0.125
    // = 0.275, the 0.125 being one frame. At the start, 0.075 - 0.2 = -0.125 is mirrored and gets
    // the same extra frame, giving 0.25.
    std::vector<Row> rows = {
        {"loop wraps and reports the loop", SpriteAnimation::PM_LOOP,
         {{0.2f, 1, 0, 1}, {0.4f, 3, 0, 1}, {0.1f, 0, Tavrin::AET_LOOPED, 1}}},
        {"ping-pong turns one frame short of the end, then again at the start", SpriteAnimation::PM_PINGPONG,
         {{0.2f, 1, 0, 1},
          {0.4f, 3, 0, 1},
          {0.275f, 2, Tavrin::AET_LOOPED, -1},
          {0.075f, 0, 0, -1},
          {0.25f, 2, Tavrin::AET_LOOPED, 1}}},
        {"once holds the end and reports it once", SpriteAnimation::PM_ONCE,
         {{0.2f, 1, 0, 1}, {0.4f, 3, 0, 1}, {0.5f, 3, Tavrin::AET_STOP, 1}, {0.5f, 3, 0, 1}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, row.mode);
        animation->play();
        expectSteps(*animation, 0.2f, row.steps);
        // Still true after PM_ONCE has reached its end: the stop event is reported, but mPlaying
        // is not cleared.
        EXPECT_TRUE(animation->mPlaying);
    }
}

TEST(SpriteAnimationTiming, SpeedScalesTheStep)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
    animation->mSpeed = 0.5f;
    animation->play();
    // The step of 0.2 is halved to 0.1, so it takes two updates to reach 0.2 and frame 1.
    expectSteps(*animation, 0.2f, {{0.1f, 0, 0, 1}, {0.2f, 1, 0, 1}});
}

TEST(SpriteAnimationTiming, MarkerFiresOnEachForwardPassOfALoopInsteadOfTheLoopEvent)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
    // The marker lies before the first step's end. The third step runs from 0.4 over the end to
    // 0.1 and passes it again; update returns a single event, and there the marker takes the place
    // of AET_LOOPED.
    animation->addMarkerEvent(0.05f, 7);
    animation->play();
    std::vector<int> events;
    std::vector<int> data;
    for (int i = 0; i < 3; ++i) {
        // Reset before each update, so that a -1 afterwards shows that no marker wrote its data.
        int value = -1;
        events.push_back(animation->update(0.2f, value));
        data.push_back(value);
    }
    EXPECT_EQ((std::vector<int>{Tavrin::AET_MARKER, 0, Tavrin::AET_MARKER}), events);
    EXPECT_EQ((std::vector<int>{7, -1, 7}), data);
    EXPECT_NEAR(0.1f, animation->mTime, EPS);
}

TEST(SpriteAnimationTiming, AtMostOneMarkerFiresPerStepInTimeOrderAndAgainAfterTheWrap)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
    // Added latest first, so the result shows that markers fire by time and not in the order they
    // were added.
    animation->addMarkerEvent(0.1f, 2);
    animation->addMarkerEvent(0.05f, 1);
    animation->play();
    std::vector<int> data;
    for (int i = 0; i < 3; ++i) {
        int value = -1;
        // The first step passes both markers but reports only the earlier one. The other is held
        // over to the next update and not lost.
        EXPECT_EQ(Tavrin::AET_MARKER, animation->update(0.2f, value));
        data.push_back(value);
    }
    // 0.2 (the first), 0.4 (the second, due since 0.2), 0.1 after the wrap.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), data);
}

TEST(SpriteAnimationTiming, PingPongMarkersFireOnTheFirstForwardPassOnly)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_PINGPONG);
    // Forward steps pass 0.3 twice: from 0.2 to 0.4, which fires, and after both turns from 0.25
    // to 0.45, which returns 0.
    animation->addMarkerEvent(0.3f, 5);
    animation->play();
    std::vector<int> events;
    for (int i = 0; i < 7; ++i) {
        int value = -1;
        events.push_back(animation->update(0.2f, value));
    }
    // 0.2, 0.4 (marker), 0.275 turn, 0.075, 0.25 turn, 0.45, 0.275 turn.
    EXPECT_EQ((std::vector<int>{0, Tavrin::AET_MARKER, Tavrin::AET_LOOPED, 0, Tavrin::AET_LOOPED, 0,
                                Tavrin::AET_LOOPED}),
              events);
    // A stop followed by a play arms the marker again, so the second update, from 0.2 to 0.4,
    // fires it as on the first run.
    animation->stop();
    animation->play();
    int value = -1;
    animation->update(0.2f, value);
    EXPECT_EQ(Tavrin::AET_MARKER, animation->update(0.2f, value));
    EXPECT_EQ(5, value);
}

TEST(SpriteAnimationTiming, MarkersCanBeReplacedAndCleared)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
    animation->addMarkerEvent(0.1f, 1);
    // A marker at a time already taken replaces the old one, so one marker remains and it carries
    // 9.
    animation->addMarkerEvent(0.1f, 9);
    EXPECT_EQ(1u, animation->mMarkers.size());
    animation->play();
    int value = -1;
    EXPECT_EQ(Tavrin::AET_MARKER, animation->update(0.2f, value));
    EXPECT_EQ(9, value);

    // The restart from 0 takes the next update past 0.1 again, where the marker would fire if it
    // had survived the clearing.
    animation->clearMarkerEvents();
    animation->stop();
    animation->play();
    value = -1;
    EXPECT_EQ(0, animation->update(0.2f, value));
    EXPECT_EQ(-1, value);
}

TEST(SpriteAnimationTiming, PlayWithAStartTimeSelectsTheFrame)
{
    struct Row {
        float start;
        int frame;
    };
    // 0.374 s is 2.992 frames, 0.008 short of 3; 0.3749 s lies within 0.001 of 3.
    std::vector<Row> rows = {{0.374f, 2}, {0.3749f, 3}, {0.0f, 0}, {0.2f, 1}, {9.0f, 3}, {-1.0f, 0}};
    // Start times outside the animation are kept in mTime as given, while the frame is clamped to
    // the existing ones: 9.0 shows frame 3 and -1.0 shows frame 0.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.start);
        SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
        animation->play(row.start);
        EXPECT_TRUE(animation->mPlaying);
        EXPECT_FLOAT_EQ(row.start, animation->mTime);
        EXPECT_EQ(row.frame, animation->mCurrentFrame);
    }
}

TEST(SpriteAnimationTiming, PlayWithAStartTimeSkipsTheMarkersBeforeIt)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_LOOP);
    animation->addMarkerEvent(0.1f, 1);
    animation->addMarkerEvent(0.3f, 2);
    // Starting at 0.2 counts the marker at 0.1 as already passed. The step to 0.35 then crosses
    // the one at 0.3; had the first still been due, it would have been reported in its place.
    animation->play(0.2f);
    int value = -1;
    EXPECT_EQ(Tavrin::AET_MARKER, animation->update(0.15f, value));
    EXPECT_EQ(2, value);
}

TEST(SpriteAnimationTiming, PlayWithAModeSetsModeAndLoopsButKeepsTheDirection)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_PINGPONG);
    animation->play();
    int value = -1;
    // Three steps of 0.2 are needed to get past the end at 0.5 and turn the direction to -1.
    for (int i = 0; i < 3; ++i)
        animation->update(0.2f, value);
    ASSERT_EQ(-1, animation->mDirection);
    animation->play(0.1f, SpriteAnimation::PM_ONCE, 3);
    EXPECT_EQ(SpriteAnimation::PM_ONCE, animation->mPlaybackMode);
    EXPECT_EQ(3, animation->mLoopsLeft);
    // This form of play does not reset the direction; stop does, as
    // StopRewindsAndPauseKeepsTheTime checks.
    EXPECT_EQ(-1, animation->mDirection);
}

TEST(SpriteAnimationTiming, StopRewindsAndPauseKeepsTheTime)
{
    SharedPtr<SpriteAnimation> animation = framedAnimation("walk", 4, 8.0f, SpriteAnimation::PM_PINGPONG);
    // The loop count stored here differs from the 5 given to play, so the test can tell which of
    // the two stop restores.
    animation->mLoopCount = 2;
    animation->play(0.1f, SpriteAnimation::PM_PINGPONG, 5);
    int value = -1;
    animation->update(0.2f, value);
    animation->update(0.2f, value); // turned: 0.5 - 0 - 0.125
    animation->pause();
    EXPECT_FALSE(animation->mPlaying);
    EXPECT_EQ(0, animation->update(0.2f, value));
    EXPECT_NEAR(0.375f, animation->mTime, EPS);
    // A play without arguments resumes from the paused time and in the same direction: still
    // running backwards, 0.375 - 0.1 gives 0.275.
    animation->play();
    animation->update(0.1f, value);
    EXPECT_NEAR(0.275f, animation->mTime, EPS);

    animation->stop();
    EXPECT_FALSE(animation->mPlaying);
    EXPECT_EQ(1, animation->mDirection);
    EXPECT_EQ(0.0f, animation->mTime);
    EXPECT_EQ(0, animation->mCurrentFrame);
    // The loops left come from mLoopCount and not from the 5 passed to the last play with a loop
    // count.
    EXPECT_EQ(2, animation->mLoopsLeft);
}

TEST(SpriteAnimationTiming, StepsThatCannotAdvanceChangeNothing)
{
    struct Row {
        char const* what;
        SharedPtr<SpriteAnimation> animation;
        bool play;
        float dt;
    };
    // The texture constructor gives one frame and a duration of 0, so there is no length to wrap
    // or turn within.
    SharedPtr<SpriteAnimation> still(
        new SpriteAnimation("still", TestSupport::standInTexture(), Vector2(), Vector2(), Vector2(4, 2)));
    // The two zero steps stand exactly on time 0, which is also where a ping-pong turns. They must
    // not be taken for reaching the start, or update would report a loop or change the direction.
    std::vector<Row> rows = {
        {"not playing", framedAnimation("a", 4, 8.0f, SpriteAnimation::PM_LOOP), false, 0.2f},
        {"no frames", framedAnimation("a", 0, 8.0f, SpriteAnimation::PM_LOOP), true, 0.2f},
        {"zero duration (one still frame)", still, true, 0.2f},
        {"zero step at the start of a loop", framedAnimation("a", 4, 8.0f, SpriteAnimation::PM_LOOP), true, 0.0f},
        {"zero step at the start of a ping-pong", framedAnimation("a", 4, 8.0f, SpriteAnimation::PM_PINGPONG),
         true, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.play)
            row.animation->play();
        // Repeated, so that a change that shows only after the first call is caught as well.
        for (int i = 0; i < 3; ++i) {
            int value = -1;
            EXPECT_EQ(0, row.animation->update(row.dt, value));
            EXPECT_EQ(-1, value);
        }
        EXPECT_EQ(0.0f, row.animation->mTime);
        EXPECT_EQ(0, row.animation->mCurrentFrame);
        EXPECT_EQ(1, row.animation->mDirection);
    }
}

TEST(SpriteAnimationTiming, ParsesPlaybackModeTexts)
{
    struct Row {
        char const* text;
        SpriteAnimation::PlaybackMode mode;
    };
    // Case is ignored, and text that is not recognised gives PM_ONCE. "pinpong" and "PingPongs"
    // select ping-pong, whereas "pingpong" falls through to PM_ONCE, so data files depend on the
    // exact spelling.
    std::vector<Row> rows = {{"loop", SpriteAnimation::PM_LOOP},       {"LOOP", SpriteAnimation::PM_LOOP},
                             {"Loops", SpriteAnimation::PM_LOOP},      {"pinpong", SpriteAnimation::PM_PINGPONG},
                             {"PingPongs", SpriteAnimation::PM_PINGPONG}, {"pingpong", SpriteAnimation::PM_ONCE},
                             {"once", SpriteAnimation::PM_ONCE},       {"", SpriteAnimation::PM_ONCE}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.mode, SpriteAnimation::_parsePlaybackMode(row.text));
    }
}

TEST(SpriteAnimationTiming, TextureConstructorMakesOneStillFrame)
{
    SharedPtr<Texture> texture = TestSupport::standInTexture();
    SpriteAnimation animation("idle", texture, Vector2(5, 5), Vector2(6, 6), Vector2(4, 2));
    EXPECT_EQ("idle", animation.mName);
    ASSERT_EQ(1u, animation.mFrames.size());
    SpriteAnimation::AnimationFrame const& frame = animation.mFrames[0];
    // Neither (5, 5) nor (6, 6) reaches the frame: its offset stays zero, and its size is the last
    // argument.
    EXPECT_EQ(Vector2(0, 0), frame.offset);
    EXPECT_EQ(Vector2(4, 2), frame.size);
    EXPECT_EQ(0.0f, frame.angle);
    EXPECT_EQ(Color::White, frame.color);
    EXPECT_EQ(texture.get(), frame.texture.get());
    EXPECT_EQ(texture.get(), animation.mTexture.get());
    // A single still frame has no length, which is why update leaves such an animation where it
    // is.
    EXPECT_EQ(0.0f, animation.mDuration);
    EXPECT_FALSE(animation.mPlaying);
}

TEST(SpriteAnimationTiming, ProjectsTheCurrentFrame)
{
    struct Row {
        char const* what;
        bool screenSpace;
        float angle;
    };
    // A quarter turn in radians, so that an offset along x ends up along y.
    float const b = 1.5707964f;
    std::vector<Row> rows = {{"world space adds the frame angle", false, b + 0.5f},
                             {"screen space subtracts it", true, b - 0.5f}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SharedPtr<Texture> texture = TestSupport::standInTexture();
        texture->mMinUV = Vector2(0.25f, 0.5f);
        texture->mMaxUV = Vector2(0.75f, 1.0f);
        SpriteAnimation animation("idle", texture, Vector2(), Vector2(), Vector2(4, 2));
        // Offset and scale along x only keep the sum simple: 2 times 3 gives 6, and the quarter
        // turn makes it 6 along y, so 20 becomes 26. The frame's own angle of 0.5 is left out of
        // the position and enters only the resulting angle.
        animation.mFrames[0].offset = Vector2(2, 0);
        animation.mFrames[0].angle = 0.5f;
        Vector2 position, size;
        float angle = 0.0f;
        Rect rect;
        animation.projectCurrentFrame(Vector2(10, 20), b, Vector2(3, 1), position, angle, size, rect,
                                      row.screenSpace);
        // The scaled offset (6, 0) turned a quarter counter-clockwise.
        EXPECT_NEAR(10.0f, position.x, 1e-4f);
        EXPECT_NEAR(26.0f, position.y, 1e-4f);
        EXPECT_FLOAT_EQ(row.angle, angle);
        // The frame size (4, 2) multiplied by the scale (3, 1).
        EXPECT_EQ(Vector2(12, 2), size);
        // The rectangle holds the lower corner and the extent, not two corners: 0.75 - 0.25 and
        // 1.0 - 0.5 both give 0.5.
        EXPECT_EQ(Rect(0.25f, 0.5f, 0.5f, 0.5f), rect);
    }
}

TEST(SpriteAnimationTiming, WithoutFramesProjectsNothingAndHasNoSize)
{
    SpriteAnimation animation;
    // The outputs start with values that differ from anything a projection would give, so the
    // checks show that they were not written at all.
    Vector2 position(1, 1), size(2, 2);
    float angle = 3.0f;
    Rect rect(1, 2, 3, 4);
    animation.projectCurrentFrame(Vector2(10, 20), 0.5f, Vector2(3, 3), position, angle, size, rect, false);
    EXPECT_EQ(Vector2(1, 1), position);
    EXPECT_EQ(Vector2(2, 2), size);
    EXPECT_EQ(3.0f, angle);
    EXPECT_EQ(Rect(1, 2, 3, 4), rect);
    EXPECT_EQ(Vector2(0, 0), animation.getFrameSize());
}

// ---- Loading from the animation XML over a real atlas ----

// Takes ownership of what the loaded callback hands over.
struct LoadedReceiver {
    // The argument points to a pointer to the animation, hence the cast to a double pointer and
    // the dereference.
    void onLoaded(void* p) { loaded.push_back(*static_cast<SpriteAnimation**>(p)); }
    // Makes a new callback on each call. It keeps the plain address of this receiver, so the
    // receiver has to live until the load has answered.
    SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(SharedPtr<Tavrin::MemberCallback<LoadedReceiver>>(
            new Tavrin::MemberCallback<LoadedReceiver>(this, &LoadedReceiver::onLoaded)));
    }
    // Plain pointers that nothing here deletes. The animation belongs to the unique_ptr returned
    // by load, so an entry must not be followed once that is gone; tests that load in a loop clear
    // the list for each row.
    std::vector<SpriteAnimation*> loaded;
};

class SpriteAnimationLoadTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be tested
        // for here before the fixture is used.
        if (HasFatalFailure())
            return;
        // Left half red, right half green.
        TestSupport::Colors pixels;
        // Rows run on the outside and columns on the inside, so the pixels are listed row by row,
        // as a 4 by 2 picture needs.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back(x < 2 ? Color(255, 0, 0) : Color(0, 255, 0));
        writePng("/tex/anim.png", 4, 2, pixels);
        // One pixel in size, unlike the 2 by 2 atlas pictures, which lets a test recognise a
        // placeholder frame by its size of (1, 1).
        writePng("/tex/NO_TEX.png", 1, 1, TestSupport::Colors(1, Color(0, 0, 255)));
        // The two pictures split the 4 by 2 atlas in halves. Only green has an offset, so a frame
        // offset of (1, -1) can come from nowhere else but the atlas.
        writeText("/tex/anim.imagelist",
                  "<ImageList file=\"/tex/anim.png\" imgSize=\"4 2\" textureBasePath=\"/tex/\">"
                  "<Image name=\"red.png\" rect=\"0 0 2 2\" offset=\"0 0\"/>"
                  "<Image name=\"green.png\" rect=\"2 0 2 2\" offset=\"1 -1\"/>"
                  "</ImageList>");
    }

    // Loads one "Animation" element with those attributes and frames.
    std::unique_ptr<SpriteAnimation> load(std::string const& attributes, std::string const& frames)
    {
        // Declared before the document that reads it, so the buffer outlives the document. Both
        // are gone when load returns, and tests expect the callback to have run by then.
        std::string text = "<Animation " + attributes + ">" + frames + "</Animation>";
        std::unique_ptr<SpriteAnimation> animation(new SpriteAnimation());
        Tavrin::XMLDocument document(&text[0], unsigned(text.size()));
        animation->loadFromXML(document.mRootNode, receiver.callback());
        return animation;
    }

    // Attributes of a valid animation, in which a test varies only the rate and the mode. The loop
    // count is 3, and frame names are looked up below /tex/.
    static std::string standard(std::string const& fps = "8", std::string const& mode = "loop")
    {
        return "name=\"walk\" playbackMode=\"" + mode + "\" fps=\"" + fps
               + "\" loopCount=\"3\" textureBasePath=\"/tex/\" atlas=\"/tex/anim.imagelist\"";
    }

    LoadedReceiver receiver;
};

TEST_F(SpriteAnimationLoadTest, BuildsFramesFromTheAtlasPictures)
{
    std::unique_ptr<SpriteAnimation> animation =
        load(standard(), "<Frame name=\"red.png\"/><Other/><Frame name=\"green.png\"/>");
    // Exactly one answer is expected, and it must name the animation that was loaded.
    ASSERT_EQ(1u, receiver.loaded.size());
    EXPECT_EQ(animation.get(), receiver.loaded[0]);
    EXPECT_EQ("walk", animation->mName);
    EXPECT_EQ(SpriteAnimation::PM_LOOP, animation->mPlaybackMode);
    EXPECT_EQ(3, animation->mLoopCount);
    EXPECT_EQ(3, animation->mLoopsLeft);
    // Two frames at 8 per second; the element that is not a Frame adds nothing to the length.
    EXPECT_FLOAT_EQ(0.25f, animation->mDuration);
    EXPECT_TRUE(animation->mFrameImports.empty());
    ASSERT_FALSE(animation->mTexture.isNull());
    EXPECT_EQ("/tex/anim.png", animation->mTexture->getFileName());

    ASSERT_EQ(2u, animation->mFrames.size());
    // Frames share the texture objects registered under the base path joined with the frame name;
    // they do not get copies.
    EXPECT_EQ(textures->textures["/tex/red.png"].get(), animation->mFrames[0].texture.get());
    EXPECT_EQ(textures->textures["/tex/green.png"].get(), animation->mFrames[1].texture.get());
    EXPECT_EQ(Vector2(2, 2), animation->mFrames[0].size);
    EXPECT_EQ(Vector2(0, 0), animation->mFrames[0].offset);
    EXPECT_EQ(Vector2(1, -1), animation->mFrames[1].offset);
    // The frames attached their atlas, so it can be drawn.
    EXPECT_NE(-1, animation->mTexture->mGLName);
    EXPECT_EQ(animation->mTexture.get(), animation->_drawTexture().get());
}

TEST_F(SpriteAnimationLoadTest, ReadsFrameAttributes)
{
    struct Row {
        char const* frames;
        size_t count;
        Vector2 offset;
        Vector2 size;
        float angle;
        Color colour;
    };
    Color const white = Color::White;
    // A repeat counts extra frames, so 2 gives 3 and -1 gives none. The green frame adds its
    // offset to that of the atlas, (1, 2) + (1, -1) = (2, 1), and the scale changes only the size.
    // Degrees win over radians when both are given. The alpha factor multiplies colour and alpha
    // alike: 255 times 0.5 is cut to 127.
    std::vector<Row> rows = {
        {"<Frame name=\"red.png\"/>", 1, {0, 0}, {2, 2}, 0.0f, white},
        {"<Frame name=\"red.png\" repeat=\"2\"/>", 3, {0, 0}, {2, 2}, 0.0f, white},
        {"<Frame name=\"red.png\" repeat=\"-1\"/><Frame name=\"green.png\" repeat=\"-1\"/>", 0, {}, {}, 0.0f, white},
        {"<Frame name=\"green.png\" offset=\"1 2\" scale=\"2 3\"/>", 1, {2, 1}, {4, 6}, 0.0f, white},
        {"<Frame name=\"red.png\" angleDeg=\"90\" angleRad=\"3\"/>", 1, {0, 0}, {2, 2}, 90 * 0.017453292f, white},
        {"<Frame name=\"red.png\" angleRad=\"0.25\"/>", 1, {0, 0}, {2, 2}, 0.25f, white},
        {"<Frame name=\"red.png\" color=\"255 0 0\" alphaPercent=\"0.5\"/>", 1, {0, 0}, {2, 2}, 0.0f,
         Color(127, 0, 0, 127)},
        // Above 1 the bytes wrap: 400 and 510 keep their low 8 bits.
        {"<Frame name=\"red.png\" color=\"200 0 0\" alphaPercent=\"2\"/>", 1, {0, 0}, {2, 2}, 0.0f,
         Color(144, 0, 0, 254)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.frames);
        // Drops the pointer to the previous row's animation, already deleted, and lets the count
        // below start from zero.
        receiver.loaded.clear();
        std::unique_ptr<SpriteAnimation> animation = load(standard(), row.frames);
        ASSERT_EQ(1u, receiver.loaded.size());
        ASSERT_EQ(row.count, animation->mFrames.size());
        for (SpriteAnimation::AnimationFrame const& frame : animation->mFrames) {
            EXPECT_EQ(row.offset, frame.offset);
            EXPECT_EQ(row.size, frame.size);
            EXPECT_FLOAT_EQ(row.angle, frame.angle);
            EXPECT_EQ(row.colour, frame.color);
        }
    }
}

TEST_F(SpriteAnimationLoadTest, RepeatsPastTheFrameLimitRefuseTheirFrame)
{
    struct Row {
        char const* frames;
        size_t count;
        bool refused;
    };
    // A frame takes 1 + repeat places, so 4095 just fits and 4096 does not. The refusal skips that
    // frame whole and goes on: after 4001 frames, 101 more are refused, but the next 95 fill up to
    // exactly 4096. With 2147483647, adding 1 would overflow an int, so the limit has to hold
    // there as well.
    std::vector<Row> rows = {
        {"<Frame name=\"red.png\" repeat=\"4095\"/>", 4096, false},
        {"<Frame name=\"red.png\"/><Frame name=\"green.png\" repeat=\"4094\"/>", 4096, false},
        {"<Frame name=\"red.png\" repeat=\"4096\"/>", 0, true},
        {"<Frame name=\"red.png\" repeat=\"2147483647\"/><Frame name=\"green.png\"/>", 1, true},
        {"<Frame name=\"red.png\" repeat=\"4000\"/><Frame name=\"green.png\" repeat=\"100\"/>"
         "<Frame name=\"green.png\" repeat=\"94\"/>",
         4096, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.frames);
        TestSupport::LogCapture log;
        receiver.loaded.clear();
        std::unique_ptr<SpriteAnimation> animation = load(standard(), row.frames);
        ASSERT_EQ(1u, receiver.loaded.size());
        EXPECT_EQ(row.count, animation->mFrames.size());
        EXPECT_EQ(row.refused, log.contains("would pass 4096 frames; skipped"));
    }
}

TEST_F(SpriteAnimationLoadTest, PictureStoredTurnedIsDrawnAQuarterTurnFurther)
{
    // Loads the atlas ahead of the animation, so that the flag can be set on the registered
    // picture before the frame reads it.
    textures->loadTextureAtlas("/tex/anim.imagelist", none());
    textures->textures["/tex/red.png"]->mFlags |= 1u;
    std::unique_ptr<SpriteAnimation> animation = load(standard(), "<Frame name=\"red.png\" angleDeg=\"10\"/>");
    ASSERT_EQ(1u, animation->mFrames.size());
    // The quarter turn is added to the frame's own 10 degrees and does not replace them.
    EXPECT_FLOAT_EQ(10 * 0.017453292f + 1.5707964f, animation->mFrames[0].angle);
}

TEST_F(SpriteAnimationLoadTest, ReadsThePlaybackModeInAnyCase)
{
    struct Row {
        char const* text;
        SpriteAnimation::PlaybackMode mode;
    };
    std::vector<Row> rows = {
        {"LOOP", SpriteAnimation::PM_LOOP}, {"PingPongs", SpriteAnimation::PM_PINGPONG},
        {"pingpong", SpriteAnimation::PM_ONCE}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        // The temporary unique_ptr lives until the end of this statement, so the mode is read
        // before the animation is deleted.
        EXPECT_EQ(row.mode, load(standard("8", row.text), "<Frame name=\"red.png\"/>")->mPlaybackMode);
    }
}

TEST_F(SpriteAnimationLoadTest, RateThatIsNotPositiveHoldsTheFirstFrame)
{
    // Zero, a negative number, a NaN and text without a number must all be caught; dividing the
    // frame count by such a rate would give no usable duration.
    for (char const* fps : {"0", "-4", "nan", "none"}) {
        SCOPED_TRACE(fps);
        TestSupport::LogCapture log;
        std::unique_ptr<SpriteAnimation> animation =
            load(standard(fps), "<Frame name=\"red.png\"/><Frame name=\"green.png\"/>");
        EXPECT_TRUE(log.contains("is not a positive number"));
        ASSERT_EQ(2u, animation->mFrames.size());
        EXPECT_EQ(0.0f, animation->mDuration);
        // Starting at 0.3 would select the second frame at a normal rate, so staying on frame 0
        // shows that the refused rate is not used for selecting frames either.
        animation->play(0.3f);
        int value = -1;
        EXPECT_EQ(0, animation->update(0.2f, value));
        EXPECT_EQ(0, animation->mCurrentFrame);
    }
}

TEST_F(SpriteAnimationLoadTest, AbsurdNumbersAreEachRefusedOrClampedAndTheRestIsKept)
{
    struct Row {
        char const* fps;
        char const* loopCount;
        char const* frameAttributes;
        float expectedFPS;
        int expectedLoops;
        Vector2 offset;
        Vector2 size;
        float angle;
        char const* logged;
    };
    // A rate that is too high is clamped to 1000, whereas a loop count outside -1 to 2147483647
    // becomes -1. For offset and scale, one bad component discards the pair: "5 -200000" gives (0,
    // 0) and "2 nan" gives (1, 1), which leaves the size at (2, 2). The angle 1e39 is beyond the
    // range of a float.
    std::vector<Row> rows = {
        {"1e41", "3", "", 1000.0f, 3, {0, 0}, {2, 2}, 0.0f, "fps \"1e41\" is above 1000"},
        {"8", "4294967295", "", 8.0f, -1, {0, 0}, {2, 2}, 0.0f, "loopCount \"4294967295\" is not from -1"},
        {"8", "-2147483649", "", 8.0f, -1, {0, 0}, {2, 2}, 0.0f, "loopCount \"-2147483649\""},
        {"8", "-5", "", 8.0f, -1, {0, 0}, {2, 2}, 0.0f, "loopCount \"-5\""},
        {"8", "3", "offset=\"1e308 4\"", 8.0f, 3, {0, 0}, {2, 2}, 0.0f, "offset \"1e308 4\" is out of range; 0 0"},
        {"8", "3", "offset=\"5 -200000\"", 8.0f, 3, {0, 0}, {2, 2}, 0.0f, "offset \"5 -200000\""},
        {"8", "3", "scale=\"3e38 3e38\"", 8.0f, 3, {0, 0}, {2, 2}, 0.0f, "scale \"3e38 3e38\" is out of range; 1 1"},
        {"8", "3", "scale=\"2 nan\"", 8.0f, 3, {0, 0}, {2, 2}, 0.0f, "scale \"2 nan\""},
        {"8", "3", "angleDeg=\"1e39\"", 8.0f, 3, {0, 0}, {2, 2}, 0.0f, "angle is not a number; 0 is used"},
        // At the limits nothing is refused.
        {"1000", "2147483647", "offset=\"100000 -100000\" scale=\"1000 -1000\"", 1000.0f, 2147483647,
         {100000, -100000}, {2000, -2000}, 0.0f, nullptr},
        {"8", "-1", "offset=\"3 4\" scale=\"2 3\" angleRad=\"0.5\"", 8.0f, -1, {3, 4}, {4, 6}, 0.5f, nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fps << " / " << row.loopCount << " / " << row.frameAttributes);
        TestSupport::LogCapture log;
        receiver.loaded.clear();
        // Spelled out here because standard() fixes the loop count, which these rows vary.
        std::string const attributes = std::string("name=\"walk\" playbackMode=\"loop\" fps=\"") + row.fps +
                                       "\" loopCount=\"" + row.loopCount +
                                       "\" textureBasePath=\"/tex/\" atlas=\"/tex/anim.imagelist\"";
        // The damaged frame first, a sound one after it: only the damage is replaced.
        std::unique_ptr<SpriteAnimation> animation =
            load(attributes, std::string("<Frame name=\"red.png\" ") + row.frameAttributes +
                                 "/><Frame name=\"red.png\" offset=\"1 1\"/>");
        ASSERT_EQ(1u, receiver.loaded.size());
        EXPECT_FLOAT_EQ(row.expectedFPS, animation->mFPS);
        EXPECT_EQ(row.expectedLoops, animation->mLoopCount);
        EXPECT_EQ(row.expectedLoops, animation->mLoopsLeft);
        ASSERT_EQ(2u, animation->mFrames.size());
        EXPECT_EQ(row.offset, animation->mFrames[0].offset);
        EXPECT_EQ(row.size, animation->mFrames[0].size);
        EXPECT_FLOAT_EQ(row.angle, animation->mFrames[0].angle);
        EXPECT_EQ(Vector2(1, 1), animation->mFrames[1].offset);
        EXPECT_EQ(Vector2(2, 2), animation->mFrames[1].size);
        // Even at the highest rate two frames last 2 / 1000 = 0.002 seconds, so the duration stays
        // above zero.
        EXPECT_TRUE(std::isfinite(animation->mDuration) && animation->mDuration > 0.0f) << animation->mDuration;
        // A null text means that the row lies within the limits and must not log a warning. The
        // other rows must log exactly one, so a single bad value is not reported twice.
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.contains(row.logged)) << (log.mLines.empty() ? "" : log.mLines.back().text);
            EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
        } else {
            EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
        }
        // Stepping far still lands on a frame that exists.
        animation->play();
        // A step of 1000 seconds spans thousands of passes of these short loops. The resulting
        // index must still be 0 or 1, because it selects an entry of mFrames.
        int value = -1;
        animation->update(1000.0f, value);
        EXPECT_GE(animation->mCurrentFrame, 0);
        EXPECT_LT(animation->mCurrentFrame, 2);
    }
}

TEST_F(SpriteAnimationLoadTest, FrameMissingFromTheAtlasShowsThePlaceholder)
{
    TestSupport::LogCapture log;
    std::unique_ptr<SpriteAnimation> animation =
        load(standard(), "<Frame name=\"red.png\"/><Frame name=\"absent.png\"/>");
    ASSERT_EQ(1u, receiver.loaded.size());
    EXPECT_TRUE(log.contains("'/tex/absent.png' is not in atlas"));
    ASSERT_EQ(2u, animation->mFrames.size());
    Texture* placeholder = animation->mFrames[1].texture.get();
    // The placeholder is a texture in its own right and no part of an atlas, so it needs its own
    // GL name to be drawn.
    EXPECT_NE(Texture::TT_SUBTEXTURE, placeholder->mTextureType);
    EXPECT_NE(-1, placeholder->mGLName);
    EXPECT_EQ(Vector2(1, 1), animation->mFrames[1].size);
    // At 8 frames per second 0.125 is exactly one frame, which makes the placeholder the current
    // frame; _drawTexture depends on which frame that is.
    animation->play(0.125f);
    ASSERT_EQ(1, animation->mCurrentFrame);
    // Drawn from its own texture: the atlas at the placeholder's corners would be another picture.
    EXPECT_EQ(placeholder, animation->_drawTexture().get());
}

TEST_F(SpriteAnimationLoadTest, MissingAtlasStillAnswersWithPlaceholderFrames)
{
    TestSupport::LogCapture log;
    std::unique_ptr<SpriteAnimation> animation =
        load("name=\"walk\" playbackMode=\"loop\" fps=\"8\" loopCount=\"0\" textureBasePath=\"/tex/\" "
             "atlas=\"/tex/nowhere.imagelist\"",
             "<Frame name=\"red.png\"/>");
    // The callback must come even though the atlas failed, or a caller waiting for the animation
    // would never hear back.
    ASSERT_EQ(1u, receiver.loaded.size());
    EXPECT_TRUE(log.contains("could not be loaded"));
    EXPECT_TRUE(animation->mTexture.isNull());
    ASSERT_EQ(1u, animation->mFrames.size());
    // Without an atlas texture, drawing falls back to the texture held by the current frame.
    EXPECT_EQ(animation->mFrames[0].texture.get(), animation->_drawTexture().get());
    EXPECT_NE(-1, animation->_drawTexture()->mGLName);
}

} // namespace
