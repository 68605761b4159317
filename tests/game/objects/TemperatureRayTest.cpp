// The temperature ray on its own: its keys, the touch button, firing off with
// its sound and flash, timer steps, its reports, the checks of sprite
// indices from its keys, the impact sprites' scale and the beam strip.
#include "engine/graphics/Sprite.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/SoundsByLength.h"
#include "game/objects/TemperatureRay.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ObjectTests;
using Varno::TemperatureRay;

namespace {

// One frame at sixty a second. The step counts below rest on it: 15 steps are a quarter second, 30
// are half a second.
constexpr float STEP = 1.0f / 60.0f;

// Records the ray's reports.
struct StateLog {
    // Copies the kind and the state out of the record, so nothing in the log points into it after
    // the call. The cast is unchecked: this callback may be handed only to a sender of
    // StateChangeCallbackParameters.
    void onState(void* p)
    {
        auto const* record = static_cast<TemperatureRay::StateChangeCallbackParameters const*>(p);
        reports.push_back({record->rayType, record->on});
    }
    // The callback keeps a plain pointer to this log, so the log must outlive the ray that holds
    // it. As a fixture member it does, since the rays are locals of the test bodies.
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<StateLog>(this, &StateLog::onState));
    }
    // Kind first, then whether the ray went on, in the order in which the reports came.
    std::vector<std::pair<int, bool>> reports;
};

// A sprite with the ray's four animations.
Tavrin::Sprite* raySprite()
{
    auto* sprite = new Tavrin::Sprite("part", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    // The names pair the ray's state with the touch: IDLE or SHOOT, with _PRESSED added while the
    // button is held. One looping frame is enough, because the tests compare names and not
    // pictures.
    for (char const* name : {"IDLE", "SHOOT", "IDLE_PRESSED", "SHOOT_PRESSED"})
        sprite->addAnimation(TestSupport::framedAnimation(name, 1, 10.0f, Tavrin::SpriteAnimation::PM_LOOP));
    return sprite;
}

std::string animationOf(Tavrin::Sprite* sprite)
{
    // A sprite without a current animation gives an empty name, so a comparison fails with a
    // readable message instead of following a null pointer.
    return sprite->getCurrentAnimation().isNull() ? std::string() : sprite->getCurrentAnimation()->getName();
}

// Sounds 300, 301, 310 and 311 are as many bytes long, so their plays show by length.
class TemperatureRayTest : public testing::Test {
protected:
    // The sounds exist before a test body makes its first ray, and they go in TearDown, after the
    // rays of that body have been destroyed.
    void SetUp() override { mSounds.reset(new SoundsByLength({300, 301, 310, 311})); }
    void TearDown() override { mSounds.reset(); }

    size_t plays(int group) const { return mSounds->plays(group); }

    // A ray with the emitter sprite (0) and a button sprite (1), reporting to the log.
    std::unique_ptr<TemperatureRay> makeRay(std::vector<std::pair<std::string, std::string>> const& rows,
                                            bool sprites = true)
    {
        // The last argument is the fluids; these rays have no particles to search, so it is null.
        std::unique_ptr<TemperatureRay> ray(new TemperatureRay(Vector2(0, 0), 0.0f, Vector2(1, 1), nullptr));
        if (sprites) {
            // The sprites go in before init, which checks ButtonIndex and RayIndex against the
            // list. Added later, even index 0 would be out of range.
            ray->addSprite(raySprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, TemperatureRay::DL_BACK);
            ray->addSprite(raySprite(), Vector2(0, -1), 0.0f, Vector2(1, 1), true, TemperatureRay::DL_MIDDLE);
        }
        // Set before init, because a ray that starts active reports from within it; a callback set
        // afterwards would miss that first report.
        ray->setStateCallback(log.callback());
        ray->init("", props(rows), Tavrin::SharedPtr<Tavrin::Callback>());
        return ray;
    }

    std::unique_ptr<SoundsByLength> mSounds;
    // Shared by the rays a test makes, so reports pile up in it until the test clears the list.
    StateLog log;
};

} // namespace

