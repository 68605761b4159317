/*
 * Drives SkeletonActor through XML descriptions loaded beside a small skeleton and checks what
 * comes out: the armature animation its manager runs, the props shown, the sounds played and the
 * emitters switched on. Most tests load a description, call init where the scene or screen space
 * matters, then play an animation and step time with update. The manager reports events such as
 * began, marker, looped and finished back to the actor, and those events run the actions written
 * in the description. Random picks are checked by seeding std::rand or by bounds over many trials.
 */
#include "ActorFixtures.h"

#include "engine/animation/Bone.h"
#include "engine/animation/SkeletonActorCueAnimationTrack.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ParticleEmitter.h"
#include "support/ChannelTableScope.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Tavrin::APM_LOOP;
using Tavrin::APM_ONCE;
using Tavrin::SkeletonActor;
using Tavrin::Vector2;

namespace {

SkeletonActor::AnimationSoundState const SOUNDS_ON = SkeletonActor::ASS_SOUNDS_ON;

class SkeletonActorTest : public ActorTests::ActorTest {
protected:
    // Starts at offset 0 with the cross-fade argument false, so tests that need an offset or a
    // fade call playAnimation themselves.
    void play(std::string const& name, SkeletonActor::AnimationSoundState state = SOUNDS_ON,
              Tavrin::AnimationPlaybackMode mode = APM_ONCE, int loops = 0)
    {
        actor->playAnimation(name, state, 0.0f, mode, loops, false);
    }
    // The name of the actor animation played last; empty for none.
    std::string current() const
    {
        // mCurrentAnimation is an index into mAnimationNames and is -1 until something has played.
        // The sign is tested first, so a negative index is never cast to size_t.
        if (actor->mCurrentAnimation < 0 || size_t(actor->mCurrentAnimation) >= actor->mAnimationNames.size())
            return std::string();
        return actor->mAnimationNames[size_t(actor->mCurrentAnimation)];
    }
    // Runs an animation of length 1 past its end.
    void finish()
    {
        // Two steps of 0.6 add up to 1.2: the first stops short of the end at 1 and the second
        // crosses it. This counts only for an animation started at offset 0.
        actor->update(0.6f);
        actor->update(0.6f);
    }
    // at throws for a prop the description did not define, so a misspelt name fails the test
    // instead of adding an empty entry.
    Tavrin::Sprite& propSprite(std::string const& name) { return *actor->mProps.at(name)->sprite; }
    // Being in mShownProps is separate from the sprite's mVisible: a scene prop can stay in this
    // set while an action makes its sprite invisible.
    bool shown(std::string const& name) const { return actor->mShownProps.count(name) == 1; }
    void giveAnimation(std::string const& prop, std::string const& animation)
    {
        // The sprite exists only after the description has loaded, so call this after load and
        // before the init or play that starts the animation by name.
        propSprite(prop).addAnimation(TestSupport::framedAnimation(animation, 4, 10.0f, Tavrin::SpriteAnimation::PM_ONCE));
    }
};

// Scene bits follow the order of the list: day is 1 and night is 2, so a scene mask of 4 matches
// neither. In the group pair, sunny is allowed only by day and moony only at night; lonely holds
// moony alone. The animation start is in no group, which makes it a neutral starting point.
std::string const SCENES_AND_GROUPS =
    "<Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes>"
    "<Groups><Group name=\"none\"/><Group name=\"pair\"/><Group name=\"lonely\"/></Groups>"
    "<Animations>"
    "<Animation name=\"start\" armatureName=\"idle_arm\"/>"
    "<Animation name=\"sunny\" armatureName=\"wave_arm\"><Scenes><Scene name=\"day\"/></Scenes>"
    "  <Groups><Group name=\"pair\"/></Groups></Animation>"
    "<Animation name=\"moony\" armatureName=\"jump_arm\"><Scenes><Scene name=\"night\"/></Scenes>"
    "  <Groups><Group name=\"pair\"/><Group name=\"lonely\"/></Groups></Animation>"
    "</Animations>";

} // namespace

TEST_F(SkeletonActorTest, LoadingBuildsTheSkeletonAtTheActorsPlaceAndListensToItsManager)
{
    writeSkeleton();
    writeDescription(SCENES_AND_GROUPS);
    actor.reset(new SkeletonActor());
    // Position and angle are set while there is no skeleton yet, so the actor has to keep them and
    // hand them over once the skeleton is built.
    actor->setPosition(Vector2(7, 8));
    actor->setAngle(0.5f);
    actor->loadSkeletonWithAnimationDescriptions("HERO", ActorTests::SKELETON, ActorTests::DESCRIPTION);
    ASSERT_NE(nullptr, actor->mSkeleton);
    EXPECT_TRUE(actor->mLoaded);
    // Loading alone does not count as init; the flag stays false until init is called.
    EXPECT_FALSE(actor->mInitApplied);
    EXPECT_STREQ("HERO", actor->mSkeleton->getName());
    EXPECT_EQ(Vector2(7, 8), actor->mSkeleton->mLocalPosition);
    EXPECT_FLOAT_EQ(0.5f, actor->mSkeleton->mLocalAngle);
    // The manager's callbacks are keyed by the actor's address, and this entry is how animation
    // events get back to the actor.
    EXPECT_EQ(1u, manager().mEventCallbacks.count(actor.get()));
    // The order of the description must be kept: mCurrentAnimation indexes this list, and an
    // unknown name falls back to its first entry.
    EXPECT_EQ((std::vector<std::string>{"start", "sunny", "moony"}), actor->mAnimationNames);
}

