/*
 * Checks an Animation's clock, markers, tracks, copying and XML loading. The clock tests set the
 * public fields by hand, call update() with a step, a weight and a mirror flag, and compare the
 * returned event flags with the state left behind. Cursors on the animation and its tracks hold
 * the index of the last event passed, with -1 for none, so a loop or a jump in time has to move
 * them too. The file tests write small XML texts into a content folder, load them against a scene
 * graph holding two nodes, and look at which tracks and channels come out.
 */
#include "engine/animation/Animation.h"

#include "engine/animation/AnimationCueAnimationTrack.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/NumericAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/SceneGraph.h"

#include "AnimationFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavrin;
using AnimationTests::constant;
using AnimationTests::curve;
using AnimationTests::EventLog;

namespace {

// An animation of the given length that is playing.
std::unique_ptr<Animation> playing(float length, AnimationPlaybackMode mode, int loops)
{
    // The fields are set directly, so no manager is needed and the loop count is exactly what the
    // test passes. The clock is left where the constructor puts it, and tests that do not set
    // mTime count on that being 0.
    std::unique_ptr<Animation> animation(new Animation("a", nullptr));
    animation->mLength = length;
    animation->mPlaybackMode = mode;
    animation->mLoopsRemaining = loops;
    animation->mPlaying = true;
    return animation;
}

} // namespace

TEST(AnimationClock, OneUpdateAtTheEndOfThePass)
{
    struct Row {
        char const* what;
        AnimationPlaybackMode mode;
        int loops;
        float time;
        bool forward;
        float dt;
        int flags;
        float timeAfter;
        bool forwardAfter;
        bool playingAfter;
        int loopsAfter;
        int completedAfter;
    };
    // With a length of 2, a step from 1.9 by 0.4 reaches 2.3. A loop carries the excess over and
    // goes on at 0.3, while a finished pass keeps 2.3 unclamped. Ping-pong reflects instead: 1.9 +
    // 0.3 = 2.2 turns into 1.8 going backward, and 0.1 - 0.3 = -0.2 turns into 0.2 going forward.
    // Only the turn at 0 uses up a loop, so the turn at the far end raises no flag.
    std::vector<Row> rows = {
        {"loop wraps once", APM_LOOP, 1, 1.9f, true, 0.4f, AET_LOOPED, 0.3f, true, true, 0, 1},
        {"loop without loops left finishes", APM_LOOP, 0, 1.9f, true, 0.4f, AET_FINISHED, 2.3f, true, false, 0, 0},
        {"endless loop keeps -1", APM_LOOP, -1, 1.9f, true, 0.4f, AET_LOOPED, 0.3f, true, true, -1, 1},
        {"once finishes", APM_ONCE, 3, 1.9f, true, 0.4f, AET_FINISHED, 2.3f, true, false, 3, 0},
        {"once at the end exactly runs on", APM_ONCE, 0, 1.5f, true, 0.5f, 0, 2.0f, true, true, 0, 0},
        {"ping-pong bounces silently", APM_PINGPONG, 0, 1.9f, true, 0.3f, 0, 1.8f, false, true, 0, 0},
        {"ping-pong back below 0 loops", APM_PINGPONG, 2, 0.1f, false, 0.3f, AET_LOOPED, 0.2f, true, true, 1, 1},
        {"ping-pong below 0 without loops finishes", APM_PINGPONG, 0, 0.1f, false, 0.3f, AET_FINISHED, -0.2f, false,
         false, 0, 0},
        {"unknown mode past the end does nothing", AnimationPlaybackMode(7), 0, 1.9f, true, 0.4f, 0, 2.3f, true,
         true, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh animation for each row, since update() changes the loop counters, the direction
        // and the playing state that the next row would start from.
        std::unique_ptr<Animation> animation = playing(2.0f, row.mode, row.loops);
        animation->mTime = row.time;
        animation->mForward = row.forward;
        EXPECT_EQ(row.flags, animation->update(row.dt, 1.0f, false));
        EXPECT_NEAR(row.timeAfter, animation->mTime, 1e-5f);
        // The applied time is the one the tracks are evaluated at. Without forced frames it equals
        // the clock, even after a wrap or a finish.
        EXPECT_NEAR(row.timeAfter, animation->mAppliedTime, 1e-5f);
        EXPECT_EQ(row.forwardAfter, animation->mForward);
        EXPECT_EQ(row.playingAfter, animation->mPlaying);
        EXPECT_EQ(row.loopsAfter, animation->mLoopsRemaining);
        EXPECT_EQ(row.completedAfter, animation->mLoopsCompleted);
    }
}

TEST(AnimationClock, LoopCountOneRunsTwoPassesThenFinishes)
{
    // The clock runs 1.9 + 0.4 = 2.3, wrapped to 0.3, which takes the loop count from 1 to 0. Then
    // it runs to 1.9 with no event, and at 2.1 there is no loop left to spend, so the pass
    // finishes.
    std::unique_ptr<Animation> animation = playing(2.0f, APM_LOOP, 1);
    EventLog listener;
    animation->mListener = listener.callback();
    animation->mTime = 1.9f;
    EXPECT_EQ(AET_LOOPED, animation->update(0.4f, 1.0f, false));
    EXPECT_EQ(0, animation->update(1.6f, 1.0f, false));
    EXPECT_EQ(AET_FINISHED, animation->update(0.2f, 1.0f, false));
    EXPECT_FALSE(animation->mPlaying);
    EXPECT_EQ((std::vector<int>{AET_LOOPED, AET_FINISHED}), listener.types());
    // A loop event has no marker to report and carries -1 in the field where marker events carry
    // the marker's id.
    EXPECT_EQ(-1, listener.events[0].value);
}

TEST(AnimationClock, EndlessLoopOfLengthZeroLoopsOnEveryUpdate)
{
    // A length of 0 puts the clock past the end on any forward step. One update must still count
    // one loop and return, rather than keep wrapping until the time fits, and the -1 must not be
    // counted down.
    std::unique_ptr<Animation> animation = playing(0.0f, APM_LOOP, -1);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(AET_LOOPED, animation->update(0.1f, 1.0f, false));
        EXPECT_EQ(i, animation->mLoopsCompleted);
        EXPECT_EQ(-1, animation->mLoopsRemaining);
    }
}

