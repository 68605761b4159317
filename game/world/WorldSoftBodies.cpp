// Soft bodies (floaters, temperature balls, water balloons) against the
// terrain, each other and objects, and the raycast through the level.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "game/objects/Bomb.h"
#include "game/objects/Floater.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureBall.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// Gives the object as a soft body, or null if it is of another type or has no particles yet. A
// result that is not null has a body, which lets the collision methods use getBody() unchecked.
// The object itself must not be null.
Floater* World::_softBody(InteractiveObject* object)
{
    int const type = object->getObjectType();
    if (type != InteractiveObject::OT_FLOATER && type != InteractiveObject::OT_TEMPERATURE_BALL &&
        type != InteractiveObject::OT_WATER_BALLOON)
        return nullptr;
    Floater* body = dynamic_cast<Floater*>(object);
    return body != nullptr && body->getBody() != nullptr ? body : nullptr;
}

// Gives an algae cell a collision segment turned to suit one object. It overwrites the segment
// stored in the cell, so the result holds for the present test only and must be set again for the
// next body.
void World::_setTemporaryAlgaeEdge(GridCell const& cell, InteractiveObject* object)
{
    MaterialInfo& info = mTerrain->infoAt(cell.x, cell.y);
    Vector2 const centre = mTerrain->getGrid()->getCellPos(cell);
    float const h = std::fabs(mTerrain->getGrid()->getHalfCellSize().x);
    Vector2 const at = object->getWorldPosition();
    float const r = 0.7071f;
    Vector2 u(1.0f, 0.0f);
    // The segment will face along u with its components swapped: u = (1, 0) faces positive y and u
    // = (0, 1) faces positive x.
    switch (info.edgeTypes[1]) {
    case 1: u = Vector2(1.0f, 0.0f); break;
    case 2: u = Vector2(0.0f, 1.0f); break;
    case 3: u = Vector2(r, r); break;
    case 4: u = Vector2(-1.0f, 0.0f); break;
    // Codes 5 and 10 allow two opposite sides, and the one nearer the object is taken. For 5, an
    // object at greater y than the centre gets the side facing positive y.
    case 5: u = centre.y < at.y ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f); break;
    case 6: u = Vector2(-r, r); break;
    case 8: u = Vector2(0.0f, -1.0f); break;
    case 9: u = Vector2(r, -r); break;
    case 10: u = at.x < centre.x ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f); break;
    case 12: u = Vector2(-r, -r); break;
    default: {
        int const code = info.edgeTypes[1];
        Vector2 const w = code == 11 ? Vector2(1.0f, 0.0f)
                          : code == 7 ? Vector2(0.0f, 1.0f)
                          : code == 14 ? Vector2(-1.0f, 0.0f)
                          : code == 13 ? Vector2(0.0f, -1.0f)
                                       : Vector2(1.0f, 0.0f);
        Vector2 toObject = at - centre;
        if (toObject.length() > 1e-8f)
            toObject.normalise();
        // Components swapped, as the masks' directions are.
        Vector2 const a(toObject.y, toObject.x);
        // The segment turns towards the object when that lies on the side of w, and otherwise
        // keeps to w. An object exactly at the centre gives a zero vector and so w.
        u = dot(w, a) <= 0.0f ? w : a;
        break;
    }
    }
    // With h = 2 and u = (1, 0) the ends are centre + (-1, 2) and centre + (1, 2): a segment of
    // length h, set h away from the centre. The order of the ends matters, as _collideBodyPoint
    // takes its normal from start to end.
    info.segmentStart = centre + Vector2(h * u.y - h * u.x * 0.5f, h * u.x + h * u.y * 0.5f);
    info.segmentEnd = centre + Vector2(h * u.y + h * u.x * 0.5f, h * u.x - h * u.y * 0.5f);
}

