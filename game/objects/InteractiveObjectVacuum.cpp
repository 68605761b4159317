// A level object's vacuum zone: its arc built from the properties, cut back
// by what blocks its rays, the pull or blow on particles, and the default
// answer to a particle that hits the object.
#include "game/objects/InteractiveObject.h"

#include "engine/core/MemberCallback.h"
#include "engine/core/VectorTools.h"
#include "engine/particles/BaseParticle.h"
#include "game/fluids/Fluids.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// World units, used twice: handed to the raycast and added to the distance of a hit, so the zone
// reaches slightly into what blocks it.
constexpr float VACUUM_RAY_MARGIN = 2.0f;
// Degrees of arc for each step of the zone's rim.
constexpr float VACUUM_ARC_STEP = 5.0f;
// Share of the speed along the surface normal that a particle keeps when it bounces.
constexpr float RESTITUTION = 0.05f;

} // namespace

// ---------------------------------------------------------------- vacuum and particles

void InteractiveObject::_buildVaccuum()
{
    // Shared by all objects. Zones built one after another start their countdown at 0, 1, 2, 3, 4
    // and then 0 again, which spreads their raycasts over different updates.
    static int32_t counterOffset = 0;
    // The polygon is built once for a request, after which the index points at a real shape. The
    // buffers further down are set up again on every call that finds a zone.
    if (mVacuumShapeIndex == VACUUM_REQUESTED) {
        Vector2 const a = rotate(mVacuumCenterOffsetA, mVacuumBaseAngle * DEG_TO_RAD);
        // Centres no more than 0.01 apart count as one. The same test is repeated below and in
        // applyVacuumForce, and the three must agree on whether the polygon starts with one centre
        // or two.
        bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f;
        Vector2 const b = two ? rotate(mVacuumCenterOffsetB, mVacuumBaseAngle * DEG_TO_RAD) : a;
        // A full turn is the widest arc there is; an odd file asks no more.
        float const steps = clampf((mVacuumMaxAngle - mVacuumMinAngle) / VACUUM_ARC_STEP, 0.0f, 72.0f);
        // The comparison of steps with itself is false for NaN, which then counts as 0. At least
        // 10 steps are used and 2 points are added: a spread of 30 degrees gives 12 rim points,
        // 180 degrees gives 38 and a full turn 74.
        int const count = std::max(int(steps == steps ? steps : 0.0f), 10) + 2;
        std::vector<Vector2> polygon;
        polygon.push_back(a);
        if (two)
            polygon.push_back(b);
        for (int i = 0; i < count; ++i) {
            // The rim runs from the maximum angle beside centre b to the minimum angle beside
            // centre a. Since the polygon begins with a and then b, this direction closes it
            // without crossing itself.
            float const v = float(i) / float(count - 1);
            float const theta =
                (mVacuumMaxAngle + v * (mVacuumMinAngle - mVacuumMaxAngle) + mVacuumBaseAngle) * DEG_TO_RAD;
            polygon.push_back(b + (a - b) * v + Vector2(std::cos(theta), std::sin(theta)) * mVacuumMaxDistance);
        }
        addShape(polygon);
        // Relies on addShape having put the new polygon last. The forced update that follows gives
        // the zone its world polygon, which _updateVacuum and applyVacuumForce read.
        mVacuumShapeIndex = int32_t(mShapes.size()) - 1;
        _updateGlobalShape(true);
        mVacuumOcclusionCountdown = counterOffset;
        counterOffset = counterOffset >= 4 ? 0 : counterOffset + 1;
    }
    if (mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mShapes.size())
        return;
    bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f;
    mVacuumCenterCount = two ? 2 : 1;
    // The centres come first in the polygon and are not rays. With one centre and 12 rim points
    // there are 12 rays, and so 24 wind vertices, two for each ray.
    mVacuumRayCount = std::max(0, int32_t(mShapes[size_t(mVacuumShapeIndex)].size()) - mVacuumCenterCount);
    mWindVertices.assign(size_t(mVacuumRayCount) * 2, Vector2(0.0f, 0.0f));
    mWindTexCoords.assign(size_t(mVacuumRayCount) * 2, Vector2(0.0f, 0.0f));
    mWindColors.assign(size_t(mVacuumRayCount) * 2, Tavrin::Color(0, 0, 0, 255));
    // Created once and bound to this object; later calls reuse it.
    if (mRaycastFilter.isNull())
        mRaycastFilter = Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<InteractiveObject>(this, &InteractiveObject::vacuumRaycastFilterCallback));
}