// Each row completes a new ray with its keys and compares the whole starting state, so a key that
// changes more than it should is caught too. The two rays at the end cover the angle and the start
// offset.
TEST_F(TemperatureRayTest, Keys_SetTheKindTheBeamAndTheStartingState)
{
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> rows;
        int temperature;
        int beam;
        // A one-shot ray starts on and a touch ray starts off; StartActive overrides either.
        bool on;
        bool interactive;
        // True just for the rows whose TemperatureType is recognised. The default ray is cold as
        // well but has no beam texture, so the texture comes with the key and not with the kind.
        bool textured;
    };
    std::vector<Case> const cases = {
        {"defaults", {}, TemperatureRay::TT_COLD, TemperatureRay::BT_ONE_SHOT, true, false, false},
        {"hot", {{"TemperatureType", "Hot"}}, TemperatureRay::TT_HOT, TemperatureRay::BT_ONE_SHOT, true, false, true},
        {"cold", {{"TemperatureType", "COLD"}}, TemperatureRay::TT_COLD, TemperatureRay::BT_ONE_SHOT, true, false, true},
        {"an unknown kind changes nothing", {{"TemperatureType", "warm"}}, TemperatureRay::TT_COLD,
         TemperatureRay::BT_ONE_SHOT, true, false, false},
        {"touch starts idle", {{"RayBeamType", "Touch"}}, TemperatureRay::TT_COLD, TemperatureRay::BT_TOUCH, false,
         true, false},
        {"touch started", {{"RayBeamType", "touch"}, {"StartActive", "1"}}, TemperatureRay::TT_COLD,
         TemperatureRay::BT_TOUCH, true, true, false},
        {"one-shot held back", {{"RayBeamType", "oneshot"}, {"StartActive", "0"}}, TemperatureRay::TT_COLD,
         TemperatureRay::BT_ONE_SHOT, false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TemperatureRay> ray = makeRay(c.rows);
        EXPECT_EQ(c.temperature, ray->getTemperatureType());
        EXPECT_EQ(c.beam, ray->getBeamType());
        EXPECT_EQ(c.on, ray->isOn());
        EXPECT_EQ(c.interactive, ray->isInteractive());
        EXPECT_EQ(c.textured, !ray->getBeamTexture().isNull());
        EXPECT_EQ(int(TemperatureRay::OT_TEMPERATURE_RAY), int(ray->getObjectType()));
    }
    // RayAngle is given in degrees and kept in radians: 30 x pi / 180 = 0.5236.
    std::unique_ptr<TemperatureRay> aimed = makeRay({{"RayAngle", "30"}, {"RayStartOffset", "1 2"}});
    EXPECT_NEAR(0.5235988f, aimed->getRayAngle(), 1e-6f);
    EXPECT_EQ(Vector2(1, 2), aimed->getRayStartOffset());
    // Without the keys the ray points straight up, 90 degrees or 1.5708, and starts 7 above its
    // own place.
    std::unique_ptr<TemperatureRay> plain = makeRay({});
    EXPECT_NEAR(1.5707964f, plain->getRayAngle(), 1e-6f);
    EXPECT_EQ(Vector2(0, 7), plain->getRayStartOffset());
}

