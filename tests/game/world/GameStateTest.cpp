// The level rules: winning when every goal is on, the loss reasons,
// the star counts, and the requirement texts that add their own conditions.
#include "WorldTestSupport.h"

#include "game/objects/Switch.h"
#include "game/world/GameState.h"

#include <functional>
#include <utility>

using namespace WorldTests;
using Varno::GameState;
using Varno::InteractiveObject;
using Varno::World;

namespace {

// The water machine "gen", up out of the way, that the forwarding intakes feed.
std::string const kWaterMachine = "<Object name='gen'><GridLocation value='36,4'/><Properties>"
                                  "<Property name='Type' value='Generator'/><Property name='AllowedFluids' value='water'/>"
                                  "</Properties></Object>";

// One world step in seconds, so 300 steps are 5 seconds of play.
constexpr float STEP = 1.0f / 60.0f;

} // namespace

// Gives each test an empty level of air and its rules. A test adds objects and particles, hands
// the goals to the rules with init, and then steps the World, whose update also runs the rules.
class GameStateTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        writeLevel("air", filled(40, 30, '.'));
        freshLevel();
    }
    // A new World on the empty level, with its own rules.
    void freshLevel()
    {
        // The new World is loaded before the assignment destroys the old one. The rules belong to
        // the World, so their pointer has to be fetched again each time.
        world = load("air");
        rules = world->getGameState();
    }
    // Over and won, as the rules have them now: compare with OPEN, WON or LOST.
    std::pair<bool, bool> outcome() const { return {rules->isGameOver(), rules->isGameWon()}; }
    // The order is over, then won. Both can be true at once, as when a killed generator meets a
    // filled goal, and that pair equals none of these three.
    static constexpr std::pair<bool, bool> OPEN{false, false};
    static constexpr std::pair<bool, bool> WON{false, true};
    static constexpr std::pair<bool, bool> LOST{true, false};

public:
    // This and the next two helpers are public because the tables' lambdas call them through a
    // GameStateTest reference, and a test class derived from it may not reach protected members
    // that way.
    KindObject* add(int type, Vector2 const& at, std::string const& name = std::string())
    {
        auto* object = new KindObject(type, at, name);
        world->addObject(object);
        return object;
    }
    // A goal taking water, far from the particles a test adds.
    KindObject* waterGoal(int need)
    {
        KindObject* goal = add(InteractiveObject::OT_PORTAL, Vector2(10.0f, 0.0f), "goal");
        goal->accepts = {GC::FLUID_TYPE_WATER};
        // How many particles the goal wants. The rules weigh live particles against this number
        // only in tests that also set tellsNeed.
        goal->need = need;
        return goal;
    }
    int particle(int fluidType, Vector2 const& at, float temperature = 0.0f)
    {
        // The index returned is what a test needs to remove this particle later.
        return world->getFluids()->addParticle(fluidType, 1.0f, at, temperature);
    }
protected:
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world->update(STEP);
    }

    std::unique_ptr<World> world;
    GameState* rules = nullptr;
};

TEST_F(GameStateTest, Win_TheUpdateThatTurnsEveryGoalOnWinsAndDoesNotAlsoLose)
{
    KindObject* first = waterGoal(1);
    KindObject* second = add(InteractiveObject::OT_PORTAL, Vector2(-10.0f, 0.0f), "second");
    second->accepts = {GC::FLUID_TYPE_WATER};
    rules->init({first, second}, {});
    // Placed right on the first goal, so that one is filled early and must not win the level
    // alone.
    particle(GC::FLUID_TYPE_WATER, Vector2(10.0f, 0.0f));
    // The last drop falls into the second goal some steps later.
    particle(GC::FLUID_TYPE_WATER, Vector2(-10.0f, 3.0f));
    // Gives the drop up to 5 seconds to fall 3 units. The check before each step shows that the
    // level is not won while the second goal is off.
    for (int i = 0; i < 300 && !second->isOn(); ++i) {
        ASSERT_FALSE(rules->isGameWon());
        steps(1);
    }
    // Every water particle went into a goal: none is left to arrive.
    ASSERT_TRUE(first->isOn() && second->isOn());
    // No water left would count as a loss for lack of fluid with a goal still off; here the goals
    // turned on in the same update, and that has to come first.
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
    EXPECT_EQ(WON, outcome());
    EXPECT_EQ(GameState::LOSS_NONE, rules->getLossReason());
    steps(10);
    EXPECT_FALSE(rules->isGameOver());
}

TEST_F(GameStateTest, Win_AKilledGeneratorStillLosesTheUpdateThatFillsTheGoals)
{
    KindObject* goal = waterGoal(1);
    KindObject* generator = add(InteractiveObject::OT_GENERATOR, Vector2(-10.0f, 0.0f));
    // Broken before the first update, so the win and the loss fall into the same one. Neither
    // cancels the other: both flags end up true.
    generator->broken = true;
    rules->init({goal}, {});
    particle(GC::FLUID_TYPE_WATER, Vector2(10.0f, 0.0f));
    steps(1);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(GameState::LOSS_GENERATOR_KILLED, rules->getLossReason());
}

