/*
 * Checks how an actor's animation description, an XML text, is turned into the tables a
 * SkeletonActor plays from: scene and group bits, animations with their event actions, props and
 * emitters. Most tests pass a small description to load() and then read the actor's public tables,
 * through data(), actions() and only() where event actions are concerned. Bits are given out in
 * document order, and later sections look names up in the tables filled by earlier ones, so the
 * order of elements in each text matters to the expected numbers. Malformed or incomplete elements
 * are mixed in to show whether they are dropped, take a number or fall back to defaults.
 */
#include "ActorFixtures.h"

#include "engine/animation/Bone.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Tavrin::AET_FINISHED;
using Tavrin::AET_MARKER;
using Tavrin::AET_PLAY;
using Tavrin::SharedPtr;
using Tavrin::SkeletonActor;
using Tavrin::Vector2;

namespace {

typedef SkeletonActor::EventActionList Actions;

class SkeletonActorDescriptionTest : public ActorTests::ActorTest {
protected:
    // at() throws for a name that was not loaded, so a missing animation fails the test instead of
    // adding an empty entry to the table under test.
    SkeletonActor::AnimationData const& data(std::string const& name) { return actor->mAnimations.at(name); }
    // Returns a copy of the list, empty if the type has no entry. The copies point to the same
    // action objects as the actor's table, so tests may compare addresses from separate calls.
    Actions actions(std::string const& name, Tavrin::AnimationEventType type)
    {
        auto const& lists = data(name).eventActions;
        auto found = lists.find(type);
        return found != lists.end() ? found->second : Actions();
    }
    // The cast is unchecked, so T must be the type the element in the text produces. The reference
    // stays valid after the temporary list is gone because the actor's table still holds the
    // action; it must not be kept past the next load. An empty list is reported first and then
    // makes at(0) throw.
    template <class T>
    T const& only(Actions const& list)
    {
        EXPECT_EQ(1u, list.size());
        return static_cast<T const&>(*list.at(0));
    }
};

} // namespace

TEST_F(SkeletonActorDescriptionTest, ScenesTakeOneBitEachInTheOrderOfTheirNamedChildren)
{
    std::string scenes;
    // After s1 come a nameless child, which is passed over, and the child "any", which takes bit
    // 2. From s2 on, scene sN therefore has bit N + 1: s30 gets bit 31, the last one, and s31
    // would need bit 32.
    for (int i = 0; i < 34; ++i)
        scenes += "<Scene name=\"s" + std::to_string(i) + "\"/>" + (i == 1 ? "<Scene/><Other name=\"any\"/>" : "");
    // The repeated s0 comes when the bits have run out, so its first value 1 is overwritten with
    // 0.
    scenes += "<Scene name=\"s0\"/>";
    load("<Scenes>" + scenes + "</Scenes>");
    ASSERT_TRUE(actor->mLoaded);
    EXPECT_EQ(1u << 1, actor->mSceneBits.at("s1"));
    EXPECT_EQ(1u << 2, actor->mSceneBits.at("any")) << "any child with a name counts, whatever the element";
    EXPECT_EQ(1u << 3, actor->mSceneBits.at("s2")) << "a child without name takes no bit";
    EXPECT_EQ(1u << 31, actor->mSceneBits.at("s30"));
    EXPECT_EQ(0u, actor->mSceneBits.at("s31")) << "past 32 scenes no bit is left";
    EXPECT_EQ(0u, actor->mSceneBits.at("s33"));
    EXPECT_EQ(0u, actor->mSceneBits.at("s0")) << "a name defined twice takes the later bit";
}

TEST_F(SkeletonActorDescriptionTest, GroupsGetBitsAfterNoneWhichHasNone)
{
    // A takes 1 and B takes 2: neither the nameless group between them nor a group called none
    // uses up a bit. The follow-up inside none names the valid group A, so the empty transition
    // table shows that it is ignored because of its parent.
    load("<Groups><Group name=\"none\"><NextAnimationGroup name=\"A\"/></Group><Group name=\"A\"/>"
         "<Group/><Group name=\"B\"/><Group name=\"NONE\"/></Groups>");
    EXPECT_EQ(0, actor->mGroupBits.at("none"));
    EXPECT_EQ(1, actor->mGroupBits.at("A"));
    EXPECT_EQ(2, actor->mGroupBits.at("B"));
    EXPECT_EQ(0, actor->mGroupBits.at("NONE")) << "none is compared ignoring case";
    EXPECT_TRUE(actor->mGroupTransitions.empty()) << "nothing else of none is read";
}

