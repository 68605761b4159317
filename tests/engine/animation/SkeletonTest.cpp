/*
 * Checks skeletons that come into being in two ways: read from XML through the file manager, and
 * put together bone by bone in code. The file-based tests share a fixture that writes a curve
 * collection, a skeleton and its animations, starts a load and lets a callback pass the finished
 * skeleton to a receiver, which owns it from then on. Pending loads sit in a static map keyed by
 * path, so the fixture empties that map around each test. The tests built in code need no files
 * and look at ownership, bind poses and sprite scale.
 */
#include "engine/animation/Skeleton.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Bone.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/core/BufferWriter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"

#include "AnimationFixtures.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <type_traits>

using namespace Tavrin;

// A copy would hold the same raw node pointers as its source, and both destructors would delete
// them. Making this a compile-time check means a copy constructor added by accident stops the
// build.
static_assert(!std::is_copy_constructible<Skeleton>::value, "a skeleton owns its bones and sprites");
static_assert(!std::is_copy_assignable<Skeleton>::value, "a skeleton owns its bones and sprites");

namespace {

// A version-1 curve collection of linear curves.
std::string collection(std::vector<std::pair<std::string, SharedPtr<Curve>>> const& curves)
{
    // The layout is a magic number, the curve count, then for each curve its name length, name,
    // type and data. The length counts the terminating zero, so "armAngle" with its 8 letters is
    // stored as 9.
    std::string bytes;
    // Numbers go through the engine's own writer, so the byte order is the one the engine uses and
    // not one assumed by the test.
    auto u32 = [&bytes](uint32_t value) {
        char b[4];
        BufferWriter(b).writeU32(value);
        bytes.append(b, 4);
    };
    u32(CurveManager::COLLECTION_V1_MAGIC);
    u32(uint32_t(curves.size()));
    for (auto const& entry : curves) {
        u32(uint32_t(entry.first.size() + 1));
        bytes += entry.first;
        bytes.push_back('\0');
        u32(2); // linear
        // Naming the class in the call bypasses virtual dispatch, so size and bytes both come from
        // Curve itself even where the object's class overrides them. The buffer has to be sized
        // first, since the write goes straight into it.
        std::vector<char> b(entry.second->Curve::getWriteSize(0));
        entry.second->Curve::writeToBuffer(b.data());
        bytes.append(b.data(), b.size());
    }
    return bytes;
}

// Keeps every skeleton it is handed, and owns them.
struct Receiver {
    // The callback argument is the address of a skeleton pointer, not the skeleton, hence the
    // extra dereference. The unique_ptr takes ownership here, so nobody else may delete the
    // skeleton afterwards.
    void onLoaded(void* p) { skeletons.emplace_back(*static_cast<Skeleton**>(p)); }
    // The callback is bound to this object's address, so the receiver must stay in place and alive
    // for as long as a request holding the callback can still be answered.
    SharedPtr<Callback> callback() { return AnimationTests::bind(this, &Receiver::onLoaded); }
    std::vector<std::unique_ptr<Skeleton>> skeletons;
};

// One frame over a stand-in texture of its own GL name, so the batch keeps the sprites apart.
SharedPtr<SpriteAnimation> frameOfTexture(std::string const& name, int32_t glName)
{
    // The animation and its frames each hold a texture of their own. Both are replaced, otherwise
    // the frames would still refer to the one the helper gave them.
    SharedPtr<SpriteAnimation> animation = TestSupport::framedAnimation(name, 2, 2.0f, SpriteAnimation::PM_LOOP);
    animation->mTexture = TestSupport::standInTexture("/t" + std::to_string(glName), glName);
    for (auto& frame : animation->mFrames)
        frame.texture = animation->mTexture;
    return animation;
}

// The oddities are deliberate: "hand" and "glove" share local layer 2, "leg" gives its angle in
// both units, a bone and a sprite are both called "arm", "Note" is an unknown element and "stray"
// hangs directly under the root. The tests below depend on each of these, so changing the text
// changes what they prove.
char const* const HERO =
    "<Skeleton name=\"hero\" curveCollection=\"/Curves/hero.bin\" animations=\"/Animations/hero.xml\">"
    "<Bone name=\"hip\" localPos=\"1 2\">"
    "<Bone name=\"arm\" localAngleDeg=\"90\" localScale=\"2 3\">"
    "<Sprite name=\"hand\" relativePath=\"/Sprites/none.sprite\" localLayer=\"2\" localPos=\"0 1\"/>"
    "<Sprite name=\"glove\" relativePath=\"/Sprites/none.sprite\" localLayer=\"2\"/>"
    "</Bone>"
    "<Bone name=\"leg\" localAngleDeg=\"90\" localAngleRad=\"3\"/>"
    "<Sprite name=\"body\" relativePath=\"/Sprites/none.sprite\" localLayer=\"1\"/>"
    "<Sprite name=\"arm\" relativePath=\"/Sprites/none.sprite\" localLayer=\"0\"/>"
    "<Note name=\"ignored\"/>"
    "</Bone>"
    "<Bone name=\"tail\" localAngleRad=\"0.25\"/>"
    "<Sprite name=\"stray\" relativePath=\"/Sprites/none.sprite\" localLayer=\"5\"/>"
    "</Skeleton>";

// Node "nose" and sprite "ghost" do not exist in the skeleton, and the second event of "hand" has
// no "loops". The ghost's event at time 9 lies well past the length of 2 that the load test
// expects.
char const* const HERO_ANIMATIONS =
    "<Animations>"
    "<Animation name=\"wave\" fps=\"0\" forceFPS=\"no\">"
    "<NodeAnimationTrack node=\"arm\" angleRelCurvePath=\"armAngle\"/>"
    "<NodeAnimationTrack node=\"nose\" angleRelCurvePath=\"armAngle\"/>"
    "<SpriteAnimationTrack sprite=\"hand\">"
    "<SpriteAnimationEvent time=\"0.5\" animationName=\"open\" loops=\"yes\" singleFrame=\"no\"/>"
    "<SpriteAnimationEvent time=\"0.75\" animationName=\"shut\" singleFrame=\"no\"/>"
    "</SpriteAnimationTrack>"
    "<SpriteAnimationTrack sprite=\"ghost\"><SpriteAnimationEvent time=\"9\" animationName=\"x\" loops=\"no\" "
    "singleFrame=\"no\"/></SpriteAnimationTrack>"
    "</Animation>"
    "<Animation name=\"rest\" fps=\"24\" forceFPS=\"YES\"/>"
    "</Animations>";

class SkeletonFileTest : public AnimationTests::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // The map is static and outlives a test. An entry left behind, as a load of a missing file
        // does, would upset the counts of the next test and could hold a callback to a receiver
        // that is gone.
        Skeleton::mCallbackMap.clear();
        // The curve rises from 0 at time 0 to 1 at time 2. At time 1 it therefore reads 0.5, the
        // figure the playback tests rely on.
        write("/Curves/hero.bin", collection({{"armAngle", AnimationTests::curve({{0, 0}, {2, 1}})}}));
        write("/Skeletons/hero.skeleton", HERO);
        write("/Animations/hero.xml", HERO_ANIMATIONS);
    }
    void TearDown() override
    {
        // The skeletons are destroyed before the base fixture is torn down, so their destructors
        // still run in the surroundings they were loaded in.
        receiver.skeletons.clear();
        Skeleton::mCallbackMap.clear();
        ContentTest::TearDown();
    }
    Skeleton* loadHero(std::string const& name = "heroA")
    {
        // With the files in place the answer arrives inside this call, which is why the result can
        // be read on the next line. The returned pointer is borrowed from the receiver, and is
        // null if nothing has been received.
        Skeleton::loadSkeletonWithCallback("/Skeletons/hero.skeleton", receiver.callback(), Vector2(5, 6), 0.5f,
                                           Vector2(2, 2), name);
        return receiver.skeletons.empty() ? nullptr : receiver.skeletons.back().get();
    }

    Receiver receiver;
};

} // namespace

