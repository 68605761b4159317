// The switch: its properties, a flip switch that a particle turns on for
// good, a momentary switch held by a stream and let go half a second after
// it, its buttons' slide and sounds, and the motors of its linked objects
// counted through every change, its release reported to the World.
#include "engine/graphics/Sprite.h"
#include "game/fluids/Fluids.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/SoundsByLength.h"
#include "game/objects/Switch.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Switch;

namespace {

constexpr float STEP = 1.0f / 60.0f;

// Records the switch's reports.
struct StateLog {
    void onState(void* p)
    {
        auto const* record = static_cast<Switch::SwitchCallbackParameters const*>(p);
        states.push_back(record->state);
        switches.push_back(record->switchObject);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<StateLog>(this, &StateLog::onState));
    }
    std::vector<int> states;
    std::vector<Switch*> switches;
};

// A sprite with the switch's four animations; the turns play once for a tenth of a second.
Tavrin::Sprite* switchSprite()
{
    auto* sprite = new Tavrin::Sprite("part", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    sprite->addAnimation(TestSupport::framedAnimation("IDLE", 1, 10.0f, Tavrin::SpriteAnimation::PM_LOOP));
    sprite->addAnimation(TestSupport::framedAnimation("IDLE_ON", 1, 10.0f, Tavrin::SpriteAnimation::PM_LOOP));
    sprite->addAnimation(TestSupport::framedAnimation("TURN_ON", 1, 10.0f, Tavrin::SpriteAnimation::PM_ONCE));
    sprite->addAnimation(TestSupport::framedAnimation("TURN_OFF", 1, 10.0f, Tavrin::SpriteAnimation::PM_ONCE));
    return sprite;
}

// A switch whose polygons the test gives.
class ShapedSwitch : public Switch {
public:
    ShapedSwitch() : Switch(Vector2(0, 0), 0.0f, Vector2(1, 1)) {}
    void shapes(std::vector<std::vector<Vector2>> const& polygons) { setLocalShapes(polygons); }
};

// Sounds 100 and 101 are 100 and 101 bytes long, so their plays show by length.
class SwitchTest : public testing::Test {
protected:
    SwitchTest() : fluids(400, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50))) {}

    void SetUp() override { mSounds.reset(new SoundsByLength({Switch::SOUND_GROUP_PRESS, Switch::SOUND_GROUP_RELEASE})); }
    void TearDown() override { mSounds.reset(); }

    size_t plays(int group) const { return mSounds->plays(group); }

    // A switch with a body sprite (0) and buttons on its sides (1 at (-4, 0),
    // 2 at (4, 0)); its first shape is the trigger, a square of side 2 at the
    // origin, its second the body, 10 wide and 4 high.
    std::unique_ptr<Switch> makeSwitch(std::vector<std::pair<std::string, std::string>> rows)
    {
        std::unique_ptr<ShapedSwitch> made(new ShapedSwitch());
        made->addSprite(switchSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, Switch::DL_BACK);
        made->addSprite(switchSprite(), Vector2(-4, 0), 0.0f, Vector2(1, 1), true, Switch::DL_BACK);
        made->addSprite(switchSprite(), Vector2(4, 0), 0.0f, Vector2(1, 1), true, Switch::DL_BACK);
        made->setStateCallback(log.callback());
        rows.insert(rows.begin(), {"SpoutCollisionIndex", "0"});
        made->init("", props(rows), Tavrin::SharedPtr<Tavrin::Callback>());
        made->shapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)},
                      {Vector2(-5, -2), Vector2(-5, 2), Vector2(5, 2), Vector2(5, -2)}});
        return std::unique_ptr<Switch>(made.release());
    }

    // A particle at a point, offered to the switch as the World would; true when removed.
    bool touch(Switch& s, Vector2 const& at, int shape = 0)
    {
        Varno::ParticleDescription d;
        d.fluidType = GC::FLUID_TYPE_WATER;
        d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
        bool remove = false;
        s.particleHasCollided(&fluids, d, shape, remove);
        fluids.removeParticle(d);
        return remove;
    }

    std::unique_ptr<SoundsByLength> mSounds;
    Varno::Fluids fluids;
    StateLog log;
};

} // namespace

TEST_F(SwitchTest, Properties_KindTimeoutButtonsAndTrigger)
{
    auto s = makeSwitch({{"SwitchType", "Momentary"}, {"MomentaryTimeout", "0.25"}, {"Button0", "2"}, {"Button1", "1"},
                         {"Button3", "0"}, {"ButtonIn", "1.5"}, {"ButtonOut", "5"}});
    EXPECT_EQ(Switch::SM_MOMENTARY, s->getSwitchMode());
    EXPECT_FLOAT_EQ(0.25f, s->getMomentaryTimeout());
    // Button3 follows a gap and is not read.
    EXPECT_EQ((std::vector<int32_t>{2, 1}), s->getButtons());
    EXPECT_FALSE(s->isButtonPressed(0));
    EXPECT_FALSE(s->isButtonPressed(1));
    EXPECT_FLOAT_EQ(1.5f, s->getButtonIn());
    EXPECT_FLOAT_EQ(5.0f, s->getButtonOut());
    EXPECT_EQ(0, s->getTriggerShapeIndex());
    EXPECT_EQ(Varno::InteractiveObject::OT_SWITCH, s->getObjectType());

    auto plain = makeSwitch({{"SwitchType", "lever"}});
    EXPECT_EQ(Switch::SM_FLIP, plain->getSwitchMode());
    EXPECT_FLOAT_EQ(GC::SWITCH_MOMENTARY_DEFAULT_TIMEOUT, plain->getMomentaryTimeout());
}