TEST_F(SkeletonActorDescriptionTest, FollowUpChoicesResolveTheirTargetsOnceEveryGroupIsKnown)
{
    // Group A has bit 1 and B has bit 2. A refers forward to B, which works only if targets are
    // looked up after the whole Groups section has been numbered. Element names count here, unlike
    // among the scenes: the Other child naming B adds no choice.
    load("<Groups>"
         "<Group name=\"A\">"
         "  <NextAnimationGroup name=\"B\" probability=\"3\" loops=\"2\" crossFade=\"0\"/>"
         "  <NextAnimationGroup name=\"nowhere\" probability=\"9\"/>"
         "  <NextAnimationGroup name=\"none\"/>"
         "  <NextAnimationGroup name=\"A\" crossFade=\"2\"/>"
         "  <Other name=\"B\"/>"
         "</Group>"
         "<Group name=\"B\"/>"
         "</Groups>");
    // Transitions are keyed by the bit of the group they lead away from, here 1 for A.
    ASSERT_EQ(1u, actor->mGroupTransitions.count(1));
    std::vector<SkeletonActor::AnimationGroupData> const& choices = actor->mGroupTransitions.at(1);
    ASSERT_EQ(3u, choices.size()) << "a target that names no group is dropped";
    EXPECT_EQ(2, choices[0].groupBits) << "B is defined after A";
    EXPECT_EQ(3, choices[0].probability);
    EXPECT_EQ(2, choices[0].loops);
    EXPECT_FALSE(choices[0].crossFade);
    EXPECT_EQ(0, choices[1].groupBits) << "none: a chance of standing still";
    // This choice gives nothing but a name, so the next three checks pin the defaults: weight 1,
    // no loops, cross-fade on.
    EXPECT_EQ(1, choices[1].probability);
    EXPECT_EQ(0, choices[1].loops);
    EXPECT_TRUE(choices[1].crossFade);
    EXPECT_EQ(1, choices[2].groupBits);
    EXPECT_TRUE(choices[2].crossFade) << "any non-zero crossFade is true";
    // B lists no follow-ups and so gets no entry at all, not an empty list.
    EXPECT_EQ(0u, actor->mGroupTransitions.count(2));
}

TEST_F(SkeletonActorDescriptionTest, FollowUpWeightsOutsideTheirRangeAreRefused)
{
    struct Row {
        char const* probability;
        bool kept;
    };
    // Both ends of the range belong to it. A weight of 0 is kept as a choice, and 1000001 is the
    // first value refused above.
    std::vector<Row> rows = {
        {"0", true}, {"1000000", true}, {"1000001", false}, {"2147483647", false}, {"-1", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.probability);
        // Declared before load() so that it is listening while the text is read, and made anew for
        // each row so that a message from an earlier row cannot satisfy the check.
        TestSupport::LogCapture log;
        load(std::string("<Groups><Group name=\"A\">"
                         "<NextAnimationGroup name=\"B\" probability=\"")
             + row.probability
             + "\"/><NextAnimationGroup name=\"A\" probability=\"2\"/></Group><Group name=\"B\"/></Groups>");
        ASSERT_EQ(1u, actor->mGroupTransitions.count(1));
        std::vector<SkeletonActor::AnimationGroupData> const& choices = actor->mGroupTransitions.at(1);
        ASSERT_EQ(row.kept ? 2u : 1u, choices.size());
        // The choice leading to A with weight 2 is written last, so back() finds it whether the
        // list holds two choices or one.
        EXPECT_EQ(2, choices.back().probability) << "the choice after a refused one is read";
        EXPECT_EQ(!row.kept, log.contains("outside 0 to 1000000; skipped"));
    }
}

TEST_F(SkeletonActorDescriptionTest, AnimationsNeedNameAndArmatureAndAreNumberedInOrder)
{
    // Incomplete animations take no number: "lost" and the nameless one are dropped, so wave
    // follows idle with index 1. The element called Whatever is accepted because it has both
    // attributes. The name and armature lists stay parallel, with the same index in each.
    load("<Animations>"
         "<Animation name=\"idle\" armatureName=\"idle_arm\"/>"
         "<Animation name=\"lost\"/>"
         "<Animation armatureName=\"wave_arm\"/>"
         "<Whatever name=\"wave\" armatureName=\"wave_arm\"/>"
         "</Animations>");
    EXPECT_EQ((std::vector<std::string>{"idle", "wave"}), actor->mAnimationNames);
    EXPECT_EQ((std::vector<std::string>{"idle_arm", "wave_arm"}), actor->mArmatureNames);
    EXPECT_EQ(1, actor->mIndexByName.at("wave"));
    EXPECT_EQ("wave", actor->mNameByIndex.at(1));
    EXPECT_EQ(0u, actor->mAnimations.count("lost"));
}

TEST_F(SkeletonActorDescriptionTest, CanCrossFadeIsTrueOnlyForExactlyOne)
{
    struct Row {
        std::string attribute;
        bool canCrossFade;
    };
    // The first row adds no attribute and so checks the default. Any other value than the text for
    // 1 turns cross-fading off, even 2 and "true", which differs from the crossFade flag of
    // follow-up choices.
    std::vector<Row> const rows = {{"", true}, {"canCrossFade=\"1\"", true}, {"canCrossFade=\"2\"", false},
                                   {"canCrossFade=\"0\"", false}, {"canCrossFade=\"true\"", false}};
    for (Row const& row : rows) {
        load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\" " + row.attribute + "/></Animations>");
        EXPECT_EQ(row.canCrossFade, data("a").canCrossFade) << row.attribute;
    }
}