TEST_F(SkeletonFileTest, LoadsBonesSpritesAndAnimationsThroughTheFileManager)
{
    TestSupport::LogCapture log;
    Skeleton* skeleton = loadHero();
    ASSERT_EQ(1u, receiver.skeletons.size());
    ASSERT_NE(nullptr, skeleton);
    // Once a request is answered its entry is gone, so the same path can be asked for again under
    // the plain key.
    EXPECT_TRUE(Skeleton::mCallbackMap.empty());
    // The name passed to the load call wins over the name "hero" in the file.
    EXPECT_STREQ("heroA", skeleton->getName());
    EXPECT_EQ(Skeleton::GROUP_ID, skeleton->mGroupID);
    EXPECT_EQ(Vector2(5, 6), skeleton->mLocalPosition);
    EXPECT_FLOAT_EQ(0.5f, skeleton->mLocalAngle);
    EXPECT_EQ(Vector2(2, 2), skeleton->mLocalScale);
    EXPECT_EQ("/Curves/hero.bin", skeleton->mCurveCollectionName);

    Bone* hip = skeleton->getBone("hip");
    Bone* arm = skeleton->getBone("arm");
    Bone* leg = skeleton->getBone("leg");
    ASSERT_TRUE(hip && arm && leg && skeleton->getBone("tail"));
    EXPECT_EQ(skeleton, hip->mParent);
    EXPECT_EQ(hip, arm->mParent);
    EXPECT_EQ(skeleton, arm->mSkeleton);
    EXPECT_EQ(Bone::GROUP_ID, arm->mGroupID);
    EXPECT_EQ(Vector2(1, 2), hip->mLocalPosition);
    EXPECT_EQ(Vector2(2, 3), arm->mLocalScale);
    // 90 degrees is half of pi, 1.5707963. "leg" also says 3 radians, which must not show up.
    EXPECT_FLOAT_EQ(1.5707963f, arm->mLocalAngle);
    EXPECT_FLOAT_EQ(1.5707963f, leg->mLocalAngle) << "degrees win over radians";
    EXPECT_FLOAT_EQ(0.25f, skeleton->getBone("tail")->mLocalAngle);

    Sprite* hand = skeleton->getSprite("hand");
    ASSERT_NE(nullptr, hand);
    EXPECT_EQ(arm, hand->mParent);
    EXPECT_EQ(Vector2(0, 1), hand->mLocalPosition);
    EXPECT_EQ(hip, skeleton->getSprite("body")->mParent);
    EXPECT_EQ(nullptr, skeleton->getSprite("stray")) << "a sprite under the root is ignored";
    EXPECT_EQ(arm, skeleton->getNode("arm")) << "the bone before the sprite of that name";
    EXPECT_EQ(skeleton->getSprite("body"), skeleton->getNode("body"));
    EXPECT_EQ(nullptr, skeleton->getNode("nose"));

    ASSERT_EQ(4u, skeleton->mBindPose.size());
    // The bind pose holds an untouched transform for all four bones although "hip" stands at (1,
    // 2). Loading a transform does not record it; that takes a call to setBindPose.
    for (auto const& entry : skeleton->mBindPose) {
        EXPECT_EQ(Vector2(0, 0), entry.second.localPosition) << entry.first->getName();
        EXPECT_EQ(Vector2(1, 1), entry.second.localScale);
        EXPECT_FLOAT_EQ(0.0f, entry.second.localAngle);
    }

    // The collection came first, so the node track found its curve at once.
    AnimationManager& animations = skeleton->mAnimationManager;
    EXPECT_EQ(2u, animations.mAnimations.size());
    Animation* wave = animations.getAnimation("wave");
    ASSERT_NE(nullptr, wave);
    EXPECT_EQ(&animations, wave->mManager);
    ASSERT_EQ(1u, wave->mNodeTracks.size()) << "the track for a missing node is dropped";
    EXPECT_EQ(arm, wave->mNodeTracks[0]->mNode);
    // The length comes from the curve, whose last point is at time 2.
    EXPECT_FLOAT_EQ(2.0f, wave->mLength);
    ASSERT_EQ(1u, wave->mSpriteTracks.size()) << "the track for a missing sprite is dropped";
    EXPECT_EQ(1u, wave->mSpriteTracks[0]->mEventCount) << "the event without \"loops\" is skipped";
    EXPECT_TRUE(wave->mSpriteTracks[0]->mEvents[0].loops);
    // The value is written "YES" in the file, so upper case has to be accepted as well.
    EXPECT_TRUE(animations.getAnimation("rest")->mForceFPS);
    EXPECT_TRUE(log.contains("\"loops\""));

    animations.playAnimation("wave", APM_LOOP, -1);
    // Halfway along the curve the value is 0.5. The arm ends at exactly that angle, so the 90
    // degrees from the file are replaced and not added to.
    skeleton->update(1.0f);
    EXPECT_FLOAT_EQ(0.5f, arm->mLocalAngle);
}

