// Bombs in a real level: the shipped bomb made by the level loader, lit by
// the water that falls on it (one particle swallowed), flashing, exploding
// and gone; lit by a floating object; its blast of radius 30 cutting rock
// but not solid; and a chain of three whose middle bomb, reached by both
// neighbours, explodes once.
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Bomb.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "support/ChannelTableScope.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace WorldTests;
using Varno::Bomb;
using Varno::InteractiveObject;
using Varno::World;

namespace {

constexpr float STEP = 1.0f / 60.0f;

struct ExplosionCount {
    void onExplosion(void*) { ++count; }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<ExplosionCount>(this, &ExplosionCount::onExplosion));
    }
    int count = 0;
};

class WorldBombTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        copyBuiltContent({"Objects", "Sprites", "Textures"});
        mSound.reset(new TestSupport::ChannelTableScope());
    }
    void TearDown() override
    {
        world.reset();
        mSound.reset();
        WorldFixture::TearDown();
    }

    static std::string bombXml(std::string const& name, int x, int y, std::string const& radius = "")
    {
        std::string xml = "<Object name='" + name + "'><GridLocation value='" + std::to_string(x) + "," +
                          std::to_string(y) + "'/><Properties><Property name='Type' value='Bomb'/>"
                          "<Property name='Filename' value='/Varno/Objects/bomb.hs'/>";
        if (!radius.empty())
            xml += "<Property name='BlastRadius' value='" + radius + "'/>";
        return xml + "</Properties></Object>";
    }
    void loadWith(std::vector<std::string> const& rows, std::string const& objects)
    {
        // A name of its own for each level: a level image once read is kept.
        std::string const name = "bombs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
        writeLevel(name, rows, "<Objects>" + objects + "</Objects>");
        world = load(name);
        ASSERT_EQ(1, done.count);
        world->setExplosionCallback(explosions.callback());
    }
    Bomb* bomb(std::string const& name) const
    {
        for (InteractiveObject* o : world->getObjects()) {
            if (name == o->getName())
                return dynamic_cast<Bomb*>(o);
        }
        return nullptr;
    }
    bool held(InteractiveObject const* object) const
    {
        std::vector<InteractiveObject*> const& objects = world->getObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            world->preUpdate(STEP);
            world->update(STEP);
            world->postUpdate(STEP);
        }
    }
    int liveWater() const { return world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount(); }

    std::unique_ptr<World> world;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
    ExplosionCount explosions;
};

} // namespace

TEST_F(WorldBombTest, Water_TheFirstDropIsSwallowedTheBombFlashesExplodesAndIsGone)
{
    ASSERT_NO_FATAL_FAILURE(loadWith(filled(100, 60, '.'), bombXml("bomb", 50, 40)));
    Bomb* b = bomb("bomb");
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1u, b->getShapes().size());
    EXPECT_EQ(Bomb::BS_IDLE, b->getBombState());
    EXPECT_EQ("BOMB_IDLE", bombAnimation(*b));
    // A column of drops above it.
    Vector2 const at = b->getWorldPosition();
    for (int i = 0; i < 6; ++i)
        world->getFluids()->addParticle(GC::FLUID_TYPE_WATER, 1.0f, at + Vector2(0.0f, 3.0f + 0.6f * float(i)), 0.0f);
    int const poured = liveWater();
    int lit = -1;
    for (int i = 0; i < 120 && lit < 0; ++i) {
        steps(1);
        if (b->getBombState() != Bomb::BS_IDLE)
            lit = i;
    }
    ASSERT_GE(lit, 0) << "the water never lit the bomb";
    EXPECT_EQ(poured - 1, liveWater());
    EXPECT_EQ("BOMB_FLASH", bombAnimation(*b));
    EXPECT_EQ(std::vector<Bomb*>{b}, world->getObjectLists().litBombs());
    EXPECT_EQ(0, explosions.count);
    // The flash and the burst last a second between them.
    for (int i = 0; i < 120 && held(b); ++i)
        steps(1);
    EXPECT_FALSE(held(b));
    EXPECT_TRUE(world->getObjectLists().litBombs().empty());
    EXPECT_EQ(1, explosions.count);
}