TEST_F(SkeletonActorDescriptionTest, AnimationScenesAndGroupsFillMasksAndMemberLists)
{
    // day is 1 and night is 2; A is 1 and B is 2. The top-level tables stand before the
    // animations, which look their names up there.
    load("<Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes>"
         "<Groups><Group name=\"none\"/><Group name=\"A\"/><Group name=\"B\"/></Groups>"
         "<Animations>"
         "<Animation name=\"everywhere\" armatureName=\"idle_arm\"><Groups><Group name=\"A\"/><Group name=\"B\"/></Groups></Animation>"
         "<Animation name=\"nowhere\" armatureName=\"idle_arm\"><Scenes><Scene name=\"dusk\"/></Scenes>"
         "  <Groups><Group name=\"ghost\"/></Groups></Animation>"
         "<Animation name=\"nightly\" armatureName=\"wave_arm\"><Scenes><Scene name=\"dusk\"/><Scene name=\"night\"/>"
         "  <Scene/></Scenes><Groups><Group name=\"A\"/><Group name=\"none\"/></Groups></Animation>"
         "<Animation name=\"both\" armatureName=\"wave_arm\"><Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes></Animation>"
         "</Animations>");
    EXPECT_EQ(SkeletonActor::ALL_SCENES, data("everywhere").sceneMask) << "no Scenes child: every scene";
    EXPECT_EQ(0u, data("nowhere").sceneMask) << "only unknown scene names: none";
    EXPECT_EQ(0u, actor->mSceneBits.at("dusk")) << "an unknown scene is entered with bits 0";
    // dusk adds 0 and night adds 2. The nameless Scene adds nothing, and the unknown name does not
    // spoil the known one.
    EXPECT_EQ(2u, data("nightly").sceneMask);
    EXPECT_EQ(3u, data("both").sceneMask);

    // A and B combine to 1 | 2 = 3, and the animation is then listed under each bit separately,
    // not under 3.
    EXPECT_EQ(3, data("everywhere").groupMask);
    EXPECT_EQ(0, data("nowhere").groupMask);
    EXPECT_EQ(0, actor->mGroupBits.at("ghost")) << "an unknown group is entered with bits 0";
    EXPECT_EQ(1, data("nightly").groupMask);
    EXPECT_EQ((std::vector<std::string>{"everywhere", "nightly"}), actor->mGroupMembers.at(1));
    EXPECT_EQ((std::vector<std::string>{"everywhere"}), actor->mGroupMembers.at(2));
    // "nowhere" comes in through the undefined ghost and "nightly" through none, in the order of
    // the text. "nightly" is thus in two lists, this one and that of A.
    EXPECT_EQ((std::vector<std::string>{"nowhere", "nightly"}), actor->mGroupMembers.at(0))
        << "members of undefined groups and of none share the bits-0 list";
}

TEST_F(SkeletonActorDescriptionTest, EventTypesAreListsComparedIgnoringCase)
{
    // A type is split at each bar and every word is matched alone, so the unknown "wobble" does
    // not stop the words around it. The event without a type and the Noise element must leave no
    // action; the size check in only() would notice one in the lists read here.
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"><Events>"
         "<Event type=\"Began\"><SoundAction sound=\"1\"/></Event>"
         "<Event type=\"finished|wobble|LOOPED\"><SoundAction sound=\"2\"/></Event>"
         "<Event><SoundAction sound=\"3\"/></Event>"
         "<Event type=\"pause|stopped\"><SoundAction sound=\"4\"/><Noise/></Event>"
         "</Events></Animation></Animations>");
    EXPECT_EQ(1, only<SkeletonActor::SoundActionData>(actions("a", AET_PLAY)).soundGroup);
    EXPECT_EQ(2, only<SkeletonActor::SoundActionData>(actions("a", AET_FINISHED)).soundGroup);
    EXPECT_EQ(2, only<SkeletonActor::SoundActionData>(actions("a", Tavrin::AET_LOOPED)).soundGroup);
    EXPECT_EQ(4, only<SkeletonActor::SoundActionData>(actions("a", Tavrin::AET_PAUSE)).soundGroup);
    EXPECT_EQ(actions("a", Tavrin::AET_PAUSE)[0].get(), actions("a", Tavrin::AET_STOP)[0].get())
        << "an action under several events is one shared action";
    // Actions of events without a marker carry -1, since 0 is a real marker number.
    EXPECT_EQ(-1, actions("a", AET_PLAY)[0]->markerNumber);
}

