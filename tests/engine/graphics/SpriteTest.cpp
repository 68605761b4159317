/*
 * Checks a sprite in three stages: which animation is current and what events it reports, what
 * quads it records into a batch, and what it loads from sprite files on disk. The helpers turn
 * callbacks and batches into plain data: receivers copy what each callback delivers, recorded()
 * flattens a batch into vertices, and isQuad() compares those with an expected rectangle. The
 * first two groups need no GL, since they read the batch after start() and draw() without flushing
 * it. The file group writes a small atlas and sprite document in its fixture, and its last test
 * flushes the batch and reads pixels back.
 */
#include "engine/graphics/Sprite.h"

#include "engine/graphics/AnimationEventType.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Tavrin::Callback;
using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::SharedPtr;
using Tavrin::Sprite;
using Tavrin::SpriteAnimation;
using Tavrin::SpriteBatch;
using Tavrin::Texture;
using Tavrin::Vector2;
using TestSupport::framedAnimation;

namespace {

// Wraps a member function in the callback type the sprite stores. The receiver goes in as a raw
// pointer, so it must stay alive for as long as the sprite may still call it.
template <class T>
SharedPtr<Callback> bind(T* receiver, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Callback>(
        SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(receiver, method)));
}

// Keeps a copy of every event record.
struct EventReceiver {
    // The animation is a bare pointer, meant for comparing identity; a test that wants to look
    // inside it has to hold its own SharedPtr. In these tests data is the id for a marker and -1
    // for play, loop and stop.
    struct Event {
        Sprite* sprite;
        SpriteAnimation* animation;
        int event;
        int data;
    };
    void onEvent(void* p)
    {
        // The callback argument is untyped, so this cast has to match the record the sprite
        // passes. The fields are copied out, so the tests don't depend on the record outliving the
        // call.
        auto* record = static_cast<Sprite::AnimationEventCallbackParameters*>(p);
        events.push_back({record->sprite, record->animation.get(), record->event, record->data});
    }
    std::vector<Event> events;
};

// Notes, at each call, which animations the sprite holds.
struct LoadedReceiver {
    void onLoaded(void* p)
    {
        // The argument here is the address of a Sprite pointer, not the sprite itself, hence the
        // extra dereference.
        Sprite* sprite = *static_cast<Sprite**>(p);
        std::vector<std::string> names;
        // Copying the names during the call freezes what was loaded at that moment. Checking the
        // sprite afterwards could not tell an early answer from a complete one.
        for (auto const& entry : sprite->mAnimations)
            names.push_back(entry.first);
        calls.push_back(names);
        senders.push_back(sprite);
    }
    std::vector<std::vector<std::string>> calls;
    std::vector<Sprite*> senders;
};

// The corners of every quad recorded in the batch, with their colours and UVs.
std::vector<Tavrin::PositionTextureColorVert> recorded(SpriteBatch const& batch)
{
    // Vertices come out layer by layer and lose their layer and texture, so tests that care about
    // those read getLayers() directly.
    std::vector<Tavrin::PositionTextureColorVert> out;
    for (auto const& layer : batch.getLayers())
        for (SpriteBatch::DrawAction const* action : layer.second)
            out.insert(out.end(), action->verts.begin(), action->verts.end());
    return out;
}

