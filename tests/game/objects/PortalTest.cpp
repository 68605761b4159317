// The portal with the shipped portal and door files: the doors it stacks on
// its guide, opening each full door but the last, fading the opened ones a
// second after the latest opening, and counting as reached once all are full.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/Door.h"
#include "game/objects/Generator.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/Portal.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/PixelTest.h"
#include "support/ShippedContentScope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Door;
using Varno::Generator;
using Varno::Portal;

namespace {

// Plays a portal through fixed steps of a sixtieth of a second, without a level loader. The
// fixture loads the portal, takes ownership of the doors it made and links one generator to each,
// so the same index names a door and its feeder. Particles put into a generator fill its door over
// later steps, and the portal's update then reads the door's state and decides whether to open it.
// A test calls make before step or fill, because both work on the objects it creates. The last
// tests go without this set-up, or draw the result and read back pixels.
constexpr float STEP = 1.0f / 60.0f;

class PortalTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure())
            return;
        mContent.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
    }
    void TearDown() override
    {
        // The doors were given plain pointers to the generators, so they go first. The content
        // scope and the base follow once the objects that used them are gone.
        doors.clear();
        generators.clear();
        portal.reset();
        mContent.reset();
        PixelTest::TearDown();
    }

    // A portal at (5, 2) of scale 0.8 whose doors are loaded and fed by one
    // water generator each, as the level loader would set them up.
    void make(std::string const& numberDoors, Vector2 const& at = Vector2(5, 2), float scale = 0.8f)
    {
        portal.reset(new Portal(at, 0.0f, Vector2(scale, scale)));
        portal->init("/Varno/Objects/portal.hs", props({{"NumberDoors", numberDoors}}), completion.callback());
        // The portal hands out plain pointers, and the fixture wraps them in unique_ptr. The test
        // therefore frees the doors, and a door must be adopted just once.
        for (Door* door : portal->getDoors()) {
            doors.emplace_back(door);
            door->init(Portal::DOOR_FILE, props({}), completion.callback());
            generators.emplace_back(new Generator(Vector2(0, 0), 0.0f, Vector2(1, 1)));
            complete(*generators.back(), props({{"AllowedFluids", "water"}}));
            door->addGenerator(generators.back().get());
        }
    }
    // One world step: the portal comes before its doors in the object list.
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // Because the portal runs first, it sees a door that fills in this step only on the
            // next one.
            portal->update(STEP);
            for (auto& door : doors)
                door->update(STEP);
        }
    }
    // Feeds a door its 20 particles and steps until the portal has seen it full.
    void fill(size_t index)
    {
        // A failing ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(generators[index]->addParticles(GC::FLUID_TYPE_WATER, 20, 0.0f));
        // The bound of 300 steps, five seconds of play, keeps a door that does not fill from
        // hanging the test.
        for (int i = 0; i < 300 && !doors[index]->isFull(); ++i)
            step();
        ASSERT_TRUE(doors[index]->isFull());
        // One more step lets the portal, which is updated ahead of the doors, react to the door
        // that has just filled.
        step();
    }

    Completion completion;
    std::unique_ptr<Portal> portal;
    // Parallel to generators: make appends to both in the same pass, so they must be cleared
    // together.
    std::vector<std::unique_ptr<Door>> doors;
    std::vector<std::unique_ptr<Generator>> generators;
    std::unique_ptr<TestSupport::ShippedContentScope> mContent;
};

} // namespace

TEST_F(PortalTest, Doors_StackOnTheHiddenGuideAndAtLeastOneIsMade)
{
    struct Case {
        char const* numberDoors;
        size_t doors;
    };
    // Zero and a negative number both come out as one door, so the count has a floor of one.
    for (Case const& c : {Case{"0", 1}, Case{"-2", 1}, Case{"1", 1}, Case{"3", 3}}) {
        SCOPED_TRACE(c.numberDoors);
        // Each case builds a new set, so the doors of the previous one are freed before the
        // generators they point to.
        doors.clear();
        generators.clear();
        make(c.numberDoors);
        ASSERT_EQ(c.doors, portal->getDoors().size());
        ASSERT_NE(nullptr, portal->getSpriteAt(0));
        EXPECT_FALSE(portal->getSpriteAt(0)->isVisible());
        for (auto const& door : doors) {
            EXPECT_EQ(Varno::InteractiveObject::OT_DOOR, door->getObjectType());
            EXPECT_EQ(Vector2(5, 2), door->getWorldPosition());
            EXPECT_EQ(Vector2(0.8f, 0.8f), door->getWorldScale());
            EXPECT_TRUE(door->hasLightMarkers());
            EXPECT_FALSE(door->isFull());
        }
    }
}