TEST_F(SwitchTest, Flip_TheFirstParticleTurnsItOnAndGoesLaterOnesOnlyCollide)
{
    auto s = makeSwitch({{"SwitchType", "flip"}});
    Varno::InteractiveObject driven(Vector2(9, 9), 0.0f, Vector2(1, 1), true, false);
    s->connectObject(&driven);
    s->connectObject(&driven);
    EXPECT_EQ(1u, s->getConnectedObjects().size());

    EXPECT_TRUE(touch(*s, Vector2(0.2f, 0.1f)));
    EXPECT_TRUE(s->isSwitchedOn());
    EXPECT_FALSE(touch(*s, Vector2(0.2f, 0.1f)));
    EXPECT_FALSE(touch(*s, Vector2(-0.3f, 0.5f)));
    EXPECT_EQ(1, driven.getMotorOnCount());
    EXPECT_EQ("TURN_ON", s->getSpriteAt(0)->getCurrentAnimation()->getName());
    // A flip switch reports no press; it stays on for good.
    EXPECT_TRUE(log.states.empty());
    for (int i = 0; i < 120; ++i)
        s->update(STEP);
    EXPECT_TRUE(s->isSwitchedOn());
    EXPECT_EQ("IDLE_ON", s->getSpriteAt(0)->getCurrentAnimation()->getName());
}

TEST_F(SwitchTest, Trigger_OutsideTheTriggerShapeOrWithoutOneParticlesOnlyCollide)
{
    auto s = makeSwitch({{"SwitchType", "flip"}});
    // Touching another shape, and lying outside the trigger: nothing.
    EXPECT_FALSE(touch(*s, Vector2(3.0f, 0.0f), 1));
    EXPECT_FALSE(s->isSwitchedOn());
    // Another shape, yet inside the trigger: it counts.
    EXPECT_TRUE(touch(*s, Vector2(0.5f, 0.0f), 1));

    auto none = makeSwitch({{"SwitchType", "flip"}, {"SpoutCollisionIndex", "-1"}});
    EXPECT_FALSE(touch(*none, Vector2(0.0f, 0.0f)));
    EXPECT_FALSE(none->isSwitchedOn());
}

TEST_F(SwitchTest, Momentary_AStreamHoldsItOnAndItLetsGoHalfASecondAfter)
{
    auto s = makeSwitch({{"SwitchType", "momentary"}, {"MomentaryTimeout", "0.5"}, {"Button0", "1"}, {"Button1", "2"}});
    Varno::InteractiveObject driven(Vector2(9, 9), 0.0f, Vector2(1, 1), true, false);
    s->connectObject(&driven);
    // One second of a particle every step, alternately near each button.
    for (int i = 0; i < 60; ++i) {
        EXPECT_FALSE(touch(*s, Vector2(i % 2 == 0 ? -0.5f : 0.5f, 0.0f)));
        s->update(STEP);
        ASSERT_TRUE(s->isSwitchedOn()) << i;
    }
    EXPECT_TRUE(s->isButtonPressed(0));
    EXPECT_TRUE(s->isButtonPressed(1));
    EXPECT_EQ(2u, plays(Switch::SOUND_GROUP_PRESS));
    EXPECT_EQ((std::vector<int>{Switch::SS_PRESSED, Switch::SS_PRESSED}), log.states);
    EXPECT_EQ(1, driven.getMotorOnCount());

    // The last drop came one step ago: 29 steps make the half second, within rounding.
    for (int i = 0; i < 28; ++i)
        s->update(STEP);
    EXPECT_TRUE(s->isSwitchedOn());
    s->update(STEP);
    s->update(STEP);
    EXPECT_FALSE(s->isSwitchedOn());
    EXPECT_FALSE(s->isButtonPressed(0));
    EXPECT_FALSE(s->isButtonPressed(1));
    EXPECT_EQ(2u, plays(Switch::SOUND_GROUP_RELEASE));
    EXPECT_EQ(0, driven.getMotorOnCount());
    // The release is reported once, so the World lets the switch and its sound go.
    EXPECT_EQ((std::vector<int>{Switch::SS_PRESSED, Switch::SS_PRESSED, Switch::SS_RELEASED}), log.states);
    for (int i = 0; i < 60; ++i)
        s->update(STEP);
    EXPECT_EQ(3u, log.states.size());
    EXPECT_EQ(2u, plays(Switch::SOUND_GROUP_RELEASE));
}

