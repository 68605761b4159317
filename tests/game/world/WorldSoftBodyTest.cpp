// Soft bodies (floaters, temperature balls, balloons) against the terrain,
// against rigid objects and against each other.
#include "WorldTestSupport.h"

#include <cmath>

using namespace WorldTests;
using Varno::World;

// Places bodies with known outlines against the terrain, a rigid object or one another, runs an
// update and compares single points with positions worked out by hand. A point's motion is pos
// minus oldPos: the tests set oldPos to give it a step, and read the same difference afterwards to
// see what the contact did. Bodies have to be in the world before the update that should handle
// them.
class WorldSoftBodyTest : public WorldFixture {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is asked for here
    // before the levels are written. Both levels have the same terrain and differ only in the
    // BonusLevel property.
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        // 16 x 8 units; the dirt floor's surface lies at y = -0.8.
        std::vector<std::string> rows = filled(20, 10, '.');
        for (int y = 6; y < 10; ++y)
            rows[size_t(y)] = std::string(20, 'd');
        writeLevel("lv", rows);
        writeLevel("bonus", rows, "<Objects><Properties><Property name='BonusLevel' value='1'/></Properties></Objects>");
        world = load("lv");
    }
    // A triangle whose tip is the point of interest (index 2).
    static TestSoftBody* tipUp(Vector2 const& tip, float mass = 1.0f)
    {
        // One unit wide and 1.6 high. With the tip at y = 1.6 the base lies at y = 0, clear of the
        // floor, so only the tip can touch anything.
        return new TestSoftBody(tip, {tip + Vector2(-0.5f, -1.6f), tip + Vector2(0.5f, -1.6f), tip}, mass);
    }
    void step() { world->update(1.0f / 60.0f); }
    std::unique_ptr<World> world;
};

TEST_F(WorldSoftBodyTest, Terrain_APointOnTheFloorLeavesAtHalfTheReflectedStep)
{
    // A square reaching one unit each way, so its lower points are at y = -0.85, 0.05 inside the
    // floor, having come from -0.65.
    auto* body = new TestSoftBody(Vector2(0.3f, 0.15f));
    world->addObject(body);
    body->setStep(Vector2(0.1f, -0.2f));
    step();
    for (int i : {0, 1}) {
        // The step (0.1, -0.2) is reflected to (0.1, 0.2) and halved to (0.05, 0.1). Added to the
        // surface at -0.8 this gives -0.7, with oldPos left on the surface.
        EXPECT_NEAR(-0.7f, body->point(i).pos.y, 1e-5);
        EXPECT_NEAR(0.05f, body->point(i).pos.x - body->point(i).oldPos.x, 1e-5);
        EXPECT_NEAR(0.1f, body->point(i).pos.y - body->point(i).oldPos.y, 1e-5);
        // The outline and the bounding box have to follow the corrected points within the same
        // update.
        EXPECT_NEAR(-0.7f, body->outlinePoint(i).y, 1e-5);
    }
    // The points in the air are the soft body's own business.
    EXPECT_NEAR(1.15f, body->point(2).pos.y, 1e-5);
    EXPECT_NEAR(-0.7f, body->getWorldAABB().min.y, 1e-5);
}

TEST_F(WorldSoftBodyTest, Terrain_APointDeepInSolidGoesBackToItsFreeOldPosition)
{
    // The lower points are at y = -2.5, far below the surface at -0.8, and came from 0.5, which is
    // free. The upper ones, at -0.5, are above the floor.
    auto* body = new TestSoftBody(Vector2(0.3f, -1.5f));
    world->addObject(body);
    body->setStep(Vector2(0.0f, -3.0f));
    step();
    for (int i : {0, 1}) {
        EXPECT_NEAR(0.5f, body->point(i).pos.y, 1e-5);
        // Equal positions mean that the point has no step left.
        EXPECT_EQ(body->point(i).oldPos, body->point(i).pos);
    }
}