TEST_F(SkeletonActorDescriptionTest, MarkersAreNumberedPerEventsElementAndPlacedOnTheArmatureAnimation)
{
    // In "a" the marker events are numbered 0 to 4 as they appear, including the third without a
    // time and the fourth with -1. Those two reach no position on the armature animation. "b"
    // starts again at 0.
    load("<Animations>"
         "<Animation name=\"a\" armatureName=\"long_arm\"><Events>"
         "<Event type=\"marker\" time=\"1.5\"><SoundAction sound=\"10\"/></Event>"
         "<Event type=\"marker|finished\" time=\"0.5\"><SoundAction sound=\"11\"/><SoundAction sound=\"12\"/></Event>"
         "<Event type=\"marker\"><SoundAction sound=\"13\"/></Event>"
         "<Event type=\"marker\" time=\"-1\"><SoundAction sound=\"14\"/></Event>"
         "<Event type=\"Marker\" time=\"0.25\"><SoundAction sound=\"15\"/></Event>"
         "</Events></Animation>"
         "<Animation name=\"b\" armatureName=\"missing_arm\"><Events>"
         "<Event type=\"marker\" time=\"0.5\"><SoundAction sound=\"20\"/></Event>"
         "</Events></Animation>"
         "</Animations>");
    Tavrin::Animation* armature = manager().getAnimation("long_arm");
    ASSERT_NE(nullptr, armature);
    // The placed markers are sorted by time, not by number: 0.25 belongs to event 4, 0.5 to event
    // 1 and 1.5 to event 0.
    std::vector<Tavrin::Animation::Marker> const expected = {{0.25f, 4}, {0.5f, 1}, {1.5f, 0}};
    EXPECT_EQ(expected, armature->mMarkers) << "absent and -1 times take a number but place nothing";

    Actions const markers = actions("a", AET_MARKER);
    std::vector<std::pair<int, int>> numberAndGroup;
    // The cast is valid because every action in this description is a SoundAction.
    for (auto const& action : markers)
        numberAndGroup.push_back(
            {action->markerNumber, static_cast<SkeletonActor::SoundActionData const&>(*action).soundGroup});
    // The actions stay in number order although the markers are sorted by time. Sounds 11 and 12
    // share number 1, as they belong to the same event.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 10}, {1, 11}, {1, 12}, {2, 13}, {3, 14}, {4, 15}}), numberAndGroup);
    ASSERT_EQ(2u, actions("a", AET_FINISHED).size());
    // The event typed "marker|finished" puts one object into both lists, so the finished list also
    // holds an action that carries a marker number.
    EXPECT_EQ(markers[1].get(), actions("a", AET_FINISHED)[0].get());

    ASSERT_EQ(1u, actions("b", AET_MARKER).size()) << "no armature animation: the action is still stored";
    EXPECT_EQ(0, actions("b", AET_MARKER)[0]->markerNumber);
}

