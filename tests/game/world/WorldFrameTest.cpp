// Touches routed to objects or the dig, raycasts, object deletion in the step,
// and the sample level's water settling on its shelf.
#include "WorldTestSupport.h"

#include "engine/core/AchievementManager.h"
#include "game/objects/IcyHot.h"
#include "support/LogCapture.h"

#include <cstdio>
#include <filesystem>
#include <functional>

using namespace WorldTests;
using Varno::World;

// Each test gets a World of 40 x 20 cells, 32 x 16 units, with dirt from row 12 down, so the
// surface lies at 8 - 12 * 0.8 = -1.6 and a touch at y = -4 is well inside the dirt. Touch calls
// put entries in a queue that preUpdate works off, while objects marked for removal go in update.
// The tests therefore call preUpdate after touches and update after setRemove before they look at
// the result.
class WorldFrameTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::string> rows = filled(40, 20, '.');
        for (int y = 12; y < 20; ++y)
            rows[size_t(y)] = std::string(40, 'd');
        writeLevel("lv", rows);
        world = load("lv");
    }
    // Reads the live grid, so equal counts before and after a gesture show that nothing was dug.
    int dirtCells() const
    {
        int count = 0;
        for (int y = 0; y < world->getGrid()->getRows(); ++y)
            for (int x = 0; x < world->getGrid()->getColumns(); ++x)
                count += material(*world, x, y) == GC::MATERIAL_DIRT ? 1 : 0;
        return count;
    }
    std::unique_ptr<World> world;
};

TEST_F(WorldFrameTest, Touches_TheQueueEmptiesAndANonInteractiveOwnerNeitherDigsNorMoves)
{
    auto* plain = new TestObject(Vector2(0, -4), false);
    plain->makeTappableCollectible();
    world->addObject(plain);
    // The cell is taken at the touch point, inside both the object's shape and the dirt, so it
    // shows whether the finger reached the terrain through the object.
    Varno::GridCell const under = world->getGrid()->getCellForPos(Vector2(0.2f, -3.8f));
    world->handleTouchDown(1, Vector2(0.2f, -3.8f));
    EXPECT_EQ(1u, world->getStats().touchQueueLength);
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(0u, world->getStats().touchQueueLength);
    EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, under.x, under.y));
    // The down does not dig; the finger then digs as it moves on.
    world->handleTouchMoved(1, Vector2(0.4f, -3.8f), Vector2(0.2f, -3.8f));
    world->preUpdate(1.0f / 60.0f);
    EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, under.x, under.y));
    EXPECT_EQ(0, plain->downs);
    EXPECT_EQ(0, plain->moves);
}

// Finger 1 slides from the first object to the second through dirt. While keepFinger is set the
// first goes on receiving the moves, although the finger is already over the second.
TEST_F(WorldFrameTest, Touches_ASlideHandsOverOnlyWhenTheFirstLetsGo)
{
    auto* first = new TestObject(Vector2(-5, -4), true);
    auto* second = new TestObject(Vector2(5, -4), true);
    world->addObject(first);
    world->addObject(second);
    int const dirt = dirtCells();
    first->keepFinger = true;
    world->handleTouchDown(1, Vector2(-5, -4));
    world->handleTouchMoved(1, Vector2(5, -4), Vector2(-5, -4));
    world->preUpdate(0.016f);
    world->handleTouchMoved(1, Vector2(5.2f, -4), Vector2(5, -4));
    world->preUpdate(0.016f);
    EXPECT_EQ(1, first->downs);
    EXPECT_EQ(2, first->moves);
    EXPECT_EQ(0, second->moves);
    // Clearing the flag does not pass the finger on by itself. The move to 5.1 still goes to the
    // first object, which lets go on it; the move to 5.0 is the first one the second sees. That is
    // why two moves are sent and the second counts one.
    first->keepFinger = false;
    world->handleTouchMoved(1, Vector2(5.1f, -4), Vector2(5.2f, -4));
    world->preUpdate(0.016f);
    world->handleTouchMoved(1, Vector2(5.0f, -4), Vector2(5.1f, -4));
    // The up is queued behind the last move and handled in the same preUpdate, so the order in the
    // queue decides that the move is counted before the finger ends.
    world->handleTouchUp(1, Vector2(5.0f, -4));
    world->preUpdate(0.016f);
    EXPECT_EQ(0, second->downs);
    EXPECT_EQ(1, second->moves);
    EXPECT_EQ(1, second->ups);
    // The objects kept the finger on dirt all along: nothing was dug.
    EXPECT_EQ(dirt, dirtCells());
}