// Tests one particle of a body against the cell it is in and corrects its position and speed.
// Returns true if the particle was changed, so the caller knows that the outline must be rebuilt.
bool World::_collideBodyPoint(Floater* body, Tavrin::Particle& point)
{
    GridCell const cell = mTerrain->getGrid()->getCellForPos(point.pos);
    MaterialInfo& M = mTerrain->infoAt(cell.x, cell.y);
    bool const algae = M.material == GC::MATERIAL_ALGAE;
    if (M.collision == COLLISION_NONE && !algae && M.material != GC::MATERIAL_COAL)
        return false;
    // Told before any early return for coal or distance, so a ball learns of a touch even when its
    // particle is not moved.
    if (body->getObjectType() == InteractiveObject::OT_TEMPERATURE_BALL) {
        if (auto* ball = dynamic_cast<TemperatureBall*>(body))
            ball->hasCollidedWithMaterial(cell, GC::MaterialType(M.material));
    }
    // Coal only marks a balloon for popping (the caller pops it).
    if (M.material == GC::MATERIAL_COAL)
        return false;
    MaterialInfo* E = &M;
    if (algae) {
        // Uses the position of the whole body, not of this particle, so all its points in the cell
        // meet the same side.
        _setTemporaryAlgaeEdge(cell, body);
    } else if (M.collision == COLLISION_SOLID) {
        // Clamped: the old position may lie outside the level.
        GridCell const from = mTerrain->getGrid()->getCellForPos(point.oldPos);
        MaterialInfo& O = mTerrain->infoAt(from.x, from.y);
        // A solid cell has no segment of its own to use, so one is looked for through the cell the
        // particle came from.
        if (O.collision == COLLISION_EDGE) {
            E = &O;
        } else if (O.collision == COLLISION_NONE) {
            // Came straight from open space: it goes back there, and with both positions equal its
            // speed is zero.
            point.pos = point.oldPos;
            return true;
        } else if (O.nearestEdgeIndex >= 0 && mTerrain->cellsByIndex().contains(O.nearestEdgeIndex) &&
                   mTerrain->cellsByIndex()[O.nearestEdgeIndex].collision == COLLISION_EDGE) {
            // Came from solid as well: the nearest edge recorded for that cell serves, if it is
            // still an edge.
            E = &mTerrain->cellsByIndex()[O.nearestEdgeIndex];
        } else {
            Vector2 const P = point.pos;
            point.pos = point.oldPos;
            // With no edge to use, the particle goes back one step and keeps its speed. From 3 to
            // 5 it becomes position 3 with old position 1, still moving by 2.
            point.oldPos = point.oldPos * 2.0f - P;
            return true;
        }
    }
    // The normal points to the left of the line from start to end: (0, 0) to (2, 0) gives (0, 1).
    // Segments must run so that open space lies on that side.
    Vector2 n(-(E->segmentEnd.y - E->segmentStart.y), E->segmentEnd.x - E->segmentStart.x);
    if (n.length() > 1e-8f)
        n.normalise();
    // The signed distance from the segment's line, negative behind it. At the collision radius or
    // beyond there is no contact.
    float const d = dot(point.pos - E->segmentStart, n);
    if (d >= GC::PARTICLE_COLLISION_RADIUS)
        return false;
    Vector2 V = point.pos - point.oldPos;
    // Taken back to the line, then 0.1 out along the normal.
    Vector2 const moved = point.pos - n * d + n * 0.1f;
    float const vn = dot(V, n);
    if (vn <= 0.0f) {
        // Reflected, then both parts halved: a soft body loses more than a drop.
        Vector2 const normalPart = n * vn;
        // For V = (2, -4) and n = (0, 1) the normal part is (0, -4), the reflection (2, 4) and the
        // result (1, 2). A particle already moving away keeps its V.
        V = ((V - normalPart) - normalPart) * 0.5f;
    }
    point.pos = moved;
    // The old position moves too; otherwise the push out of the wall would itself count as speed.
    point.oldPos = moved - V;
    return true;
}