TEST_F(SkeletonActorTest, AnInitBeforeTheDescriptionIsAppliedOnceItHasLoaded)
{
    // Runs both forms of init. The name night and the mask 2 must end in the same mSceneSelection
    // of 2, because night is the second scene listed.
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by scene name" : "by scene mask");
        writeSkeleton();
        writeDescription("<Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes>"
                         "<Props><Prop name=\"moon\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"night\"/>"
                         "<Prop name=\"sun\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"day\"/></Props>");
        // Keeps the load from completing inside the call, so that init below meets an actor whose
        // mLoaded is still false. Releasing the handler lets the load finish.
        AnimationTests::HoldingHandler holding;
        files->addFileHandler(10, &holding);
        actor.reset(new SkeletonActor());
        actor->loadSkeletonWithAnimationDescriptions("HERO", ActorTests::SKELETON, ActorTests::DESCRIPTION);
        ASSERT_FALSE(actor->mLoaded);
        if (byName)
            actor->init(Vector2(5, 6), "night", Vector2(2, 2), false);
        else
            actor->init(Vector2(5, 6), 2u, Vector2(2, 2), false);
        // The arguments are stored and marked pending; nothing is applied until the description is
        // there.
        EXPECT_TRUE(actor->mInitPending);
        EXPECT_FALSE(actor->mInitApplied);

        holding.release();
        // The handler is a local of this loop pass and files was given its address, so it has to
        // be taken out before the pass ends.
        files->removeFileHandler(&holding);
        ASSERT_TRUE(actor->mLoaded);
        ASSERT_NE(nullptr, actor->mSkeleton);
        EXPECT_FALSE(actor->mInitPending);
        EXPECT_TRUE(actor->mInitApplied);
        EXPECT_EQ(Vector2(5, 6), actor->mSkeleton->mLocalPosition);
        EXPECT_EQ(Vector2(2, 2), actor->mSkeleton->mLocalScale);
        EXPECT_EQ(2u, actor->mSceneSelection);
        EXPECT_TRUE(shown("moon"));
        EXPECT_FALSE(shown("sun"));
    }
}

TEST_F(SkeletonActorTest, InitShowsTheScenePropsOfTheSceneAndPlacesTheSkeleton)
{
    load("<Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes>"
         "<Props>"
         "<Prop name=\"sun\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"day\" startAnimation=\"glow\"/>"
         "<Prop name=\"moon\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"night\"/>"
         "<Prop name=\"comet\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"dawn\"/>"
         "<Prop name=\"hat\" sprite=\"/p.sprite\"/>"
         "</Props>");
    // Comes before init, because init is what plays the prop's startAnimation and it needs an
    // animation of that name on the sprite.
    giveAnimation("sun", "glow");
    actor->init(Vector2(1, 2), "day", Vector2(2, 3), true);
    EXPECT_TRUE(shown("sun"));
    EXPECT_FALSE(shown("moon"));
    ASSERT_FALSE(propSprite("sun").mCurrentAnimation.isNull());
    EXPECT_EQ("glow", propSprite("sun").mCurrentAnimation->mName);
    EXPECT_TRUE(propSprite("sun").mCurrentAnimation->mPlaying) << "its start animation plays";
    // Screen space is set on every prop, shown or not, so a prop that an action shows later is
    // already in the right space.
    for (char const* name : {"sun", "moon", "comet", "hat"})
        EXPECT_TRUE(propSprite(name).mScreenSpace) << name;
    EXPECT_TRUE(actor->mInitApplied);
    EXPECT_EQ(Vector2(1, 2), actor->mSkeleton->mLocalPosition);
    EXPECT_EQ(Vector2(2, -3), actor->mSkeleton->mLocalScale) << "screen space points y down";
    EXPECT_TRUE(actor->mSkeleton->mScreenSpace);

    // An unknown scene name selects all scenes instead of failing. The call also shows that init
    // can be repeated: the new scene choice and screen space setting replace the earlier ones.
    actor->init(Vector2(1, 2), "nowhere", Vector2(1, 1), false);
    EXPECT_EQ(SkeletonActor::ALL_SCENES, actor->mSceneSelection);
    EXPECT_TRUE(shown("sun"));
    EXPECT_TRUE(shown("moon"));
    EXPECT_FALSE(shown("comet")) << "it names no defined scene";
    EXPECT_FALSE(shown("hat")) << "not a scene prop";
    EXPECT_FALSE(propSprite("hat").mScreenSpace);
}

TEST_F(SkeletonActorTest, PlayingByNameStartsTheArmatureAnimationThroughTheManager)
{
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"/>"
         "<Animation name=\"b\" armatureName=\"wave_arm\"/>"
         "<Animation name=\"stiff\" armatureName=\"jump_arm\" canCrossFade=\"0\"/></Animations>");
    // Each argument has a value unlike the defaults, so one that gets lost on the way to the
    // manager shows up in the checks below.
    actor->playAnimation("b", SkeletonActor::ASS_SOUNDS_FIRST_RUN, 0.25f, APM_LOOP, 3, false);
    EXPECT_EQ("b", current());
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_FIRST_RUN, actor->mSoundState);
    EXPECT_EQ("wave_arm", playing());
    EXPECT_FLOAT_EQ(0.25f, manager().mCurrentAnimation->mTime);
    EXPECT_EQ(APM_LOOP, manager().mCurrentAnimation->mPlaybackMode);
    EXPECT_EQ(3, manager().mCurrentAnimation->mLoopsRemaining);

    // The last argument asks for a cross-fade, which keeps wave_arm in the manager as the previous
    // animation while idle_arm comes in.
    actor->playAnimation("a", 0.0f, APM_ONCE, 0, true);
    EXPECT_EQ("idle_arm", playing());
    EXPECT_EQ("wave_arm", manager().mPreviousAnimation->mName) << "cross-faded out";
    EXPECT_FLOAT_EQ(SkeletonActor::CROSS_FADE_TIME, manager().mFadeDuration);
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_FIRST_RUN, actor->mSoundState) << "the form without a state keeps it";

    // A cross-fade is requested here too, but canCrossFade="0" in the description overrides the
    // caller, so the manager keeps no previous animation.
    actor->playAnimation("stiff", 0.0f, APM_ONCE, 0, true);
    EXPECT_EQ("jump_arm", playing());
    EXPECT_EQ(nullptr, manager().mPreviousAnimation) << "this one refuses a cross-fade";
}

TEST_F(SkeletonActorTest, AnUnknownNameStandsForTheFirstAnimationFromThenOn)
{
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"/>"
         "<Animation name=\"b\" armatureName=\"wave_arm\"/></Animations>");
    play("b");
    // Playing an unknown name plays the first listed animation and remembers the name as standing
    // for it. That is why whoops resolves to idle_arm below, while never, which was only asked
    // about and not played, gives "ERR".
    play("whoops");
    EXPECT_EQ("a", current());
    EXPECT_EQ("idle_arm", playing());
    EXPECT_EQ("idle_arm", actor->getArmatureAnimationForActorAnimation("whoops"));
    EXPECT_EQ("ERR", actor->getArmatureAnimationForActorAnimation("never"));
    EXPECT_EQ("wave_arm", actor->getArmatureAnimationForActorAnimation("b"));
}