TEST(AnimationClock, LoopRewindsTheEventCursorsAndTheMarkers)
{
    std::unique_ptr<Animation> animation = playing(1.0f, APM_LOOP, -1);
    // The tracks are handed to the animation below, and the raw pointers are kept to read the
    // cursors. Neither track has a sprite or a manager, which shows that cursors advance without a
    // target.
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack();
    sprites->addEvent(0.5f, "x", false, 0.0f, false);
    AnimationCueAnimationTrack* cues = new AnimationCueAnimationTrack();
    cues->addEvent(0.5f, "x", APM_ONCE, 0);
    animation->addSpriteTrack(sprites);
    animation->addAnimationCueTrack(cues);
    animation->addMarker(0.25f, 3);
    // At 0.9 both events at 0.5 and the marker at 0.25 are behind the clock, so the three cursors
    // stand on index 0.
    animation->update(0.9f, 1.0f, false);
    EXPECT_EQ(0, sprites->mCursor);
    EXPECT_EQ(0, cues->mCursor);
    EXPECT_EQ(0, animation->mLastMarkerIndex);
    animation->update(0.2f, 1.0f, false); // wraps to 0.1
    // The wrapped time 0.1 lies before the marker and both events, so nothing fires again in this
    // update and the rewound cursors stay at -1. Without the rewind the second pass would find its
    // events already passed.
    EXPECT_EQ(-1, sprites->mCursor);
    EXPECT_EQ(-1, cues->mCursor);
    EXPECT_EQ(-1, animation->mLastMarkerIndex);
}

