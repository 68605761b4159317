// first_drops as shipped, cut so that its water runs off, played through a
// real World and its rules: the side-wall cut alone leaves enough on the
// shelf to win by a cut above the intake, so it is not lost; once what is
// left lies still where nothing can move it, fewer drops than the goal still
// needs, the level is lost for want of fluid although more drops live; and
// two fingers cutting its dirt at once earn the efficient cut, one never.
#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "game/objects/Door.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "ShippedLevelFixture.h"
#include "support/SeededContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace WorldTests;
using Varno::GameState;

namespace {

class ShippedFirstDropsTest : public ShippedLevelFixture {
protected:
    void startWithTheSideWallCut()
    {
        loadShipped("/Varno/Levels/LP_ONE/first_drops.png");
        if (HasFatalFailure())
            return;
        door = named<Varno::Door>("PORTAL_DOOR_0");
        ASSERT_NE(nullptr, door);
        for (int i = 0; i < 60; ++i)
            step();
        // Through the basin's right-hand dirt wall at the shelf's level: the
        // water runs down the steps and off the level's right edge.
        stroke(135, 47, 141, 47);
    }

    // Steps while the rules decide nothing; false as soon as they do.
    bool undecidedFor(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            step();
            if (rules->isGameOver() || rules->isGameWon())
                return false;
        }
        return true;
    }

    int liveWater() const { return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(); }

    Varno::Door* door = nullptr;
};

} // namespace

TEST_F(ShippedFirstDropsTest, SideWallCut_TheShelfKeepsEnoughToWinByACutAboveTheIntake)
{
    startWithTheSideWallCut();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(undecidedFor(5000)) << "reason " << rules->getLossReason();
    // Straight down through the shelf onto the intake.
    stroke(90, 48, 90, 58);
    EXPECT_GE(playOut(3600), 0) << "reason " << rules->getLossReason();
}

// After the run-off, a cut through the shelf's far end drops what is left to
// the chamber floor away from the intake's mouth, where it comes to rest.
TEST_F(ShippedFirstDropsTest, Stranded_LostWhenWhatIsLeftLiesStillAndCannotFillTheGoal)
{
    struct Row {
        char const* name;
        int runOff;
    };
    for (Row const& row : {Row{"cut while drops still run down the steps", 1000},
                           Row{"cut once the steps have run dry", 6000}}) {
        SCOPED_TRACE(row.name);
        startWithTheSideWallCut();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(undecidedFor(row.runOff)) << "reason " << rules->getLossReason();
        stroke(133, 49, 133, 58);
        int lostAt = -1;
        for (int i = 0; i < 4000 && lostAt < 0; ++i) {
            step();
            ASSERT_FALSE(rules->isGameWon());
            if (rules->isGameOver())
                lostAt = i;
        }
        ASSERT_GE(lostAt, 0) << liveWater() << " drops live, " << door->getParticlesNeeded() << " needed";
        EXPECT_EQ(GameState::LOSS_NO_FLUID, rules->getLossReason());
        // More drops live than the goal needs: counting them alone would have kept the level going.
        EXPECT_GE(liveWater(), door->getParticlesNeeded());
    }
}

// What turns a fluid to another state or steers a beam carries no drop past
// rock: with one deep in the level's rock the same stranded drops still lose
// it; so does a fan whose wind blows only through rock. A fan whose wind
// sweeps the chamber floor may blow them on to the intake: the rules leave it open.
TEST_F(ShippedFirstDropsTest, Stranded_AnObjectThatCarriesNoFluidPastRockLeavesTheLossStanding)
{
    struct Row {
        char const* name;
        int type;
        int x, y;
        bool lost;
    };
    using IO = Varno::InteractiveObject;
    for (Row const& row : {Row{"a temperature ray", IO::OT_TEMPERATURE_RAY, 20, 100, true},
                           Row{"a mirror", IO::OT_MIRROR, 20, 100, true},
                           Row{"a fan whose wind is in the rock", IO::OT_FAN, 20, 100, true},
                           Row{"a fan whose wind sweeps the chamber floor", IO::OT_FAN, 106, 76, false}}) {
        SCOPED_TRACE(row.name);
        startWithTheSideWallCut();
        ASSERT_FALSE(HasFatalFailure());
        auto* object = new KindObject(row.type, cell(row.x, row.y));
        if (row.type == IO::OT_FAN) {
            // Its wind: 60 cells wide and 10 high (0.8 a cell), centred on it.
            object->setOutlines({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)},
                                 {Vector2(-24, -4), Vector2(-24, 4), Vector2(24, 4), Vector2(24, -4)}});
            object->makeVacuum(1, true);
        }
        world->addObject(object);
        ASSERT_TRUE(undecidedFor(1000)) << "reason " << rules->getLossReason();
        stroke(133, 49, 133, 58);
        int lostAt = -1;
        for (int i = 0; i < 4000 && lostAt < 0; ++i) {
            step();
            ASSERT_FALSE(rules->isGameWon());
            if (rules->isGameOver())
                lostAt = i;
        }
        EXPECT_EQ(row.lost, lostAt >= 0) << liveWater() << " drops live, " << door->getParticlesNeeded() << " needed";
    }
}

TEST_F(ShippedFirstDropsTest, Touches_TwoFingersCuttingDirtAtOnceEarnTheEfficientCutAndOneNever)
{
    struct Row {
        char const* what;
        bool second;
        float percent;
    };
    TestSupport::TempDir dir;
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    int number = 0;
    for (Row const& row : std::vector<Row>{{"one finger", false, 0.0f}, {"two fingers", true, 100.0f}}) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(TestSupport::openSeededSave(dir.file("save" + std::to_string(++number) + ".db"), VARNO_SEED_SQL));
        // The seed leaves the trophy out, since the television's one pointer can never earn it.
        ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, FacebookDescription, Image) "
            "VALUES ('ACH_EFFICIENT_CUT', '', '', '', '')"));
        achievements->loadAchievements("Achievements");
        ASSERT_EQ(1u, achievements->mAchievementMap.count("ACH_EFFICIENT_CUT"));
        loadShipped("/Varno/Levels/LP_ONE/first_drops.png");
        ASSERT_FALSE(HasFatalFailure());
        // The basin's right-hand dirt wall, and the shelf under the water.
        world->handleTouchDown(1, cell(137, 47));
        world->handleTouchMoved(1, cell(138, 47), cell(137, 47));
        if (row.second)
            world->handleTouchDown(2, cell(90, 50));
        step();
        world->handleTouchUp(1, cell(138, 47));
        if (row.second)
            world->handleTouchUp(2, cell(90, 50));
        step();
        EXPECT_GE(world->getStats().cutCount, 1);
        EXPECT_FLOAT_EQ(row.percent, achievements->mAchievementMap.at("ACH_EFFICIENT_CUT")->percentComplete);
        world.reset();
        Tavrin::DatabaseManager::closeDatabase();
    }
}