// Works in two passes: the body's particles against the cells, then the terrain's corners against
// the body's outline. The second catches a corner that pokes in between two particles.
void World::_resolveSoftBodyAgainstTerrain(Floater* body)
{
    Tavrin::AABB const box = body->getWorldAABB();
    if (!box.intersects(mTerrain->getBounds())) {
        float const x = body->getWorldPosition().x;
        // Bodies beyond the left or right side are removed, but one above or below stays unless
        // this is a bonus level. Water balloons are not removed here at all.
        if ((x < mTerrain->getBounds().min.x || x > mTerrain->getBounds().max.x || mBonusLevel) &&
            body->getObjectType() != InteractiveObject::OT_WATER_BALLOON)
            body->setRemove(true);
        return;
    }
    Tavrin::ParticleSet* points = body->getBody();
    bool moved = false;
    bool onCoal = false;
    bool const balloon = body->getObjectType() == InteractiveObject::OT_WATER_BALLOON;
    for (int32_t i = 0; i < body->getBodySize(); ++i) {
        Tavrin::Particle* point = points->getParticle(i);
        if (point == nullptr || !mTerrain->getBounds().contains(point->pos))
            continue;
        // Looked up before the particle is tested, as _collideBodyPoint reports coal as no
        // collision. One particle on coal is enough.
        if (balloon && !onCoal) {
            GridCell const cell = mTerrain->getGrid()->getCellForPos(point->pos);
            onCoal = mTerrain->infoAt(cell.x, cell.y).material == GC::MATERIAL_COAL;
        }
        if (_collideBodyPoint(body, *point))
            moved = true;
    }
    // Rebuilt before the second pass, whose contains tests need the outline as the particles now
    // are.
    if (moved)
        body->_updateGlobalShape(false);

    // Terrain corners inside the body push its outline back out.
    GridCell const a = mTerrain->getGrid()->getCellForPos(Vector2(box.min.x, box.max.y));
    GridCell const b = mTerrain->getGrid()->getCellForPos(Vector2(box.max.x, box.min.y));
    // The loops sort the two corners themselves, so it does not matter whether rows run with or
    // against y.
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            MaterialInfo const& info = mTerrain->infoAt(x, y);
            bool const centreOnly = info.material == GC::MATERIAL_ALGAE || info.material == GC::MATERIAL_COAL;
            if (info.collision != COLLISION_EDGE && !centreOnly)
                continue;
            // Algae and coal are tested by the middle of the cell alone; an edge cell by both ends
            // of its segment.
            Vector2 const corners[2] = {centreOnly ? mTerrain->getGrid()->getCellPos(cellAt(x, y)) : info.segmentStart,
                                        info.segmentEnd};
            for (int c = 0; c < (centreOnly ? 1 : 2); ++c) {
                int shape = 0;
                if (!body->contains(corners[c], shape))
                    continue;
                Vector2 q;
                Vector2 normal;
                int segment = 0;
                float t = 0.0f;
                float const distance = body->getClosestPointOnShape(corners[c], shape, q, normal, segment, t);
                // Only shape 0 is accepted, as its segment number is used as the index of a
                // particle.
                if (shape != 0 || segment < 0 || segment >= body->getBodySize())
                    continue;
                Tavrin::Particle* first = points->getParticle(segment);
                Tavrin::Particle* next = points->getParticle((segment + 1) % body->getBodySize());
                first->pos = first->pos - normal * (distance * t);
                next->pos = next->pos - normal * (distance * (1.0f - t));
                // Rebuilt after each push, so the next corner is tested against the moved outline
                // and not pushed out twice.
                body->_updateGlobalShape(false);
            }
        }
    }
    // Popping waits until both passes have finished with the particles.
    if (onCoal)
        body->doPop(7);
}