TEST_F(WorldFrameTest, Touches_OneFingerNeverReportsTheEfficientCut)
{
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    // The manager is a singleton shared with other tests, so progress left by them has to be
    // cleared before the last check can mean anything.
    achievements->resetAchievementProgress();
    Vector2 const dirt(0.0f, -4.0f);
    world->handleTouchDown(1, dirt);
    // Four moves of 0.5 join end to end, taking the finger from x = 0 to x = 2 in one preUpdate;
    // together they must count as one cut.
    for (int i = 0; i < 4; ++i)
        world->handleTouchMoved(1, dirt + Vector2(0.5f * float(i + 1), 0), dirt + Vector2(0.5f * float(i), 0));
    world->preUpdate(0.016f);
    world->handleTouchUp(1, dirt);
    world->preUpdate(0.016f);
    EXPECT_EQ(1, world->getStats().cutCount);
    EXPECT_FALSE(achievements->reportAchievement("ACH_EFFICIENT_CUT", 0.0f, false));
}

// The ray falls from y = 6 to -10. It meets the dirt surface at -1.6, after 7.6 units, long before
// the object centred at -9, so the terrain must win although the object also lies on the ray.
TEST_F(WorldFrameTest, Raycast_ANearerWallBeatsTheObjectsHit)
{
    world->addObject(new TestObject(Vector2(0.4f, -9.0f), false));
    std::vector<GC::MaterialType> ignore;
    World::RaycastResults results;
    EXPECT_TRUE(services(*world).raycast(Vector2(0.4f, 6.0f), Vector2(0.4f, -10.0f), 0.0f, Tavrin::SharedPtr<Tavrin::Callback>(),
                               ignore, results));
    EXPECT_EQ(nullptr, results.object);
    EXPECT_EQ(GC::MATERIAL_DIRT, results.material);
    // With dirt ignored the same ray passes the terrain and has to report the object, which proves
    // that the first cast left it out for its distance and not because it was missed.
    ignore.push_back(GC::MATERIAL_DIRT);
    EXPECT_TRUE(services(*world).raycast(Vector2(0.4f, 6.0f), Vector2(0.4f, -10.0f), 0.0f, Tavrin::SharedPtr<Tavrin::Callback>(),
                               ignore, results));
    EXPECT_NE(nullptr, results.object);
    // A ray inside one cell neither divides by zero nor misses that cell.
    ignore.clear();
    // Both ends lie in column 20, row 17, which is dirt. The ignore list had to be emptied first,
    // or this cell would be passed over.
    EXPECT_TRUE(services(*world).raycast(Vector2(0.4f, -6.0f), Vector2(0.45f, -6.05f), 0.0f,
                               Tavrin::SharedPtr<Tavrin::Callback>(), ignore, results));
}

// The removed object holds finger 3 when it goes. If the World kept that link, the next move would
// be sent to a deleted object instead of the terrain.
TEST_F(WorldFrameTest, Objects_OneDeletedInTheStepReleasesItsFinger)
{
    auto* doomed = new TestObject(Vector2(0, 0), true);
    auto* other = new TestObject(Vector2(8, 0), true);
    world->addObject(doomed);
    world->addObject(other);
    world->handleTouchDown(3, Vector2(0, 0));
    world->preUpdate(0.016f);
    // This just marks the object; the update that follows takes it out and deletes it.
    doomed->setRemove(true);
    world->update(1.0f / 60.0f);
    ASSERT_EQ(1u, world->getObjects().size());
    // The cell is where the move ends, not where the finger went down, since the start point (0,
    // 0) is in the air. Finding it empty shows that the finger has become a digging one.
    Varno::GridCell const dirt = world->getGrid()->getCellForPos(Vector2(0.5f, -4.0f));
    world->handleTouchMoved(3, Vector2(0.5f, -4.0f), Vector2(0, 0));
    world->preUpdate(0.016f);
    EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, dirt.x, dirt.y));
}

