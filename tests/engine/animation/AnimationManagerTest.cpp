/*
 * Drives an AnimationManager frame by frame and checks what it plays, what it reports and what it
 * owns. A test creates animations by name, hangs tracks or markers on them, starts them with a
 * play or a cross-fade and then steps the clock with update. Numeric tracks write into plain
 * floats of the test, so blending shows up as numbers, while an EventLog registered as callback
 * keeps the reports in order. Many tests clear that log after the start, so that the play report
 * does not mix with those of the update under test. The later tests turn to callbacks that change
 * or destroy the manager, to the lifetime of replaced and copied animations, and to cues that
 * start another animation in the middle of an update.
 */
#include "engine/animation/AnimationManager.h"

#include "engine/animation/AnimationCueAnimationTrack.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/NumericAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/Sprite.h"

#include "AnimationFixtures.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace Tavrin;
using AnimationTests::constant;
using AnimationTests::curve;
using AnimationTests::EventLog;

// The manager keeps raw Animation pointers and deletes them, so a copy would delete the same
// animations a second time.
static_assert(!std::is_copy_constructible<AnimationManager>::value, "a manager owns its animations");
static_assert(!std::is_copy_assignable<AnimationManager>::value, "a manager owns its animations");

namespace {

// Adds a numeric track writing the curve into target.
void drive(Animation* animation, SharedPtr<Curve> values, float* target)
{
    // The track keeps the raw address, so target has to outlive every update and play that runs
    // this animation.
    animation->addNumericTrack(new NumericAnimationTrack(values, target));
}

class ManagerTest : public ::testing::Test {
protected:
    // The log's address is both the key of the registration and the receiver inside the callback.
    void SetUp() override { manager.registerEventCallback(&log, log.callback()); }

    AnimationManager manager;
    EventLog log;
};

} // namespace

// Starting an animation applies its tracks at the start time without waiting for an update, which
// is how value gets the curve's first key, 3, here.
TEST_F(ManagerTest, PlayStartsTheNamedAnimationAndReportsPlayOnce)
{
    float value = 0.0f;
    Animation* a = manager.createAnimation("a");
    EXPECT_EQ(&manager, a->mManager);
    EXPECT_EQ(a, manager.getAnimation("a"));
    drive(a, curve({{0, 3}, {2, 5}}), &value);
    // These are the two settings a cross-fade changes. Setting them by hand first proves that play
    // resets them, not merely that they begin that way.
    a->mBlendMode = ABM_ADD;
    a->mSpriteTracksSuspended = true;
    manager.playAnimation("a", APM_LOOP, 3);
    EXPECT_EQ(a, manager.mCurrentAnimation);
    EXPECT_TRUE(a->mPlaying);
    EXPECT_EQ(ABM_REPLACE, a->mBlendMode);
    EXPECT_FALSE(a->mSpriteTracksSuspended);
    EXPECT_EQ(APM_LOOP, a->mPlaybackMode);
    EXPECT_EQ(3, a->mLoopsRemaining);
    EXPECT_FLOAT_EQ(3.0f, value) << "applied at the start time at once";
    // A play report carries -1 in the place where a marker report carries the marker's number.
    EXPECT_EQ((std::vector<EventLog::Event>{{a, -1, AET_PLAY}}), log.events);
    EXPECT_TRUE(manager.isCurrentAnimationPlaying());
}

TEST_F(ManagerTest, UnknownNamesChangeNothing)
{
    Animation* a = manager.createAnimation("a");
    manager.playAnimation("a", APM_ONCE, 0);
    log.events.clear();
    manager.playAnimation("nope", APM_ONCE, 0);
    manager.crossFade("nope", 0.5f, APM_ONCE, 0);
    EXPECT_EQ(a, manager.mCurrentAnimation);
    EXPECT_EQ(nullptr, manager.mPreviousAnimation);
    EXPECT_TRUE(log.events.empty());
    // The track is a local, unlike the heap tracks given to animations elsewhere. That works only
    // because an unknown name leaves the track with the caller.
    NodeAnimationTrack track;
    manager.addNodeTrackToAnimation("nope", &track);
    EXPECT_TRUE(a->mNodeTracks.empty());
}

