// Switches in a real level: the shipped momentary switch held down by water
// on its cap or by a floating object, driving the motor of the object it is
// linked to, and let go again, which empties the World's pressed list and
// pauses the switch sound.
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Switch.h"
#include "game/world/World.h"
#include "support/ChannelTableScope.h"
#include "support/MediaCallLog.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>


using namespace WorldTests;
using Tavrin::SoundEffectInstance;
using Varno::InteractiveObject;
using Varno::Switch;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;

class WorldSwitchTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Objects", "Sprites"});
        mSound.reset(new TestSupport::ChannelTableScope());
        std::string xml = "<SoundList>";
        for (int group : {Switch::SOUND_GROUP_PRESS, Switch::SOUND_GROUP_RELEASE, int(World::SG_SWITCH)}) {
            std::string const file = "/Varno/Audio/g" + std::to_string(group) + ".raw";
            // Two seconds of 16 kHz samples: the sound outlasts each test's press.
            content.write(file.substr(1), std::string(64000, 'x'));
            // The switch sound loops, as the shipped list has it.
            std::string const loop = group == World::SG_SWITCH ? " loop=\"true\"" : "";
            xml += "<Group id=\"" + std::to_string(group) + "\"" + loop + "><Sound filename=\"" + file + "\"/></Group>";
        }
        content.write("Varno/Audio/sounds.xml", xml + "</SoundList>");
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);

        writeLevel("lv", filled(30, 30, '.'),
                   "<Objects><Object name='sw'><GridLocation value='15,20'/><Properties>"
                   "<Property name='Type' value='Switch'/>"
                   "<Property name='Filename' value='/Varno/Objects/switch_momentary.hs'/>"
                   "<Property name='ConnectedObject0' value='gate'/></Properties></Object>"
                   "<Object name='gate'><GridLocation value='4,4'/><Properties/></Object></Objects>");
        world = load("lv");
        ASSERT_EQ(1, done.count);
        for (InteractiveObject* object : world->getObjects()) {
            if (std::string("sw") == object->getName())
                button = dynamic_cast<Switch*>(object);
            else if (std::string("gate") == object->getName())
                gate = object;
        }
        ASSERT_NE(nullptr, button);
        ASSERT_NE(nullptr, gate);
    }
    void TearDown() override
    {
        world.reset();
        mSound.reset();
        WorldFixture::TearDown();
    }

    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            world->update(STEP);
    }
    void removeAllWater()
    {
        Tavrin::FluidParticleSet* set = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle* p = set->getParticle(i);
            if (p != nullptr && p->alive)
                world->getFluids()->removeParticle(Varno::ParticleDescription{GC::FLUID_TYPE_WATER, i});
        }
    }
    void expectReleased()
    {
        EXPECT_FALSE(button->isSwitchedOn());
        EXPECT_EQ(0, gate->getMotorOnCount());
        EXPECT_TRUE(world->getObjectLists().pressedSwitches().empty());
        ASSERT_NE(nullptr, world->getStats().switchSound);
        EXPECT_EQ(SoundEffectInstance::STATE_PAUSED, world->getStats().switchSound->getState());
    }

    // The media calls succeed without the platform, so the loop plays until paused.
    TestSupport::MediaCallLog media;
    std::unique_ptr<World> world;
    Switch* button = nullptr;
    InteractiveObject* gate = nullptr;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace

TEST_F(WorldSwitchTest, Factory_TheLevelsSwitchIsMomentaryAndLinked)
{
    EXPECT_EQ(Switch::SM_MOMENTARY, button->getSwitchMode());
    EXPECT_EQ(2u, button->getButtons().size());
    EXPECT_EQ(1, button->getTriggerShapeIndex());
    EXPECT_EQ(std::set<InteractiveObject*>{gate}, button->getConnectedObjects());
    EXPECT_FALSE(button->isSwitchedOn());
    // Every object of the level file reports to the fan sounds, not only spouts.
    EXPECT_FALSE(button->getFanStateCallback().isNull());
    EXPECT_FALSE(gate->getFanParticleCallback().isNull());
}

TEST_F(WorldSwitchTest, Water_AStreamOnTheCapHoldsItOnAndItsReleaseEmptiesThePressedList)
{
    // One drop a step onto the cap, between the buttons, for a second.
    Vector2 const cap = button->getWorldPosition() + Vector2(0.3f, 2.6f);
    for (int i = 0; i < 60; ++i) {
        world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, cap, 0.0f);
        world->update(STEP);
    }
    EXPECT_TRUE(button->isSwitchedOn());
    EXPECT_TRUE(button->isButtonPressed(0) || button->isButtonPressed(1));
    EXPECT_EQ(1, gate->getMotorOnCount());
    EXPECT_EQ(std::vector<InteractiveObject*>{button}, world->getObjectLists().pressedSwitches());
    ASSERT_NE(nullptr, world->getStats().switchSound);
    EXPECT_EQ(SoundEffectInstance::STATE_PLAYING, world->getStats().switchSound->getState());

    // The water gone, the switch lets go within its half second.
    removeAllWater();
    steps(40);
    expectReleased();
}

TEST_F(WorldSwitchTest, Floater_AFloatingObjectOnTheCapPressesItUntilItLeaves)
{
    auto* body = new TestSoftBody(button->getWorldPosition() + Vector2(0.0f, 3.0f));
    world->addObject(body);
    world->update(STEP);
    EXPECT_TRUE(button->isSwitchedOn());
    EXPECT_EQ(1, gate->getMotorOnCount());
    EXPECT_EQ(std::vector<InteractiveObject*>{button}, world->getObjectLists().pressedSwitches());

    body->setRemove(true);
    steps(40);
    expectReleased();
}
