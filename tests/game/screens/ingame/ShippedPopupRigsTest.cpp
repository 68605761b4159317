// The bonus results' villain and balloon the build ships, loaded the way the
// results pop-up loads them: every animation, group and bone it asks for by
// name is there, the play-once ones report their end and the idles keep going.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/Bone.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Tavrin::SkeletonActor;

namespace {

// Each row drives every test: load() takes the paths, the animation names are resolved to armature
// names through the actor, and bones and parts are looked up on the loaded skeleton. An empty list
// only makes its loop run zero times, as groups does for the first row.
struct Rig {
    char const* name;
    char const* skeleton;
    char const* description;
    // Played once by the pop-up, each must report its end.
    std::vector<std::string> once;
    // Looped by the pop-up: the actor's name and its armature's, which the pop-up compares.
    std::string idle;
    std::string idleArmature;
    std::vector<std::string> groups;
    std::vector<std::string> bones;
    // Sprite name and the size of its picture in the atlas.
    struct Part {
        char const* sprite;
        float w, h;
    };
    std::vector<Part> parts;
};

// Both ends count, so the names run from BALLOON_1 to BALLOON_10 and there is no BALLOON_0.
std::vector<std::string> balloonAnimations()
{
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back("BALLOON_" + std::to_string(i));
    return names;
}

// The table is built on the first call and kept, so references into it stay valid. Its order
// matters: the knot test takes the balloon as index 1.
std::vector<Rig> const& rigs()
{
    static std::vector<Rig> const table = {
        {"VILM_POPUP", "/Varno/Skeletons/vilm_puffwicke.skeleton", "/Varno/Animations/vilm_puffwicke.xml",
         balloonAnimations(), "BALLOON_IDLE", "balloon_idle", {}, {"root", "head", "arm_l", "arm_r", "leg_l", "leg_r"},
         {{"cloak", 36, 48}, {"face", 28, 30}, {"hat", 30, 34}, {"sleeve_l", 10, 30}, {"sleeve_r", 10, 30},
          {"boot_l", 12, 22}, {"boot_r", 12, 22}}},
        {"Puffwicke", "/Varno/Skeletons/puffwicke.skeleton", "/Varno/Animations/puffwicke.xml",
         {"puffwicke_tap_spin", "puffwicke_tap_bounce", "puffwicke_tap_wobble"}, "puffwicke_idle", "puffwicke_idle",
         {"Tap"}, {"root", "ikBoneName123"}, {{"body", 48, 56}, {"knot", 10, 8}}},
    };
    return table;
}

class ShippedPopupRigsTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        search.reset(new TestSupport::FileSearchScope(VARNO_CONTENT_BUILD_DIR, {""}));
        // A fixed seed makes whatever draws from rand() see the same sequence in every run.
        std::srand(3);
    }
    void TearDown() override
    {
        // The actor goes first, in reverse of the set-up. Its event callback also points at this
        // fixture, so it must not outlive it.
        actor.reset();
        search.reset();
    }

    // Loads the rig as the pop-up does, with an empty scene, its events recorded.
    void load(Rig const& rig)
    {
        // A new actor replaces the one of the previous row, so a test can call this once per rig.
        actor.reset(new SkeletonActor());
        actor->loadSkeletonWithAnimationDescriptions(rig.name, rig.skeleton, rig.description);
        // A fatal assertion leaves only this helper, not the test. That is why callers check
        // HasFatalFailure() before they touch the skeleton.
        ASSERT_NE(nullptr, actor->mSkeleton) << "the skeleton file loads";
        actor->mSkeleton->mAnimationManager.registerEventCallback(
            this, Tavrin::static_pointer_cast<Tavrin::Callback>(
                      Tavrin::SharedPtr<Tavrin::MemberCallback<ShippedPopupRigsTest>>(
                          new Tavrin::MemberCallback<ShippedPopupRigsTest>(this, &ShippedPopupRigsTest::onEvent))));
        actor->init(Tavrin::Vector2(640.0f, 360.0f), std::string(), Tavrin::Vector2(1.0f, 1.0f), true);
        // Drops anything reported during init(), so a test starts with no recorded ends.
        finished.clear();
    }

    // Records armature names, not actor names, so waiting for an end means comparing with the
    // resolved armature name.
    void onEvent(void* parameters)
    {
        auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(parameters);
        if (record->type == Tavrin::AET_FINISHED)
            finished.push_back(record->animation->mName);
    }

    // Frames of 1/30 s until the armature reports its end, at most ten seconds.
    bool runUntilFinished(std::string const& armature)
    {
        // The list is searched but not cleared here. The caller has to empty it first, or an older
        // end of the same name would count after the first frame.
        for (int frame = 0; frame < 300; ++frame) {
            actor->update(1.0f / 30.0f);
            for (std::string const& name : finished) {
                if (name == armature)
                    return true;
            }
        }
        return false;
    }

    std::string playing() const
    {
        Tavrin::Animation* current = actor->mSkeleton->mAnimationManager.mCurrentAnimation;
        return current != nullptr ? current->mName : std::string();
    }

    std::unique_ptr<TestSupport::FileSearchScope> search;
    std::unique_ptr<SkeletonActor> actor;
    std::vector<std::string> finished;
};

