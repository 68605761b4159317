// Pools of fluid heated, cooled, frozen, melted, removed and exploded, and
// the reactions of black ooze with water, steam and other ooze.
#include "WorldTestSupport.h"

#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/MediaCallLog.h"

#include <functional>
#include <memory>

using namespace WorldTests;
using Varno::GridCell;
using Varno::ParticleDescription;
using Varno::World;

// Places particles of water, steam and black ooze in a loaded level, causes a change of
// temperature, a blast or a contact, and reads the result from live counts, temperatures, grid
// cells and the push on probe particles. Many tests call the World's services or its contact
// callbacks directly, so no fluid step moves the particles first; the last two run update and let
// the contacts arise by themselves. The helpers work on the current world, so a test that loads
// another level has to place its particles after that load.
class WorldPoolTest : public WorldFixture {
protected:
    // The base fixture goes first, since writeLevel and load rely on it. The channel table is in
    // place before any World exists. The empty level measures 48 by 32 units around the origin.
    void SetUp() override
    {
        WorldFixture::SetUp();
        channels.reset(new TestSupport::ChannelTableScope);
        writeLevel("air", filled(60, 40, '.'));
        world = load("air");
    }
    // Undoes SetUp in reverse: the channel table goes before the base fixture is torn down.
    void TearDown() override
    {
        channels.reset();
        WorldFixture::TearDown();
    }
    // Held by pointer so that it can begin after the base SetUp and end before the base TearDown.
    std::unique_ptr<TestSupport::ChannelTableScope> channels;
    // n particles in rows of five, half a unit apart, from a corner.
    std::vector<ParticleDescription> block(int fluidType, int n, Vector2 const& corner, float temperature = 0.0f)
    {
        // Keeps the order of creation, so a test can pick a particle by its place: index 2 is the
        // third one in the first row.
        std::vector<ParticleDescription> made;
        for (int i = 0; i < n; ++i) {
            ParticleDescription d;
            d.fluidType = fluidType;
            // The remainder gives the column and the whole division the row, and rows go upwards.
            // Particle 7 has column 2 and row 1, so it lies at corner + (1.0, 0.5).
            d.particleIndex = world->getFluids()->addParticle(fluidType, 1.0f,
                                                              corner + Vector2(0.5f * float(i % 5), 0.5f * float(i / 5)),
                                                              temperature);
            made.push_back(d);
        }
        return made;
    }
public:
    // This and the next helpers are public because the lambdas in the room test reach them through
    // a WorldPoolTest reference, which protected access would not allow from a derived test class.
    int live(int fluidType) { return world->getFluids()->getParticlesForFluid(fluidType)->getLiveCount(); }
    // Reads the particle as it is now. The description must name a particle still present in its
    // set, as the pointer is used without a check.
    float temperature(ParticleDescription const& d)
    {
        return world->getFluids()->getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex)->temperature;
    }
    // Scans the whole grid, so ice that is part of the level counts along with ice made by
    // freezing.
    int cells(int materialType)
    {
        int count = 0;
        for (int y = 0; y < world->getGrid()->getRows(); ++y)
            for (int x = 0; x < world->getGrid()->getColumns(); ++x)
                count += material(*world, x, y) == materialType ? 1 : 0;
        return count;
    }
protected:
    // A probe particle's push tells an explosion's radius and power.
    float push(int index) { return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(index)->force.length(); }

public:
    // Replaced whenever a test loads a level of its own; descriptions made for the previous world
    // do not apply to the new one.
    std::unique_ptr<World> world;
    // Ice cells counted straight after the load of a room, for the check that hot ooze has melted
    // some.
    int iceAtStart = 0;
};

TEST_F(WorldPoolTest, Heat_AWaterPoolBoilsSilentlyBelowTenParticles)
{
    // The sound has to be registered before the heating, so that there is something to play and
    // the log can show a PlayBuffer call.
    content.write("Varno/Audio/boil.raw", std::string(32, '\1'));
    Tavrin::SoundManager::getInstancePtr()->addSound(50, "/Varno/Audio/boil.raw", false, 1.0f, true, false, false);
    struct Row {
        int particles;
        size_t sounds;
    };
    // Nine and ten lie on either side of the limit. A fresh world for each row makes the live
    // counts start from zero.
    for (Row const& row : std::vector<Row>{{9, 0}, {10, 1}}) {
        SCOPED_TRACE(row.particles);
        world = load("air");
        std::vector<ParticleDescription> water = block(GC::FLUID_TYPE_WATER, row.particles, Vector2(-1, 0));
        // Opened after the load and the placing of particles, so that it records only what the
        // heating plays.
        TestSupport::MediaCallLog log;
        // The return value is the number of particles changed.
        EXPECT_EQ(row.particles, services(*world).changePoolTemperature(water[0], World::TEMP_HEAT, GC::POOL_H_SCALE_STANDARD, false));
        EXPECT_EQ(0, live(GC::FLUID_TYPE_WATER));
        EXPECT_EQ(row.particles, live(GC::FLUID_TYPE_STEAM));
        EXPECT_EQ(row.sounds, log.named("PlayBuffer").size());
    }
}

