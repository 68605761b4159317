// One physics step of the fluid: the particles sorted into cells, paired with
// their neighbours, pushed by pressure and viscosity, moved, and kept apart.
#include "game/fluids/Fluids.h"

#include "engine/core/Logger.h"
#include "engine/particles/FastSqrt.h"
#include "game/fluids/FluidsInternal.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::Logger;
using Tavrin::Vector2;
using detail::pickTexture;
using detail::randomSteps;

// ---------------------------------------------------------------- step

void Fluids::_fillNeighborGrid()
{
    int const columns = mNeighborGrid->getWidth();
    int const rows = mNeighborGrid->getHeight();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            NeighborList list;
            for (int i = x - 1; i <= x + 1; ++i) {
                if (i < 0 || i >= columns)
                    continue;
                for (int j = y - 1; j <= y + 1; ++j) {
                    if (j >= 0 && j < rows)
                        list.cells[list.count++] = j * columns + i;
                }
            }
            mNeighborGrid->at(x, y) = list;
        }
    }
}

void Fluids::_reserveCellLists()
{
    // Room for a crowded cell from the start, so that a warm step seldom grows a list.
    for (int32_t i = 0; i < mParticleGrid->size(); ++i)
        (*mParticleGrid)[i].reserve(CELL_LIST_RESERVE);
}

void Fluids::_clearParticlesInsideGrid()
{
    for (int32_t i = 0; i < mParticleGrid->size(); ++i)
        (*mParticleGrid)[i].clear();
}

void Fluids::_rebuildGridIfNeeded()
{
    if (mH == mLastH)
        return;
    int columns = 0;
    int rows = 0;
    if (!_gridCountsFor(mH, columns, rows)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: H_DISTANCE %f refused, the grid of %f kept", double(mH), double(mLastH));
        mH = mLastH;
        return;
    }
    mLastH = mH;
    mGrid->_setGridResolution(Vector2(mBounds.min.x, mBounds.max.y), mBounds.max.x - mBounds.min.x,
                              -(mBounds.max.y - mBounds.min.y), columns, rows);
    mNeighborGrid->reset(columns, rows);
    mParticleGrid->reset(columns, rows);
    _reserveCellLists();
    _clearParticlesInsideGrid();
    _fillNeighborGrid();
    for (Fluid& fluid : mFluids) {
        for (int32_t i = 0; i <= fluid.particles->getHighestIndex(); ++i) {
            if (FluidParticle* p = fluid.particles->getParticle(i))
                p->inCellList = false;
        }
    }
}

void Fluids::update(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: a step of %f s refused", double(dt));
        return;
    }
    _rebuildGridIfNeeded();
    _updateFluidGrid();
    _calculate_densities();
    _calculate_pressure();
    _calculate_forces(dt);
    _update_orphans(dt);
    _handleParticleCollisions();
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        if (mFluids[size_t(type)].particles->getLiveCount() > 0) {
            mFluids[size_t(type)].particles->updateParticles(dt);
            _easeSizes(type);
        }
    }
    _applyDampingList();
}

void Fluids::_removeFromCellList(int32_t cell, ParticleDescription const& particle)
{
    if (!mParticleGrid->contains(cell))
        return;
    std::vector<ParticleDescription>& list = (*mParticleGrid)[cell];
    list.erase(std::remove(list.begin(), list.end(), particle), list.end());
}

void Fluids::_updateFluidGrid()
{
    int32_t const columns = mGrid->getColumns();
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        FluidParticleSet& set = *mFluids[size_t(type)].particles;
        if (set.getLiveCount() <= 0)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            if (!p.alive)
                continue;
            GridCell const cell = mGrid->getCellForPos(p.pos);
            int32_t const c = cell.y * columns + cell.x;
            ParticleDescription const name{type, i};
            if (p.inCellList) {
                if (c == p.cell)
                    continue;
                _removeFromCellList(p.cell, name);
            }
            p.cell = c;
            p.inCellList = true;
            (*mParticleGrid)[c].push_back(name);
        }
    }
}

void Fluids::_flattenCellLists()
{
    int32_t const cells = mParticleGrid->size();
    mCellStarts.resize(size_t(cells) + 1);
    mCellKeys.clear();
    mCellX.clear();
    mCellY.clear();
    mCellRecords.clear();
    for (int32_t c = 0; c < cells; ++c) {
        mCellStarts[size_t(c)] = int32_t(mCellKeys.size());
        for (ParticleDescription const& entry : (*mParticleGrid)[c]) {
            FluidParticle* record = mFluids[size_t(entry.fluidType)].particles->getParticle(entry.particleIndex);
            mCellKeys.push_back(_pairKey(entry.fluidType, entry.particleIndex));
            mCellX.push_back(record->pos.x);
            mCellY.push_back(record->pos.y);
            mCellRecords.push_back(record);
        }
    }
    mCellStarts[size_t(cells)] = int32_t(mCellKeys.size());
}