TEST_F(TemperatureRayTest, Keys_SpriteIndicesOutsideTheSpritesAreLoggedAndTakenAsNone)
{
    struct Case {
        char const* button;
        char const* ray;
        int buttonIndex;
        int rayIndex;
        size_t warnings;
    };
    // Two sprites make 0 and 1 the valid indices, so 2 is the first one too high. -1 already means
    // none and passes without a warning, while -3 is turned into -1 with one; that is why the
    // third case counts a single warning.
    for (Case const& c : {Case{"1", "0", 1, 0, 0}, Case{"2", "0", -1, 0, 1}, Case{"-1", "-3", -1, -1, 1},
                          Case{"7", "5", -1, -1, 2}}) {
        SCOPED_TRACE(std::string(c.button) + " " + c.ray);
        // Opened before the ray is made, because the warnings are logged during its init.
        TestSupport::LogCapture capture;
        std::unique_ptr<TemperatureRay> ray = makeRay({{"RayBeamType", "touch"}, {"ButtonIndex", c.button}, {"RayIndex", c.ray}});
        EXPECT_EQ(c.buttonIndex, ray->getButtonIndex());
        EXPECT_EQ(c.rayIndex, ray->getRayIndex());
        EXPECT_EQ(c.warnings, capture.countAtLeast(Tavrin::Logger::LOG_WARNING));
        // Nothing reaches past the list: the cycle runs.
        ray->handleTouchDown(Vector2(0, 0));
        // The touch has switched the ray on, so this step and the shot run with the sprites in
        // use. With an index of -1 they must leave the list alone.
        ray->update(STEP);
        ray->_fired();
    }
}

// Follows one hot touch ray through press, release and second press, checking state, sound,
// animation and reports along the way, then shows that a one-shot ray ignores the same touches.
TEST_F(TemperatureRayTest, Touch_TogglesATouchRayWithItsSoundAndIsIgnoredByAOneShotRay)
{
    std::unique_ptr<TemperatureRay> ray = makeRay({{"RayBeamType", "touch"}, {"TemperatureType", "hot"}, {"ButtonIndex", "1"}});
    EXPECT_TRUE(log.reports.empty()) << "an idle start changes no count";
    ray->handleTouchDown(Vector2(0, 0));
    EXPECT_TRUE(ray->isOn());
    EXPECT_TRUE(ray->isTouchHeld());
    // 301 is the start sound of a hot ray; the cold one-shot ray at the end is checked against
    // 300.
    EXPECT_EQ(1u, plays(301));
    // A step runs before each animation check, so the touch itself need not have switched the
    // sprite yet.
    ray->update(STEP);
    EXPECT_EQ("SHOOT_PRESSED", animationOf(ray->getSpriteAt(0)));
    // Letting go ends the hold but does not toggle: the ray shoots on, now with the unpressed
    // animation.
    ray->handleTouchUp(Vector2(0, 0));
    EXPECT_FALSE(ray->isTouchHeld());
    ray->update(STEP);
    EXPECT_EQ("SHOOT", animationOf(ray->getSpriteAt(0)));
    // Touched again before any effect: off, without a sound or a flash.
    ray->handleTouchDown(Vector2(0, 0));
    EXPECT_FALSE(ray->isOn());
    ray->update(STEP);
    EXPECT_EQ("IDLE_PRESSED", animationOf(ray->getSpriteAt(0)));
    EXPECT_EQ(1u, plays(301));
    // 311 is the sound of a hot ray firing. Switching off by touch is not firing, so it stays
    // silent and starts no cooldown.
    EXPECT_EQ(0u, plays(311));
    EXPECT_LE(ray->getFireCooldown(), 0.0f);
    // One report for each toggle; the release and the steps between add none.
    std::vector<std::pair<int, bool>> const expected = {{TemperatureRay::TT_HOT, true}, {TemperatureRay::TT_HOT, false}};
    EXPECT_EQ(expected, log.reports);

    std::unique_ptr<TemperatureRay> oneShot = makeRay({});
    oneShot->handleTouchDown(Vector2(0, 0));
    oneShot->handleTouchUp(Vector2(0, 0));
    EXPECT_TRUE(oneShot->isOn());
    EXPECT_FALSE(oneShot->isTouchHeld());
    EXPECT_EQ(0u, plays(300));
}

