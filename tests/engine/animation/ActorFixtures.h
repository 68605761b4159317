// What the skeleton actor tests share: a small skeleton with its animation
// file written into the content folder, a description written per test, a
// fresh sound manager whose media calls are recorded, and short readers of
// what the actor's skeleton is playing.
#pragma once

#include "AnimationFixtures.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundResource.h"
#include "support/ChannelTableScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ActorTests {

std::string const SKELETON = "/Skeletons/hero.skeleton";
std::string const DESCRIPTION = "/Animations/hero.xml";

// (armature animation name, length in seconds)
typedef std::vector<std::pair<std::string, int>> Armatures;

inline Armatures defaultArmatures()
{
    return {{"idle_arm", 1}, {"wave_arm", 1}, {"jump_arm", 1}, {"long_arm", 2}};
}

class ActorTest : public AnimationTests::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        mSound.reset(new TestSupport::ChannelTableScope());
        std::srand(11);
    }
    void TearDown() override
    {
        actor.reset();
        mSound.reset();
        ContentTest::TearDown();
    }

    // A root bone with an arm bone below it; the arm holds one sprite.
    void writeSkeleton(Armatures const& armatures = defaultArmatures())
    {
        write(SKELETON, "<Skeleton name=\"fromfile\" animations=\"/Animations/hero-anims.xml\">"
                        "<Bone name=\"root\"><Bone name=\"arm\" localPos=\"10 0\">"
                        "<Sprite name=\"hand\" relativePath=\"/Sprites/none.sprite\" localLayer=\"1\"/>"
                        "</Bone></Bone></Skeleton>");
        std::string animations = "<Animations>";
        for (auto const& armature : armatures) {
            std::string const curve = "/Curves/len" + std::to_string(armature.second) + ".xml";
            write(curve, AnimationTests::curveFile({{0.0f, 0.0f}, {float(armature.second), 0.5f}}));
            animations += "<Animation name=\"" + armature.first + "\" fps=\"30\" forceFPS=\"false\">"
                          "<NodeAnimationTrack node=\"arm\" angleRelCurvePath=\"" + curve + "\"/></Animation>";
        }
        write("/Animations/hero-anims.xml", animations + "</Animations>");
    }

    void writeDescription(std::string const& body)
    {
        write(DESCRIPTION, "<AnimationList>" + body + "</AnimationList>");
    }

    // A new actor with the standard skeleton and the given description.
    Tavrin::SkeletonActor& load(std::string const& body, Armatures const& armatures = defaultArmatures())
    {
        writeSkeleton(armatures);
        writeDescription(body);
        actor.reset(new Tavrin::SkeletonActor());
        actor->loadSkeletonWithAnimationDescriptions("HERO", SKELETON, DESCRIPTION);
        return *actor;
    }

    Tavrin::AnimationManager& manager() { return actor->mSkeleton->mAnimationManager; }

    // The armature animation the skeleton plays now; empty for none.
    std::string playing()
    {
        if (actor->mSkeleton == nullptr || manager().mCurrentAnimation == nullptr)
            return std::string();
        return manager().mCurrentAnimation->mName;
    }

    // A loaded sound of its own size, so the media log tells it apart.
    Tavrin::SoundResource* addSound(int group, uint32_t size)
    {
        std::string const filename = "/Audio/sound" + std::to_string(size) + ".raw";
        write(filename, std::string(size, '\0'));
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        sounds->addSound(unsigned(group), filename, false, 1.0f, true, false, false);
        return sounds->getSoundGroups().at(unsigned(group)).available.back().resource.get();
    }

    // Buffers started on the media channels, by size.
    std::vector<uint32_t> playedSizes() const
    {
        std::vector<uint32_t> sizes;
        for (TestSupport::MediaCallLog::Call const& call : media.named("PlayBuffer"))
            sizes.push_back(call.length);
        return sizes;
    }

    TestSupport::MediaCallLog media;
    std::unique_ptr<Tavrin::SkeletonActor> actor;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace ActorTests
