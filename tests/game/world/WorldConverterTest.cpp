// Fluid converters in a real level: made by the factory for "Type"
// fluidconverter, linked to a spout by its "ConnectedConverter", which then
// pours the converter's current fluid, and the fluids they offer the rules.
#include "game/fluids/Fluids.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Spout.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::FluidConverter;
using Varno::InteractiveObject;
using Varno::Spout;

namespace {

constexpr float STEP = 1.0f / 60.0f;

class WorldConverterTest : public WorldFixture {
protected:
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
        for (InteractiveObject* object : world->getObjects()) {
            if (std::string("spout") == object->getName())
                spout = dynamic_cast<Spout*>(object);
            else if (std::string("conv") == object->getName())
                converter = dynamic_cast<FluidConverter*>(object);
        }
        return world;
    }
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
    EXPECT_FALSE(spout->canConvertToWater());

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
    EXPECT_EQ((std::vector<GC::FluidType>{GC::FLUID_TYPE_WATER}), converter->getFluidCycle());
    EXPECT_TRUE(world->hasConverterFluidType(GC::FLUID_TYPE_WATER));
    EXPECT_FALSE(world->hasConverterFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_TRUE(spout->canConvertToWater());
}

TEST_F(WorldConverterTest, Link_ARemovedConverterLeavesTheSpoutPouringItsOwnFluid)
{
    auto world = loadWith("<Property name='FluidType' value='steam'/>");
    ASSERT_NE(nullptr, converter);
    converter->setRemove(true);
    world->update(STEP);
    EXPECT_EQ(nullptr, spout->getConverter());
    EXPECT_FALSE(spout->canConvertToWater());
    int const before = live(*world, GC::FLUID_TYPE_STEAM);
    for (int i = 0; i < 30; ++i)
        world->update(STEP);
    EXPECT_EQ(before, live(*world, GC::FLUID_TYPE_STEAM));
    EXPECT_NEAR(10, live(*world, GC::FLUID_TYPE_WATER), 2);
}
