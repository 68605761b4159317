// Shipped levels ruined the way a player is likely to ruin them, played
// through a real World and its rules on the built content: once the fluid has
// come to rest, the level is lost within a bound of game time; and a level
// whose water still waits behind dirt a player can dig is not lost.
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace WorldTests;
using Varno::GameState;

namespace {

// Steps for the fluid to run out and settle after the last move.
constexpr int SETTLE_STEPS = 9000;
// Game time from the moment the fluid comes to rest to the loss.
constexpr int LOSS_BOUND_STEPS = 15 * 60;
// Fluid is at rest once no drop has moved a cell over this many steps.
constexpr int REST_LOOK_STEPS = 30;

// A stroke between two cells, or a tap when both are the same; then the steps
// to wait before the next move.
struct Move {
    int x0, y0, x1, y1;
    int waitAfter;
};

struct Ruin {
    // The row's name in the test's, and what the player did.
    char const* name;
    char const* label;
    char const* level;
    std::vector<Move> moves;
    int reason = GameState::LOSS_NO_FLUID;
};

class ShippedLossTest : public ShippedSoundLevelFixture {
protected:
    void makeMoves(std::vector<Move> const& moves)
    {
        for (int i = 0; i < 60; ++i)
            step();
        for (Move const& move : moves) {
            if (move.x0 == move.x1 && move.y0 == move.y1) {
                world->handleTouchDown(1, cell(move.x0, move.y0));
                step();
                world->handleTouchUp(1, cell(move.x0, move.y0));
                step();
            } else {
                stroke(move.x0, move.y0, move.x1, move.y1);
            }
            for (int i = 0; i < move.waitAfter; ++i)
                step();
        }
    }

    // Whether any live drop moved more than a cell since the last look.
    bool fluidMoved()
    {
        Vector2 const size = world->getGrid()->getAbsCellSize();
        float const reach = std::max(size.x, size.y);
        bool moved = false;
        for (int T = 0; T < 3; ++T) {
            Tavrin::FluidParticleSet const* set = world->getFluids()->getParticlesForFluid(T);
            std::vector<Vector2>& last = mLast[T];
            last.resize(size_t(set->getHighestIndex() + 1), Vector2(1e9f, 1e9f));
            for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
                Tavrin::FluidParticle const* p = set->getParticle(i);
                if (p == nullptr || !p->alive) {
                    last[size_t(i)] = Vector2(1e9f, 1e9f);
                    continue;
                }
                moved = moved || (p->pos - last[size_t(i)]).length() > reach;
                last[size_t(i)] = p->pos;
            }
        }
        return moved;
    }

    void waitUntouched(char const* level);

    std::vector<Vector2> mLast[3];
};

// first_drops: the basin's side wall cut half way down lets the water above
// the cut run off the level and leaves a film on the shelf and in the deep
// end beside the wall; cutting the shelf away from the intake then drops the
// shelf's film to the chamber floor, or part of it past the intake, and the
// door fills only partly. Cut at its foot, the wall lets all the water go.
Move const kWallMiddle{135, 47, 141, 47, 4000};