// True when every vertex is a corner of the quad and each corner is present.
::testing::AssertionResult isQuad(std::vector<Tavrin::PositionTextureColorVert> const& verts, Vector2 centre,
                                  Vector2 size, float angle)
{
    // Both directions are checked, so stray vertices and missing corners each fail, and so does an
    // empty list. Repeated corners are accepted, which lets a quad be recorded as triangles that
    // share vertices. Vertex order and UV placement are not compared.
    float const c = std::cos(angle), s = std::sin(angle);
    std::vector<Vector2> corners;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            // Half extents are rotated about the origin first and moved to the centre afterwards.
            // With centre (110, 20), size (8, 6) and angle 0 the corners are x 106 or 114 and y 17
            // or 23.
            Vector2 const local(sx * size.x, sy * size.y);
            corners.push_back(centre + Vector2(local.x * c - local.y * s, local.x * s + local.y * c));
        }
    // The tolerance absorbs float rounding from the sine and cosine products.
    auto near = [](Vector2 a, float x, float y) { return std::fabs(a.x - x) < 1e-3f && std::fabs(a.y - y) < 1e-3f; };
    for (auto const& v : verts) {
        if (std::none_of(corners.begin(), corners.end(), [&](Vector2 k) { return near(k, v.x, v.y); }))
            return ::testing::AssertionFailure() << "vertex (" << v.x << ", " << v.y << ") is not a corner";
    }
    for (Vector2 k : corners) {
        if (std::none_of(verts.begin(), verts.end(), [&](auto const& v) { return near(k, v.x, v.y); }))
            return ::testing::AssertionFailure() << "corner (" << k.x << ", " << k.y << ") missing";
    }
    return ::testing::AssertionSuccess();
}

// Returns an owning raw pointer, which the callers put straight into a unique_ptr.
Sprite* plainSprite() { return new Sprite("hero", Vector2(0, 0), 0.0f, Vector2(1, 1), 3); }

// ---- Animations and events, without GL ----

TEST(SpriteAnimations, PlayReportsTheStartAndAWrapReportsTheLoop)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    EventReceiver receiver;
    sprite->mAnimationEventCallback = bind(&receiver, &EventReceiver::onEvent);
    SharedPtr<SpriteAnimation> walk = sprite->addAnimation(framedAnimation("W", 4, 8.0f, SpriteAnimation::PM_LOOP));

    EXPECT_EQ(walk.get(), sprite->playAnimation("W").get());
    ASSERT_EQ(1u, receiver.events.size());
    EXPECT_EQ(sprite.get(), receiver.events[0].sprite);
    EXPECT_EQ(walk.get(), receiver.events[0].animation);
    EXPECT_EQ(Tavrin::AET_PLAY, receiver.events[0].event);
    EXPECT_EQ(-1, receiver.events[0].data);

    // Four frames at 8 fps last 0.5 s. The first two steps reach 0.2 and 0.4 and report nothing;
    // the third reaches 0.6, passes the end and gives the one loop event.
    sprite->update(0.2f);
    sprite->update(0.2f);
    EXPECT_EQ(1u, receiver.events.size()) << "steps without an event are not reported";
    sprite->update(0.2f);
    ASSERT_EQ(2u, receiver.events.size());
    EXPECT_EQ(Tavrin::AET_LOOPED, receiver.events[1].event);
    EXPECT_EQ(-1, receiver.events[1].data);
    EXPECT_EQ(walk.get(), receiver.events[1].animation);
}

TEST(SpriteAnimations, ForwardsMarkersWithTheirIdAndTheEndOfAOncePlay)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    EventReceiver receiver;
    sprite->mAnimationEventCallback = bind(&receiver, &EventReceiver::onEvent);
    SharedPtr<SpriteAnimation> jump = sprite->addAnimation(framedAnimation("J", 4, 8.0f, SpriteAnimation::PM_LOOP));
    // The marker at 0.3 lies between the first step's 0.2 and the second's 0.4, so it is reported
    // once, during the second step.
    jump->addMarkerEvent(0.3f, 12);
    // The animation was built to loop, so a stop event shows that the mode given here takes over.
    // The end at 0.5 is crossed in the third step, and the fourth must add nothing.
    sprite->playAnimation("J", 0.0f, SpriteAnimation::PM_ONCE, 0);
    for (int i = 0; i < 4; ++i)
        sprite->update(0.2f);
    std::vector<int> events, data;
    for (auto const& e : receiver.events) {
        events.push_back(e.event);
        data.push_back(e.data);
    }
    EXPECT_EQ((std::vector<int>{Tavrin::AET_PLAY, Tavrin::AET_MARKER, Tavrin::AET_STOP}), events);
    EXPECT_EQ((std::vector<int>{-1, 12, -1}), data);
}