void Fluids::_calculate_densities()
{
    for (Fluid& fluid : mFluids) {
        FluidParticleSet& set = *fluid.particles;
        if (set.getLiveCount() <= 0)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            p.density = 0.0f;
            p.nearDensity = 0.0f;
        }
    }
    mNumPairs = 0;
    _flattenCellLists();
    int32_t const* const keys = mCellKeys.data();
    float const* const xs = mCellX.data();
    float const* const ys = mCellY.data();
    int32_t const* const starts = mCellStarts.data();
    Vector2 const gravity(-(mAccelerometer.x * mGravity.x), -(mAccelerometer.y * mGravity.y));
    for (int a = 0; a < NUM_FLUID_TYPES; ++a) {
        FluidParticleSet& setA = *mFluids[size_t(a)].particles;
        if (setA.getLiveCount() <= 0)
            continue;
        GC::FluidDescription const& desc = mFluids[size_t(a)].description;
        float const hSqr = desc.hSqr;
        for (int32_t i = 0; i <= setA.getHighestIndex(); ++i) {
            FluidParticle& A = *setA.getParticle(i);
            if (!A.alive)
                continue;
            A.force += gravity * (desc.gravityFactor * A.mass);
            A.collisionRecorded = false;
            if (!mNeighborGrid->contains(A.cell))
                continue;
            // Each pair once: only partners that come after A in (type, slot) order.
            int32_t const keyA = _pairKey(a, i);
            Vector2 const posA = A.pos;
            NeighborList const& neighbours = (*mNeighborGrid)[A.cell];
            for (int n = 0; n < neighbours.count; ++n) {
                int32_t const cell = neighbours.cells[n];
                int32_t const end = starts[cell + 1];
                for (int32_t base = starts[cell]; base < end; base += HIT_CHUNK) {
                    // Candidates are sifted without branches; the hits then go in list order.
                    int32_t const stop = std::min(end, base + HIT_CHUNK);
                    int32_t hits[HIT_CHUNK];
                    int count = 0;
                    for (int32_t e = base; e < stop; ++e) {
                        float const dx = xs[e] - posA.x;
                        float const dy = ys[e] - posA.y;
                        hits[count] = e;
                        count += int(keys[e] > keyA) & int(dx * dx + dy * dy < hSqr);
                    }
                    for (int h = 0; h < count; ++h) {
                        // A full table ends the whole pass: nobody after this gets gravity or pairs.
                        if (!_pairUp(a, i, A, hits[h]))
                            return;
                    }
                }
            }
        }
    }
}

bool Fluids::_pairUp(int a, int32_t i, FluidParticle& A, int32_t entry)
{
    int32_t const key = mCellKeys[size_t(entry)];
    Vector2 const d(mCellX[size_t(entry)] - A.pos.x, mCellY[size_t(entry)] - A.pos.y);
    float const squared = d.x * d.x + d.y * d.y;
    int const b = key >> 24;
    if (a == GC::FLUID_TYPE_STEAM && b == GC::FLUID_TYPE_WATER)
        return true;
    FluidParticle& B = *mCellRecords[size_t(entry)];
    if (a == GC::FLUID_TYPE_STEAM && b == GC::FLUID_TYPE_BLACK_OOZE && !(B.temperature < 0.0f))
        return true;
    int32_t const j = key & 0xFFFFFF;
    float const r = Tavrin::fastSqrt(squared);
    Vector2 const normal = r > 1e-8f ? d * (1.0f / r) : d;
    if (mNumPairs >= MAX_PAIRS)
        return false;
    GC::FluidDescription const& desc = mFluids[size_t(a)].description;
    ParticlePair& pair = mPairs[mNumPairs++];
    pair.fluidA = a;
    pair.indexA = i;
    pair.fluidB = b;
    pair.indexB = j;
    pair.k = desc.k;
    pair.kNear = desc.kNear;
    pair.restDensity = desc.restDensity;
    pair.distance = r;
    pair.q = 1.0f - r / mH;
    pair.normal = normal;
    pair.particleA = &A;
    pair.particleB = &B;
    float const q2 = pair.q * pair.q;
    float const q3 = q2 * pair.q;
    A.density += q2;
    B.density += q2;
    A.nearDensity += q3;
    B.nearDensity += q3;
    CollisionBehavior* behaviour = mCollisionBehaviorGrid[size_t(a * 3 + b)];
    if (behaviour != nullptr && mCollisionDistance > r && !A.collisionRecorded) {
        FluidCollisionRecord record;
        record.particleA = ParticleDescription{a, i};
        record.particleB = ParticleDescription{b, j};
        record.position = A.pos + (B.pos - A.pos) * 0.5f;
        behaviour->records.push_back(record);
        A.collisionRecorded = true;
    }
    if (desc.spray)
        _spray(a, A, B);
    return true;
}

