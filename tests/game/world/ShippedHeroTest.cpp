// The hero the build ships, loaded the way the World and the menu load him:
// every scene, group and animation the game asks for by name is there, and the
// animations the game waits on play once, pass their markers and report their end.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/Bone.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "game/app/GameConstants.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Tavrin::SkeletonActor;

namespace {

// Loads one skeleton actor per test and checks him by name lookups, by what plays and by the
// events his animations report. The animation manager calls back into the fixture, which appends
// each event to a shared record; the tests start an animation, step the actor in frames of 1/30 s
// and then read that record or the animation now current. The record grows until it is cleared, so
// a test that waits for an end clears it before it starts the animation. Groups belong to scenes,
// so a scene is set before a group is played.
struct HeroEvent {
    // The armature animation's name, not the one the game plays by: WinThumbsUp is recorded as
    // win_1_thumbs_up.
    std::string animation;
    int value;
    int type;
};

class ShippedHeroTest : public TestSupport::GLTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the skeleton without
    // checking it again.
    void SetUp() override
    {
        GLTest::SetUp();
        search.reset(new TestSupport::FileSearchScope(VARNO_CONTENT_BUILD_DIR, {""}));
        // Fixes the sequence of std::rand, so whatever draws from it does so alike in each run.
        std::srand(5);
        hero.reset(new SkeletonActor());
        hero->loadSkeletonWithAnimationDescriptions("VARNO", "/Varno/Skeletons/varno-skel.skeleton",
                                                    "/Varno/Animations/varno-skel.xml");
        // Stops before the registration below would go through a null skeleton.
        ASSERT_NE(nullptr, hero->mSkeleton) << "the skeleton file loads";
        // The callback holds a bare pointer to this fixture, so the actor must not report events
        // once the fixture's members are gone.
        hero->mSkeleton->mAnimationManager.registerEventCallback(
            this, Tavrin::static_pointer_cast<Tavrin::Callback>(
                      Tavrin::SharedPtr<Tavrin::MemberCallback<ShippedHeroTest>>(
                          new Tavrin::MemberCallback<ShippedHeroTest>(this, &ShippedHeroTest::onEvent))));
    }
    // Members are destroyed in reverse order of declaration: left to that, the event record would
    // go before the actor whose callback writes to it. The actor is therefore dropped here, and
    // the search scope he was loaded under after him.
    void TearDown() override
    {
        hero.reset();
        search.reset();
    }

    // The cast is unchecked: this may be registered only where the manager passes animation event
    // parameters. Name, value and type are copied out, so the record does not lean on the
    // parameters after the call.
    void onEvent(void* parameters)
    {
        auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(parameters);
        events.push_back({record->animation->mName, record->value, int(record->type)});
    }

    // The scene chosen here decides which groups can play afterwards: in MainMenu a request for
    // Win leaves the PetIdle animation playing.
    void init(std::string const& scene) { hero->init(Tavrin::Vector2(0.0f, 0.0f), scene, Tavrin::Vector2(0.075f, 0.075f), false); }

    // Frames of 1/30 s until the armature animation reports its end, at most ten seconds.
    bool runUntilFinished(std::string const& armature)
    {
        for (int frame = 0; frame < 300; ++frame) {
            hero->update(1.0f / 30.0f);
            // The whole record is searched after each frame, so an end left over from an earlier
            // play would count at once, after a single frame.
            for (HeroEvent const& e : events) {
                if (e.animation == armature && e.type == Tavrin::AET_FINISHED)
                    return true;
            }
        }
        return false;
    }

    // Marker values in the order they were passed, repeats included, since the record was last
    // cleared; empty if there were none.
    std::vector<int> markersOf(std::string const& armature) const
    {
        std::vector<int> markers;
        for (HeroEvent const& e : events) {
            if (e.animation == armature && e.type == Tavrin::AET_MARKER)
                markers.push_back(e.value);
        }
        return markers;
    }

    // An armature name, or an empty string when nothing is current, so failure messages can print
    // it at any time.
    std::string playing() const
    {
        Tavrin::Animation* current = hero->mSkeleton->mAnimationManager.mCurrentAnimation;
        return current != nullptr ? current->mName : std::string();
    }

    std::unique_ptr<TestSupport::FileSearchScope> search;
    std::unique_ptr<SkeletonActor> hero;
    std::vector<HeroEvent> events;
    // Built with the fixture, before SetUp runs, so it also catches what loading the hero logs.
    TestSupport::LogCapture log;
};