// The particles lie at x = 0, 0.5 and 1.0, and only the middle one is hot. The first counts
// although it is neutral, because the change starts from it; the neutral third stays water. That
// makes 2. In the test above, with the last argument false, neutral neighbours were taken as well.
TEST_F(WorldPoolTest, Heat_StrictTakesOnlyTheHotParticlesJoinedToTheFirst)
{
    std::vector<ParticleDescription> water = block(GC::FLUID_TYPE_WATER, 1, Vector2(0, 0));
    block(GC::FLUID_TYPE_WATER, 1, Vector2(0.5f, 0), GC::TEMP_THRESHOLD);
    block(GC::FLUID_TYPE_WATER, 1, Vector2(1.0f, 0));
    EXPECT_EQ(2, services(*world).changePoolTemperature(water[0], World::TEMP_HEAT, GC::POOL_H_SCALE_STANDARD, true));
    EXPECT_EQ(1, live(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(2, live(GC::FLUID_TYPE_STEAM));
}

TEST_F(WorldPoolTest, Pools_AThinWallBetweenTwoParticlesKeepsThemApart)
{
    // The wall fills columns 30 and 31 in each row, so there is no way round it above or below. It
    // is 2 x 0.8 = 1.6 thick, and the particles lie 2.4 apart, one on each side.
    std::vector<std::string> rows = filled(60, 40, '.');
    for (std::string& row : rows)
        row.replace(30, 2, "rr");
    writeLevel("wall", rows);
    world = load("wall");
    GridCell wall;
    wall.x = 30;
    wall.y = 20;
    Vector2 const w = world->getGrid()->getCellPos(wall) + Vector2(0.4f, 0.0f);
    std::vector<ParticleDescription> left = block(GC::FLUID_TYPE_WATER, 1, w + Vector2(-1.2f, 0));
    block(GC::FLUID_TYPE_WATER, 1, w + Vector2(1.2f, 0));
    EXPECT_EQ(1, services(*world).changePoolTemperature(left[0], World::TEMP_HEAT, GC::POOL_H_SCALE_STANDARD, false));
    EXPECT_EQ(1, live(GC::FLUID_TYPE_WATER));
}

TEST_F(WorldPoolTest, Cool_OneWaterParticleFreezesIntoIceAndMeltingGivesItBack)
{
    std::vector<ParticleDescription> water = block(GC::FLUID_TYPE_WATER, 1, Vector2(0.1f, 0.1f));
    EXPECT_EQ(1, services(*world).changePoolTemperature(water[0], World::TEMP_COOL, GC::POOL_H_SCALE_STANDARD, false));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_WATER));
    // Counted before the melting, which must report the same number. Freezing returns particles,
    // here 1, while melting returns cells of ice, here between 1 and 9.
    int const ice = cells(GC::MATERIAL_ICE);
    EXPECT_GT(ice, 0);
    EXPECT_LE(ice, 9);
    ASSERT_EQ(1u, world->getFrozenParticleCells().size());
    // A copy and not a reference, because melting empties the map that this key is taken from.
    GridCell const frozen = world->getFrozenParticleCells().begin()->first;
    EXPECT_EQ(ice, services(*world).changeMaterialPoolTemperature(frozen, World::TEMP_HEAT));
    EXPECT_EQ(1, live(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(0, cells(GC::MATERIAL_ICE));
    EXPECT_TRUE(world->getFrozenParticleCells().empty());
}

TEST_F(WorldPoolTest, Cool_SteamCondensesAndOozeTurnsCold)
{
    // The two pools are some 20 units apart, so neither touches the other.
    std::vector<ParticleDescription> steam = block(GC::FLUID_TYPE_STEAM, 3, Vector2(-10, 0));
    std::vector<ParticleDescription> ooze = block(GC::FLUID_TYPE_BLACK_OOZE, 3, Vector2(10, 0));
    EXPECT_EQ(3, services(*world).changePoolTemperature(steam[0], World::TEMP_COOL, GC::POOL_H_SCALE_STANDARD, false));
    EXPECT_EQ(3, live(GC::FLUID_TYPE_WATER));
    // Started from the middle particle, which shows that a pool can be entered at any of these
    // three. Ooze keeps its type and only its temperature changes, so the same descriptions still
    // serve for the neutralising below.
    EXPECT_EQ(3, services(*world).changePoolTemperature(ooze[1], World::TEMP_COOL, GC::POOL_H_SCALE_STANDARD, false));
    for (ParticleDescription const& d : ooze)
        EXPECT_EQ(-GC::TEMP_THRESHOLD, temperature(d));
    EXPECT_EQ(3, services(*world).changePoolTemperature(ooze[0], World::TEMP_NEUTRALISE, GC::POOL_H_SCALE_STANDARD, false));
    for (ParticleDescription const& d : ooze)
        EXPECT_EQ(0.0f, temperature(d));
}

TEST_F(WorldPoolTest, Terrain_CoolingIceOrHeatingDirtChangesNothing)
{
    std::vector<std::string> rows = filled(60, 40, '.');
    // A block of 10 by 10 ice cells in columns 10 to 19 beside one of 10 by 10 dirt cells in
    // columns 20 to 29. The cells (15, 15) and (25, 15) used below lie inside them.
    for (int y = 10; y < 20; ++y)
        rows[size_t(y)].replace(10, 20, std::string(10, 'i') + std::string(10, 'd'));
    writeLevel("terrain", rows);
    world = load("terrain");
    // Both counts are taken before any change, as the reference for what must stay the same.
    int const ice = cells(GC::MATERIAL_ICE);
    int const dirt = cells(GC::MATERIAL_DIRT);
    GridCell c;
    c.x = 15;
    c.y = 15;
    services(*world).changeMaterialPoolTemperature(c, World::TEMP_COOL);
    c.x = 25;
    services(*world).changeMaterialPoolTemperature(c, World::TEMP_HEAT);
    EXPECT_EQ(ice, cells(GC::MATERIAL_ICE));
    EXPECT_EQ(dirt, cells(GC::MATERIAL_DIRT));
    // Melting gives back one water particle per cell holding frozen water.
    int const frozen = int(world->getFrozenParticleCells().size());
    // Ice drawn in a level holds frozen water from the load on. Without this check the last
    // comparison could pass as 0 against 0.
    EXPECT_GT(frozen, 0);
    c.x = 15;
    // The result counts the ice cells melted, not the water released; that is checked separately
    // against the frozen cells noted before.
    EXPECT_EQ(ice, services(*world).changeMaterialPoolTemperature(c, World::TEMP_HEAT));
    EXPECT_EQ(0, cells(GC::MATERIAL_ICE));
    EXPECT_EQ(frozen, live(GC::FLUID_TYPE_WATER));
}

TEST_F(WorldPoolTest, Explode_ThePoolGoesAndTheBlastGrowsWithItsSize)
{
    // The ooze lies at x = 0, 0.5, 1.0 and 1.5, so the middle of the pool is 0.75.
    std::vector<ParticleDescription> ooze = block(GC::FLUID_TYPE_BLACK_OOZE, 4, Vector2(0, 0));
    Vector2 const centre(0.75f, 0.0f);
    // The probes stand 3.9 above and 4.1 below the centre, on either side of a radius of 4. The
    // inner one must feel the minimum power although it is close to the rim, the outer one nothing
    // at all.
    int const inside = world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, centre + Vector2(0, 3.9f), 0.0f);
    int const outside = world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, centre + Vector2(0, -4.1f), 0.0f);
    EXPECT_EQ(4, services(*world).explodePool(ooze[0], GC::POOL_H_SCALE_STANDARD));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_BLACK_OOZE));
    EXPECT_NEAR(GC::MIX_EXPLOSION_POWER_MIN, push(inside), 1e-2f);
    EXPECT_EQ(0.0f, push(outside));
}

