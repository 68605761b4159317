// The weed bed level as shipped, played through a real World and its rules:
// algae hiders cover the hollow under the reservoir's dirt floor with weed
// when the level loads. The cut through the right bank sends the water along
// the channel and down the shaft into the goal, and a cut through the
// pocket's lid hatches the third seed; a cut through the floor drops the
// water onto the weed, which eats it, and the level is lost.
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

    // The cuts the level asks for: through the right bank into the channel,
    // and down through the pocket's lid (not through its floor).
    void cutTheBank() { stroke(57, 36, 66, 36); }
    void cutTheLid() { stroke(104, 39, 104, 45); }
    // The cut it warns against: down through the reservoir's floor.
    void cutTheFloor() { stroke(30, 40, 30, 47); }
};

} // namespace

TEST_F(ShippedWeedBedTest, Load_TheHidersCoverBothHollowsWithWeedAndNothingElse)
{
    std::vector<Varno::AlgaeHider*> const all = hiders();
    ASSERT_EQ(12u, all.size());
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
    // All of it lies in the two hollows the drawing leaves empty.
    for (auto const& c : shown) {
        bool const bed = c.first >= 12 && c.first <= 62 && c.second >= 45 && c.second <= 72;
        bool const second = c.first >= 94 && c.first <= 114 && c.second >= 55 && c.second <= 66;
        EXPECT_TRUE(bed || second) << c.first << ", " << c.second;
    }
    // Both beds are covered whole: no gap lets water past the weed.
    int gaps = 0;
    for (int y = 45; y <= 72; ++y)
        for (int x = 12; x <= 62; ++x)
            gaps += material(*world, x, y) == GC::MATERIAL_ALGAE ? 0 : 1;
    for (int y = 55; y <= 66; ++y)
        for (int x = 94; x <= 114; ++x)
            gaps += material(*world, x, y) == GC::MATERIAL_ALGAE ? 0 : 1;
    EXPECT_EQ(0, gaps);
}

TEST_F(ShippedWeedBedTest, Play_TheBankAndLidCutsWinWithThreeStarsAndTheWeedNeverGrows)
{
    size_t const weed = algaeCells().size();
    cutTheBank();
    cutTheLid();
    int const wonAt = playOut(PLAY_STEPS);
    ASSERT_GE(wonAt, 0) << "loss reason " << rules->getLossReason();
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(3, starsHatched());
    EXPECT_EQ(weed, algaeCells().size()) << "the water touched the weed";
}

TEST_F(ShippedWeedBedTest, Play_AWrongPlanWinsLessOrLoses)
{
    struct Case {
        char const* name;
        bool bank;
        bool lid;
        bool floor;
        bool won;
        int stars;
    };
    // The floor's cut feeds the weed: it eats the water, fewer drops than
    // the goal needs are left and the rules call it lost.
    for (Case const& c : {Case{"the bank alone", true, false, false, true, 2},
                          Case{"the floor", false, false, true, false, 0},
                          Case{"the floor and then the bank", true, false, true, false, 0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadLevel());
        int const before = water();
        if (c.floor) {
            cutTheFloor();
            for (int i = 0; i < 120; ++i)
                step();
        }
        if (c.bank)
            cutTheBank();
        if (c.lid)
            cutTheLid();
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
