// The temperature ray's beam: its path through the level and off mirrors,
// the particle it picks, what it does to pools, ice, star seeds and balloons,
// and the explosion where a hot beam crosses a cold one.
#include "game/objects/TemperatureRay.h"

#include "engine/core/VectorTools.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/FluidParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Mirror.h"
#include "game/objects/StarSeed.h"
#include "game/objects/WaterBalloon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Varno {

using Tavrin::Vector2;

namespace {

constexpr float DIRECTION_EPSILON = 1e-8f;

float dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }

// A vector too short to normalise comes back unchanged, which avoids a division by zero.
Vector2 unitOrRaw(Vector2 const& v)
{
    float const length = v.length();
    return length > DIRECTION_EPSILON ? v * (1.0f / length) : v;
}

// A square root estimate from the float's bits, close enough to rank ranges.
float approxSqrt(float x)
{
    int32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // 0x3F800000 is the bit pattern of 1.0f; halving the distance from it halves the exponent. 4.0
    // gives exactly 2.0, while 2.0 gives 1.5 instead of 1.414. The estimate never falls as x
    // grows, so it does not reverse the order of two ranges.
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float root = 0.0f;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

} // namespace

// Starts a new path, in world space. The direction is made a unit vector after the transform, so
// that the object's scale does not stretch the cast length or the distances measured along the
// beam. The list holds at least this point afterwards, which _targetAndAffect needs.
void TemperatureRay::_muzzle(Vector2& start, Vector2& dir)
{
    start = transformPoint(mRayStartOffset);
    dir = unitOrRaw(transformVector(Vector2(std::cos(mRayAngle), std::sin(mRayAngle))));
    mRayPoints.clear();
    mRayPoints.push_back(start);
}

bool TemperatureRay::_reflect(WorldServices::RaycastResults const& hit, int& bounces, Vector2& dir) const
{
    auto const* mirror = dynamic_cast<Mirror const*>(hit.object);
    // A mirror hit outside its reflecting part ends the beam, and dir stays as it was.
    if (mirror == nullptr || !mirror->pointIsOnMirror(hit.hitPoint))
        return false;
    // Turns round the part of dir that lies along the normal: (0.8, -0.6) on a normal of (0, 1)
    // becomes (0.8, 0.6). The dot product of the two is 0.28, so the beam goes on; a head-on hit
    // gives -1, below REVERSAL_DOT, and ends it.
    Vector2 const reflected = dir - hit.normal * (2.0f * dot(dir, hit.normal));
    bool const goesOn = bounces <= BOUNCE_LIMIT && dot(dir, reflected) >= REVERSAL_DOT;
    ++bounces;
    dir = reflected;
    return goesOn;
}

// Follows the beam cast by cast, adding a point for each leg, and records in end what stopped it.
// Terrain and star seeds are only noted here, because a fluid particle nearer to the muzzle may
// still take the effect; a balloon is told at once.
void TemperatureRay::_traceActive(TraceEnd& end)
{
    Vector2 start;
    Vector2 dir;
    _muzzle(start, dir);
    WorldServices* world = getWorld();
    int bounces = 0;
    for (int cast = 0; cast < MAX_CASTS; ++cast) {
        // Ranges in _targetAndAffect are measured from here, as is the star seed's distance. After
        // a stopper this lies beyond it, although the drawn segment still begins before it.
        end.legStart = start;
        WorldServices::RaycastResults hit;
        Vector2 const far = start + dir * CAST_LENGTH;
        if (world == nullptr || !world->raycast(start, far, 0.0f, mRaycastFilterCallback, mTransparentMaterials, hit)) {
            mRayPoints.push_back(far);
            return;
        }
        // Stops half a width short, because the strip's rounded end reaches that much further: a
        // hit at 10 ends the path at 9.2. A hit nearer than the half width ends it at the leg's
        // start.
        Vector2 const endPoint = start + dir * std::max(hit.distance - mRayHalfWidth, 0.0f);
        mRayPoints.push_back(endPoint);
        // A hit without an object is a terrain cell; its material decides later whether there is
        // ice to melt.
        if (hit.object == nullptr) {
            end.hitCell = true;
            end.cell = hit.cell;
            end.material = hit.material;
            return;
        }
        switch (hit.object->getObjectType()) {
        case OT_STAR_SEED:
            end.starSeed = dynamic_cast<StarSeed*>(hit.object);
            end.starSeedDistance = hit.distance;
            return;
        case OT_WATER_BALLOON:
            if (auto* balloon = dynamic_cast<WaterBalloon*>(hit.object))
                balloon->hitByTemperatureRay(mTemperatureType);
            return;
        case OT_MIRROR:
            if (!_reflect(hit, bounces, dir))
                return;
            // The next leg starts at the shortened end, in front of the mirror, rather than on its
            // surface.
            start = endPoint;
            break;
        case OT_MIRROR_STOPPER:
            // Straight on from where the beam met the stopper, so that a
            // stopper thinner than the beam is passed in one more cast.
            mRayPoints.pop_back();
            start = start + dir * (hit.distance + STOPPER_STEP);
            break;
        default:
            return;
        }
    }
}

