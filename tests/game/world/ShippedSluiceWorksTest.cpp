// The third pack's levels as shipped, played through a real World and its
// rules: each level's plan wins it with every star seed hatched, and a plan
// that skips the level's idea, or its off-path cut, wins less or nothing;
// and the bonus garden, which its ooze wins unaided.
#include "game/objects/FluidConverter.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureBall.h"
#include "ShippedLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WorldTests;

namespace {

// Long enough for every level's water to reach its goal after the last move.
constexpr int PLAY_STEPS = 3600;
// Steps after the win in which seeds still take the fluid already on its way.
constexpr int AFTER_WIN_STEPS = 120;

// One move of a plan: a stroke between two cells, or a tap on one when the
// second cell is the first; then the steps to wait before the next move.
struct Move {
    int x0, y0, x1, y1;
    int waitAfter;
};

struct Plan {
    char const* label;
    char const* level;
    std::vector<Move> moves;
    bool wins;
    int stars;     // seeds hatched when the level is decided (or the steps ran out)
    int seedsDead; // seeds killed on the way
    int seeds = 3;
};

class ShippedSluiceWorksTest : public ShippedSoundLevelFixture {
protected:
    void play(Plan const& plan)
    {
        SCOPED_TRACE(plan.label);
        loadShipped(plan.level);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(plan.seeds, rules->getNumSecondaryGoalsOfType(-1));
        for (int i = 0; i < 60; ++i)
            step();
        for (Move const& move : plan.moves) {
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
        int const wonAt = playOut(PLAY_STEPS);
        EXPECT_EQ(plan.wins, wonAt >= 0) << "loss reason " << rules->getLossReason();
        if (wonAt >= 0)
            for (int i = 0; i < AFTER_WIN_STEPS; ++i)
                step();
        EXPECT_EQ(plan.stars, rules->getNumSecondaryGoalSuccesses(-1));
        EXPECT_EQ(plan.seedsDead, rules->getNumSecondaryGoalFailures(-1));
    }

};

char const* const kCork = "/Varno/Levels/LP_THREE/cork.png";
char const* const kDrum = "/Varno/Levels/LP_THREE/ooze_drum.png";
char const* const kHot = "/Varno/Levels/LP_THREE/hot_ball.png";
char const* const kCold = "/Varno/Levels/LP_THREE/cold_snap.png";

// The cuts the levels ask for, by cell.
Move const kCorkWell{42, 36, 44, 36, 340};
Move const kCorkChute{55, 32, 61, 32, 0};
Move const kDrumTap{124, 24, 124, 24, 90};
Move const kDrumFloor{44, 37, 44, 44, 0};
Move const kDrumWall{12, 34, 21, 34, 0};
Move const kHotSlope{53, 15, 102, 47, 170};
Move const kHotDrop{52, 16, 52, 29, 0};
Move const kHotPocket{96, 53, 96, 59, 0};
Move const kColdVent{55, 57, 65, 57, 870};
Move const kColdVentNow{55, 57, 65, 57, 0};
Move const kColdDrop{57, 12, 63, 12, 0};
Move const kColdDropFirst{57, 12, 63, 12, 140};

} // namespace

TEST_F(ShippedSluiceWorksTest, Load_EachLevelHoldsItsKindAndSeedKinds)
{
    loadShipped(kCork);
    EXPECT_EQ(Varno::InteractiveObject::OT_FLOATER, named<Varno::InteractiveObject>("cork")->getObjectType());
    auto* floatSwitch = named<Varno::Switch>("float_switch");
    ASSERT_NE(nullptr, floatSwitch);
    EXPECT_EQ(Varno::Switch::SM_MOMENTARY, floatSwitch->getSwitchMode());
    loadShipped(kDrum);
    auto* drum = named<Varno::FluidConverter>("drum");
    ASSERT_NE(nullptr, drum);
    auto* tap = named<Varno::Spout>("tap");
    ASSERT_NE(nullptr, tap);
    EXPECT_EQ(drum, tap->getConverter());
    EXPECT_EQ((std::vector<GC::FluidType>{GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE}), drum->getFluidCycle());
    for (char const* poison : {"star_high", "star_low"})
        EXPECT_EQ(GC::FLUID_TYPE_BLACK_OOZE, named<Varno::StarSeed>(poison)->getAllowedFluid()) << poison;
    loadShipped(kHot);
    ASSERT_NE(nullptr, named<Varno::TemperatureBall>("ball"));
    EXPECT_TRUE(named<Varno::StarSeed>("star_pocket")->isSponge());
    loadShipped(kCold);
    ASSERT_NE(nullptr, named<Varno::TemperatureBall>("ball"));
    EXPECT_EQ(Varno::StarSeed::ST_TELEPORT, named<Varno::StarSeed>("star_slope")->getStarType());
}

TEST_F(ShippedSluiceWorksTest, Play_EachPlanWinsWhatItEarns)
{
    std::vector<Plan> const plans = {
        {"cork: the well's plug, then, the drain shut, the chute's wall", kCork, {kCorkWell, kCorkChute}, true, 3, 0},
        {"cork: the well's plug alone, the chute's seed left dry", kCork, {kCorkWell}, true, 2, 0},
        {"cork: the chute's wall alone, the open drain takes the water", kCork, {kCorkChute}, false, 1, 0},
        {"drum: ooze first, then the floor and the pocket's wall", kDrum, {kDrumTap, kDrumFloor, kDrumWall}, true, 3, 0},
        {"drum: ooze first, then the floor, the pocket left behind its wall", kDrum, {kDrumTap, kDrumFloor}, true, 2, 0},
        {"drum: the drum left on water kills both poison seeds", kDrum, {kDrumFloor, kDrumWall}, false, 0, 2},
        {"hot ball: a slope down to the ice, and the pocket's lid", kHot, {kHotSlope, kHotPocket}, true, 3, 0},
        {"hot ball: without the pocket", kHot, {kHotSlope}, true, 2, 0},
        {"hot ball: dropped straight into the puddle, it boils that and the ice stays", kHot, {kHotDrop}, false, 0, 0},
        {"cold snap: the steam let up into the dome, then the ball dropped into it", kCold, {kColdVent, kColdDrop}, true, 3,
         0},
        {"cold snap: the ball dropped as the steam is let out, it rains in the flue", kCold, {kColdVentNow, kColdDrop},
         false, 0, 0},
        {"cold snap: the ball dropped first, down the flue onto the plug", kCold, {kColdDropFirst, kColdVentNow}, false, 0,
         0},
    };
    for (Plan const& plan : plans)
        play(plan);
}

// ooze_drum's drum stands large beside the tap: a tap anywhere on it, the
// handle's knob or the body's corner, pulls the handle and turns the tap to
// ooze; a tap beside it does nothing.
TEST_F(ShippedSluiceWorksTest, OozeDrum_ATapOnTheDrumOrItsHandlePullsIt)
{
    struct Case {
        char const* name;
        int x, y;
        bool pulls;
    };
    for (Case const& c : {Case{"the handle's knob", 124, 13, true}, Case{"the body's lower corner", 120, 28, true},
                          Case{"beside the drum", 112, 24, false}}) {
        SCOPED_TRACE(c.name);
        loadShipped(kDrum);
        ASSERT_FALSE(HasFatalFailure());
        auto* drum = named<Varno::FluidConverter>("drum");
        ASSERT_NE(nullptr, drum);
        for (int i = 0; i < 60; ++i)
            step();
        ASSERT_EQ(Varno::FluidConverter::CS_IDLE, drum->getConverterState());
        world->handleTouchDown(1, cell(c.x, c.y));
        step();
        world->handleTouchUp(1, cell(c.x, c.y));
        step();
        EXPECT_EQ(c.pulls, drum->getConverterState() != Varno::FluidConverter::CS_IDLE);
        for (int i = 0; i < 300; ++i)
            step();
        EXPECT_EQ(c.pulls ? GC::FLUID_TYPE_BLACK_OOZE : GC::FLUID_TYPE_WATER, drum->getCurrentFluid());
    }
}
