// Segment, distance, spring and Bezier helpers on Vector2.
#include "engine/core/VectorTools.h"

#include <cmath>

namespace Tavrin {

namespace {

// Computes crossings, distances, spring forces and curve points from plain Vector2 values and
// keeps no state between calls. The point-to-segment functions first turn a segment into a
// direction, a normal and a length with prepareSegment; the overloads that take those three let a
// caller test many points against one segment without repeating the square root. The
// segment-to-segment distance asks lineIntersect first and goes on to those prepared overloads
// only when the crossing touches an end point. The spring functions likewise derive direction and
// length and hand them to the overload that holds the formula.
float dot(Vector2 const& a, Vector2 const& b)
{
    return a.x * b.x + a.y * b.y;
}

// A segment too short to give a direction keeps its raw difference, so a
// zero-length segment projects everything onto its start.
void prepareSegment(Vector2 const& A, Vector2 const& B, Vector2& d, Vector2& normal, float& length)
{
    d = B - A;
    length = d.length();
    if (length > 1e-8f)
        d = d / length;
    // The direction turned by a quarter: (1, 0) gives (0, 1). Being of unit length for a normal
    // segment, it turns a dot product straight into the distance from the line.
    normal = Vector2(-d.y, d.x);
}

} // namespace

// Solves A1 + ua * (A2 - A1) = B1 + ub * (B2 - B1). For A from (0, 0) to (4, 0) and B from (1, -1)
// to (1, 3) the denominator is 16, ua and ub are both 4 / 16 = 0.25, and the point is (1, 0). The
// point stays (0, 0) whenever the result is false.
bool VectorTools::lineIntersect(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1, Vector2 const& B2,
                                Vector2& point, float& ua, float& ub)
{
    point = Vector2(0.0f, 0.0f);
    ua = 0.0f;
    ub = 0.0f;
    // The cross product of the two segment vectors: 0 when they are parallel, also when they lie
    // on the same line and overlap. It grows with both lengths, so the limit below also turns away
    // extremely short segments.
    float const denominator = (B2.y - B1.y) * (A2.x - A1.x) - (B2.x - B1.x) * (A2.y - A1.y);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    ua = ((B2.x - B1.x) * (A1.y - B1.y) - (B2.y - B1.y) * (A1.x - B1.x)) / denominator;
    ub = ((A2.x - A1.x) * (A1.y - B1.y) - (A2.y - A1.y) * (A1.x - B1.x)) / denominator;
    if (ua < 0.0f || ua > 1.0f || ub < 0.0f || ub > 1.0f)
        return false;
    point = A1 + (A2 - A1) * ua;
    return true;
}

bool VectorTools::lineIntersect(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1, Vector2 const& B2,
                                Vector2& point)
{
    float ua = 0.0f;
    float ub = 0.0f;
    return lineIntersect(A1, A2, B1, B2, point, ua, ub);
}

// Projects P on the segment and clamps to its ends; t is the fraction of the way from A to B.
Vector2 VectorTools::closestPointOnLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t)
{
    Vector2 d;
    Vector2 normal;
    float length = 0.0f;
    prepareSegment(A, B, d, normal, length);
    float const s = dot(P - A, d);
    if (s <= 0.0f) {
        t = 0.0f;
        return A;
    }
    if (s >= length) {
        t = 1.0f;
        return B;
    }
    // Here s lies strictly between 0 and length, so the division cannot meet a zero length.
    t = s / length;
    return A + d * s;
}

float VectorTools::distToLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t)
{
    Vector2 d;
    Vector2 normal;
    float length = 0.0f;
    prepareSegment(A, B, d, normal, length);
    return distToLineSegment(A, B, d, normal, length, P, t);
}

// Beyond either end the distance is taken to that end point, otherwise along the normal. With A
// (0, 0) and B (4, 0), P (1, 3) gives s = 1, t = 0.25 and distance 3, while P (7, 4) gives t = 1
// and distance 5 from B. The direction must be of unit length, or s and length could not be
// compared.
float VectorTools::distToLineSegment(Vector2 const& A, Vector2 const& B, Vector2 const& d, Vector2 const& normal,
                                     float length, Vector2 const& P, float& t)
{
    Vector2 const AP = P - A;
    float const s = dot(AP, d);
    if (s <= 0.0f) {
        t = 0.0f;
        return AP.length();
    }
    if (s >= length) {
        t = 1.0f;
        return (P - B).length();
    }
    t = s / length;
    return std::fabs(dot(AP, normal));
}

float VectorTools::distToLineSegmentSquared(Vector2 const& A, Vector2 const& B, Vector2 const& P, float& t)
{
    Vector2 d;
    Vector2 normal;
    float length = 0.0f;
    prepareSegment(A, B, d, normal, length);
    return distToLineSegmentSquared(A, B, d, normal, length, P, t);
}