// The clock goes to 1.0, stands still while paused, drops to 0 on stop and runs to 1.0 again after
// the resume. Sprite cursor and marker index stay where the first run left them, which separates
// playCurrentAnimation from a fresh playAnimation.
TEST_F(ManagerTest, PauseResumeAndStopReportAndStopRewindsOnlyTheClock)
{
    Animation* a = manager.createAnimation("a");
    a->mLength = 5.0f;
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack();
    sprites->addEvent(0.5f, "x", false, 0.0f, false);
    a->addSpriteTrack(sprites);
    a->addMarker(0.5f, 1);
    EXPECT_FALSE(manager.isCurrentAnimationPlaying());
    manager.pauseCurrentAnimation();
    EXPECT_TRUE(log.events.empty()) << "nothing current";
    manager.playAnimation("a", APM_ONCE, 0);
    manager.update(1.0f);
    manager.pauseCurrentAnimation();
    EXPECT_FALSE(a->mPlaying);
    manager.update(1.0f);
    EXPECT_FLOAT_EQ(1.0f, a->mTime);
    manager.stopCurrentAnimation();
    EXPECT_FLOAT_EQ(0.0f, a->mTime);
    manager.playCurrentAnimation();
    EXPECT_TRUE(a->mPlaying);
    // A cursor is the index of the last event passed, with -1 for none, so 0 means that the event
    // at 0.5 is already done.
    EXPECT_EQ(0, sprites->mCursor) << "stop and resume keep the cursors";
    EXPECT_EQ(0, a->mLastMarkerIndex);
    // The clock crosses 0.5 a second time here, but the marker index still says that marker 0 was
    // passed, so the list below holds a single AET_MARKER.
    manager.update(1.0f);
    EXPECT_FLOAT_EQ(1.0f, a->mTime);
    EXPECT_EQ((std::vector<int>{AET_PLAY, AET_MARKER, AET_PAUSE, AET_STOP, AET_PLAY}), log.types());
}

TEST_F(ManagerTest, AnUpdateReportsLoopOrFinishBeforeEachMarkerInListOrder)
{
    // One clock step either wraps or runs out; each is reported before the markers it passed.
    Animation* a = manager.createAnimation("a");
    a->addMarker(0.0f, 1);
    a->addMarker(0.0f, 2);
    manager.playAnimation("a", APM_LOOP, -1);
    log.events.clear();
    manager.update(0.1f); // length 0: both markers, then the wrap
    EXPECT_EQ((std::vector<EventLog::Event>{{a, -1, AET_LOOPED}, {a, 1, AET_MARKER}, {a, 2, AET_MARKER}}),
              log.events);

    Animation* b = manager.createAnimation("b");
    b->mLength = 1.0f;
    b->addMarker(0.5f, 7);
    b->addMarker(0.7f, 8);
    // The start at 0.4 leaves both markers ahead of the clock, and 0.4 + 0.7 = 1.1 passes them and
    // the length of 1.0 in one step.
    manager.playAnimation("b", 0.4f, APM_ONCE, 0);
    log.events.clear();
    manager.update(0.7f); // 1.1: both markers, then the end
    EXPECT_EQ((std::vector<EventLog::Event>{{b, -1, AET_FINISHED}, {b, 7, AET_MARKER}, {b, 8, AET_MARKER}}),
              log.events);
}