// Finds a path for a ray that is off, without effects: no balloon is told and nothing is recorded.
// Unlike the active trace it ends at a mirror stopper.
void TemperatureRay::_traceIdle()
{
    Vector2 start;
    Vector2 dir;
    _muzzle(start, dir);
    WorldServices* world = getWorld();
    int bounces = 0;
    for (int cast = 0; cast < MAX_CASTS; ++cast) {
        WorldServices::RaycastResults hit;
        Vector2 const far = start + dir * CAST_LENGTH;
        if (world == nullptr || !world->raycast(start, far, 0.0f, mRaycastFilterCallback, mTransparentMaterials, hit)) {
            mRayPoints.push_back(far);
            return;
        }
        Vector2 const endPoint = start + dir * std::max(hit.distance - mRayHalfWidth, 0.0f);
        mRayPoints.push_back(endPoint);
        if (hit.object == nullptr || hit.object->getObjectType() != OT_MIRROR || !_reflect(hit, bounces, dir))
            return;
        start = endPoint;
    }
}

// Picks the one particle in the beam that is nearest to the last leg's start and acts on its pool.
// Ice comes next and the star seed last, each only if nothing before it has set mHasHit.
void TemperatureRay::_targetAndAffect(TraceEnd const& end)
{
    mSegments.clear();
    Vector2 const reach(mRayHalfWidth, mRayHalfWidth);
    Vector2 pathLow = mRayPoints.front();
    Vector2 pathHigh = mRayPoints.front();
    for (size_t i = 0; i + 1 < mRayPoints.size(); ++i) {
        Segment segment;
        segment.a = mRayPoints[i];
        segment.b = mRayPoints[i + 1];
        Vector2 const along = segment.b - segment.a;
        segment.length = along.length();
        segment.d = segment.length > DIRECTION_EPSILON ? along * (1.0f / segment.length) : along;
        segment.n = Vector2(-segment.d.y, segment.d.x);
        segment.low = Vector2(std::min(segment.a.x, segment.b.x), std::min(segment.a.y, segment.b.y)) - reach;
        segment.high = Vector2(std::max(segment.a.x, segment.b.x), std::max(segment.a.y, segment.b.y)) + reach;
        pathLow = Vector2(std::min(pathLow.x, segment.low.x), std::min(pathLow.y, segment.low.y));
        pathHigh = Vector2(std::max(pathHigh.x, segment.high.x), std::max(pathHigh.y, segment.high.y));
        // The segments are copies, so moving the path's last point during the search does not
        // disturb the tests.
        mSegments.push_back(segment);
    }
    float const reachSquared = mRayHalfWidth * mRayHalfWidth;

    ParticleDescription best;
    bool found = false;
    // -1 marks that no particle has been taken yet; real ranges are not negative.
    float bestDistance = -1.0f;
    Vector2 bestA;
    Vector2 bestD;
    float bestT = 0.0f;
    float bestLength = 0.0f;
    for (int fluid = GC::FLUID_TYPE_STEAM; fluid <= GC::FLUID_TYPE_BLACK_OOZE && mFluids != nullptr; ++fluid) {
        // Heat does nothing more to steam.
        if (mTemperatureType == TT_HOT && fluid == GC::FLUID_TYPE_STEAM)
            continue;
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(fluid);
        if (set == nullptr)
            continue;
        int32_t const highest = set->getHighestIndex();
        // The highest index is included, and slots below it may hold dead particles.
        for (int32_t index = 0; index <= highest; ++index) {
            Tavrin::FluidParticle const* particle = set->getParticle(index);
            if (particle == nullptr || !particle->alive)
                continue;
            Vector2 const p = particle->pos;
            // The box around the whole path rejects most particles in one test, before the boxes
            // of the single segments.
            if (p.x < pathLow.x || p.y < pathLow.y || p.x > pathHigh.x || p.y > pathHigh.y)
                continue;
            for (Segment const& segment : mSegments) {
                if (p.x < segment.low.x || p.y < segment.low.y || p.x > segment.high.x || p.y > segment.high.y)
                    continue;
                // Within the half width of the segment, compared squared.
                float t = 0.0f;
                float const distanceSquared = Tavrin::VectorTools::distToLineSegmentSquared(
                    segment.a, segment.b, segment.d, segment.n, segment.length, p, t);
                if (distanceSquared > reachSquared)
                    continue;
                Vector2 const offset = p - end.legStart;
                float const range = approxSqrt(dot(offset, offset));
                // Only a strictly nearer particle replaces the best one, so the first found wins a
                // tie.
                if (bestDistance != -1.0f && !(bestDistance > range))
                    continue;
                // A star seed beyond the particle: the beam is drawn to the particle.
                if (end.starSeed != nullptr && end.starSeedDistance > range)
                    mRayPoints.back() = end.legStart + segment.d * std::max(range - mRayHalfWidth, 0.0f);
                best.fluidType = fluid;
                best.particleIndex = index;
                found = true;
                bestA = segment.a;
                bestD = segment.d;
                bestT = t;
                bestLength = segment.length;
                bestDistance = range;
            }
        }
    }

    WorldServices* world = getWorld();
    bool const hot = mTemperatureType == TT_HOT;
    if (found) {
        // The search runs only with fluids present, so a found particle means that mFluids is not
        // null.
        float const temperature = mFluids->getParticlesForFluid(best.fluidType)->getParticle(best.particleIndex)->temperature;
        bool const ooze = best.fluidType == GC::FLUID_TYPE_BLACK_OOZE;
        // The sign of the temperature is the ooze's kind: above zero hot, below zero cold. mHasHit
        // stays unset here, so the ray does not fire off.
        if (ooze && (hot ? temperature > 0.0f : temperature < 0.0f)) {
            // Ooze already of the beam's kind only stops it, at the particle:
            // t is the particle's fraction of its whole segment.
            mRayPoints.back() = bestA + bestD * (bestLength * bestT);
        } else if (ooze && (hot ? temperature < 0.0f : temperature > 0.0f)) {
            // Ooze of the opposite kind explodes instead of changing its temperature.
            if (world != nullptr)
                world->explodePool(best, GC::POOL_H_SCALE_GENEROUS);
            mHasHit = true;
        } else {
            // Reached by the other fluids and by ooze at exactly zero, which has no kind yet.
            if (world != nullptr)
                world->changePoolTemperature(best, hot ? WorldServices::TEMP_HEAT : WorldServices::TEMP_COOL,
                                             GC::POOL_H_SCALE_GENEROUS, false);
            mHasHit = true;
        }
    }
    if (end.hitCell && end.material == GC::MATERIAL_ICE && !mHasHit && hot) {
        if (world != nullptr)
            world->changeMaterialPoolTemperature(end.cell, WorldServices::TEMP_HEAT);
        mHasHit = true;
    }
    if (end.starSeed != nullptr && !mHasHit)
        end.starSeed->killMe();
    // Done last, since the steps above may have moved the path's end.
    if (mImpactSprites[0] && !mRayPoints.empty())
        mImpactSprites[0]->setLocalPosition(mRayPoints.back());
}