// Covers the lists that accept a plain TestObject. Lit bombs and icy-hots demand their real
// classes and have tests of their own.
TEST_F(WorldFrameTest, Objects_OneDeletedInTheStepLeavesEveryListThatNamesIt)
{
    struct Row {
        World::ObjectList list;
        bool single;
    };
    std::vector<Row> const rows = {
        {Varno::WorldObjects::OL_PORTALS, false},       {Varno::WorldObjects::OL_SPOUTS, false},      {Varno::WorldObjects::OL_STAR_SEEDS, false},
        {Varno::WorldObjects::OL_PRESSED_SWITCHES, false},
        {Varno::WorldObjects::OL_SWITCH_ANIMS, false},  {Varno::WorldObjects::OL_BONUS_BALLOON, true}, {Varno::WorldObjects::OL_BONUS_VACUUM, true},
    };
    auto* doomed = new TestObject(Vector2(0, 0), false);
    auto* kept = new TestObject(Vector2(8, 0), false);
    world->addObject(doomed);
    world->addObject(kept);
    for (Row const& row : rows) {
        // The bonus balloon and the bonus vacuum are single places and not lists, so the kept
        // object is not offered there; it would compete with the doomed one for the same place.
        if (!row.single)
            world->listObject(row.list, kept);
        world->listObject(row.list, doomed);
        ASSERT_TRUE(world->getObjectLists().isListed(row.list, doomed));
    }
    doomed->setRemove(true);
    world->update(1.0f / 60.0f);
    for (Row const& row : rows) {
        SCOPED_TRACE(int(row.list));
        // The doomed object has been deleted by now, so the pointer serves as an address to look
        // up and must not be followed.
        EXPECT_FALSE(world->getObjectLists().isListed(row.list, doomed));
        EXPECT_EQ(!row.single, world->getObjectLists().isListed(row.list, kept));
    }
    EXPECT_EQ(nullptr, world->getObjectLists().bonusBalloon());
    EXPECT_EQ(nullptr, world->getObjectLists().bonusVacuum());
    EXPECT_EQ(std::vector<Varno::InteractiveObject*>{kept}, world->getObjectLists().portals());
}

TEST_F(WorldFrameTest, Objects_ADeletedLitBombLeavesTheLitListAndOnlyBombsAreListed)
{
    Varno::Bomb* doomed = addBomb(*world, Vector2(0, 0));
    Varno::Bomb* kept = addBomb(*world, Vector2(8, 0));
    auto* plain = new TestObject(Vector2(-8, 0), false);
    world->addObject(plain);
    // The capture has to exist before the objects are offered, as the refusal is logged during
    // listObject.
    TestSupport::LogCapture log;
    std::vector<Varno::InteractiveObject*> const offered = {doomed, kept, plain};
    for (Varno::InteractiveObject* object : offered)
        world->listObject(Varno::WorldObjects::OL_LIT_BOMBS, object);
    EXPECT_TRUE(log.contains("is no bomb and is not listed as lit"));
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_LIT_BOMBS, plain));
    // The accepted bombs stand in the order they were offered. The doomed one is first, so its
    // removal also shows that the rest of the list survives with the later entry intact.
    ASSERT_EQ((std::vector<Varno::Bomb*>{doomed, kept}), world->getObjectLists().litBombs());
    doomed->setRemove(true);
    world->update(1.0f / 60.0f);
    EXPECT_EQ(std::vector<Varno::Bomb*>{kept}, world->getObjectLists().litBombs());
}

TEST_F(WorldFrameTest, Objects_OnlyObjectsOfTheWorldAreListedAndOnce)
{
    auto* held = new TestObject(Vector2(0, 0), false);
    world->addObject(held);
    world->listObject(Varno::WorldObjects::OL_PORTALS, held);
    world->listObject(Varno::WorldObjects::OL_PORTALS, held);
    EXPECT_EQ(1u, world->getObjectLists().portals().size());
    // This one lives on the stack and is not added, because the World deletes the objects it
    // holds.
    TestObject stranger(Vector2(0, 0), false);
    TestSupport::LogCapture log;
    world->listObject(Varno::WorldObjects::OL_LIT_BOMBS, &stranger);
    // A null object is turned away like a stranger, leaving the single place empty.
    world->listObject(Varno::WorldObjects::OL_BONUS_BALLOON, nullptr);
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_LIT_BOMBS, &stranger));
    EXPECT_EQ(nullptr, world->getObjectLists().bonusBalloon());
    EXPECT_TRUE(log.contains("not listed"));
}