TEST_F(SkeletonFileTest, DrawsOneSpritePerLocalLayerInAscendingOrder)
{
    Skeleton* skeleton = loadHero();
    ASSERT_NE(nullptr, skeleton);
    // Texture names fall as local layers rise: "arm" is layer 0 with 30, "body" layer 1 with 20,
    // "hand" layer 2 with 10. Sorting by texture would give 10, 20, 30, so it cannot be mistaken
    // for sorting by layer.
    std::map<std::string, int32_t> const textures = {{"arm", 30}, {"body", 20}, {"hand", 10}, {"glove", 40}};
    for (auto const& entry : textures)
        skeleton->getSprite(entry.first)->addAnimation(frameOfTexture("still", entry.second));
    skeleton->setLayer(7);
    SpriteBatch batch;
    batch.start();
    skeleton->draw(&batch);
    // The whole skeleton goes into one batch layer, the 7 set above. Local layers only order the
    // sprites within it.
    ASSERT_EQ(1u, batch.getLayers().size());
    EXPECT_EQ(7, batch.getLayers().begin()->first);
    std::vector<uint32_t> order;
    for (SpriteBatch::DrawAction const* action : batch.getLayers().begin()->second)
        order.push_back(action->textureName);
    EXPECT_EQ((std::vector<uint32_t>{30, 20, 10}), order) << "layers 0, 1, 2; the second sprite of layer 2 is not drawn";

    Sprite* glove = skeleton->getSprite("glove");
    // setLayer did not reach "glove", because "hand" already holds local layer 2. Colour and
    // updates, checked next, do reach it.
    EXPECT_EQ(0, glove->mLayer);
    skeleton->setColor(Color(1, 2, 3, 4));
    EXPECT_EQ(Color(1, 2, 3, 4), glove->mTint) << "coloured though not drawn";
    // The animation has to be playing before the update, as the check reads the time of the
    // current animation.
    glove->playAnimation("still");
    skeleton->update(0.25f);
    EXPECT_FLOAT_EQ(0.25f, glove->mCurrentAnimation->mTime) << "updated though not drawn";
}

