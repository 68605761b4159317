/*
 * Checks the 2D geometry, spring and Bezier helpers in VectorTools with small inputs whose answers
 * can be worked out by hand. One table of segment pairs drives both the intersection test and the
 * segment distance test, so a row added there must be right for both. Output arguments are set to
 * values no row expects before most calls, which shows that the helper really wrote them. The
 * remaining tests cover a crossing outside a segment, zero-length segments, and spring forms that
 * must agree.
 */
#include "engine/core/VectorTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tavrin::Vector2;
using Tavrin::VectorTools;

// ua and ub are the fractions along A1-A2 and B1-B2 at which the lines meet. For parallel lines
// the row expects point, ua and ub to be zero.
struct CrossingRow {
    char const* what;
    Vector2 A1, A2, B1, B2;
    bool crosses;
    Vector2 point;
    float ua, ub;
    float distance;
};

// A miss is measured from A1 to B1, not between the nearest points: "parallel far" gives sqrt(5 *
// 5 + 1 * 1) = sqrt(26). Touching ends count as a crossing, with ua = 1 and ub = 0.
std::vector<CrossingRow> const CROSSINGS = {
    { "inside both", { 0, 0 }, { 2, 0 }, { 1, -1 }, { 1, 1 }, true, { 1, 0 }, 0.5f, 0.5f, 0.0f },
    { "parallel", { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, false, { 0, 0 }, 0.0f, 0.0f, 1.0f },
    { "parallel far", { 0, 0 }, { 1, 0 }, { 5, 1 }, { 6, 1 }, false, { 0, 0 }, 0.0f, 0.0f, std::sqrt(26.0f) },
    { "touching ends", { 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 1 }, true, { 1, 0 }, 1.0f, 0.0f, 0.0f },
};

TEST(VectorTools, LineIntersect_ReportsCrossingPointAndFractions)
{
    for (CrossingRow const& row : CROSSINGS) {
        SCOPED_TRACE(row.what);
        // No row expects 9, so a call that returned false without clearing its outputs would fail
        // here.
        Vector2 point(9, 9);
        float ua = 9.0f;
        float ub = 9.0f;
        EXPECT_EQ(row.crosses, VectorTools::lineIntersect(row.A1, row.A2, row.B1, row.B2, point, ua, ub));
        EXPECT_FLOAT_EQ(row.point.x, point.x);
        EXPECT_FLOAT_EQ(row.point.y, point.y);
        EXPECT_FLOAT_EQ(row.ua, ua);
        EXPECT_FLOAT_EQ(row.ub, ub);
        Vector2 shortPoint(9, 9);
        EXPECT_EQ(row.crosses, VectorTools::lineIntersect(row.A1, row.A2, row.B1, row.B2, shortPoint));
        // The short overload must give the same point as the full one, on a miss as well.
        EXPECT_EQ(point, shortPoint);
    }
}

TEST(VectorTools, DistanceBetweenLineSegments_FollowsCrossingCases)
{
    for (CrossingRow const& row : CROSSINGS) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(row.distance, VectorTools::distanceBetweenLineSegments(row.A1, row.A2, row.B1, row.B2), 1e-5f);
        EXPECT_NEAR(row.distance * row.distance,
                    VectorTools::distanceBetweenLineSegmentsSquared(row.A1, row.A2, row.B1, row.B2), 1e-4f);
    }
}

TEST(VectorTools, LineIntersect_CrossingOutsideASegmentIsFalseButKeepsFractions)
{
    Vector2 point(9, 9);
    float ua = 0.0f;
    float ub = 0.0f;
    // The lines meet at (2, 0), twice A's length from its start and halfway along B. The result is
    // false and the point is zeroed, yet ua = 2 and ub = 0.5 still tell the caller where the lines
    // cross.
    EXPECT_FALSE(VectorTools::lineIntersect({ 0, 0 }, { 1, 0 }, { 2, -1 }, { 2, 1 }, point, ua, ub));
    EXPECT_EQ(Vector2(0, 0), point);
    EXPECT_FLOAT_EQ(2.0f, ua);
    EXPECT_FLOAT_EQ(0.5f, ub);
}

