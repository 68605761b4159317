/*
 * Tests the track types on their own: what node and numeric tracks write to their targets, and how
 * sprite and cue tracks step through timed events. Value tracks evaluate a curve at a time, weight
 * and mirror it, and then replace or add to the target. Event tracks keep a cursor on the last
 * event fired and move it forward in fireEvents(). Sprite tracks start everything that is due in
 * one call, with a small tolerance, whereas cue tracks fire one cue per call and strictly after
 * its time. Curves may also arrive after the track was added, and the animation's length must then
 * follow.
 */
#include "engine/animation/AnimationCueAnimationTrack.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/NumericAnimationTrack.h"
#include "engine/animation/SkeletonActorCueAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/Sprite.h"

#include "AnimationFixtures.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavrin;
using AnimationTests::constant;
using AnimationTests::curve;
using TestSupport::framedAnimation;

namespace {

NodeAnimationTrack angleTrack(Node* node, float angle)
{
    // The track refers to the node without owning it, so the node must outlive the returned track.
    // Both the channel bit and the slot are set, because this goes around setCurve().
    NodeAnimationTrack track(node);
    track.mChannels = NodeAnimationTrack::CHANNEL_ANGLE;
    track.mCurves[NodeAnimationTrack::SLOT_ANGLE] = constant(angle);
    return track;
}

} // namespace

