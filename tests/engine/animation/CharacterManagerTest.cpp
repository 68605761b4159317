/*
 * Checks how CharacterManager creates, finds and deletes skeleton actors by integer id, and that
 * its destructor deletes those left. A deleted actor cannot be inspected, so the tests watch what
 * it held: owners of a curve shared by the skeletons' animations, and waiting entries in
 * Skeleton::mCallbackMap. Apart from the singleton test, each test has a manager of its own on the
 * stack, so its actors end with the test.
 */
#include "engine/animation/CharacterManager.h"

#include "ActorFixtures.h"

#include "engine/core/CurveManager.h"

#include <gtest/gtest.h>

#include <memory>

using Tavrin::CharacterManager;
using Tavrin::SkeletonActor;

namespace {

int const HERO = 1000;

class CharacterManagerTest : public ActorTests::ActorTest {
protected:
    // Owners of the curve every armature animation of the test skeleton shares.
    int curveOwners()
    {
        Tavrin::SharedPtr<Tavrin::Curve> curve;
        Tavrin::CurveManager::getInstancePtr()->getCurve(&curve, "/Curves/len1.xml", Tavrin::SharedPtr<Tavrin::Callback>());
        // The local pointer is an owner too, so it is subtracted. The tests compare differences,
        // which lets any constant owner cancel out.
        return curve.getCount() - 1;
    }
    void loadHero(SkeletonActor* hero)
    {
        hero->loadSkeletonWithAnimationDescriptions("VARNO", ActorTests::SKELETON, ActorTests::DESCRIPTION);
    }
};

} // namespace

TEST_F(CharacterManagerTest, TheInstanceIsOneAndTheSame)
{
    CharacterManager* first = CharacterManager::getInstancePtr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CharacterManager::getInstancePtr());
}

TEST_F(CharacterManagerTest, CreatingATakenIdReturnsNullAndKeepsTheFirstActor)
{
    CharacterManager characters;
    SkeletonActor* hero = characters.createSkeletonActorWithID(HERO);
    ASSERT_NE(nullptr, hero);
    EXPECT_FALSE(hero->mLoaded) << "new and empty";
    EXPECT_EQ(nullptr, hero->mSkeleton);
    EXPECT_EQ(nullptr, characters.createSkeletonActorWithID(HERO));
    EXPECT_EQ(hero, characters.getSkeletonActorWithID(HERO));
    EXPECT_EQ(1u, characters.mActors.size());
    EXPECT_EQ(nullptr, characters.getSkeletonActorWithID(7));
}

TEST_F(CharacterManagerTest, DestroyingRemovesOnlyWhatIsThereAndAFreedIdMakesANewActor)
{
    writeSkeleton();
    writeDescription("<Animations><Animation name=\"idle\" armatureName=\"idle_arm\"/></Animations>");
    CharacterManager characters;
    loadHero(characters.createSkeletonActorWithID(HERO));
    ASSERT_TRUE(characters.getSkeletonActorWithID(HERO)->mLoaded);
    // Taken after the load, so the hero's three animations are already counted.
    int const withHero = curveOwners();

    characters.destroySkeletonActorWithID(42);
    EXPECT_EQ(1u, characters.mActors.size());
    EXPECT_EQ(withHero, curveOwners()) << "nothing was deleted";

    characters.destroySkeletonActorWithID(HERO);
    EXPECT_EQ(nullptr, characters.getSkeletonActorWithID(HERO));
    EXPECT_TRUE(characters.mActors.empty());
    EXPECT_EQ(withHero - 3, curveOwners()) << "the hero's skeleton and its three animations went with it";

    SkeletonActor* again = characters.createSkeletonActorWithID(HERO);
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->mLoaded);
    EXPECT_TRUE(again->mAnimationNames.empty());
    EXPECT_EQ(nullptr, again->mSkeleton);
}

TEST_F(CharacterManagerTest, TheManagersEndDeletesEveryActorLeft)
{
    writeSkeleton();
    writeDescription("");
    int const before = curveOwners();
    {
        // The inner block ends the manager's life before the last two checks, so they see what its
        // destructor did.
        CharacterManager characters;
        for (int id : {HERO, 3, 2000})
            loadHero(characters.createSkeletonActorWithID(id));
        characters.createSkeletonActorWithID(5)->loadSkeletonWithAnimationDescriptions(
            "LOST", "/Skeletons/missing.skeleton", ActorTests::DESCRIPTION);
        // Three loaded actors with three animations each add 9 owners; actor 5, whose skeleton
        // file is missing, adds none and accounts for the one waiting callback.
        EXPECT_EQ(before + 3 * 3, curveOwners());
        EXPECT_EQ(1u, Tavrin::Skeleton::mCallbackMap.size());
    }
    EXPECT_EQ(before, curveOwners()) << "each skeleton released its animations";
    EXPECT_TRUE(Tavrin::Skeleton::mCallbackMap.empty()) << "the actor still waiting for its skeleton went too";
}