// Only properties are applied here, with no definition file, so there is no guide sprite and the
// doors take the portal's own position.
TEST_F(PortalTest, Doors_WithoutAGuideStandOnThePortalItself)
{
    Portal bare(Vector2(-3, 4), 0.0f, Vector2(0.8f, 0.8f));
    complete(bare, props({{"NumberDoors", "2"}}));
    ASSERT_EQ(2u, bare.getDoors().size());
    for (Door* door : bare.getDoors()) {
        // Adopted so that TearDown frees them; they outlive the local portal.
        doors.emplace_back(door);
        EXPECT_EQ(Vector2(-3, 4), door->getWorldPosition());
    }
}

TEST_F(PortalTest, Opening_ThreeDoorsOpenAndFadeOneAfterAnotherAndTheLastStaysClosed)
{
    make("3");
    fill(0);
    EXPECT_TRUE(doors[0]->isOpened());
    // "Lowest open" counts doors that have not been opened yet: with door 0 opened, the answer is
    // 1.
    EXPECT_EQ(1, portal->getLowestOpenDoorIndex());
    EXPECT_EQ(doors[1].get(), portal->getLowestOpenDoor());
    EXPECT_FALSE(portal->isFull());
    // Door 0 fades one second after it opened.
    step(55);
    EXPECT_EQ(int(Door::FS_STILL), doors[0]->getFadeState());
    // 55 steps are about 0.92 seconds and 65 about 1.08, so the two checks stand on either side of
    // the one second delay.
    step(10);
    EXPECT_EQ(int(Door::FS_OUT), doors[0]->getFadeState());

    fill(1);
    EXPECT_TRUE(doors[1]->isOpened());
    step(55);
    EXPECT_EQ(int(Door::FS_STILL), doors[1]->getFadeState());
    step(10);
    EXPECT_EQ(int(Door::FS_OUT), doors[1]->getFadeState());
    EXPECT_FALSE(portal->isFull());

    fill(2);
    // Door 2 is the last one left, so filling it completes the portal instead of opening it.
    EXPECT_FALSE(doors[2]->isOpened());
    EXPECT_TRUE(portal->isFull());
    EXPECT_EQ(2, portal->getLowestOpenDoorIndex());
    // Two seconds, twice the fade delay, show that the last door neither opens nor fades later.
    step(120);
    EXPECT_FALSE(doors[2]->isOpened());
    EXPECT_EQ(int(Door::FS_STILL), doors[2]->getFadeState());
    EXPECT_TRUE(portal->isFull());
}

TEST_F(PortalTest, Opening_OfTwoDoorsOnlyTheFirstToFillOpens)
{
    make("2");
    // The order of filling decides, not the index: door 1 opens while door 0 is still unfilled,
    // and door 0 then becomes the last.
    fill(1);
    EXPECT_TRUE(doors[1]->isOpened());
    EXPECT_FALSE(doors[0]->isOpened());
    EXPECT_EQ(0, portal->getLowestOpenDoorIndex());
    fill(0);
    EXPECT_FALSE(doors[0]->isOpened());
    EXPECT_TRUE(portal->isFull());
    // Opened door 1 is not below the first unopened door 0: nothing fades.
    step(120);
    EXPECT_EQ(int(Door::FS_STILL), doors[1]->getFadeState());
}

// Equal feeds fill the three doors in the same step. When the portal next looks, no unfilled door
// remains, so there is none to open for.
TEST_F(PortalTest, Opening_DoorsThatFillInOneStepOpenNoneAndThePortalIsFullAtOnce)
{
    make("3");
    for (auto& g : generators)
        ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 20, 0.0f));
    int steps = 0;
    while (!portal->isFull() && steps < 300) {
        step();
        ++steps;
    }
    EXPECT_TRUE(portal->isFull());
    for (auto const& door : doors)
        EXPECT_FALSE(door->isOpened());
    // No door was opened, so the fade timer was not started.
    EXPECT_FLOAT_EQ(0.0f, portal->getDoorFadeTimer());
}

TEST_F(PortalTest, Queries_TheNeedIsTheDoorsSumAndNothingOnceThePortalIsOn)
{
    make("2");
    // Two empty doors of 20 particles each need 40; the 15 fed below leave 25.
    EXPECT_EQ(40, portal->getParticlesNeeded());
    ASSERT_TRUE(generators[1]->addParticles(GC::FLUID_TYPE_WATER, 15, 0.0f));
    step();
    EXPECT_EQ(25, portal->getParticlesNeeded());
    fill(0);
    // Door 1 already has 15, so these 5 complete it.
    ASSERT_TRUE(generators[1]->addParticles(GC::FLUID_TYPE_WATER, 5, 0.0f));
    for (int i = 0; i < 300 && !portal->isOn(); ++i)
        step();
    ASSERT_TRUE(portal->isOn());
    EXPECT_EQ(0, portal->getParticlesNeeded());
}

