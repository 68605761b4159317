// The shipped levels as the World loads them: the hero's tube in the first
// level runs past his spot below the goal, one end above him and one below,
// and the bonus garden is a bonus level whose goal is fed from a pond of ooze.
// Every shipped level's material grid is the one its text source draws.
#include "game/objects/AlgaeHider.h"
#include "game/objects/Pipe.h"
#include "game/world/World.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

using namespace WorldTests;

namespace {

class ShippedLevelsTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Levels", "Objects"});
    }

    std::unique_ptr<Varno::World> loadShipped(std::string const& level)
    {
        std::unique_ptr<Varno::World> world(new Varno::World(0.8f, 90));
        world->loadLevel("/Varno/Levels/" + level + ".png", done.callback());
        return world;
    }

    static Varno::InteractiveObject* named(Varno::World& world, std::string const& name)
    {
        for (Varno::InteractiveObject* object : world.getObjects()) {
            if (name == object->getName())
                return object;
        }
        return nullptr;
    }

    static std::string property(Varno::InteractiveObject* object, char const* key)
    {
        Tavrin::Property const* p = object->getProperties().getValueForKey(key);
        return p != nullptr ? p->asString() : std::string();
    }
};

TEST_F(ShippedLevelsTest, FirstDropsTubeRunsPastTheHerosSpotFromAboveToBelow)
{
    auto world = loadShipped("LP_ONE/first_drops");
    ASSERT_EQ(1, done.count);
    Varno::InteractiveObject* goal = named(*world, "goal");
    ASSERT_NE(nullptr, goal);
    Vector2 const spot = goal->getWorldPosition() + GC::BODRICK_OFFSET;

    auto* tube = dynamic_cast<Varno::Pipe*>(named(*world, "tube"));
    ASSERT_NE(nullptr, tube) << "a pipe by its type";
    Vector2 const top = tube->transformPoint(tube->_interpPosition(0.0f));
    Vector2 const bottom = tube->transformPoint(tube->_interpPosition(1.0f));
    EXPECT_GT(top.y, spot.y + 5.0f) << "an end above him to slide in by";
    EXPECT_LT(bottom.y, spot.y - 0.5f) << "an end below him to leave by";
    EXPECT_NEAR(spot.x, top.x, 0.5f);
    EXPECT_NEAR(spot.x, bottom.x, 0.5f);
    EXPECT_TRUE(tube->getShapes().empty()) << "the water passes the tube";
}