// Covers both halves of a shot: what _fired does at once (off, sound, button), and how the beam's
// half width runs over the following half second.
TEST_F(TemperatureRayTest, Fired_PlaysItsSoundOnceResetsTheButtonAndFlashesForHalfASecond)
{
    std::unique_ptr<TemperatureRay> ray = makeRay({{"RayBeamType", "touch"}, {"StartActive", "1"}, {"ButtonIndex", "1"}});
    ray->handleTouchUp(Vector2(0, 0));
    // Put into SHOOT by hand, so the IDLE found after the shot must come from _fired.
    ray->getSpriteAt(1)->playAnimation("SHOOT");
    EXPECT_NEAR(0.8f, ray->currentBeamHalfWidth(), 1e-6f);
    ray->_fired();
    EXPECT_FALSE(ray->isOn());
    EXPECT_EQ(1u, plays(310));
    EXPECT_EQ("IDLE", animationOf(ray->getSpriteAt(1)));
    // The first call switched the ray off, so a second has nothing to fire and the play count
    // stays at one.
    ray->_fired();
    EXPECT_EQ(1u, plays(310)) << "an idle ray does not fire";
    // The flash swells to twice the half width at a quarter second and shrinks to nothing.
    float previous = ray->currentBeamHalfWidth();
    float widest = 0.0f;
    // Stops at 29 because the 30th step reaches the half second at which the flash ends. Up to
    // step 15 the width may not fall, after it the width may not rise.
    for (int i = 1; i <= 29; ++i) {
        ray->update(STEP);
        float const w = ray->currentBeamHalfWidth();
        if (i <= 15) {
            EXPECT_GE(w, previous) << "step " << i;
        } else {
            EXPECT_LE(w, previous) << "step " << i;
        }
        widest = std::max(widest, w);
        if (i == 15) {
            // 15 / 60 = 0.25 s is the peak: 2 x 0.8 = 1.6.
            EXPECT_NEAR(1.6f, w, 1e-3f);
        }
        previous = w;
    }
    EXPECT_NEAR(1.6f, widest, 1e-3f);
    EXPECT_LT(ray->currentBeamHalfWidth(), 0.2f) << "a step before its end";
    // Two steps and not one, so a small rounding error in the summed time cannot leave the flash
    // still running. The half width then returns to its resting 0.8, although the ray is off.
    ray->update(STEP);
    ray->update(STEP);
    EXPECT_NEAR(0.8f, ray->currentBeamHalfWidth(), 1e-6f) << "after the flash";
}

TEST_F(TemperatureRayTest, Timers_AOneShotRayFollowsTheStepsSilentlyAndReportsEachChange)
{
    // A timer step is a state and its seconds: off for 0.25 s, then on for 0.25 s, and round
    // again. The first step is off, which overrides the one-shot ray's usual start.
    std::unique_ptr<TemperatureRay> ray = makeRay({{"Timer0", "0 0.25"}, {"Timer1", "1 0.25"}});
    EXPECT_FALSE(ray->isOn());
    std::vector<bool> seen;
    for (int i = 0; i < 60; ++i) {
        ray->update(STEP);
        // Keeps just the changes, so sixty readings shrink to off, on, off, on: the four quarters
        // of one second.
        if (seen.empty() || seen.back() != ray->isOn())
            seen.push_back(ray->isOn());
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), seen);
    EXPECT_EQ(0u, plays(300));
    // Three reports for four states, because the idle start is not a change. The 0 is the cold
    // kind.
    std::vector<std::pair<int, bool>> const expected = {{0, true}, {0, false}, {0, true}};
    EXPECT_EQ(expected, log.reports);

    // A touch ray's timer steps do not switch it.
    log.reports.clear();
    std::unique_ptr<TemperatureRay> touch = makeRay({{"RayBeamType", "touch"}, {"Timer0", "0 0.1"}, {"Timer1", "1 0.1"}});
    // Thirty steps are half a second, long enough for both 0.1 s timer steps to have come round.
    for (int i = 0; i < 30; ++i)
        touch->update(STEP);
    EXPECT_FALSE(touch->isOn());
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(TemperatureRayTest, Init_AnActiveRayReportsItsStartOnce)
{
    std::unique_ptr<TemperatureRay> ray = makeRay({{"TemperatureType", "hot"}});
    std::vector<std::pair<int, bool>> const expected = {{TemperatureRay::TT_HOT, true}};
    EXPECT_EQ(expected, log.reports);
    // The button already shows SHOOT without an update: init itself sets the animation.
    EXPECT_EQ("SHOOT", animationOf(ray->getSpriteAt(1)));
    // StartActive 1 on a touch ray is one change, told once.
    log.reports.clear();
    // The ray is destroyed at the end of this statement, so the single report also shows that
    // destruction does not report an off.
    makeRay({{"RayBeamType", "touch"}, {"StartActive", "1"}});
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{TemperatureRay::TT_COLD, true}}), log.reports);
}