TEST_F(SkeletonFileTest, ScreenSpaceFlipsTheYScaleOnceAndMirrorsTheAnimations)
{
    Skeleton* skeleton = loadHero();
    ASSERT_NE(nullptr, skeleton);
    skeleton->setScreenSpace(true);
    // The skeleton was loaded with scale (2, 2), and only the Y part changes sign. The second call
    // below must not turn it back to 2.
    EXPECT_EQ(Vector2(2, -2), skeleton->mLocalScale);
    skeleton->setScreenSpace(true);
    EXPECT_EQ(Vector2(2, -2), skeleton->mLocalScale);
    EXPECT_TRUE(skeleton->mAnimationManager.mMirror);
    EXPECT_TRUE(skeleton->getSprite("hand")->mScreenSpace);
    EXPECT_TRUE(skeleton->getSprite("glove")->mScreenSpace);

    skeleton->mAnimationManager.playAnimation("wave", APM_LOOP, -1);
    skeleton->update(1.0f);
    // At time 1 the curve reads 0.5, and mirroring negates it.
    EXPECT_FLOAT_EQ(-0.5f, skeleton->getBone("arm")->mLocalAngle);

    skeleton->setScreenSpace(false);
    EXPECT_EQ(Vector2(2, -2), skeleton->mLocalScale) << "turning it off changes only the flags";
    EXPECT_FALSE(skeleton->mAnimationManager.mMirror);
    EXPECT_FALSE(skeleton->getSprite("hand")->mScreenSpace);
}

