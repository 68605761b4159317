// The vacuum zone: its arc, the pull and push law, the occlusion passes cut
// back by rays, and the solid response of an object's polygon.
#include "engine/particles/BaseParticle.h"
#include "game/fluids/Fluids.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// Checks the vacuum zone by completing objects from rows of keys and values, then driving one part
// at a time: the force on a single particle, a run of updates against a ray service that counts,
// or the ray filter. particleAt returns a particle at rest, since speed is the difference between
// pos and oldPos; a test gives it motion by shifting oldPos. The ray tests call setWorld before
// updating, because the count and the hit distance live in FakeWorld. The last part puts fluid
// drops inside a fixed square and reads where they end up and how fast they leave.
Tavrin::BaseParticle particleAt(Vector2 const& p)
{
    Tavrin::BaseParticle particle;
    particle.pos = p;
    particle.oldPos = p;
    particle.mass = 1.0f;
    return particle;
}

} // namespace

// The counts fit one ray per 5 degrees plus two: 90 / 5 + 2 = 20 and 180 / 5 + 2 = 38. A span of
// 40 would give 10, so the minimum of 12 applies.
TEST(InteractiveObjectVacuumTest, Arc_HasAPointEveryFiveDegreesAndAtLeastTwelve)
{
    struct Row {
        char const* min;
        char const* max;
        int rays;
    };
    for (Row const& row : std::vector<Row>{{"-45", "45", 20}, {"-20", "20", 12}, {"-90", "90", 38}}) {
        SCOPED_TRACE(row.min);
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        complete(object, props({{"VacuumMinAngle", row.min}, {"VacuumMaxAngle", row.max}}));
        EXPECT_EQ(0, object.getVacuumShapeIndex());
        EXPECT_EQ(row.rays, object.getVacuumRayCount());
        EXPECT_EQ(1, object.getVacuumCenterCount());
        // The polygon has one point more than there are rays, and the arc begins at index 1.
        ASSERT_EQ(size_t(row.rays + 1), object.getShapes()[0].size());
        // The arc runs from the largest angle to the smallest, at the reach.
        Vector2 const first = object.getShapes()[0][1];
        EXPECT_NEAR(8.0f, first.length(), 1e-4f);
        EXPECT_GT(first.y, 0.0f);
    }
}

TEST(InteractiveObjectVacuumTest, Force_NoneAtTheReachFiftyAtAQuarterAndBlowingPushes)
{
    struct Row {
        float x;
        bool blows;
        float force;
    };
    // The rows follow (64 / d² - 1) × 20 limited to 50, where 64 is the reach squared. At 6 that
    // is 15.6; at 4 it would be 60 and at 2 it would be 300, so both give 50. At 12 the formula
    // turns negative and would reverse the pull, so outside the reach the force has to be zero. At
    // 0 there is no direction to pull in.
    for (Row const& row : std::vector<Row>{{8.0f, false, 0.0f},
                                           {12.0f, false, 0.0f},
                                           {2.0f, false, -50.0f},
                                           {2.0f, true, 50.0f},
                                           {4.0f, false, -50.0f},
                                           {6.0f, false, -(64.0f / 36.0f - 1.0f) * 20.0f},
                                           {0.0f, false, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << row.x << " blows " << row.blows);
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        complete(object, props({{"VacuumOn", "1"}, {"VacuumFriction", "0"}, {"VacuumBlows", row.blows ? "1" : "0"}}));
        Tavrin::BaseParticle particle = particleAt(Vector2(row.x, 0));
        object.applyVacuumForce(&particle);
        EXPECT_NEAR(row.force, particle.force.x, 1e-3f);
        EXPECT_FLOAT_EQ(0.0f, particle.force.y);
    }
}

// The particle moves (0, 1) per step, at right angles to the pull along x. Friction 0.5 leaves
// half of that, and it shows in pos - oldPos, not in the force.
TEST(InteractiveObjectVacuumTest, Force_FrictionTakesSomeOfTheSidewaysSpeed)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"VacuumOn", "1"}, {"VacuumFriction", "0.5"}}));
    Tavrin::BaseParticle particle = particleAt(Vector2(4, 0));
    particle.oldPos = Vector2(4, -1);
    object.applyVacuumForce(&particle);
    EXPECT_NEAR(0.5f, (particle.pos - particle.oldPos).y, 1e-5f);
}