TEST_F(WorldPoolTest, OozeVsOoze_HotMeetingColdExplodesByTheSizeOfBothPools)
{
    struct Row {
        int each;
        float radius;
        float power;
    };
    // Two on each side make 4 particles with radius 4 and power 50; thirty on each side make 60
    // with radius 15 and power 500.
    for (Row const& row : std::vector<Row>{{2, 4.0f, 50.0f}, {30, 15.0f, 500.0f}}) {
        SCOPED_TRACE(row.each);
        world = load("air");
        // A row of five from -3.0 ends at -1.0 and the cold ooze begins at 0, so the larger pools
        // are 1.0 apart.
        std::vector<ParticleDescription> hot = block(GC::FLUID_TYPE_BLACK_OOZE, row.each, Vector2(-3.0f, 0), GC::TEMP_THRESHOLD);
        std::vector<ParticleDescription> cold = block(GC::FLUID_TYPE_BLACK_OOZE, row.each, Vector2(0.0f, 0), -GC::TEMP_THRESHOLD);
        Vector2 const at(-0.5f, 0.0f);
        // Radii are measured from the contact position, not from the middle of a pool. The probes
        // go below it because the rows of ooze grow upwards. The farthest, at y = -15.1, is still
        // inside the level, which ends at -16.
        int const inside = world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, at + Vector2(0, -(row.radius - 0.1f)), 0.0f);
        int const outside = world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, at + Vector2(0, -(row.radius + 0.1f)), 0.0f);
        std::vector<Varno::Fluids::FluidCollisionRecord> records(1);
        records[0].particleA = hot[0];
        records[0].particleB = cold[0];
        records[0].position = at;
        services(*world).getReports()->_fluidCollisionCallback_BlackOozeVsBlackOoze(records);
        EXPECT_EQ(0, live(GC::FLUID_TYPE_BLACK_OOZE));
        EXPECT_NEAR(row.power, push(inside), 1e-2f);
        EXPECT_EQ(0.0f, push(outside));
    }
}