void Fluids::_spray(int a, FluidParticle const& A, FluidParticle const& B)
{
    GC::FluidDescription const& desc = mFluids[size_t(a)].description;
    // Squared speeds order as the speeds do, so no root is taken for every pair.
    float const sA = A.vel.x * A.vel.x + A.vel.y * A.vel.y;
    float const sB = B.vel.x * B.vel.x + B.vel.y * B.vel.y;
    float const limit = desc.spraySpeed * desc.spraySpeed;
    if (!(desc.spraySpeed < 0.0f || sA > limit || sB > limit))
        return;
    if (A.vel.x * B.vel.x + A.vel.y * B.vel.y > 0.0f)
        return;
    float const x = randomSteps(0.0f, 0.0001f);
    if (!(desc.sprayChance >= x))
        return;
    int const kind = _decorKind(a, A.temperature);
    int32_t const texture = pickTexture(mDecorTextureIndices[kind], desc.sprayTextureMin, desc.sprayTextureMax);
    FluidParticle const& source = sA > sB ? A : B;
    float const s = randomSteps(1.0f, 0.0001f);
    float const life = randomSteps(0.4f, 0.00011f);
    if (texture < 0 || mDecorParticles->getLiveCount() >= NUM_DECOR_PARTICLES)
        return;
    int index = -1;
    if (!mDecorParticles->addParticle(1.0f, source.pos, source.oldPos, 0.0f, Vector2(s, -s), Vector2(), Vector2(),
                                      life, 0.0f, texture, index))
        return;
    // Spray shrinks to nothing over its life.
    mDecorParticles->getParticle(index)->growToSize = Vector2();
}

void Fluids::_calculate_pressure()
{
    for (unsigned n = 0; n < mNumPairs; ++n) {
        ParticlePair const& pair = mPairs[n];
        FluidParticle& A = *pair.particleA;
        FluidParticle& B = *pair.particleB;
        float const q = pair.q;
        float const P = (A.nearDensity + B.nearDensity) * pair.kNear * q * q
                        + (A.density + B.density - 2.0f * pair.restDensity) * pair.k * q;
        Vector2 const D = pair.normal * (P * 0.5f);
        A.force -= D;
        B.force += D;
    }
}

void Fluids::_calculate_forces(float dt)
{
    float const s = (1.0f / dt) * 0.5f;
    for (unsigned n = 0; n < mNumPairs; ++n) {
        ParticlePair const& pair = mPairs[n];
        FluidParticle& A = *pair.particleA;
        FluidParticle& B = *pair.particleB;
        if (!(A.vel.x * B.vel.x + A.vel.y * B.vel.y > 0.0f))
            continue;
        Vector2 const average = (A.vel + B.vel) * 0.5f;
        A.force += (average - A.vel) * (s * pair.q * GC::FluidDescriptions[pair.fluidA].viscosity * A.mass);
        B.force += (average - B.vel) * (s * pair.q * GC::FluidDescriptions[pair.fluidB].viscosity * B.mass);
    }
}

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

void Fluids::_easeSizes(int type)
{
    FluidParticleSet& set = *mFluids[size_t(type)].particles;
    GC::FluidDescription const& desc = mFluids[size_t(type)].description;
    for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
        FluidParticle& p = *set.getParticle(i);
        float const t = FluidParticleSet::rangeWeight(p.density, mParticleSizeDensityMin, mParticleSizeDensityMax);
        float const w = 0.5f + 0.5f * std::sin(t * 3.1415927f - 1.570796f);
        float const target = desc.particleSizeMin + (desc.particleSizeMax - desc.particleSizeMin) * w;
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
    for (unsigned n = 0; n < mNumPairs; ++n) {
        ParticlePair const& pair = mPairs[n];
        FluidParticle& A = *pair.particleA;
        FluidParticle& B = *pair.particleB;
        Vector2 const d = B.pos - A.pos;
        float const squared = d.x * d.x + d.y * d.y;
        if (!(squared < mConstraintDistanceSqr))
            continue;
        float const total = B.mass + A.mass;
        // A slot that never held a particle has no mass to share the push by.
        if (!(total > 0.0f))
            continue;
        float const r = Tavrin::fastSqrt(squared);
        Vector2 const normal = r > 1e-8f ? d / r : d;
        float const w = B.mass / total;
        float const c = (mConstraintDistance - r) * GC::CONSTRAINT_RESOLUTION_FACTOR;
        A.pos -= normal * (w * c);
        B.pos += normal * ((1.0f - w) * c);
    }
}

} // namespace Varno