TEST(AnimationMarkers, EqualTimesFireInTheOrderAdded)
{
    std::unique_ptr<Animation> animation = playing(2.0f, APM_ONCE, 0);
    EventLog listener;
    animation->mListener = listener.callback();
    // The later marker is added first on purpose. It must not hold back the two at 1.0, which
    // become due at 1.2 while this one is still ahead.
    animation->addMarker(1.5f, 9);
    animation->addMarker(1.0f, 5);
    animation->addMarker(1.0f, 6);
    EXPECT_EQ(3, animation->mMarkerCount);
    // The result is a set of flags, so two markers in one step still give a single AET_MARKER. How
    // many were hit, and which, is read from mMarkersHit or from the listener, which gets one
    // event per marker.
    EXPECT_EQ(AET_MARKER, animation->update(1.2f, 1.0f, false));
    EXPECT_EQ((std::vector<int>{5, 6}), animation->mMarkersHit);
    ASSERT_EQ(2u, listener.events.size());
    EXPECT_EQ((EventLog::Event{animation.get(), 5, AET_MARKER}), listener.events[0]);
    EXPECT_EQ((EventLog::Event{animation.get(), 6, AET_MARKER}), listener.events[1]);
    // A step of 0 crosses no marker, yet the list of hits is cleared. Callers therefore have to
    // read mMarkersHit before the next update.
    animation->update(0.0f, 1.0f, false);
    EXPECT_TRUE(animation->mMarkersHit.empty()) << "emptied by every update";
}

TEST(AnimationMarkers, MarkerAtTheCurrentTimeWaitsUntilTheTimeIsPastIt)
{
    std::unique_ptr<Animation> animation = playing(2.0f, APM_ONCE, 0);
    animation->addMarker(1.0f, 4);
    // The comparison is strict: at exactly 1.0 the marker is not yet passed, and it fires at 1.01.
    // A marker placed at the very end of an animation thus needs the clock to run beyond the
    // length.
    EXPECT_EQ(0, animation->update(1.0f, 1.0f, false));
    EXPECT_EQ(AET_MARKER, animation->update(0.01f, 1.0f, false));
}

TEST(AnimationMarkers, ACopyRaisesNoMarkerEvents)
{
    std::unique_ptr<Animation> animation = playing(2.0f, APM_ONCE, 0);
    animation->addMarker(0.5f, 1);
    Animation copy(*animation);
    // The count comes along with the copy but the marker list does not. Code that walks the
    // markers must therefore go by the list, since on a copy the count of 1 would index into an
    // empty vector.
    EXPECT_EQ(1, copy.mMarkerCount);
    EXPECT_TRUE(copy.mMarkers.empty());
    EXPECT_EQ(0, copy.update(1.0f, 1.0f, false));
    EXPECT_TRUE(copy.mMarkersHit.empty());
}

TEST(AnimationClock, ForceFpsSnapsTheAppliedTimeToWholeFrames)
{
    struct Row {
        float fps;
        bool force;
        float time;
        float applied;
    };
    // Without a frame rate there is nothing to snap to: the time is applied as it is.
    std::vector<Row> rows = {{10.0f, true, 0.37f, 0.3f}, {10.0f, false, 0.37f, 0.37f}, {0.0f, true, 0.37f, 0.37f},
                             {24.0f, true, 0.5f, 0.5f}};
    // At 10 frames per second, 0.37 s is 3.7 frames, cut down to 3 whole frames and so to 0.3 s.
    // At 24 the time 0.5 is exactly frame 12 and stays as it is.
    for (Row const& row : rows) {
        std::unique_ptr<Animation> animation = playing(2.0f, APM_ONCE, 0);
        animation->mFPS = row.fps;
        animation->mForceFPS = row.force;
        animation->update(row.time, 1.0f, false);
        EXPECT_NEAR(row.applied, animation->mAppliedTime, 1e-5f) << row.fps;
        // Dividing by a frame rate of 0 would give infinity or NaN here, which the tracks would
        // then be evaluated at.
        EXPECT_TRUE(std::isfinite(animation->mAppliedTime));
        // The clock itself is not snapped. If it were, steps shorter than a frame would be cut off
        // again and again and the animation would stand still.
        EXPECT_NEAR(row.time, animation->mTime, 1e-6f);
    }
}