// Holds the reads it is asked for and answers each one itself from the
// content folder when released; later reads go on to the next source.
class AnsweringHolder : public AnimationTests::HoldingHandler {
public:
    // Only a reference to the folder is kept, so the folder must outlive the holder.
    explicit AnsweringHolder(TestSupport::TempDir const& content) : mContent(content) {}
    void answer()
    {
        // Holding ends before the first answer, because a skeleton's callback asks for its curve
        // and animation files in turn. If those were held too, the load would never finish.
        holding = false;
        std::vector<Held> waiting;
        // The requests are moved into a local list, so a callback that leads to changes in the
        // held list cannot disturb the loop.
        waiting.swap(held);
        for (Held const& request : waiting) {
            // The leading slash is dropped to make the name relative to the folder:
            // "/Skeletons/hero.skeleton" becomes "Skeletons/hero.skeleton".
            std::ifstream in(mContent.file(request.name.substr(1)), std::ios::binary);
            std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            char* buffer = new char[bytes.size()];
            std::copy(bytes.begin(), bytes.end(), buffer);
            _readSuccess(request.name, this);
            // The record carries the address of the request's own user data, through which the
            // number given to a second request for the same path travels back. It is valid only
            // while the callback runs.
            FileManager::ReadFileCallbackParameters record{request.name, buffer, uint32_t(bytes.size()),
                                                           request.name, getName(), &request.userData};
            request.callback->invoke(&record);
            // The buffer is freed through the record and not the local pointer. A callback that
            // keeps the bytes can set the field to null, and deleting null does nothing.
            delete[] record.buffer;
        }
    }

private:
    TestSupport::TempDir const& mContent;
};

TEST_F(SkeletonFileTest, TwoPendingRequestsForOnePathFindTheirOwnEntries)
{
    AnsweringHolder holder(content);
    // Both requests must be open at the same time. Without the holder the first would be answered
    // within its own call, and the second would find the plain key free again.
    files->addFileHandler(10, &holder);
    Receiver first;
    Receiver second;
    Skeleton::loadSkeletonWithCallback("/Skeletons/hero.skeleton", first.callback(), Vector2(0, 0), 0.0f,
                                       Vector2(1, 1), "one");
    Skeleton::loadSkeletonWithCallback("/Skeletons/hero.skeleton", second.callback(), Vector2(0, 0), 0.0f,
                                       Vector2(1, 1), "two");
    ASSERT_EQ(2u, Skeleton::mCallbackMap.size());
    EXPECT_EQ(1u, Skeleton::mCallbackMap.count("/Skeletons/hero.skeleton"));
    // The second request's key is the path with its number appended, here 1. The same number goes
    // along in the user data, while the first request carries none.
    EXPECT_EQ(1u, Skeleton::mCallbackMap.count("/Skeletons/hero.skeleton1"));
    ASSERT_EQ(2u, holder.held.size());
    EXPECT_FALSE(holder.held[0].userData.keyExists("file_num"));
    ASSERT_TRUE(holder.held[1].userData.keyExists("file_num"));
    EXPECT_EQ(1, holder.held[1].userData["file_num"].asInt());

    holder.answer();
    // The holder is a local object, so it has to be taken out before it goes out of scope and
    // leaves the file manager with a dangling pointer.
    files->removeFileHandler(&holder);
    ASSERT_EQ(1u, first.skeletons.size());
    ASSERT_EQ(1u, second.skeletons.size());
    EXPECT_STREQ("one", first.skeletons[0]->getName());
    EXPECT_STREQ("two", second.skeletons[0]->getName());
    EXPECT_TRUE(Skeleton::mCallbackMap.empty());
}

TEST_F(SkeletonFileTest, UnreadableFileNeverAnswersAndAnotherRootDropsTheRequest)
{
    Skeleton::loadSkeletonWithCallback("/Skeletons/missing.skeleton", receiver.callback(), Vector2(0, 0), 0.0f,
                                       Vector2(1, 1), "x");
    EXPECT_TRUE(receiver.skeletons.empty());
    // A failed read brings no callback at all, so a caller cannot wait for one. The entry remains
    // until the fixture clears the map.
    EXPECT_EQ(1u, Skeleton::mCallbackMap.count("/Skeletons/missing.skeleton")) << "stays pending";

    write("/Skeletons/other.skeleton", "<Skeletons name=\"x\"/>");
    Skeleton::loadSkeletonWithCallback("/Skeletons/other.skeleton", receiver.callback(), Vector2(0, 0), 0.0f,
                                       Vector2(1, 1), "x");
    EXPECT_TRUE(receiver.skeletons.empty());
    // Here the file was read but its root is "Skeletons" and not "Skeleton". The caller again
    // hears nothing, yet this time the entry is removed.
    EXPECT_EQ(0u, Skeleton::mCallbackMap.count("/Skeletons/other.skeleton"));
}