TEST_F(SkeletonActorTest, AnAnimationCanPlayOnlyWhenListedAndItsArmatureAnimationIsInTheSkeleton)
{
    // Both entries are listed, but only idle_arm is in the skeleton, so the two halves of the
    // condition can fail separately.
    std::string const listed = "<Animations><Animation name=\"a\" armatureName=\"idle_arm\"/>"
                               "<Animation name=\"lost\" armatureName=\"gone_arm\"/></Animations>";
    load(listed);
    EXPECT_TRUE(actor->canPlayAnimation("a"));
    EXPECT_FALSE(actor->canPlayAnimation("lost")) << "the skeleton's animation file lacks it";
    EXPECT_FALSE(actor->canPlayAnimation("never")) << "the description does not list it";

    // The skeleton's animation file is garbage: the listed names stay, nothing moves.
    write("/Animations/hero-anims.xml", "\x01not xml<<");
    // A new actor is needed because the one made by load already has its animations from the
    // readable file.
    actor.reset(new SkeletonActor());
    actor->loadSkeletonWithAnimationDescriptions("HERO", ActorTests::SKELETON, ActorTests::DESCRIPTION);
    EXPECT_TRUE(actor->hasAnimation("a"));
    EXPECT_FALSE(actor->canPlayAnimation("a"));

    // No skeleton at all.
    actor.reset(new SkeletonActor());
    actor->loadSkeletonWithAnimationDescriptions("HERO", "/Skeletons/missing.skeleton", ActorTests::DESCRIPTION);
    // mLoaded turns true when the description is in, even though the skeleton is missing, so code
    // that needs the skeleton has to test mSkeleton itself.
    ASSERT_TRUE(actor->mLoaded);
    EXPECT_TRUE(actor->hasAnimation("a"));
    EXPECT_FALSE(actor->canPlayAnimation("a"));
}

TEST_F(SkeletonActorTest, AGroupPicksOnlyMembersAllowedInTheScene)
{
    load(SCENES_AND_GROUPS);
    actor->init(Vector2(), "night", Vector2(1, 1), false);
    // Either member of pair may be drawn first, so a single seed could hit moony by luck. Over
    // forty seeds, a pick that ignored the scene would almost surely land on sunny at least once.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        // Puts current back to start, so that a moony left over from the previous seed cannot make
        // the check pass.
        play("start");
        actor->playAnimationFromGroup("pair", SOUNDS_ON, APM_ONCE, 0, false);
        EXPECT_EQ("moony", current()) << "seed " << seed;
    }
}

TEST_F(SkeletonActorTest, AGroupWithNoMemberInTheSceneReplaysTheCurrentAnimationAfterElevenDraws)
{
    load(SCENES_AND_GROUPS);
    // Mask 4 matches neither day (1) nor night (2), so both members of pair are turned down at
    // each draw.
    actor->init(Vector2(), 4u, Vector2(1, 1), false);
    play("start");
    // Moves the time off 0; without this step a replay could not be told from an animation that
    // was simply left running.
    actor->update(0.3f);
    ASSERT_NEAR(0.3f, manager().mCurrentAnimation->mTime, 1e-5f);

    // The draws a pick of eleven members of a list of two makes, then the next value.
    std::srand(5);
    int pick = std::rand() % 2;
    for (int examined = 1; examined < SkeletonActor::MAX_GROUP_DRAWS; ++examined) {
        int next = pick;
        while (next == pick)
            next = std::rand() % 2;
        pick = next;
    }
    // The value that follows the picks serves as a fingerprint of how far the random sequence has
    // advanced.
    int const afterPick = std::rand();

    // The same seed restarts the same sequence, so the actor's picks use up the same values as the
    // imitation, provided it examines equally many members.
    std::srand(5);
    actor->playAnimationFromGroup("pair", SOUNDS_ON, APM_ONCE, 0, false);
    EXPECT_EQ(afterPick, std::rand()) << "exactly eleven members examined";
    EXPECT_EQ("start", current());
    EXPECT_FLOAT_EQ(0.0f, manager().mCurrentAnimation->mTime) << "replayed from the start";
}

TEST_F(SkeletonActorTest, ASingleMemberOutsideTheSceneReplaysTheCurrentAnimationAtOnce)
{
    load(SCENES_AND_GROUPS);
    // The only member of lonely is moony, which is a night animation, so by day the one candidate
    // is turned down.
    actor->init(Vector2(), "day", Vector2(1, 1), false);
    play("sunny");
    actor->update(0.3f);
    std::srand(9);
    // Discards the value that the single draw will use; the next value is the one that must come
    // after the call. A list of one has no other member to redraw, so the actor gives up after the
    // first instead of using up its draws.
    std::rand();
    int const second = std::rand();
    std::srand(9);
    actor->playAnimationFromGroup("lonely", SOUNDS_ON, APM_ONCE, 0, false);
    EXPECT_EQ(second, std::rand()) << "one draw only";
    EXPECT_EQ("sunny", current());
    EXPECT_FLOAT_EQ(0.0f, manager().mCurrentAnimation->mTime);
}

TEST_F(SkeletonActorTest, GroupsWithoutMembersOrCurrentAnimationPlayNothing)
{
    load(SCENES_AND_GROUPS);
    // No animation was played before this, so when both members are turned down there is nothing
    // to fall back on, and the current index stays at -1.
    actor->init(Vector2(), 4u, Vector2(1, 1), false);
    actor->playAnimationFromGroup("pair", SOUNDS_ON, APM_ONCE, 0, false);
    EXPECT_EQ(-1, actor->mCurrentAnimation) << "nothing current to replay";
    EXPECT_EQ("", playing());

    // Playing an unknown group enters it in mGroupBits with bits 0. Since no animation can have a
    // bit in common with it, nothing plays.
    actor->playAnimationFromGroup("mystery", APM_ONCE, 0, false);
    EXPECT_EQ(0, actor->mGroupBits.at("mystery")) << "entered with bits 0";
    EXPECT_EQ("", playing());
}