TEST(AnimationClock, SpeedScalesTheStep)
{
    std::unique_ptr<Animation> animation = playing(10.0f, APM_ONCE, 0);
    animation->mSpeed = 2.5f;
    // The step is multiplied by the speed: 0.2 * 2.5 = 0.5.
    animation->update(0.2f, 1.0f, false);
    EXPECT_FLOAT_EQ(0.5f, animation->mTime);
}

TEST(AnimationClock, AStoppedAnimationKeepsApplyingItsPose)
{
    // The node is declared before the animation, so it is destroyed after it and the track's node
    // pointer stays valid for the animation's whole life.
    Node node("n", 0);
    Animation animation("a", nullptr);
    NodeAnimationTrack* track = new NodeAnimationTrack(&node);
    track->setCurve(NodeTrackLocalPos(), curve({{0, 0}, {2, 20}}), constant(1.0f));
    animation.addNodeTrack(track);
    // Adding the track raised the length from the curve's last key, so no test code has to set it.
    EXPECT_FLOAT_EQ(2.0f, animation.mLength);
    animation.mPlaying = true;
    animation.update(0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(5.0f, node.mLocalPosition.x);
    animation.mPlaying = false;
    // Both the clock and the node are moved away from the pose. The stopped update has to go by
    // the applied time of 0.5, where the curve gives 5, because mTime would now give 0.
    animation.mTime = 0.0f;
    node.setLocalPosition(Vector2(-1.0f, -1.0f));
    EXPECT_EQ(0, animation.update(1.0f, 1.0f, false));
    EXPECT_FLOAT_EQ(5.0f, node.mLocalPosition.x) << "held at the last applied time";
}

TEST(AnimationClock, TracksApplyNumericThenNodeWithTheBlendModeAndWeight)
{
    Node node("n", 0);
    node.setLocalAngle(1.0f);
    float value = 10.0f;
    Animation animation("a", nullptr);
    animation.addNumericTrack(new NumericAnimationTrack(constant(4.0f), &value));
    NodeAnimationTrack* track = new NodeAnimationTrack(&node);
    // The channel bit and the curve slot are filled by hand, and both are needed: the bit says
    // that the angle is driven, the slot holds the curve it is driven by.
    track->mChannels = NodeAnimationTrack::CHANNEL_ANGLE;
    track->mCurves[NodeAnimationTrack::SLOT_ANGLE] = constant(0.5f);
    animation.addNodeTrack(track);
    animation.mBlendMode = ABM_ADD;
    // Mirroring negates the curve values and the weight halves them before they are added: 10 - 4
    // * 0.5 = 8 for the number and 1 - 0.5 * 0.5 = 0.75 for the angle. The step of 0 shows that
    // tracks are applied even when no time passes.
    animation.update(0.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(8.0f, value);
    EXPECT_FLOAT_EQ(0.75f, node.mLocalAngle);
}

TEST(AnimationCopies, CopyOwnsItsOwnTracksAndCopyPropertiesTakesTheClock)
{
    Node node("n", 0);
    EventLog listener;
    Animation original("walk", nullptr);
    original.mListener = listener.callback();
    NodeAnimationTrack* track = new NodeAnimationTrack(&node);
    track->setCurve(NodeTrackLocalPos(), constant(1.0f, 3.0f), constant(2.0f));
    original.addNodeTrack(track);
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack();
    sprites->addEvent(0.5f, "x", false, 0.0f, false);
    sprites->mCursor = 0;
    original.addSpriteTrack(sprites);
    original.mTime = 1.25f;
    original.mLoopsCompleted = 4;
    original.mLoopsRemaining = 2;

    Animation copy(original);
    ASSERT_EQ(1u, copy.mNodeTracks.size());
    // The copy gets a new track object whose back pointer names the copy, so the two animations
    // can be destroyed in either order.
    EXPECT_NE(track, copy.mNodeTracks[0]);
    EXPECT_EQ(&copy, copy.mNodeTracks[0]->mAnimation);
    // The curve object itself is shared, not cloned, so a change made to it through one animation
    // would show in the other.
    EXPECT_EQ(track->mCurves[0].get(), copy.mNodeTracks[0]->mCurves[0].get());
    EXPECT_EQ(0, copy.mSpriteTracks[0]->mCursor);
    // The copy starts counting its completed loops from 0 but keeps the loops still to run, the
    // clock, the sprite cursor and the listener.
    EXPECT_EQ(0, copy.mLoopsCompleted);
    EXPECT_EQ(2, copy.mLoopsRemaining);
    EXPECT_FLOAT_EQ(1.25f, copy.mTime);
    EXPECT_EQ(original.mListener.get(), copy.mListener.get());

    // The copy gets values that differ from the original's, so the checks below can tell which
    // side copyProperties() read from: it writes into the object it is called on.
    copy.mTime = 0.75f;
    copy.mLoopsCompleted = 1;
    copy.mSpriteTracks[0]->mCursor = -1;
    original.copyProperties(copy);
    EXPECT_FLOAT_EQ(0.75f, original.mTime);
    EXPECT_EQ(1, original.mLoopsCompleted);
    EXPECT_EQ(-1, original.mSpriteTracks[0]->mCursor) << "same name: the sprite cursors follow";
    EXPECT_EQ(track, original.mNodeTracks[0]) << "tracks stay";

    Animation other("run", nullptr);
    other.mTime = 0.1f;
    // The cursor is set back to 0 so that it differs from the -1 taken before. The other animation
    // has no sprite tracks at all, so it has no cursor to offer.
    original.mSpriteTracks[0]->mCursor = 0;
    original.copyProperties(other);
    EXPECT_EQ("run", original.mName);
    EXPECT_EQ(0, original.mSpriteTracks[0]->mCursor) << "another name: the cursors stay";
}

TEST(AnimationCopies, StartAtATimeMovesMarkerAndSpriteAndCueCursors)
{
    std::unique_ptr<Animation> animation = playing(3.0f, APM_ONCE, 0);
    animation->addMarker(0.5f, 1);
    animation->addMarker(1.0f, 2);
    animation->addMarker(2.0f, 3);
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack();
    sprites->addEvent(1.0f, "a", false, 0.0f, false);
    sprites->addEvent(1.5f, "b", false, 0.0f, false);
    sprites->addEvent(2.5f, "c", false, 0.0f, false);
    animation->addSpriteTrack(sprites);
    AnimationCueAnimationTrack* cues = new AnimationCueAnimationTrack();
    cues->addEvent(1.0f, "a", APM_ONCE, 0);
    animation->addAnimationCueTrack(cues);
    // The clock is set first because the three calls below place the cursors by it. They are
    // needed after a jump in time, as otherwise the next update would fire what lies before the
    // new start.
    animation->mTime = 1.5f;
    animation->_updateLastHitMarkerIndexWithCurrentTime();
    animation->_updateSpriteTrackEventsWithCurrentTime();
    animation->_updateCueTrackEventsWithCurrentTime();
    // Markers at 0.5 and 1.0 lie before 1.5, which makes index 1 the last one passed.
    EXPECT_EQ(1, animation->mLastMarkerIndex);
    EXPECT_EQ(0, sprites->mCursor) << "an event exactly at the start time is still to come";
    EXPECT_EQ(0, cues->mCursor);
}

// ---- Animation files ----

class AnimationFileTest : public AnimationTests::ContentTest {
protected:
    // Parses the text and hands back its first "Animation" element's animation.
    Animation* load(std::string const& text)
    {
        // The same file is overwritten on each call. The caller owns the animation that comes back
        // and has to be ready for null.
        write("/anim.xml", text);
        return Animation::createAnimationFromXml(content.file("anim.xml"), &graph);
    }
    void SetUp() override
    {
        // An override replaces the base version, so the fixture's own set-up has to be called, and
        // called first, before files are written through it.
        ContentTest::SetUp();
        graph.mRoot->addChild(arm);
        graph.mRoot->addChild(leg);
        // The first curve holds 1 for 2 s, the second holds 2 for 4 s. Different values and
        // lengths let a test see which curve ended up in which slot.
        write("/Curves/one.xml", AnimationTests::curveFile({{0, 1}, {2, 1}}));
        write("/Curves/two.xml", AnimationTests::curveFile({{0, 2}, {4, 2}}));
    }

    SceneGraph graph;
    // The nodes go to the graph's root in SetUp and are not deleted here. Track elements find them
    // by these names.
    Node* arm = new Node("arm", 0);
    Node* leg = new Node("leg", 0);
};

TEST_F(AnimationFileTest, ScaleCurvesAloneDriveOnlyTheScale)
{
    std::unique_ptr<Animation> animation(
        load("<Animations><Animation name=\"wave\" fps=\"12\" forceFPS=\"Yes\">"
             "<NodeAnimationTrack node=\"arm\" scaleXRelCurvePath=\"/Curves/one.xml\" "
             "scaleYRelCurvePath=\"/Curves/two.xml\"/></Animation></Animations>"));
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ("wave", animation->mName);
    EXPECT_FLOAT_EQ(12.0f, animation->mFPS);
    EXPECT_TRUE(animation->mForceFPS);
    EXPECT_EQ(nullptr, animation->mManager);
    ASSERT_EQ(1u, animation->mNodeTracks.size());
    EXPECT_EQ(uint32_t(NodeAnimationTrack::CHANNEL_SCALE), animation->mNodeTracks[0]->mChannels);
    // The longer of the two curves, 4 s against 2 s, sets the length.
    EXPECT_FLOAT_EQ(4.0f, animation->mLength);
    // Position and angle get values the curves do not contain, so a write to either channel would
    // be noticed.
    arm->setLocalPosition(Vector2(7.0f, 8.0f));
    arm->setLocalAngle(0.3f);
    animation->update(0.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(1.0f, arm->mLocalScale.x);
    EXPECT_FLOAT_EQ(2.0f, arm->mLocalScale.y);
    EXPECT_FLOAT_EQ(7.0f, arm->mLocalPosition.x);
    EXPECT_FLOAT_EQ(0.3f, arm->mLocalAngle);
}

TEST_F(AnimationFileTest, UnknownNodesAndElementsAreSkippedSilentlyOnASceneGraph)
{
    std::unique_ptr<Animation> animation(
        load("<Animations><Other/><Animation name=\"a\" fps=\"1\" forceFPS=\"no\">"
             "<NodeAnimationTrack node=\"tail\" angleRelCurvePath=\"/Curves/one.xml\"/>"
             "<SpriteAnimationTrack sprite=\"arm\"/><Note/>"
             "<NodeAnimationTrack node=\"leg\" angleRelCurvePath=\"/Curves/two.xml\" "
             "posXRelCurvePath=\"/Curves/one.xml\" posYRelCurvePath=\"/Curves/one.xml\"/>"
             "</Animation><Animation name=\"b\" fps=\"1\" forceFPS=\"no\"/></Animations>"));
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ("a", animation->mName) << "the first animation";
    // The track for "tail" is dropped because the graph has no such node, and the sprite track
    // because "arm" is a plain node. The elements after them are still read.
    ASSERT_EQ(1u, animation->mNodeTracks.size());
    EXPECT_EQ(leg, animation->mNodeTracks[0]->mNode);
    EXPECT_EQ(uint32_t(NodeAnimationTrack::CHANNEL_ANGLE | NodeAnimationTrack::CHANNEL_POSITION),
              animation->mNodeTracks[0]->mChannels);
    EXPECT_TRUE(animation->mSpriteTracks.empty());
    EXPECT_FALSE(animation->mForceFPS);
}

TEST_F(AnimationFileTest, MissingRequiredAttributesSkipTheirElementWithALine)
{
    struct Row {
        char const* what;
        char const* text;
        bool animation;       // an animation comes back
        size_t nodeTracks;    // and holds this many tracks
        char const* lacking;  // in the logged line
    };
    // A missing attribute costs just the element that lacks it. On the animation that means no
    // animation at all, while a track without a node is left out and the complete track after it
    // still loads.
    std::vector<Row> rows = {
        {"animation without fps", "<Animation name=\"a\" forceFPS=\"no\"/>", false, 0, "\"fps\""},
        {"animation without name", "<Animation fps=\"1\" forceFPS=\"no\"/>", false, 0, "\"name\""},
        {"animation without forceFPS", "<Animation name=\"a\" fps=\"1\"/>", false, 0, "\"forceFPS\""},
        {"track without node",
         "<Animation name=\"a\" fps=\"1\" forceFPS=\"no\"><NodeAnimationTrack angleRelCurvePath=\"/Curves/one.xml\"/>"
         "<NodeAnimationTrack node=\"arm\" angleRelCurvePath=\"/Curves/one.xml\"/></Animation>",
         true, 1, "\"node\""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // The capture is made anew inside the loop, before the load, so a line logged for an
        // earlier row cannot satisfy this one.
        TestSupport::LogCapture log;
        std::unique_ptr<Animation> animation(load(std::string("<Animations>") + row.text + "</Animations>"));
        EXPECT_EQ(row.animation, animation != nullptr);
        if (animation) {
            EXPECT_EQ(row.nodeTracks, animation->mNodeTracks.size());
        }
        EXPECT_TRUE(log.contains(row.lacking));
    }
}

TEST_F(AnimationFileTest, PositionWithoutItsYCurveIsSkippedWithALine)
{
    TestSupport::LogCapture log;
    std::unique_ptr<Animation> animation(
        load("<Animations><Animation name=\"a\" fps=\"1\" forceFPS=\"no\">"
             "<NodeAnimationTrack node=\"arm\" posXRelCurvePath=\"/Curves/one.xml\" "
             "angleRelCurvePath=\"/Curves/one.xml\"/></Animation></Animations>"));
    ASSERT_NE(nullptr, animation);
    ASSERT_EQ(1u, animation->mNodeTracks.size());
    // Position needs both curves, so the lone X curve sets no bit. The angle of the same element
    // is kept, and the track with it.
    EXPECT_EQ(uint32_t(NodeAnimationTrack::CHANNEL_ANGLE), animation->mNodeTracks[0]->mChannels);
    EXPECT_TRUE(log.contains("posYRelCurvePath"));
}

TEST_F(AnimationFileTest, FileWithoutAnimationsRootOrAnimationGivesNull)
{
    // One text has an animation as its root, one has the right root with nothing in it, and one
    // does not parse.
    std::vector<std::string> texts = {"<Animation name=\"a\" fps=\"1\" forceFPS=\"no\"/>", "<Animations/>",
                                      "not xml <"};
    for (std::string const& text : texts) {
        write("/anim.xml", text);
        EXPECT_EQ(nullptr, Animation::createAnimationFromXml(content.file("anim.xml"), &graph)) << text;
    }
    // A file that was not written gives null like an unreadable one, so callers have one failure
    // case to handle.
    EXPECT_EQ(nullptr, Animation::createAnimationFromXml(content.file("missing.xml"), &graph));
}