TEST(SpriteAnimations, PlayFormsPassTheirStartModeAndLoops)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    SharedPtr<SpriteAnimation> walk = sprite->addAnimation(framedAnimation("W", 4, 8.0f, SpriteAnimation::PM_LOOP));
    // An arbitrary value that the play call below must leave alone, showing that the form with
    // just a start time keeps the loop count and mode.
    walk->mLoopsLeft = 9;
    sprite->playAnimation("W", 0.25f);
    EXPECT_TRUE(walk->mPlaying);
    EXPECT_FLOAT_EQ(0.25f, walk->mTime);
    // 0.25 s at 8 fps is frame 2, so starting part way in also sets the frame, without waiting for
    // an update.
    EXPECT_EQ(2, walk->mCurrentFrame);
    EXPECT_EQ(SpriteAnimation::PM_LOOP, walk->mPlaybackMode);
    EXPECT_EQ(9, walk->mLoopsLeft);

    sprite->playAnimation("W", 0.125f, SpriteAnimation::PM_PINGPONG, 4);
    EXPECT_FLOAT_EQ(0.125f, walk->mTime);
    EXPECT_EQ(SpriteAnimation::PM_PINGPONG, walk->mPlaybackMode);
    EXPECT_EQ(4, walk->mLoopsLeft);

    // The previous call left the time at 0.125, so a zero here means the form with only a name
    // rewinds.
    sprite->playAnimation("W");
    EXPECT_EQ(0.0f, walk->mTime);
}

TEST(SpriteAnimations, FirstAddedIsCurrentAndSetSwitchesWithoutRewinding)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    SharedPtr<SpriteAnimation> a = sprite->addAnimation(framedAnimation("A", 4, 8.0f, SpriteAnimation::PM_LOOP));
    SharedPtr<SpriteAnimation> b = sprite->addAnimation(framedAnimation("B", 4, 8.0f, SpriteAnimation::PM_LOOP));
    EXPECT_EQ(a.get(), sprite->mCurrentAnimation.get());
    // Becoming current by being added first does not start playback.
    EXPECT_FALSE(a->mPlaying);
    // Played and paused directly on the animation, not through the sprite, to leave a nonzero time
    // that setAnimation() would visibly lose if it rewound.
    b->play(0.3f);
    b->pause();
    EXPECT_EQ(b.get(), sprite->setAnimation("B").get());
    EXPECT_EQ(b.get(), sprite->mCurrentAnimation.get());
    EXPECT_FLOAT_EQ(0.3f, b->mTime);
    EXPECT_EQ(b.get(), sprite->getAnimation("B").get());
}

TEST(SpriteAnimations, SameNameReplacesInTheMapButNotTheCurrentOne)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    SharedPtr<SpriteAnimation> first = sprite->addAnimation(framedAnimation("A", 4, 8.0f, SpriteAnimation::PM_LOOP));
    sprite->addAnimation(framedAnimation("B", 4, 8.0f, SpriteAnimation::PM_LOOP));
    // Reuses the name with a different animation. The map still has two entries and finds the new
    // one, while the sprite goes on holding the old one as current, so a lookup by name and the
    // current animation can differ.
    SharedPtr<SpriteAnimation> second = sprite->addAnimation(framedAnimation("A", 2, 8.0f, SpriteAnimation::PM_LOOP));
    EXPECT_EQ(2u, sprite->mAnimations.size());
    EXPECT_EQ(second.get(), sprite->getAnimation("A").get());
    EXPECT_EQ(first.get(), sprite->mCurrentAnimation.get());
}

TEST(SpriteAnimations, RemovedCurrentAnimationStaysCurrent)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    SharedPtr<SpriteAnimation> a = sprite->addAnimation(framedAnimation("A", 4, 8.0f, SpriteAnimation::PM_LOOP));
    // Removal takes the entry out of the map only. The sprite's own shared pointer keeps the
    // animation current, so code that removes one must not expect the sprite to stop using it.
    sprite->removeAnimation("A");
    EXPECT_TRUE(sprite->getAnimation("A").isNull());
    EXPECT_EQ(a.get(), sprite->mCurrentAnimation.get());
}