TEST_F(SkeletonActorTest, GroupMembershipOfTheCurrentAnimation)
{
    load(SCENES_AND_GROUPS);
    EXPECT_FALSE(actor->isCurrentAnimationMemberOfGroup("pair")) << "nothing current";
    play("moony");
    EXPECT_TRUE(actor->isCurrentAnimationMemberOfGroup("pair"));
    EXPECT_TRUE(actor->isCurrentAnimationMemberOfGroup("lonely"));
    EXPECT_FALSE(actor->isCurrentAnimationMemberOfGroup("none"));
    // Unlike playing a group, the membership question must leave mGroupBits alone; the count below
    // checks that.
    EXPECT_FALSE(actor->isCurrentAnimationMemberOfGroup("unheard"));
    EXPECT_EQ(0u, actor->mGroupBits.count("unheard")) << "asking enters nothing";
    EXPECT_TRUE(actor->isAnimationMemberOfGroup("pair", "sunny"));
    EXPECT_FALSE(actor->isAnimationMemberOfGroup("lonely", "sunny"));
    EXPECT_FALSE(actor->isAnimationMemberOfGroup("pair", "unheard"));
}

TEST_F(SkeletonActorTest, SoundActionsReachTheSoundManager)
{
    // Sounds are told apart by size, so the file is 70 bytes long to differ from the 40, 50 and 60
    // registered below.
    write("/Audio/line.raw", std::string(70, '\0'));
    load("<Animations><Animation name=\"talk\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
         "<SoundAction sound=\"5\"/><SoundAction sound=\"6\" soundSpecific=\"1\"/>"
         "<SoundAction soundFile=\"/Audio/line.raw\" isVO=\"1\"/><SoundAction/>"
         "</Event></Events></Animation></Animations>");
    addSound(5, 40);
    // Sound 6 gets two entries. soundSpecific="1" counts from 0 and so names the second, which is
    // why 60 is expected and not 50.
    addSound(6, 50);
    addSound(6, 60);
    play("talk");
    // The sizes appear in the order of the actions: 40 for sound 5, 60 for sound 6, 70 for the
    // file. The last action names no sound and adds nothing.
    EXPECT_EQ((std::vector<uint32_t>{40, 60, 70}), playedSizes());
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Only the action that names a file leaves an entry here, and its isVO attribute sets the
    // voice flag.
    ASSERT_EQ(1u, sounds->getSoundFiles().size());
    EXPECT_TRUE(sounds->getSoundFiles().back().isVoice);
}

TEST_F(SkeletonActorTest, TheSoundStateDecidesWhetherSoundActionsRun)
{
    struct Row {
        SkeletonActor::AnimationSoundState state;
        size_t plays;
    };
    // The began event of a fresh play belongs to the first run, so the first-run state sounds here
    // just like sounds on.
    std::vector<Row> const rows = {{SkeletonActor::ASS_SOUNDS_ON, 1}, {SkeletonActor::ASS_SOUNDS_OFF, 0},
                                   {SkeletonActor::ASS_SOUNDS_FIRST_RUN, 1}};
    for (Row const& row : rows) {
        load("<Animations><Animation name=\"talk\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
             "<SoundAction sound=\"5\"/></Event></Events></Animation></Animations>");
        addSound(5, 40);
        // The recorded calls outlast a row. If they were kept, the sounds-off row would count the
        // sound of the row before it.
        media.mCalls.clear();
        play("talk", row.state);
        EXPECT_EQ(row.plays, playedSizes().size()) << "state " << row.state;
        TestSupport::ChannelTableScope::reset();
    }
}

TEST_F(SkeletonActorTest, FirstRunSoundsOfAMarkerStopAfterTheFirstLoop)
{
    struct Row {
        SkeletonActor::AnimationSoundState state;
        size_t playsAfterLoop;
    };
    // Both states sound the marker in the first run and part only after the loop, where first-run
    // stays at 1 and sounds-on goes to 2.
    for (Row const& row : {Row{SkeletonActor::ASS_SOUNDS_FIRST_RUN, 1}, Row{SkeletonActor::ASS_SOUNDS_ON, 2}}) {
        load("<Animations><Animation name=\"sway\" armatureName=\"long_arm\"><Events>"
             "<Event type=\"marker\" time=\"0.5\"><SoundAction sound=\"5\"/></Event>"
             "</Events></Animation></Animations>");
        addSound(5, 40);
        play("sway", row.state, APM_LOOP, -1);
        // The running total is 0.3, still short of the marker at 0.5. The next step makes it 0.6
        // and passes the marker, and the step of 1.5 crosses the end and loops. The last step of
        // 0.5 passes the marker again in the second run.
        actor->update(0.3f);
        EXPECT_EQ(0u, playedSizes().size());
        actor->update(0.3f);
        EXPECT_EQ(1u, playedSizes().size()) << "the marker sounds in the first run";
        actor->update(1.5f);
        EXPECT_EQ(Tavrin::AET_LOOPED, actor->mLastEvent);
        actor->update(0.5f);
        EXPECT_EQ(row.playsAfterLoop, playedSizes().size()) << "state " << row.state;
        media.mCalls.clear();
        TestSupport::ChannelTableScope::reset();
    }
}