TEST_F(WorldFrameTest, IcyHots_OnlyRealIcyHotsAreListedAndADeletedOneLeavesTheList)
{
    auto* doomed = new Varno::IcyHot(Vector2(0, 0), 0.0f, Vector2(1, 1), world->getFluids());
    auto* kept = new Varno::IcyHot(Vector2(8, 0), 0.0f, Vector2(1, 1), world->getFluids());
    auto* plain = new TestObject(Vector2(4, 0), false);
    // The type value claims an icy-hot but the class is not one. The list hands out IcyHot
    // pointers, so going by the type value alone would put an object of the wrong class behind
    // them.
    plain->setType(Varno::InteractiveObject::OT_ICY_HOT);
    for (Varno::InteractiveObject* object : std::vector<Varno::InteractiveObject*>{doomed, kept, plain})
        world->addObject(object);
    TestSupport::LogCapture log;
    // The kept one is offered twice and must still appear once.
    for (Varno::InteractiveObject* object : std::vector<Varno::InteractiveObject*>{doomed, kept, plain, kept})
        world->listObject(Varno::WorldObjects::OL_ICY_HOTS, object);
    EXPECT_EQ((std::vector<Varno::IcyHot*>{doomed, kept}), world->getObjectLists().icyHots());
    EXPECT_TRUE(log.contains("no icy-hot"));
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_ICY_HOTS, plain));

    doomed->setRemove(true);
    world->update(1.0f / 60.0f);
    EXPECT_EQ(std::vector<Varno::IcyHot*>{kept}, world->getObjectLists().icyHots());
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_ICY_HOTS, doomed));
}

// The witness stands between the two doomed objects, so its record shows the order of removal from
// the back: second, then first. The deaths list must outlive both objects, which write to it
// through a pointer.
TEST_F(WorldFrameTest, Objects_RemovedAfterTheUpdateLastFirstTheOthersTold)
{
    std::vector<std::string> deaths;
    auto* first = new TestObject(Vector2(0, 0), false, &deaths, "first");
    auto* witness = new TestObject(Vector2(4, 0), false);
    auto* second = new TestObject(Vector2(8, 0), false, &deaths, "second");
    world->addObject(first);
    world->addObject(witness);
    world->addObject(second);
    first->setRemove(true);
    second->setRemove(true);
    world->update(1.0f / 60.0f);
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), deaths);
    ASSERT_EQ(std::vector<Varno::InteractiveObject*>{witness}, world->getObjects());
    // Both recorded objects are deleted by now; the comparison uses their addresses alone.
    EXPECT_EQ((std::vector<Varno::InteractiveObject*>{second, first}), witness->destroyed);
}

TEST_F(WorldFrameTest, Objects_AShapeTakesTheParticlesInside)
{
    auto* sponge = new TestObject(Vector2(0, 2), false);
    sponge->takeParticles();
    world->addObject(sponge);
    // One particle starts inside the sponge's shape and one ten units to the side. After a single
    // update the first must be counted by the sponge and gone from the fluid, the second still
    // live.
    world->getFluids()->addParticle(1, 1.0f, Vector2(0.2f, 2.2f), 0.0f);
    world->getFluids()->addParticle(1, 1.0f, Vector2(10.0f, 2.2f), 0.0f);
    world->update(1.0f / 60.0f);
    EXPECT_EQ(1, sponge->particles);
    EXPECT_EQ(1, world->getFluids()->getParticlesForFluid(1)->getLiveCount());
}