// Without a frame to measure, the scale is 2.8 itself; with one, 2.8 is divided by the frame's
// size. The second half calls the load callback by hand on the sprites the ray already holds.
TEST_F(TemperatureRayTest, ImpactSprites_ScaleByTheirFrameAndKeepTheirScaleWithoutOne)
{
    TestSupport::LogCapture capture;
    // No such file: both sprites arrive without an animation to measure.
    std::unique_ptr<TemperatureRay> ray = makeRay({{"ImpactSprite", "/spr/none.xml"}});
    for (int i = 0; i < 2; ++i) {
        Tavrin::Sprite* sprite = ray->getImpactSprite(i);
        ASSERT_NE(nullptr, sprite);
        // World scale 1 x half width 0.8 x 3.5.
        EXPECT_NEAR(2.8f, sprite->getLocalScale().x, 1e-5f);
        EXPECT_NEAR(2.8f, sprite->getLocalScale().y, 1e-5f);
    }
    // Loaded again with a 2 x 4 frame, as the loader reports it.
    for (int i = 0; i < 2; ++i) {
        Tavrin::Sprite* sprite = ray->getImpactSprite(i);
        Tavrin::SharedPtr<Tavrin::SpriteAnimation> frame =
            TestSupport::framedAnimation(i == 0 ? "FULL" : "HALF", 1, 10.0f, Tavrin::SpriteAnimation::PM_LOOP);
        // The size is set and the animation started before the callback, since the callback
        // measures the current frame.
        frame->mFrames[0].size = Vector2(2.0f, 4.0f);
        sprite->addAnimation(frame);
        sprite->playAnimation(i == 0 ? "FULL" : "HALF");
        ray->_gotImpactSprite(&sprite);
    }
    // The end sprite keeps its proportions (x quotient), the bounce sprite takes each axis'.
    EXPECT_NEAR(1.4f, ray->getImpactSprite(0)->getLocalScale().x, 1e-5f);
    EXPECT_NEAR(1.4f, ray->getImpactSprite(0)->getLocalScale().y, 1e-5f);
    EXPECT_NEAR(1.4f, ray->getImpactSprite(1)->getLocalScale().x, 1e-5f);
    EXPECT_NEAR(0.7f, ray->getImpactSprite(1)->getLocalScale().y, 1e-5f);
    EXPECT_EQ(nullptr, makeRay({})->getImpactSprite(0));
}