TEST(SpriteAnimations, UnknownNameReturnsEmptyAndChangesNothing)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    EventReceiver receiver;
    sprite->mAnimationEventCallback = bind(&receiver, &EventReceiver::onEvent);
    SharedPtr<SpriteAnimation> a = sprite->addAnimation(framedAnimation("A", 4, 8.0f, SpriteAnimation::PM_LOOP));
    // Created after the setup, before the failing lookups. The check at the end needs the message
    // to appear at least once and does not tell which of the calls wrote it.
    TestSupport::LogCapture log;
    EXPECT_TRUE(sprite->getAnimation("nope").isNull());
    EXPECT_TRUE(sprite->setAnimation("nope").isNull());
    EXPECT_TRUE(sprite->playAnimation("nope").isNull());
    EXPECT_TRUE(sprite->playAnimation("nope", 0.1f).isNull());
    EXPECT_TRUE(sprite->playAnimation("nope", 0.1f, SpriteAnimation::PM_ONCE, 1).isNull());
    EXPECT_EQ(a.get(), sprite->mCurrentAnimation.get());
    // A failed play must not fall back to starting the current animation.
    EXPECT_FALSE(a->mPlaying);
    EXPECT_TRUE(receiver.events.empty());
    EXPECT_TRUE(log.contains("has no animation 'nope'"));
}

TEST(SpriteAnimations, UpdateWithoutAnimationOrCallbackIsHarmless)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    // No animation has been added yet, so this update runs with an empty current animation.
    sprite->update(0.2f);
    sprite->addAnimation(framedAnimation("A", 4, 8.0f, SpriteAnimation::PM_LOOP));
    sprite->playAnimation("A");
    for (int i = 0; i < 3; ++i)
        sprite->update(0.2f);
    // Three steps of 0.2 make 0.6, which wraps past 0.5 to 0.1. The loop happens with no callback
    // set, and the comparison is approximate because the steps are summed in floats.
    EXPECT_NEAR(0.1f, sprite->mCurrentAnimation->mTime, 1e-5f);
}

// ---- Drawing into a batch, without GL (recording only) ----

TEST(SpriteDrawing, QuadColourIsTintTimesFrameColour)
{
    struct Row {
        Color tint;
        Color frame;
        Color quad;
    };
    // Each channel is tint times frame over 255, so 255 leaves the other value unchanged and 128
    // with 128 gives 64 (64.25 cut to a whole number). The last row ends with alpha 0 and still
    // has to record a quad.
    std::vector<Row> rows = {{Color(255, 255, 255, 128), Color::White, Color(255, 255, 255, 128)},
                             {Color(128, 128, 128, 255), Color(128, 128, 128, 255), Color(64, 64, 64, 255)},
                             {Color::White, Color(10, 20, 30, 40), Color(10, 20, 30, 40)},
                             {Color(0, 255, 100, 255), Color(200, 255, 255, 0), Color(0, 255, 100, 0)}};
    for (Row const& row : rows) {
        std::unique_ptr<Sprite> sprite(plainSprite());
        SharedPtr<SpriteAnimation> a = sprite->addAnimation(framedAnimation("A", 1, 8.0f, SpriteAnimation::PM_LOOP));
        // The sprite draws the same object that addAnimation() returned, so changing the frame
        // here affects the next draw.
        a->mFrames[0].color = row.frame;
        sprite->mTint = row.tint;
        SpriteBatch batch;
        batch.start();
        sprite->draw(&batch);
        std::vector<Tavrin::PositionTextureColorVert> verts = recorded(batch);
        // Without this guard the loop below would pass on an empty recording.
        ASSERT_FALSE(verts.empty());
        for (auto const& v : verts)
            EXPECT_EQ(row.quad, Color(v.r, v.g, v.b, v.a));
    }
}

