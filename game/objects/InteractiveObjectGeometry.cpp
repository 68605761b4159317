// A level object's polygons in its own space and in the world, its box, and
// the point, edge and ray questions asked of them.
#include "game/objects/InteractiveObject.h"

#include "engine/core/VectorTools.h"
#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Returned when there is no shape to measure, and also the starting best of the searches below. A
// shape 1000 units away or farther therefore gives the same answer as none, with point and normal
// left at zero.
constexpr float NO_SHAPE_DISTANCE = 1000.0f;

// The sign tells on which side of a the vector b lies; with a unit vector as one argument the
// magnitude is a perpendicular distance.
float cross(Vector2 const& a, Vector2 const& b) { return a.x * b.y - a.y * b.x; }

} // namespace

// ---------------------------------------------------------------- geometry

void InteractiveObject::addShape(std::vector<Vector2> const& polygon)
{
    // Both lists grow together because an index must mean the same polygon in local and in world
    // space.
    mShapes.push_back(polygon);
    mGlobalShapes.push_back(polygon);
    _updateGlobalShape(false);
}

// The pointer leads into mShapes, so adding, removing or replacing shapes can invalidate it. Edits
// made through it reach the world polygons at the next recompute, which updateShapes forces.
std::vector<Vector2>* InteractiveObject::getEditableLocalShape(int index)
{
    if (index < 0 || size_t(index) >= mShapes.size())
        return nullptr;
    return &mShapes[size_t(index)];
}

void InteractiveObject::removeShape(int index)
{
    if (index < 0 || size_t(index) >= mShapes.size())
        return;
    mShapes.erase(mShapes.begin() + index);
    if (size_t(index) < mGlobalShapes.size())
        mGlobalShapes.erase(mGlobalShapes.begin() + index);
    // The vacuum index has to follow the shift in the list. With the zone at 3, removing shape 1
    // moves it to 2, removing 3 itself gives -1, and removing 5 changes nothing.
    if (mVacuumShapeIndex == VACUUM_REQUESTED || mVacuumShapeIndex < index)
        return;
    mVacuumShapeIndex = mVacuumShapeIndex == index ? -1 : mVacuumShapeIndex - 1;
}

// Rebuilds the world polygons from nothing. They are sized first because _transformVertices writes
// only into points that exist, and the forced update then fills them even if the transform has not
// changed.
void InteractiveObject::updateShapes()
{
    mGlobalShapes.clear();
    for (std::vector<Vector2> const& polygon : mShapes)
        mGlobalShapes.emplace_back(polygon.size(), Vector2(0.0f, 0.0f));
    _updateGlobalShape(true);
}

void InteractiveObject::setLocalShapes(std::vector<std::vector<Vector2>> const& shapes)
{
    mShapes = shapes;
    updateShapes();
}

// Applies scale, then rotation, then translation. The point (1, 0) with scale 2, a quarter turn
// and position (10, 5) becomes (0, 2) and ends at (10, 7). The caller sizes out; local points
// beyond its size are dropped.
void InteractiveObject::_transformVertices(std::vector<Vector2> const& local, Vector2 const& position, float angle,
                                           Vector2 const& scale, std::vector<Vector2>& out)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    for (size_t k = 0; k < local.size() && k < out.size(); ++k) {
        float const x = local[k].x * scale.x;
        float const y = local[k].y * scale.y;
        out[k] = Vector2(position.x + x * c - y * s, position.y + x * s + y * c);
    }
}