TEST_F(SkeletonActorTest, PropActionsShowChangeAndAnimateProps)
{
    // The hat starts hidden, on relative layer 1 and outside any scene, so the action has
    // something to change in each respect. The sign is a scene prop that init shows, and ghost is
    // not defined at all.
    load("<Scenes><Scene name=\"day\"/></Scenes>"
         "<Animations><Animation name=\"wear\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
         "<PropAction propName=\"hat\" visible=\"1\" relativeLayer=\"4\" animationName=\"spin\" playbackMode=\"loop\" numLoops=\"2\"/>"
         "<PropAction propName=\"sign\" visible=\"0\"/>"
         "<PropAction propName=\"ghost\" visible=\"0\"/>"
         "</Event></Events></Animation>"
         "<Animation name=\"other\" armatureName=\"wave_arm\"/></Animations>"
         "<Props><Prop name=\"hat\" sprite=\"/p.sprite\" visible=\"0\" relativeLayer=\"1\"/>"
         "<Prop name=\"sign\" sprite=\"/p.sprite\" type=\"scene\" scenes=\"day\"/></Props>");
    giveAnimation("hat", "rest");
    giveAnimation("hat", "spin");
    // Gives the action a running animation to stop; otherwise the check on rest would hold without
    // any work being done.
    propSprite("hat").playAnimation("rest");
    actor->init(Vector2(), "day", Vector2(1, 1), false);
    ASSERT_TRUE(shown("sign"));
    ASSERT_FALSE(shown("hat"));
    // Held separately because mCurrentAnimation moves on to spin, and the test still needs to see
    // that rest was stopped.
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> rest = propSprite("hat").getAnimation("rest");

    play("wear");
    EXPECT_TRUE(shown("hat")) << "a prop action shows a non-scene prop";
    EXPECT_FALSE(rest->mPlaying) << "its running animation was stopped";
    EXPECT_TRUE(propSprite("hat").mVisible);
    EXPECT_EQ(4, actor->mProps.at("hat")->relativeLayer);
    ASSERT_FALSE(propSprite("hat").mCurrentAnimation.isNull());
    EXPECT_EQ("spin", propSprite("hat").mCurrentAnimation->mName);
    EXPECT_TRUE(propSprite("hat").mCurrentAnimation->mPlaying);
    EXPECT_EQ(Tavrin::SpriteAnimation::PM_LOOP, propSprite("hat").mCurrentAnimation->mPlaybackMode);
    EXPECT_EQ(2, propSprite("hat").mCurrentAnimation->mLoopsLeft);
    // visible="0" on a scene prop only makes its sprite invisible; the prop stays in the shown
    // set.
    EXPECT_TRUE(shown("sign"));
    EXPECT_FALSE(propSprite("sign").mVisible);
    EXPECT_EQ(2u, actor->mShownProps.size()) << "the unknown prop name did nothing";

    // Playing the next animation clears away what the actions of the last one showed, whereas
    // scene props depend on init alone.
    play("other");
    EXPECT_FALSE(shown("hat")) << "the next animation hides props shown by actions";
    EXPECT_TRUE(shown("sign")) << "scene props stay";
}

TEST_F(SkeletonActorTest, DrawingPutsShownPropsAboveTheSkeletonsLayer)
{
    load("<Props><Prop name=\"sign\" sprite=\"/p.sprite\" type=\"scene\" relativeLayer=\"3\"/>"
         "<Prop name=\"hat\" sprite=\"/p.sprite\" relativeLayer=\"5\"/></Props>");
    actor->init(Vector2(), SkeletonActor::ALL_SCENES, Vector2(1, 1), false);
    // The description names no scene for the sign, so its bit is set by hand. Init has to run
    // again because that is where shown scene props are chosen from their masks.
    actor->mProps.at("sign")->sceneMask = 1;
    actor->init(Vector2(), SkeletonActor::ALL_SCENES, Vector2(1, 1), false);
    actor->mSkeleton->setLayer(10);
    // Gives the hat a known layer, so that an unchanged 0 proves it was skipped; laid out, it
    // would be at 10 + 5 = 15.
    propSprite("hat").setLayer(0);
    Tavrin::SpriteBatch batch;
    actor->draw(&batch, false);
    EXPECT_EQ(0, propSprite("sign").mLayer) << "without props nothing is laid out";
    actor->draw(&batch, true);
    // The skeleton's layer 10 plus the sign's relative layer 3.
    EXPECT_EQ(13, propSprite("sign").mLayer);
    EXPECT_EQ(0, propSprite("hat").mLayer) << "not shown";
    // A null batch and a direct drawProps call only have to return; nothing is checked after them.
    actor->draw(nullptr, true);
    actor->drawProps(&batch);
}

TEST_F(SkeletonActorTest, UpdateStepsTheVisiblePropsAndTheEmitters)
{
    write("/Emitters/puff.emitter", "<Emitter maxParticles=\"5\"><Particles><ParticlesPerSecond min=\"10\"/>"
                                    "<LifeTime min=\"9\"/></Particles></Emitter>");
    // The two props differ only in visible, so the difference in animation time below comes from
    // that alone.
    load("<Animations><Animation name=\"puff\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
         "<EmitterAction emitterIndex=\"0\" active=\"1\"/></Event></Events></Animation></Animations>"
         "<Props><Prop name=\"shown\" sprite=\"/p.sprite\"/><Prop name=\"hidden\" sprite=\"/p.sprite\" visible=\"0\"/></Props>"
         "<Emitters><Emitter path=\"/Emitters/puff.emitter\"/></Emitters>");
    giveAnimation("shown", "run");
    giveAnimation("hidden", "run");
    propSprite("shown").playAnimation("run");
    propSprite("hidden").playAnimation("run");
    play("puff");
    actor->update(0.25f);
    EXPECT_FLOAT_EQ(0.25f, propSprite("shown").mCurrentAnimation->mTime);
    EXPECT_FLOAT_EQ(0.0f, propSprite("hidden").mCurrentAnimation->mTime);
    // Ten particles a second over 0.25 seconds make 2.5, of which 2 are whole. A lifetime of 9
    // keeps them alive through the step, and 2 is below the maximum of 5.
    EXPECT_EQ(2, actor->mEmitters[0]->getParticleSet().getLiveCount());
    EXPECT_NEAR(0.25f, manager().mCurrentAnimation->mTime, 1e-5f);
}