TEST_F(WorldPoolTest, OozeVsOoze_HotTouchingNeutralMakesTheNeutralPoolHot)
{
    // The hot particles lie at -10.0 and -9.5 and the neutral ones start at -9.0, so hot[1] is the
    // one next to neutral[0].
    std::vector<ParticleDescription> hot = block(GC::FLUID_TYPE_BLACK_OOZE, 2, Vector2(-10.0f, 0), GC::TEMP_THRESHOLD);
    std::vector<ParticleDescription> neutral = block(GC::FLUID_TYPE_BLACK_OOZE, 6, Vector2(-9.0f, 0));
    std::vector<Varno::Fluids::FluidCollisionRecord> records(1);
    // The neutral particle comes first here, while the test above put the hot one first; the
    // callback has to cope with either order.
    records[0].particleA = neutral[0];
    records[0].particleB = hot[1];
    services(*world).getReports()->_fluidCollisionCallback_BlackOozeVsBlackOoze(records);
    // All 2 + 6 particles remain, so this contact causes no blast, and the record needs no
    // position.
    EXPECT_EQ(8, live(GC::FLUID_TYPE_BLACK_OOZE));
    // The whole neutral pool has to heat up, not only the particle named in the record.
    for (ParticleDescription const& d : neutral)
        EXPECT_EQ(GC::TEMP_THRESHOLD, temperature(d));
}

TEST_F(WorldPoolTest, WaterVsOoze_HotOozeBoilsWaterColdFreezesItAndTheOozeGoes)
{
    struct Row {
        float oozeTemperature;
        int steam;
        int water;
        bool ice;
    };
    // Hot ooze turns all three water particles to steam, cold ooze leaves neither water nor steam
    // but ice, and neutral ooze changes nothing.
    for (Row const& row : std::vector<Row>{{GC::TEMP_THRESHOLD, 3, 0, false},
                                           {-GC::TEMP_THRESHOLD, 0, 0, true},
                                           {0.0f, 0, 3, false}}) {
        SCOPED_TRACE(row.oozeTemperature);
        world = load("air");
        std::vector<ParticleDescription> water = block(GC::FLUID_TYPE_WATER, 3, Vector2(0, 0));
        std::vector<ParticleDescription> ooze = block(GC::FLUID_TYPE_BLACK_OOZE, 2, Vector2(1.5f, 0), row.oozeTemperature);
        std::vector<Varno::Fluids::FluidCollisionRecord> records(1);
        // water[2] at x = 1.0 and ooze[0] at x = 1.5 are the facing ends of the two rows.
        records[0].particleA = water[2];
        records[0].particleB = ooze[0];
        services(*world).getReports()->_fluidCollisionCallback_WaterVsBlackOoze(records);
        EXPECT_EQ(row.steam, live(GC::FLUID_TYPE_STEAM));
        EXPECT_EQ(row.water, live(GC::FLUID_TYPE_WATER));
        EXPECT_EQ(row.ice, cells(GC::MATERIAL_ICE) > 0);
        // The ooze is used up by the reaction, so two particles remain only in the neutral row.
        EXPECT_EQ(row.oozeTemperature == 0.0f ? 2 : 0, live(GC::FLUID_TYPE_BLACK_OOZE));
    }
}