TEST_F(ShippedLevelsTest, OozeGardenIsABonusLevelWithAnOozeFedGoal)
{
    auto world = loadShipped("LP_BONUS/ooze_garden");
    ASSERT_EQ(1, done.count);
    EXPECT_TRUE(world->isBonusLevel());
    Varno::InteractiveObject* goal = named(*world, "goal");
    Varno::InteractiveObject* intake = named(*world, "intake");
    Varno::InteractiveObject* machine = named(*world, "goal_machine");
    ASSERT_NE(nullptr, goal);
    ASSERT_NE(nullptr, intake);
    ASSERT_NE(nullptr, machine);
    EXPECT_EQ("portal", property(goal, "Type"));
    EXPECT_EQ("goal_machine", property(intake, "ConnectedGenerator0"));
    EXPECT_EQ("blackooze", property(machine, "AllowedFluids"));
    // The ooze starts as a pond high above the intake, and there is no other fluid.
    Tavrin::FluidParticleSet* ooze = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
    ASSERT_GT(ooze->getLiveCount(), 0);
    for (int32_t i = 0; i <= ooze->getHighestIndex(); ++i) {
        if (ooze->getParticle(i)->alive) {
            EXPECT_GT(ooze->getParticle(i)->pos.y, intake->getWorldPosition().y + 40.0f);
        }
    }
    EXPECT_EQ(0, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
}

// The level sources the build draws, found on disk: a new level joins by itself.
TEST_F(ShippedLevelsTest, EveryLevelsMaterialGridIsTheOneItsTextDraws)
{
    // The text's characters by material; fluid seeds leave their cells empty.
    char const* const keys = ".driacswvohk";
    int const materials[] = {GC::MATERIAL_EMPTY, GC::MATERIAL_DIRT,  GC::MATERIAL_ROCK,  GC::MATERIAL_ICE,
                             GC::MATERIAL_ALGAE, GC::MATERIAL_COAL,  GC::MATERIAL_SOLID, GC::MATERIAL_EMPTY,
                             GC::MATERIAL_EMPTY, GC::MATERIAL_EMPTY, GC::MATERIAL_EMPTY, GC::MATERIAL_EMPTY};
    std::vector<std::string> const levels = shippedLevelSources();
    ASSERT_FALSE(levels.empty());
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        std::vector<std::string> rows;
        std::ifstream in(std::filesystem::path(VARNO_LEVEL_SOURCES_DIR) / (level + ".txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty())
                rows.push_back(line);
        }
        ASSERT_FALSE(rows.empty());
        done = DoneCounter();
        auto world = loadShipped(level);
        ASSERT_EQ(1, done.count);
        ASSERT_TRUE(world->hasLevel());
        ASSERT_EQ(int(rows[0].size()), world->getGrid()->getColumns());
        ASSERT_EQ(int(rows.size()), world->getGrid()->getRows());
        // An algae hider grows weed over empty cells as the level loads: those
        // the drawing leaves empty and the World shows as algae.
        std::set<std::pair<int, int>> weed;
        for (auto const& dot : world->getAlgaeDots()) {
            for (Varno::InteractiveObject* o : world->getObjects()) {
                auto* hider = dynamic_cast<Varno::AlgaeHider*>(o);
                if (hider == nullptr)
                    continue;
                for (Varno::GridCell const& c : hider->getAlgaeCells())
                    if (c == dot.first)
                        weed.insert({c.x, c.y});
            }
        }
        int wrong = 0;
        for (int y = 0; y < int(rows.size()); ++y) {
            for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
                char const* key = std::strchr(keys, rows[size_t(y)][size_t(x)]);
                ASSERT_NE(nullptr, key) << "cell " << x << ", " << y;
                int expected = materials[key - keys];
                if (expected == GC::MATERIAL_EMPTY && *key == '.' && weed.count({x, y}) != 0)
                    expected = GC::MATERIAL_ALGAE;
                if (material(*world, x, y) != expected && ++wrong <= 10)
                    ADD_FAILURE() << "cell " << x << ", " << y << ": " << material(*world, x, y) << ", drawn "
                                  << expected;
            }
        }
        EXPECT_EQ(0, wrong);
    }
}

// A film running under a seed's drawn fill touches it on screen: the seed's
// shape, which takes the fluid in, reaches down to the fill's lower edge.
TEST_F(ShippedLevelsTest, EverySeedTakesInWhatRunsUnderItsDrawnFill)
{
    copyBuiltContent({"Sprites", "Textures"});
    std::vector<std::string> const levels = shippedLevelSources();
    ASSERT_FALSE(levels.empty());
    int seeds = 0;
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        auto world = loadShipped(level);
        ASSERT_TRUE(world->hasLevel());
        for (Varno::InteractiveObject* seed : world->getObjectLists().starSeeds()) {
            SCOPED_TRACE(seed->getName());
            // Sprite 2 is the fill the fluid rises in.
            ASSERT_GT(seed->getSpriteCount(), 2u);
            float const fill = 0.5f * seed->getSpriteWorldSizeAt(2).y;
            ASSERT_GT(fill, 0.0f);
            Vector2 const at = seed->getWorldPosition();
            float depth = 0.0f;
            for (std::vector<Vector2> const& shape : seed->getShapes())
                for (Vector2 const& p : shape)
                    depth = std::max(depth, at.y - p.y);
            EXPECT_GE(depth, 0.95f * fill);
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 20);
}

} // namespace