// Tests the particles of a against the outline of b. Particles of b inside a are not looked for,
// so finding those takes a call with the two swapped.
void World::_handleFloaterVsFloaterCollision(Floater* a, Floater* b)
{
    Tavrin::ParticleSet* points = a->getBody();
    Tavrin::ParticleSet* other = b->getBody();
    int32_t const otherSize = b->getBodySize();
    Tavrin::AABB const box = b->getWorldAABB();
    for (int32_t i = 0; i < a->getBodySize(); ++i) {
        Tavrin::Particle& p = *points->getParticle(i);
        int k = 0;
        // The box is the cheap test and rules out most distant particles before the outline is
        // examined.
        if (!box.contains(p.pos) || !b->contains(p.pos, k))
            continue;
        b->objectHasCollided(k, a);
        Vector2 q;
        Vector2 n;
        int s = 0;
        float t = 0.0f;
        float const d = b->getClosestPointOnShape(p.pos, k, q, n, s, t);
        if (k != 0 || s < 0 || s >= otherSize)
            continue;
        Tavrin::Particle& e0 = *other->getParticle(s);
        Tavrin::Particle& e1 = *other->getParticle((s + 1) % otherSize);
        float const mp = p.mass;
        // Zero mass means pinned. If either end is pinned the whole edge counts as immovable in
        // the sharing below.
        float const ms = e0.mass != 0.0f && e1.mass != 0.0f ? e0.mass + e1.mass : 0.0f;
        // The particle's step relative to the average step of the edge's two ends.
        Vector2 const r = (p.pos - p.oldPos) - ((e0.pos - e0.oldPos) + (e1.pos - e1.oldPos)) * 0.5f;
        float c = 0.0f;
        if (mp == 0.0f) {
            c = d + 0.001f;
        } else if (ms == 0.0f) {
            p.pos = p.pos + n * (d + 0.001f);
        } else {
            // The overlap is shared by mass, the lighter side moving further. With d = 3, mp = 1
            // and ms = 2 the particle moves 2 and the edge gets c = 1.
            p.pos = p.pos + n * (d * ms / (ms + mp));
            c = d * mp / (ms + mp);
        }
        // The edge's share is split by t, the place of contact along it: near 0 the first end
        // takes most, near 1 the second.
        if (e0.mass != 0.0f)
            e0.pos = e0.pos - n * (c * (1.0f - t));
        if (e1.mass != 0.0f)
            e1.pos = e1.pos - n * (c * t);
        float const rn = dot(r, n);
        float const w = (mp != 0.0f ? 1.0f / mp : 0.0f) + (ms != 0.0f ? 1.0f / ms : 0.0f);
        // Two pinned bodies exchange no impulse.
        if (rn <= 0.0001f && w > 0.0f) {
            Vector2 const tangent(-n.y, n.x);
            // Bounce and friction come from a alone. With rn = -2, a bounce of 0.5 and w = 1.5, j
            // is 1.5 * 2 / 1.5 = 2.
            float const j = -(1.0f + a->getBounce()) * rn / w;
            float const f = a->getFriction() * dot(r, tangent) / w;
            Vector2 const impulse = n * j - tangent * f;
            // Changing the old position alters speed without moving the particle. The opposite
            // signs push the two bodies apart.
            if (mp != 0.0f)
                p.oldPos = p.oldPos - impulse;
            if (ms != 0.0f) {
                e0.oldPos = e0.oldPos + impulse;
                e1.oldPos = e1.oldPos + impulse;
            }
        }
    }
    a->_updateGlobalShape(false);
    b->_updateGlobalShape(false);
}