TEST_F(GameStateTest, NoFluid_LostWithReasonOneUnlessSomethingCanStillGiveTheFluid)
{
    struct Row {
        char const* name;
        std::function<void(GameStateTest&)> setup;
        bool lost;
    };
    using IO = InteractiveObject;
    // Each row adds one possible source of water, or none. Cold ooze makes steam count, since it
    // can condense it to water; steam alone or with neutral ooze does not help a goal that takes
    // water.
    std::vector<Row> const rows = {
        {"nothing", [](GameStateTest&) {}, true},
        {"a water particle", [](GameStateTest& t) { t.particle(GC::FLUID_TYPE_WATER, Vector2(-10, 5)); }, false},
        {"a spout with water queued", [](GameStateTest& t) { t.add(IO::OT_SPOUT, Vector2(-10, 0))->queued = 1; },
         false},
        {"a blocked spout with water queued",
         [](GameStateTest& t) {
             KindObject* spout = t.add(IO::OT_SPOUT, Vector2(-10, 0));
             spout->queued = GC::FLUID_TYPE_WATER;
             // The same queued water as in the row before, but it cannot get out of a blocked
             // mouth and so does not save the level.
             spout->mouthBlocked = true;
         },
         true},
        {"a balloon holding water",
         [](GameStateTest& t) { t.add(IO::OT_WATER_BALLOON, Vector2(-10, 0))->contents = {GC::FLUID_TYPE_WATER}; },
         false},
        {"a generator with water next",
         [](GameStateTest& t) { t.add(IO::OT_GENERATOR, Vector2(-10, 0))->next = GC::FLUID_TYPE_WATER; }, false},
        {"steam and cold ooze",
         [](GameStateTest& t) {
             t.particle(GC::FLUID_TYPE_STEAM, Vector2(-10, 5));
             t.particle(GC::FLUID_TYPE_BLACK_OOZE, Vector2(-12, -8), -GC::TEMP_THRESHOLD);
         },
         false},
        {"steam and no cooling", [](GameStateTest& t) { t.particle(GC::FLUID_TYPE_STEAM, Vector2(-10, 5)); }, true},
        {"neutral ooze only",
         [](GameStateTest& t) { t.particle(GC::FLUID_TYPE_BLACK_OOZE, Vector2(-10, 5)); }, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        // The need is 100, yet a single water particle keeps the level open: tellsNeed is left
        // off, so the rules ask whether water can still come and not how much.
        KindObject* goal = waterGoal(100);
        // The row's objects and particles are in place before the rules start, so the single step
        // below already judges them.
        row.setup(*this);
        rules->init({goal}, {});
        steps(1);
        EXPECT_EQ(row.lost, rules->isGameOver());
        EXPECT_EQ(row.lost ? GameState::LOSS_NO_FLUID : GameState::LOSS_NONE, rules->getLossReason());
        EXPECT_FALSE(rules->isGameWon());
    }
}

// Live particles the only way left to the goals, and fewer of them than the
// goals still lack: the level cannot be won and is lost at once.
TEST_F(GameStateTest, TooFew_LostWhenOnlyLiveParticlesRemainAndTheyCannotFillTheGoals)
{
    struct Row {
        char const* name;
        int water;
        int steam;
        std::function<void(GameStateTest&, KindObject& goal)> setup;
        bool lost;
    };
    using IO = InteractiveObject;
    auto nothing = [](GameStateTest&, KindObject&) {};
    // The goal needs 5. With 2 arrived it lacks 3, so 4 drops are enough; where it takes steam
    // too, 4 drops and 1 steam make 5. A spout with water queued, or one that passes particles on,
    // may still bring more, so the count holds back.
    std::vector<Row> const rows = {
        {"as many as the goal needs", 5, 0, nothing, false},
        {"one fewer", 4, 0, nothing, true},
        {"one fewer, the goal part filled", 4, 0, [](GameStateTest&, KindObject& goal) { goal.arrived = 2; }, false},
        {"one fewer, steam the goal takes too", 4, 1,
         [](GameStateTest&, KindObject& goal) { goal.accepts = {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER}; }, false},
        {"one fewer, steam the goal does not take", 4, 1, nothing, true},
        {"one fewer, a spout with water queued", 4, 0,
         [](GameStateTest& t, KindObject&) { t.add(IO::OT_SPOUT, Vector2(-10, -8))->queued = GC::FLUID_TYPE_WATER; },
         false},
        {"one fewer, a spout that passes particles on", 4, 0,
         [](GameStateTest& t, KindObject&) { t.add(IO::OT_SPOUT, Vector2(-10, -8))->passesOn = true; }, false},
        {"two goals of three each, five drops", 5, 0,
         [](GameStateTest& t, KindObject& goal) {
             // Either goal alone could be filled from five drops, but together they lack 3 + 3 =
             // 6, so the needs have to be summed.
             goal.need = 3;
             KindObject* second = t.add(IO::OT_PORTAL, Vector2(-10, -8), "second");
             second->accepts = {GC::FLUID_TYPE_WATER};
             second->need = 3;
             second->tellsNeed = true;
         },
         true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        KindObject* goal = waterGoal(5);
        goal->tellsNeed = true;
        row.setup(*this, *goal);
        // Drops start at x = -14 and stand 2 apart, so the fifth is at -6, still well away from
        // the goal at 10. None can arrive during the one step and change the count.
        for (int i = 0; i < row.water; ++i)
            particle(GC::FLUID_TYPE_WATER, Vector2(-14.0f + 2.0f * float(i), 5.0f));
        for (int i = 0; i < row.steam; ++i)
            particle(GC::FLUID_TYPE_STEAM, Vector2(-14.0f + 2.0f * float(i), 0.0f));
        // The goals are collected from the World, because a row's setup may have added a second
        // portal.
        std::vector<InteractiveObject*> goals;
        for (InteractiveObject* object : world->getObjects()) {
            if (object->getObjectType() == IO::OT_PORTAL)
                goals.push_back(object);
        }
        rules->init(goals, {});
        steps(1);
        EXPECT_EQ(row.lost, rules->isGameOver());
        EXPECT_EQ(row.lost ? GameState::LOSS_NO_FLUID : GameState::LOSS_NONE, rules->getLossReason());
    }
}

// Ice thaws into water only by heat: with a heating element in the level (a
// coal seam) the frozen water may still come, so the count holds back; with
// none it never will, and one drop for a goal of five is a loss.
TEST_F(GameStateTest, TooFew_FrozenWaterHoldsTheCountBackOnlyWhereHeatCanThawIt)
{
    struct Row {
        char const* name;
        bool coal;
        bool lost;
    };
    for (Row const& row : {Row{"no heat in the level", false, true}, Row{"a coal seam", true, false}}) {
        SCOPED_TRACE(row.name);
        // Each replacement is as long as what it replaces, so the rows keep their width of 40
        // cells. The ice and the coal lie well apart.
        std::vector<std::string> rows = filled(40, 30, '.');
        for (int y = 24; y <= 27; ++y)
            rows[size_t(y)].replace(10, 6, "iiiiii");
        if (row.coal) {
            for (int y = 10; y <= 12; ++y)
                rows[size_t(y)].replace(30, 4, "cccc");
        }
        std::string const name = row.coal ? "icy_coal" : "icy";
        writeLevel(name, rows);
        world = load(name);
        rules = world->getGameState();
        // Without this the row with no heat would prove nothing: one drop for a need of five loses
        // even where no ice was loaded. The next assertion does the same for the coal.
        ASSERT_FALSE(world->getFrozenParticleCells().empty());
        ASSERT_EQ(row.coal, world->heatingElementCount() > 0);
        KindObject* goal = waterGoal(5);
        goal->tellsNeed = true;
        particle(GC::FLUID_TYPE_WATER, Vector2(-10.0f, 5.0f));
        rules->init({goal}, {});
        steps(1);
        EXPECT_EQ(row.lost, rules->isGameOver());
    }
}

// Three pockets sealed in rock: in the first an intake, whose spout pours
// into the second over the goal's intake, or into the third with none, or
// back into the first. A drop counts at every intake feeding the goal that
// it can pass: once by a lift, twice where the first intake feeds the goal
// too and hands on to the second, without end where it comes back round.
TEST_F(GameStateTest, TooFew_DropsHandedOnByAnIntakeCountWhereTheSpoutPoursThem)
{
    struct Row {
        char const* name;
        bool firstFeeds;
        char const* mouth;
        int drops;
        int need;
        bool lost;
    };
    char const* const SECOND = "20,19";
    char const* const SEALED = "32,19";
    char const* const FIRST = "9,19";
    // A drop's worth is the number of feeding intakes it can pass. Where the first feeds and hands
    // on to the second, 3 drops count as 6 and cover a need of 5, but 2 count as 4 and do not.
    // Handed on into the sealed pocket each counts once, or not at all if the first does not feed.
    // Poured back into its own pocket, a single drop is enough.
    std::vector<Row> const rows = {
        {"a lift to the goal's intake", false, SECOND, 5, 5, false},
        {"a lift to the goal's intake, one drop short", false, SECOND, 4, 5, true},
        {"a lift into the sealed pocket", false, SEALED, 5, 5, true},
        {"a feeding intake handing on to the goal's", true, SECOND, 3, 5, false},
        {"a feeding intake handing on to the goal's, two drops", true, SECOND, 2, 5, true},
        {"a feeding intake handing on into the sealed pocket", true, SEALED, 3, 5, true},
        {"a feeding intake pouring back into its own pocket", true, FIRST, 1, 5, false},
    };
    writeSpoutOutline();
    // Solid rock, with three hollows cut into rows 18 to 25 at columns 4 to 11, 16 to 23 and 28 to
    // 35. No two touch, so water can change pockets only through a spout.
    std::vector<std::string> image = filled(40, 30, 'r');
    for (int y = 18; y <= 25; ++y) {
        for (int x : {4, 16, 28})
            image[size_t(y)].replace(size_t(x), 8, "........");
    }
    // Numbers the levels, so that each row loads a file of its own and not one written for an
    // earlier row.
    int level = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const generator = propertyLine("ConnectedGenerator0", "gen");
        // The first intake always hands on to the spout "out", and feeds the machine only if the
        // row says so. The second always feeds it. The row's mouth cell decides which pocket "out"
        // pours into.
        std::string const xml =
            "<Objects>" +
            spoutLine("first", "5,24",
                      propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedSpout0", "out") +
                          (row.firstFeeds ? generator : std::string())) +
            spoutLine("out", row.mouth,
                      propertyLine("ExpulsionAngle", "-90") + propertyLine("OffsetToMouth", "0 -1.5")) +
            spoutLine("second", "20,24", propertyLine("SpoutType", "forwarder") + generator) +
            kWaterMachine + "</Objects>";
        std::string const name = "pockets" + std::to_string(level++);
        writeLevel(name, image, xml);
        world = load(name);
        rules = world->getGameState();
        KindObject* goal = waterGoal(row.need);
        // Turns on the count of drops against need, which this table is about.
        goal->tellsNeed = true;
        Varno::Grid const* grid = world->getGrid();
        // On the first pocket's floor, away from its intake.
        for (int i = 0; i < row.drops; ++i)
            particle(GC::FLUID_TYPE_WATER, grid->getCellPos(Varno::GridCell{9 + i % 3, 25 - i / 3}));
        rules->init({goal}, {});
        steps(1);
        EXPECT_EQ(row.lost, rules->isGameOver());
    }
}

// Three pockets in rock: the steam's, an icicle's straight above it, and the
// goal's intake's off to the right. The goal's water can come only of the
// steam, by the icicle: what lies between the two pockets decides whether the
// steam still counts, and a loss for steam that never can is named for it.
TEST_F(GameStateTest, TooFew_SteamCountsOnlyWhileItCanStillRiseToACondenser)
{
    struct Row {
        char const* name;
        char between;
        int water;
        bool lost;
    };
    // The goal needs 5 and there are 8 steam, so steam that can reach the icicle is enough by
    // itself. Dirt counts as a way up, as it can be dug. Behind rock the steam counts for nothing,
    // and the level stays open only if 5 drops already lie by the intake.
    std::vector<Row> const rows = {
        {"open air up to the icicle", '.', 0, false},
        {"dirt a finger may dig up to the icicle", 'd', 0, false},
        {"rock all round the steam", 'r', 0, true},
        {"rock all round the steam, the goal's water beside its intake", 'r', 5, false},
    };
    writeSpoutOutline();
    // A square of 3 by 3 units, as the outline the icicle object names.
    content.write("Varno/Objects/icicle.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos='-1.5 -1.5'/><Point pos='-1.5 1.5'/>"
                  "<Point pos='1.5 1.5'/><Point pos='1.5 -1.5'/></Shape></Shapes></InteractiveObject>");
    std::string const xml =
        "<Objects><Object name='icicle'><GridLocation value='8,7'/><Properties>" + propertyLine("Type", "icyhot") +
        propertyLine("Filename", "/Varno/Objects/icicle.hs") + propertyLine("TemperatureType", "cold") +
        propertyLine("ObjectType", "icicle") + "</Properties></Object>" +
        spoutLine("intake", "32,24", propertyLine("SpoutType", "forwarder") + propertyLine("ConnectedGenerator0", "gen")) +
        kWaterMachine + "</Objects>";
    int level = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> image = filled(40, 30, 'r');
        // The steam's pocket takes columns 4 to 11 and the goal's 26 to 35, both in rows 18 to 25.
        // The loops after this cut the icicle's pocket in rows 4 to 11 and fill the four columns
        // between it and the steam with the row's material.
        for (int y = 18; y <= 25; ++y) {
            image[size_t(y)].replace(4, 8, "........");
            image[size_t(y)].replace(26, 10, "..........");
        }
        for (int y = 4; y <= 11; ++y)
            image[size_t(y)].replace(4, 8, "........");
        for (int y = 12; y <= 17; ++y)
            image[size_t(y)].replace(6, 4, std::string(4, row.between));
        std::string const name = "condense" + std::to_string(level++);
        writeLevel(name, image, xml);
        world = load(name);
        rules = world->getGameState();
        // Makes sure that the icicle was loaded as a condenser; without one the rock row would
        // lose for another reason than the rock.
        ASSERT_EQ(1u, world->getObjectLists().icyHots().size());
        KindObject* goal = waterGoal(5);
        goal->tellsNeed = true;
        Varno::Grid const* grid = world->getGrid();
        // Six fill row 24 from column 5 to 10 and the last two go into row 23, all inside the
        // steam's pocket.
        for (int i = 0; i < 8; ++i)
            particle(GC::FLUID_TYPE_STEAM, grid->getCellPos(Varno::GridCell{5 + i % 6, 24 - i / 6}));
        // On the goal pocket's floor, away from the intake's pull.
        for (int i = 0; i < row.water; ++i)
            particle(GC::FLUID_TYPE_WATER, grid->getCellPos(Varno::GridCell{27 + i % 3, 25 - i / 3}));
        rules->init({goal}, {});
        steps(1);
        EXPECT_EQ(row.lost, rules->isGameOver());
        // A condenser is in the level here but out of the steam's reach, which has its own loss
        // reason. With no cooling at all, the earlier table expects the plain loss for lack of
        // fluid.
        EXPECT_EQ(row.lost ? GameState::LOSS_STEAM_STRANDED : GameState::LOSS_NONE, rules->getLossReason());
    }
}

