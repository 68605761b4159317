// Two-dimensional geometry the world and level objects share: segment crossings,
// point and segment distances, damped springs and the cubic Bezier point.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class VectorTools {
public:
    // True when the segments cross, end points included; the fractions are
    // written even when the crossing lies outside a segment, and stay 0 for
    // parallel lines.
    static bool lineIntersect(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1, Vector2 const& B2,
                              Vector2& point, float& ua, float& ub);
    static bool lineIntersect(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1, Vector2 const& B2,
                              Vector2& point);

    static Vector2 closestPointOnLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t);

    static float distToLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t);
    // d is the unit direction from A to B, normal (-d.y, d.x), length |B - A|.
    static float distToLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& d, Vector2 const& normal,
                                   float length, Vector2 const& P, float& t);
    static float distToLineSegmentSquared(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t);
    static float distToLineSegmentSquared(Vector2 const& A, Vector2 const& B, Vector2 const& d,
                                          Vector2 const& normal, float length, Vector2 const& P, float& t);

    // Segments that do not cross give the distance between their start points,
    // which is what the pool grouping was tuned with.
    static float distanceBetweenLineSegments(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1,
                                             Vector2 const& B2);
    static float distanceBetweenLineSegmentsSquared(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1,
                                                    Vector2 const& B2);

    // The force on end A; end B takes its negation.
    static Vector2 calculateSpringForce(Vector2 const& posA, Vector2 const& velA, Vector2 const& posB,
                                        Vector2 const& velB, float restLength, float stiffness, float damping);
    // d is the unit direction from B to A and length the current distance.
    static Vector2 calculateSpringForce(Vector2 const& d, float length, Vector2 const& velA, Vector2 const& velB,
                                        float restLength, float stiffness, float damping);
    // A rope: nothing while shorter than its rest length.
    static Vector2 calculateSpringForceAllowSlack(Vector2 const& posA, Vector2 const& velA, Vector2 const& posB,
                                                  Vector2 const& velB, float restLength, float stiffness,
                                                  float damping);

    // Start point, first control point, end point, second control point.
    static Vector2 bezierInterp(Vector2 const& P0, Vector2 const& C0, Vector2 const& P1, Vector2 const& C1, float t);
};

} // namespace Tavrin
