// The fluid's model, step, particles and reactions on the numbers they are tuned by.
#include "FluidsTestSupport.h"

#include "engine/particles/FastSqrt.h"
#include "support/FluidStateHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace FluidsTests {
namespace {

using Tavrin::AABB;
using Varno::Fluids;
using Varno::GridCell;
using Varno::ParticleDescription;

// These numbers double as indices into GC::FluidDescriptions, and valid types run from 0 to 2.
// Steam is the lowest, which decides which particle of a mixed pair is listed first.
int const STEAM = GC::FLUID_TYPE_STEAM;
int const WATER = GC::FLUID_TYPE_WATER;
int const OOZE = GC::FLUID_TYPE_BLACK_OOZE;

TEST(FastSqrtTest, ExactForPowersOfFourAndHighBetween)
{
    struct Row {
        float square;
        float root;
    };
    // The fast root runs in straight lines between powers of two, so it is exact at 4 and 0.25 and
    // too high at 2 (1.5, not 1.414). Between 1 and 2 it is 1 + (x - 1) / 2: for 1.5625 that is 1
    // + 0.28125 = 1.28125, where the true root is 1.25. The pair distances in the step tests below
    // carry the same error.
    for (Row const& row : {Row{4.0f, 2.0f}, Row{2.0f, 1.5f}, Row{1.5625f, 1.28125f}, Row{0.25f, 0.5f}}) {
        SCOPED_TRACE(row.square);
        EXPECT_FLOAT_EQ(row.root, Tavrin::fastSqrt(row.square));
    }
}

class FluidsTest : public FluidsFixture {
protected:
    // Water meeting ooze is reported into log.
    void logWaterOozeContacts(ContactLog& log)
    {
        auto* behaviour = new Fluids::CollisionBehavior();
        behaviour->callback = log.callback();
        fluids->addCollisionBehavior(WATER, OOZE, behaviour);
    }
};

TEST_F(FluidsTest, Construction_GridOverTheLevelFromItsTopLeftCorner)
{
    makeFluids();
    Varno::Grid const& grid = fluids->getGrid();
    // With a radius of 2.5, a level of 100 by 60 gives 100 / 2.5 = 40 columns and 60 / 2.5 = 24
    // rows. Rows count downward from the top edge, hence the negative cell height and a first cell
    // centred at 60 - 1.25 = 58.75.
    EXPECT_EQ(40, grid.getColumns());
    EXPECT_EQ(24, grid.getRows());
    EXPECT_EQ(Vector2(0, 60), grid.getOrigin());
    EXPECT_EQ(Vector2(2.5f, -2.5f), grid.getCellSize());
    // Positions outside the level are clamped to the nearest edge cell: 60.1 is above the top yet
    // gives row 0, and -500 gives column 0.
    EXPECT_EQ(0, grid.getCellForPos(Vector2(50, 60.1f)).y);
    EXPECT_EQ(0, grid.getCellForPos(Vector2(-500, 30)).x);
    EXPECT_EQ(Vector2(1.25f, 58.75f), grid.getCellPos(GridCell{0, 0}));
    for (int type = 0; type < 3; ++type) {
        EXPECT_FALSE(fluids->isFluidUsed(type));
        EXPECT_EQ(0, fluids->getParticlesForFluid(type)->getLiveCount());
    }
    EXPECT_FLOAT_EQ(0.01f, fluids->getParticlesForFluid(STEAM)->getDamping());
    EXPECT_FLOAT_EQ(0.0001f, fluids->getParticlesForFluid(WATER)->getDamping());
    // Half the radius of 2.5.
    EXPECT_FLOAT_EQ(1.25f, fluids->getConstraintDistance());
}

TEST_F(FluidsTest, Construction_PullsDownAndSidewaysBeforeTuning)
{
    makeFluids();
    // Read before the first step. The sideways part does not last into a step: in the two-particle
    // push test below, both particles move equally far in opposite directions along x.
    EXPECT_EQ(-10.0f, fluids->getGravity().x);
    EXPECT_EQ(-10.0f, fluids->getGravity().y);
}

TEST_F(FluidsTest, Construction_AWidthNotAMultipleOfTheRadiusWidensTheCells)
{
    makeFluids(AABB(Vector2(0, 0), Vector2(101, 60)));
    // 101 / 2.5 = 40.4 is rounded down to 40 columns, which then share the width: 101 / 40 =
    // 2.525. Rounding down keeps a cell at least as wide as the radius, so a neighbour within
    // reach is never more than one cell away.
    EXPECT_EQ(40, fluids->getGrid().getColumns());
    EXPECT_FLOAT_EQ(2.525f, fluids->getGrid().getCellSize().x);
}

TEST_F(FluidsTest, Construction_TunedRadiusSetsCellsAndConstraintDistance)
{
    // The radius is read during construction, so the tweak has to be in place before makeFluids.
    // The width of 99 is a whole multiple of 3, giving 33 columns without any widening.
    ScopedTweak tweak("H_DISTANCE", "3", "2.5");
    makeFluids(AABB(Vector2(0, 0), Vector2(99, 60)));
    EXPECT_FLOAT_EQ(3.0f, fluids->getH());
    EXPECT_FLOAT_EQ(1.5f, fluids->getConstraintDistance());
    EXPECT_EQ(33, fluids->getGrid().getColumns());
    EXPECT_FLOAT_EQ(3.0f, fluids->getGrid().getCellSize().x);
}

TEST_F(FluidsTest, Construction_BoundsNarrowerThanTheRadiusStillGiveACell)
{
    makeFluids(AABB(Vector2(0, 0), Vector2(1, 1)));
    // 1 / 2.5 rounds down to 0 cells, so the count is held at one or more; zero columns would
    // leave no cell to file a particle in and a division by zero in the cell size.
    EXPECT_EQ(1, fluids->getGrid().getColumns());
    EXPECT_EQ(1, fluids->getGrid().getRows());
    int const a = add(WATER, Vector2(0.5f, 0.5f));
    add(WATER, Vector2(0.6f, 0.5f));
    fluids->update(DT);
    EXPECT_TRUE(std::isfinite(particle(WATER, a).pos.x));
    EXPECT_EQ(1u, fluids->getNumPairs());
}

TEST_F(FluidsTest, Step_RadiusChangeRebuildsTheGridAndRefilesEveryParticle)
{
    // As loaded from the tuning file, so that the fluid follows its changes.
    ScopedTweak loaded("H_DISTANCE", "2.5", "2.5");
    makeFluids();
    int const a = add(WATER, Vector2(10, 10));
    fluids->update(DT);
    {
        ScopedTweak tweak("H_DISTANCE", "5", "2.5");
        fluids->update(DT);
        // The new radius takes effect in the very next step: 100 / 5 = 20 columns in place of 40.
        EXPECT_EQ(20, fluids->getGrid().getColumns());
        GridCell cell = fluids->getGrid().getCellForPos(particle(WATER, a).pos);
        std::vector<ParticleDescription>* list = fluids->getParticleListForFluidCell(cell);
        ASSERT_NE(nullptr, list);
        // Exactly one entry shows that the particle was filed anew in the rebuilt grid, neither
        // lost with the old cells nor listed twice.
        ASSERT_EQ(1u, list->size());
        EXPECT_EQ((ParticleDescription{WATER, a}), list->front());
    }
}

TEST_F(FluidsTest, Step_ARadiusOfZeroIsRefusedAndTheGridKept)
{
    ScopedTweak loaded("H_DISTANCE", "2.5", "2.5");
    makeFluids();
    add(WATER, Vector2(10, 10));
    add(WATER, Vector2(11, 10));
    // A radius of 0 would divide the bounds by zero when the cells are counted. The step must keep
    // the last good radius and still run: the two particles, 1 apart, are paired as before.
    Tavrin::ValueTweaker::setTweakableValue("H_DISTANCE", "0", Tavrin::ValueTweaker::VALUE_TYPE_FLOAT);
    fluids->update(DT);
    EXPECT_FLOAT_EQ(2.5f, fluids->getH());
    EXPECT_EQ(40, fluids->getGrid().getColumns());
    EXPECT_EQ(1u, fluids->getNumPairs());
    EXPECT_TRUE(std::isfinite(particle(WATER, 0).pos.y));
}

TEST_F(FluidsTest, Step_TwoWaterParticlesPushEachOtherApartByDoubleDensity)
{
    makeFluids();
    int const a = add(WATER, Vector2(50, 30));
    int const b = add(WATER, Vector2(51.25f, 30));
    fluids->update(DT);
    ASSERT_EQ(1u, fluids->getNumPairs());
    Fluids::ParticlePair const pair = fluids->getPair(0);
    // The squared distance 1.25 * 1.25 = 1.5625 has the fast root 1.28125, so q = 1 - 1.28125 /
    // 2.5 = 0.4875. Density is q squared, 0.23765625, and near density q cubed, about 0.11586.
    // Each particle has just the one neighbour and adds nothing for itself.
    EXPECT_FLOAT_EQ(1.28125f, pair.distance);
    EXPECT_FLOAT_EQ(0.4875f, pair.q);
    EXPECT_FLOAT_EQ(0.23765625f, particle(WATER, a).density);
    EXPECT_FLOAT_EQ(0.23765625f, particle(WATER, b).density);
    EXPECT_NEAR(0.1158574f, particle(WATER, a).nearDensity, 1e-6f);
    // P / 2 = 4.4818 along the normal, whose length is 1.25 / 1.28125 since the
    // distance is the fast root; gravity 10 down; one step of mass 1.
    float const dt2 = DT * DT;
    float const push = 4.4818f * (1.25f / 1.28125f);
    // Both particles start at rest, so displacement divided by dt squared is the acceleration. The
    // expected push is 4.4818 * 0.9756, about 4.37, equal and opposite on the two.
    EXPECT_NEAR(push, (50.0f - particle(WATER, a).pos.x) / dt2, 0.02f);
    EXPECT_NEAR(push, (particle(WATER, b).pos.x - 51.25f) / dt2, 0.02f);
    EXPECT_NEAR(10.0f, (30.0f - particle(WATER, a).pos.y) / dt2, 0.02f);
}

TEST_F(FluidsTest, Step_WhichTypesPair)
{
    struct Row {
        char const* name;
        int typeA;
        int typeB;
        float temperatureB;
        float distance;
        unsigned pairs;
    };
    // Steam never pairs with water, and pairs with ooze only when the ooze is below 0 degrees;
    // exactly 0 is not cold enough. The radius itself is excluded: 2.5 squared is 6.25, which is
    // not less than hSqr, while 2.49 squared is about 6.2.
    Row const rows[] = {
        {"water and steam", WATER, STEAM, 0.0f, 1.0f, 0},
        {"steam and ooze at 0", STEAM, OOZE, 0.0f, 1.0f, 0},
        {"steam and cold ooze", STEAM, OOZE, -1.0f, 1.0f, 1},
        {"exactly hSqr apart", WATER, WATER, 0.0f, 2.5f, 0},
        {"just inside", WATER, WATER, 0.0f, 2.49f, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        makeFluids();
        add(row.typeA, Vector2(50, 30));
        fluids->addParticle(row.typeB, 1.0f, Vector2(50 + row.distance, 30), row.temperatureB);
        fluids->update(DT);
        EXPECT_EQ(row.pairs, fluids->getNumPairs());
    }
}

TEST_F(FluidsTest, Contacts_OnlyPairsCloserThanTheCollisionDistanceAreReported)
{
    struct Row {
        float distance;
        size_t records;
    };
    // All three distances lie within the radius of 2.5, so the pair is found each time, but a
    // contact is reported only for the closest. Being a neighbour and being in contact are
    // separate limits.
    for (Row const& row : {Row{2.2f, 1}, Row{2.25f, 0}, Row{2.3f, 0}}) {
        SCOPED_TRACE(row.distance);
        makeFluids();
        ContactLog log;
        logWaterOozeContacts(log);
        add(WATER, Vector2(50, 30));
        add(OOZE, Vector2(50 + row.distance, 30));
        fluids->update(DT);
        EXPECT_EQ(1u, fluids->getNumPairs());
        // Without a contact the callback may not have been called at all, so the first batch must
        // not be indexed unchecked.
        size_t const records = log.batches.empty() ? 0 : log.batches[0].size();
        EXPECT_EQ(row.records, records);
    }
}

TEST_F(FluidsTest, Contacts_OneRecordPerParticleForTheFirstNeighbourVisited)
{
    makeFluids();
    ContactLog log;
    logWaterOozeContacts(log);
    int const water = add(WATER, Vector2(51, 31));
    // The far one stands in a column visited before the near one's.
    int const far = add(OOZE, Vector2(49.0f, 31));
    // At x = 52 this one shares column 20 with the water at 51 (52 / 2.5 = 20.8) and is only 1
    // away. The other, 2 away at x = 49, is in column 19.
    add(OOZE, Vector2(52, 31));
    fluids->update(DT);
    ASSERT_EQ(1u, log.batches.size());
    ASSERT_EQ(1u, log.batches[0].size());
    Fluids::FluidCollisionRecord const& record = log.batches[0][0];
    EXPECT_EQ((ParticleDescription{WATER, water}), record.particleA);
    // The record names the first neighbour met, not the nearest, so the order of the cell walk is
    // part of the result. Changing that order changes which contact the game hears of.
    EXPECT_EQ((ParticleDescription{OOZE, far}), record.particleB);
    // Midway between the water at 51 and the ooze at 49, taken from the positions before the step
    // moves them.
    EXPECT_NEAR(50.0f, record.position.x, 1e-5f);
}

TEST_F(FluidsTest, Contacts_SharedCallbackHearsWaterBeforeSteamAndBehaviourListsEmpty)
{
    makeFluids();
    ContactLog log;
    auto* waterOoze = new Fluids::CollisionBehavior();
    waterOoze->callback = log.callback();
    auto* steamOoze = new Fluids::CollisionBehavior();
    // Two separate behaviours share one callback, so both kinds of contact end up in the same log,
    // in the order they are delivered.
    steamOoze->callback = waterOoze->callback;
    fluids->addCollisionBehavior(WATER, OOZE, waterOoze);
    fluids->addCollisionBehavior(STEAM, OOZE, steamOoze);
    // The lookup ignores the order of the types: registered as steam and ooze, it is found as ooze
    // and steam.
    EXPECT_EQ(steamOoze, fluids->_getCollisionBehavior(OOZE, STEAM));
    // Below 0 degrees, since steam would otherwise not pair with it. Steam and water stand 1 away
    // on either side of it.
    fluids->addParticle(OOZE, 10.0f, Vector2(50, 30), -0.5f);
    add(STEAM, Vector2(51, 30));
    add(WATER, Vector2(49, 30));
    fluids->update(DT);
    // One batch per behaviour. The water batch comes first although the steam particle was added
    // before the water one.
    ASSERT_EQ(2u, log.batches.size());
    EXPECT_EQ(WATER, log.batches[0][0].particleA.fluidType);
    EXPECT_EQ(STEAM, log.batches[1][0].particleA.fluidType);
    // The records are cleared once delivered; if they stayed, the next step would report them a
    // second time.
    EXPECT_TRUE(waterOoze->records.empty());
    EXPECT_TRUE(steamOoze->records.empty());
}

TEST_F(FluidsTest, Contacts_WaterBesideWaterGivesNoRecord)
{
    makeFluids();
    ContactLog log;
    logWaterOozeContacts(log);
    add(WATER, Vector2(50, 30));
    add(WATER, Vector2(51, 30));
    fluids->update(DT);
    // The two are 1 apart and do interact, but the only behaviour registered is for water with
    // ooze, so the callback is not called, not even with an empty batch.
    EXPECT_TRUE(log.batches.empty());
}

TEST_F(FluidsTest, Particles_SlotsInOrderUntilTheSetIsFull)
{
    makeFluids();
    // 400 is the default capacity of a set. Slots are handed out from 0 upward, and the returned
    // slot is how callers refer to the particle afterwards.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(i, add(WATER, Vector2(10 + (i % 20), 10 + (i / 20) * 0.5f)));
    EXPECT_EQ(-1, add(WATER, Vector2(50, 50)));
    EXPECT_TRUE(fluids->isFluidUsed(WATER));
    fluids->removeParticle(ParticleDescription{WATER, 5});
    // Slot 5 is the only free one, so it is reused. A description kept from before the removal
    // would now refer to the new particle.
    EXPECT_EQ(5, add(WATER, Vector2(50, 50)));
}

TEST_F(FluidsTest, Particles_AFullSetStillMarksTheTypeUsed)
{
    // The last argument is the capacity of each set. With 0 no particle can be stored, yet the
    // attempt alone marks the type as used, so that flag does not mean that any particle is alive.
    makeFluids(AABB(Vector2(0, 0), Vector2(100, 60)), 0);
    EXPECT_EQ(-1, add(STEAM, Vector2(10, 10)));
    EXPECT_TRUE(fluids->isFluidUsed(STEAM));
}

TEST_F(FluidsTest, Particles_RemovingTheHighestDropsToTheHighestAlive)
{
    makeFluids();
    for (int i = 0; i < 8; ++i)
        add(WATER, Vector2(10.0f + i, 10));
    // Removing 5 and 6 leaves 7 as the highest. When 7 goes, the search has to step over the dead
    // 6 and 5 down to 4; merely subtracting one would stop at a dead slot.
    fluids->removeParticle(ParticleDescription{WATER, 5});
    fluids->removeParticle(ParticleDescription{WATER, 6});
    fluids->removeParticle(ParticleDescription{WATER, 7});
    EXPECT_EQ(4, fluids->getParticlesForFluid(WATER)->getHighestIndex());

    makeFluids();
    add(WATER, Vector2(10, 10));
    fluids->removeParticle(ParticleDescription{WATER, 0});
    // An emptied set reports 0, not -1. A loop up to and including the highest index therefore
    // still visits slot 0, and has to check that the particle is alive.
    EXPECT_EQ(0, fluids->getParticlesForFluid(WATER)->getHighestIndex());
    EXPECT_EQ(0, fluids->getParticlesForFluid(WATER)->getLiveCount());
}

TEST_F(FluidsTest, Particles_NewAndConvertedRecords)
{
    makeFluids();
    int const a = fluids->addParticle(WATER, 1.0f, Vector2(20, 20), 2.5f);
    EXPECT_EQ(Vector2(0.2f, 0.2f), particle(WATER, a).size);
    EXPECT_EQ(0.0f, particle(WATER, a).orphanTime);
    EXPECT_EQ(2.5f, particle(WATER, a).temperature);
    particle(WATER, a).size = Vector2(3, 3);
    fluids->update(DT);
    fluids->changeParticleToFluidType(OOZE, ParticleDescription{WATER, a});
    EXPECT_EQ(0, fluids->getParticlesForFluid(WATER)->getLiveCount());
    ASSERT_EQ(1, fluids->getParticlesForFluid(OOZE)->getLiveCount());
    Tavrin::FluidParticle const& n = particle(OOZE, 0);
    // A converted particle starts its orphan time at -1 where an added one starts at 0, which
    // gives it one second more before it can dissolve.
    EXPECT_EQ(-1.0f, n.orphanTime);
    EXPECT_EQ(2.5f, n.temperature);
    // The mass comes from the new type's description, while the temperature is carried over from
    // the source.
    EXPECT_FLOAT_EQ(10.0f, n.mass);
    EXPECT_TRUE(fluids->isFluidUsed(OOZE));
    GridCell cell = fluids->getGrid().getCellForPos(n.pos);
    std::vector<ParticleDescription>* list = fluids->getParticleListForFluidCell(cell);
    // The cell lists are right straight after the conversion, without another step: the water
    // entry is gone and the ooze entry is in its place.
    ASSERT_EQ(1u, list->size());
    EXPECT_EQ((ParticleDescription{OOZE, 0}), list->front());
}

TEST_F(FluidsTest, Particles_ConvertingIntoAFullSetRemovesTheSource)
{
    makeFluids(AABB(Vector2(0, 0), Vector2(100, 60)), 1);
    add(STEAM, Vector2(10, 10));
    add(WATER, Vector2(30, 30));
    // The only steam slot is taken, so no new particle can be made, but the water is removed all
    // the same. Converting into a full set loses the particle.
    fluids->changeParticleToFluidType(STEAM, ParticleDescription{WATER, 0});
    EXPECT_EQ(0, fluids->getParticlesForFluid(WATER)->getLiveCount());
    EXPECT_EQ(1, fluids->getParticlesForFluid(STEAM)->getLiveCount());
}

TEST_F(FluidsTest, Particles_CloneWithDampingKeepsTheSourceAndSlowsBoth)
{
    makeFluids();
    // Velocity is held as the difference between the position and the old one, here 1 unit to the
    // right. Damping by 0.5 halves it by moving the old position from 19 to 19.5, on the source as
    // well as on the clone.
    int const a = fluids->addParticle(WATER, 1.0f, Vector2(20, 20), Vector2(19, 20), 0.0f);
    fluids->addCloneParticleToFluidWithDamping(STEAM, ParticleDescription{WATER, a}, 0.5f);
    EXPECT_EQ(1, fluids->getParticlesForFluid(WATER)->getLiveCount());
    ASSERT_EQ(1, fluids->getParticlesForFluid(STEAM)->getLiveCount());
    EXPECT_FLOAT_EQ(19.5f, particle(WATER, a).oldPos.x);
    EXPECT_FLOAT_EQ(19.5f, particle(STEAM, 0).oldPos.x);
}

TEST_F(FluidsTest, Particles_TypesAndSlotsOutsideTheirRangesAreRefused)
{
    makeFluids();
    EXPECT_EQ(-1, fluids->addParticle(3, 1.0f, Vector2(10, 10), 0.0f));
    EXPECT_EQ(-1, fluids->addParticle(-1, 1.0f, Vector2(10, 10), 0.0f));
    EXPECT_EQ(nullptr, fluids->getParticlesForFluid(3));
    EXPECT_FALSE(fluids->isFluidUsed(7));
    add(WATER, Vector2(10, 10));
    // Slots run from 0 to 399, so 400 is the first one outside. Each of these calls has to leave
    // the sets as they were, which the live counts below confirm.
    fluids->removeParticle(ParticleDescription{WATER, 400});
    fluids->removeParticle(ParticleDescription{5, 0});
    fluids->changeParticleToFluidType(9, ParticleDescription{WATER, 0});
    fluids->changeParticleToFluidType(STEAM, ParticleDescription{WATER, -3});
    fluids->addCloneParticleToFluidWithDamping(STEAM, ParticleDescription{-1, 0}, 0.5f);
    EXPECT_EQ(1, fluids->getParticlesForFluid(WATER)->getLiveCount());
    EXPECT_EQ(0, fluids->getParticlesForFluid(STEAM)->getLiveCount());
    // Columns run from 0 to 39.
    GridCell outside{40, 0};
    EXPECT_EQ(nullptr, fluids->getParticleListForFluidCell(outside));
}

TEST_F(FluidsTest, Particles_BoundaryCellsOfABox)
{
    makeFluids();
    GridCell minCell;
    GridCell maxCell;
    fluids->getBoundaryFluidCellsForAABB(AABB(Vector2(10, 10), Vector2(20, 30)), minCell, maxCell);
    // Columns are 10 / 2.5 = 4 and 20 / 2.5 = 8. Rows count down from 60, so the smaller row
    // belongs to the top of the box: (60 - 30) / 2.5 = 12, and (60 - 10) / 2.5 = 20 at the bottom.
    // The minimum cell is thus the top left one.
    EXPECT_EQ((GridCell{4, 12}), minCell);
    EXPECT_EQ((GridCell{8, 20}), maxCell);
}

TEST_F(FluidsTest, Orphans_LoneSlowOozeDissolvesAfterItsTimeLimit)
{
    struct Row {
        char const* name;
        bool converted;
        float speed;
        bool removed;
    };
    Row const rows[] = {
        {"at rest", false, 0.0f, true},
        {"moving", false, 1.0f, false},
        {"made by a type change", true, 0.0f, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        makeFluids();
        fluids->setAccelerometer(Vector2(0, 0));
        if (row.converted) {
            add(WATER, Vector2(50, 30));
            fluids->changeParticleToFluidType(OOZE, ParticleDescription{WATER, 0});
        } else {
            add(OOZE, Vector2(50, 30));
        }
        int removedAt = -1;
        // 300 steps are 5 seconds, well beyond the longest expected life of 4. The loop ends as
        // soon as the particle is gone, so slot 0 is alive whenever it is written to.
        for (int step = 1; step <= 300 && removedAt < 0; ++step) {
            Tavrin::FluidParticle& p = particle(OOZE, 0);
            // Held in place, or kept moving sideways at the row's speed.
            p.pos = Vector2(50, 30);
            // Rewriting both positions each step sets the velocity afresh, so neither pushes nor
            // damping can slow the moving particle into an orphan.
            p.oldPos = p.pos - Vector2(row.speed * DT, 0);
            fluids->update(DT);
            if (fluids->getParticlesForFluid(OOZE)->getLiveCount() == 0)
                removedAt = step;
        }
        if (!row.removed) {
            EXPECT_EQ(-1, removedAt);
            continue;
        }
        // 3 s of 1/60 s steps, one second more for a converted particle; the
        // first step of a type change sees no velocity yet.
        int const expected = row.converted ? 240 : 180;
        EXPECT_NEAR(expected, removedAt, 2);
    }
}

TEST_F(FluidsTest, Step_AFullPairTableStopsThePass)
{
    makeFluids();
    add(STEAM, Vector2(10, 30));
    // The block lies inside one cell, whose particles are visited in slot order.
    for (int i = 0; i < 400; ++i)
        add(WATER, Vector2(50 + 0.002f * (i % 20), 30.5f + 0.002f * (i / 20)));
    add(OOZE, Vector2(90, 30));
    fluids->update(DT);
    // The block alone holds 400 * 399 / 2 = 79800 possible pairs. Steam and ooze stand 40 units
    // away from it and pair with nothing; they only show whether the pass reached them.
    EXPECT_EQ(Fluids::MAX_PAIRS, fluids->getNumPairs());
    // Steam came first and rose; the ooze after the full table got no gravity.
    EXPECT_GT(particle(STEAM, 0).pos.y, 30.0f);
    EXPECT_EQ(Vector2(90, 30), particle(OOZE, 0).pos);
    // Water 12 met the 4801st pair: 0 to 11 stored theirs in full.
    unsigned fromTwelve = 0;
    for (unsigned n = 0; n < fluids->getNumPairs(); ++n)
        fromTwelve += fluids->getPair(n).indexA == 12 ? 1 : 0;
    // Water n pairs with the 399 - n later ones, so 0 to 11 store 399 down to 388, together 787 *
    // 12 / 2 = 4722. That leaves 4800 - 4722 = 78 places for particle 12, which has 387 partners.
    EXPECT_EQ(4800u - (399u + 388u) * 12u / 2u, fromTwelve);
}

TEST_F(FluidsTest, Step_AFullTableKeepsThePairsOfTheCellsVisitedFirst)
{
    // Two packed blocks of 70 water particles, 2415 pairs each: the later
    // slots stand in the upper cell, which the pass visits first.
    makeFluids();
    // 70 * 69 / 2 = 2415 pairs per block make 4830, just 30 more than the table holds. The first
    // block visited fits in full and the other loses 30.
    int const perBlock = 70;
    for (int i = 0; i < perBlock; ++i)
        add(WATER, Vector2(50.5f + 0.01f * (i % 10), 30.5f + 0.01f * (i / 10)));
    for (int i = 0; i < perBlock; ++i)
        add(WATER, Vector2(50.5f + 0.01f * (i % 10), 40.5f + 0.01f * (i / 10)));
    // Lone ones, the first in a cell below both blocks, the second above them.
    int const below = add(WATER, Vector2(60.5f, 20.5f));
    int const above = add(WATER, Vector2(60.5f, 50.5f));
    fluids->update(DT);
    ASSERT_EQ(Fluids::MAX_PAIRS, fluids->getNumPairs());
    unsigned upper = 0;
    // Slots 70 to 139 are the upper block. The blocks are 10 units apart, so no pair joins one to
    // the other and indexA alone tells which block a pair is in.
    for (unsigned n = 0; n < fluids->getNumPairs(); ++n)
        upper += fluids->getPair(n).indexA >= perBlock && fluids->getPair(n).indexA < 2 * perBlock ? 1 : 0;
    EXPECT_EQ(unsigned(perBlock * (perBlock - 1) / 2), upper);
    // Visited after the table filled: no gravity.
    EXPECT_EQ(Vector2(60.5f, 20.5f), particle(WATER, below).pos);
    EXPECT_LT(particle(WATER, above).pos.y, 50.5f);
}

TEST_F(FluidsTest, Step_EveryOtherStepWalksTheCellsFromTheLast)
{
    // The same two blocks given back their places before each step: the
    // block whose cell comes first in the walk keeps all its pairs.
    makeFluids();
    int const perBlock = 70;
    // Slots 0 to 69 give the lower block and 70 to 139 the upper, in rows of ten: slot 83 is 13
    // within its block, so column 3 of row 1, at (50.53, 40.51).
    auto place = [&](int i) {
        return Vector2(50.5f + 0.01f * (i % perBlock % 10), (i < perBlock ? 30.5f : 40.5f) + 0.01f * (i % perBlock / 10));
    };
    for (int i = 0; i < 2 * perBlock; ++i)
        add(WATER, place(i));
    struct Row {
        char const* name;
        bool upperFull;
    };
    // The rows are consecutive steps of one fluid, not separate cases: the walk turns round on
    // each step, so they cannot be reordered or run alone.
    for (Row const& row : {Row{"from the first cell", true}, Row{"from the last", false}, Row{"again from the first", true}}) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 2 * perBlock; ++i) {
            particle(WATER, i).pos = place(i);
            // Setting the old position as well removes the velocity gained in the step before, so
            // each step starts from the same state and differs only in the direction of the walk.
            particle(WATER, i).oldPos = place(i);
        }
        fluids->update(DT);
        ASSERT_EQ(Fluids::MAX_PAIRS, fluids->getNumPairs());
        unsigned upper = 0;
        for (unsigned n = 0; n < fluids->getNumPairs(); ++n)
            upper += fluids->getPair(n).indexA >= perBlock ? 1 : 0;
        unsigned const full = unsigned(perBlock * (perBlock - 1) / 2);
        // The block visited first has its 2415 pairs and the other the remaining 4800 - 2415 =
        // 2385.
        EXPECT_EQ(row.upperFull ? full : Fluids::MAX_PAIRS - full, upper);
    }
}

TEST_F(FluidsTest, Step_EveryPairWithinTheRadiusIsFoundOnce)
{
    // A cloud of the three types over several cells, some ooze cold; the
    // pairs found are those a look at every two particles finds.
    makeFluids();
    uint32_t state = 12345u;
    auto next = [&state](float span) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2 to the 24th give a fraction from 0 to just under 1, and
        // 24 bits fit a float exactly. The fixed seed makes the cloud the same on every run.
        return span * float(state >> 8) / float(1u << 24);
    };
    struct Placed {
        int type;
        int slot;
        Vector2 pos;
        float temperature;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 180; ++i) {
        int const type = i % 3;
        Vector2 const pos(38.0f + next(16.0f), 18.0f + next(11.0f));
        // Half of the 60 ooze particles are cold, so the cloud holds steam and ooze pairs that
        // count and others that do not.
        float const temperature = type == OOZE && i % 2 == 0 ? -1.0f : 0.0f;
        int const slot = fluids->addParticle(type, GC::FluidDescriptions[type].particleMass, pos, temperature);
        placed.push_back(Placed{type, slot, pos, temperature});
    }
    std::vector<std::array<int, 4>> expected;
    for (Placed const& p : placed) {
        for (Placed const& q : placed) {
            // A pair is listed with the lower type first and, within a type, the lower slot first.
            // Taking only that order counts each pair once and leaves out a particle with itself.
            bool const lower = p.type < q.type || (p.type == q.type && p.slot < q.slot);
            if (!lower)
                continue;
            if (p.type == STEAM && (q.type == WATER || (q.type == OOZE && !(q.temperature < 0.0f))))
                continue;
            Vector2 const d = q.pos - p.pos;
            // The true squared distance is compared, not the fast root, and the limit itself is
            // excluded, as in the table of pairing types above.
            if (d.x * d.x + d.y * d.y < GC::FluidDescriptions[p.type].hSqr)
                expected.push_back({p.type, p.slot, q.type, q.slot});
        }
    }
    fluids->update(DT);
    std::vector<std::array<int, 4>> found;
    for (unsigned n = 0; n < fluids->getNumPairs(); ++n) {
        Fluids::ParticlePair const pair = fluids->getPair(n);
        found.push_back({pair.fluidA, pair.indexA, pair.fluidB, pair.indexB});
    }
    // The step lists pairs in the order it walks the cells, so both lists are sorted before
    // comparing. A pair found twice would still show, as the lengths would differ.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    ASSERT_GT(expected.size(), 500u);
    // A full table would drop pairs and make the comparison meaningless, while too few pairs would
    // prove little.
    ASSERT_LT(expected.size(), size_t(Fluids::MAX_PAIRS));
    EXPECT_EQ(expected, found);
}