TEST_F(ShippedPopupRigsTest, EachRigLoadsWithItsBonesAndPictures)
{
    for (Rig const& rig : rigs()) {
        SCOPED_TRACE(rig.name);
        // Declared inside the loop so that each rig is judged by its own messages alone.
        TestSupport::LogCapture log;
        load(rig);
        if (HasFatalFailure())
            return;
        // A step of no length lets the first update's messages reach the log without moving the
        // animation on.
        actor->update(0.0f);
        for (auto const& line : log.mLines) {
            if (line.severity >= Tavrin::Logger::LOG_NOTICE)
                ADD_FAILURE() << "loading said: " << line.text;
        }
        for (std::string const& bone : rig.bones)
            EXPECT_NE(nullptr, actor->mSkeleton->getBone(bone)) << bone;
        for (Rig::Part const& part : rig.parts) {
            SCOPED_TRACE(part.sprite);
            Tavrin::Sprite* sprite = actor->mSkeleton->getSprite(part.sprite);
            // Fatal, because the following lines dereference the sprite and then its animation.
            ASSERT_NE(nullptr, sprite);
            ASSERT_FALSE(sprite->mCurrentAnimation.isNull());
            EXPECT_EQ(Tavrin::Vector2(part.w, part.h), sprite->mCurrentAnimation->getFrameSize());
        }
    }
}

TEST_F(ShippedPopupRigsTest, PlayOnceAnimationsReportTheirEnd)
{
    for (Rig const& rig : rigs()) {
        load(rig);
        if (HasFatalFailure())
            return;
        for (std::string const& name : rig.once) {
            SCOPED_TRACE(std::string(rig.name) + " " + name);
            std::string const armature = actor->getArmatureAnimationForActorAnimation(name);
            ASSERT_NE("ERR", armature);
            ASSERT_NE(nullptr, actor->mSkeleton->mAnimationManager.getAnimation(armature));
            // Forgets earlier ends, so the one awaited below must come from this animation.
            finished.clear();
            actor->playAnimation(name, 0.0f, Tavrin::APM_ONCE, -1, true);
            // Read before any update, so playAnimation itself must have made the switch.
            EXPECT_EQ(armature, playing());
            EXPECT_TRUE(runUntilFinished(armature));
        }
    }
}

TEST_F(ShippedPopupRigsTest, IdlesLoopUnderTheArmatureNameThePopupComparesWith)
{
    for (Rig const& rig : rigs()) {
        SCOPED_TRACE(rig.name);
        load(rig);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(rig.idleArmature, actor->getArmatureAnimationForActorAnimation(rig.idle));
        actor->playAnimation(rig.idle, 0.0f, Tavrin::APM_LOOP, -1, false);
        // 180 frames make six seconds, during which a looping idle must report no end at all.
        for (int frame = 0; frame < 30 * 6; ++frame)
            actor->update(1.0f / 30.0f);
        EXPECT_EQ(rig.idleArmature, playing());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(finished.empty()) << finished.front();
    }
}

TEST_F(ShippedPopupRigsTest, EveryGroupPlaysAMember)
{
    for (Rig const& rig : rigs()) {
        load(rig);
        if (HasFatalFailure())
            return;
        for (std::string const& group : rig.groups) {
            SCOPED_TRACE(std::string(rig.name) + " " + group);
            // Several draws, since a group may give a different member each time. No update runs
            // between them, so each draw replaces an animation that has not advanced.
            for (int draw = 0; draw < 8; ++draw) {
                actor->playAnimationFromGroup(group, SkeletonActor::ASS_SOUNDS_OFF, Tavrin::APM_ONCE, -1, false);
                EXPECT_TRUE(actor->isCurrentAnimationMemberOfGroup(group));
                EXPECT_NE(nullptr, actor->mSkeleton->mAnimationManager.getAnimation(playing())) << playing();
            }
        }
    }
}

// The rope hangs from the knot: the anchor bone sits below the balloon's middle on the screen.
TEST_F(ShippedPopupRigsTest, TheBalloonsKnotIsBelowItsMiddleOnTheScreen)
{
    load(rigs()[1]);
    if (HasFatalFailure())
        return;
    actor->playAnimation("puffwicke_idle", 0.0f, Tavrin::APM_LOOP, -1, false);
    // Applies the idle's first pose before the bones' world positions are read.
    actor->update(0.0f);
    Tavrin::Bone* knot = actor->mSkeleton->getBone("ikBoneName123");
    Tavrin::Bone* root = actor->mSkeleton->getBone("root");
    ASSERT_NE(nullptr, knot);
    ASSERT_NE(nullptr, root);
    // Screen y grows downwards, so lower means larger: with the root at 360 the knot must lie
    // beyond 380.
    EXPECT_GT(knot->getWorldPosition().y, root->getWorldPosition().y + 20.0f);
}

} // namespace
