// A collectible in a real World: its ghost look from the save database, the
// find once digging uncovers it, the record the screen hears, the fade that
// removes it, and fluid flowing through it.
#include "WorldTestSupport.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "game/objects/Collectible.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::Collectible;
using Varno::World;

namespace {

// The records are copied out, so a test can compare them after the update that sent them has
// returned. The callback holds this object's raw address, so a Heard must stay alive and in place
// while the World may still call it.
struct Heard {
    void got(void* p) { records.push_back(*static_cast<World::CollectibleCollectedRecord*>(p)); }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Heard>(this, &Heard::got));
    }
    std::vector<World::CollectibleCollectedRecord> records;
};

class WorldCollectibleTest : public WorldFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before the rest builds on a half-made fixture.
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeCollectibleDefinition();
        mDbPath = mDbDir.file("save.db");
        // SQL writes a quote inside a string as two, so the third row stores it's and the fourth
        // stores x' OR '1'='1. Unlocked decides the ghost look: found_before and it's have 1,
        // never_found has 0.
        ASSERT_TRUE(TestSupport::TestDatabase::make(
            mDbPath, {"CREATE TABLE CollectibleInfo (ID INTEGER PRIMARY KEY, Unlocked INTEGER, BaseName TEXT)",
                      "INSERT INTO CollectibleInfo (Unlocked, BaseName) VALUES (1, 'found_before'), (0, 'never_found'), "
                      "(1, 'it''s'), (0, 'x'' OR ''1''=''1'), (1, 'shell')"}));
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mDbPath));
    }
    void TearDown() override
    {
        // The database is closed here because mDbDir is destroyed with the fixture, after
        // TearDown, and its file should no longer be open by then.
        Tavrin::DatabaseManager::closeDatabase();
        WorldFixture::TearDown();
    }

    // Dirt all round, the collectible at the middle.
    std::unique_ptr<World> loadWithGem(std::string const& id)
    {
        writeLevel("dirt", filled(40, 30, 'd'), "<Objects>" + collectibleXml(Vector2(0.0f, 0.0f), id) + "</Objects>");
        return load("dirt");
    }
    static Collectible* gemOf(World const& world)
    {
        // Gives the first collectible, or null once the World holds none, which is how a test sees
        // that the gem has gone.
        for (Varno::InteractiveObject* object : world.getObjects())
            if (auto* gem = dynamic_cast<Collectible*>(object))
                return gem;
        return nullptr;
    }
    static void steps(World& world, int count)
    {
        // Only update is run, at 60 steps to the second, so 30 steps are half a second of fade.
        for (int i = 0; i < count; ++i)
            world.update(1.0f / 60.0f);
    }

    TestSupport::TempDir mDbDir;
    std::string mDbPath;
};

} // namespace