TEST_F(SkeletonFileTest, MissingAnimationFileLeavesASkeletonWithoutAnimations)
{
    // Unlike a missing skeleton file, a missing animation file does not hold back the answer: the
    // skeleton arrives with its bones and an empty animation list.
    write("/Skeletons/bare.skeleton", "<Skeleton name=\"bare\" animations=\"/Animations/none.xml\">"
                                      "<Bone name=\"b\"/></Skeleton>");
    Skeleton::loadSkeletonWithCallback("/Skeletons/bare.skeleton", receiver.callback(), Vector2(0, 0), 0.0f,
                                       Vector2(1, 1), "bare");
    ASSERT_EQ(1u, receiver.skeletons.size());
    EXPECT_TRUE(receiver.skeletons[0]->mAnimationManager.mAnimations.empty());
    EXPECT_NE(nullptr, receiver.skeletons[0]->getBone("b"));
}

TEST_F(SkeletonFileTest, LongNamesAreCutTo47Characters)
{
    // An overlong name is shortened, not rejected. Two names that differ only after their 47th
    // character would thus end up the same.
    std::string const name(60, 'n');
    Skeleton* skeleton = loadHero(name);
    ASSERT_NE(nullptr, skeleton);
    EXPECT_EQ(name.substr(0, 47), skeleton->getName());
}