// Each 0.1 frame of the 0.5 fade adds 0.2 to the weight f. The outgoing animation replaces its
// target with 10 * (1 - f), then the incoming one adds 20 * f, so at f = 0.4 the shared target
// gets 6 + 8 = 14. The outgoing one must run first, or its replace would wipe out what was added.
TEST_F(ManagerTest, CrossFadeWeightsRiseByTheFrameAndTheFadeEndsOnAFrameOfItsOwn)
{
    float outgoing = 0.0f;
    float incoming = 0.0f;
    float shared = 0.0f;
    Animation* a = manager.createAnimation("a");
    Animation* b = manager.createAnimation("b");
    // Flat curves make the results depend on the fade weight alone and not on where the clocks
    // stand.
    drive(a, constant(10.0f, 100.0f), &outgoing);
    drive(a, constant(10.0f, 100.0f), &shared);
    drive(b, constant(20.0f, 100.0f), &incoming);
    drive(b, constant(20.0f, 100.0f), &shared);
    manager.playAnimation("a", APM_LOOP, -1);
    log.events.clear();
    manager.crossFade("b", 0.5f, APM_LOOP, -1);
    EXPECT_EQ((std::vector<EventLog::Event>{{b, -1, AET_PLAY}}), log.events);
    EXPECT_EQ(a, manager.mPreviousAnimation);
    EXPECT_EQ(b, manager.mCurrentAnimation);
    EXPECT_EQ(ABM_ADD, b->mBlendMode);
    EXPECT_TRUE(a->mSpriteTracksSuspended);

    float const weights[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float f : weights) {
        // The incoming animation adds to whatever is there, and nothing else writes this float.
        // Without the reset the sums of the earlier frames would pile up.
        incoming = 1.0f;
        manager.update(0.1f);
        EXPECT_NEAR(10.0f * (1.0f - f), outgoing, 1e-4f) << f;
        EXPECT_NEAR(1.0f + 20.0f * f, incoming, 1e-4f) << "added on every frame";
        EXPECT_NEAR(10.0f * (1.0f - f) + 20.0f * f, shared, 1e-4f);
    }
    float const bTime = b->mTime;
    incoming = 1.0f;
    manager.update(0.1f);
    EXPECT_EQ(nullptr, manager.mPreviousAnimation);
    EXPECT_FLOAT_EQ(bTime, b->mTime) << "the sixth frame updates no animation";
    // The 1.0 written just before the update is still there, so neither an add nor a replace took
    // place on this frame.
    EXPECT_FLOAT_EQ(1.0f, incoming);
    EXPECT_EQ(ABM_REPLACE, b->mBlendMode);
    manager.update(0.1f);
    EXPECT_FLOAT_EQ(20.0f, incoming) << "alone, in replace mode";
    EXPECT_FLOAT_EQ(20.0f, shared);
}

TEST_F(ManagerTest, FadeOfZeroEndsOnTheFirstUpdateWithoutDividingByZero)
{
    // Dividing the frame by the fade length would give infinity for 0.05 / 0 and not-a-number for
    // 0 / 0. The second would fail any comparison with 1, and the fade would never end.
    for (float dt : {0.05f, 0.0f}) {
        SCOPED_TRACE(dt);
        float value = 0.0f;
        drive(manager.createAnimation("a"), constant(1.0f, 5.0f), &value);
        Animation* b = manager.createAnimation("b");
        drive(b, constant(2.0f, 5.0f), &value);
        manager.playAnimation("a", APM_LOOP, -1);
        manager.crossFade("b", 0.0f, APM_LOOP, -1);
        manager.update(dt);
        EXPECT_EQ(nullptr, manager.mPreviousAnimation);
        EXPECT_EQ(b, manager.mCurrentAnimation);
        EXPECT_FLOAT_EQ(0.0f, b->mTime) << "the fade's last frame updates nothing";
        manager.update(0.1f);
        EXPECT_FLOAT_EQ(2.0f, value);
    }
}

