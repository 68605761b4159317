// The fluid converter: its cycle from properties, the handle's pull that steps
// to the next fluid through the "OUT" and "IN" animations and wraps, a static
// converter that ignores touches, and the cases that never step.
#include "engine/graphics/Sprite.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ObjectTests;
using Varno::FluidConverter;

namespace {

// Sixty updates a second; the step counts in the tests below are worked out from this.
constexpr float STEP = 1.0f / 60.0f;

using Cycle = std::vector<GC::FluidType>;

// A fluid window: "IN" and "OUT" each play once for a quarter of a second.
Tavrin::Sprite* fluidSprite()
{
    auto* sprite = new Tavrin::Sprite("fluid", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    // Three frames at 12 a second last 0.25 seconds, or 15 steps. They play once because the
    // converter waits for an animation to end before it goes on.
    sprite->addAnimation(TestSupport::framedAnimation("IN", 3, 12.0f, Tavrin::SpriteAnimation::PM_ONCE));
    sprite->addAnimation(TestSupport::framedAnimation("OUT", 3, 12.0f, Tavrin::SpriteAnimation::PM_ONCE));
    return sprite;
}

// Sprites as the shipped converter has them: handle 0 resting at (0, 2),
// then the steam, water and black ooze windows (1, 2, 3).
std::unique_ptr<FluidConverter> converter(std::vector<std::pair<std::string, std::string>> rows, bool windows = true)
{
    std::unique_ptr<FluidConverter> made(new FluidConverter(Vector2(0, 0), 0.0f, Vector2(1, 1)));
    // The handle is added first so that it gets index 0; the windows that follow get 1 to 3, the
    // numbers the index keys below refer to.
    made->addSprite(new Tavrin::Sprite("handle", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(0, 2), 0.0f,
                    Vector2(1, 1), true, Varno::InteractiveObject::DL_FRONT);
    if (windows) {
        for (int i = 0; i < 3; ++i)
            made->addSprite(fluidSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, Varno::InteractiveObject::DL_BACK);
        // The index keys are added only together with the windows, so a converter without windows
        // has no key that names a sprite it does not hold.
        rows.insert(rows.begin(), {{"SpriteIndexSteam", "1"}, {"SpriteIndexWater", "2"}, {"SpriteIndexBlackOoze", "3"}});
    }
    // Completion comes after the sprites because the starting state depends on them: with a window
    // the converter begins in the arriving state, without one it begins idle.
    complete(*made, props(rows));
    return made;
}

// Steps until the converter is idle again, at most five seconds.
void settle(FluidConverter& c)
{
    // The limit of 300 steps keeps a converter that never becomes idle from hanging the test; the
    // state check that follows then fails instead.
    for (int i = 0; i < 300 && c.getConverterState() != FluidConverter::CS_IDLE; ++i)
        c.update(STEP);
}

// Pulls the handle and lets the whole cycle play.
void pull(FluidConverter& c)
{
    // A touch counts only in the idle state, so a caller has to settle the converter first, or the
    // pull is lost and nothing steps.
    c.handleTouchDown(Vector2(0, 0));
    settle(c);
}

} // namespace

TEST(FluidConverterTest, Properties_TheCycleItsStartAndTheKind)
{
    struct Row {
        char const* what;
        std::vector<std::pair<std::string, std::string>> properties;
        Cycle cycle;
        int index;
        int type;
    };
    // The words are matched without regard to case, as "Steam", "WATER" and "Dynamic" show. A
    // starting fluid that the cycle lacks falls back to index 0 rather than being added to the
    // cycle.
    std::vector<Row> const rows = {
        {"no keys: water alone", {}, {GC::FLUID_TYPE_WATER}, 0, FluidConverter::CT_STATIC},
        {"one fluid", {{"FluidType", "Steam"}}, {GC::FLUID_TYPE_STEAM}, 0, FluidConverter::CT_STATIC},
        {"numbered keys win over FluidType",
         {{"FluidType", "steam"}, {"FluidType0", "blackooze"}, {"FluidType1", "water"}},
         {GC::FLUID_TYPE_BLACK_OOZE, GC::FLUID_TYPE_WATER},
         0,
         FluidConverter::CT_STATIC},
        {"a gap ends the numbered keys",
         {{"FluidType0", "steam"}, {"FluidType1", "water"}, {"FluidType3", "blackooze"}},
         {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER},
         0,
         FluidConverter::CT_STATIC},
        {"starting fluid in the cycle",
         {{"ConverterType", "Dynamic"}, {"FluidType0", "steam"}, {"FluidType1", "water"}, {"FluidType2", "blackooze"},
          {"StartingFluidType", "WATER"}},
         {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE},
         1,
         FluidConverter::CT_DYNAMIC},
        {"starting fluid not in the cycle",
         {{"FluidType0", "steam"}, {"FluidType1", "water"}, {"StartingFluidType", "blackooze"}},
         {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER},
         0,
         FluidConverter::CT_STATIC},
        {"an unknown word is water", {{"FluidType", "lava"}}, {GC::FLUID_TYPE_WATER}, 0, FluidConverter::CT_STATIC},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Built without windows, since only the reading of the keys is tested and no animation has
        // to be played.
        auto c = converter(row.properties, false);
        EXPECT_EQ(row.cycle, c->getFluidCycle());
        EXPECT_EQ(row.index, c->getCurrentFluidIndex());
        EXPECT_EQ(row.type, c->getConverterType());
        // Only the dynamic kind reports itself as interactive; the static one also ignores
        // touches.
        EXPECT_EQ(row.type == FluidConverter::CT_DYNAMIC, c->isInteractive());
        EXPECT_EQ(Varno::InteractiveObject::OT_FLUID_CONVERTER, c->getObjectType());
    }
}

// Properties are set twice, first as from the definition and then as from the level. The level's
// numbered fluids replace the whole list: merged key by key, the result would be water, steam and
// a leftover black ooze.
TEST(FluidConverterTest, Properties_TheLevelsNumberedFluidsReplaceTheDefinitionsInTheStoredProperties)
{
    FluidConverter c(Vector2(0, 0), 0.0f, Vector2(1, 1));
    c.setProperties(props({{"FluidType0", "steam"}, {"FluidType1", "water"}, {"FluidType2", "blackooze"}}));
    c.setProperties(props({{"FluidType0", "water"}, {"FluidType1", "steam"}}));
    EXPECT_EQ((Cycle{GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_STEAM}), c.getFluidCycle());
    // The stored list has to agree with the cycle, or anything that reads the properties later
    // would see a fluid the converter no longer has.
    Tavrin::PropertyList const& kept = c.getProperties();
    ASSERT_NE(nullptr, kept.getValueForKey("FluidType0"));
    EXPECT_EQ("water", kept.getValueForKey("FluidType0")->asString());
    EXPECT_EQ("steam", kept.getValueForKey("FluidType1")->asString());
    // The level names only two fluids, so the definition's third key must be gone and not merely
    // skipped.
    EXPECT_EQ(nullptr, kept.getValueForKey("FluidType2"));
}

TEST(FluidConverterTest, Cycle_APullStepsToTheNextFluidAndWrapsAround)
{
    auto c = converter({{"ConverterType", "dynamic"}, {"FluidType0", "steam"}, {"FluidType1", "water"},
                        {"FluidType2", "blackooze"}, {"StartingFluidType", "water"}});
    // Loaded with fluid windows, it waits for the first "IN" to end.
    EXPECT_EQ(FluidConverter::CS_FLUID_ARRIVING, c->getConverterState());
    // The first pull has to wait for this: a touch during the arriving state would be ignored.
    settle(*c);
    ASSERT_EQ(FluidConverter::CS_IDLE, c->getConverterState());
    EXPECT_EQ(GC::FLUID_TYPE_WATER, c->getCurrentFluid());

    // The cycle is steam, water, black ooze and starts at index 1. The first pull goes to 2, the
    // second to (2 + 1) % 3 = 0, which is steam.
    pull(*c);
    EXPECT_EQ(GC::FLUID_TYPE_BLACK_OOZE, c->getCurrentFluid());
    pull(*c);
    EXPECT_EQ(GC::FLUID_TYPE_STEAM, c->getCurrentFluid());
    // Only the current fluid's window shows.
    EXPECT_TRUE(c->getSpriteAt(1)->isVisible());
    EXPECT_FALSE(c->getSpriteAt(2)->isVisible());
    EXPECT_FALSE(c->getSpriteAt(3)->isVisible());
    // "IN" plays once and stays the current animation after its end, so it can still be read when
    // the converter is idle.
    EXPECT_EQ("IN", c->getSpriteAt(1)->getCurrentAnimation()->getName());
    EXPECT_FLOAT_EQ(0.0f, c->getHandleAngle());
}

TEST(FluidConverterTest, Cycle_TheHandleSwingsDownThenBackAsTheFluidLeaves)
{
    auto c = converter({{"ConverterType", "dynamic"}, {"FluidType0", "steam"}, {"FluidType1", "water"}});
    settle(*c);
    c->handleTouchDown(Vector2(0, 0));
    EXPECT_EQ(FluidConverter::CS_HANDLE_PULLED, c->getConverterState());
    // 150 degrees a second: -75 degrees is reached after half a second.
    for (int i = 0; i < 29; ++i)
        c->update(STEP);
    EXPECT_EQ(FluidConverter::CS_HANDLE_PULLED, c->getConverterState());
    // The constant turns radians into degrees. At 150 degrees a second a step is 2.5 degrees, so
    // 29 steps make 72.5, one step short of the bottom.
    EXPECT_NEAR(-72.5f, c->getHandleAngle() / 0.017453292f, 0.01f);
    // The 30th step lands on -75 degrees within rounding; the 31st is past it.
    c->update(STEP);
    c->update(STEP);
    EXPECT_EQ(FluidConverter::CS_FLUID_LEAVING, c->getConverterState());
    // Steam is still current and its window is sprite 1; the fluid changes only after "OUT" has
    // played.
    EXPECT_EQ("OUT", c->getSpriteAt(1)->getCurrentAnimation()->getName());
    // The handle turns about the object's origin, its sprite with it.
    float const a = c->getHandleAngle();
    Vector2 const at = c->getSpriteAt(0)->getLocalPosition();
    // The resting place (0, 2) turned by a is (-2 sin a, 2 cos a); at -75 degrees that is about
    // (1.93, 0.52), to the right of the origin.
    EXPECT_NEAR(-2.0f * std::sin(a), at.x, 1e-5f);
    EXPECT_NEAR(2.0f * std::cos(a), at.y, 1e-5f);
    EXPECT_FLOAT_EQ(a, c->getSpriteAt(0)->getLocalAngle());
    // Touches count only when idle.
    c->handleTouchDown(Vector2(0, 0));
    EXPECT_EQ(FluidConverter::CS_FLUID_LEAVING, c->getConverterState());
    settle(*c);
    // One step from steam to water. Had the second touch counted as another pull, the cycle of two
    // would have come back to steam.
    EXPECT_EQ(GC::FLUID_TYPE_WATER, c->getCurrentFluid());
    EXPECT_FLOAT_EQ(0.0f, c->getHandleAngle());
    EXPECT_NEAR(0.0f, c->getSpriteAt(0)->getLocalPosition().x, 1e-6f);
}

TEST(FluidConverterTest, Cycle_AStaticConverterIgnoresTouches)
{
    auto c = converter({{"ConverterType", "static"}, {"FluidType0", "steam"}, {"FluidType1", "water"}});
    settle(*c);
    c->handleTouchDown(Vector2(0, 0));
    // Two seconds are longer than a full pull, with half a second down and a quarter each for
    // "OUT" and "IN", so a touch that had counted would show.
    for (int i = 0; i < 120; ++i)
        c->update(STEP);
    EXPECT_EQ(FluidConverter::CS_IDLE, c->getConverterState());
    EXPECT_EQ(GC::FLUID_TYPE_STEAM, c->getCurrentFluid());
}

TEST(FluidConverterTest, Cycle_WaterAloneStaysWater)
{
    // No fluid keys are given, so the cycle holds the default water alone and the step is (0 + 1)
    // % 1 = 0.
    auto c = converter({{"ConverterType", "dynamic"}});
    settle(*c);
    pull(*c);
    EXPECT_EQ(GC::FLUID_TYPE_WATER, c->getCurrentFluid());
    EXPECT_EQ(0, c->getCurrentFluidIndex());
}

TEST(FluidConverterTest, Cycle_ACurrentFluidWithoutAWindowKeepsTheHandleDown)
{
    auto c = converter({{"ConverterType", "dynamic"}, {"FluidType0", "steam"}, {"FluidType1", "water"}}, false);
    // Without windows it starts idle.
    EXPECT_EQ(FluidConverter::CS_IDLE, c->getConverterState());
    c->handleTouchDown(Vector2(0, 0));
    // The handle needs half a second to come down. The other one and a half show that it stays
    // there, as there is no window whose "OUT" could end and let the cycle go on.
    for (int i = 0; i < 120; ++i)
        c->update(STEP);
    EXPECT_EQ(FluidConverter::CS_HANDLE_PULLED, c->getConverterState());
    // The handle stops on the down angle itself; the steps after that do not carry it further.
    EXPECT_FLOAT_EQ(FluidConverter::HANDLE_DOWN_ANGLE, c->getHandleAngle());
    EXPECT_EQ(GC::FLUID_TYPE_STEAM, c->getCurrentFluid());
}

TEST(FluidConverterTest, Cycle_AConverterThatNeverReadItsPropertiesStepsNowhere)
{
    // No cycle at all: stepping must not divide by its length.
    FluidConverter c(Vector2(0, 0), 0.0f, Vector2(1, 1));
    // The default of water alone comes from reading the properties, so an object that was only
    // constructed has an empty cycle.
    ASSERT_TRUE(c.getFluidCycle().empty());
    c._updateFluidSprite(1);
    // A step backwards must be guarded like one forwards, since a remainder by zero is undefined
    // in both cases.
    c._updateFluidSprite(-3);
    EXPECT_EQ(0, c.getCurrentFluidIndex());
    // With no cycle to index, water is the answer rather than a read from an empty list.
    EXPECT_EQ(GC::FLUID_TYPE_WATER, c.getCurrentFluid());
}