// Collides a soft body with an object whose position and speed are left alone; the floater takes
// the whole correction. Its particles inside the object are handled first, then the object's
// corners inside the floater.
void World::_handleFloaterVsObjectCollision(Floater* floater, InteractiveObject* object)
{
    Tavrin::ParticleSet* points = floater->getBody();
    int32_t const size = floater->getBodySize();
    // Velocity times the update interval gives a distance per step, the same measure as pos -
    // oldPos.
    Vector2 const objectStep = object->getVelocity() * GC::PhysicsUpdateRate;
    float const bounce = floater->getBounce();
    float const friction = floater->getFriction();
    // The whole reflected step scaled by one number, not its parts apart.
    auto bounced = [&](Vector2 const& step, Vector2 const& n) {
        // For step (0, -2), n = (0, 1) and a bounce of 0.5 the reflection is (0, 2) and the factor
        // 0.5 * 2 = 1, so (0, 2) comes back.
        Vector2 const reflected = step - n * (2.0f * dot(step, n));
        Vector2 const tangent(-n.y, n.x);
        return reflected * (bounce * dot(reflected, n) + friction * dot(reflected, tangent));
    };

    // A floating object holds a momentary switch down where it touches it.
    Switch* momentary = object->getObjectType() == InteractiveObject::OT_SWITCH ? dynamic_cast<Switch*>(object) : nullptr;
    if (momentary != nullptr && momentary->getSwitchMode() != Switch::SM_MOMENTARY)
        momentary = nullptr;
    // A floating object lights a bomb it touches.
    Bomb* bomb = object->getObjectType() == InteractiveObject::OT_BOMB ? dynamic_cast<Bomb*>(object) : nullptr;
    auto press = [momentary, bomb](Vector2 const& at) {
        if (bomb != nullptr)
            bomb->setToExplode(false);
        if (momentary == nullptr)
            return;
        // The state is set on the first touch only, while the trigger below is repeated at each
        // contact.
        if (!momentary->isSwitchedOn())
            momentary->_setState(true);
        momentary->_triggerMomentary(at);
    };

    Tavrin::AABB box = object->getWorldAABB();
    for (int32_t i = 0; i < size; ++i) {
        Tavrin::Particle& p = *points->getParticle(i);
        int k = 0;
        if (!box.contains(p.pos) || !object->contains(p.pos, k))
            continue;
        Vector2 q;
        Vector2 n;
        int segment = 0;
        float t = 0.0f;
        // Comes before any response, and the method ends at once because the popped balloon has no
        // more collisions to work out.
        if (floater->getObjectType() == InteractiveObject::OT_WATER_BALLOON && object->popsBalloons()) {
            floater->doPop(8);
            return;
        }
        object->getClosestPointOnShape(p.pos, k, q, n, segment, t);
        // The vacuum shape is no solid surface: it may pull the particle, but causes no bounce, no
        // report and no press.
        if (k == object->getVacuumShapeIndex()) {
            if (object->isVacuumOn())
                object->applyVacuumForce(&p);
            continue;
        }
        object->objectHasCollided(k, floater);
        Vector2 const D = bounced((p.pos - p.oldPos) - objectStep, n);
        p.pos = q;
        // The particle lands on the surface with D as its new step.
        p.oldPos = q - D;
        floater->_updateGlobalShape(false);
        press(q);
    }

    // Taken after the first pass, which may have changed the floater's outline.
    Tavrin::AABB const floaterBox = floater->getWorldAABB();
    std::vector<std::vector<Vector2>> const& shapes = object->getShapes();
    for (size_t si = 0; si < shapes.size(); ++si) {
        if (int(si) == object->getVacuumShapeIndex())
            continue;
        std::vector<Vector2> const& outline = shapes[si];
        size_t const count = outline.size();
        for (size_t xi = 0; xi < count; ++xi) {
            Vector2 const X = outline[xi];
            int m = 0;
            if (!floaterBox.contains(X) || !floater->contains(X, m))
                continue;
            if (floater->getObjectType() == InteractiveObject::OT_WATER_BALLOON && object->popsBalloons()) {
                floater->doPop(8);
                return;
            }
            // The index wraps round the outline: for corner 0 of 4, (0 + 4 - 1) % 4 = 3. Adding
            // count first keeps the unsigned value from going below zero.
            Vector2 back = X - outline[(xi + count - 1) % count];
            Vector2 ahead = outline[(xi + 1) % count] - X;
            if (back.length() > 1e-8f)
                back.normalise();
            if (ahead.length() > 1e-8f)
                ahead.normalise();
            Vector2 u = back + ahead;
            if (u.length() > 1e-8f)
                u.normalise();
            Vector2 const across(-u.y, u.x);
            int edge = -1;
            float best = 10000.0f;
            Vector2 q;
            Vector2 n;
            for (int e = 0; e < size; ++e) {
                Vector2 eq;
                Vector2 en;
                float t = 0.0f;
                float const d = floater->getClosestPointOnEdge(X, m, e, eq, en, t);
                // Takes the nearest floater edge whose normal opposes the corner's own. The
                // nearest edge alone could be one on the far side of a thin floater.
                if (dot(en, across) < 0.0f && d < best) {
                    best = d;
                    edge = e;
                    q = eq;
                    n = en;
                }
            }
            if (edge < 0)
                continue;
            Tavrin::Particle& e0 = *points->getParticle(edge);
            Tavrin::Particle& e1 = *points->getParticle((edge + 1) % size);
            Vector2 const D = bounced(((e0.pos - e0.oldPos) + (e1.pos - e1.oldPos)) * 0.5f - objectStep, n);
            // Both ends move by the same distance and get the same step, so the edge shifts
            // without turning.
            e0.pos = e0.pos - n * best;
            e1.pos = e1.pos - n * best;
            e0.oldPos = e0.pos - D;
            e1.oldPos = e1.pos - D;
            floater->_updateGlobalShape(false);
            press(q);
        }
    }
}