// In the first case A's end (2, 0) lies on B, so one end-to-segment distance is 0. In the second,
// B's line would meet A only before B starts, so the result is the distance from (0, 0) to (1, 1),
// although the perpendicular gap is 1.
TEST(VectorTools, DistanceBetweenLineSegments_EndOnOtherSegmentTakesSmallestPointDistance)
{
    // B's line crosses A at A's end (ua = 1) while B runs on past it.
    EXPECT_NEAR(0.0f, VectorTools::distanceBetweenLineSegments({ 0, 0 }, { 2, 0 }, { 2, -1 }, { 2, 1 }), 1e-6f);
    // A T shape whose stem stops short of the bar is a miss: start-point distance.
    EXPECT_NEAR(std::sqrt(2.0f),
                VectorTools::distanceBetweenLineSegments({ 0, 0 }, { 2, 0 }, { 1, 1 }, { 1, 2 }), 1e-5f);
}

struct PointRow {
    Vector2 P;
    Vector2 closest;
    float t;
    float distance;
};

TEST(VectorTools, PointToSegment_ClampsToEndsAndMeasuresPerpendicularInside)
{
    // The raw fraction is P.x / 2, so x = -1 gives -0.5 and clamps to 0, and x = 3 gives 1.5 and
    // clamps to 1. The first two rows show that the side of the line does not affect the sign of
    // the distance.
    std::vector<PointRow> const rows = {
        { { 1, 5 }, { 1, 0 }, 0.5f, 5.0f },
        { { 1, -5 }, { 1, 0 }, 0.5f, 5.0f },
        { { -1, 1 }, { 0, 0 }, 0.0f, std::sqrt(2.0f) },
        { { 3, 1 }, { 2, 0 }, 1.0f, std::sqrt(2.0f) },
    };
    Vector2 const A(0, 0);
    Vector2 const B(2, 0);
    // Direction, normal and the length 2 passed below are precomputed from A and B; if the segment
    // changes, all three must change with it.
    Vector2 const d(1, 0);
    Vector2 const normal(0, 1);
    for (PointRow const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.P.x << "," << row.P.y);
        float t = -1.0f;
        Vector2 const closest = VectorTools::closestPointOnLineSegment(A, B, row.P, t);
        EXPECT_FLOAT_EQ(row.closest.x, closest.x);
        EXPECT_FLOAT_EQ(row.closest.y, closest.y);
        EXPECT_FLOAT_EQ(row.t, t);

        // Reset before each call, or a helper that left t alone would pass on the previous result.
        t = -1.0f;
        EXPECT_FLOAT_EQ(row.distance, VectorTools::distToLineSegment(A, B, row.P, t));
        EXPECT_FLOAT_EQ(row.t, t);
        t = -1.0f;
        EXPECT_FLOAT_EQ(row.distance, VectorTools::distToLineSegment(A, B, d, normal, 2.0f, row.P, t));
        EXPECT_FLOAT_EQ(row.t, t);
        t = -1.0f;
        EXPECT_FLOAT_EQ(row.distance * row.distance, VectorTools::distToLineSegmentSquared(A, B, row.P, t));
        EXPECT_FLOAT_EQ(row.t, t);
        t = -1.0f;
        EXPECT_FLOAT_EQ(row.distance * row.distance,
                        VectorTools::distToLineSegmentSquared(A, B, d, normal, 2.0f, row.P, t));
        EXPECT_FLOAT_EQ(row.t, t);
    }
}

TEST(VectorTools, DegenerateSegment_MeasuresToItsPoint)
{
    // From (1, 1) to (4, 5) is (3, 4), hence 5 and 25. With no length to divide by, t must come
    // out as 0.
    Vector2 const A(1, 1);
    float t = -1.0f;
    EXPECT_FLOAT_EQ(5.0f, VectorTools::distToLineSegment(A, A, { 4, 5 }, t));
    EXPECT_FLOAT_EQ(0.0f, t);
    t = -1.0f;
    EXPECT_FLOAT_EQ(25.0f, VectorTools::distToLineSegmentSquared(A, A, { 4, 5 }, t));
    EXPECT_FLOAT_EQ(0.0f, t);
    t = -1.0f;
    EXPECT_EQ(A, VectorTools::closestPointOnLineSegment(A, A, { 4, 5 }, t));
    EXPECT_FLOAT_EQ(0.0f, t);
}

// Both forces are the ones acting on A; slackForce is for the variant that does not push when the
// spring is short.
struct SpringRow {
    char const* what;
    Vector2 posA, velA, posB, velB;
    float restLength;
    Vector2 force;
    Vector2 slackForce;
};

