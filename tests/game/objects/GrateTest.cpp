// The grate: which fluids it stops, and when it blocks a vacuum's pull.
#include "game/fluids/Fluids.h"
#include "game/objects/Grate.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Grate;

namespace {

// Checks a grate by handing it single particles and time steps, then reading what moved and
// whether it blocks a vacuum. grate() completes a fresh box with property rows, stopped() runs one
// particle through particleHasCollided, and windows() pairs such hits with an update that closes a
// load window. The load is kept in the grate, so each table row builds its own, while a test
// shares one Fluids because stopped() takes its particle out again.
class BoxedGrate : public Grate {
public:
    BoxedGrate() : Grate(Vector2(0, 0), 0.0f, Vector2(1, 1))
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
};

std::unique_ptr<Grate> grate(std::vector<std::pair<std::string, std::string>> const& rows)
{
    std::unique_ptr<Grate> g(new BoxedGrate());
    complete(*g, props(rows));
    return g;
}

// Hands one particle inside the box, moving down, to the grate; whether it was put back on an edge.
bool stopped(Grate& g, Varno::Fluids& fluids, int fluid)
{
    Varno::ParticleDescription d;
    d.fluidType = fluid;
    // The particle stands at y 0.9, 0.1 under the top edge of the box at y 1, having come from y
    // 1.2. A grate that stops it shifts y well past the 1e-4 tolerance below.
    d.particleIndex = fluids.addParticle(fluid, 1.0f, Vector2(0.2f, 0.9f), Vector2(0.2f, 1.2f), 0.0f);
    // Starts as true so that the check below proves the grate wrote false itself, for particles it
    // stops and for those it lets through.
    bool remove = true;
    g.particleHasCollided(&fluids, d, 0, remove);
    EXPECT_FALSE(remove);
    Tavrin::FluidParticle const* p = fluids.getParticlesForFluid(fluid)->getParticle(d.particleIndex);
    bool const moved = std::fabs(p->pos.y - 0.9f) > 1e-4f;
    fluids.removeParticle(d);
    return moved;
}

// Closes n windows, each with count particles stopped.
void windows(Grate& g, Varno::Fluids& fluids, int n, int count)
{
    for (int w = 0; w < n; ++w) {
        // Black ooze is stopped even without a list, so each hit counts. A count of 0 closes an
        // empty window, which still enters the average.
        for (int i = 0; i < count; ++i)
            stopped(g, fluids, GC::FLUID_TYPE_BLACK_OOZE);
        g.update(0.1f);
    }
}

} // namespace

TEST(GrateTest, Sieve_StopsOnlyItsListedFluidsAndAlwaysBlackOoze)
{
    struct Row {
        char const* what;
        std::vector<std::pair<std::string, std::string>> keys;
        bool steam;
        bool water;
        bool ooze;
    };
    std::vector<Row> const rows = {
        {"no list", {}, false, false, true},
        {"water", {{"CollideFluids", "water"}}, false, true, true},
        {"steam in capitals", {{"CollideFluids", "STEAM"}}, true, false, true},
        {"steam and water", {{"CollideFluids", "steam water"}}, true, true, true},
        {"two spaces give an empty word: water", {{"CollideFluids", "steam  blackooze"}}, true, true, true},
        {"an unknown word is water", {{"CollideFluids", "lava"}}, false, true, true},
    };
    Varno::Fluids fluids(16, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Grate> g = grate(row.keys);
        EXPECT_EQ(row.steam, stopped(*g, fluids, GC::FLUID_TYPE_STEAM));
        EXPECT_EQ(row.water, stopped(*g, fluids, GC::FLUID_TYPE_WATER));
        EXPECT_EQ(row.ooze, stopped(*g, fluids, GC::FLUID_TYPE_BLACK_OOZE));
    }
}

// The default count lies above 3.8 and at no more than 4: 19 hits over five windows stay below it,
// 20 reach it. The sum is divided by the windows closed so far, up to five, so a single window of
// 4 averages 4 and not 0.8.
TEST(GrateTest, Occlusion_FromAnAverageLoadOfItsCountAndNotBelow)
{
    struct Row {
        char const* what;
        std::vector<int> perWindow;
        bool occludes;
    };
    // Windows of five: the average over the last five closed windows.
    std::vector<Row> const rows = {
        {"four each", {4, 4, 4, 4, 4}, true},
        {"average 3.8", {4, 4, 4, 4, 3}, false},
        {"twenty each", {20, 20, 20, 20, 20}, true},
        {"one window of 4", {4}, true},
        {"only the last five count", {0, 0, 4, 4, 4, 4, 4}, true},
        {"five empty windows after a load", {20, 20, 20, 20, 20, 0, 0, 0, 0, 0}, false},
    };
    Varno::Fluids fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Grate> g = grate({});
        for (int count : row.perWindow)
            windows(*g, fluids, 1, count);
        EXPECT_EQ(row.occludes, g->shouldOccludeVacuums());
    }
}

// Reaching the count is enough: 3.8 against 3.8 occludes. Rounding up to 4 would make the 3.9 row
// occlude, and cutting down to 3 would fail the 3.8 row. An average of 9 passes the default but
// not 10.
TEST(GrateTest, Occlusion_TheCountComesFromPropertiesAndTheAverageIsNotRounded)
{
    Varno::Fluids fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    struct Row {
        char const* count;
        std::vector<int> perWindow;
        bool occludes;
    };
    // Five windows of 4, 4, 4, 4, 3: an average of 3.8.
    std::vector<Row> const rows = {
        {"3.9", {4, 4, 4, 4, 3}, false},
        {"3.8", {4, 4, 4, 4, 3}, true},
        {"10", {9, 9, 9, 9, 9}, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.count);
        std::unique_ptr<Grate> g = grate({{"CollideParticleOccludeCount", row.count}});
        for (int count : row.perWindow)
            windows(*g, fluids, 1, count);
        EXPECT_EQ(row.occludes, g->shouldOccludeVacuums());
    }
}

TEST(GrateTest, Occlusion_NoneBeforeTheFirstWindowOfATenthOfASecondCloses)
{
    Varno::Fluids fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    std::unique_ptr<Grate> g = grate({});
    for (int i = 0; i < 20; ++i)
        stopped(*g, fluids, GC::FLUID_TYPE_BLACK_OOZE);
    g->update(0.05f);
    EXPECT_FALSE(g->shouldOccludeVacuums());
    g->update(0.05f);
    EXPECT_TRUE(g->shouldOccludeVacuums());
    // A long step closes one window only: one empty window among one of twenty.
    g->update(1.0f);
    // The average is (20 + 0) / 2 = 10. Had the long step closed ten windows, the last five would
    // be empty and the grate would let the pull through.
    EXPECT_TRUE(g->shouldOccludeVacuums());
}

TEST(GrateTest, Occlusion_AVacuumRayPassesAnIdleGrateAndStopsAtALoadedOne)
{
    Varno::Fluids fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    std::unique_ptr<Grate> g = grate({});
    ShapedObject fan;
    complete(fan, props({{"VacuumMaxD", "8"}}));
    // Each call builds a new record, so the second answer cannot be left over from the first.
    auto ignored = [&]() {
        Varno::WorldServices::RaycastFilterParameters record;
        record.object = g.get();
        fan.vacuumRaycastFilterCallback(&record);
        return record.ignore;
    };
    EXPECT_TRUE(ignored());
    windows(*g, fluids, 5, 6);
    EXPECT_FALSE(ignored());
}