TEST_F(FluidsTest, Step_SizeEasesTowardTheSizeOfItsDensity)
{
    // Two water particles 0.5 apart have density 0.64 each.
    struct Row {
        char const* name;
        char const* min;
        char const* max;
        float target;
    };
    // Density is mapped from the tuned range onto sizes 0.2 to 6 and clamped at both ends.
    // Halfway, 0.64 / 1.28 = 0.5 gives 0.2 + 5.8 * 0.5 = 3.1. An empty range cannot be divided by
    // and yields the largest size.
    Row const rows[] = {
        {"at or below min", "0.64", "1", 0.2f},
        {"at or above max", "0", "0.64", 6.0f},
        {"halfway", "0", "1.28", 3.1f},
        {"an empty range", "0.64", "0.64", 6.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedTweak low("PARTICLE_SIZE_DENSITY_MIN", row.min, "0");
        ScopedTweak high("PARTICLE_SIZE_DENSITY_MAX", row.max, "1");
        makeFluids();
        int const a = add(WATER, Vector2(50, 30));
        add(WATER, Vector2(50.5f, 30));
        fluids->update(DT);
        ASSERT_FLOAT_EQ(0.64f, particle(WATER, a).density);
        // A new particle has size 0.2 and covers a fifth of the way to its target in one step: for
        // the target 3.1, 0.2 + 2.9 * 0.2 = 0.78.
        EXPECT_NEAR(0.2f + (row.target - 0.2f) * 0.2f, particle(WATER, a).size.x, 1e-5f);
    }
}

TEST_F(FluidsTest, Step_TimedDampingScalesTheDisplacementForItsFrames)
{
    makeFluids();
    fluids->setAccelerometer(Vector2(0, 0));
    int const a = fluids->addParticle(WATER, 1.0f, Vector2(10, 30), Vector2(9, 30), 0.0f);
    fluids->addParticleDamping(ParticleDescription{WATER, a}, 0.1f, 8);
    // The entry acts after steps 1 to 8, so each of steps 2 to 9 moves a tenth
    // of the step before; a fresh displacement of 1 before steps 8 and 10
    // shows the eighth and last entry acting and then none.
    struct Row {
        int step;
        bool fresh;
        float moved;
    };
    // What water's own damping of 0.0001 leaves of the displacement in each step, on top of the
    // timed entry.
    float const keep = 0.9999f;
    Row const rows[] = {{1, false, keep}, {2, false, 0.1f * keep * keep}, {3, false, 0.01f * keep * keep * keep},
                        {8, true, keep}, {9, false, 0.1f * keep * keep}, {10, true, keep}, {11, false, keep * keep}};
    int step = 0;
    for (Row const& row : rows) {
        // Runs the steps that have no row, such as 4 to 7, so that the next update is the one the
        // row describes.
        while (step < row.step - 1) {
            fluids->update(DT);
            ++step;
        }
        SCOPED_TRACE(row.step);
        Tavrin::FluidParticle& p = particle(WATER, a);
        if (row.fresh)
            p.oldPos = p.pos - Vector2(1, 0);
        float const before = p.pos.x;
        fluids->update(DT);
        ++step;
        EXPECT_NEAR(row.moved, particle(WATER, a).pos.x - before, 2e-5f);
    }
}

TEST_F(FluidsTest, Step_OfNoTimeIsRefused)
{
    makeFluids();
    int const a = add(WATER, Vector2(10, 30));
    // Zero and negative times must leave the particle where it is, and the ordinary step
    // afterwards shows that the fluid still runs.
    fluids->update(0.0f);
    fluids->update(-1.0f);
    EXPECT_EQ(Vector2(10, 30), particle(WATER, a).pos);
    fluids->update(DT);
    EXPECT_LT(particle(WATER, a).pos.y, 30.0f);
}

TEST_F(FluidsTest, Constraints_PushTooClosePairsApartTheLighterMore)
{
    makeFluids();
    fluids->setAccelerometer(Vector2(0, 0));
    int const w = add(WATER, Vector2(50, 30));
    int const o = add(OOZE, Vector2(50.5f, 30));
    fluids->update(DT);
    // Measured after the step, so that its own push on the pair is not counted as the work of the
    // constraints. The two are still closer than the constraint distance of 1.25.
    float const gapBefore = particle(OOZE, o).pos.x - particle(WATER, w).pos.x;
    float const waterBefore = particle(WATER, w).pos.x;
    float const oozeBefore = particle(OOZE, o).pos.x;
    fluids->applyParticleConstraints();
    EXPECT_GT(particle(OOZE, o).pos.x - particle(WATER, w).pos.x, gapBefore);
    // Ooze has mass 10 and water 1, so the water has to give way much further; five times is a
    // loose lower bound.
    EXPECT_GT(waterBefore - particle(WATER, w).pos.x, 5.0f * (particle(OOZE, o).pos.x - oozeBefore));
}

// ---------------------------------------------------------------- physical

struct TypeStats {
    int count = 0;
    double meanY = 0.0;
    double kinetic = 0.0;
    // Starts true and is cleared by the first living particle outside the box, so a type with no
    // particles counts as inside.
    bool inside = true;
};

TypeStats stats(Fluids& fluids, int type, AABB const& box)
{
    TypeStats s;
    Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(type);
    for (int i = 0; i <= set.getHighestIndex(); ++i) {
        Tavrin::FluidParticle const& p = *set.getParticle(i);
        // Removed particles leave gaps below the highest index, and an empty set still reports
        // index 0, so dead slots have to be skipped.
        if (!p.alive)
            continue;
        ++s.count;
        s.meanY += p.pos.y;
        s.kinetic += 0.5 * p.mass * (p.vel.x * p.vel.x + p.vel.y * p.vel.y);
        s.inside = s.inside && box.contains(p.pos);
    }
    // Up to here meanY is a sum. With no living particle it stays 0 rather than dividing by zero.
    if (s.count > 0)
        s.meanY /= s.count;
    return s;
}

TEST_F(FluidsTest, DamBreak_WaterSettlesInTheBox)
{
    // The walls stand one unit inside the fluid's bounds.
    AABB const box(Vector2(1, 1), Vector2(59, 39));
    makeFluids(AABB(Vector2(0, 0), Vector2(60, 40)));
    // 16 * 25 = 400 particles, exactly the capacity of the set.
    block(WATER, Vector2(2, 2), 16, 25, 1.0f);
    ASSERT_EQ(400, fluids->getParticlesForFluid(WATER)->getLiveCount());
    double startY = stats(*fluids, WATER, box).meanY;
    for (int step = 0; step < 1200; ++step)
        worldStep(box);
    TypeStats const water = stats(*fluids, WATER, box);
    EXPECT_EQ(400, water.count);
    EXPECT_TRUE(water.inside);
    // Settled in a pool: on average slower than one unit per second.
    EXPECT_LT(water.kinetic / water.count, 0.5);
    // The column fell and spread along the floor.
    EXPECT_LT(water.meanY, startY - 3.0);
}

TEST_F(FluidsTest, DamBreak_AllThreeTypesSettleAndSteamRisesThroughWater)
{
    AABB const box(Vector2(1, 1), Vector2(59, 39));
    makeFluids(AABB(Vector2(0, 0), Vector2(60, 40)));
    ContactLog log;
    logWaterOozeContacts(log);
    // The steam starts at height 2, below the water block that starts at 12, so it has to make its
    // way up past the water to meet the height check at the end.
    block(STEAM, Vector2(3, 2), 10, 6, 1.5f);
    block(WATER, Vector2(2, 12), 14, 14, 1.0f);
    block(OOZE, Vector2(40, 2), 10, 10, 1.0f);
    int const steamCount = fluids->getParticlesForFluid(STEAM)->getLiveCount();
    int const oozeCount = fluids->getParticlesForFluid(OOZE)->getLiveCount();
    for (int step = 0; step < 900; ++step)
        worldStep(box);
    TypeStats const steam = stats(*fluids, STEAM, box);
    TypeStats const water = stats(*fluids, WATER, box);
    TypeStats const ooze = stats(*fluids, OOZE, box);
    EXPECT_TRUE(steam.inside && water.inside && ooze.inside);
    EXPECT_EQ(steamCount, steam.count);
    EXPECT_EQ(196, water.count);
    // Only orphans leave, and a pool of ooze has none.
    EXPECT_LE(ooze.count, oozeCount);
    EXPECT_GT(ooze.count, oozeCount * 9 / 10);
    EXPECT_GT(steam.meanY, water.meanY + 10.0);
    EXPECT_LT(water.kinetic / water.count, 0.5);
    // The same speed limit as for water: half of mass 10 at one unit per second is 5.
    EXPECT_LT(ooze.kinetic / ooze.count, 5.0);
    EXPECT_FALSE(log.batches.empty());
}

// Changes to how the step is computed must not change what it computes: a
// crowded break of all three types, cold ooze among them and a reaction
// heard, so that the table fills, steam pairs with ooze and contacts are
// recorded, hashed to the bit after the blocks fall and once they have met.
// The figures hold where floats are multiplied and added one rounding at a
// time in single precision, as every build compiles them (-ffp-contract=off)
// for x86-64 and for the television's 32-bit ARM alike; x87's wider
// registers would give other bits.
TEST_F(FluidsTest, DamBreak_StepsToTheSameBitsAsBefore)
{
#if !defined(__x86_64__) && !defined(__arm__)
    GTEST_SKIP() << "the hashes are those of single-precision float arithmetic (x86-64, ARM)";
#endif
    AABB const box(Vector2(1, 1), Vector2(59, 39));
    makeFluids(AABB(Vector2(0, 0), Vector2(60, 40)));
    ContactLog log;
    logWaterOozeContacts(log);
    block(STEAM, Vector2(3, 2), 14, 8, 1.5f);
    // 20 * 20 = 400 fills the water set, and the close spacing of 0.8 gives each particle many
    // neighbours, which helps fill the pair table.
    block(WATER, Vector2(2, 15), 20, 20, 0.8f);
    block(OOZE, Vector2(30, 2), 12, 12, 0.9f);
    for (int i = 0; i < 40; ++i)
        add(OOZE, Vector2(45.0f + float(i % 8), 20.0f + float(i / 8)), -1.0f);
    struct Row {
        int steps;
        uint64_t hash;
    };
    int done = 0;
    bool filled = false;
    // The step counts are totals, not additions: done carries over, so the second hash is taken
    // after 270 further steps of the same run.
    for (Row const& row : {Row{30, 0x187bcba8b418aa7full}, Row{300, 0x453daadb88f2d3e2ull}}) {
        for (; done < row.steps; ++done) {
            worldStep(box);
            // Remembered from any step, because the table may fill for a while and no longer be
            // full when the hash is taken.
            filled = filled || fluids->getNumPairs() == Fluids::MAX_PAIRS;
        }
        SCOPED_TRACE(row.steps);
        EXPECT_EQ(row.hash, TestSupport::fluidStateHash(*fluids));
    }
    EXPECT_TRUE(filled) << "the table filled on some step";
    EXPECT_FALSE(log.batches.empty());
}

} // namespace
} // namespace FluidsTests