TEST(VectorTools, Springs_PushPullAndDampAlongTheSpring)
{
    // Stiffness 2, damping 0.5 throughout.
    std::vector<SpringRow> const rows = {
        { "compressed pushes A away", { 1, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, 3.0f, { 4, 0 }, { 0, 0 } },
        { "stretched pulls A back", { 5, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, 3.0f, { -4, 0 }, { -4, 0 } },
        { "damping opposes separation", { 0, 3 }, { 0, 2 }, { 0, 0 }, { 0, 0 }, 3.0f, { 0, -1 }, { 0, -1 } },
        { "side velocity is not damped", { 0, 3 }, { 7, 0 }, { 0, 0 }, { 0, 0 }, 3.0f, { 0, 0 }, { 0, 0 } },
        { "equal positions have no direction", { 2, 2 }, { 3, -1 }, { 2, 2 }, { -4, 1 }, 3.0f, { 0, 0 }, { 0, 0 } },
    };
    // The force is (rest - length) * 2 minus 0.5 times the speed along the line from B to A.
    // Compressed gives (3 - 1) * 2 = 4, stretched (3 - 5) * 2 = -4. At exactly the rest length
    // only damping is left, -0.5 * 2 = -1, and the slack variant keeps it.
    for (SpringRow const& row : rows) {
        SCOPED_TRACE(row.what);
        Vector2 const force
            = VectorTools::calculateSpringForce(row.posA, row.velA, row.posB, row.velB, row.restLength, 2.0f, 0.5f);
        EXPECT_FLOAT_EQ(row.force.x, force.x);
        EXPECT_FLOAT_EQ(row.force.y, force.y);
        Vector2 const slack = VectorTools::calculateSpringForceAllowSlack(row.posA, row.velA, row.posB, row.velB,
                                                                          row.restLength, 2.0f, 0.5f);
        EXPECT_FLOAT_EQ(row.slackForce.x, slack.x);
        EXPECT_FLOAT_EQ(row.slackForce.y, slack.y);
    }
}

TEST(VectorTools, PreparedSpring_MatchesPositionForm)
{
    // This form takes the unit direction from B to A and the length instead of positions; (6, 8)
    // has length 10 and direction (0.6, 0.8).
    Vector2 const prepared
        = VectorTools::calculateSpringForce({ 0.6f, 0.8f }, 10.0f, { 1, 1 }, { 0, 0 }, 4.0f, 3.0f, 2.0f);
    Vector2 const direct
        = VectorTools::calculateSpringForce({ 6, 8 }, { 1, 1 }, { 0, 0 }, { 0, 0 }, 4.0f, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(direct.x, prepared.x);
    EXPECT_FLOAT_EQ(direct.y, prepared.y);
    // (4 - 10) * 3 - 2 * 1.4 = -20.8 along (0.6, 0.8).
    EXPECT_FLOAT_EQ(-20.8f * 0.6f, prepared.x);
    EXPECT_FLOAT_EQ(-20.8f * 0.8f, prepared.y);
}

TEST(VectorTools, BezierInterp_RunsFromStartToEndThroughWeightedControls)
{
    Vector2 const P0(0, 0);
    Vector2 const C0(1, 3);
    Vector2 const P1(4, 0);
    Vector2 const C1(3, 3);
    // The end point P1 comes before its control C1 in the argument list. At 0.5 the weights are
    // 1/8, 3/8, 3/8 and 1/8, so y = 0.375 * 3 + 0.375 * 3 = 2.25.
    EXPECT_EQ(P0, VectorTools::bezierInterp(P0, C0, P1, C1, 0.0f));
    EXPECT_EQ(P1, VectorTools::bezierInterp(P0, C0, P1, C1, 1.0f));
    Vector2 const mid = VectorTools::bezierInterp(P0, C0, P1, C1, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, mid.x);
    EXPECT_FLOAT_EQ(2.25f, mid.y);
    // The first control pulls harder early on: 3 * 0.75^2 * 0.25 of C0.
    Vector2 const early = VectorTools::bezierInterp(P0, C0, P1, C1, 0.25f);
    EXPECT_FLOAT_EQ(0.421875f * 1.0f + 0.140625f * 3.0f + 0.015625f * 4.0f, early.x);
    EXPECT_FLOAT_EQ(0.421875f * 3.0f + 0.140625f * 3.0f, early.y);
}

} // namespace