void InteractiveObject::_updateVacuum()
{
    // A timer overrides the zone's own switch. Turning on clears the countdown, so the arc is cut
    // back in this same call and does not show an old outline first.
    if (!mTimers.empty() && mTimers[size_t(mTimerIndex)].on != mVacuumOn) {
        mVacuumOn = mTimers[size_t(mTimerIndex)].on;
        if (mVacuumOn)
            mVacuumOcclusionCountdown = 0;
        mVacuumSwitchTime = 0.0f;
    }
    if (mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mGlobalShapes.size() || !mVacuumOn)
        return;
    // Casting the rays is limited to one call in GC::VACUUM_UPDATES_PER_OCCLUSION_UPDATE + 1. In
    // between, the zone keeps the world outline it has.
    if (mVacuumOcclusionCountdown > 0) {
        mVacuumOcclusionCountdown -= 1;
        return;
    }
    mVacuumOcclusionCountdown = GC::VACUUM_UPDATES_PER_OCCLUSION_UPDATE;
    std::vector<Vector2>& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    // The arc is rebuilt from the object's pose before it is cut back.
    _transformVertices(mShapes[size_t(mVacuumShapeIndex)], getWorldPosition(), getWorldAngle(), getWorldScale(), g);
    // The outline has already been rebuilt at this point, so without a world the zone stays at its
    // full, uncut extent.
    if (mWorld == nullptr || mVacuumMaxDistance <= 0.0f || int32_t(g.size()) < mVacuumCenterCount + mVacuumRayCount)
        return;
    Vector2 const a = g[0];
    Vector2 const b = mVacuumCenterCount == 2 ? g[1] : a;
    int const n = mVacuumRayCount;
    Vector2 const scale = getLocalScale();
    for (int t = 0; t < n; ++t) {
        Vector2 const p = g[size_t(mVacuumCenterCount + t)];
        float const w = float(t) / float(n);
        Vector2 const c = mVacuumCenterCount == 1 ? a : b + (a - b) * w;
        Vector2 const dir = unit(p - c);
        // An uneven scale makes the reach depend on the direction: distance 100 at scale (2, 1)
        // reaches 200 along x and 100 along y.
        float const length =
            Vector2(mVacuumMaxDistance * dir.x * scale.x, mVacuumMaxDistance * dir.y * scale.y).length();
        Vector2 const end = c + dir * length;
        // The offset moves the start by its share of the maximum distance: 10 out of 100 starts a
        // tenth of the way along the ray, whatever the scale.
        Vector2 const start = c + (end - c) * (mVacuumRaycastOffset / mVacuumMaxDistance);
        WorldServices::RaycastResults results;
        if (!mWorld->raycast(start, end, VACUUM_RAY_MARGIN, mRaycastFilter, mVacuumIgnoredMaterials, results)) {
            g[size_t(mVacuumCenterCount + t)] = end;
            continue;
        }
        float const h = results.distance;
        // A hit at 30 gives a reach of 32. A hit at zero or less still leaves a reach of 2, so the
        // rim point does not collapse onto the start.
        float const reach = h + VACUUM_RAY_MARGIN <= VACUUM_RAY_MARGIN ? VACUUM_RAY_MARGIN
                                                                      : std::min(length, h + VACUUM_RAY_MARGIN);
        g[size_t(mVacuumCenterCount + t)] = start + dir * reach;
    }
}

// Setting ignore lets the ray pass the object. The zone's owner, its parent and objects that pop
// balloons do not block it; the rest answer through shouldOccludeVacuums. An absent object is
// ignored too.
void InteractiveObject::vacuumRaycastFilterCallback(void* parameters)
{
    auto* record = static_cast<WorldServices::RaycastFilterParameters*>(parameters);
    if (record == nullptr)
        return;
    InteractiveObject* other = record->object;
    if (other == nullptr || other == this || other == mParent || other->popsBalloons())
        record->ignore = true;
    else
        record->ignore = !other->shouldOccludeVacuums();
}