TEST_F(WorldSoftBodyTest, Terrain_ABodyOutsideTheLevelGoesUnlessABalloonOrOnlyAboveIt)
{
    struct Row {
        char const* level;
        Vector2 at;
        int32_t type;
        bool removed;
    };
    // The level spans x from -8 to 8 and y from -4 to 4, so x = 20 lies beside it and y = 10 above
    // it. Being above costs a floater its place only in the bonus level; a balloon stays in either
    // case.
    std::vector<Row> const rows = {
        {"lv", Vector2(20.0f, 0.0f), Varno::InteractiveObject::OT_FLOATER, true},
        {"lv", Vector2(-20.0f, 0.0f), Varno::InteractiveObject::OT_TEMPERATURE_BALL, true},
        {"lv", Vector2(20.0f, 0.0f), Varno::InteractiveObject::OT_WATER_BALLOON, false},
        {"lv", Vector2(0.0f, 10.0f), Varno::InteractiveObject::OT_FLOATER, false},
        {"bonus", Vector2(0.0f, 10.0f), Varno::InteractiveObject::OT_FLOATER, true},
        {"bonus", Vector2(0.0f, 10.0f), Varno::InteractiveObject::OT_WATER_BALLOON, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.level) + " type " + std::to_string(row.type));
        auto level = load(row.level);
        level->addObject(new TestSoftBody(row.at, 1.0f, row.type));
        level->update(1.0f / 60.0f);
        EXPECT_EQ(row.removed ? 0u : 1u, level->getObjects().size());
    }
}

TEST_F(WorldSoftBodyTest, Objects_APointInsideLandsOnTheOutlineWithItsStepBouncedAndTellsTheObject)
{
    // The block's lower edge is at y = 2.5 - 1 = 1.5, so the tip at 1.6 is 0.1 inside.
    auto* block = new TestObject(Vector2(0.0f, 2.5f), false);
    auto* body = tipUp(Vector2(0.0f, 1.6f));
    world->addObject(block);
    world->addObject(body);
    body->setSurface(0.5f, 0.5f);
    // Gives the tip an upward step of 0.2, into the block.
    body->point(2).oldPos = body->point(2).pos - Vector2(0.0f, 0.2f);
    step();
    // Reflected (0, -0.2), scaled by 0.5 x 0.2 along the normal and nothing along the edge.
    EXPECT_NEAR(1.5f, body->point(2).pos.y, 1e-5);
    // -0.2 x 0.5 x 0.2 = -0.02, a slow step back down.
    EXPECT_NEAR(-0.02f, body->point(2).pos.y - body->point(2).oldPos.y, 1e-5);
    EXPECT_NEAR(0.0f, body->point(2).pos.x, 1e-5);
    EXPECT_EQ(std::vector<Varno::InteractiveObject*>{body}, block->hitBy);
}

TEST_F(WorldSoftBodyTest, Objects_TheVacuumShapePullsInsteadOfPushing)
{
    auto* vacuum = new TestObject(Vector2(0.0f, 2.5f), false);
    vacuum->makeVacuum(0, true);
    auto* body = tipUp(Vector2(0.0f, 1.6f));
    world->addObject(vacuum);
    world->addObject(body);
    // The same overlap as in the test above, but the tip must stay at 1.6, and the contact counts
    // as a pull and not as a hit.
    step();
    EXPECT_EQ(1, vacuum->vacuumPulls);
    EXPECT_TRUE(vacuum->hitBy.empty());
    EXPECT_NEAR(1.6f, body->point(2).pos.y, 1e-5);
}