TEST_F(SkeletonActorTest, EmitterActionsSwitchEmittersAndIgnoreIndicesOutsideTheList)
{
    write("/Emitters/a.emitter", "<Emitter><Particles number=\"3\"/><Gravity force=\"0 -1\"/></Emitter>");
    write("/Emitters/b.emitter", "<Emitter><Particles number=\"9\"/></Emitter>");
    // Emitter 0 is given a count, emitter 1 is not, and the indices 7 and -3 lie outside the list
    // of two on either side. The finished action leaves out active, which counts as switching off.
    load("<Animations><Animation name=\"burst\" armatureName=\"idle_arm\"><Events>"
         "<Event type=\"began\"><EmitterAction emitterIndex=\"0\" active=\"1\" numParticles=\"5\"/>"
         "<EmitterAction emitterIndex=\"1\" active=\"1\"/><EmitterAction emitterIndex=\"7\" active=\"1\"/>"
         "<EmitterAction emitterIndex=\"-3\" active=\"1\"/></Event>"
         "<Event type=\"finished\"><EmitterAction emitterIndex=\"0\" numParticles=\"-1\"/></Event>"
         "</Events></Animation><Animation name=\"calm\" armatureName=\"wave_arm\"/></Animations>"
         "<Emitters><Emitter path=\"/Emitters/a.emitter\"/><Emitter path=\"/Emitters/b.emitter\"/></Emitters>");
    Tavrin::ParticleEmitter& a = *actor->mEmitters[0];
    Tavrin::ParticleEmitter& b = *actor->mEmitters[1];
    play("burst");
    EXPECT_TRUE(a.mActive);
    // The action's 5 replaces the 3 from the emitter file.
    EXPECT_EQ(5, a.mEmitCount);
    EXPECT_TRUE(b.mActive);
    EXPECT_EQ(9, b.mEmitCount) << "no numParticles: left as it was";
    EXPECT_FALSE(a.mScreenSpace);
    EXPECT_FLOAT_EQ(1.0f, a.mGravityScale);

    finish();
    EXPECT_FALSE(a.mActive);
    EXPECT_EQ(-1, a.mEmitCount);

    play("burst");
    play("calm");
    EXPECT_FALSE(a.mActive) << "a new animation switches every emitter off";
    EXPECT_FALSE(b.mActive);

    // Init alone does not have to reach the emitters; the checks come after the next play, whose
    // actions switch them on.
    actor->init(Vector2(), SkeletonActor::ALL_SCENES, Vector2(1, 1), true);
    play("burst");
    EXPECT_TRUE(a.mScreenSpace);
    EXPECT_FLOAT_EQ(-1.0f, a.mGravityScale) << "gravity turns with the y axis";
    // The sign must follow from the emitter's state and not be flipped at each activation, or this
    // second play would turn gravity back to 1.
    play("burst");
    EXPECT_FLOAT_EQ(-1.0f, a.mGravityScale) << "turned once only";
}

TEST_F(SkeletonActorTest, AnimationActionsPlayAnimationsFromInsideTheManagersEvents)
{
    // isSpecific="1" makes the action's name an animation; without it, as in call, the name is
    // taken as a group.
    load("<Groups><Group name=\"hops\"/></Groups><Animations>"
         "<Animation name=\"sway\" armatureName=\"long_arm\"><Events>"
         "<Event type=\"marker\" time=\"0.5\"><AnimationAction animation=\"jump\" isSpecific=\"1\" playOffset=\"0.25\""
         "  crossFade=\"0\" loops=\"2\"/></Event></Events></Animation>"
         "<Animation name=\"jump\" armatureName=\"jump_arm\"/>"
         "<Animation name=\"call\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
         "  <AnimationAction animation=\"hops\" crossFade=\"0\"/></Event></Events></Animation>"
         "<Animation name=\"hop\" armatureName=\"wave_arm\"><Groups><Group name=\"hops\"/></Groups></Animation>"
         "</Animations>");
    play("sway");
    // The step passes the marker at 0.5, so the play happens while the manager is in the middle of
    // its own update. The time afterwards is exactly 0.25, the play offset: the 0.1 left of the
    // step is not added to the new animation.
    actor->update(0.6f);
    EXPECT_EQ("jump", current());
    EXPECT_EQ("jump_arm", playing());
    EXPECT_FLOAT_EQ(0.25f, manager().mCurrentAnimation->mTime);
    EXPECT_EQ(APM_LOOP, manager().mCurrentAnimation->mPlaybackMode) << "loops other than 0 loop";
    EXPECT_EQ(2, manager().mCurrentAnimation->mLoopsRemaining);
    // One more step shows that the manager can carry on after its current animation was replaced
    // from inside an event.
    actor->update(0.1f);

    play("call");
    EXPECT_EQ("hop", current()) << "a group action picks from the group";
}

TEST_F(SkeletonActorTest, AnAnimationThatRestartsItselfOnItsOwnStartDoesNotRecurseForever)
{
    // The began event starts the same animation, which raises began again, so without a limit on
    // nesting the calls would not end.
    load("<Animations><Animation name=\"again\" armatureName=\"idle_arm\"><Events><Event type=\"began\">"
         "<AnimationAction animation=\"again\" isSpecific=\"1\" crossFade=\"0\"/></Event></Events></Animation>"
         "</Animations>");
    TestSupport::LogCapture log;
    play("again");
    // The limit is reported in the log, and the actor stays usable: again is still current and the
    // next update still runs.
    EXPECT_TRUE(log.contains("nest"));
    EXPECT_EQ("again", current());
    actor->update(0.1f);
    EXPECT_EQ("idle_arm", playing());
}

TEST_F(SkeletonActorTest, PlaysFromFinishedAndMarkerEventsOfOneUpdateLeaveTheManagerSound)
{
    load("<Animations>"
         "<Animation name=\"twice\" armatureName=\"idle_arm\"><Events>"
         "<Event type=\"marker\" time=\"0.9\"><AnimationAction animation=\"twice\" isSpecific=\"1\"/></Event>"
         "<Event type=\"finished\"><AnimationAction animation=\"twice\" isSpecific=\"1\" crossFade=\"1\"/></Event>"
         "</Events></Animation></Animations>");
    // The outgoing and the incoming side of the cross-fade are the same idle_arm, so the manager
    // must cope with one animation in both places.
    play("twice");
    // Finishes and passes the marker in one step: each event cross-fades the animation into itself.
    actor->update(1.2f);
    // Three more seconds in steps of 0.25 run through further markers and finishes, so the
    // self-fades repeat many times.
    for (int i = 0; i < 12; ++i)
        actor->update(0.25f);
    EXPECT_EQ("twice", current());
    EXPECT_EQ("idle_arm", playing());
    // The actor is destroyed with these plays still set up, which makes its teardown part of the
    // test.
    actor.reset();
}