// Brings the world polygons and the box up to date together. Unforced calls return early when
// position, scale and angle are all unchanged, so a change to the local points alone needs force.
void InteractiveObject::_updateGlobalShape(bool force)
{
    if (!force && !mWorldPosDirty && !mWorldScaleDirty && !mWorldAngleDirty)
        return;
    Vector2 const position = getWorldPosition();
    float const angle = getWorldAngle();
    Vector2 const scale = getWorldScale();
    mAABB.clear();
    for (size_t i = 0; i < mShapes.size(); ++i) {
        // While the vacuum is on and its countdown is not zero, the zone keeps its present world
        // points instead of being transformed afresh from its local outline. A forced update
        // overrides this.
        bool const keepOccluded = int32_t(i) == mVacuumShapeIndex && mVacuumOn && mVacuumOcclusionCountdown != 0 && !force;
        // An outline edited through getEditableLocalShape may have gained or lost points since the
        // last update.
        if (mGlobalShapes[i].size() != mShapes[i].size())
            mGlobalShapes[i].resize(mShapes[i].size());
        if (!keepOccluded)
            _transformVertices(mShapes[i], position, angle, scale, mGlobalShapes[i]);
        // Kept points count towards the box as well, so it covers the zone as it currently stands.
        for (Vector2 const& v : mGlobalShapes[i])
            mAABB.expandToInclude(v);
    }
    if (!mShapes.empty())
        return;
    // An object without shapes takes its box from its sprites. A 64 by 32 frame at scale 2 reaches
    // 64 and 32 units from the sprite's position; the sprite's angle plays no part.
    for (std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mSprites}) {
        for (SpriteInfo& info : *list) {
            Vector2 const frame = frameSize(info.sprite);
            Vector2 const s = info.sprite->getWorldScale();
            Vector2 const half(frame.x * s.x * 0.5f, frame.y * s.y * 0.5f);
            Vector2 const at = info.sprite->getWorldPosition();
            mAABB.expandToInclude(at - half);
            mAABB.expandToInclude(at + half);
        }
    }
}

// Counts how often the outline winds around p. In the square (0,0), (4,0), (4,4), (0,4) the point
// (2,2) gets +1 from the rising right edge and nothing from the falling left one, so it is inside.
bool InteractiveObject::shapeContains(Vector2 const& p, int shape) const
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return false;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(shape)];
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vector2 const& a = polygon[i];
        Vector2 const& b = polygon[(i + 1) % polygon.size()];
        float const side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // Each edge includes its lower end and excludes its upper one, so a vertex level with p is
        // not counted twice where two edges meet.
        if (a.y <= p.y && p.y < b.y && side > 0.0f)
            winding += 1;
        else if (b.y <= p.y && p.y < a.y && side < 0.0f)
            winding -= 1;
    }
    // Nonzero, not positive, because the vertices may run in either direction.
    return winding != 0;
}

// Shapes are tried in index order, so where they overlap the lowest index is reported; a miss sets
// shape to -1.
bool InteractiveObject::contains(Vector2 const& p, int& shape)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        if (shapeContains(p, int(s))) {
            shape = int(s);
            return true;
        }
    }
    shape = -1;
    return false;
}

// Projects p on the edge that starts at the given index and clamps to its ends. For the edge (0,0)
// to (10,0) and p at (4,3), m is 4, point is (4,0), t is 0.4 and the result is 9. The normal
// depends on the edge's direction and not on the side p is on.
float InteractiveObject::getClosestPointOnEdgeSquared(Vector2 const& p, std::vector<Vector2> const& polygon, int edge,
                                                      Vector2& point, Vector2& normal, float& t)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    t = 0.0f;
    // Squared so that the root taken by getClosestPointOnEdge yields NO_SHAPE_DISTANCE again.
    if (polygon.empty() || edge < 0 || size_t(edge) >= polygon.size())
        return NO_SHAPE_DISTANCE * NO_SHAPE_DISTANCE;
    Vector2 const a = polygon[size_t(edge)];
    Vector2 const b = polygon[(size_t(edge) + 1) % polygon.size()];
    float const length = (b - a).length();
    // Two coinciding points leave u at zero, so m is zero and the first point is the answer.
    Vector2 const u = length > 1e-8f ? (b - a) * (1.0f / length) : (b - a);
    float const m = dot(p - a, u);
    normal = Vector2(-u.y, u.x);
    if (m <= 0.0f) {
        point = a;
        return dot(p - a, p - a);
    }
    if (m >= length) {
        point = b;
        t = 1.0f;
        return dot(p - b, p - b);
    }
    point = a + u * m;
    t = m / length;
    float const d = cross(p - a, u);
    return d * d;
}