TEST(NodeAnimationTrack, SetCurveSetsThePositionBitAndTheLongerLength)
{
    Node node("n", 0);
    NodeAnimationTrack track(&node);
    track.setCurve(NodeTrackLocalPos(), curve({{0, 0}, {2, 4}}), curve({{0, 1}, {3.5f, 1}}));
    EXPECT_EQ(uint32_t(NodeAnimationTrack::CHANNEL_POSITION), track.mChannels);
    EXPECT_FLOAT_EQ(3.5f, track.mLength);
    // The arguments after the mode are the time and the weight. At time 1 the X curve gives 2 and
    // the Y curve 1, and half weight makes them 1 and 0.5.
    track.apply(ABM_REPLACE, 1.0f, 0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(1.0f, node.mLocalPosition.x);
    EXPECT_FLOAT_EQ(0.5f, node.mLocalPosition.y);
    EXPECT_FLOAT_EQ(1.0f, node.mLocalScale.x) << "scale channel is off";
}

TEST(NodeAnimationTrack, AnglesAreNormalisedIntoMinusPiToPi)
{
    struct Row {
        float curveValue;
        float applied;
    };
    // Full turns are added or removed until the angle fits: 4 becomes about -2.28, and 10 needs
    // two turns to become about -2.57. The range leaves out -pi and includes pi, so -pi comes out
    // as pi and one direction has one value.
    std::vector<Row> rows = {{4.0f, 4.0f - 6.2831855f}, {-3.1415927f, 3.1415927f}, {1.0f, 1.0f},
                             {10.0f, 10.0f - 2 * 6.2831855f}, {-4.0f, -4.0f + 6.2831855f}};
    for (Row const& row : rows) {
        Node node("n", 0);
        angleTrack(&node, row.curveValue).apply(ABM_REPLACE, 0.0f, 1.0f, 1.0f, false);
        EXPECT_NEAR(row.applied, node.mLocalAngle, 1e-5f) << row.curveValue;
    }
}

TEST(NodeAnimationTrack, MirrorTurnsOnlyTheAngle)
{
    Node node("n", 0);
    NodeAnimationTrack track = angleTrack(&node, 0.5f);
    // setCurve() adds the position bit to the channels and leaves the angle's bit set, so the one
    // apply() below writes both.
    track.setCurve(NodeTrackLocalPos(), constant(3.0f), constant(4.0f));
    track.apply(ABM_REPLACE, 0.0f, 1.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(-0.5f, node.mLocalAngle);
    EXPECT_FLOAT_EQ(3.0f, node.mLocalPosition.x);
    EXPECT_FLOAT_EQ(4.0f, node.mLocalPosition.y);
}

TEST(NodeAnimationTrack, AddModeAddsTheWeightedValueAndOtherModesWriteNothing)
{
    Node node("n", 0);
    node.setLocalPosition(Vector2(1.0f, 1.0f));
    node.setLocalAngle(0.25f);
    NodeAnimationTrack track = angleTrack(&node, 0.5f);
    // The bit is added with an or, as a plain assignment would switch the angle off again.
    track.mChannels |= NodeAnimationTrack::CHANNEL_SCALE;
    track.mCurves[NodeAnimationTrack::SLOT_SCALE_X] = constant(2.0f);
    track.mCurves[NodeAnimationTrack::SLOT_SCALE_Y] = constant(4.0f);
    track.setCurve(NodeTrackLocalPos(), constant(2.0f), constant(-2.0f));
    // Half of each curve value is added to what the node has: position 1 + 1 = 2 and 1 - 1 = 0,
    // scale 1 + 1 = 2 and 1 + 2 = 3, angle 0.25 + 0.25 = 0.5.
    track.apply(ABM_ADD, 0.0f, 0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(2.0f, node.mLocalPosition.x);
    EXPECT_FLOAT_EQ(0.0f, node.mLocalPosition.y);
    EXPECT_FLOAT_EQ(2.0f, node.mLocalScale.x);
    EXPECT_FLOAT_EQ(3.0f, node.mLocalScale.y);
    EXPECT_FLOAT_EQ(0.5f, node.mLocalAngle);
    // A mode that is neither replace nor add has to leave the node alone, so the values from the
    // step above are expected again.
    track.apply(AnimationBlendMode(2), 0.0f, 1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(2.0f, node.mLocalPosition.x);
    EXPECT_FLOAT_EQ(0.5f, node.mLocalAngle);
}

class NodeTrackCurveTest : public AnimationTests::ContentTest {};

TEST_F(NodeTrackCurveTest, PlaceholderScaleCurvesCollapseTheNodeUntilTheCurvesArrive)
{
    write("/Curves/sx.xml", AnimationTests::curveFile({{0, 2}, {3, 2}}));
    write("/Curves/sy.xml", AnimationTests::curveFile({{0, 3}, {1, 3}}));
    AnimationTests::HoldingHandler holder;
    // The handler has to be in place before the curves are requested. It keeps the requests open,
    // which lets the test look at the track while it still has placeholders.
    files->addFileHandler(10, &holder);
    Node node("n", 0);
    Animation animation("a", nullptr);
    NodeAnimationTrack* track = new NodeAnimationTrack(&node);
    track->loadCurve(NodeTrackLocalScale(), "/Curves/sx.xml", "/Curves/sy.xml");
    animation.addNodeTrack(track);
    // The channel is switched on at once, without waiting for the files, while the length stays 0
    // because a placeholder has no duration.
    EXPECT_EQ(uint32_t(NodeAnimationTrack::CHANNEL_SCALE), track->mChannels);
    EXPECT_FLOAT_EQ(0.0f, animation.mLength);
    animation.update(0.0f, 1.0f, false);
    // A placeholder evaluates to 0, and since the channel is already on, that 0 is written. The
    // node vanishes until the real curves are there.
    EXPECT_FLOAT_EQ(0.0f, node.mLocalScale.x);
    EXPECT_FLOAT_EQ(0.0f, node.mLocalScale.y);

    holder.release();
    // The handler lives on this function's stack, while the file system belongs to the fixture and
    // lives longer, so it must be taken out before the test returns.
    files->removeFileHandler(&holder);
    // The curves last 3 s and 1 s, and the longer one counts. The track passes the new length on
    // to the animation it was added to.
    EXPECT_FLOAT_EQ(3.0f, track->mLength);
    EXPECT_FLOAT_EQ(3.0f, animation.mLength) << "the arriving curve raises the animation";
    animation.update(0.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(2.0f, node.mLocalScale.x);
    EXPECT_FLOAT_EQ(3.0f, node.mLocalScale.y);
}

TEST_F(NodeTrackCurveTest, NumericTrackLoadedLaterRaisesItsAnimation)
{
    write("/Curves/zoom.xml", AnimationTests::curveFile({{0, 1}, {4, 5}}));
    AnimationTests::HoldingHandler holder;
    files->addFileHandler(10, &holder);
    float zoom = 0.0f;
    Animation animation("a", nullptr);
    NumericAnimationTrack* track = new NumericAnimationTrack();
    track->loadCurve("/Curves/zoom.xml");
    // The target is set after the load was requested and before the curve arrives, so neither step
    // depends on the other being finished.
    track->setTarget(&zoom);
    animation.addNumericTrack(track);
    EXPECT_FLOAT_EQ(0.0f, animation.mLength);
    holder.release();
    files->removeFileHandler(&holder);
    EXPECT_FLOAT_EQ(4.0f, animation.mLength);
    // applyTracks() does not move the clock, so the times are set by hand. Halfway along a curve
    // from 1 to 5 over 4 s the value is 3.
    animation.mTime = 2.0f;
    animation.mAppliedTime = 2.0f;
    animation.applyTracks(1.0f, false);
    EXPECT_FLOAT_EQ(3.0f, zoom);
}

TEST(NumericAnimationTrack, WritesAndAddsFloatsAndTruncatedInts)
{
    struct Row {
        float value;
        AnimationBlendMode mode;
        bool mirror;
        float startFloat;
        int startInt;
        float wantFloat;
        int wantInt;
    };
    // Ints are cut toward zero and not floored, so -2.9 gives -2 where flooring would give -3. In
    // add mode 1 + 2.9 is stored as 3, and the mirrored 1 - 2.9 as -1. The start value 7 shows
    // that replacing ignores what was there, and the unknown mode in the last row leaves both
    // targets untouched.
    std::vector<Row> rows = {
        {2.9f, ABM_REPLACE, false, 7.0f, 7, 2.9f, 2},    {-2.9f, ABM_REPLACE, false, 7.0f, 7, -2.9f, -2},
        {2.0f, ABM_REPLACE, true, 7.0f, 7, -2.0f, -2},   {2.9f, ABM_ADD, false, 1.0f, 1, 3.9f, 3},
        {2.9f, ABM_ADD, true, 1.0f, 1, -1.9f, -1},       {2.9f, AnimationBlendMode(5), false, 1.0f, 1, 1.0f, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.value);
        float f = row.startFloat;
        int i = row.startInt;
        // The type of the pointer decides how the target is written, so the same curve value is
        // tried on a float and on an int.
        NumericAnimationTrack floats(constant(row.value), &f);
        NumericAnimationTrack ints(constant(row.value), &i);
        floats.apply(row.mode, 0.0f, 1.0f, 1.0f, row.mirror);
        ints.apply(row.mode, 0.0f, 1.0f, 1.0f, row.mirror);
        EXPECT_FLOAT_EQ(row.wantFloat, f);
        EXPECT_EQ(row.wantInt, i);
    }
}

TEST(NumericAnimationTrack, CopySharesCurveAndTargetButNoAnimation)
{
    float value = 0.0f;
    Animation animation("a", nullptr);
    NumericAnimationTrack* track = new NumericAnimationTrack(constant(1.5f, 2.0f), &value);
    animation.addNumericTrack(track);
    EXPECT_FLOAT_EQ(2.0f, animation.mLength);
    NumericAnimationTrack copy(*track);
    // Curve and target are shared, so both tracks would write to the same variable. The copy
    // belongs to no animation until it is added to one.
    EXPECT_EQ(track->mCurve.get(), copy.mCurve.get());
    EXPECT_EQ(track->mTarget, copy.mTarget);
    EXPECT_EQ(nullptr, copy.mAnimation);
    EXPECT_EQ(&animation, track->mAnimation);
}

// ---- Sprite tracks ----

class SpriteTrackTest : public ::testing::Test {
protected:
    SpriteTrackTest()
    {
        // Each lasts 1 s at 4 frames per second.
        sprite.addAnimation(framedAnimation("idle", 4, 4.0f, SpriteAnimation::PM_ONCE));
        sprite.addAnimation(framedAnimation("walk", 4, 4.0f, SpriteAnimation::PM_ONCE));
        // This one has a different mode from the others and from a loop, so a forced loop and its
        // undoing both show in mPlaybackMode.
        sprite.addAnimation(framedAnimation("wave", 4, 4.0f, SpriteAnimation::PM_PINGPONG));
    }
    // The sprite must stay declared before the track, because members are built in this order and
    // the track takes the sprite's address.
    Sprite sprite{"s", Vector2(0, 0), 0.0f, Vector2(1, 1), 0};
    SpriteAnimationTrack track{&sprite};
};

TEST_F(SpriteTrackTest, LateEventStartsAsFarInAsTheClockHasGone)
{
    track.addEvent(1.0f, "walk", false, 0.1f, false);
    // A hundredth of a second too early is outside the tolerance, so the cursor stays at -1.
    track.fireEvents(0.99f);
    EXPECT_EQ(-1, track.mCursor);
    track.fireEvents(1.25f);
    EXPECT_EQ(0, track.mCursor);
    ASSERT_FALSE(track.mCurrentSpriteAnimation.isNull());
    EXPECT_EQ("walk", sprite.mCurrentAnimation->mName);
    // The clock is 0.25 s past the event and the event asks for an offset of 0.1, which makes
    // 0.35. Adding the lateness keeps the sprite in step with the animation when frames are long.
    EXPECT_NEAR(0.35f, sprite.mCurrentAnimation->mTime, 1e-5f);
    EXPECT_TRUE(sprite.mCurrentAnimation->mPlaying);
}

TEST_F(SpriteTrackTest, EventsPassedInOneFrameAllStartInOrderAndTheLastStaysCurrent)
{
    track.addEvent(0.1f, "idle", false, 0.0f, false);
    track.addEvent(0.2f, "walk", false, 0.0f, false);
    track.addEvent(0.3f, "wave", false, 0.0f, false);
    std::vector<std::string> started;
    struct Receiver {
        std::vector<std::string>* names;
        void onEvent(void* p)
        {
            auto* record = static_cast<Sprite::AnimationEventCallbackParameters*>(p);
            // Other event types go through the same callback and are left out, so the list holds
            // starts and nothing else.
            if (record->event == AET_PLAY)
                names->push_back(record->animation->mName);
        }
    } receiver{&started};
    sprite.mAnimationEventCallback = AnimationTests::bind(&receiver, &Receiver::onEvent);
    // All three events lie before 0.5 and start within this one call. Skipping to the last would
    // leave the cursor at the same place but lose the first two start events.
    track.fireEvents(0.5f);
    EXPECT_EQ((std::vector<std::string>{"idle", "walk", "wave"}), started);
    EXPECT_EQ(2, track.mCursor);
    EXPECT_EQ("wave", track.mCurrentSpriteAnimation->mName);
    EXPECT_FALSE(sprite.getAnimation("idle")->mPlaying) << "stopped when the next one fired";
    EXPECT_FALSE(sprite.getAnimation("walk")->mPlaying);
}

TEST_F(SpriteTrackTest, EventWithinTheToleranceFiresAtItsTime)
{
    track.addEvent(0.5f, "walk", false, 0.0f, false);
    // The clock is 0.000005 s short of the event, which counts as reached. Summed float steps can
    // miss an exact time by such amounts, and the event would otherwise come a frame late.
    track.fireEvents(0.499995f);
    EXPECT_EQ(0, track.mCursor);
}

TEST_F(SpriteTrackTest, SingleFrameEventHoldsTheFrameAtThePlayOffset)
{
    // The last argument asks for a still frame. An offset of 0.5 s at 4 frames per second is frame
    // 2, whereas adding the 0.3 s of lateness would have given 0.8 s and frame 3.
    track.addEvent(0.0f, "walk", false, 0.5f, true);
    track.fireEvents(0.3f);
    SharedPtr<SpriteAnimation> walk = sprite.getAnimation("walk");
    EXPECT_FALSE(walk->mPlaying);
    EXPECT_FLOAT_EQ(0.5f, walk->mTime) << "the clock's lateness is not added";
    EXPECT_EQ(2, walk->mCurrentFrame);
}

TEST_F(SpriteTrackTest, ForcedLoopIsUndoneByTheNextEventAndAfterARewind)
{
    track.addEvent(0.0f, "idle", false, 0.0f, false);
    track.addEvent(0.5f, "wave", true, 0.0f, false);
    track.addEvent(1.0f, "walk", false, 0.0f, false);
    // The pointer is held apart from the track, because wave has to be examined after it has
    // stopped being the track's current sprite animation.
    SharedPtr<SpriteAnimation> wave = sprite.getAnimation("wave");
    // This passes idle and wave. The flag on wave's event turns its ping-pong into a loop for as
    // long as the track plays it.
    track.fireEvents(0.6f);
    EXPECT_EQ(SpriteAnimation::PM_LOOP, wave->mPlaybackMode);
    // Walk starts here, exactly at its time, and starting it gives wave its own mode back.
    // Otherwise the loop would stick to a sprite animation that other code may play too.
    track.fireEvents(1.0f);
    EXPECT_EQ(SpriteAnimation::PM_PINGPONG, wave->mPlaybackMode);

    // Forced again, then rewound while it plays: the first event finds no
    // event at the cursor, yet the sprite animation gets its own mode back.
    track.rewind();
    track.fireEvents(0.6f);
    ASSERT_EQ(SpriteAnimation::PM_LOOP, wave->mPlaybackMode);
    track.rewind();
    // The rewind has put the cursor back to -1, so what to undo cannot be looked up by the cursor
    // and must be remembered with the current sprite animation.
    track.fireEvents(0.1f);
    EXPECT_EQ(SpriteAnimation::PM_PINGPONG, wave->mPlaybackMode);
    EXPECT_EQ("idle", track.mCurrentSpriteAnimation->mName);
}

TEST_F(SpriteTrackTest, UnknownSpriteAnimationLeavesNoCurrentAndTheNextEventStillFires)
{
    // The sprite has nothing by this name, and the event also asks for a forced loop, so the
    // missing sprite animation must be noticed before its mode is touched. The cursor still moves
    // on, or the track would be stuck at this event.
    track.addEvent(0.1f, "missing", true, 0.0f, false);
    track.addEvent(0.2f, "walk", false, 0.0f, false);
    track.fireEvents(0.15f);
    EXPECT_EQ(0, track.mCursor);
    EXPECT_TRUE(track.mCurrentSpriteAnimation.isNull());
    track.fireEvents(0.25f);
    EXPECT_EQ("walk", track.mCurrentSpriteAnimation->mName);
}

// ---- Cue tracks ----

TEST(SkeletonActorCueAnimationTrack, AddOperationsKeepTheRecordLayoutAndOrder)
{
    SkeletonActorCueAnimationTrack track;
    // The two flags stand side by side and are easily swapped: the first is pauseAfterStart, the
    // second crossFade. They differ here so that a swap would fail the test.
    track.addAnimationEvent(2.0f, "jump", APM_LOOP, -1, true, false, SkeletonActor::ASS_SOUNDS_FIRST_RUN, 0.75f);
    track.addAnimationPauseEvent(1.0f);
    ASSERT_EQ(2u, track.mEventCount);
    ASSERT_EQ(2u, track.mEvents.size());
    auto const& play = track.mEvents[0];
    EXPECT_EQ(SkeletonActorCueAnimationTrack::CUE_PLAY, play.kind);
    EXPECT_FLOAT_EQ(2.0f, play.time);
    EXPECT_EQ("jump", play.animationName);
    EXPECT_EQ(APM_LOOP, play.playbackMode);
    EXPECT_EQ(-1, play.loops);
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_FIRST_RUN, play.soundState);
    EXPECT_FLOAT_EQ(0.75f, play.startOffset);
    EXPECT_TRUE(play.pauseAfterStart);
    EXPECT_FALSE(play.crossFade);
    // A pause uses the same record as a play cue, with neutral values in the fields it has no
    // argument for. Adding it after a later cue shows that the order of the list is up to the
    // caller.
    auto const& pause = track.mEvents[1];
    EXPECT_EQ(SkeletonActorCueAnimationTrack::CUE_PAUSE, pause.kind);
    EXPECT_FLOAT_EQ(1.0f, pause.time) << "kept where it was added, not sorted";
    EXPECT_EQ("", pause.animationName);
    EXPECT_EQ(APM_ONCE, pause.playbackMode);
    EXPECT_EQ(0, pause.loops);
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_ON, pause.soundState);
    EXPECT_FLOAT_EQ(0.0f, pause.startOffset);
    EXPECT_TRUE(pause.pauseAfterStart);
    EXPECT_TRUE(pause.crossFade);
}

TEST(SkeletonActorCueAnimationTrack, CuesPassedInOneFrameFireOnSuccessiveFrames)
{
    Animation animation("show", nullptr);
    SkeletonActorCueAnimationTrack* track = new SkeletonActorCueAnimationTrack();
    track->addAnimationEvent(0.1f, "a", APM_ONCE, 0, false, false, SkeletonActor::ASS_SOUNDS_ON, 0.0f);
    track->addAnimationEvent(0.2f, "b", APM_ONCE, 0, false, false, SkeletonActor::ASS_SOUNDS_ON, 0.0f);
    track->addAnimationPauseEvent(0.6f);
    animation.addSkeletonActorCueTrack(track);
    // The last cue sets the length, as cues have no duration of their own.
    EXPECT_FLOAT_EQ(0.6f, animation.mLength);
    animation.mPlaying = true;
    // At 0.5 the first two cues are both overdue, but one update takes the cursor forward by one.
    // The next call catches up even with a step of 0.
    animation.update(0.5f, 1.0f, false);
    EXPECT_EQ(0, track->mCursor);
    animation.update(0.0f, 1.0f, false);
    EXPECT_EQ(1, track->mCursor) << "the second cue waits for the next frame";
    animation.update(0.0f, 1.0f, false);
    EXPECT_EQ(1, track->mCursor) << "the pause is not due yet";
    animation.update(0.1f, 1.0f, false);
    EXPECT_EQ(1, track->mCursor) << "exactly at its time is not past it";
    // The clock is now also past the animation's length of 0.6. A cue at the very end still has to
    // fire in the update that runs beyond the end.
    animation.update(0.01f, 1.0f, false);
    EXPECT_EQ(2, track->mCursor);
}

TEST(AnimationCueAnimationTrack, FiresOneCueAPerFrameStrictlyAfterItsTime)
{
    AnimationCueAnimationTrack track;
    track.addEvent(0.5f, "x", APM_ONCE, 0);
    track.addEvent(0.6f, "y", APM_LOOP, 2);
    EXPECT_EQ(2u, track.mEventCount);
    // Exactly at its time the cue is not due. A sprite event would already have fired here.
    track.fireEvents(0.5f);
    EXPECT_EQ(-1, track.mCursor);
    track.fireEvents(0.7f);
    EXPECT_EQ(0, track.mCursor);
    track.fireEvents(0.7f);
    EXPECT_EQ(1, track.mCursor);
    // With no cue left the cursor stays on the last index, so further calls neither run past the
    // list nor start it again.
    track.fireEvents(0.7f);
    EXPECT_EQ(1, track.mCursor);
}