void InteractiveObject::applyVacuumForce(Tavrin::BaseParticle* particle)
{
    if (particle == nullptr || mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mGlobalShapes.size() ||
        mVacuumMaxDistance <= 0.0f)
        return;
    std::vector<Vector2> const& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    if (g.empty())
        return;
    Vector2 const a = g[0];
    // With a single centre, g[1] is already a rim point and must not be taken for a second centre.
    bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f && g.size() > 1;
    Vector2 const b = two ? g[1] : a;
    float t = 0.0f;
    // Force is measured from the nearest point on the line between the centres, so a wide nozzle
    // acts along its whole width.
    Vector2 const c = Tavrin::VectorTools::closestPointOnLineSegment(a, b, particle->pos, t);
    Vector2 const d = c - particle->pos;
    float f = d.length();
    Vector2 const dir = unit(d);
    // Capping the distance keeps r at 1 or below, where the force falls to zero. The floor of 0.01
    // keeps a particle at the centre from dividing by zero.
    f = std::min(f, mVacuumMaxDistance);
    float const r = std::max(f, 0.01f) / mVacuumMaxDistance;
    // Grows steeply towards the centre: with a maximum distance of 100, a particle at 50 gets 3
    // times mVacuumForce, one at 25 gets 15 times and one at 100 none. The next line limits it to
    // mVacuumMaxForce.
    float force = (1.0f / (r * r) - 1.0f) * mVacuumForce;
    force = force <= 0.0f ? 0.0f : std::min(force, mVacuumMaxForce);
    float const s = mVacuumBlows ? -1.0f : 1.0f;
    particle->force = particle->force + dir * (s * particle->mass * force);
    if (mVacuumFriction > 0.0f) {
        Vector2 const tangent(-dir.y, dir.x);
        // The step from oldPos to pos is the particle's motion, so moving oldPos along the tangent
        // takes sideways motion away. With friction 0.25 and a sideways step of 4, a step of 3
        // remains; motion towards or away from the centre is untouched.
        float const k = dot(tangent, particle->pos - particle->oldPos);
        particle->oldPos = particle->oldPos + tangent * (mVacuumFriction * k);
    }
}

// The default answer keeps the particle alive, so remove is cleared before the collision is worked
// out.
void InteractiveObject::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape,
                                            bool& remove)
{
    remove = false;
    _handleCollision(fluids, particle, shape);
}

void InteractiveObject::_handleCollision(Fluids* fluids, ParticleDescription const& description, int shape)
{
    if (fluids == nullptr)
        return;
    // The description holds only a fluid type and an index, so the particle is looked up afresh,
    // and nothing happens if the set or the particle is gone.
    Tavrin::FluidParticleSet* set = fluids->getParticlesForFluid(description.fluidType);
    Tavrin::FluidParticle* particle = set != nullptr ? set->getParticle(description.particleIndex) : nullptr;
    if (particle == nullptr)
        return;
    // The zone is a region, not a wall: a particle touching it is pulled or blown while the vacuum
    // is on, but is not pushed out or bounced.
    if (shape == mVacuumShapeIndex) {
        if (mVacuumOn)
            applyVacuumForce(particle);
        return;
    }
    if (mVacuumShapeIndex >= 0 && shapeContains(particle->pos, mVacuumShapeIndex))
        applyVacuumForce(particle);
    Vector2 q;
    Vector2 n;
    getClosestPointOnShape(particle->pos, shape, q, n);
    // The motion has to be taken before pos is moved to the surface, or the correction would count
    // as speed.
    Vector2 const v = particle->pos - particle->oldPos;
    particle->pos = q;
    float const m = dot(v, n);
    // Only a particle heading into the surface is bounced; one already leaving keeps its oldPos.
    if (m < 0.0f) {
        // With motion (3, -4) and normal (0, 1), the reflection is (3, 4). The slide of 3 is kept
        // whole and the bounce is cut to 0.2, so oldPos ends up at q minus (3, 0.2).
        Vector2 const reflected = v - n * (2.0f * m);
        Vector2 const tangent(-n.y, n.x);
        particle->oldPos = q - (tangent * dot(tangent, reflected) + n * (RESTITUTION * dot(n, reflected)));
    }
}

} // namespace Varno