float InteractiveObject::getClosestPointOnEdge(Vector2 const& p, std::vector<Vector2> const& polygon, int edge,
                                               Vector2& point, Vector2& normal, float& t)
{
    return std::sqrt(getClosestPointOnEdgeSquared(p, polygon, edge, point, normal, t));
}

// Measures against a world polygon by index, so p must be in world space.
float InteractiveObject::getClosestPointOnEdge(Vector2 const& p, int shape, int edge, Vector2& point, Vector2& normal,
                                               float& t)
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size()) {
        point = Vector2(0.0f, 0.0f);
        normal = Vector2(0.0f, 0.0f);
        t = 0.0f;
        return NO_SHAPE_DISTANCE;
    }
    return getClosestPointOnEdge(p, mGlobalShapes[size_t(shape)], edge, point, normal, t);
}

// Takes the nearest of the polygon's edges. Near a corner two edges can be equally close; the
// strict comparison keeps the one with the lower index, and with it that edge's normal.
float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal, int& edge,
                                                float& t)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    edge = 0;
    t = 0.0f;
    float best = NO_SHAPE_DISTANCE;
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return best;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(shape)];
    for (size_t e = 0; e < polygon.size(); ++e) {
        Vector2 q;
        Vector2 n;
        float f = 0.0f;
        float const d = getClosestPointOnEdge(p, polygon, int(e), q, n, f);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
            edge = int(e);
            t = f;
        }
    }
    return best;
}

float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal, int& edge)
{
    float t = 0.0f;
    return getClosestPointOnShape(p, shape, point, normal, edge, t);
}

float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal)
{
    int edge = 0;
    float t = 0.0f;
    return getClosestPointOnShape(p, shape, point, normal, edge, t);
}

// Searches all world polygons, the vacuum zone included, which rayIntersect can be told to skip.
float InteractiveObject::getClosestPoint(Vector2 const& p, Vector2& point, Vector2& normal)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    float best = NO_SHAPE_DISTANCE;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        Vector2 q;
        Vector2 n;
        float const d = getClosestPointOnShape(p, int(s), q, n);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
        }
    }
    return best;
}

// Finds the crossing nearest to from. On a miss, hit is to, distance is the full length and normal
// is left untouched, so callers should check the result before using the normal.
bool InteractiveObject::rayIntersect(Vector2 const& from, Vector2 const& to, float& distance, Vector2& hit,
                                     Vector2& normal, bool skipVacuumShape)
{
    float const full = (to - from).length();
    hit = to;
    distance = full;
    bool found = false;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        if (skipVacuumShape && int32_t(s) == mVacuumShapeIndex)
            continue;
        std::vector<Vector2> const& polygon = mGlobalShapes[s];
        for (size_t i = 0; i < polygon.size(); ++i) {
            Vector2 const& a = polygon[i];
            Vector2 const& b = polygon[(i + 1) % polygon.size()];
            Vector2 crossing;
            float ua = 0.0f;
            float ub = 0.0f;
            if (!Tavrin::VectorTools::lineIntersect(from, to, a, b, crossing, ua, ub))
                continue;
            // The fraction along the ray becomes a distance. Since it must beat the best so far,
            // which starts at the full length, a crossing exactly at to does not count.
            float const d = full * ua;
            if (d < distance) {
                distance = d;
                hit = crossing;
                Vector2 const u = unit(b - a);
                // Perpendicular to the edge in its vertex order, so it is not turned to face the
                // ray.
                normal = Vector2(-u.y, u.x);
                found = true;
            }
        }
    }
    return found;
}

} // namespace Varno
