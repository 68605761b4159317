/*
 * Feeds hand-computed positions, damping factors and accelerations to the integrator and compares
 * what comes back. A step moves the position, leaves the former position in the old array and
 * derives the velocity from the two. The velocity pass is also tested on its own, because it
 * divides by the time step.
 */
#include "engine/particles/VerletIntegrator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::Vector2;
using Tavrin::VerletIntegrator;

TEST(VerletIntegratorTest, StartsWithTheDefaultDampingAndCopiesIt)
{
    VerletIntegrator fresh;
    EXPECT_FLOAT_EQ(1e-4f, fresh.getDamping());
    EXPECT_FLOAT_EQ(VerletIntegrator::DAMPING, fresh.getDamping());

    fresh.setDamping(0.02f);
    VerletIntegrator copied(fresh);
    VerletIntegrator assigned;
    assigned = fresh;
    EXPECT_FLOAT_EQ(0.02f, copied.getDamping());
    EXPECT_FLOAT_EQ(0.02f, assigned.getDamping());
}

TEST(VerletIntegratorTest, StepRepeatsTheDampedDisplacementAndAddsTheAcceleration)
{
    struct Row {
        std::string why;
        float damping;
        Vector2 pos, oldPos, acc;
        float dt;
        Vector2 expectedPos;
    };
    // new = pos + (pos - old) * (1 - d) + acc * dt * dt
    std::vector<Row> const rows = {
        {"at rest, no force", 1e-4f, {5, 5}, {5, 5}, {0, 0}, 0.5f, {5, 5}},
        {"coasting, default damping", 1e-4f, {10, 0}, {8, 0}, {0, 0}, 1.0f, {10 + 2 * 0.9999f, 0}},
        {"coasting, strong damping", 0.5f, {0, 4}, {0, 0}, {0, 0}, 1.0f, {0, 6}},
        {"negative damping speeds up", -0.02f, {1, 1}, {0, 0}, {0, 0}, 1.0f, {1 + 1.02f, 1 + 1.02f}},
        {"acceleration from rest", 0.0f, {0, 0}, {0, 0}, {4, -8}, 0.5f, {1, -2}},
        {"both", 0.1f, {2, 0}, {1, 0}, {0, 10}, 0.1f, {2 + 0.9f, 0.1f}},
    };
    for (Row const& row : rows) {
        VerletIntegrator integrator;
        integrator.setDamping(row.damping);
        // The second entry is a sentinel: the count passed is 1, so even an acceleration of 100
        // must leave it at (7, 7).
        Vector2 pos[2] = {row.pos, {7, 7}};
        Vector2 old[2] = {row.oldPos, {7, 7}};
        Vector2 vel[2];
        Vector2 acc[2] = {row.acc, {100, 100}};
        integrator.integrateParticles(pos, old, vel, acc, row.dt, 1);
        EXPECT_NEAR(row.expectedPos.x, pos[0].x, 1e-5f) << row.why;
        EXPECT_NEAR(row.expectedPos.y, pos[0].y, 1e-5f) << row.why;
        EXPECT_EQ(row.pos, old[0]) << row.why;
        // Velocity is the move just made over dt: "both" gives (2.9 - 2) / 0.1 = 9 in x. Dividing
        // by 0.1 makes a position error ten times larger, and the tolerance is ten times wider
        // too.
        EXPECT_NEAR((row.expectedPos.x - row.pos.x) / row.dt, vel[0].x, 1e-4f) << row.why;
        EXPECT_NEAR((row.expectedPos.y - row.pos.y) / row.dt, vel[0].y, 1e-4f) << row.why;
        EXPECT_EQ(Vector2(7, 7), pos[1]) << row.why << ": only count entries move";
    }
}

TEST(VerletIntegratorTest, StepOfNoTimeKeepsTheVelocitiesInsteadOfDividingByZero)
{
    VerletIntegrator integrator;
    Vector2 pos[1] = {{3, 0}};
    Vector2 old[1] = {{1, 0}};
    Vector2 vel[1] = {{9, 9}};
    integrator.integrateVelocities(pos, old, vel, 0.0f, 1);
    EXPECT_EQ(Vector2(9, 9), vel[0]);
    // The same arrays with a usable step: (3 - 1) / 0.5 = 4 replaces the kept 9.
    integrator.integrateVelocities(pos, old, vel, 0.5f, 1);
    EXPECT_EQ(Vector2(4, 0), vel[0]);
}