// A film of drops at rest on a dirt band, in a pocket far to the left of the
// goal's intake in the right corner of the hollow below. Dug under, the film falls onto what lies
// beneath: a staircase of rock runs it down into the intake, a flat floor
// keeps it where it lands.
TEST_F(GameStateTest, TooFew_AFilmOnDirtCountsWhereItsFallRunsDownASlopeToAnIntake)
{
    struct Row {
        char const* name;
        bool slope;
        bool lost;
    };
    writeSpoutOutline();
    int level = 0;
    std::vector<Row> const rows = {{"a staircase under the band", true, false}, {"a flat floor under the band", false, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> image = filled(40, 30, 'r');
        // From the top: the film's pocket in rows 2 to 9, a band of dirt three rows thick in rows
        // 10 to 12, and the hollow with the intake from row 13 down to 27.
        for (int y = 2; y <= 9; ++y)
            image[size_t(y)].replace(2, 12, std::string(12, '.'));
        for (int y = 10; y <= 12; ++y)
            image[size_t(y)].replace(2, 36, std::string(36, 'd'));
        // Steps two cells wide, one down: the rock slopes from the band's left end to the corner.
        for (int y = 13; y <= 27; ++y) {
            // With a slope the open part starts at column 2 in row 13 and at column 30 in row 27,
            // just left of the intake at column 35. Without one each row is open from column 2,
            // which leaves a level floor. Both end at column 37.
            int const left = row.slope ? 2 + 2 * (y - 13) : 2;
            image[size_t(y)].replace(size_t(left), size_t(38 - left), std::string(size_t(38 - left), '.'));
        }
        std::string const xml = "<Objects>" +
                                spoutLine("intake", "35,26",
                                          propertyLine("SpoutType", "forwarder") +
                                              propertyLine("ConnectedGenerator0", "gen")) +
                                kWaterMachine + "</Objects>";
        std::string const name = "band" + std::to_string(level++);
        writeLevel(name, image, xml);
        world = load(name);
        rules = world->getGameState();
        KindObject* goal = waterGoal(5);
        goal->tellsNeed = true;
        Varno::Grid const* grid = world->getGrid();
        // Six drops in the pocket's lowest row, directly on the dirt: one more than the goal
        // needs, so the slope alone decides the outcome.
        for (int x = 4; x <= 9; ++x)
            particle(GC::FLUID_TYPE_WATER, grid->getCellPos(Varno::GridCell{x, 9}));
        rules->init({goal}, {});
        // Time for the drops to settle and for the rules to see them at rest.
        steps(900);
        // All six are still there, so a loss can come only of where they lie and not of drops gone
        // missing.
        ASSERT_EQ(6, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
        EXPECT_EQ(row.lost, rules->isGameOver());
    }
}

TEST_F(GameStateTest, Generator_AKilledOneLosesByItsKillTemperatureWhileWaterRemains)
{
    struct Row {
        int killHeat;
        int reason;
    };
    // The sign picks the reason: 0 is a plain kill, 1 a kill by heat and -1 a kill by cold.
    for (Row const& row : std::vector<Row>{{0, GameState::LOSS_GENERATOR_KILLED},
                                           {1, GameState::LOSS_GENERATOR_KILLED_HOT},
                                           {-1, GameState::LOSS_GENERATOR_KILLED_COLD}}) {
        SCOPED_TRACE(row.killHeat);
        freshLevel();
        KindObject* goal = waterGoal(100);
        particle(GC::FLUID_TYPE_WATER, Vector2(-10, 5));
        KindObject* generator = add(InteractiveObject::OT_GENERATOR, Vector2(-10, 0));
        rules->init({goal}, {});
        // A step with the generator whole shows that the level is open with this water in it, so
        // the loss below comes of the break alone.
        steps(1);
        EXPECT_FALSE(rules->isGameOver());
        generator->broken = true;
        generator->killHeat = row.killHeat;
        steps(1);
        EXPECT_TRUE(rules->isGameOver());
        EXPECT_EQ(row.reason, rules->getLossReason());
    }
}

TEST_F(GameStateTest, Portals_ALevelWithoutThemNeverWinsOrLoses)
{
    // With no goals, "every goal is on" would hold trivially and the absence of water would look
    // like a loss. An empty list has to switch both rules off.
    rules->init({}, {});
    steps(5);
    EXPECT_EQ(OPEN, outcome());
}

TEST_F(GameStateTest, Balloon_OffScreenForMoreThanTwoSecondsLoses)
{
    KindObject* balloon = add(InteractiveObject::OT_WATER_BALLOON, Vector2(0, 0), "B");
    rules->init(balloon);
    rules->_notifyPuffwickScreenStatus(balloon, false);
    // Updates the rules directly, so that just their clock runs and the balloon itself does not
    // move. Steps of 0.5 add up to 2.0 without rounding, which makes the check at the limit exact;
    // the fifth takes it to 2.5.
    for (int i = 0; i < 4; ++i)
        rules->update(0.5f);
    // Exactly 2.0 s is not yet too long.
    EXPECT_FALSE(rules->isGameOver());
    rules->update(0.5f);
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(GameState::LOSS_BALLOON_OFF_SCREEN, rules->getLossReason());
}

TEST_F(GameStateTest, Balloon_APopOfTheTrackedOneLosesAndTheVacuumWins)
{
    struct Row {
        int reason;
        bool lost;
    };
    // The three ways to pop lose the level. Taking in fluid and coming off the spout arrive
    // through the same report but must leave it open.
    for (Row const& row : std::vector<Row>{{GameState::BALLOON_TAPPED, true},
                                           {GameState::BALLOON_EXPLOSION, true},
                                           {GameState::BALLOON_COLD_RAY, true},
                                           {GameState::BALLOON_FLUID_ADDED, false},
                                           {GameState::BALLOON_OFF_SPOUT, false}}) {
        SCOPED_TRACE(row.reason);
        freshLevel();
        KindObject* balloon = add(InteractiveObject::OT_WATER_BALLOON, Vector2(0, 0), "B");
        rules->init(balloon);
        GameState::BalloonRecord record;
        record.balloon = balloon;
        record.reason = row.reason;
        services(*world).getReports()->_waterBalloonCallback(record);
        rules->update(STEP);
        EXPECT_EQ(row.lost, rules->isGameOver());
        if (row.lost) {
            EXPECT_EQ(GameState::LOSS_BALLOON_POPPED, rules->getLossReason());
        }
    }
    KindObject* vacuum = add(InteractiveObject::OT_PUFFWICK_VACUUM, Vector2(0, 10));
    freshLevel();
    KindObject* balloon = add(InteractiveObject::OT_WATER_BALLOON, Vector2(0, 0), "B");
    rules->init(balloon);
    Varno::PuffwickVacuum::PuffwickVacuumCallbackParameters hit;
    hit.vacuum = vacuum;
    hit.object = balloon;
    services(*world).getReports()->_puffwickVacuumCallback(hit);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_EQ(1, balloon->scaleDowns);
}

TEST_F(GameStateTest, Stars_CountsByTypeAreClampedToThree)
{
    KindObject* goal = waterGoal(1);
    std::vector<InteractiveObject*> seeds;
    std::vector<Varno::StarSeed*> stars;
    // Four normal seeds and one baby: five in all and four of type 0 are both cut to 3, while type
    // 2 keeps its 1. Type -1 counts all types together.
    for (int i = 0; i < 5; ++i) {
        Tavrin::PropertyList kind;
        kind.setValueForKey("StarType", Tavrin::Property(i < 4 ? "normal" : "baby"));
        stars.push_back(addStarSeed(*world, Vector2(-15.0f + 2.0f * float(i), 8.0f), kind));
        seeds.push_back(stars.back());
    }
    rules->init({goal}, seeds);
    // The first three are saved and the fourth is lost, all of them normal. The baby gets no
    // report, so its type shows no success.
    for (int i = 0; i < 4; ++i) {
        GameState::StarChangeRecord record;
        record.star = stars[size_t(i)];
        record.success = i != 3;
        record.failure = i == 3;
        services(*world).getReports()->_starSeedGoalCallback(record);
    }
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(-1));
    EXPECT_EQ(3, rules->getNumSecondaryGoalsOfType(0));
    EXPECT_EQ(1, rules->getNumSecondaryGoalsOfType(2));
    EXPECT_EQ(3, rules->getNumSecondaryGoalSuccesses(-1));
    EXPECT_EQ(1, rules->getNumSecondaryGoalFailures(0));
    EXPECT_EQ(0, rules->getNumSecondaryGoalSuccesses(2));
}

// The World hands its goal portals to the rules when the object file is read.
TEST_F(WorldFixture, Rules_ALoadedLevelWithAPortalIsLostWhenNoWaterIsLeft)
{
    // Teaches the object file reader to make a goal of this type, so the World itself finds the
    // portal and passes it to the rules; no init is called here.
    Varno::registerObjectType("portal", [](World&, Vector2 const& position, float, Vector2 const&) {
        auto* portal = new KindObject(InteractiveObject::OT_PORTAL, position);
        portal->accepts = {GC::FLUID_TYPE_WATER};
        return portal;
    });
    std::string const portal = "<Objects><Object name=\"goal\"><GridLocation value=\"5,5\"/><Properties>"
                               "<Property name=\"Type\" value=\"portal\"/></Properties></Object></Objects>";
    writeLevel("with", filled(40, 30, '.'), portal);
    writeLevel("without", filled(40, 30, '.'), "<Objects/>");
    std::unique_ptr<World> with = load("with");
    std::unique_ptr<World> without = load("without");
    // The registry is shared by the whole program, so the type is taken out again before another
    // test can meet it. Both levels are loaded by now and no longer need it.
    Varno::clearObjectTypes();
    with->update(STEP);
    without->update(STEP);
    // Neither level has water. Only the one with a portal can be lost for it, which shows that the
    // goal reached the rules.
    EXPECT_TRUE(with->getGameState()->isGameOver());
    EXPECT_EQ(GameState::LOSS_NO_FLUID, with->getGameState()->getLossReason());
    EXPECT_FALSE(without->getGameState()->isGameOver());
}

// A portal level whose one goal a test switches on, with a requirement text.
class RequirementsTest : public GameStateTest {
protected:
    void start(std::string const& text)
    {
        // The goal wants 100 and does not tell its need, so it will not fill by itself and the one
        // drop in the level keeps the loss for lack of fluid away. What remains is the effect of
        // the text.
        goal = waterGoal(100);
        particle(GC::FLUID_TYPE_WATER, Vector2(-10.0f, 5.0f));
        rules->init({goal}, {});
        // The text is set after init, on rules that already have their goal.
        rules->setAdditionalRequirements(text);
    }
    void fillGoals()
    {
        // Switching the goal on is not enough: the rules notice it in the update that follows.
        goal->setOn(true);
        steps(1);
    }
    // Reports a bomb as exploding through the callback the World listens on, without setting it
    // off, so nothing else in the level is hit.
    void bombExplosion()
    {
        Varno::Bomb* bomb = addBomb(*world, Vector2(-15.0f, -10.0f));
        Varno::Bomb::BombStateCallbackParameters record;
        record.bomb = bomb;
        record.state = Varno::Bomb::BS_EXPLODING;
        record.position = bomb->getWorldPosition();
        record.radius = 1.0f;
        record.power = 1.0f;
        services(*world).getReports()->_bombStateChangeCallback(record);
    }
    // An explosion with no bomb behind it, which the rules count as a mixing one.
    void mixingExplosion() { services(*world).goExplosion(Vector2(15.0f, -10.0f), 1.0f, 1.0f, false, false); }
    void balloonReport(std::string const& name, int reason)
    {
        // The balloon is added after the requirement text was set, so a name in the text has to be
        // matched when the report comes in.
        KindObject* balloon = add(InteractiveObject::OT_WATER_BALLOON, Vector2(0.0f, -10.0f), name);
        GameState::BalloonRecord record;
        record.balloon = balloon;
        record.reason = reason;
        services(*world).getReports()->_waterBalloonCallback(record);
    }
    void starSaved()
    {
        GameState::StarChangeRecord record;
        // Names no star: the seeds requirement needs just the success.
        record.success = true;
        services(*world).getReports()->_starSeedGoalCallback(record);
    }

    KindObject* goal = nullptr;
};

TEST_F(RequirementsTest, Seeds_OneTooManyFailsAtOnceTooFewOnlyOnceTheGoalsAreFull)
{
    start("seeds:2");
    starSaved();
    starSaved();
    EXPECT_FALSE(rules->isGameOver());
    // The third seed breaks the limit of 2 inside the report itself, with no update in between.
    starSaved();
    EXPECT_TRUE(rules->isGameOver());
    EXPECT_EQ(GameState::LOSS_REQUIREMENTS, rules->getLossReason());

    freshLevel();
    start("seeds:2");
    // One seed of two is no loss while the goal is off, since the other may still be saved. Once
    // the goals are full it is too late, and the level is lost and not won.
    starSaved();
    steps(1);
    EXPECT_FALSE(rules->isGameOver());
    fillGoals();
    EXPECT_EQ(LOST, outcome());
}

TEST_F(RequirementsTest, Explosions_OnlyBombsFailsOnAMixingOneAndWinsWithOneBomb)
{
    start("explosions:1 onlybombs");
    // Fails although the count of 1 is met exactly: the kind of explosion matters here, not the
    // number.
    mixingExplosion();
    EXPECT_TRUE(rules->isGameOver());

    freshLevel();
    start("explosions:1 onlybombs");
    bombExplosion();
    EXPECT_EQ(OPEN, outcome());
    fillGoals();
    EXPECT_EQ(WON, outcome());
}

TEST_F(RequirementsTest, Explosions_TheSumOfBothKindsCounts)
{
    start("explosions:2");
    bombExplosion();
    mixingExplosion();
    fillGoals();
    EXPECT_EQ(WON, outcome());
}

TEST_F(RequirementsTest, Explosions_IgnoredBombsAreFreeAMixingOneFails)
{
    start("ignorebombs explosions:0");
    // With a limit of 0, even one counted explosion would fail, so two bombs going by shows that
    // they are left out of the sum.
    bombExplosion();
    bombExplosion();
    EXPECT_FALSE(rules->isGameOver());
    mixingExplosion();
    EXPECT_TRUE(rules->isGameOver());
}

TEST_F(RequirementsTest, LoseFluid_WithoutWaitingTheLevelIsWonWhenTheLastOozeGoes)
{
    // The ooze is added before the text is set, so the level has some to lose when the requirement
    // starts.
    int const ooze = particle(GC::FLUID_TYPE_BLACK_OOZE, Vector2(5.0f, 5.0f));
    start("losefluid:blackooze waitforwin:0");
    EXPECT_FALSE(rules->isGameWon());
    Varno::ParticleDescription last;
    last.fluidType = GC::FLUID_TYPE_BLACK_OOZE;
    last.particleIndex = ooze;
    // The win comes from the removal itself: no step follows, and the goal is still off at the
    // end.
    world->getFluids()->removeParticle(last);
    EXPECT_TRUE(rules->isGameWon());
    EXPECT_FALSE(goal->isOn());
}

TEST_F(RequirementsTest, NoFingerPop_ATapFailsAnExplosionSatisfiesNoPopBlocksTheWin)
{
    struct Row {
        char const* name;
        int reason;
        bool over;
        bool won;
    };
    // The named balloon has to be popped, but not by a finger. A tap loses, an explosion meets the
    // demand, and an unpopped balloon keeps the level open even with the goals full.
    for (Row const& row : std::vector<Row>{{"tapped", GameState::BALLOON_TAPPED, true, false},
                                           {"exploded", GameState::BALLOON_EXPLOSION, false, true},
                                           {"never popped", GameState::BALLOON_FLUID_ADDED, false, false}}) {
        SCOPED_TRACE(row.name);
        freshLevel();
        start("nofingerpop:B1");
        balloonReport("B1", row.reason);
        fillGoals();
        EXPECT_EQ(std::make_pair(row.over, row.won), outcome());
    }
}

TEST_F(RequirementsTest, NoPopAloneOrKeysWithoutValueMakeNoRequirementLevel)
{
    // None of these texts sets up a requirement, so a tapped balloon and a mixing explosion cost
    // nothing and full goals win as usual. The balloon is not the tracked one of a balloon level
    // either, so its pop is no loss.
    for (char const* text : {"nopop:B1", "seeds", "seeds: explosions:", "nospout: noswitch losefluid"}) {
        SCOPED_TRACE(text);
        freshLevel();
        start(text);
        balloonReport("B1", GameState::BALLOON_TAPPED);
        mixingExplosion();
        EXPECT_EQ(OPEN, outcome());
        fillGoals();
        EXPECT_EQ(WON, outcome());
    }
}

TEST_F(RequirementsTest, SpoutsAndSwitches_UsingANamedOneFails)
{
    start("nospout:S1,S2 noswitch:W1");
    // S3 is not in the list of S1 and S2, so using it is free and the level can still be won.
    KindObject* other = add(InteractiveObject::OT_SPOUT, Vector2(5.0f, 5.0f), "S3");
    Varno::Spout::SpoutStateCallbackParameters activity;
    activity.spout = other;
    services(*world).getReports()->_spoutStateChangeCallback(activity);
    EXPECT_FALSE(rules->isGameOver());
    fillGoals();
    EXPECT_TRUE(rules->isGameWon());
    auto* lever = new Varno::Switch(Vector2(5.0f, -5.0f), 0.0f, Vector2(1.0f, 1.0f));
    lever->setName("W1");
    world->addObject(lever);
    Varno::Switch::SwitchCallbackParameters record;
    record.switchObject = lever;
    services(*world).getReports()->_switchStateChangeCallback(record);
    // Using the named switch takes back a win already made: over becomes true and won false.
    EXPECT_EQ(LOST, outcome());
}

TEST_F(WorldFixture, Requirements_TolvarSeedsMakesTheLevelsStarSeedsPoisonous)
{
    std::string const star = "<Objects><Object name=\"star\"><GridLocation value=\"5,5\"/><Properties>"
                             "<Property name=\"Filename\" value=\"/Varno/Objects/star.hs\"/></Properties></Object></Objects>";
    writeLevel("stars", filled(40, 30, '.'), star);
    for (bool poison : {false, true}) {
        SCOPED_TRACE(poison);
        World world(0.8f, 90);
        std::string text = poison ? "seeds:1 tolvarseeds" : "seeds:1";
        // Has to come before the load, because the star's file is chosen while the objects are
        // read.
        world.setLevelRequirements(text);
        world.loadLevel("/stars.png", done.callback());
        ASSERT_EQ(1u, world.getObjects().size());
        EXPECT_EQ(poison ? "/Varno/Objects/star_poison.hs" : "/Varno/Objects/star.hs",
                  world.getObjects()[0]->getFilename());
    }
}

// A second load makes new fluids; the rules must read those, not the old ones.
TEST_F(WorldFixture, Rules_ASecondLevelInTheSameWorldIsJudgedByItsOwnFluids)
{
    Varno::registerObjectType("portal", [](World&, Vector2 const& position, float, Vector2 const&) {
        auto* portal = new KindObject(InteractiveObject::OT_PORTAL, position);
        portal->accepts = {GC::FLUID_TYPE_WATER};
        return portal;
    });
    std::string const portal = "<Objects><Object name=\"goal\"><GridLocation value=\"5,5\"/><Properties>"
                               "<Property name=\"Type\" value=\"portal\"/></Properties></Object></Objects>";
    std::vector<std::string> wet = filled(40, 30, '.');
    for (int y = 20; y < 30; ++y)
        wet[size_t(y)] = std::string(40, 'r');
    // Twelve cells of water in two rows, resting on the rock that starts at row 20.
    wet[18].replace(18, 6, "wwwwww");
    wet[19].replace(18, 6, "wwwwww");
    writeLevel("wet", wet, portal);
    writeLevel("dry", filled(40, 30, '.'), portal);
    World world(0.8f, 90);
    // The dry level goes first: rules still reading its fluids would find no water and lose in the
    // update below.
    world.loadLevel("/dry.png", done.callback());
    world.loadLevel("/wet.png", done.callback());
    // Cleared only after the second load, since both levels build a portal.
    Varno::clearObjectTypes();
    ASSERT_GT(world.getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(), 0);
    world.update(STEP);
    EXPECT_FALSE(world.getGameState()->isGameOver());
}