TEST_F(ShippedHeroTest, EveryAnimationTheGameNamesHasAnArmatureAnimation)
{
    // The hero was loaded in SetUp; a line of notice severity or above from then fails the test
    // with its text.
    for (auto const& line : log.mLines) {
        if (line.severity >= Tavrin::Logger::LOG_NOTICE)
            ADD_FAILURE() << "loading said: " << line.text;
    }
    std::vector<std::string> names = {"TubeFallHeadUp", "TubeFallHeadDown", "TubeExitRockHeadUp",
                                      "TubeExitRockHeadDown", "TubeEnterRock", "FailCold", "FailSludge",
                                      "ExplosionOccurred", "VarnoNoiseTap", "s", "t", "tube_tap_flipover",
                                      "tube_tap_flipback"};
    // Taken from the game's own list, so a talk animation added there is checked here too.
    for (std::string const& talk : GC::TalkAnimNames)
        names.push_back(talk);
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        std::string const armature = hero->getArmatureAnimationForActorAnimation(name);
        // ERR stands for a name without an armature animation.
        ASSERT_NE("ERR", armature);
        EXPECT_NE(nullptr, hero->mSkeleton->mAnimationManager.getAnimation(armature)) << armature;
    }
}

TEST_F(ShippedHeroTest, EveryGroupPlaysAMemberInItsScene)
{
    struct Row {
        char const* scene;
        char const* group;
    };
    std::vector<Row> const rows = {
        {"FirstLevel", "Idle"},          {"GeneralLevel", "Idle"},        {"GeneralLevel", "IdleVariation"},
        {"GeneralLevel", "IdleTap"},     {"FirstLevel", "TubeLandHeadUp"}, {"GeneralLevel", "TubeLandHeadDown"},
        {"GeneralLevel", "Win"},         {"GeneralLevel", "Fail"},        {"GeneralLevel", "FailHot"},
        {"GeneralLevel", "Explosion"},   {"GeneralLevel", "GnomeKilled"}, {"MainMenu", "PetIdle"},
        {"MainMenu", "PetIdleTap"},      {"GeneralLevel", "TapTubeHeadUp"}, {"GeneralLevel", "TapTubeHeadDown"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.scene) + " " + row.group);
        init(row.scene);
        // A group can have several members, so one play would show only one of them; eight draws
        // reach more, though not surely all.
        for (int draw = 0; draw < 8; ++draw) {
            hero->playAnimationFromGroup(row.group, SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
            EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup(row.group));
            EXPECT_NE(nullptr, hero->mSkeleton->mAnimationManager.getAnimation(playing())) << playing();
        }
    }
}