TEST_F(TemperatureRayTest, Strip_ACapsuleAlongTheSegmentWithTheTextureRunningAlongIt)
{
    std::unique_ptr<TemperatureRay> ray = makeRay({});
    // Built directly from two points, without a world or a traced path. Vertices come in pairs
    // across the beam, even ones on the upper side: pair 4/5 stands at the start, pair 6/7 at the
    // end, and the outer pairs form the caps.
    ray->buildBeamStrip(Vector2(0, 0), Vector2(10, 0));
    Vector2 const* v = ray->getBeamVertices();
    Vector2 const* uv = ray->getBeamTexCoords();
    // The rounded ends reach a half width (0.8) beyond both points; the middle pairs are the full width.
    EXPECT_NEAR(-0.8f, v[0].x, 1e-5f);
    EXPECT_NEAR(10.8f, v[10].x, 1e-5f);
    // The tip is a tenth of the half width to each side, so the cap closes almost to a point.
    EXPECT_NEAR(0.08f, v[0].y, 1e-5f);
    EXPECT_NEAR(-0.08f, v[1].y, 1e-5f);
    EXPECT_NEAR(0.8f, v[4].y, 1e-5f);
    EXPECT_NEAR(-0.8f, v[7].y, 1e-5f);
    EXPECT_NEAR(10.0f, v[6].x, 1e-5f);
    // 16 cells (of 1 unit) a repeat, v across.
    EXPECT_NEAR(0.0f, uv[4].x, 1e-5f);
    // u falls along the beam: at 10 units it is -10 / 16 = -0.625.
    EXPECT_NEAR(-10.0f / 16.0f, uv[6].x, 1e-5f);
    EXPECT_EQ(0.0f, uv[4].y);
    EXPECT_EQ(1.0f, uv[5].y);
    EXPECT_EQ(Tavrin::Color(217, 217, 217, 255), ray->getBeamColor());
    // A second later the texture has scrolled 1.25 repeats.
    ray->update(1.0f);
    ray->buildBeamStrip(Vector2(0, 0), Vector2(10, 0));
    EXPECT_NEAR(1.25f, ray->getBeamTexCoords()[4].x, 1e-5f);
}

TEST_F(TemperatureRayTest, Strip_AFlippingTextureRunsTheOtherWayEveryFlip)
{
    // A speed of 0 keeps the scroll out, so u depends on the flip alone.
    std::unique_ptr<TemperatureRay> ray = makeRay({{"BeamTextureFlips", "1"}, {"BeamTextureFlipDuration", "0.05"}, {"BeamTextureSpeed", "0"}});
    std::vector<bool> flips;
    for (int i = 0; i < 11; ++i) {
        ray->update(0.02f);
        flips.push_back(ray->isBeamTextureFlipped());
    }
    // Each flip waits its full 0.05 s again: three steps of 0.02.
    EXPECT_EQ((std::vector<bool>{false, false, true, true, true, false, false, false, true, true, true}), flips);
    ray->buildBeamStrip(Vector2(0, 0), Vector2(8, 0));
    // Flipped: u = 1 - along / 16.
    EXPECT_NEAR(1.0f, ray->getBeamTexCoords()[4].x, 1e-5f);
    // Flipping takes one minus the plain u, which is -8 / 16 here: 1 + 0.5 = 1.5.
    EXPECT_NEAR(1.5f, ray->getBeamTexCoords()[6].x, 1e-5f);
}

TEST_F(TemperatureRayTest, ClipRay_CutsThePathAtAPointOnASegmentAndIgnoresOthers)
{
    // Declared before the ray, which keeps a pointer to it, so it is destroyed after the ray.
    FakeWorld world;
    std::unique_ptr<TemperatureRay> ray = makeRay({{"RayStartOffset", "0 0"}});
    ray->setWorld(&world);
    // The step traces the path: from the origin straight up to (0, 500), two points and so one
    // segment, index 0.
    ray->update(STEP);
    ASSERT_EQ(2u, ray->getRayPoints().size());
    EXPECT_NEAR(500.0f, ray->getRayPoints()[1].y, 1e-3f) << "nothing hit: full length";
    // There is no segment 1 on a path of two points, so the call must leave the path as it is.
    ray->clipRay(1, Vector2(0, 3));
    EXPECT_EQ(2u, ray->getRayPoints().size());
    EXPECT_NEAR(500.0f, ray->getRayPoints()[1].y, 1e-3f);
    ray->clipRay(0, Vector2(0, 3));
    ASSERT_EQ(2u, ray->getRayPoints().size());
    // The cut point replaces the segment's end, so the count stays at two.
    EXPECT_EQ(Vector2(0, 3), ray->getRayPoints()[1]);
}