TEST_F(SkeletonActorTest, AFinishedAnimationFollowsUpUnlessItsLastFinishedActionPlaysAnimation)
{
    struct Row {
        std::string why;
        std::string finishedActions;
        std::string expected;
    };
    // Only the last finished action decides. If it plays an animation, the follow-up from the
    // group is dropped; if a sound comes last, wave starts first and the follow-up then replaces
    // it with hop.
    std::vector<Row> const rows = {
        {"no actions", "", "hop"},
        {"only sounds", "<SoundAction sound=\"5\"/>", "hop"},
        {"ends with an animation action", "<SoundAction sound=\"5\"/><AnimationAction animation=\"wave\" isSpecific=\"1\" crossFade=\"0\"/>", "wave"},
        {"an animation action, then a sound", "<AnimationAction animation=\"wave\" isSpecific=\"1\" crossFade=\"0\"/><SoundAction sound=\"5\"/>", "hop"},
    };
    for (Row const& row : rows) {
        load("<Groups><Group name=\"rest\"><NextAnimationGroup name=\"moves\" loops=\"2\" crossFade=\"0\"/></Group>"
             "<Group name=\"moves\"/></Groups><Animations>"
             "<Animation name=\"nap\" armatureName=\"idle_arm\"><Groups><Group name=\"rest\"/></Groups>"
             "  <Events><Event type=\"finished\">" + row.finishedActions + "</Event></Events></Animation>"
             "<Animation name=\"hop\" armatureName=\"jump_arm\"><Groups><Group name=\"moves\"/></Groups></Animation>"
             "<Animation name=\"wave\" armatureName=\"wave_arm\"/>"
             "</Animations>");
        play("nap");
        finish();
        EXPECT_EQ(row.expected, current()) << row.why;
        if (row.expected == "hop") {
            // loops="2" on the NextAnimationGroup selects loop mode and is also the number of
            // loops remaining.
            EXPECT_EQ(APM_LOOP, manager().mCurrentAnimation->mPlaybackMode) << row.why;
            EXPECT_EQ(2, manager().mCurrentAnimation->mLoopsRemaining) << row.why;
        }
    }
}

TEST_F(SkeletonActorTest, FollowUpChoicesAreDrawnByWeight)
{
    load("<Groups><Group name=\"rest\"><NextAnimationGroup name=\"moves\" probability=\"3\"/>"
         "<NextAnimationGroup name=\"none\" probability=\"1\"/></Group><Group name=\"moves\"/></Groups>"
         "<Animations><Animation name=\"nap\" armatureName=\"idle_arm\"><Groups><Group name=\"rest\"/></Groups></Animation>"
         "<Animation name=\"hop\" armatureName=\"jump_arm\"><Groups><Group name=\"moves\"/></Groups></Animation>"
         "</Animations>");
    int hops = 0;
    int const trials = 400;
    for (int i = 0; i < trials; ++i) {
        // Starts each trial from nap, because a hop left from the last trial is not in the group
        // rest and so has no choice to draw.
        play("nap");
        finish();
        if (current() == "hop")
            ++hops;
        else
            EXPECT_EQ("nap", current()) << "none stands still";
    }
    // Weights 3 and 1 predict 300 hops in 400 trials. The standard deviation is the square root of
    // 400 * 0.75 * 0.25, about 8.7, so a margin of 45 is more than five of them and chance
    // failures are very rare.
    EXPECT_GT(hops, trials * 3 / 4 - 45);
    EXPECT_LT(hops, trials * 3 / 4 + 45);
}

TEST_F(SkeletonActorTest, EventsOfASharedArmatureAnimationRunTheActionsOfTheFirstListed)
{
    // The manager's events name the armature animation only. Both entries use idle_arm, so the
    // name leads to the first one, and sound 5 plays even though second is current.
    load("<Animations>"
         "<Animation name=\"first\" armatureName=\"idle_arm\"><Events><Event type=\"began\"><SoundAction sound=\"5\"/></Event></Events></Animation>"
         "<Animation name=\"second\" armatureName=\"idle_arm\"><Events><Event type=\"began\"><SoundAction sound=\"6\"/></Event></Events></Animation>"
         "</Animations>");
    addSound(5, 40);
    addSound(6, 60);
    play("second");
    EXPECT_EQ("second", current());
    EXPECT_EQ((std::vector<uint32_t>{40}), playedSizes());
}

TEST_F(SkeletonActorTest, EventsOfAnimationsTheActorDoesNotListAreIgnored)
{
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"/></Animations>");
    play("a");
    finish();
    ASSERT_EQ(Tavrin::AET_FINISHED, actor->mLastEvent);
    // Plays on the manager directly, past the actor. No listed animation uses long_arm, so its
    // began event must leave mLastEvent and the current animation as they were.
    manager().playAnimation("long_arm", 0.0f, APM_ONCE, 0);
    EXPECT_EQ(Tavrin::AET_FINISHED, actor->mLastEvent);
    EXPECT_EQ("a", current());
}

TEST_F(SkeletonActorTest, WithoutASkeletonTheActorStoresAndDoesNothingElse)
{
    writeDescription("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"><Events>"
                     "<Event type=\"marker\" time=\"0.5\"><SoundAction sound=\"5\"/></Event></Events></Animation></Animations>"
                     "<Props><Prop name=\"held\" sprite=\"/p.sprite\" type=\"skeleton\" bone=\"arm\"/></Props>"
                     "<Emitters><Emitter path=\"/e.emitter\" baseNode=\"arm\"/></Emitters>");
    actor.reset(new SkeletonActor());
    actor->loadSkeletonWithAnimationDescriptions("HERO", "/Skeletons/missing.skeleton", ActorTests::DESCRIPTION);
    EXPECT_EQ(nullptr, actor->mSkeleton);
    ASSERT_TRUE(actor->mLoaded);
    // Actions are kept per event type as the description is read, even for a marker that has no
    // skeleton animation to sit on.
    EXPECT_EQ(1u, actor->mAnimations.at("a").eventActions.at(Tavrin::AET_MARKER).size());
    // The bone arm cannot be looked up without a skeleton, so the prop and the emitter exist but
    // hang on nothing.
    EXPECT_EQ(nullptr, actor->mProps.at("held")->sprite->mParent);
    EXPECT_EQ(nullptr, actor->mEmitters.at(0)->mParent);

    actor->init(Vector2(3, 4), "any", Vector2(1, 1), false);
    // Init may be called, but there is no skeleton to place, so it does not count as applied.
    EXPECT_FALSE(actor->mInitApplied);
    play("a");
    EXPECT_EQ(-1, actor->mCurrentAnimation);
    actor->playAnimationFromGroup("none", APM_ONCE, 0, false);
    actor->setPosition(Vector2(9, 9));
    actor->setAngle(1.0f);
    actor->setColor(Tavrin::Color::White);
    // The setters still store their values in the actor, which is where a skeleton arriving later
    // would take them from.
    EXPECT_EQ(Vector2(9, 9), actor->mPosition);
    EXPECT_FLOAT_EQ(1.0f, actor->mAngle);
    actor->update(0.1f);
    Tavrin::SpriteBatch batch;
    actor->draw(&batch, true);
    EXPECT_EQ(1u, Tavrin::Skeleton::mCallbackMap.size()) << "the skeleton request waits for good";
    actor.reset();
    // The map is static and outlives the actor. An entry left in it would call into a destroyed
    // object if the skeleton arrived later.
    EXPECT_EQ(0u, Tavrin::Skeleton::mCallbackMap.size()) << "withdrawn with the actor";
}