TEST_F(ManagerTest, CrossFadeWithNothingCurrentPlaysAtOnceAndReportsOnce)
{
    Animation* a = manager.createAnimation("a");
    // In this overload the start time comes before the fade time, so 2.0 is the start and 1.0 the
    // fade. With nothing to fade from neither takes effect: the clock reads 0 and the blend mode
    // is replace.
    manager.crossFade("a", 2.0f, 1.0f, APM_LOOP, -1);
    EXPECT_EQ(a, manager.mCurrentAnimation);
    EXPECT_EQ(nullptr, manager.mPreviousAnimation);
    EXPECT_FLOAT_EQ(0.0f, a->mTime);
    EXPECT_EQ(ABM_REPLACE, a->mBlendMode);
    EXPECT_EQ((std::vector<int>{AET_PLAY}), log.types());
}

// One animation has one clock, but a fade into itself needs two positions at once, so a copy plays
// the incoming side. When the fade ends, the original takes over the copy's clock and the new loop
// count, 2 instead of 4, and becomes current again.
TEST_F(ManagerTest, CrossFadeIntoItselfRunsACopyThatHandsItsClockBack)
{
    Animation* a = manager.createAnimation("a");
    a->mLength = 10.0f;
    Sprite sprite("s", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    sprite.addAnimation(TestSupport::framedAnimation("x", 2, 2.0f, SpriteAnimation::PM_ONCE));
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack(&sprite);
    sprites->addEvent(0.5f, "x", false, 0.0f, false);
    sprites->addEvent(3.0f, "x", false, 0.0f, false);
    a->addSpriteTrack(sprites);
    manager.playAnimation("a", APM_LOOP, 4);
    manager.update(2.0f);
    EXPECT_EQ(0, sprites->mCursor);

    manager.crossFade("a", 0.25f, 0.5f, APM_LOOP, 2);
    ASSERT_TRUE(manager.mCurrentIsCopy);
    Animation* copy = manager.mCurrentAnimation;
    EXPECT_NE(a, copy);
    EXPECT_EQ(a, manager.mPreviousAnimation);
    EXPECT_FLOAT_EQ(0.25f, copy->mTime);
    // The copy starts at 0.25, before its first event at 0.5, so its cursor is rewound although
    // the original's stands at 0.
    EXPECT_EQ(-1, copy->mSpriteTracks[0]->mCursor);
    manager.update(0.3f);
    EXPECT_FLOAT_EQ(2.3f, a->mTime) << "the original fades out from where it stood";
    EXPECT_EQ(0, copy->mSpriteTracks[0]->mCursor);
    // The fade has now run 0.3 + 0.3 = 0.6 of its 0.5 seconds. This last frame moves no clock, so
    // the original receives 0.25 + 0.3 = 0.55 and not 0.85.
    manager.update(0.3f); // ends the fade
    EXPECT_FALSE(manager.mCurrentIsCopy);
    EXPECT_EQ(a, manager.mCurrentAnimation);
    EXPECT_NEAR(0.55f, a->mTime, 1e-5f) << "the copy's clock";
    EXPECT_EQ(2, a->mLoopsRemaining);
    EXPECT_EQ(0, sprites->mCursor);
    EXPECT_EQ(ABM_REPLACE, a->mBlendMode);
    // The map holds the original alone, so lookups by name cannot return a copy.
    EXPECT_EQ(std::vector<Animation*>{a}, [&] {
        std::vector<Animation*> held;
        for (auto const& entry : manager.mAnimations)
            held.push_back(entry.second);
        return held;
    }());
}

TEST_F(ManagerTest, PlayWithAStartTimeSkipsEarlierSpriteEvents)
{
    Sprite sprite("s", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    sprite.addAnimation(TestSupport::framedAnimation("early", 2, 2.0f, SpriteAnimation::PM_ONCE));
    sprite.addAnimation(TestSupport::framedAnimation("late", 2, 2.0f, SpriteAnimation::PM_ONCE));
    Animation* a = manager.createAnimation("a");
    SpriteAnimationTrack* sprites = new SpriteAnimationTrack(&sprite);
    sprites->addEvent(1.0f, "early", false, 0.0f, false);
    sprites->addEvent(2.0f, "late", false, 0.0f, false);
    a->addSpriteTrack(sprites);
    manager.playAnimation("a", 1.5f, APM_ONCE, 0);
    EXPECT_EQ(0, sprites->mCursor);
    EXPECT_TRUE(sprites->mCurrentSpriteAnimation.isNull()) << "the event at 1.0 is not started";
    // 1.5 + 0.6 = 2.1 passes the event at 2.0, the first one due after the start time.
    manager.update(0.6f);
    EXPECT_EQ("late", sprites->mCurrentSpriteAnimation->mName);
}

TEST_F(ManagerTest, CallbacksThatRegisterOrUnregisterDuringDispatchAreSafe)
{
    struct Meddler {
        AnimationManager* manager;
        EventLog* late;
        void* victim;
        int calls = 0;
        void onEvent(void*)
        {
            ++calls;
            // The first call removes an entry whose turn is still to come, the second the entry
            // that is running, and the third adds a new one. The walk over the callbacks has to
            // survive all three.
            manager->unregisterEventCallback(victim);
            manager->unregisterEventCallback(this);
            manager->registerEventCallback(late, late->callback());
        }
    };
    EventLog late;
    EventLog victimLog;
    // Keys are walked in ascending address order: the meddler sits between the two logs.
    std::unique_ptr<Meddler[]> three(new Meddler[3]);
    // Only the middle element acts as a receiver. Its neighbours lend their addresses as keys that
    // sort below and above it.
    Meddler* meddler = &three[1];
    void* before = &three[0];
    void* after = &three[2];
    *meddler = Meddler{&manager, &late, after};
    // Drops the registration made in SetUp. The same log is registered again under another key,
    // and with both it would count two events for one play.
    manager.mEventCallbacks.clear();
    manager.registerEventCallback(before, log.callback());
    manager.registerEventCallback(meddler, AnimationTests::bind(meddler, &Meddler::onEvent));
    manager.registerEventCallback(after, victimLog.callback());
    manager.createAnimation("a");
    manager.playAnimation("a", APM_ONCE, 0);
    EXPECT_EQ(1, meddler->calls);
    EXPECT_EQ(1u, log.events.size());
    EXPECT_TRUE(victimLog.events.empty()) << "removed before its turn";
    EXPECT_TRUE(late.events.empty()) << "registered during the dispatch";
    // The changes made during the first dispatch hold for the next one: the late log is told, and
    // the meddler, which removed itself, is not called again.
    manager.pauseCurrentAnimation();
    EXPECT_EQ(1u, late.events.size());
    EXPECT_EQ(1, meddler->calls);
}

TEST(AnimationManagerCallbacks, RegisteringAnEmptyPointerKeepsTheKeyAndReplacingSwaps)
{
    AnimationManager manager;
    EventLog first;
    EventLog second;
    int key = 0;
    manager.registerEventCallback(&key, first.callback());
    manager.registerEventCallback(&key, second.callback());
    manager.createAnimation("a");
    manager.playAnimation("a", APM_ONCE, 0);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(1u, second.events.size());
    // An empty pointer does not act as an unregister: the entry stays in the map, so the pause
    // below has to pass over it without calling anything.
    manager.registerEventCallback(&key, SharedPtr<Callback>());
    EXPECT_EQ(1u, manager.mEventCallbacks.count(&key));
    manager.pauseCurrentAnimation();
    EXPECT_EQ(1u, second.events.size());
    manager.unregisterEventCallback(&key);
    EXPECT_TRUE(manager.mEventCallbacks.empty());
}

// The manager is deleted while its own playAnimation or update is still on the call stack. After a
// report, neither may touch a member or go on to the next callback or marker before it knows that
// the manager still exists.
TEST(AnimationManagerCallbacks, ACallbackMayDestroyTheManager)
{
    struct Owner {
        AnimationManager* manager = new AnimationManager();
        EventLog after;
        int calls = 0;
        void onEvent(void*)
        {
            ++calls;
            delete manager;
            manager = nullptr;
        }
    } owner;
    owner.manager->registerEventCallback(&owner, AnimationTests::bind(&owner, &Owner::onEvent));
    // The address just past after serves purely as a key. It is higher than &owner, so the
    // callback that deletes the manager is walked first, with this entry still waiting.
    owner.manager->registerEventCallback(&owner.after + 1, owner.after.callback());
    owner.manager->createAnimation("a")->mLength = 1.0f;
    owner.manager->playAnimation("a", APM_ONCE, 0);
    EXPECT_EQ(nullptr, owner.manager);
    EXPECT_EQ(1, owner.calls);

    owner.manager = new AnimationManager();
    owner.manager->createAnimation("a")->addMarker(0.1f, 1);
    // Played before the callback is registered, so that the play report does not already destroy
    // the manager.
    owner.manager->playAnimation("a", APM_LOOP, -1);
    owner.manager->registerEventCallback(&owner, AnimationTests::bind(&owner, &Owner::onEvent));
    owner.manager->update(0.5f); // loop and marker: the first report destroys it
    EXPECT_EQ(nullptr, owner.manager);
    // One call came from the first half and one from the loop report. A third would mean that the
    // marker was still reported after the manager was gone.
    EXPECT_EQ(2, owner.calls);
}

// Every animation made here shares one listener, so its count tells how many are alive.
class OwnershipTest : public ::testing::Test {
protected:
    Animation* make(std::string const& name)
    {
        Animation* animation = new Animation(name, nullptr);
        // Each living animation holds one reference to token until its destructor releases it.
        animation->mListener = token;
        return animation;
    }
    // The fixture's own reference is taken off, so 0 means that no animation is left.
    int alive() const { return token.getCount() - 1; }

    SharedPtr<Callback> token{new Callback()};
};

// Replacing "a" leaves the count at 2, as the old one goes at once. Replacing the playing "b"
// gives 3, since the old one must live while it is current, and playing "a" releases it, back to
// 2.
TEST_F(OwnershipTest, ReplacingAnEntryDeletesTheOldAnimationOnceItIsNotInUse)
{
    {
        AnimationManager manager;
        manager.addAnimation(make("a"));
        manager.addAnimation(make("b"));
        EXPECT_EQ(2, alive());
        manager.addAnimation(make("a"));
        EXPECT_EQ(2, alive()) << "the replaced one is not current: deleted";
        manager.playAnimation("b", APM_LOOP, -1);
        manager.addAnimation(make("b"));
        EXPECT_EQ(3, alive()) << "still current";
        manager.update(0.1f);
        EXPECT_EQ(3, alive());
        manager.playAnimation("a", APM_LOOP, -1);
        EXPECT_EQ(2, alive());
    }
    EXPECT_EQ(0, alive());
}

TEST_F(OwnershipTest, DestructorDeletesAFadingCopy)
{
    {
        AnimationManager manager;
        manager.addAnimation(make("a"));
        manager.playAnimation("a", APM_LOOP, -1);
        manager.crossFade("a", 1.0f, APM_LOOP, -1);
        EXPECT_TRUE(manager.mCurrentIsCopy);
        // The copy takes over the listener of the original and so is counted as well.
        EXPECT_EQ(2, alive());
        // Half of the fade of 1.0 is done, so the manager is destroyed while both original and
        // copy are in use. The copy is not in the map and has to be deleted separately.
        manager.update(0.5f);
    }
    EXPECT_EQ(0, alive());
}

// ---- Cue tracks that play on their own manager ----

TEST(AnimationCueOnItsManager, CueInACopyThatReplacesTheCopyLeavesNoUpdateOnADeletedAnimation)
{
    AnimationManager manager;
    float value = 0.0f;
    Animation* a = manager.createAnimation("a");
    Animation* b = manager.createAnimation("b");
    a->mLength = 5.0f;
    drive(b, constant(7.0f, 5.0f), &value);
    // The cue plays on the manager that is updating it, so firing changes the current animation in
    // the middle of update.
    AnimationCueAnimationTrack* cue = new AnimationCueAnimationTrack(&manager);
    cue->addEvent(0.1f, "b", APM_LOOP, -1);
    a->addAnimationCueTrack(cue);
    // A second cue track and a numeric track after the cue still run on the copy.
    float after = 0.0f;
    drive(a, constant(3.0f, 5.0f), &after);
    manager.playAnimation("a", APM_LOOP, -1);
    manager.crossFade("a", 1.0f, APM_LOOP, -1);
    ASSERT_TRUE(manager.mCurrentIsCopy);
    EventLog log;
    manager.registerEventCallback(&log, log.callback());

    // The outgoing original fires its cue first: "b" is played, which drops
    // the copy while nothing of it is running; the frame then ends.
    manager.update(0.2f);
    EXPECT_EQ(b, manager.mCurrentAnimation);
    EXPECT_FALSE(manager.mCurrentIsCopy);
    EXPECT_EQ(nullptr, manager.mPreviousAnimation);
    // The value comes from playAnimation, which applies the tracks at the start time.
    EXPECT_FLOAT_EQ(7.0f, value);

    // Now the cue fires inside the copy itself, which is being updated.
    manager.playAnimation("a", APM_LOOP, -1);
    // Keeps the original from firing first, as it did above. The copy still fires, because the
    // cross-fade gives it a rewound cursor instead of this one.
    a->mAnimationCueTracks[0]->mCursor = 0; // the original's cue is spent
    manager.crossFade("a", 1.0f, APM_LOOP, -1);
    ASSERT_TRUE(manager.mCurrentIsCopy);
    // Kept as an address to compare with, not to be dereferenced after the update.
    Animation* copy = manager.mCurrentAnimation;
    log.events.clear();
    manager.update(0.2f);
    EXPECT_EQ(b, manager.mCurrentAnimation);
    EXPECT_FALSE(manager.mCurrentIsCopy);
    EXPECT_NE(copy, manager.mCurrentAnimation);
    EXPECT_EQ((std::vector<EventLog::Event>{{b, -1, AET_PLAY}}), log.events);
    // A further frame would run into the dropped copy if the manager still held a pointer to it.
    manager.update(0.2f);
    EXPECT_EQ(b, manager.mCurrentAnimation);
}

// Cue and marker both lie at 0.05 and are passed in the same frame. The cue makes "b" current
// before the marker is reported, so the manager has to report with the animation it was updating
// and not with the current one.
TEST(AnimationCueOnItsManager, CueReportsTheUpdatedAnimationsFlags)
{
    AnimationManager manager;
    Animation* a = manager.createAnimation("a");
    manager.createAnimation("b")->mLength = 5.0f;
    a->mLength = 1.0f;
    a->addMarker(0.05f, 9);
    AnimationCueAnimationTrack* cue = new AnimationCueAnimationTrack(&manager);
    cue->addEvent(0.05f, "b", APM_ONCE, 0);
    a->addAnimationCueTrack(cue);
    manager.playAnimation("a", APM_ONCE, 0);
    EventLog log;
    // Registered after the play of "a", so the first event in the log is the play of "b" by the
    // cue.
    manager.registerEventCallback(&log, log.callback());
    manager.update(0.1f);
    ASSERT_EQ(2u, log.events.size());
    EXPECT_EQ(AET_PLAY, log.events[0].type);
    EXPECT_EQ((EventLog::Event{a, 9, AET_MARKER}), log.events[1]) << "the marker belongs to the animation that passed it";
}