TEST(SpriteDrawing, ScreenSpaceMirrorsTheFrameAngle)
{
    struct Row {
        bool screenSpace;
        float angle;
    };
    // Only the frame's angle changes sign in screen space; the sprite's own 0.2 does not. The
    // expected angles are 0.7 in world space and -0.3 in screen space.
    for (Row const& row : std::vector<Row>{{false, 0.2f + 0.5f}, {true, 0.2f - 0.5f}}) {
        SCOPED_TRACE(row.screenSpace);
        std::unique_ptr<Sprite> sprite(new Sprite("bone", Vector2(5, 6), 0.2f, Vector2(1, 1), 0));
        SharedPtr<SpriteAnimation> a = sprite->addAnimation(framedAnimation("A", 1, 8.0f, SpriteAnimation::PM_LOOP));
        // Unequal sides matter: a square looks the same after a quarter turn, so it could hide
        // some wrong angles.
        a->mFrames[0].size = Vector2(4, 2);
        a->mFrames[0].angle = 0.5f;
        sprite->mScreenSpace = row.screenSpace;
        SpriteBatch batch;
        batch.start();
        sprite->draw(&batch);
        EXPECT_TRUE(isQuad(recorded(batch), Vector2(5, 6), Vector2(4, 2), row.angle));
    }
}

TEST(SpriteDrawing, TextureSpriteDrawsItsSizeTimesWorldScaleWithTheTextureRegion)
{
    // The region covers part of the texture, so UVs running over the full 0 to 1 range would be
    // caught. The 9 is the texture name expected in the recorded action.
    SharedPtr<Texture> texture = TestSupport::standInTexture("/region.png", 9);
    texture->mMinUV = Vector2(0.25f, 0.5f);
    texture->mMaxUV = Vector2(0.75f, 1.0f);
    Tavrin::Node parent("parent", 0);
    parent.setLocalPosition(Vector2(100, 0));
    Sprite* sprite = new Sprite("box", texture, Vector2(10, 20), Vector2(4, 2), 0.0f, "idle", 0);
    parent.addChild(sprite);
    // Scale multiplies the size, giving 4 * 2 = 8 by 2 * 3 = 6. The parent's offset moves the
    // centre to (110, 20), and the sprite's own position is not scaled.
    sprite->setLocalScale(Vector2(2, 3));
    ASSERT_EQ("idle", sprite->mCurrentAnimation->mName);
    EXPECT_FALSE(sprite->mCurrentAnimation->mPlaying);

    SpriteBatch batch;
    batch.start();
    sprite->draw(&batch);
    std::vector<Tavrin::PositionTextureColorVert> verts = recorded(batch);
    EXPECT_TRUE(isQuad(verts, Vector2(110, 20), Vector2(8, 6), 0.0f));
    for (auto const& v : verts) {
        // Exact comparison works because these fractions are represented exactly in a float. It
        // checks that each value is a region edge, not which corner it belongs to.
        EXPECT_TRUE(v.u == 0.25f || v.u == 0.75f) << v.u;
        EXPECT_TRUE(v.v == 0.5f || v.v == 1.0f) << v.v;
    }
    ASSERT_EQ(1u, batch.getLayers().size());
    EXPECT_EQ(9u, batch.getLayers().begin()->second[0]->textureName);
    // Deleted by hand while the parent, a local object, still exists.
    delete sprite;
}

TEST(SpriteDrawing, DrawsIntoItsOwnLayer)
{
    std::unique_ptr<Sprite> sprite(plainSprite());
    sprite->addAnimation(framedAnimation("A", 1, 8.0f, SpriteAnimation::PM_LOOP));
    sprite->setLayer(4);
    SpriteBatch batch;
    batch.start();
    sprite->draw(&batch);
    // The key must be the layer set after construction, which shows that draw() uses the current
    // layer.
    ASSERT_EQ(1u, batch.getLayers().count(4));
    EXPECT_FALSE(recorded(batch).empty());
}