std::vector<Ruin> const kRuins = {
    // The cork still lies dry at the well's foot, so its switch never slides
    // the lid over the drain's pit: the drain takes the chute's water.
    {"Cork_ChuteWhileTheDrainIsOpen", "cork: the reservoir's right wall cut into the chute before the well's plug",
     "/Varno/Levels/LP_THREE/cork.png", {{55, 32, 61, 32, 0}}},
    {"FirstDrops_WallMiddle_ShelfBesideTheIntake", "first_drops: the wall's middle, the shelf beside the intake",
     "/Varno/Levels/LP_ONE/first_drops.png", {kWallMiddle, {95, 48, 95, 58, 0}}},
    {"FirstDrops_WallMiddle_ShelfLeftEnd", "first_drops: the wall's middle, the shelf's left end",
     "/Varno/Levels/LP_ONE/first_drops.png", {kWallMiddle, {80, 48, 80, 58, 0}}},
    {"FirstDrops_WallMiddle_ShelfFarEnd", "first_drops: the wall's middle, the shelf's far end",
     "/Varno/Levels/LP_ONE/first_drops.png", {kWallMiddle, {132, 48, 132, 58, 0}}},
    {"FirstDrops_WallFoot", "first_drops: the wall's foot by the deep end, before the shelf",
     "/Varno/Levels/LP_ONE/first_drops.png", {{135, 52, 141, 52, 0}}},
    {"Floodgate_ReservoirFloorFarEnd", "floodgate: the reservoir's floor cut at its far end, off the gate's channel",
     "/Varno/Levels/LP_TWO/floodgate.png", {{76, 29, 76, 36, 0}}},
    // The ball's heat goes on the puddle's water, which boils off up the cut
    // and out of the level; the reservoir stays ice with nothing left to thaw it.
    {"HotBall_StraightDownIntoThePuddle", "hot_ball: the dirt cut straight down from the ball, into the puddle under it",
     "/Varno/Levels/LP_THREE/hot_ball.png", {{52, 16, 52, 29, 0}}},
    // Dropped before the steam is let up, the ball falls through the empty
    // dome and down the flue onto the plug, and rains the steam down into
    // its own pit once the plug is cut.
    {"ColdSnap_TheBallBeforeTheSteam", "cold_snap: the ball's niche cut first, then the steam's plug",
     "/Varno/Levels/LP_THREE/cold_snap.png", {{57, 12, 63, 12, 140}, {55, 57, 65, 57, 0}}},
    // Dropped first and left there, the ball rests on the steam's plug at the
    // flue's foot, below the dome: what it rains from there can only fall back
    // into the pit, so the level is lost without the plug being cut.
    {"ColdSnap_TheBallDroppedFirstRestsOnThePlug", "cold_snap: the ball's niche cut first, and nothing else",
     "/Varno/Levels/LP_THREE/cold_snap.png", {{57, 12, 63, 12, 0}}},
    {"WeedBed_FloorIntoTheAlgae", "weed_bed: the reservoir's floor cut down into the weed under it",
     "/Varno/Levels/LP_THREE/weed_bed.png", {{38, 31, 38, 39, 0}}},
    {"WeedBed_StraightAcrossTheWeed", "weed_bed: one cut straight from the reservoir to the shaft, through the weed",
     "/Varno/Levels/LP_THREE/weed_bed.png", {{45, 27, 157, 50, 0}}},
    {"OozeDrum_FloorWhileTheDrumGivesWater",
     "ooze_drum: the floor cut while the drum still gives water, which kills the ooze machine",
     "/Varno/Levels/LP_THREE/ooze_drum.png", {{40, 38, 40, 43, 0}}, GameState::LOSS_GENERATOR_KILLED},
    // Two presses while the pump runs: the icicle's water and then the
    // waterfall's are blown across the shaft into the drain.
    {"PumpRoom_BothThawsWhileThePumpRuns", "pump_room: the ray pressed twice while the pump runs",
     "/Varno/Levels/LP_THREE/pump_room.png", {{44, 19, 44, 19, 140}, {44, 19, 44, 19, 0}}},
    // The reservoir's floor cut over the trap bomb: its crater drops the water
    // into the pit sealed in rock under it, out of the chain's reach.
    {"BlastChain_TheFloorOverThePitsBomb", "blast_chain: the reservoir's floor cut over the bomb above the pit",
     "/Varno/Levels/LP_TWO/blast_chain.png", {{62, 29, 62, 35, 0}}},
    // Both plugs cut: the second beam meets the thawed water and boils it.
    {"MirrorThaw_BothPlugs", "mirror_thaw: both rays' plugs cut, the mirrors' one first",
     "/Varno/Levels/LP_TWO/mirror_thaw.png", {{25, 90, 35, 90, 30}, {99, 65, 109, 65, 0}}},
    // The plug alone: the one cold shot turns the puff behind the pane to a
    // little water, and the dome keeps its steam.
    {"FrostBeam_ThePlugAlone", "frost_beam: the plug cut, and not the dirt between the puff and the dome",
     "/Varno/Levels/LP_THREE/frost_beam.png", {{30, 24, 40, 24, 0}}},
    {"Sieve_PoolSideWall",
     "sieve: the pool's side wall, so its ooze runs down the shaft with the water and kills the machine",
     "/Varno/Levels/LP_THREE/sieve.png", {{132, 26, 138, 26, 0}}, GameState::LOSS_GENERATOR_KILLED},
    // Left of the slide the water falls past it into the pit: the drain takes
    // what comes near it, the rest lies on the pit's rock floor, and the
    // slide's walls lead nothing out of it.
    {"ValvePuzzle_LeftOfTheSlide", "valve_puzzle: the pool's floor cut left of the slide, into the drain's pit",
     "/Varno/Levels/LP_TWO/valve_puzzle.png", {{41, 21, 41, 28, 0}}},
    // The steam let up into the cave sealed in rock, where nothing cools it.
    {"Condenser_TheCaveMouthInsteadOfThePlug", "condenser: the cave's mouth cut instead of the flue's plug",
     "/Varno/Levels/LP_TWO/condenser.png", {{39, 61, 39, 55, 0}}, GameState::LOSS_STEAM_STRANDED},
    // The plug alone: the full balloon comes off its spout and rests under the
    // cap, and a tap meant to push it on up pops it.
    {"FloatUp_TheBalloonTappedUnderTheCap", "float_up: the plug cut, not the cap, and the balloon tapped under it",
     "/Varno/Levels/LP_TWO/float_up.png", {{42, 44, 42, 63, 1500}, {104, 66, 104, 66, 0}},
     GameState::LOSS_BALLOON_POPPED},
};

// A failing row says what the player did.
void PrintTo(Ruin const& ruin, std::ostream* os) { *os << ruin.label; }