TEST(InteractiveObjectVacuumTest, Force_NoReachOrNoScaleGivesNothing)
{
    InteractiveObject reachless(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(reachless, props({{"VacuumOn", "1"}, {"VacuumMaxD", "0"}}));
    Tavrin::BaseParticle particle = particleAt(Vector2(1, 0));
    reachless.applyVacuumForce(&particle);
    EXPECT_EQ(Vector2(0, 0), particle.force);

    FakeWorld world;
    // With a scale of zero the arc's points have no distance between them, so a division by a
    // length would show up as NaN. Ten updates cover two occlusion passes.
    InteractiveObject flat(Vector2(0, 0), 0.0f, Vector2(0, 0), true, false);
    flat.setWorld(&world);
    complete(flat, props({{"VacuumOn", "1"}}));
    for (int i = 0; i < 10; ++i)
        flat.update(1.0f / 60.0f);
    for (Vector2 const& p : flat.getShapes()[0])
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
}

TEST(InteractiveObjectVacuumTest, Occlusion_EveryFifthUpdateAndCutAtTheHit)
{
    FakeWorld world;
    world.hitDistance = 3.0f;
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setWorld(&world);
    complete(object, props({{"VacuumOn", "1"}}));
    for (int i = 0; i < 15; ++i)
        object.update(1.0f / 60.0f);
    // A pass every fifth update makes 3 in 15 updates, each with the 20 rays of the default arc.
    EXPECT_EQ(3 * 20, world.rays);
    // Two units past the hit.
    for (size_t k = 1; k < object.getShapes()[0].size(); ++k)
        EXPECT_NEAR(5.0f, object.getShapes()[0][k].length(), 1e-4f);
}

// Three updates add up to 0.05 s, short of the 0.06 s off phase; the fourth reaches 0.067 s and
// switches on. Its 20 rays must come in that same update, without waiting for a fifth.
TEST(InteractiveObjectVacuumTest, Occlusion_TimerSwitchingOnMeasuresAtOnce)
{
    FakeWorld world;
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setWorld(&world);
    complete(object, props({{"VacuumOn", "0"}, {"Timer0", "0 0.06"}, {"Timer1", "1 10"}}));
    for (int i = 0; i < 3; ++i)
        object.update(1.0f / 60.0f);
    EXPECT_EQ(0, world.rays);
    object.update(1.0f / 60.0f);
    EXPECT_TRUE(object.isVacuumOn());
    EXPECT_EQ(20, world.rays);
    // The phase clock restarts at zero; the 0.007 s of overshoot is not carried over.
    EXPECT_FLOAT_EQ(0.0f, object.getVacuumSwitchTime());
}

TEST(InteractiveObjectVacuumTest, Switch_TurnsTheZoneOnAndOff)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"VacuumOn", "0"}}));
    object.setMotorOn(true);
    EXPECT_TRUE(object.isVacuumOn());
    object.setMotorOn(false);
    EXPECT_FALSE(object.isVacuumOn());
}

TEST(InteractiveObjectVacuumTest, Filter_IgnoresItselfBalloonPoppersAndNonOccluders)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    InteractiveObject wall(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    InteractiveObject popper(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(popper, props({{"PopsBalloons", "1"}}));
    for (auto const& row : std::vector<std::pair<InteractiveObject*, bool>>{
             {&object, true}, {&wall, false}, {&popper, true}}) {
        // A new record for each row, so an ignore flag set for one object can't carry over to the
        // next.
        Varno::WorldServices::RaycastFilterParameters record;
        record.object = row.first;
        object.vacuumRaycastFilterCallback(&record);
        EXPECT_EQ(row.second, record.ignore);
    }
}

class InteractiveObjectResponseTest : public testing::Test {
protected:
    InteractiveObjectResponseTest() : fluids(100, Tavrin::AABB(Vector2(-10, -10), Vector2(10, 10))) {}

    // Leaves the new drop's type and index in description, which the test then passes to the
    // collision and removal calls. It therefore tracks one drop at a time.
    Tavrin::FluidParticle* add(Vector2 const& pos, Vector2 const& oldPos)
    {
        description.fluidType = GC::FLUID_TYPE_WATER;
        description.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, pos, oldPos, 0.0f);
        return fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(description.particleIndex);
    }

    Varno::Fluids fluids;
    Varno::ParticleDescription description;
};

TEST_F(InteractiveObjectResponseTest, Solid_HeadOnBouncesAtFivePercentAndTangentialSpeedStays)
{
    // Clockwise square: normals point out.
    ShapedObject object;
    object.shapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    struct Row {
        Vector2 pos;
        Vector2 oldPos;
        Vector2 at;
        Vector2 velocity;
    };
    // The top edge is y = 1. A step of (0, -1) comes back as 0.05, and a sideways 1 is kept. The
    // last drop is already moving outward, so only pos is moved to the edge: with oldPos still at
    // 0.5 its speed becomes 1 - 0.5 = 0.5.
    for (Row const& row : std::vector<Row>{{Vector2(0, 0.9f), Vector2(0, 1.9f), Vector2(0, 1), Vector2(0, 0.05f)},
                                           {Vector2(0, 0.9f), Vector2(-1, 1.9f), Vector2(0, 1), Vector2(1, 0.05f)},
                                           {Vector2(0, 0.9f), Vector2(0, 0.5f), Vector2(0, 1), Vector2(0, 0.5f)}}) {
        Tavrin::FluidParticle* particle = add(row.pos, row.oldPos);
        ASSERT_NE(nullptr, particle);
        // Starts true so that the check below proves the call wrote it.
        bool remove = true;
        object.particleHasCollided(&fluids, description, 0, remove);
        EXPECT_FALSE(remove);
        EXPECT_NEAR(row.at.x, particle->pos.x, 1e-5f);
        EXPECT_NEAR(row.at.y, particle->pos.y, 1e-5f);
        Vector2 const v = particle->pos - particle->oldPos;
        EXPECT_NEAR(row.velocity.x, v.x, 1e-5f);
        EXPECT_NEAR(row.velocity.y, v.y, 1e-5f);
        // The next add overwrites description, so the drop must go while its index is still known.
        fluids.removeParticle(description);
    }
}
