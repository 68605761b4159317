// What follows the fluid's step: particles left alone too long removed,
// sizes eased toward their density, the damping list worked, and the
// constraint passes that keep particles apart.
#include "game/fluids/Fluids.h"
#include "game/fluids/FluidsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using detail::Floats4;
using detail::Ints4;

void Fluids::_update_orphans(float dt)
{
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        FluidParticleSet& set = *mFluids[size_t(type)].particles;
        GC::FluidDescription const& desc = mFluids[size_t(type)].description;
        if (set.getLiveCount() <= 0 || desc.orphanDensity > 999.0f)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            if (!p.alive)
                continue;
            if (p.density > desc.orphanDensity || p.vel.x * p.vel.x + p.vel.y * p.vel.y > desc.orphanSpeedSqr)
                p.orphanTime = 0.0f;
            else
                p.orphanTime += dt;
            if (p.orphanTime >= desc.orphanTimeLimit)
                removeParticle(ParticleDescription{type, i});
        }
    }
}

namespace {
// sin(pi u) for u in -0.5..0.5 by its odd series to the ninth power: within
// 4e-6 of the library's sine there, and no call per particle. Of a float or
// of four lanes, each worked alike.
template <typename Value>
Value sinQuarterTurns(Value u)
{
    Value const x = u * 3.1415927f;
    Value const x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f)))));
}
} // namespace

void Fluids::_easeSizes(int type)
{
    FluidParticleSet& set = *mFluids[size_t(type)].particles;
    GC::FluidDescription const& desc = mFluids[size_t(type)].description;
    int32_t const count = set.getHighestIndex() + 1;
    int32_t i = 0;
    float const low = mParticleSizeDensityMin;
    float const high = mParticleSizeDensityMax;
    float const sizeMin = desc.particleSizeMin;
    float const sizeSpan = desc.particleSizeMax - desc.particleSizeMin;
    // Four slots at a time, each lane worked as the loop below works one slot
    // (the range weight's clamps are std::max's and std::min's comparisons).
    if (high > low && count >= 4) {
        FluidParticle* const slots = set.getParticle(0);
        float const span = high - low;
        Floats4 const zero = {};
        Floats4 const one = zero + 1.0f;
        for (; i + 4 <= count; i += 4) {
            FluidParticle* const p = slots + i;
            Floats4 const density = {p[0].density, p[1].density, p[2].density, p[3].density};
            Floats4 t = (density - low) / span;
            t = zero < t ? t : zero;
            t = t < one ? t : one;
            Floats4 const w = 0.5f + 0.5f * sinQuarterTurns(t - 0.5f);
            Floats4 const target = sizeMin + sizeSpan * w;
            Floats4 sx = {p[0].size.x, p[1].size.x, p[2].size.x, p[3].size.x};
            Floats4 sy = {p[0].size.y, p[1].size.y, p[2].size.y, p[3].size.y};
            sx += (target - sx) * 0.2f;
            sy += (target - sy) * 0.2f;
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                p[k].size.x = sx[k];
                p[k].size.y = sy[k];
            }
        }
    }
    for (; i < count; ++i) {
        FluidParticle& p = *set.getParticle(i);
        float const t = FluidParticleSet::rangeWeight(p.density, low, high);
        float const w = 0.5f + 0.5f * sinQuarterTurns(t - 0.5f);
        float const target = sizeMin + sizeSpan * w;
        p.size.x += (target - p.size.x) * 0.2f;
        p.size.y += (target - p.size.y) * 0.2f;
    }
}

void Fluids::addParticleDamping(ParticleDescription const& particle, float damping, int framesLeft)
{
    CustomParticleDamping entry;
    entry.particle = particle;
    entry.damping = damping;
    entry.framesLeft = framesLeft;
    mDampingList.push_back(entry);
}

void Fluids::_applyDampingList()
{
    for (auto it = mDampingList.begin(); it != mDampingList.end();) {
        if (FluidParticle* p = _record(it->particle))
            p->oldPos = p->pos - (p->pos - p->oldPos) * it->damping;
        --it->framesLeft;
        if (it->framesLeft <= 0)
            it = mDampingList.erase(it);
        else
            ++it;
    }
}

void Fluids::applyParticleConstraints()
{
    // The positions and masses as they are now: walls and reactions may have
    // moved or replaced particles since the step.
    FluidParticle* const* const records = mCellRecords.data();
    int32_t const* const runEntry = mRunEntry.data();
    uint32_t const* const runEnd = mRunEnd.data();
    int32_t const* const pairB = mPairB.data();
    float const limitSqr = mConstraintDistanceSqr;
    float const limit = mConstraintDistance;
    unsigned const runs = mTypeRunEnd[NUM_FLUID_TYPES - 1];
    unsigned n = 0;
    for (unsigned r = 0; r < runs; ++r) {
        // A's position stays in registers through its run: its partners are
        // all others, and each is moved at once for the runs after.
        FluidParticle& A = *records[runEntry[r]];
        float ax = A.pos.x;
        float ay = A.pos.y;
        float const massA = A.mass;
        for (unsigned const last = runEnd[r]; n < last; ++n) {
            FluidParticle& B = *records[pairB[n]];
            float const dx = B.pos.x - ax;
            float const dy = B.pos.y - ay;
            float const squared = dx * dx + dy * dy;
            if (!(squared < limitSqr))
                continue;
            float const total = B.mass + massA;
            // A slot that never held a particle has no mass to share the push by.
            if (!(total > 0.0f))
                continue;
            // The root's integer steps in the vector unit: the value stays
            // where the float work around it is, a shorter wait per pair.
            Floats4 root = {squared, squared, squared, squared};
            Ints4 bits;
            std::memcpy(&bits, &root, sizeof bits);
            bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
            std::memcpy(&root, &bits, sizeof root);
            float const rr = root[0];
            // Along d / r, or d itself when the two coincide; the lighter particle moves more.
            float const f = (limit - rr) * GC::CONSTRAINT_RESOLUTION_FACTOR / ((rr > 1e-8f ? rr : 1.0f) * total);
            float const fa = f * B.mass;
            float const fb = f * massA;
            ax -= dx * fa;
            ay -= dy * fa;
            B.pos.x += dx * fb;
            B.pos.y += dy * fb;
        }
        A.pos.x = ax;
        A.pos.y = ay;
    }
}

} // namespace Varno