class ShippedLossRuinTest : public ShippedLossTest, public ::testing::WithParamInterface<Ruin> {};

} // namespace

TEST_P(ShippedLossRuinTest, LostSoonAfterTheFluidComesToRest)
{
    Ruin const& ruin = GetParam();
    SCOPED_TRACE(ruin.label);
    loadShipped(ruin.level);
    ASSERT_FALSE(HasFatalFailure());
    makeMoves(ruin.moves);
    int restAt = 0;
    int lostAt = -1;
    for (int i = 0; i < SETTLE_STEPS && lostAt < 0; ++i) {
        step();
        ASSERT_FALSE(rules->isGameWon());
        if (i % REST_LOOK_STEPS == 0 && fluidMoved())
            restAt = i;
        if (rules->isGameOver())
            lostAt = i;
    }
    ASSERT_GE(lostAt, 0) << "still undecided, at rest since step " << restAt;
    EXPECT_EQ(ruin.reason, rules->getLossReason());
    EXPECT_LE(lostAt - restAt, LOSS_BOUND_STEPS);
}

INSTANTIATE_TEST_SUITE_P(Ruined, ShippedLossRuinTest, ::testing::ValuesIn(kRuins),
                         [](::testing::TestParamInfo<Ruin> const& info) { return std::string(info.param.name); });

// Waits untouched for as long as a ruin is given to run out; never lost.
void ShippedLossTest::waitUntouched(char const* level)
{
    loadShipped(level);
    ASSERT_FALSE(HasFatalFailure());
    makeMoves({});
    for (int i = 0; i < SETTLE_STEPS && !rules->isGameWon(); ++i) {
        step();
        ASSERT_FALSE(rules->isGameOver()) << "lost at step " << i << ", reason " << rules->getLossReason();
    }
}

// Every other shipped level left untouched (cork and two_spouts have theirs
// below): whatever waits behind dirt a player can dig keeps it open, so it is
// neither lost nor won however long it waits.
class ShippedUntouchedTest : public ShippedLossTest, public ::testing::WithParamInterface<char const*> {};

TEST_P(ShippedUntouchedTest, NeitherLostNorWon)
{
    waitUntouched(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(rules->isGameWon());
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, ShippedUntouchedTest,
    ::testing::Values("/Varno/Levels/LP_ONE/first_drops.png", "/Varno/Levels/LP_ONE/down_the_chute.png",
                      "/Varno/Levels/LP_TWO/steam_rising.png",
                      "/Varno/Levels/LP_TWO/floodgate.png", "/Varno/Levels/LP_TWO/valve_puzzle.png",
                      "/Varno/Levels/LP_TWO/float_up.png", "/Varno/Levels/LP_TWO/mirror_thaw.png",
                      "/Varno/Levels/LP_TWO/condenser.png", "/Varno/Levels/LP_TWO/blast_chain.png",
                      "/Varno/Levels/LP_BONUS/ooze_garden.png",
                      "/Varno/Levels/LP_THREE/ooze_drum.png", "/Varno/Levels/LP_THREE/hot_ball.png",
                      "/Varno/Levels/LP_THREE/cold_snap.png", "/Varno/Levels/LP_THREE/weed_bed.png",
                      "/Varno/Levels/LP_THREE/frost_beam.png", "/Varno/Levels/LP_THREE/sieve.png",
                      "/Varno/Levels/LP_THREE/pump_room.png", "/Varno/Levels/s1_water_level.png"),
    [](::testing::TestParamInfo<char const*> const& info) {
        std::string name = info.param;
        name = name.substr(name.rfind('/') + 1);
        name = name.substr(0, name.find('.'));
        std::string out;
        bool up = true;
        for (char c : name) {
            if (c == '_') {
                up = true;
                continue;
            }
            out += up ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            up = false;
        }
        return out;
    });

// cork untouched: its reservoir lies behind the well's plug and the chute's
// wall, dirt a player can still dig, so however long it waits it is not lost.
TEST_F(ShippedLossTest, WaterPooledBehindDiggableDirt_NotLost) { waitUntouched("/Varno/Levels/LP_THREE/cork.png"); }

// two_spouts untouched: the spouts' water spills over the lips and thins to a
// film on the rock and on each spout's dirt. Dug out from under it, the film
// on the dirt falls onto the funnel's stepped sides, which run it down to
// the neck: the level is not lost, and still won.
TEST_F(ShippedLossTest, FilmOnDirtOverTheFunnel_NotLostAndStillWon)
{
    waitUntouched("/Varno/Levels/LP_ONE/two_spouts.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(rules->isGameWon());
    for (int y = 25; y <= 49; y += 4) {
        stroke(40, y, 73, y);
        stroke(130, y, 163, y);
    }
    stroke(106, 71, 106, 80);
    EXPECT_GE(playOut(SETTLE_STEPS), 0) << "loss reason " << rules->getLossReason();
}
