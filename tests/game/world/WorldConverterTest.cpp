// Fluid converters in a real level: made by the factory for "Type"
// fluidconverter, linked to a spout by its "ConnectedConverter", which then
// pours the converter's current fluid, a converter turned by a finger, one
// that changes what a forwarder hands on, and the fluids they offer the rules.
#include "game/fluids/Fluids.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Spout.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"
#include "support/LevelPlaying.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::FluidConverter;
using Varno::InteractiveObject;
using Varno::Spout;

namespace {

constexpr float STEP = 1.0f / 60.0f;

class WorldConverterTest : public WorldFixture {
protected:
    // The spout shape is written before a level is loaded, since the level only names the file.
    void SetUp() override
    {
        WorldFixture::SetUp();
        content.write("Varno/Objects/sp.hs",
                      "<InteractiveObject><Shapes><Shape><Point pos='-1 -1'/><Point pos='-1 1'/><Point pos='1 1'/>"
                      "<Point pos='1 -1'/></Shape></Shapes></InteractiveObject>");
    }

    // A water spout pouring down at cell (15, 10), linked to converter "conv" at (5, 25).
    std::unique_ptr<Varno::World> loadWith(std::string const& converterProperties)
    {
        // The converter's own properties are put in as text, so each test chooses its fluids. With
        // an empty string the converter has nothing but its type.
        writeLevel("lv", filled(30, 30, '.'),
                   "<Objects><Object name='spout'><GridLocation value='15,10'/><Properties>"
                   "<Property name='Type' value='Spout'/><Property name='Filename' value='/Varno/Objects/sp.hs'/>"
                   "<Property name='SpoutType' value='openspout'/><Property name='FluidType' value='water'/>"
                   "<Property name='ParticlesPerSecond' value='20'/><Property name='ExpulsionAngle' value='-90'/>"
                   "<Property name='OffsetToMouth' value='0 -1.5'/>"
                   "<Property name='ConnectedConverter' value='conv'/></Properties></Object>"
                   "<Object name='conv'><GridLocation value='5,25'/><Properties>"
                   "<Property name='Type' value='FluidConverter'/>" +
                       converterProperties + "</Properties></Object></Objects>");
        auto world = load("lv");
        // Picks both objects out by name; one that is missing or of another type leaves its
        // pointer null, which the tests assert on. The World holds the objects, so the pointers
        // are good only while the returned World lives.
        for (InteractiveObject* object : world->getObjects()) {
            if (std::string("spout") == object->getName())
                spout = dynamic_cast<Spout*>(object);
            else if (std::string("conv") == object->getName())
                converter = dynamic_cast<FluidConverter*>(object);
        }
        return world;
    }
    // Counts particles of the fluid in the whole level, wherever they are, so a test can tell what
    // was poured without following single drops.
    static int live(Varno::World& world, int fluid)
    {
        return world.getFluids()->getParticlesForFluid(fluid)->getLiveCount();
    }

    Spout* spout = nullptr;
    FluidConverter* converter = nullptr;
};

} // namespace