TEST_F(PortalTest, Queries_OverflowAndFluidsAreTheDoorsSumsAndOpenAllLeavesNoneClosed)
{
    make("2");
    generators[1]->setAllowedFluids({GC::FLUID_TYPE_STEAM});
    // Steam comes first although door 0 takes water and door 1 steam, so the result does not
    // follow the order of the doors.
    EXPECT_EQ((std::vector<int>{GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER}), portal->getAcceptableFluids());
    ASSERT_TRUE(generators[0]->addParticles(GC::FLUID_TYPE_WATER, 23, 0.0f));
    ASSERT_TRUE(generators[1]->addParticles(GC::FLUID_TYPE_STEAM, 21, 0.0f));
    step();
    // 23 particles are 3 over a door's 20 and 21 are 1 over, which makes 4.
    EXPECT_EQ(4, portal->getOverflow());
    portal->openAllDoors();
    // With no unopened door left the index is -1 and the pointer null, so callers must check
    // before using either.
    EXPECT_EQ(-1, portal->getLowestOpenDoorIndex());
    EXPECT_EQ(nullptr, portal->getLowestOpenDoor());
}

// With no doors there is none left to fill, so the first update switches the portal on without
// init having been called.
TEST(PortalBareTest, APortalWithoutDoorsCountsAsReachedOnItsFirstStep)
{
    Portal portal(Vector2(0, 0), 0.0f, Vector2(1, 1));
    EXPECT_EQ(Varno::InteractiveObject::OT_PORTAL, portal.getObjectType());
    EXPECT_FALSE(portal.isOn());
    portal.update(STEP);
    EXPECT_TRUE(portal.isOn());
    EXPECT_EQ(-1, portal.getLowestOpenDoorIndex());
}

TEST_F(PortalTest, Drawing_LitLightsShowTheirRowsColoursAndUnlitOnesTheOffColour)
{
    // 40 pixels per unit: the markers at (-2, 5) and (2, -4) span 160 x 360
    // pixels, so a light cell is 40 wide and 72 high, column 0 and row 0 at
    // the upper left.
    make("1", Vector2(0, 0), 40.0f);
    Door& door = *doors[0];
    // The 160 by 360 area holds 4 columns of 5 rows, 20 lights for 20 particles. Seven particles
    // light the five of column 3 and two of column 2.
    ASSERT_TRUE(generators[0]->addParticles(GC::FLUID_TYPE_WATER, 7, 0.0f));
    for (int i = 0; i < 60 && door.getLitCount() < 7; ++i)
        step();
    ASSERT_EQ(7, door.getLitCount());
    // Gives the world point to sample for a cell: column 3, row 0 is x = -80 + 3.5 * 40 = 60 and y
    // = 200 - 0.5 * 72 = 164. Row 4 is sampled a quarter of the way down, at y = -106, instead of
    // in its middle.
    auto centre = [](int column, int row) {
        return Vector2(-80.0f + (float(column) + 0.5f) * 40.0f,
                       200.0f - (row == 4 ? 4.25f : float(row) + 0.5f) * 72.0f);
    };
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    for (int layer = 0; layer < 3; ++layer)
        portal->draw(&batch, Varno::InteractiveObject::DrawLayer(layer), false, 0.2f);
    // The queued sprites must be flushed before the pixels are read.
    batch.flush();

    // Column 3 and the top two of column 2 are lit, shading down the rows.
    EXPECT_TRUE(isColour(worldPixel(centre(3, 0)), Door::COLOR_TOP_COOL)) << describe(worldPixel(centre(3, 0)));
    EXPECT_TRUE(isColour(worldPixel(centre(3, 2)), Tavrin::Color(45, 186, 229)))
        << describe(worldPixel(centre(3, 2)));
    EXPECT_TRUE(isColour(worldPixel(centre(3, 4)), Door::COLOR_BOTTOM_COOL)) << describe(worldPixel(centre(3, 4)));
    EXPECT_TRUE(isColour(worldPixel(centre(2, 1)), Tavrin::Color(45, 205, 229)))
        << describe(worldPixel(centre(2, 1)));
    // Cell (2, 2) is the one right after the seventh light, so one light too many would show here.
    for (Vector2 const& off : {centre(2, 2), centre(0, 0), centre(1, 3), centre(0, 4)})
        EXPECT_TRUE(isColour(worldPixel(off), Tavrin::Color(53, 64, 73))) << describe(worldPixel(off));
    // Nothing outside the grid.
    EXPECT_TRUE(isColour(worldPixel(Vector2(0, 240)), Tavrin::Color(0, 0, 0)));
    // x = 120 lies beyond the grid's right edge at 80, as y = 240 above lies over its top edge at
    // 200.
    EXPECT_TRUE(isColour(worldPixel(Vector2(120, 0)), Tavrin::Color(0, 0, 0)));
}