// The sample level: water on a dirt shelf between rock walls.
TEST_F(WorldFixture, Step_FirstDropsWaterSettlesOnTheShelf)
{
    namespace fs = std::filesystem;
    fs::path const source = fs::path(VARNO_CONTENT_BUILD_DIR) / "Varno/Levels/LP_ONE";
    // The empty write is there to create the level's directory, which copy_file does not do. It
    // leaves an empty xml file behind, hence overwrite_existing in the copy.
    content.write("Varno/Levels/LP_ONE/first_drops.xml", "");
    for (char const* name : {"first_drops.png", "first_drops.xml"})
        fs::copy_file(source / name, fs::path(content.path()) / "Varno/Levels/LP_ONE" / name,
                      fs::copy_options::overwrite_existing);
    World world(0.8f, 90);
    world.loadLevel("/Varno/Levels/LP_ONE/first_drops.png", done.callback());
    ASSERT_TRUE(world.hasLevel());
    EXPECT_EQ(1, done.count);
    EXPECT_EQ("first_drops", world.getWorldlocationTag());
    // The portal, its generator, the intake, the door the portal made, the
    // hero's tube, three star seeds and the buried shell.
    EXPECT_EQ(9u, world.getObjects().size());
    Tavrin::FluidParticleSet* water = world.getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int const start = water->getLiveCount();
    EXPECT_EQ(200, start);
    // The top edge of the grid is at y = 48 and a cell is 0.8 high, so row 50 begins at 48 - 40 =
    // 8.0 and row 54, the floor of the deep end, at 48 - 43.2 = 4.8.
    float const shelfTop = 48.0f - 0.8f * 50.0f;
    float const deepEndFloor = 48.0f - 0.8f * 54.0f;

    auto dirtCells = [&]() {
        int count = 0;
        for (int y = 0; y < world.getGrid()->getRows(); ++y)
            for (int x = 0; x < world.getGrid()->getColumns(); ++x)
                count += world.getMaterialInfo(x, y)->material == GC::MATERIAL_DIRT ? 1 : 0;
        return count;
    };
    int const dirtAtStart = dirtCells();

    // Fingers during the run: objects in the air of the basin, and at the end
    // the dig through the shelf (the water may pass from then on).
    int const digStep = 597;
    auto* tappable = new TestObject(Vector2(0.0f, 19.0f), false);
    tappable->makeTappableCollectible();
    auto* keeper = new TestObject(Vector2(-6.0f, 19.0f), true);
    auto* taker = new TestObject(Vector2(6.0f, 19.0f), true);
    keeper->keepFinger = true;
    world.addObject(tappable);
    world.addObject(keeper);
    world.addObject(taker);
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    achievements->resetAchievementProgress();
    // This point is 2.4 units, three cells, below the shelf's top at 8.0, so the finger goes down
    // inside the dirt.
    Vector2 const shelf(0.4f, 5.6f);
    struct Scripted {
        int step;
        std::function<void()> act;
    };
    // Each entry runs just before the preUpdate of its step, so its touches are worked off in that
    // same step. The entries capture by reference and depend on the objects and the World above
    // staying in scope.
    std::vector<Scripted> const script = {
        {10, [&]() { world.handleTouchDown(1, Vector2(0.2f, 19.2f)); }},
        {11, [&]() { world.handleTouchUp(1, Vector2(0.2f, 19.2f)); }},
        {20, [&]() {
             world.handleTouchDown(2, Vector2(-6.0f, 19.0f));
             world.handleTouchMoved(2, Vector2(6.0f, 19.0f), Vector2(-6.0f, 19.0f));
         }},
        {21, [&]() { keeper->keepFinger = false; }},
        {22, [&]() { world.handleTouchMoved(2, Vector2(6.2f, 19.0f), Vector2(6.0f, 19.0f)); }},
        {23, [&]() { world.handleTouchMoved(2, Vector2(6.4f, 19.0f), Vector2(6.2f, 19.0f)); }},
        {24, [&]() { world.handleTouchUp(2, Vector2(6.4f, 19.0f)); }},
        {digStep, [&]() {
             world.handleTouchDown(3, shelf);
             for (int i = 0; i < 4; ++i)
                 world.handleTouchMoved(3, shelf + Vector2(0.5f * float(i + 1), 0.0f),
                                        shelf + Vector2(0.5f * float(i), 0.0f));
         }},
        {digStep + 1, [&]() { world.handleTouchUp(3, shelf + Vector2(2.0f, 0.0f)); }},
    };

    // Sums the squared distance each live particle moved in its last step, which stands for
    // kinetic energy as the step length is fixed; a particle that moved 0.1 adds 0.01. Slots up to
    // the highest index, inclusive, may be dead and are skipped.
    auto energy = [&]() {
        float e = 0.0f;
        for (int32_t i = 0; i <= water->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = water->getParticle(i);
            if (p->alive)
                e += (p->pos - p->oldPos).length() * (p->pos - p->oldPos).length();
        }
        return e;
    };
    float early = 0.0f;
    float late = 0.0f;
    // Ten seconds at 1/60 s. The dig comes at step 597 and its finger lifts at 598, leaving step
    // 599 to run after it.
    for (int step = 0; step < 600; ++step) {
        for (Scripted const& line : script) {
            if (line.step == step)
                line.act();
        }
        world.preUpdate(1.0f / 60.0f);
        ASSERT_EQ(0u, world.getStats().touchQueueLength) << "step " << step;
        if (step == 11) {
            // The tap on the object that is not interactive neither dug nor moved it.
            EXPECT_EQ(dirtAtStart, dirtCells());
            EXPECT_EQ(0, tappable->downs + tappable->moves + tappable->ups);
        }
        // The keeper's flag was cleared in this step, but no touch came with it, so the counts are
        // still those of step 20.
        if (step == 21) {
            EXPECT_EQ(1, keeper->downs);
            EXPECT_EQ(1, keeper->moves);
            EXPECT_EQ(0, taker->moves);
        }
        world.update(1.0f / 60.0f);
        world.postUpdate(1.0f / 60.0f);
        if (step == 60)
            early = energy();
        // Step 596 is the last one before the dig, so the late value is not stirred up by water
        // starting to fall.
        if (step == digStep - 1)
            late = energy();
        // The step test is part of the loop condition, so the particle checks end once the shelf
        // is cut and water may rightly go below it.
        for (int32_t i = 0; step < digStep && i <= water->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = water->getParticle(i);
            if (!p->alive)
                continue;
            Varno::GridCell const c = world.getGrid()->getCellForPos(p->pos);
            // Above the shelf, or in the deep end by the side wall (columns 125 to 135, rows 50 to 53).
            bool const inDeepEnd = c.x >= 125 && c.x <= 135 && p->pos.y > deepEndFloor - 0.05f;
            // The 0.05 allows for contact with the surface: a particle must be above 7.95, or
            // above 4.75 within the deep end's columns.
            ASSERT_TRUE(p->pos.y > shelfTop - 0.05f || inDeepEnd) << "step " << step << ", cell " << c.x << ", " << c.y;
            ASSERT_FALSE(Varno::TerrainCell::isSolid(world.getMaterialInfo(c.x, c.y)->material)) << "step " << step;
        }
    }
    // The count covers the whole run, steps after the dig included: no particle may be lost or
    // added.
    EXPECT_EQ(start, water->getLiveCount());
    EXPECT_LT(late, early);
    EXPECT_EQ(1, done.count);

    // The slide passed to the second object once the first let go: moves, no down.
    EXPECT_EQ(2, keeper->moves);
    // The keeper's two moves are those of steps 20 and 22, and it let go on the second. Step 23
    // gave the taker its one move and step 24 its up, so the keeper never sees the finger lift.
    EXPECT_EQ(0, keeper->ups);
    EXPECT_EQ(0, taker->downs);
    EXPECT_EQ(1, taker->moves);
    EXPECT_EQ(1, taker->ups);
    // Only the shelf finger dug: dirt went where it went down, one cut, no efficient cut.
    EXPECT_LT(dirtCells(), dirtAtStart);
    Varno::GridCell const dug = world.getGrid()->getCellForPos(shelf);
    EXPECT_EQ(GC::MATERIAL_EMPTY, world.getMaterialInfo(dug.x, dug.y)->material);
    // Fingers 1 and 2 were taken up with objects or empty air and must not count as cuts.
    EXPECT_EQ(1, world.getStats().cutCount);
    EXPECT_FALSE(achievements->reportAchievement("ACH_EFFICIENT_CUT", 0.0f, false));
}