TEST_F(WorldBombTest, Floater_ASoftBodyTouchingTheBombLightsIt)
{
    ASSERT_NO_FATAL_FAILURE(loadWith(filled(100, 60, '.'), bombXml("bomb", 50, 40)));
    Bomb* b = bomb("bomb");
    ASSERT_NE(nullptr, b);
    // A soft body whose corner reaches into the bomb's shell.
    auto* body = new TestSoftBody(b->getWorldPosition() + Vector2(1.6f, 1.6f));
    world->addObject(body);
    steps(1);
    EXPECT_EQ(Bomb::BS_LIT, b->getBombState());
    EXPECT_EQ("BOMB_FLASH", bombAnimation(*b));
}

TEST_F(WorldBombTest, Blast_ARadiusOf30CutsTheRockWithinItAndNeverSolid)
{
    std::vector<std::string> rows = filled(100, 100, 'r');
    // A solid post 9 to 11 cells right of the bomb, and air round the bomb.
    for (int y = 45; y < 55; ++y) {
        rows[size_t(y)].replace(59, 3, "sss");
        for (int x = 47; x < 54; ++x)
            rows[size_t(y)][size_t(x)] = '.';
    }
    ASSERT_NO_FATAL_FAILURE(loadWith(rows, bombXml("bomb", 50, 50, "30")));
    Bomb* b = bomb("bomb");
    ASSERT_NE(nullptr, b);
    EXPECT_FLOAT_EQ(30.0f, b->getBlastRadius());
    Vector2 const centre = b->getWorldPosition();
    b->setToExplode(true);
    for (int i = 0; i < 60 && held(b); ++i)
        steps(1);
    ASSERT_FALSE(held(b));
    EXPECT_EQ(1, explosions.count);
    struct Row {
        char const* what;
        Vector2 offset;
        int material;
    };
    std::vector<Row> const rows2 = {
        {"28 right", Vector2(28, 0), GC::MATERIAL_EMPTY}, {"28 up", Vector2(0, 28), GC::MATERIAL_EMPTY},
        {"20 down-left", Vector2(-14, -14), GC::MATERIAL_EMPTY}, {"33 left", Vector2(-33, 0), GC::MATERIAL_ROCK},
        {"33 down", Vector2(0, -33), GC::MATERIAL_ROCK},
    };
    for (Row const& row : rows2) {
        SCOPED_TRACE(row.what);
        Varno::GridCell const c = world->getGrid()->getCellForPos(centre + row.offset);
        EXPECT_EQ(row.material, material(*world, c.x, c.y));
    }
    Varno::GridCell const post = world->getGrid()->getCellForPos(centre + Vector2(8.0f, 0.0f));
    EXPECT_EQ(GC::MATERIAL_SOLID, material(*world, post.x, post.y));
}

TEST_F(WorldBombTest, Chain_TheMiddleBombReachedByBothNeighboursExplodesOnce)
{
    // 50 cells (40 units) apart: each reaches its neighbours (40 < 30 + 30), the ends not each other.
    ASSERT_NO_FATAL_FAILURE(loadWith(filled(120, 40, '.'), bombXml("left", 10, 20, "30") + bombXml("middle", 60, 20, "30") +
                                                               bombXml("right", 110, 20, "30")));
    Bomb* left = bomb("left");
    Bomb* middle = bomb("middle");
    Bomb* right = bomb("right");
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, middle);
    ASSERT_NE(nullptr, right);
    ASSERT_NEAR(40.0f, (middle->getWorldPosition() - left->getWorldPosition()).length(), 0.01f);
    // Both ends lit together: they explode in the same step.
    left->setToExplode(false);
    right->setToExplode(false);
    int middleLitAt = -1;
    for (int i = 0; i < 240 && !world->getObjects().empty(); ++i) {
        steps(1);
        if (middleLitAt < 0 && held(middle) && middle->getBombState() != Bomb::BS_IDLE) {
            middleLitAt = i;
            // Set off by a blast: straight into its own explosion.
            EXPECT_EQ("BOMB_EXPLODE", bombAnimation(*middle));
            EXPECT_EQ(2, explosions.count);
        }
    }
    EXPECT_GE(middleLitAt, 0);
    EXPECT_TRUE(world->getObjects().empty());
    EXPECT_EQ(3, explosions.count);
}