TEST_F(SkeletonActorDescriptionTest, ActionsReadTheirAttributesOrAreSkipped)
{
    // One case: the element text is placed inside a "began" event, and check receives the
    // resulting AET_PLAY actions. A failed ASSERT leaves only the check function it stands in, so
    // the remaining rows still run.
    struct Row {
        std::string why;
        std::string element;
        std::function<void(Actions const&)> check;
    };
    typedef SkeletonActor::SoundActionData Sound;
    typedef SkeletonActor::PropActionData PropChange;
    typedef SkeletonActor::AnimationActionData Play;
    typedef SkeletonActor::EmitterActionData Emit;
    std::vector<Row> const rows = {
        {"sound from a group, one index", "<SoundAction sound=\"4\" soundSpecific=\"2\" soundFile=\"/x.raw\"/>",
         [](Actions const& a) {
             // The sound attribute decides the source even though a soundFile is given as well,
             // and soundSpecific picks the index within the group.
             ASSERT_EQ(1u, a.size());
             Sound const& s = static_cast<Sound const&>(*a[0]);
             EXPECT_EQ(SkeletonActor::EAK_SOUND, s.kind);
             EXPECT_EQ(4, s.soundGroup);
             EXPECT_EQ(2, s.soundIndex);
             EXPECT_EQ(SkeletonActor::SS_GROUP, s.source);
             EXPECT_EQ("", s.file) << "soundFile is read only without sound";
         }},
        {"sound file, a voice line only for isVO 1", "<SoundAction soundFile=\"/a.raw\" isVO=\"1\"/><SoundAction soundFile=\"/b.raw\" isVO=\"2\"/>",
         [](Actions const& a) {
             // Only the exact value 1 makes a voice line, so isVO 2 is false, while the flags of
             // the animation, prop and emitter actions below accept any non-zero number.
             ASSERT_EQ(2u, a.size());
             EXPECT_EQ(SkeletonActor::SS_FILE, static_cast<Sound const&>(*a[0]).source);
             EXPECT_EQ("/a.raw", static_cast<Sound const&>(*a[0]).file);
             EXPECT_TRUE(static_cast<Sound const&>(*a[0]).voice);
             EXPECT_FALSE(static_cast<Sound const&>(*a[1]).voice);
         }},
        {"a sound with neither source plays nothing", "<SoundAction soundSpecific=\"3\" isVO=\"1\"/>",
         [](Actions const& a) {
             // The action is still stored, but soundSpecific and isVO are not taken over without a
             // source: the index stays -1 and voice stays false.
             ASSERT_EQ(1u, a.size());
             Sound const& s = static_cast<Sound const&>(*a[0]);
             EXPECT_EQ(-1, s.soundGroup);
             EXPECT_EQ(-1, s.soundIndex);
             EXPECT_EQ("", s.file);
             EXPECT_FALSE(s.voice);
         }},
        {"a prop action without propName is skipped", "<PropAction visible=\"0\"/>",
         [](Actions const& a) { EXPECT_TRUE(a.empty()); }},
        {"a prop action with every change",
         "<PropAction propName=\"hat\" animationName=\"spin\" playbackMode=\"loop\" numLoops=\"3\" visible=\"2\" relativeLayer=\"5\"/>",
         [](Actions const& a) {
             // Each change that was given sets its flag, so visible, animationName and
             // relativeLayer yield all three. visible 2 counts as true.
             ASSERT_EQ(1u, a.size());
             PropChange const& p = static_cast<PropChange const&>(*a[0]);
             EXPECT_EQ("hat", p.propName);
             EXPECT_EQ("spin", p.spriteAnimationName);
             EXPECT_EQ(int(Tavrin::SpriteAnimation::PM_LOOP), p.playbackMode);
             EXPECT_EQ(3, p.spriteLoops);
             EXPECT_TRUE(p.visible);
             EXPECT_EQ(5, p.relativeLayer);
             EXPECT_EQ(unsigned(SkeletonActor::PC_VISIBILITY | SkeletonActor::PC_ANIMATION | SkeletonActor::PC_LAYER),
                       p.changeFlags);
         }},
        {"numLoops is read only with playbackMode", "<PropAction propName=\"hat\" numLoops=\"3\"/>",
         [](Actions const& a) {
             // A prop name alone is enough for the action to be stored. With no change flag set,
             // the -1 and PM_ONCE seen here are just the initial values.
             ASSERT_EQ(1u, a.size());
             PropChange const& p = static_cast<PropChange const&>(*a[0]);
             EXPECT_EQ(-1, p.spriteLoops);
             EXPECT_EQ(int(Tavrin::SpriteAnimation::PM_ONCE), p.playbackMode);
             EXPECT_EQ(0u, p.changeFlags);
         }},
        {"an animation action without animation is skipped", "<AnimationAction isSpecific=\"1\"/>",
         [](Actions const& a) { EXPECT_TRUE(a.empty()); }},
        {"animation action defaults", "<AnimationAction animation=\"jumps\"/>",
         [](Actions const& a) {
             // These values apply when only the animation is named. The name is not checked
             // against the loaded animations: "jumps" is not defined in this description.
             ASSERT_EQ(1u, a.size());
             Play const& p = static_cast<Play const&>(*a[0]);
             EXPECT_EQ("jumps", p.name);
             EXPECT_FALSE(p.specific);
             EXPECT_TRUE(p.crossFade);
             EXPECT_EQ(0, p.loops);
             EXPECT_FLOAT_EQ(0.0f, p.playOffset);
         }},
        {"animation action, any non-zero flag is true",
         "<AnimationAction animation=\"jump\" isSpecific=\"2\" crossFade=\"2\" loops=\"-1\" playOffset=\"0.75\"/>",
         [](Actions const& a) {
             // loops -1 is passed on unchanged and does not count as a missing value, for which
             // the default is 0.
             ASSERT_EQ(1u, a.size());
             Play const& p = static_cast<Play const&>(*a[0]);
             EXPECT_TRUE(p.specific);
             EXPECT_TRUE(p.crossFade);
             EXPECT_EQ(-1, p.loops);
             EXPECT_FLOAT_EQ(0.75f, p.playOffset);
         }},
        {"an emitter action without emitterIndex is skipped", "<EmitterAction active=\"1\"/>",
         [](Actions const& a) { EXPECT_TRUE(a.empty()); }},
        {"emitter action", "<EmitterAction emitterIndex=\"1\" active=\"3\"/><EmitterAction emitterIndex=\"0\" numParticles=\"-1\"/>",
         [](Actions const& a) {
             // -1 is a particle count the text itself can give, as the second action does, so a
             // missing numParticles needs the different value -2.
             ASSERT_EQ(2u, a.size());
             Emit const& on = static_cast<Emit const&>(*a[0]);
             EXPECT_EQ(1, on.emitterIndex);
             EXPECT_TRUE(on.active);
             EXPECT_EQ(-2, on.particleCount) << "left unchanged";
             EXPECT_FALSE(static_cast<Emit const&>(*a[1]).active);
             EXPECT_EQ(-1, static_cast<Emit const&>(*a[1]).particleCount);
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // The checks count actions exactly, so each row depends on load() starting with empty
        // event lists.
        load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"><Events><Event type=\"began\">" +
             row.element + "</Event></Events></Animation></Animations>");
        row.check(actions("a", AET_PLAY));
    }
}

TEST_F(SkeletonActorDescriptionTest, AnAnimationListedTwiceStartsItsMasksOverAndKeepsItsActions)
{
    // The first "a" sets group A, scene x and no cross-fade; the second gives only group B and its
    // events. What the second leaves out shows which fields are reset and which survive.
    load("<Groups><Group name=\"A\"/><Group name=\"B\"/></Groups>"
         "<Animations>"
         "<Animation name=\"a\" armatureName=\"idle_arm\" canCrossFade=\"0\"><Scenes><Scene name=\"x\"/></Scenes>"
         "  <Groups><Group name=\"A\"/></Groups><Events><Event type=\"began\"><SoundAction sound=\"1\"/></Event>"
         "  <Event type=\"marker\"><SoundAction sound=\"30\"/></Event><Event type=\"marker\"><SoundAction sound=\"31\"/></Event>"
         "  </Events></Animation>"
         "<Animation name=\"b\" armatureName=\"wave_arm\"/>"
         "<Animation name=\"a\" armatureName=\"jump_arm\"><Groups><Group name=\"B\"/></Groups>"
         "  <Events><Event type=\"began\"><SoundAction sound=\"2\"/></Event>"
         "  <Event type=\"marker\"><SoundAction sound=\"32\"/></Event></Events></Animation>"
         "</Animations>");
    // The second entry takes a new number: "a" was 0 and b is 1, so the name now leads to 2.
    EXPECT_EQ(2, actor->mIndexByName.at("a"));
    EXPECT_EQ("jump_arm", actor->getArmatureAnimationForActorAnimation("a"));
    // Only the bit of B is left; with the old mask kept it would be 1 | 2 = 3.
    EXPECT_EQ(2, data("a").groupMask);
    EXPECT_EQ(SkeletonActor::ALL_SCENES, data("a").sceneMask);
    EXPECT_FALSE(data("a").canCrossFade) << "kept unless given again";
    ASSERT_EQ(2u, actions("a", AET_PLAY).size());
    EXPECT_EQ(2, static_cast<SkeletonActor::SoundActionData const&>(*actions("a", AET_PLAY)[1]).soundGroup);
    std::vector<int> markerSounds;
    for (auto const& action : actions("a", AET_MARKER))
        markerSounds.push_back(static_cast<SkeletonActor::SoundActionData const&>(*action).soundGroup);
    // Numbering restarts for the second Events element, so sound 32 gets marker 0. It is inserted
    // after the existing 0, sound 30, and ahead of sound 31 with marker 1, which keeps the list
    // ordered by number.
    EXPECT_EQ((std::vector<int>{30, 32, 31}), markerSounds) << "the new marker 0 goes before the old marker 1";
}

TEST_F(SkeletonActorDescriptionTest, AnimationsBeforeTheTopLevelGroupsLendTheirOwnGroupsAsTheTable)
{
    // The Groups element inside the animation comes first in the text and is used as the group
    // table. inner gets bit 1 and outer is not entered, so a description needs its top-level
    // Groups ahead of its animations.
    load("<Animations><Animation name=\"a\" armatureName=\"idle_arm\"><Groups><Group name=\"inner\"/></Groups></Animation>"
         "</Animations><Groups><Group name=\"outer\"/></Groups>");
    EXPECT_EQ(1, actor->mGroupBits.at("inner"));
    EXPECT_EQ(0u, actor->mGroupBits.count("outer"));
}

TEST_F(SkeletonActorDescriptionTest, PropsAreNamedByPositionAndPlacedByTheirType)
{
    write("/Props/hat.sprite", "<Sprite/>");
    // The first Prop has no sprite and is dropped, yet it uses up position 0, which is why the
    // next unnamed one becomes prop1. The Other element is not read as a prop, though it has a
    // sprite and a name.
    load("<Scenes><Scene name=\"day\"/><Scene name=\"night\"/></Scenes>"
         "<Props>"
         "<Prop/>"
         "<Prop sprite=\"/Props/hat.sprite\" relativePos=\"3 4\"/>"
         "<Other sprite=\"/Props/hat.sprite\" name=\"ignored\"/>"
         "<Prop sprite=\"/Props/hat.sprite\" name=\"held\" type=\"skeleton\" bone=\"arm\" relativePos=\"1 2\""
         "  relativeScale=\"2 2\" relativeAngle=\"0.5\" relativeLayer=\"3\" visible=\"0\"/>"
         "<Prop sprite=\"/Props/hat.sprite\" name=\"rooted\" type=\"skeleton|scene\" scenes=\"night|dawn\" startAnimation=\"glow\"/>"
         "<Prop sprite=\"/Props/hat.sprite\" name=\"lost\" type=\"skeleton\" bone=\"tail\"/>"
         "<Prop sprite=\"/Props/hat.sprite\" name=\"backdrop\" type=\"scene|Skeleton\" scenes=\"day| night\" relativePos=\"7 8\"/>"
         "</Props>");
    // The names come out in the sorted order of the map's keys, not in the order of the text.
    EXPECT_EQ((std::vector<std::string>{"backdrop", "held", "lost", "prop1", "rooted"}),
              [&] {
                  std::vector<std::string> names;
                  for (auto const& entry : actor->mProps)
                      names.push_back(entry.first);
                  return names;
              }());
    SkeletonActor::Prop const& free = *actor->mProps.at("prop1");
    EXPECT_EQ(0u, free.typeFlags);
    EXPECT_EQ(nullptr, free.sprite->mParent);
    EXPECT_EQ(Vector2(1, 1), free.sprite->mLocalScale) << "no relativeScale: (1, 1) as it is";
    // With the actor at the origin and unscaled, the world position equals relativePos.
    EXPECT_EQ(Vector2(3, 4), free.sprite->mLocalPosition) << "the skeleton stands at the origin";
    EXPECT_TRUE(free.sprite->mVisible);

    SkeletonActor::Prop const& held = *actor->mProps.at("held");
    EXPECT_EQ(unsigned(SkeletonActor::PT_SKELETON), held.typeFlags);
    EXPECT_EQ(actor->mSkeleton->getBone("arm"), held.sprite->mParent);
    EXPECT_EQ(held.sprite, actor->mSkeleton->getBone("arm")->mFirstChild) << "the new first child";
    EXPECT_EQ(Vector2(1, 2), held.sprite->mLocalPosition);
    // A relativeScale that is given has its y negated, so "2 2" is stored as (2, -2). The default
    // of the free prop above is stored without that change.
    EXPECT_EQ(Vector2(2, -2), held.sprite->mLocalScale);
    EXPECT_FLOAT_EQ(0.5f, held.sprite->mLocalAngle);
    EXPECT_EQ(3, held.relativeLayer);
    EXPECT_FALSE(held.sprite->mVisible);
    EXPECT_EQ(0u, held.sceneMask);

    SkeletonActor::Prop const& rooted = *actor->mProps.at("rooted");
    EXPECT_EQ(unsigned(SkeletonActor::PT_SKELETON | SkeletonActor::PT_SCENE), rooted.typeFlags);
    EXPECT_EQ(actor->mSkeleton, rooted.sprite->mParent) << "no bone: the skeleton root";
    // night gives 2 and dawn gives 0.
    EXPECT_EQ(2u, rooted.sceneMask) << "an unknown scene adds nothing";
    EXPECT_EQ("glow", rooted.startAnimation);

    EXPECT_EQ(nullptr, actor->mProps.at("lost")->sprite->mParent) << "an unknown bone leaves it unattached";

    SkeletonActor::Prop const& backdrop = *actor->mProps.at("backdrop");
    EXPECT_EQ(unsigned(SkeletonActor::PT_SCENE), backdrop.typeFlags) << "type words are case-sensitive";
    // The list splits into "day" and " night"; the leading blank makes the second an unknown name,
    // so only the 1 of day remains.
    EXPECT_EQ(1u, backdrop.sceneMask) << "list pieces are not trimmed";
    EXPECT_EQ(Vector2(7, 8), backdrop.sprite->mLocalPosition);
    EXPECT_EQ(nullptr, backdrop.sprite->mParent);
}

TEST_F(SkeletonActorDescriptionTest, FreePropIsPlacedOnceFromTheSkeletonsWorldPositionAndScale)
{
    // This test builds the actor itself because position and scale must be set before the load,
    // when a free prop is placed.
    writeSkeleton();
    writeDescription("<Props><Prop sprite=\"/Props/hat.sprite\" name=\"p\" relativePos=\"3 4\"/></Props>");
    actor.reset(new SkeletonActor());
    actor->mPosition = Vector2(100, 50);
    actor->mScale = Vector2(2, 0.5f);
    actor->loadSkeletonWithAnimationDescriptions("HERO", ActorTests::SKELETON, ActorTests::DESCRIPTION);
    // The relative position is scaled first and then moved: 100 + 2 * 3 = 106 and 50 + 0.5 * 4 =
    // 52.
    EXPECT_EQ(Vector2(106, 52), actor->mProps.at("p")->sprite->mLocalPosition);
    actor->setPosition(Vector2(0, 0));
    EXPECT_EQ(Vector2(106, 52), actor->mProps.at("p")->sprite->mLocalPosition) << "free props do not follow";
}

TEST_F(SkeletonActorDescriptionTest, TwoUnnamedPropsOfWhichTheFirstLacksASpriteGiveProp1)
{
    // The first prop does have a name, but without a sprite it is dropped all the same. It still
    // counts as position 0, so the second is named prop1, and its sprite receives that name too.
    load("<Props><Prop name=\"never\"/><Prop sprite=\"/Props/hat.sprite\"/></Props>");
    ASSERT_EQ(1u, actor->mProps.size());
    EXPECT_EQ("prop1", actor->mProps.begin()->first);
    EXPECT_STREQ("prop1", actor->mProps.begin()->second->sprite->getName());
}

TEST_F(SkeletonActorDescriptionTest, ALaterPropOfTheSameNameReplacesTheEarlier)
{
    // The first prop has no type and hangs under nothing; the second is attached to the skeleton.
    // Relative layer 2 and the child count below show that the second one is in the table and
    // attached exactly once.
    load("<Props><Prop sprite=\"/Props/a.sprite\" name=\"p\" relativeLayer=\"1\"/>"
         "<Prop sprite=\"/Props/b.sprite\" name=\"p\" relativeLayer=\"2\" type=\"skeleton\"/></Props>");
    ASSERT_EQ(1u, actor->mProps.size());
    EXPECT_EQ(2, actor->mProps.at("p")->relativeLayer);
    int children = 0;
    for (Tavrin::PCSNode* child = actor->mSkeleton->mFirstChild; child != nullptr; child = child->mNextSibling)
        ++children;
    EXPECT_EQ(2, children) << "the root bone and the one prop";
}

TEST_F(SkeletonActorDescriptionTest, EmittersLoadTheirFileHangUnderTheirNodeAndAddTheirZones)
{
    TestSupport::LogCapture log;
    write("/Emitters/sparks.emitter",
          "<Emitter name=\"sparks\"><EmitterZones><EmitterZone position=\"9 9\"/></EmitterZones>"
          "<Particles number=\"4\"/></Emitter>");
    // The zone without a position is skipped, although it has a radius. The third zone is kept,
    // but its ring count is refused with a log message and falls back to 1.
    load("<Emitters>"
         "<Emitter path=\"/Emitters/sparks.emitter\" baseNode=\"hand\">"
         "  <EmitterZone position=\"1 2\" radius=\"3\" rect=\"4 5\" ringparticles=\"6\" ringradius=\"7\"/>"
         "  <EmitterZone radius=\"8\"/>"
         "  <EmitterZone position=\"0 1\" ringparticles=\"2000000000\"/>"
         "</Emitter>"
         "<Emitter baseNode=\"arm\"/>"
         "<Emitter path=\"/Emitters/missing.emitter\" baseNode=\"nothing\"/>"
         "<Emitter path=\"/Emitters/sparks.emitter\" baseNode=\"arm\"/>"
         "</Emitters>");
    // The three are the two using sparks.emitter and the one whose file is missing, which still
    // yields an emitter. The entry without a path takes no index, so mEmitters[1] is the one with
    // the missing file.
    ASSERT_EQ(3u, actor->mEmitters.size()) << "an Emitter without path is skipped";
    EXPECT_TRUE(log.contains("ringparticles 2000000000 ignored"));
    Tavrin::ParticleEmitter const& first = *actor->mEmitters[0];
    EXPECT_STREQ("sparks", first.getName());
    // 4 comes from the Particles element of the emitter's own file, as does the first zone; the
    // description adds its zones behind it.
    EXPECT_EQ(4, first.mEmitCount);
    EXPECT_EQ(actor->mSkeleton->getSprite("hand"), first.mParent) << "a skeleton node: bone or sprite";
    ASSERT_EQ(3u, first.mZones.size()) << "the file's zone, then the two with a position";
    EXPECT_EQ(Vector2(9, 9), first.mZones[0].position);
    EXPECT_EQ(Vector2(1, 2), first.mZones[1].position);
    EXPECT_FLOAT_EQ(3.0f, first.mZones[1].radius);
    EXPECT_EQ(Vector2(4, 5), first.mZones[1].rect);
    EXPECT_EQ(6, first.mZones[1].ringParticles);
    EXPECT_FLOAT_EQ(7.0f, first.mZones[1].ringRadius);
    EXPECT_EQ(1, first.mZones[2].ringParticles) << "a ring past the largest set is refused";
    // No node is called "nothing", so this emitter stays in the list without a parent.
    EXPECT_EQ(nullptr, actor->mEmitters[1]->mParent);
    EXPECT_EQ(actor->mSkeleton->getBone("arm"), actor->mEmitters[2]->mParent);
    // Loading does not switch an emitter on.
    EXPECT_FALSE(first.mActive);
}

TEST_F(SkeletonActorDescriptionTest, UnusableDescriptionsLeaveALoadedActorWithEmptyTables)
{
    struct Row {
        std::string why;
        std::string text; // empty: no file
    };
    // The second text holds a complete animation, so an empty table shows that it is refused for
    // its root element. The third is cut off before its elements are closed.
    std::vector<Row> const rows = {
        {"missing file", ""},
        {"other root", "<Animations><Animations><Animation name=\"a\" armatureName=\"idle_arm\"/></Animations></Animations>"},
        {"not XML", "<AnimationList><Animations>"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        writeSkeleton();
        // The row is a reference into the vector, so subtracting addresses gives its index:
        // case0.xml to case2.xml. A path of its own for each row means that the missing file
        // cannot be one another row has written.
        std::string const path = "/Animations/case" + std::to_string(&row - &rows[0]) + ".xml";
        if (!row.text.empty())
            write(path, row.text);
        actor.reset(new SkeletonActor());
        actor->loadSkeletonWithAnimationDescriptions("HERO", ActorTests::SKELETON, path);
        // A description that cannot be used does not stop the load: the actor counts as loaded and
        // has its skeleton, just with nothing to play.
        EXPECT_TRUE(actor->mLoaded);
        EXPECT_NE(nullptr, actor->mSkeleton);
        EXPECT_TRUE(actor->mAnimationNames.empty());
        EXPECT_TRUE(actor->mAnimations.empty());
        EXPECT_TRUE(actor->mProps.empty());
        EXPECT_TRUE(actor->mEmitters.empty());

        // Asking for an unknown name must do no harm on empty tables. The lookup adds "wave" with
        // index 0, an index with no animation behind it, and the checks below make sure that it is
        // not taken for a playable one.
        actor->playAnimation("wave", SkeletonActor::ASS_SOUNDS_ON, 0.0f, Tavrin::APM_ONCE, 0, false);
        EXPECT_EQ(-1, actor->mCurrentAnimation) << "nothing to play";
        EXPECT_EQ(0, actor->mIndexByName.at("wave")) << "the name is entered with index 0";
        EXPECT_EQ("ERR", actor->getArmatureAnimationForActorAnimation("wave"))
            << "no armature animation behind index 0";
        EXPECT_EQ("", playing());
    }
}