// Finds the nearest thing between two points, objects first and then terrain in front of the
// nearest object. Returns false if nothing is hit, with hitPoint left at the far end. minDistance
// holds back terrain cells only, not objects.
bool World::raycast(Vector2 const& from, Vector2 const& to, float minDistance, Tavrin::SharedPtr<Tavrin::Callback> filter,
                    std::vector<GC::MaterialType>& ignoreMaterials, RaycastResults& results)
{
    results = RaycastResults();
    results.hitPoint = to;
    // The small addition lets a hit exactly at the far end pass the strict comparison.
    float best = (to - from).length() + 0.01f;
    results.distance = best;
    Tavrin::AABB segmentBox(Vector2(std::min(from.x, to.x), std::min(from.y, to.y)),
                            Vector2(std::max(from.x, to.x), std::max(from.y, to.y)));
    for (InteractiveObject* object : mRegistry.all()) {
        if (!filter.isNull()) {
            RaycastFilterParameters parameters;
            parameters.object = object;
            // The filter answers through the ignore flag of the parameters, which are made new for
            // each object so that no answer carries over.
            filter->invoke(&parameters);
            if (parameters.ignore)
                continue;
        }
        if (!object->getWorldAABB().intersects(segmentBox))
            continue;
        float distance = best;
        Vector2 hit;
        Vector2 normal;
        if (object->rayIntersect(from, to, distance, hit, normal, true) && distance < best) {
            best = distance;
            results.object = object;
            results.hitPoint = hit;
            results.normal = normal;
        }
    }
    if (mTerrain->hasGrid()) {
        // Not clipped, since moving an end onto the grid would bend the line. Cells outside are
        // skipped in the loop instead.
        GridCell const a = mTerrain->getGrid()->getCellForPosNoClip(from);
        GridCell const b = mTerrain->getGrid()->getCellForPosNoClip(results.hitPoint);
        int const dx = b.x - a.x;
        int const dy = b.y - a.y;
        // A ray within one cell still looks at that cell.
        int const count = std::max(1, std::max(std::abs(dx), std::abs(dy)));
        // Walks the longer axis one cell at a time and rounds the other. For dx = 4 and dy = 2 the
        // offsets are (0, 0), (1, 1), (2, 1) and (3, 2); the end cell itself is not visited.
        for (int s = 0; s < count; ++s) {
            int const x = a.x + int(std::lround(float(dx) * float(s) / float(count)));
            int const y = a.y + int(std::lround(float(dy) * float(s) / float(count)));
            if (!mTerrain->cellInGrid(x, y))
                continue;
            int const material = mTerrain->materialAt(x, y);
            if (material == 0 ||
                std::find(ignoreMaterials.begin(), ignoreMaterials.end(), GC::MaterialType(material)) != ignoreMaterials.end())
                continue;
            Vector2 const centre = mTerrain->getGrid()->getCellPos(cellAt(x, y));
            float const distance = (centre - from).length();
            // Distance is measured to the centre of the cell, which also becomes the hit point. A
            // cell whose centre lies behind the object's hit is passed over.
            if (distance < best && distance >= minDistance) {
                results.object = nullptr;
                results.material = material;
                results.cell = cellAt(x, y);
                results.hitPoint = centre;
                results.distance = distance;
                return true;
            }
        }
    }
    if (results.object != nullptr)
        results.distance = best;
    return results.object != nullptr;
}

} // namespace Varno