TEST(SpriteDrawing, DrawsNothingWhenHiddenOrWithoutFrames)
{
    struct Row {
        char const* what;
        bool visible;
        int frames; // -1: no animation at all
    };
    // Each row breaks one condition and keeps the others good: the hidden sprite does have a
    // frame, and the other two are visible.
    std::vector<Row> rows = {{"hidden", false, 1}, {"no current animation", true, -1}, {"no frames", true, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Sprite> sprite(plainSprite());
        // A count of 0 still adds an animation, which becomes current but has no frame to show.
        // That is a different case from -1, where there is no current animation.
        if (row.frames >= 0)
            sprite->addAnimation(framedAnimation("A", row.frames, 8.0f, SpriteAnimation::PM_LOOP));
        sprite->mVisible = row.visible;
        SpriteBatch batch;
        batch.start();
        sprite->draw(&batch);
        // A null batch is passed here only in states where there is nothing to draw.
        sprite->draw(nullptr);
        EXPECT_TRUE(recorded(batch).empty());
    }
}

// ---- Sprite files, over a real atlas ----

using TestSupport::HoldingHandler;

// Gives each test a fresh sprite and receiver along with an atlas of two images and a sprite file
// that refers to it.
class SpriteFileTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so this has to
        // stop before the files are written.
        if (HasFatalFailure())
            return;
        // Left half red, right half green.
        TestSupport::Colors pixels;
        // Pixels are listed row by row, four to a row. Columns 0 and 1 are red and columns 2 and 3
        // green, matching the two rects in the image list below.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back(x < 2 ? Color(255, 0, 0) : Color(0, 255, 0));
        writePng("/tex/flash.png", 4, 2, pixels);
        writeText("/tex/flash.imagelist",
                  "<ImageList file=\"/tex/flash.png\" imgSize=\"4 2\" textureBasePath=\"/tex/\">"
                  "<Image name=\"red.png\" rect=\"0 0 2 2\" offset=\"0 0\"/>"
                  "<Image name=\"green.png\" rect=\"2 0 2 2\" offset=\"0 0\"/>"
                  "</ImageList>");
        // The Note element between the animations is one the loader has to pass over without
        // losing the animation after it. The two animations differ in mode, speed and frame count.
        writeText("/sprites/flash.sprite",
                  "<Sprite>"
                  "<Animation name=\"flash\" playbackMode=\"loop\" fps=\"2\" loopCount=\"-1\" "
                  "textureBasePath=\"/tex/\" atlas=\"/tex/flash.imagelist\">"
                  "<Frame name=\"red.png\"/><Frame name=\"green.png\"/></Animation>"
                  "<Note/>"
                  "<Animation name=\"still\" playbackMode=\"once\" fps=\"1\" loopCount=\"0\" "
                  "textureBasePath=\"/tex/\" atlas=\"/tex/flash.imagelist\">"
                  "<Frame name=\"green.png\"/></Animation>"
                  "</Sprite>");
    }

    void load(std::string const& path) { sprite.loadFromXML(path, bind(&loaded, &LoadedReceiver::onLoaded)); }

    Sprite sprite{"flashing", Vector2(0, 0), 0.0f, Vector2(20, 20), 0};
    LoadedReceiver loaded;
};

TEST_F(SpriteFileTest, TwoAnimationsAnswerTheCallbackOnceAfterBothAreIn)
{
    load("/sprites/flash.sprite");
    // The reads finish inside load() here, so the answer is already in. One call for two
    // animations shows that the callback belongs to the whole file.
    ASSERT_EQ(1u, loaded.calls.size());
    EXPECT_EQ(&sprite, loaded.senders[0]);
    EXPECT_EQ((std::vector<std::string>{"flash", "still"}), loaded.calls[0]);
    ASSERT_FALSE(sprite.mCurrentAnimation.isNull());
    EXPECT_EQ("flash", sprite.mCurrentAnimation->mName);
    EXPECT_FALSE(sprite.mCurrentAnimation->mPlaying);
    EXPECT_EQ(2u, sprite.getAnimation("flash")->mFrames.size());
    // The count of pending loads must be back at zero once the callback has been answered.
    EXPECT_EQ(0, sprite.mPendingLoads);
}