TEST_F(SkeletonFileTest, MissingRequiredAttributesSkipTheElementWithALine)
{
    struct Row {
        char const* what;
        char const* text;
        bool answered;
        char const* lacking;
        std::vector<std::string> bones;
        std::vector<std::string> sprites;
    };
    // An element without a required attribute is skipped together with its children, so "inner"
    // disappears with its nameless parent while the next sibling "b" is still read. A skeleton
    // without a name is not delivered at all, even though the caller supplies one.
    std::vector<Row> rows = {
        {"skeleton without name", "<Skeleton><Bone name=\"b\"/></Skeleton>", false, "\"name\"", {}, {}},
        {"bone without name", "<Skeleton name=\"s\"><Bone localPos=\"1 1\"><Bone name=\"inner\"/></Bone>"
                              "<Bone name=\"b\"/></Skeleton>", true, "\"name\"", {"b"}, {}},
        {"sprite without layer", "<Skeleton name=\"s\"><Bone name=\"b\"><Sprite name=\"x\" relativePath=\"/p\"/>"
                                 "<Sprite name=\"y\" relativePath=\"/p\" localLayer=\"1\"/></Bone></Skeleton>",
         true, "\"localLayer\"", {"b"}, {"y"}},
        {"sprite without path", "<Skeleton name=\"s\"><Bone name=\"b\"><Sprite name=\"x\" localLayer=\"1\"/>"
                                "</Bone></Skeleton>", true, "\"relativePath\"", {"b"}, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::LogCapture log;
        write("/Skeletons/s.skeleton", row.text);
        // A fresh receiver for each row keeps the count at 0 or 1, whatever earlier rows
        // delivered.
        Receiver got;
        Skeleton::loadSkeletonWithCallback("/Skeletons/s.skeleton", got.callback(), Vector2(0, 0), 0.0f,
                                           Vector2(1, 1), "s");
        EXPECT_TRUE(log.contains(row.lacking));
        // This holds for the rejected skeleton too, as its file was read and the request is over.
        EXPECT_TRUE(Skeleton::mCallbackMap.empty());
        ASSERT_EQ(row.answered ? 1u : 0u, got.skeletons.size());
        if (!row.answered)
            continue;
        std::vector<std::string> bones;
        for (auto const& entry : got.skeletons[0]->mBones)
            bones.push_back(entry.first);
        std::vector<std::string> sprites;
        for (auto const& entry : got.skeletons[0]->mSprites)
            sprites.push_back(entry.first);
        EXPECT_EQ(row.bones, bones);
        EXPECT_EQ(row.sprites, sprites);
    }
}

// ---- Building in code ----

namespace {

// Counts the living counted bones and sprites together. The test that uses it must set it to zero
// first.
int sAliveNodes = 0;

struct CountedBone : Bone {
    explicit CountedBone(std::string const& name) : Bone(name) { ++sAliveNodes; }
    // Marking the destructor as override makes the compiler insist that Bone's is virtual.
    // Deleting through a Bone pointer would otherwise be undefined and the count meaningless.
    ~CountedBone() override { --sAliveNodes; }
};

struct CountedSprite : Sprite {
    explicit CountedSprite(std::string const& name) : Sprite(name, Vector2(0, 0), 0.0f, Vector2(1, 1), 0)
    {
        ++sAliveNodes;
    }
    ~CountedSprite() override { --sAliveNodes; }
};

} // namespace

TEST(Skeleton, NodesWhoseNameIsTakenAreStillDeletedWithTheSkeleton)
{
    sAliveNodes = 0;
    {
        Skeleton skeleton("s", Skeleton::GROUP_ID);
        Bone* first = new CountedBone("b");
        Bone* second = new CountedBone("b");
        skeleton.addRootBone(first);
        // The second "b" hangs below the first. Its name is already taken, so a lookup can never
        // return it, but it is still part of the tree.
        skeleton.addChildBone(first, second);
        skeleton.addSpriteAsChildToBone(second, new CountedSprite("x"), 0);
        skeleton.addSpriteAsChildToBone(second, new CountedSprite("x"), 1);
        EXPECT_EQ(4, sAliveNodes);
        EXPECT_EQ(first, skeleton.getBone("b")) << "the first of a name keeps it";
        // Both sprites are called "x", so the name table keeps one of them, while the layer table
        // keeps both because they use layers 0 and 1.
        EXPECT_EQ(1u, skeleton.mSprites.size());
        EXPECT_EQ(2u, skeleton.mSpritesByLayer.size()) << "the second is still drawn on its own layer";
        EXPECT_EQ(&skeleton, second->mSkeleton);
    }
    // The skeleton has just gone out of scope. Exactly zero means all four nodes were deleted
    // once; a leak would leave the count above zero.
    EXPECT_EQ(0, sAliveNodes);
}

TEST(Skeleton, BindPoseRecordsAndRestoresTheBones)
{
    Skeleton skeleton("s", Skeleton::GROUP_ID);
    Bone* root = new Bone("root");
    Bone* child = new Bone("child");
    skeleton.addRootBone(root);
    skeleton.addChildBone(root, child);
    skeleton.addSpriteAsChildToBone(child, new Sprite("x", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), 0);
    root->setLocalPosition(Vector2(3, 4));
    child->setLocalAngle(0.5f);
    child->setLocalScale(Vector2(2, 2));
    // Adding the bone recorded its pose at that moment, (0, 0). Moving it to (3, 4) afterwards
    // leaves the record alone.
    EXPECT_EQ(Vector2(0, 0), skeleton.mBindPose[root].localPosition) << "recorded when added";
    skeleton.setBindPose();
    EXPECT_EQ(Vector2(3, 4), skeleton.mBindPose[root].localPosition);
    EXPECT_FLOAT_EQ(0.5f, skeleton.mBindPose[child].localAngle);
    EXPECT_EQ(2u, skeleton.mBindPose.size()) << "sprites have no bind pose";

    // Both bones are moved away from the recorded pose, so the checks after the restore cannot
    // pass merely because nothing had changed.
    root->setLocalPosition(Vector2(0, 0));
    child->setLocalAngle(2.0f);
    skeleton.setSkeletonToBindPose();
    EXPECT_EQ(Vector2(3, 4), root->mLocalPosition);
    EXPECT_FLOAT_EQ(0.5f, child->mLocalAngle);
    EXPECT_EQ(Vector2(2, 2), child->mLocalScale);

    Bone stranger("stranger");
    Skeleton::BoneLocalData data = {Vector2(9, 9), Vector2(9, 9), 9.0f};
    EXPECT_TRUE(skeleton.getBindPoseDataForBone(&stranger, data));
    EXPECT_EQ(Vector2(9, 9), data.localPosition) << "never written";
    child->setLocalAngle(1.0f);
    EXPECT_TRUE(skeleton.getBindPoseDataForBone(child, data));
    EXPECT_FLOAT_EQ(0.5f, child->mLocalAngle);
}

TEST(Skeleton, ScaleSpriteScaleMultipliesEverySprite)
{
    Skeleton skeleton("s", Skeleton::GROUP_ID);
    Bone* bone = new Bone("b");
    skeleton.addRootBone(bone);
    Sprite* sprite = new Sprite("x", Vector2(0, 0), 0.0f, Vector2(2, 3), 0);
    skeleton.addSpriteAsChildToBone(bone, sprite, 0);
    skeleton.scaleSpriteScale(Vector2(0.5f, 2.0f));
    // The factors apply per axis to the scale the sprite already has: 2 times 0.5 is 1, and 3
    // times 2 is 6.
    EXPECT_EQ(Vector2(1, 6), sprite->mLocalScale);
}