TEST_F(SkeletonActorTest, PositionAngleAndColourReachTheSkeleton)
{
    load("");
    // Set after loading, so these values go straight through to the skeleton, unlike those set
    // before a load.
    actor->setPosition(Vector2(4, 5));
    actor->setAngle(0.25f);
    actor->setColor(Tavrin::Color(10, 20, 30, 40));
    EXPECT_EQ(Vector2(4, 5), actor->mSkeleton->mLocalPosition);
    EXPECT_FLOAT_EQ(0.25f, actor->mSkeleton->mLocalAngle);
    EXPECT_EQ(Tavrin::Color(10, 20, 30, 40), actor->mSkeleton->mColor);
}

TEST_F(SkeletonActorTest, DeletingAnActorInTheMiddleOfACrossFadeLeavesNothingBehind)
{
    write("/Emitters/a.emitter", "<Emitter/>");
    // The prop and the emitter name bones of the skeleton, so teardown has to deal with attached
    // objects as well as a half-done fade.
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"/><Animation name=\"b\" armatureName=\"wave_arm\"/>"
         "</Animations><Props><Prop name=\"held\" sprite=\"/p.sprite\" type=\"skeleton\" bone=\"arm\"/></Props>"
         "<Emitters><Emitter path=\"/Emitters/a.emitter\" baseNode=\"hand\"/></Emitters>");
    actor->init(Vector2(), SkeletonActor::ALL_SCENES, Vector2(1, 1), false);
    play("a");
    actor->playAnimation("b", 0.0f, APM_ONCE, 0, true);
    actor->update(0.1f);
    // Guards the premise: 0.1 is shorter than the fade, so both animations are still in the
    // manager when the actor goes.
    ASSERT_NE(nullptr, manager().mPreviousAnimation);
    actor.reset();
    EXPECT_TRUE(Tavrin::Skeleton::mCallbackMap.empty());
}

TEST_F(SkeletonActorTest, CueTracksPlayAndPauseTheActor)
{
    load("<Animations><Animation name=\"wave\" armatureName=\"wave_arm\"/>"
         "<Animation name=\"jump\" armatureName=\"jump_arm\"/></Animations>");
    // A second manager runs the cue track, separate from the actor's own. Only show is updated
    // below, so the actor's animations do not advance and the start offset of 0.25 can still be
    // read.
    Tavrin::AnimationManager show;
    Tavrin::Animation* scene = show.createAnimation("show");
    auto* track = new Tavrin::SkeletonActorCueAnimationTrack(actor.get());
    // The true after the loop count is what holds this animation at its offset; the second cue
    // passes false there and runs.
    track->addAnimationEvent(0.1f, "wave", APM_LOOP, 2, true, false, SkeletonActor::ASS_SOUNDS_OFF, 0.25f);
    track->addAnimationEvent(0.2f, "jump", APM_ONCE, 0, false, false, SkeletonActor::ASS_SOUNDS_FIRST_RUN, 0.0f);
    track->addAnimationPauseEvent(0.3f);
    scene->addSkeletonActorCueTrack(track);
    show.playAnimation("show", 0.0f, APM_ONCE, 0);

    // The steps bring the show to 0.15, 0.25 and 0.35, so each one passes exactly one of the cues
    // at 0.1, 0.2 and 0.3.
    show.update(0.15f);
    EXPECT_EQ("wave_arm", playing());
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_OFF, actor->mSoundState);
    EXPECT_FLOAT_EQ(0.25f, manager().mCurrentAnimation->mTime);
    EXPECT_EQ(APM_LOOP, manager().mCurrentAnimation->mPlaybackMode);
    EXPECT_EQ(2, manager().mCurrentAnimation->mLoopsRemaining);
    EXPECT_FALSE(manager().mCurrentAnimation->mPlaying) << "held at its start offset";

    show.update(0.1f);
    EXPECT_EQ("jump_arm", playing());
    EXPECT_EQ(SkeletonActor::ASS_SOUNDS_FIRST_RUN, actor->mSoundState);
    EXPECT_TRUE(manager().mCurrentAnimation->mPlaying);

    show.update(0.1f);
    EXPECT_EQ("jump_arm", playing());
    EXPECT_FALSE(manager().mCurrentAnimation->mPlaying) << "the pause cue";
}

TEST_F(SkeletonActorTest, CueTracksIntoAnActorWithoutSkeletonDoNothing)
{
    writeDescription("<Animations><Animation name=\"wave\" armatureName=\"wave_arm\"/></Animations>");
    actor.reset(new SkeletonActor());
    actor->loadSkeletonWithAnimationDescriptions("HERO", "/Skeletons/missing.skeleton", ActorTests::DESCRIPTION);
    Tavrin::SkeletonActorCueAnimationTrack track(actor.get());
    track.addAnimationEvent(0.1f, "wave", APM_ONCE, 0, true, false, SOUNDS_ON, 0.0f);
    track.addAnimationPauseEvent(0.2f);
    // Passes the cue at 0.1, and the next call passes the pause at 0.2. The cursor ends on 1, the
    // index of the second event, so cues are used up even when there is nothing to play.
    track.fireEvents(0.15f);
    track.fireEvents(0.25f);
    EXPECT_EQ(1, track.mCursor);
    EXPECT_EQ(-1, actor->mCurrentAnimation);
}
