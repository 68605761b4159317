// The weed bed level as shipped, played through a real World and its rules:
// algae hiders cover three hollows in the dirt field with weed when the level
// loads, one under the reservoir, one across the straight way to the goal's
// shaft and one along the field's foot. The way dug round them, out through
// the reservoir's right wall, down between the first two beds and along
// between the last two, wins with a seed hatched in each reach; a cut through
// the reservoir's floor, or straight across to the shaft, feeds the water to
// the weed, which eats it, and the level is lost.
#include "game/objects/AlgaeHider.h"
#include "game/objects/StarSeed.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace WorldTests;

namespace {

// Long enough for the reservoir to run along the channel into the goal.
constexpr int PLAY_STEPS = 4800;

class ShippedWeedBedTest : public ShippedLevelFixture {
protected:
    ShippedWeedBedTest() : ShippedLevelFixture("/Varno/Levels/LP_THREE/weed_bed.png") {}

    std::vector<Varno::AlgaeHider*> hiders() const
    {
        std::vector<Varno::AlgaeHider*> found;
        for (Varno::InteractiveObject* o : world->getObjects()) {
            if (auto* hider = dynamic_cast<Varno::AlgaeHider*>(o))
                found.push_back(hider);
        }
        return found;
    }
    std::set<std::pair<int, int>> algaeCells() const
    {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < world->getGrid()->getRows(); ++y)
            for (int x = 0; x < world->getGrid()->getColumns(); ++x)
                if (material(*world, x, y) == GC::MATERIAL_ALGAE)
                    cells.insert({x, y});
        return cells;
    }
    int water() const { return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(); }

    // The way round the weed, in three strokes: out through the reservoir's
    // right wall over the first bed, down between the first two beds, and
    // along between the last two into the shaft.
    void cutTheWayRound()
    {
        stroke(45, 27, 70, 30);
        stroke(71, 30, 71, 48);
        stroke(71, 48, 157, 51);
    }
    // The cuts the weed punishes: down through the reservoir's floor, and
    // straight across from the reservoir to the shaft.
    void cutTheFloor() { stroke(38, 31, 38, 39); }
    void cutStraightAcross() { stroke(45, 27, 157, 50); }
};

} // namespace

TEST_F(ShippedWeedBedTest, Load_TheHidersCoverTheThreeHollowsWithWeedAndNothingElse)
{
    std::vector<Varno::AlgaeHider*> const all = hiders();
    ASSERT_EQ(23u, all.size());
    // A hider shows every cell it holds but the one whose offer filled it,
    // when one did: the later hiders of a bed run out of room first.
    std::set<std::pair<int, int>> shown;
    for (Varno::AlgaeHider* hider : all) {
        std::vector<Varno::GridCell> const& cells = hider->getAlgaeCells();
        ASSERT_LE(cells.size(), size_t(hider->getAlgaeCount()));
        size_t const showing = cells.size() == size_t(hider->getAlgaeCount()) ? cells.size() - 1 : cells.size();
        for (size_t i = 0; i < showing; ++i)
            EXPECT_TRUE(shown.insert({cells[i].x, cells[i].y}).second) << cells[i].x << ", " << cells[i].y;
    }
    EXPECT_EQ(shown, algaeCells());
    // All of it lies in the three hollows the drawing leaves empty, and each
    // is covered whole: no gap lets water past the weed.
    struct Bed {
        int x0, y0, x1, y1;
    };
    std::vector<Bed> const beds = {{24, 38, 63, 53}, {80, 19, 103, 42}, {96, 58, 127, 65}};
    for (auto const& c : shown) {
        bool inBed = false;
        for (Bed const& b : beds)
            inBed = inBed || (c.first >= b.x0 && c.first <= b.x1 && c.second >= b.y0 && c.second <= b.y1);
        EXPECT_TRUE(inBed) << c.first << ", " << c.second;
    }
    int gaps = 0;
    for (Bed const& b : beds)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                gaps += material(*world, x, y) == GC::MATERIAL_ALGAE ? 0 : 1;
    EXPECT_EQ(0, gaps);
}

TEST_F(ShippedWeedBedTest, Play_TheWayRoundTheWeedWinsWithThreeStarsAndTheWeedNeverGrows)
{
    size_t const weed = algaeCells().size();
    cutTheWayRound();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
    EXPECT_EQ(weed, algaeCells().size()) << "the water touched the weed";
}

TEST_F(ShippedWeedBedTest, Play_ACutIntoTheWeedLoses)
{
    struct Case {
        char const* name;
        bool floor;
        bool straight;
        bool wayRound;
        bool won;
        int stars;
    };
    // Either cut feeds the weed: it eats the water, fewer drops than the
    // goal needs are left and the rules call it lost. The straight cut runs
    // through the first reach's seed before it meets the weed.
    for (Case const& c : {Case{"the floor", true, false, false, false, 0},
                          Case{"straight across", false, true, false, false, 1},
                          Case{"the floor and then the way round", true, false, true, false, 0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        int const before = water();
        if (c.floor) {
            cutTheFloor();
            for (int i = 0; i < 120; ++i)
                step();
        }
        if (c.straight)
            cutStraightAcross();
        if (c.wayRound)
            cutTheWayRound();
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_EQ(c.won, wonAt >= 0);
        if (!c.won) {
            EXPECT_TRUE(rules->isGameOver());
            EXPECT_EQ(Varno::GameState::LOSS_NO_FLUID, rules->getLossReason());
            EXPECT_LT(water(), before / 4) << "the weed ate the water";
        }
        for (int i = 0; i < 120; ++i)
            step();
        EXPECT_EQ(c.stars, starsHatched());
    }
}