TEST_F(WorldConverterTest, Link_TheSpoutPoursTheConvertersCurrentFluid)
{
    // The number in the property name is the place in the cycle: steam is 0 and is poured first,
    // black ooze is 1.
    auto world = loadWith("<Property name='FluidType0' value='steam'/><Property name='FluidType1' value='blackooze'/>");
    ASSERT_EQ(1, done.count);
    ASSERT_NE(nullptr, spout);
    ASSERT_NE(nullptr, converter);
    EXPECT_EQ(InteractiveObject::OT_FLUID_CONVERTER, converter->getObjectType());
    EXPECT_EQ(converter, spout->getConverter());
    // What the converter can make is on offer to the rules, and nothing else.
    EXPECT_TRUE(world->hasConverterFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_TRUE(world->hasConverterFluidType(GC::FLUID_TYPE_BLACK_OOZE));
    EXPECT_FALSE(world->hasConverterFluidType(GC::FLUID_TYPE_WATER));
    // The cycle holds steam and ooze but no water, so a water spout linked to it can no longer
    // yield any.
    EXPECT_FALSE(spout->canConvertToWater());

    // 30 steps are half a second, and at 20 particles a second that makes 10. The margin of one
    // allows for where in the interval the first particle falls.
    for (int i = 0; i < 30; ++i)
        world->update(STEP);
    int const steam = live(*world, GC::FLUID_TYPE_STEAM);
    EXPECT_NEAR(10, steam, 1);
    EXPECT_EQ(0, live(*world, GC::FLUID_TYPE_WATER));

    // Stepped on, the converter turns the same queue into black ooze.
    converter->_updateFluidSprite(1);
    for (int i = 0; i < 30; ++i)
        world->update(STEP);
    EXPECT_NEAR(10, live(*world, GC::FLUID_TYPE_BLACK_OOZE), 1);
    EXPECT_EQ(0, live(*world, GC::FLUID_TYPE_WATER));
}

TEST_F(WorldConverterTest, Link_AConverterOfWaterAloneLetsTheSpoutConvertToWater)
{
    auto world = loadWith("");
    ASSERT_NE(nullptr, converter);
    // With no fluid named, the cycle falls back to water alone, which is also what lets the spout
    // count as a source of water.
    EXPECT_EQ((std::vector<GC::FluidType>{GC::FLUID_TYPE_WATER}), converter->getFluidCycle());
    EXPECT_TRUE(world->hasConverterFluidType(GC::FLUID_TYPE_WATER));
    EXPECT_FALSE(world->hasConverterFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_TRUE(spout->canConvertToWater());
}

TEST_F(WorldConverterTest, Link_ARemovedConverterLeavesTheSpoutPouringItsOwnFluid)
{
    // A single fluid can be given as FluidType without a number.
    auto world = loadWith("<Property name='FluidType' value='steam'/>");
    ASSERT_NE(nullptr, converter);
    // This only marks the converter; the next update takes it out and undoes the link. After that
    // the converter pointer must not be used, so the checks go through the spout.
    converter->setRemove(true);
    world->update(STEP);
    EXPECT_EQ(nullptr, spout->getConverter());
    EXPECT_FALSE(spout->canConvertToWater());
    // Counted after the update that removed the converter, so that any steam poured up to then is
    // part of the starting figure and only new steam would show.
    int const before = live(*world, GC::FLUID_TYPE_STEAM);
    for (int i = 0; i < 30; ++i)
        world->update(STEP);
    EXPECT_EQ(before, live(*world, GC::FLUID_TYPE_STEAM));
    EXPECT_NEAR(10, live(*world, GC::FLUID_TYPE_WATER), 2);
}

TEST_F(WorldConverterTest, Touch_AFingerOnTheHandleTurnsWhatTheSpoutPours)
{
    // The shipped converter: its handle, and a window per fluid whose "OUT" and "IN" step it.
    copyBuiltContent({"Objects", "Sprites"});
    // Naming the definition file is what makes this converter a dynamic one with a handle; the
    // other tests name no file and turn it from code.
    auto world = loadWith("<Property name='Filename' value='/Varno/Objects/fluid_converter.hs'/>"
                          "<Property name='FluidType0' value='steam'/><Property name='FluidType1' value='blackooze'/>");
    ASSERT_NE(nullptr, converter);
    ASSERT_EQ(FluidConverter::CT_DYNAMIC, converter->getConverterType());
    // A second of running lets the converter come to rest in its idle state, which the touch below
    // starts from, and gives the spout time for about 20 particles of steam.
    for (int i = 0; i < 60; ++i)
        world->update(STEP);
    ASSERT_EQ(FluidConverter::CS_IDLE, converter->getConverterState());
    EXPECT_GT(live(*world, GC::FLUID_TYPE_STEAM), 10);
    EXPECT_EQ(0, live(*world, GC::FLUID_TYPE_BLACK_OOZE));

    // The frame hands queued touches on before it steps the level.
    Tavrin::Vector2 const handle = converter->getWorldPosition();
    // Down and up each get a frame of their own, so that the press is handled before the release.
    // The handle is reached at the converter's own position.
    world->handleTouchDown(1, handle);
    TestSupport::stepWorld(*world);
    world->handleTouchUp(1, handle);
    TestSupport::stepWorld(*world);
    EXPECT_EQ(FluidConverter::CS_HANDLE_PULLED, converter->getConverterState());
    // Until the old fluid has left its window the spout keeps pouring it.
    int steam = 0;
    // Waits for the current fluid to change, for at most 300 steps or five seconds. In each round
    // no ooze may be there before the step is taken, so the spout is seen to keep to steam while
    // the windows move.
    for (int i = 0; i < 300 && converter->getCurrentFluid() != GC::FLUID_TYPE_BLACK_OOZE; ++i) {
        EXPECT_EQ(0, live(*world, GC::FLUID_TYPE_BLACK_OOZE));
        world->update(STEP);
        // Overwritten on each round, it ends up as the count after the step in which the fluid
        // changed. Later steam can only be the same or less, which the last checks rely on.
        steam = live(*world, GC::FLUID_TYPE_STEAM);
    }
    // Fails here if the loop ran out of steps instead of seeing the change.
    ASSERT_EQ(GC::FLUID_TYPE_BLACK_OOZE, converter->getCurrentFluid());
    for (int i = 0; i < 30; ++i)
        world->update(STEP);
    EXPECT_NEAR(10, live(*world, GC::FLUID_TYPE_BLACK_OOZE), 1);
    EXPECT_LE(live(*world, GC::FLUID_TYPE_STEAM), steam);
    EXPECT_EQ(0, live(*world, GC::FLUID_TYPE_WATER));
}

TEST_F(WorldConverterTest, Forwarder_WhatItHandsOnIsTheConvertersFluid)
{
    struct Row {
        char const* what;
        char const* onIntake;
        char const* onOutlet;
        bool converted;
    };
    // The rows keep only pointers into this string, so it has to outlive the loop.
    std::string const link = "<Property name='ConnectedConverter' value='conv'/>";
    for (Row const& row : std::vector<Row>{{"the intake linked to the converter", link.c_str(), "", true},
                                           {"the outlet linked to the converter", "", link.c_str(), true},
                                           {"neither linked", "", "", false}}) {
        SCOPED_TRACE(row.what);
        // Water poured onto an intake that hands each drop to an outlet pouring nothing of its own.
        // A rock floor keeps what falls.
        std::vector<std::string> rows = filled(30, 30, '.');
        // Rows 26 to 29 are rock, below every object in the level.
        for (int y = 26; y < 30; ++y)
            rows[size_t(y)] = std::string(30, 'r');
        // The open spout at row 8 pours 20 drops and stops; the intake stands six rows below it in
        // the same column. The outlet, ten columns to the left, has no particles of its own, so
        // what leaves it was handed on. It can pour 60 a second, three times what the open spout
        // sends.
        writeLevel("fw", rows,
                   std::string("<Objects>"
                               "<Object name='open'><GridLocation value='15,8'/><Properties>"
                               "<Property name='Type' value='Spout'/><Property name='Filename' value='/Varno/Objects/sp.hs'/>"
                               "<Property name='FluidType' value='water'/><Property name='ParticlesPerSecond' value='20'/>"
                               "<Property name='NumberParticles' value='20'/>"
                               "<Property name='ExpulsionAngle' value='-90'/><Property name='OffsetToMouth' value='0 -1.5'/>"
                               "</Properties></Object>"
                               "<Object name='intake'><GridLocation value='15,14'/><Properties>"
                               "<Property name='Type' value='Spout'/><Property name='Filename' value='/Varno/Objects/sp.hs'/>"
                               "<Property name='SpoutType' value='forwarder'/><Property name='ConnectedSpout0' value='outlet'/>") +
                       row.onIntake +
                       "</Properties></Object>"
                       "<Object name='outlet'><GridLocation value='5,8'/><Properties>"
                       "<Property name='Type' value='Spout'/><Property name='Filename' value='/Varno/Objects/sp.hs'/>"
                       "<Property name='NumberParticles' value='0'/><Property name='ParticlesPerSecond' value='60'/>"
                       "<Property name='ExpulsionAngle' value='-90'/><Property name='OffsetToMouth' value='0 -1.5'/>" +
                       row.onOutlet +
                       "</Properties></Object>"
                       "<Object name='conv'><GridLocation value='25,25'/><Properties>"
                       "<Property name='Type' value='FluidConverter'/><Property name='FluidType' value='steam'/>"
                       "</Properties></Object></Objects>");
        // The counter would go on adding from row to row, so it starts afresh before each load and
        // must then read exactly one.
        done = DoneCounter();
        auto world = load("fw");
        ASSERT_EQ(1, done.count);
        world->setShowTopEdge(false, 1000.0f);
        // Four seconds: the 20 drops leave in the first, and the rest is time to fall, be caught
        // and come out again.
        for (int i = 0; i < 240; ++i)
            world->update(STEP);
        // Of the twenty drops, those the intake caught came out of the outlet as steam.
        int const water = live(*world, GC::FLUID_TYPE_WATER);
        int const steam = live(*world, GC::FLUID_TYPE_STEAM);
        // A drop handed on is moved, not copied, so water and steam together must still make up
        // the 20 that were poured.
        EXPECT_NEAR(20, water + steam, 1);
        // Drops that miss the intake stay water, so some steam is asked for, not 20. With no link
        // there must be none at all.
        if (row.converted)
            EXPECT_GT(steam, 5);
        else
            EXPECT_EQ(0, steam);
    }
}