// Only a hot ray does the search, so each hot and cold pair is handled once. It needs the paths of
// both rays for this step, hence its place after the updates.
void TemperatureRay::rayIntersectCheck()
{
    WorldServices* world = getWorld();
    if (mTemperatureType != TT_HOT || !isOn() || world == nullptr)
        return;
    for (InteractiveObject* object : world->getObjects()) {
        if (object == this || object->getObjectType() != OT_TEMPERATURE_RAY)
            continue;
        auto* other = dynamic_cast<TemperatureRay*>(object);
        if (other == nullptr || !other->isOn() || other->mTemperatureType != TT_COLD)
            continue;
        // Both lists may shrink as they are clipped: the bounds are read afresh.
        for (size_t i = 0; i + 1 < mRayPoints.size(); ++i) {
            for (size_t j = 0; j + 1 < other->mRayPoints.size(); ++j) {
                Vector2 point;
                if (!Tavrin::VectorTools::lineIntersect(mRayPoints[i], mRayPoints[i + 1], other->mRayPoints[j],
                                                        other->mRayPoints[j + 1], point))
                    continue;
                // Clipping leaves segments i and j as the last of their lists, which ends both
                // loops: a pair of rays explodes once at most. The next cold ray is tested against
                // what is left of this beam.
                clipRay(unsigned(i), point);
                other->clipRay(unsigned(j), point);
                // Both rays fire off in their next update, which reads and clears these flags.
                mHasHit = true;
                other->mHasHit = true;
                world->goExplosion(point, GC::MIX_EXPLOSION_RADIUS_MAX, GC::MIX_EXPLOSION_POWER_MAX, false, false);
            }
        }
    }
}

} // namespace Varno