TEST_F(ShippedHeroTest, TheMenuAndTheLevelsShowApartScenes)
{
    init("GeneralLevel");
    hero->playAnimationFromGroup("Idle", SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
    hero->playAnimationFromGroup("PetIdle", SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
    // Idle was started first so that there is something to keep: the refused request must leave it
    // current, not merely fail to start.
    EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup("Idle")) << "nothing of the menu's group plays in a level";

    init("MainMenu");
    hero->playAnimationFromGroup("PetIdle", SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
    hero->playAnimationFromGroup("Win", SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
    EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup("PetIdle")) << "nor a level's on the menu";
}

TEST_F(ShippedHeroTest, WinAnimationsPassTheDoorMarkerBeforeTheirEnd)
{
    struct Row {
        char const* name;
        char const* armature;
        int doorMarker;
    };
    std::vector<Row> const rows = {
        {"WinThumbsUp", "win_1_thumbs_up", 1},
        {"WinSalute", "win_2_salute", 1},
        {"WinDive", "win_4_dive", 0},
    };
    init("GeneralLevel");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(hero->isAnimationMemberOfGroup("Win", row.name));
        // The events are matched by the armature name in the row, so a changed mapping shows up
        // here and not as a ten-second wait for an end.
        ASSERT_EQ(row.armature, hero->getArmatureAnimationForActorAnimation(row.name));
        events.clear();
        hero->playAnimation(row.name, 0.0f, Tavrin::APM_ONCE, -1, true);
        ASSERT_TRUE(runUntilFinished(row.armature));
        // Stepping stopped at the frame that reported the end, so these are the markers passed up
        // to then; one that came later would be missing.
        std::vector<int> const markers = markersOf(row.armature);
        // Calling back() on an empty vector is undefined, hence the assertion first.
        ASSERT_FALSE(markers.empty());
        EXPECT_EQ(row.doorMarker, markers.back()) << "the door marker is the last one";
    }
}

TEST_F(ShippedHeroTest, TheMenuExitsEndInThePlayOnceAnimationsTheMenuWaitsFor)
{
    struct Row {
        char const* name;
        // The armature animation the exit ends in, which is the one waited for.
        char const* last;
        // The full list in order: t must pass 0 to 14 once each, s none at all.
        std::vector<int> markers;
    };
    std::vector<Row> const rows = {
        {"s", "main_jump_in_can", {}},
        {"t", "main_elevator_can", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        init("MainMenu");
        events.clear();
        // As the menu's Play starts them.
        hero->playAnimation(row.name, 0.0f, Tavrin::APM_ONCE, -1, false);
        ASSERT_TRUE(runUntilFinished(row.last));
        EXPECT_EQ(row.markers, markersOf(row.last));
        size_t finishes = 0;
        for (HeroEvent const& e : events)
            finishes += e.animation == row.last && e.type == Tavrin::AET_FINISHED;
        EXPECT_EQ(1u, finishes);
        // Two more seconds, time enough for a follow-up to show itself if one were queued.
        for (int frame = 0; frame < 60; ++frame)
            hero->update(1.0f / 30.0f);
        EXPECT_EQ(row.last, playing()) << "nothing follows: the menu leaves on that end";
    }
}

TEST_F(ShippedHeroTest, AnimationsTheScreenWaitsOnReportTheirEnd)
{
    std::vector<std::string> const names = {"TubeLandHeadUp", "TubeLandHeadDown", "TubeExitRockHeadUp",
                                            "TubeExitRockHeadDown", "TubeEnterRock", "FailCold", "FailSludge",
                                            "FailHot", "TalkHalversIn", "TalkOsricIn", "TalkVilmIn",
                                            "tube_tap_flipover", "tube_tap_flipback", "TubeTapWave", "TubeTapKick"};
    init("GeneralLevel");
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        events.clear();
        hero->playAnimation(name, 0.0f, Tavrin::APM_ONCE, -1, false);
        // Events carry armature names, so the name is mapped before the wait. Each animation must
        // end within the 300 frames.
        EXPECT_TRUE(runUntilFinished(hero->getArmatureAnimationForActorAnimation(name)));
    }
}

// The results pop-up turns him over on a tap and then loops the fall of the
// way he now faces, without a cross-fade: each tap animation ends in that pose.
TEST_F(ShippedHeroTest, TubeTapsEndFacingTheWayTheirFallLoopStarts)
{
    struct Row {
        char const* tap;
        char const* group;
        // The fall loop that faces the way the tap leaves him: a flip from head up is held against
        // the head-down fall, a wave against the head-up one.
        char const* fall;
    };
    std::vector<Row> const rows = {
        {"tube_tap_flipover", "TapTubeHeadUp", "TubeFallHeadDown"},
        {"TubeTapWave", "TapTubeHeadUp", "TubeFallHeadUp"},
        {"tube_tap_flipback", "TapTubeHeadDown", "TubeFallHeadUp"},
        {"TubeTapKick", "TapTubeHeadDown", "TubeFallHeadDown"},
    };
    init("GeneralLevel");
    float const turn = 2.0f * 3.14159265f;
    auto rootAngle = [&]() {
        // std::fmod keeps the sign of its first argument, so a negative angle gets a turn added:
        // -0.5 becomes about 5.78. The result lies between 0 and one turn.
        float const angle = std::fmod(hero->mSkeleton->getBone("root")->getLocalAngle(), turn);
        return angle < 0.0f ? angle + turn : angle;
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.tap);
        EXPECT_TRUE(hero->isAnimationMemberOfGroup(row.group, row.tap));
        hero->playAnimation(row.fall, 0.0f, Tavrin::APM_LOOP, -1, false);
        // One frame poses the bones, so the angle read next is the loop's near its start.
        hero->update(1.0f / 30.0f);
        float const fallAngle = rootAngle();
        // Drops whatever the fall loop reported, so that only the tap's events are searched.
        events.clear();
        hero->playAnimation(row.tap, 0.0f, Tavrin::APM_ONCE, -1, false);
        ASSERT_TRUE(runUntilFinished(hero->getArmatureAnimationForActorAnimation(row.tap)));
        float const difference = std::fabs(rootAngle() - fallAngle);
        // Takes the shorter way round the circle: 0.002 and 6.280 lie 6.278 apart by subtraction,
        // but only about 0.005 across the zero.
        EXPECT_LT(std::min(difference, turn - difference), 0.01f) << rootAngle() << " against " << fallAngle;
    }
}

TEST_F(ShippedHeroTest, IdleFollowsItselfAndEveryPartShowsItsPicture)
{
    init("FirstLevel");
    hero->playAnimationFromGroup("Idle", SkeletonActor::ASS_SOUNDS_ON, Tavrin::APM_ONCE, 0, false);
    // Twelve seconds of frames. The idle was asked to play once, so whatever follows it must come
    // from Idle or IdleVariation; the assertion stops at the first frame that shows something
    // else.
    for (int frame = 0; frame < 30 * 12; ++frame) {
        hero->update(1.0f / 30.0f);
        ASSERT_TRUE(hero->isCurrentAnimationMemberOfGroup("Idle") || hero->isCurrentAnimationMemberOfGroup("IdleVariation"))
            << "frame " << frame << ": " << playing();
    }

    struct Part {
        char const* sprite;
        float w, h;
    };
    std::vector<Part> const parts = {{"coat", 32, 36}, {"face", 32, 32}, {"hat", 32, 40}, {"beard", 28, 20},
                                     {"sleeve_l", 12, 24}, {"sleeve_r", 12, 24}, {"boot_l", 14, 20}, {"boot_r", 14, 20}};
    for (Part const& part : parts) {
        SCOPED_TRACE(part.sprite);
        Tavrin::Sprite* sprite = hero->mSkeleton->getSprite(part.sprite);
        ASSERT_NE(nullptr, sprite);
        // Checked before the frame size is read through it.
        ASSERT_FALSE(sprite->mCurrentAnimation.isNull());
        EXPECT_EQ(Tavrin::Vector2(part.w, part.h), sprite->mCurrentAnimation->getFrameSize());
    }
}

} // namespace