TEST_F(WorldCollectibleTest, Ghost_ComesFromItsOwnRowOfTheSaveDatabase)
{
    struct Row {
        char const* id;
        bool ghost;
    };
    // A quoted name matches only its row: the one that would match every row
    // unquoted is not found, the one with a quote inside is.
    std::vector<Row> const rows = {{"found_before", true}, {"never_found", false}, {"no_such_row", false},
                                   {"it's", true},         {"x' OR '1'='1", false}, {"", false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        // Each row loads its own World, so no ghost state carries over from the row before.
        std::unique_ptr<World> world = loadWithGem(row.id);
        Collectible* gem = gemOf(*world);
        ASSERT_NE(nullptr, gem);
        EXPECT_EQ(row.id, gem->getBaseName());
        EXPECT_EQ(row.ghost, gem->isGhost());
        // A ghost is at half brightness in all four channels: 0.5 x 255 = 127.5, truncated to 127.
        Tavrin::Color const expected = row.ghost ? Tavrin::Color(127, 127, 127, 127) : Tavrin::Color(255, 255, 255, 255);
        EXPECT_EQ(expected, gem->getColor());
        // Fatal, because the loop below takes sprites 0 and 1 by index.
        ASSERT_EQ(2u, gem->getBackgroundSpriteCount());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(expected, gem->getBackgroundSpriteAt(i)->getTint()) << "sprite " << i;
    }
}

TEST_F(WorldCollectibleTest, Found_DiggingItFreeTellsTheScreenOnceThenItFadesForASecondAndGoes)
{
    std::unique_ptr<World> world = loadWithGem("never_found");
    Heard heard;
    world->setCollectibleCallback(heard.callback());
    Collectible* gem = gemOf(*world);
    ASSERT_NE(nullptr, gem);
    // A tap 3.2 to the side clears only part of the dirt over the gem: enough for partly
    // uncovered, not for a find.
    tap(*world, Vector2(3.2f, 0.0f));
    steps(*world, 2);
    EXPECT_EQ(Collectible::ES_PARTLY, gem->getExposedState());
    EXPECT_TRUE(heard.records.empty());

    tap(*world, Vector2(0.0f, 0.0f));
    ASSERT_EQ(Collectible::ES_UNCOVERED, gem->getExposedState());
    // The tap has already set the state, but the record goes out from the next update, so one step
    // is needed before anything is heard.
    steps(*world, 1);
    ASSERT_EQ(1u, heard.records.size());
    World::CollectibleCollectedRecord const& found = heard.records[0];
    EXPECT_EQ("never_found", found.imageName);
    EXPECT_EQ(gem->getWorldPosition(), found.position);
    EXPECT_EQ(Tavrin::Color(255, 255, 255, 255), found.tint);
    // The second sprite's frame times its world scale.
    Tavrin::Vector2 const size = gem->getSpriteWorldSizeAt(1);
    EXPECT_GT(size.x, 0.0f);
    EXPECT_EQ(size, found.size);
    // The step that reports the find leaves the fade time at zero, so the steps counted from here
    // measure the whole fade.
    EXPECT_FLOAT_EQ(0.0f, gem->getFadeTime());

    // Half a second on, the outer sprite is at half brightness and the inner one gone.
    steps(*world, 30);
    // The World must still hold the gem before its sprites are read through the old pointer.
    ASSERT_EQ(gem, gemOf(*world));
    EXPECT_EQ(1u, heard.records.size());
    // After 30 steps the outer sprite has (1 - 0.5) x 255 = 127.5, truncated to 127.
    EXPECT_EQ(Tavrin::Color(127, 127, 127, 127), gem->getBackgroundSpriteAt(0)->getTint());
    EXPECT_EQ(Tavrin::Color(0, 0, 0, 0), gem->getBackgroundSpriteAt(1)->getTint());
    // 30 + 31 = 61 steps, a little over a second, so rounding in the summed step times cannot
    // leave the fade just short of its end.
    steps(*world, 31);
    EXPECT_EQ(nullptr, gemOf(*world));
    EXPECT_EQ(1u, heard.records.size());
}

TEST_F(WorldCollectibleTest, Found_AGhostSendsGreyAndFadesFromHalfBrightness)
{
    std::unique_ptr<World> world = loadWithGem("found_before");
    Heard heard;
    world->setCollectibleCallback(heard.callback());
    Collectible* gem = gemOf(*world);
    ASSERT_NE(nullptr, gem);
    // Set directly, without digging, since only the ghost's tint and fade matter here.
    gem->setExposed(Collectible::ES_UNCOVERED);
    steps(*world, 1);
    ASSERT_EQ(1u, heard.records.size());
    EXPECT_EQ(Tavrin::Color(127, 127, 127, 127), heard.records[0].tint);
    // (1 - 0.5) x 0.5 x 255, truncated.
    steps(*world, 30);
    EXPECT_EQ(Tavrin::Color(63, 63, 63, 63), gem->getBackgroundSpriteAt(0)->getTint());
}

TEST_F(WorldCollectibleTest, Found_CoveredAgainBeforeTheUpdateReportsNothingUntilUncoveredAgain)
{
    std::unique_ptr<World> world = loadWithGem("never_found");
    Heard heard;
    world->setCollectibleCallback(heard.callback());
    Collectible* gem = gemOf(*world);
    ASSERT_NE(nullptr, gem);
    gem->setExposed(Collectible::ES_UNCOVERED);
    // Covered again before an update has run: the update goes by the state it finds, and the brief
    // uncovering is not remembered.
    gem->setExposed(Collectible::ES_PARTLY);
    steps(*world, 3);
    EXPECT_TRUE(heard.records.empty());
    // Below zero means that the fade has not begun; a found gem starts it at zero.
    EXPECT_LT(gem->getFadeTime(), 0.0f);
    gem->setExposed(Collectible::ES_UNCOVERED);
    steps(*world, 1);
    EXPECT_EQ(1u, heard.records.size());
}

TEST_F(WorldCollectibleTest, Fluid_FlowsThroughAndNothingIsAbsorbed)
{
    std::unique_ptr<World> world = loadWithGem("never_found");
    Collectible* gem = gemOf(*world);
    ASSERT_NE(nullptr, gem);
    // Starts as true, so the false expected below can only come from the call having written it.
    bool remove = true;
    gem->particleHasCollided(world->getFluids(), Varno::ParticleDescription{GC::FLUID_TYPE_WATER, 0}, 0, remove);
    EXPECT_FALSE(remove);
    EXPECT_FALSE(gem->shouldOccludeVacuums());
    EXPECT_EQ(Varno::InteractiveObject::OT_COLLECTIBLE, gem->getObjectType());
}