// The fluid step itself hands contacts of hot ooze and water to the World.
TEST_F(WorldPoolTest, Step_HotOozeFallingOnWaterTurnsItToSteam)
{
    block(GC::FLUID_TYPE_WATER, 5, Vector2(0, 0));
    block(GC::FLUID_TYPE_BLACK_OOZE, 5, Vector2(0, 1.0f), GC::TEMP_THRESHOLD);
    // Runs for one second at most and stops at the first steam. The check for five then means that
    // the whole pool boiled in a single update.
    for (int i = 0; i < 60 && live(GC::FLUID_TYPE_STEAM) == 0; ++i)
        world->update(1.0f / 60.0f);
    EXPECT_EQ(5, live(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_BLACK_OOZE));
}

// A walled room with a ceiling and a floor of chosen materials: what rests on them changes.
TEST_F(WorldPoolTest, Terrain_IceCoolsCoalHeatsAndHotOozeMeltsIce)
{
    struct Row {
        char const* name;
        char ceiling;
        char floor;
        int fluidType;
        float temperature;
        // Takes the fixture as its argument, so that the condition reads the world loaded for its
        // own row. In the steam and coal rows it also asks for the new fluid, so particles that
        // were merely lost do not pass.
        std::function<bool(WorldPoolTest&)> done;
    };
    std::vector<Row> const rows = {
        {"water on ice freezes", 'r', 'i', GC::FLUID_TYPE_WATER, 0.0f,
         [](WorldPoolTest& t) { return t.live(GC::FLUID_TYPE_WATER) == 0 && !t.world->getFrozenParticleCells().empty(); }},
        {"steam under ice condenses", 'i', 'r', GC::FLUID_TYPE_STEAM, 0.0f,
         [](WorldPoolTest& t) { return t.live(GC::FLUID_TYPE_STEAM) == 0 && t.live(GC::FLUID_TYPE_WATER) > 0; }},
        {"water on coal boils", 'r', 'c', GC::FLUID_TYPE_WATER, 0.0f,
         [](WorldPoolTest& t) { return t.live(GC::FLUID_TYPE_WATER) == 0 && t.live(GC::FLUID_TYPE_STEAM) > 0; }},
        {"hot ooze on ice melts it and goes", 'r', 'i', GC::FLUID_TYPE_BLACK_OOZE, GC::TEMP_THRESHOLD,
         [](WorldPoolTest& t) { return t.live(GC::FLUID_TYPE_BLACK_OOZE) == 0 && t.cells(GC::MATERIAL_ICE) < t.iceAtStart; }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // 40 by 30 cells, 32 by 24 units: the ceiling's underside lies at y = 12 - 5 x 0.8 = 8 and
        // the floor's surface at 12 - 20 x 0.8 = -4.
        std::vector<std::string> level = filled(40, 30, '.');
        for (int y = 0; y < 5; ++y)
            level[size_t(y)] = std::string(40, row.ceiling);
        for (int y = 20; y < 30; ++y)
            level[size_t(y)] = std::string(40, row.floor);
        for (int y = 5; y < 20; ++y)
            level[size_t(y)] = "rrr" + std::string(34, '.') + "rrr";
        // A name of its own: the texture cache keeps each level image it read.
        std::string const name = std::string("room_") + row.floor + row.ceiling + char('0' + row.fluidType);
        // The fluid digit in the name is needed because the first and last rows share the same
        // floor and ceiling.
        writeLevel(name, level);
        world = load(name);
        iceAtStart = cells(GC::MATERIAL_ICE);
        // Steam starts 1.0 below the ceiling and the other fluids 0.5 above the floor, so each is
        // near the material that should change it.
        float const y = row.fluidType == GC::FLUID_TYPE_STEAM ? 7.0f : -3.5f;
        block(row.fluidType, 3, Vector2(-0.5f, y), row.temperature);
        // Hides the fixture's load counter of the same name from here on; load has already used
        // that one.
        bool done = false;
        // Up to ten seconds, ending as soon as the condition holds.
        for (int i = 0; i < 600 && !done; ++i) {
            world->update(1.0f / 60.0f);
            world->postUpdate(1.0f / 60.0f);
            done = row.done(*this);
        }
        EXPECT_TRUE(done);
    }
}