TEST_F(WorldSoftBodyTest, Objects_ACornerOfAnObjectInsideTheBodyPushesTheFacingEdge)
{
    // The block's lower corners poke 0.3 into the slab from above.
    auto* block = new TestObject(Vector2(0.0f, 2.5f), false);
    // Wider than the block, so none of its own points is inside the block. The contact shows only
    // when the block's corners are tested against the slab.
    auto* slab = new TestSoftBody(Vector2(0.0f, 1.5f), {Vector2(-3.0f, 1.2f), Vector2(3.0f, 1.2f), Vector2(3.0f, 1.8f),
                                                         Vector2(-3.0f, 1.8f)});
    world->addObject(block);
    world->addObject(slab);
    step();
    // The top edge, which faces the block, goes down to the corners; the bottom stays.
    for (int i : {2, 3}) {
        EXPECT_NEAR(1.5f, slab->point(i).pos.y, 1e-5);
        // The pushed points are left without a step.
        EXPECT_EQ(slab->point(i).oldPos, slab->point(i).pos);
    }
    EXPECT_NEAR(1.2f, slab->point(0).pos.y, 1e-5);
    EXPECT_NEAR(1.2f, slab->point(1).pos.y, 1e-5);
}

TEST_F(WorldSoftBodyTest, Bodies_APairSplitsTheOverlapByMassAndTradesAnImpulse)
{
    // Its lower edge, points 0 and 1, lies at y = 1.5, with the tip 0.1 above it.
    auto* square = new TestSoftBody(Vector2(0.0f, 2.5f));
    auto* tip = tipUp(Vector2(0.0f, 1.6f));
    world->addObject(square);
    world->addObject(tip);
    tip->setSurface(0.5f, 0.5f);
    tip->point(2).oldPos = tip->point(2).pos - Vector2(0.0f, 0.2f);
    step();
    // The tip (mass 1) goes two thirds of the 0.1 overlap, the edge (mass 2) one third.
    EXPECT_NEAR(1.6f - 0.2f / 3.0f, tip->point(2).pos.y, 1e-5);
    // The edge's third is 0.1 / 3. The tip touches it midway, so each end takes half of that, 0.1
    // / 6.
    EXPECT_NEAR(1.5f + 0.1f / 6.0f, square->point(0).pos.y, 1e-5);
    EXPECT_NEAR(1.5f + 0.1f / 6.0f, square->point(1).pos.y, 1e-5);
    // Impulse (0, -0.2): the tip now moves down, the edge up.
    EXPECT_NEAR(1.6f - 0.2f / 3.0f - 1.6f, tip->point(2).pos.y - tip->point(2).oldPos.y, 1e-5);
    EXPECT_NEAR(0.2f + 0.1f / 6.0f, square->point(0).pos.y - square->point(0).oldPos.y, 1e-5);
    EXPECT_EQ(std::vector<Varno::InteractiveObject*>{tip}, square->hitBy);
}

TEST_F(WorldSoftBodyTest, Bodies_PinnedPointsAndRefusedPartnersAreLeftAlone)
{
    // Both massless: no impulse to share, so nothing divides by zero.
    auto* square = new TestSoftBody(Vector2(0.0f, 2.5f), 0.0f);
    auto* tip = tipUp(Vector2(0.0f, 1.6f), 0.0f);
    world->addObject(square);
    world->addObject(tip);
    step();
    EXPECT_NEAR(1.6f, tip->point(2).pos.y, 1e-5);
    // A division by the total mass of zero would show up here as a value that is not finite.
    EXPECT_TRUE(std::isfinite(tip->point(2).oldPos.y));
    EXPECT_NEAR(1.5f, square->point(0).pos.y, 1e-5);

    // Placed four units to the side, away from the first pair. It overlaps the block by 0.1 like
    // the earlier tips, so only its refusal keeps the two from reacting.
    auto* shy = tipUp(Vector2(4.0f, 1.6f));
    shy->collides = false;
    auto* block = new TestObject(Vector2(4.0f, 2.5f), false);
    world->addObject(block);
    world->addObject(shy);
    step();
    EXPECT_NEAR(1.6f, shy->point(2).pos.y, 1e-5);
    EXPECT_TRUE(block->hitBy.empty());
}