// Follows the same three cases as the plain distance but takes no square root, which is enough for
// comparing against a squared limit.
float VectorTools::distToLineSegmentSquared(Vector2 const& A, Vector2 const& B, Vector2 const& d,
                                            Vector2 const& normal, float length, Vector2 const& P, float& t)
{
    Vector2 const AP = P - A;
    float const s = dot(AP, d);
    if (s <= 0.0f) {
        t = 0.0f;
        return dot(AP, AP);
    }
    if (s >= length) {
        t = 1.0f;
        Vector2 const BP = P - B;
        return dot(BP, BP);
    }
    t = s / length;
    float const across = dot(AP, normal);
    return across * across;
}

namespace {

// The closest approach of two segments, as a distance or as its square.
float segmentsApart(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1, Vector2 const& B2, bool squared)
{
    Vector2 point;
    float ua = 0.0f;
    float ub = 0.0f;
    if (!VectorTools::lineIntersect(A1, A2, B1, B2, point, ua, ub)) {
        Vector2 const between = B1 - A1;
        return squared ? dot(between, between) : between.length();
    }
    // A crossing strictly inside both segments is distance 0. One that falls exactly on an end
    // point goes on to the end-point distances below, whose smallest is then 0 up to rounding.
    if (ua > 0.0f && ua < 1.0f && ub > 0.0f && ub < 1.0f)
        return 0.0f;

    Vector2 dA, normalA, dB, normalB;
    float lengthA = 0.0f;
    float lengthB = 0.0f;
    prepareSegment(A1, A2, dA, normalA, lengthA);
    prepareSegment(B1, B2, dB, normalB, lengthB);
    // Picks the squared or plain measure for each of the four end points, so that the minimum
    // compares values of one kind. The fraction t is not needed here.
    auto toSegment = [squared](Vector2 const& A, Vector2 const& B, Vector2 const& d, Vector2 const& normal,
                               float length, Vector2 const& P) {
        float t = 0.0f;
        return squared ? VectorTools::distToLineSegmentSquared(A, B, d, normal, length, P, t)
                       : VectorTools::distToLineSegment(A, B, d, normal, length, P, t);
    };
    float best = toSegment(A1, A2, dA, normalA, lengthA, B1);
    best = std::fmin(best, toSegment(A1, A2, dA, normalA, lengthA, B2));
    best = std::fmin(best, toSegment(B1, B2, dB, normalB, lengthB, A1));
    best = std::fmin(best, toSegment(B1, B2, dB, normalB, lengthB, A2));
    return best;
}

} // namespace

float VectorTools::distanceBetweenLineSegments(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1,
                                               Vector2 const& B2)
{
    return segmentsApart(A1, A2, B1, B2, false);
}

float VectorTools::distanceBetweenLineSegmentsSquared(Vector2 const& A1, Vector2 const& A2, Vector2 const& B1,
                                                      Vector2 const& B2)
{
    return segmentsApart(A1, A2, B1, B2, true);
}

Vector2 VectorTools::calculateSpringForce(Vector2 const& posA, Vector2 const& velA, Vector2 const& posB,
                                          Vector2 const& velB, float restLength, float stiffness, float damping)
{
    Vector2 d = posA - posB;
    float const length = d.length();
    // Coincident ends have no direction to push along.
    d = length > 1e-4f ? d / length : Vector2(0.0f, 0.0f);
    return calculateSpringForce(d, length, velA, velB, restLength, stiffness, damping);
}

Vector2 VectorTools::calculateSpringForce(Vector2 const& d, float length, Vector2 const& velA, Vector2 const& velB,
                                          float restLength, float stiffness, float damping)
{
    // Positive pushes A away from B, negative pulls it closer. With rest length 10, length 8,
    // stiffness 5, damping 0.5 and the ends parting at speed 3 along d, it is 2 * 5 - 0.5 * 3 =
    // 8.5. Velocity across d is not damped.
    float const magnitude = (restLength - length) * stiffness - damping * dot(velA - velB, d);
    return d * magnitude;
}

Vector2 VectorTools::calculateSpringForceAllowSlack(Vector2 const& posA, Vector2 const& velA, Vector2 const& posB,
                                                    Vector2 const& velB, float restLength, float stiffness,
                                                    float damping)
{
    Vector2 d = posA - posB;
    float const length = d.length();
    d = length > 1e-4f ? d / length : Vector2(0.0f, 0.0f);
    // At exactly the rest length the rope counts as taut: the stiffness term is 0 but damping
    // still acts.
    if (restLength - length > 0.0f)
        return Vector2(0.0f, 0.0f);
    return calculateSpringForce(d, length, velA, velB, restLength, stiffness, damping);
}

// The weights add up to 1 for every t; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The end point is
// the third argument, yet takes the last weight. t is not clamped, so values outside 0 to 1 run
// past the ends.
Vector2 VectorTools::bezierInterp(Vector2 const& P0, Vector2 const& C0, Vector2 const& P1, Vector2 const& C1, float t)
{
    float const m = 1.0f - t;
    float const w0 = m * m * m;
    float const w1 = 3.0f * m * m * t;
    float const w2 = 3.0f * m * t * t;
    float const w3 = t * t * t;
    return Vector2(w0 * P0.x + w1 * C0.x + w2 * C1.x + w3 * P1.x,
                   w0 * P0.y + w1 * C0.y + w2 * C1.y + w3 * P1.y);
}

} // namespace Tavrin