TEST_F(SpriteFileTest, UnusableFileStillAnswersWithNoAnimations)
{
    struct Row {
        char const* what;
        char const* text; // null: no file
        char const* diagnostic;
    };
    // The last row holds a well-formed Animation under the wrong root, so loading it anyway would
    // show up as a name in the receiver.
    std::vector<Row> rows = {{"missing", nullptr, "not found"},
                             {"not XML", "this is not xml <", "is not a \"Sprite\" document"},
                             {"another root", "<Sprites><Animation name=\"x\"/></Sprites>",
                              "is not a \"Sprite\" document"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string const path = std::string("/sprites/") + row.what + ".sprite";
        if (row.text != nullptr)
            writeText(path, row.text);
        TestSupport::LogCapture log;
        LoadedReceiver receiver;
        Sprite other("other", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
        other.loadFromXML(path, bind(&receiver, &LoadedReceiver::onLoaded));
        // Failure also answers exactly once, so a caller waiting for the callback is not left
        // hanging; it learns of the failure from the empty set of animations.
        ASSERT_EQ(1u, receiver.calls.size());
        EXPECT_TRUE(receiver.calls[0].empty());
        EXPECT_TRUE(other.mCurrentAnimation.isNull());
        EXPECT_TRUE(log.contains(row.diagnostic));
        SpriteBatch batch;
        batch.start();
        other.draw(&batch);
        EXPECT_TRUE(recorded(batch).empty());
    }
}

TEST_F(SpriteFileTest, FileReadThatCompletesLaterAnswersOnlyWhenItsAnimationsAreIn)
{
    HoldingHandler holder;
    // Registered before load() so that it catches the read of the sprite file and holds it back.
    files->addFileHandler(10, &holder);
    load("/sprites/flash.sprite");
    EXPECT_TRUE(loaded.calls.empty()) << "answered before the file was read";
    ASSERT_EQ(1u, holder.held.size());
    // Lets the held read complete. The names copied during the callback then prove that the answer
    // waited for both animations and not just for the sprite file.
    holder.release();
    // The handler is a local object, so it must be unregistered before it goes out of scope.
    files->removeFileHandler(&holder);
    ASSERT_EQ(1u, loaded.calls.size());
    EXPECT_EQ((std::vector<std::string>{"flash", "still"}), loaded.calls[0]);
}

TEST_F(SpriteFileTest, DrawsEachFrameAtItsTime)
{
    load("/sprites/flash.sprite");
    ASSERT_FALSE(sprite.playAnimation("flash").isNull());
    // A centred y-up projection of one unit per pixel.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection is 1280 by 720 units with the origin in the middle, which is why world (0, 0)
    // is read back at pixel (640, 360).
    glOrthof(-640.0f, 640.0f, -360.0f, 360.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    struct Row {
        float step;
        Color colour;
    };
    // 2 frames at 2 fps: red for the first half second, then green, then red again.
    std::vector<Row> rows = {{0.0f, Color(255, 0, 0)}, {0.6f, Color(0, 255, 0)}, {0.6f, Color(255, 0, 0)}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.step);
        // Steps add up across the rows, so their order matters: time 0 shows frame 0, 0.6 * 2 fps
        // = 1.2 shows frame 1, and 1.2 wraps past the 1 s length to 0.2, frame 0 again.
        sprite.update(row.step);
        // Clearing to black for each row keeps the previous row's quad from satisfying the checks.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        sprite.draw(&batch);
        // Pixels are read below, so the recorded quads have to be sent to GL first.
        batch.flush();
        // The 2x2 frame times scale 20 covers 40x40 pixels around the centre.
        for (Vector2 p : {Vector2(0, 0), Vector2(-5, 5), Vector2(5, -5)}) {
            TestSupport::GLContext::Pixel pixel = gl().readPixel(640 + int(p.x), 360 + int(p.y));
            EXPECT_EQ(row.colour, Color(pixel[0], pixel[1], pixel[2])) << p.x << ", " << p.y;
        }
        // The quad reaches 20 pixels from the centre, so 25 to the right must still be the clear
        // colour. This catches a sprite drawn too wide, which the inner points cannot.
        TestSupport::GLContext::Pixel outside = gl().readPixel(640 + 25, 360);
        EXPECT_EQ(Color(0, 0, 0), Color(outside[0], outside[1], outside[2]));
    }
}

} // namespace