TEST_F(SwitchTest, Buttons_APressedOneSlidesInInHalfASecondAndOutAgain)
{
    auto s = makeSwitch({{"SwitchType", "momentary"}, {"MomentaryTimeout", "0.75"}, {"Button0", "1"}});
    s->_setState(true);
    s->_triggerMomentary(Vector2(-4, 0));
    std::vector<float> distances;
    for (int i = 0; i < 90; ++i) {
        s->update(STEP);
        distances.push_back(-s->getSpriteAt(1)->getLocalPosition().x);
    }
    // 4 units a second from 4 to 2, held there until the switch lets go at 0.75 s.
    EXPECT_NEAR(4.0f - 4.0f / 60.0f, distances[0], 1e-4f);
    EXPECT_NEAR(3.0f, distances[14], 1e-4f);
    EXPECT_NEAR(2.0f, distances[29], 1e-4f);
    EXPECT_NEAR(2.0f, distances[40], 1e-4f);
    EXPECT_LT(distances[60], 4.0f);
    // Let go, and back out within another half second, along the same line.
    EXPECT_NEAR(4.0f, distances[89], 1e-4f);
    EXPECT_NEAR(0.0f, s->getSpriteAt(1)->getLocalPosition().y, 1e-6f);
}

TEST_F(SwitchTest, Buttons_OfTwoEquallyNearButtonsTheFirstIsPressed)
{
    auto s = makeSwitch({{"SwitchType", "momentary"}, {"Button0", "2"}, {"Button1", "1"}});
    s->_setState(true);
    s->_triggerMomentary(Vector2(0, 3));
    EXPECT_TRUE(s->isButtonPressed(0));
    EXPECT_FALSE(s->isButtonPressed(1));
    // Pressing a held button again sounds nothing and reports nothing.
    s->_triggerMomentary(Vector2(3, 0));
    EXPECT_EQ(1u, plays(Switch::SOUND_GROUP_PRESS));
    EXPECT_EQ(1u, log.states.size());
}

TEST_F(SwitchTest, Buttons_AnIndexOutsideTheSpritesIsLeftOutWithALine)
{
    TestSupport::LogCapture capture;
    auto s = makeSwitch({{"SwitchType", "momentary"}, {"Button0", "7"}, {"Button1", "1"}});
    EXPECT_TRUE(capture.contains("button sprite 7 is outside its 3 sprites"));
    s->_setState(true);
    s->_triggerMomentary(Vector2(0, 0));
    EXPECT_FALSE(s->isButtonPressed(0));
    EXPECT_TRUE(s->isButtonPressed(1));
    for (int i = 0; i < 10; ++i)
        s->update(STEP);
}

TEST_F(SwitchTest, StartOn_ZeroTurnsItOffWithTheTurnOffAnimation)
{
    auto s = makeSwitch({{"StartOn", "0"}});
    EXPECT_FALSE(s->isSwitchedOn());
    EXPECT_EQ("IDLE", s->getSpriteAt(0)->getCurrentAnimation()->getName());
    // Before the object completes, every sprite was told to turn off.
    Switch bare(Vector2(0, 0), 0.0f, Vector2(1, 1));
    bare.addSprite(switchSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, Switch::DL_BACK);
    bare.setProperties(props({{"StartOn", "0"}}));
    EXPECT_EQ("TURN_OFF", bare.getSpriteAt(0)->getCurrentAnimation()->getName());
}

TEST_F(SwitchTest, Motors_CountOnlyRealChangesAndASwitchStartedOnHoldsItsLinks)
{
    auto s = makeSwitch({{"SwitchType", "flip"}, {"StartOn", "1"}});
    ASSERT_TRUE(s->isSwitchedOn());
    Varno::InteractiveObject driven(Vector2(9, 9), 0.0f, Vector2(1, 1), true, false);
    // Linked after loading, as the World links: already held on.
    s->connectObject(&driven);
    EXPECT_EQ(1, driven.getMotorOnCount());
    s->setOn(true);
    EXPECT_EQ(1, driven.getMotorOnCount());
    s->setOn(false);
    s->setOn(false);
    EXPECT_EQ(0, driven.getMotorOnCount());
    // A flip switch turned off reports its release too.
    EXPECT_EQ((std::vector<int>{Switch::SS_RELEASED}), log.states);
}

TEST_F(SwitchTest, Motors_ADestroyedLinkIsForgotten)
{
    auto s = makeSwitch({{"SwitchType", "flip"}});
    std::unique_ptr<Varno::InteractiveObject> driven(
        new Varno::InteractiveObject(Vector2(9, 9), 0.0f, Vector2(1, 1), true, false));
    s->connectObject(driven.get());
    s->notifyObjectDestroyed(driven.get());
    driven.reset();
    EXPECT_TRUE(s->getConnectedObjects().empty());
    s->setOn(true);
    s->setOn(false);
}
