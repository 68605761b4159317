// The fluid of one level: construction, the physics step, adding and removing
// particles, the reactions' contacts, the decor and the drawing passes.
#include "game/fluids/Fluids.h"

#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/Rect.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/FastSqrt.h"
#include "game/app/GameSettings.h"
#include "game/fluids/FluidBackgroundDrawParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::GraphicsGL;
using Tavrin::Logger;
using Tavrin::Vector2;

float Fluids::elapsed = 0.0f;

namespace {
// More cells than this is a radius no level means; the grid would not fit.
long long const MAX_GRID_CELLS = 1LL << 24;
int const REFRACTION_COLUMNS = 16;
int const REFRACTION_ROWS = 25;

struct DecorTextureRow {
    char const* file;
    int32_t kind;
};

DecorTextureRow const DECOR_TEXTURES[] = {
    {"/Varno/Textures/part_water_bubble_1.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_water_bubble_2.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_water_bubble_3.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_steam_1.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_2.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_3.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_4.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_sludge_bubble_1.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_2.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_4.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_5.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_6.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_1.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_2.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_3.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_4.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_5.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_1.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_2.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_3.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_4.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_5.png", Fluids::DK_HOT_BLACK_OOZE},
};

// a + (rand() mod 10001) steps of size, as the game draws its random values.
float randomSteps(float a, float step)
{
    return a + float(std::rand() % 10001) * step;
}

// The entry at a random position first..last of a kind's texture list, -1 when
// that position is not in the list.
int32_t pickTexture(std::vector<int32_t> const& list, int32_t first, int32_t last)
{
    int32_t const span = last >= first ? last - first + 1 : 1;
    int32_t const position = first + std::rand() % span;
    if (position < 0 || size_t(position) >= list.size())
        return -1;
    return list[size_t(position)];
}
} // namespace

// ---------------------------------------------------------------- model

Fluids::Fluids(int maxParticles, Tavrin::AABB const& bounds)
    : mFluids(NUM_FLUID_TYPES)
    , mAccelerometer(0.0f, -1.0f)
    , mMaxParticles(std::max(0, maxParticles))
    , mPairs()
    , mNumPairs(0)
    , mCollisionBehaviorGrid()
    , mBounds(bounds)
    , mGravity(GC::GRAVITY)
    , mCollisionDistance(GC::COLLISION_DISTANCE)
    , mLastH(GC::H_DISTANCE)
    , mH(GC::H_DISTANCE)
    , mConstraintDistanceSqr(0.0f)
    , mConstraintDistance(0.0f)
    , mParticleSizeDensityMin(0.0f)
    , mParticleSizeDensityMax(1.0f)
    , mDecorFrameCounter(0)
    , mVertsPerFluid(0)
    , mTotalVerts(0)
    , mVertexCounts()
    , mVertexBuffer(0)
{
    using Tavrin::ValueTweaker;
    ValueTweaker::mapTweakableValue("GRAVITY", &mGravity, this);
    ValueTweaker::mapTweakableValue("COLLISION_DISTANCE", &mCollisionDistance, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE", &mH, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MIN", &mParticleSizeDensityMin, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MAX", &mParticleSizeDensityMax, this);
    if (!(mH > 0.0f) || !std::isfinite(mH)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: H_DISTANCE %f gives no grid, %f used", double(mH), double(GC::H_DISTANCE));
        mH = GC::H_DISTANCE;
    }
    mConstraintDistance = mH * GC::CONSTRAINT_DISTANCE_FACTOR;
    mConstraintDistanceSqr = mConstraintDistance * mConstraintDistance;

    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        FluidParticleSet* set = new FluidParticleSet();
        set->initParticles(unsigned(mMaxParticles));
        if (type == GC::FLUID_TYPE_STEAM)
            set->setDamping(0.01f);
        mFluids[size_t(type)].description = GC::FluidDescriptions[type];
        mFluids[size_t(type)].particles = set;
        mFluids[size_t(type)].used = false;
    }
    _initVertexBuffer();
    _buildCollisionBehaviorGrid();
    _initFluidsWithBounds(bounds);
    mLastH = mH;
    mRefractionVerts.reserve(size_t((REFRACTION_ROWS - 1) * (2 * REFRACTION_COLUMNS + 2)));
    GraphicsGL::checkForError();
    _setupRenderTextureBuffer();
    _initParticles();
}

Fluids::~Fluids()
{
    for (Fluid& fluid : mFluids)
        delete fluid.particles;
    mFluids.clear();
    for (CollisionBehavior* behaviour : mCollisionBehaviors)
        delete behaviour;
    mCollisionBehaviors.clear();
    mCollisionBehaviorGrid.fill(nullptr);
    mGrid.reset();
    mNeighborGrid.reset();
    mParticleGrid.reset();
    mDecorParticles.reset();
    _releaseVertexBuffer();
    Tavrin::ValueTweaker::removeMappingsForOwner(this);
}

bool Fluids::_gridCountsFor(float h, int& columns, int& rows) const
{
    columns = 0;
    rows = 0;
    if (!(h > 0.0f) || !std::isfinite(h)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: a kernel radius of %f gives no grid", double(h));
        return false;
    }
    double const across = std::floor(std::fabs(double(mBounds.max.x) - double(mBounds.min.x)) / double(h));
    double const down = std::floor(std::fabs(double(mBounds.max.y) - double(mBounds.min.y)) / double(h));
    if (!(across >= 1.0) || !(down >= 1.0) || across * down > double(MAX_GRID_CELLS)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: bounds %f x %f over radius %f give %.0f x %.0f cells, refused",
                       double(mBounds.max.x - mBounds.min.x), double(mBounds.max.y - mBounds.min.y), double(h),
                       across, down);
        return false;
    }
    columns = int(across);
    rows = int(down);
    return true;
}

void Fluids::_initFluidsWithBounds(Tavrin::AABB const& bounds)
{
    mBounds = bounds;
    int columns = 0;
    int rows = 0;
    if (!_gridCountsFor(mH, columns, rows)) {
        // Without an earlier grid to keep, one cell at least keeps every lookup inside.
        columns = 1;
        rows = 1;
    }
    mGrid.reset(new Grid(Vector2(bounds.min.x, bounds.max.y), bounds.max.x - bounds.min.x,
                         -(bounds.max.y - bounds.min.y), columns, rows));
    mNeighborGrid.reset(new IndexGrid<NeighborList>(columns, rows));
    mParticleGrid.reset(new IndexGrid<std::vector<ParticleDescription>>(columns, rows));
    _reserveCellLists();
    _fillNeighborGrid();
}

void Fluids::_buildCollisionBehaviorGrid()
{
    mCollisionBehaviorGrid.fill(nullptr);
}

bool Fluids::_typeUsable(int fluidType)
{
    if (fluidType >= 0 && fluidType < NUM_FLUID_TYPES)
        return true;
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: fluid type %d refused", fluidType);
    return false;
}

bool Fluids::isFluidUsed(int fluidType) const
{
    return fluidType >= 0 && fluidType < NUM_FLUID_TYPES && mFluids[size_t(fluidType)].used;
}

Fluids::Fluid const* Fluids::getFluid(int fluidType) const
{
    if (fluidType < 0 || fluidType >= NUM_FLUID_TYPES)
        return nullptr;
    return &mFluids[size_t(fluidType)];
}

FluidParticle* Fluids::_record(ParticleDescription const& particle)
{
    if (!_typeUsable(particle.fluidType))
        return nullptr;
    FluidParticle* record = mFluids[size_t(particle.fluidType)].particles->getParticle(particle.particleIndex);
    if (record == nullptr)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: slot %d of fluid %d refused", particle.particleIndex, particle.fluidType);
    return record;
}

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

// ---------------------------------------------------------------- particles

int Fluids::addParticle(int fluidType, float mass, Vector2 const& pos, float temperature)
{
    return addParticle(fluidType, mass, pos, pos, temperature);
}

int Fluids::addParticle(int fluidType, float mass, Vector2 const& pos, Vector2 const& oldPos, float temperature)
{
    if (!_typeUsable(fluidType))
        return -1;
    Fluid& fluid = mFluids[size_t(fluidType)];
    fluid.used = true;
    int32_t const slot = fluid.particles->takeSlot();
    if (slot < 0)
        return -1;
    FluidParticle& p = *fluid.particles->getParticle(slot);
    p.mass = mass;
    p.invMass = mass != 0.0f ? 1.0f / mass : 0.0f;
    p.pos = pos;
    p.oldPos = oldPos;
    p.vel = Vector2();
    p.force = Vector2();
    for (Vector2& point : p.trail)
        point = pos;
    p.density = 0.0f;
    p.nearDensity = 0.0f;
    p.cell = 0;
    p.inCellList = false;
    p.collisionRecorded = false;
    p.temperature = temperature;
    p.orphanTime = 0.0f;
    p.size = Vector2(fluid.description.particleSizeMin, fluid.description.particleSizeMin);
    return slot;
}

void Fluids::removeParticle(ParticleDescription const& particle)
{
    FluidParticle* p = _record(particle);
    if (p == nullptr)
        return;
    mFluids[size_t(particle.fluidType)].particles->releaseSlot(particle.particleIndex);
    if (p->inCellList)
        _removeFromCellList(p->cell, particle);
    p->inCellList = false;
}

FluidParticle* Fluids::_takeConverted(int fluidType, FluidParticle const& source, int32_t& slot)
{
    Fluid& fluid = mFluids[size_t(fluidType)];
    fluid.used = true;
    slot = fluid.particles->takeSlot();
    if (slot < 0)
        return nullptr;
    FluidParticle& n = *fluid.particles->getParticle(slot);
    float const mass = fluid.description.particleMass;
    n.mass = mass;
    n.invMass = mass != 0.0f ? 1.0f / mass : 0.0f;
    n.pos = source.pos;
    n.oldPos = source.oldPos;
    n.vel = source.vel;
    n.force = source.force;
    n.size = source.size;
    for (Vector2& point : n.trail)
        point = source.pos;
    n.orphanTime = -1.0f;
    n.temperature = source.temperature;
    n.density = source.density;
    n.nearDensity = source.nearDensity;
    n.cell = source.cell;
    n.inCellList = false;
    n.collisionRecorded = false;
    return &n;
}

void Fluids::_scaleDisplacement(FluidParticle& particle, float damping)
{
    particle.oldPos = particle.pos + (particle.oldPos - particle.pos) * damping;
}

void Fluids::changeParticleToFluidType(int fluidType, ParticleDescription const& particle)
{
    FluidParticle* source = _record(particle);
    if (source == nullptr || !_typeUsable(fluidType))
        return;
    int32_t slot = -1;
    if (FluidParticle* n = _takeConverted(fluidType, *source, slot)) {
        if (source->inCellList) {
            _removeFromCellList(source->cell, particle);
            (*mParticleGrid)[source->cell].push_back(ParticleDescription{fluidType, slot});
            n->inCellList = true;
            source->inCellList = false;
        }
    }
    removeParticle(particle);
}

void Fluids::changeParticleToFluidTypeWithDamping(int fluidType, ParticleDescription const& particle, float damping)
{
    FluidParticle* source = _record(particle);
    if (source == nullptr || !_typeUsable(fluidType))
        return;
    _scaleDisplacement(*source, damping);
    int32_t slot = -1;
    if (FluidParticle* n = _takeConverted(fluidType, *source, slot)) {
        n->vel = source->vel * damping;
        if (source->inCellList) {
            _removeFromCellList(source->cell, particle);
            (*mParticleGrid)[source->cell].push_back(ParticleDescription{fluidType, slot});
            n->inCellList = true;
            source->inCellList = false;
        }
    }
    removeParticle(particle);
}

void Fluids::addCloneParticleToFluidWithDamping(int fluidType, ParticleDescription const& particle, float damping)
{
    FluidParticle* source = _record(particle);
    if (source == nullptr || !_typeUsable(fluidType))
        return;
    _scaleDisplacement(*source, damping);
    int32_t slot = -1;
    if (FluidParticle* n = _takeConverted(fluidType, *source, slot)) {
        n->vel = source->vel * damping;
        if (source->inCellList) {
            std::vector<ParticleDescription>& list = (*mParticleGrid)[source->cell];
            list.insert(list.begin(), ParticleDescription{fluidType, slot});
            n->inCellList = true;
        }
    }
}

FluidParticleSet* Fluids::getParticlesForFluid(int fluidType)
{
    if (!_typeUsable(fluidType))
        return nullptr;
    return mFluids[size_t(fluidType)].particles;
}

std::vector<ParticleDescription>* Fluids::getParticleListForFluidCell(GridCell& cell)
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= mGrid->getColumns() || cell.y >= mGrid->getRows()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: cell (%d, %d) lies outside the grid", cell.x, cell.y);
        return nullptr;
    }
    return &mParticleGrid->at(cell.x, cell.y);
}

void Fluids::getBoundaryFluidCellsForAABB(Tavrin::AABB const& box, GridCell& minCell, GridCell& maxCell) const
{
    GridCell const a = mGrid->getCellForPos(box.min);
    GridCell const b = mGrid->getCellForPos(box.max);
    minCell.x = std::min(a.x, b.x);
    minCell.y = std::min(a.y, b.y);
    maxCell.x = std::max(a.x, b.x);
    maxCell.y = std::max(a.y, b.y);
}

// ---------------------------------------------------------------- reactions

void Fluids::addCollisionBehavior(int fluidA, int fluidB, CollisionBehavior* behaviour)
{
    if (behaviour == nullptr)
        return;
    if (!_typeUsable(fluidA) || !_typeUsable(fluidB)) {
        delete behaviour;
        return;
    }
    mCollisionBehaviors.push_back(behaviour);
    mCollisionBehaviorGrid[size_t(fluidA * 3 + fluidB)] = behaviour;
    mCollisionBehaviorGrid[size_t(fluidB * 3 + fluidA)] = behaviour;
}

Fluids::CollisionBehavior* Fluids::_getCollisionBehavior(int a, int b) const
{
    if (a < 0 || b < 0 || a >= NUM_FLUID_TYPES || b >= NUM_FLUID_TYPES)
        return nullptr;
    return mCollisionBehaviorGrid[size_t(a * 3 + b)];
}

void Fluids::_handleParticleCollisions()
{
    size_t const count = mCollisionBehaviors.size();
    for (size_t i = 0; i < count; ++i) {
        CollisionBehavior* behaviour = mCollisionBehaviors[i];
        if (behaviour->records.empty())
            continue;
        if (!behaviour->callback.isNull()) {
            mRecordsCopy.assign(behaviour->records.begin(), behaviour->records.end());
            behaviour->callback->invoke(&mRecordsCopy);
        }
        behaviour->records.clear();
    }
}

// ---------------------------------------------------------------- decor

int Fluids::_decorKind(int fluidType, float temperature)
{
    if (fluidType != GC::FLUID_TYPE_BLACK_OOZE)
        return fluidType;
    if (temperature < 0.0f)
        return DK_COLD_BLACK_OOZE;
    if (temperature > 0.0f)
        return DK_HOT_BLACK_OOZE;
    return DK_BLACK_OOZE;
}

void Fluids::_initParticles()
{
    mDecorParticles.reset(new Tavrin::ParticleSet(NUM_DECOR_PARTICLES));
    mDecorParticles->setDamping(0.05f);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    int32_t index = 0;
    for (DecorTextureRow const& row : DECOR_TEXTURES) {
        mDecorTextures.push_back(textures->getTexture(row.file));
        mDecorTextureIndices[row.kind].push_back(index);
        mDecorKindByTexture[index] = row.kind;
        ++index;
    }
}

void Fluids::updatePerFrame(float dt)
{
    _updateTrails();
    _moveDecor();
    if (mDecorFrameCounter == 0)
        _spawnBubbles(dt);
    int32_t const c = mDecorFrameCounter;
    mDecorFrameCounter = c > 20 ? 0 : c + 1;
    mDecorParticles->updateParticles(dt);
}

void Fluids::_updateTrails()
{
    for (Fluid& fluid : mFluids) {
        FluidParticleSet& set = *fluid.particles;
        if (set.getLiveCount() <= 0)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            for (int k = 7; k > 0; --k)
                p.trail[k] = p.trail[k - 1];
            p.trail[0] = p.pos;
        }
    }
}

void Fluids::_moveDecor()
{
    int32_t const columns = mGrid->getColumns();
    for (int32_t i = 0; i <= mDecorParticles->getHighestIndex(); ++i) {
        Tavrin::Particle* decor = mDecorParticles->getParticle(i);
        if (decor == nullptr || !decor->alive)
            continue;
        GridCell const cell = mGrid->getCellForPos(decor->pos);
        std::vector<ParticleDescription> const& list = (*mParticleGrid)[cell.y * columns + cell.x];
        Vector2 v;
        bool present[NUM_DECOR_KINDS] = {};
        for (ParticleDescription const& name : list) {
            FluidParticle const& p = *mFluids[size_t(name.fluidType)].particles->getParticle(name.particleIndex);
            v += p.vel;
            present[_decorKind(name.fluidType, p.temperature)] = true;
        }
        int const firstType = list.empty() ? int(GC::FLUID_TYPE_WATER) : list.front().fluidType;
        auto const found = mDecorKindByTexture.find(decor->textureIndex);
        int const kind = found != mDecorKindByTexture.end() ? found->second : 0;
        if (list.empty() || !present[kind]) {
            // Outside fluid of its kind the decor fades within a tenth of a second.
            if (decor->lifeLeft > 0.1f) {
                decor->lifeLeft = 0.1f;
                decor->fadeOutTime = 0.1f;
            }
        }
        Vector2 f = v * 0.5f;
        if (decor->useForce) {
            f.y += GC::FluidDescriptions[firstType].decorRise;
            f.x += std::sin(2.0f * decor->lifeLeft) * GC::FluidDescriptions[firstType].decorWobble;
        }
        decor->force += f;
    }
}

void Fluids::_spawnBubbles(float dt)
{
    int32_t const columns = mGrid->getColumns();
    int32_t const rows = mGrid->getRows();
    Vector2 const half = mGrid->getAbsCellSize() * 0.5f;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            std::vector<ParticleDescription> const& list = mParticleGrid->at(x, y);
            if (list.empty())
                continue;
            int counts[NUM_FLUID_TYPES] = {};
            Vector2 v;
            float temperature = 0.0f;
            for (ParticleDescription const& name : list) {
                FluidParticle const& p = *mFluids[size_t(name.fluidType)].particles->getParticle(name.particleIndex);
                ++counts[name.fluidType];
                v += p.vel;
                temperature += p.temperature;
            }
            int d = counts[GC::FLUID_TYPE_WATER] >= counts[GC::FLUID_TYPE_STEAM] ? int(GC::FLUID_TYPE_WATER)
                                                                                  : int(GC::FLUID_TYPE_STEAM);
            if (counts[GC::FLUID_TYPE_BLACK_OOZE] >= counts[d])
                d = GC::FLUID_TYPE_BLACK_OOZE;
            if (counts[d] <= 2)
                continue;
            GC::FluidDescription const& desc = GC::FluidDescriptions[d];
            float const x0 = randomSteps(0.0f, 0.0001f);
            if (!(desc.bubbleChance > x0))
                continue;
            float const m = float(std::rand() % 3 - 1);
            Vector2 const pos = mGrid->getCellPos(GridCell{x, y}) + Vector2(m * half.x, m * half.y);
            float const n = float(list.size());
            int const kind = _decorKind(d, temperature / n);
            int32_t const texture = pickTexture(mDecorTextureIndices[kind], desc.bubbleTextureMin,
                                                desc.bubbleTextureMax);
            float const s = randomSteps(desc.bubbleSizeMin, (desc.bubbleSizeMax - desc.bubbleSizeMin) / 10000.0f);
            float const life = randomSteps(2.0f, 0.0003f);
            if (texture < 0 || mDecorParticles->getLiveCount() >= NUM_DECOR_PARTICLES)
                continue;
            int index = -1;
            if (!mDecorParticles->addParticle(1.0f, pos, pos - (v / n) * (2.0f * dt), 0.0f, Vector2(s, -s),
                                              Vector2(), Vector2(), life, 0.0f, texture, index))
                continue;
            Tavrin::Particle* bubble = mDecorParticles->getParticle(index);
            bubble->fadeInTime = 0.5f;
            bubble->useForce = desc.bubbleUseForce;
        }
    }
}

// ---------------------------------------------------------------- drawing

unsigned Fluids::_graphicsLevel()
{
    return Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
}

void Fluids::_setupRenderTextureBuffer()
{
    unsigned const level = _graphicsLevel();
    if (level < 128)
        return;
    int width = int(Tavrin::ScreenCoord::sScreenSize.x);
    int height = int(Tavrin::ScreenCoord::sScreenSize.y);
    if (level < 512) {
        width = int(float(width) * 0.5f);
        height = int(float(height) * 0.5f);
    }
    Logger::printf(Logger::TAG_GAME, Logger::LOG_TRACE, "Fluids::setupRenderTexture() - pre gl error check");
    GraphicsGL::checkForError();
    mFluidTarget = Tavrin::createRenderTexture2D(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)),
                                                 Tavrin::RenderTexture2D::BF_RGBA4444);
    mBackgroundTarget = Tavrin::createRenderTexture2D(unsigned(std::max(width / 2, 0)),
                                                      unsigned(std::max(height / 2, 0)),
                                                      Tavrin::RenderTexture2D::BF_RGBA4444);
}

void Fluids::recreateGraphicsContext()
{
    if (!mFluidTarget.isNull())
        mFluidTarget->invalidate();
    if (!mBackgroundTarget.isNull())
        mBackgroundTarget->invalidate();
    _setupRenderTextureBuffer();
    _initVertexBuffer();
}

void Fluids::recreateFluidRTTs()
{
    _setupRenderTextureBuffer();
}

void Fluids::_initVertexBuffer()
{
    GraphicsGL::setActiveTextureUnit(0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    mVertexBuffer = buffer;
    mVertexArray.reset(mVertexBuffer);
    // A region per type holds a teardrop for every slot of the type's set.
    mVertsPerFluid = mMaxParticles * FluidParticleSet::VERTS_PER_TEARDROP;
    mTotalVerts = mVertsPerFluid * NUM_FLUID_TYPES;
    mVertexData.reset(new Tavrin::PositionTextureColorVert[size_t(mTotalVerts)]());
    for (int32_t& count : mVertexCounts)
        count = 0;
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mTotalVerts) * GLsizeiptr(sizeof(Tavrin::PositionTextureColorVert)),
                 nullptr, GL_DYNAMIC_DRAW);
    mVertexArray.bind();
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    mVertexArray.setVertexSlot(2, GL_FLOAT, 20, 0);
    mVertexArray.setTexCoordSlot(2, GL_FLOAT, 20, 8);
    mVertexArray.setColorSlot(4, GL_UNSIGNED_BYTE, 20, 16);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mVertexArray.unbind();
}

void Fluids::_releaseVertexBuffer()
{
    mVertexData.reset();
    mVertexArray.reset(0);
    if (mVertexBuffer != 0) {
        GLuint buffer = mVertexBuffer;
        glDeleteBuffers(1, &buffer);
    }
    mVertexBuffer = 0;
}

int32_t Fluids::getVertexCount(int fluid) const
{
    if (fluid < 0 || fluid >= NUM_FLUID_TYPES)
        return 0;
    return mVertexCounts[fluid];
}

int Fluids::_trailIndex(bool radiusRange, bool temperature) const
{
    if (Varno::GameSettings::TargetFramerate != 0)
        return 7;
    unsigned const level = _graphicsLevel();
    if (radiusRange || temperature)
        return level <= 128 ? 7 : 3;
    return level == 64 ? 7 : 3;
}

void Fluids::_updateDrawBufferSubData(int fluid, bool outline)
{
    if (!_typeUsable(fluid))
        return;
    float const extra = outline ? 0.5f : 0.0f;
    FluidParticleSet const& set = *mFluids[size_t(fluid)].particles;
    GC::FluidDescription const& d = mFluids[size_t(fluid)].description;
    if (set.getLiveCount() <= 0) {
        mVertexCounts[fluid] = 0;
    } else {
        unsigned const start = unsigned(mVertsPerFluid * fluid);
        unsigned const end = start + unsigned(mVertsPerFluid);
        unsigned count = start;
        if (d.temperatureColors == 1) {
            set.drawIntoVertBuffer(mVertexData.get(), end, count, outline ? d.coldColor2 : d.coldColor,
                                   outline ? d.color2 : d.color, outline ? d.hotColor2 : d.hotColor, 1, true,
                                   _trailIndex(false, true), extra);
        } else {
            Tavrin::Color const colour = outline ? d.color2 : d.color;
            set.drawIntoVertBuffer(mVertexData.get(), end, count, colour, colour, Tavrin::Color::White,
                                   d.colorDensityMin, d.colorDensityMax, 1, true, _trailIndex(false, false), extra);
        }
        mVertexCounts[fluid] = int32_t(count - start);
    }
    GLsizeiptr const stride = GLsizeiptr(sizeof(Tavrin::PositionTextureColorVert));
    GLsizeiptr const bytes = GLsizeiptr(mTotalVerts) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    // The pass that follows draws only this fluid's vertices, so only they go
    // into the fresh storage: not the whole buffer six times a frame.
    if (mVertexCounts[fluid] > 0) {
        GLintptr const first = GLintptr(mVertsPerFluid) * GLintptr(fluid);
        glBufferSubData(GL_ARRAY_BUFFER, first * stride, GLsizeiptr(mVertexCounts[fluid]) * stride,
                        mVertexData.get() + first);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Fluids::_drawDrawBuffer(int fluid, Tavrin::SpriteBatch& batch, Vector2 const& cameraPos,
                             Vector2 const& cameraSize)
{
    renderOffscreenTargets(fluid, batch, cameraPos, cameraSize);
}

void Fluids::renderOffscreenTargets(int fluid, Tavrin::SpriteBatch&, Vector2 const&, Vector2 const&)
{
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    mVertexArray.bind();
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    if (mVertexCounts[fluid] != 0) {
        Tavrin::SharedPtr<Tavrin::Texture> const& texture = mFluids[size_t(fluid)].description.colorTexture;
        if (!texture.isNull() && texture->getGLName() >= 0) {
            GraphicsGL::bindTexture(unsigned(texture->getGLName()));
        } else {
            // Without its sprite the fluid still shows, in plain vertex colour.
            GraphicsGL::setTextureEnabled(false);
        }
        glDrawArrays(GL_TRIANGLE_STRIP, mVertsPerFluid * fluid, mVertexCounts[fluid]);
    }
    mVertexArray.unbind();
}

void Fluids::_pass(int fluid, bool outline, Tavrin::SpriteBatch& batch, Vector2 const& cameraPos,
                   Vector2 const& cameraSize)
{
    _updateDrawBufferSubData(fluid, outline);
    _drawDrawBuffer(fluid, batch, cameraPos, cameraSize);
}

void Fluids::_buildRefractionGrid(Vector2 const& cameraPos, Vector2 const& cameraSize, unsigned char brightness)
{
    float const W = cameraSize.x;
    float const H = cameraSize.y;
    Vector2 const maxUV = mBackgroundTarget.isNull() ? Vector2(1.0f, 1.0f) : mBackgroundTarget->getMaxUV();
    float const umax = maxUV.x;
    float const vmax = maxUV.y;
    float const s = std::sin(elapsed);
    float const c = std::cos(elapsed);
    int const lastColumn = REFRACTION_COLUMNS - 1;
    int const lastRow = REFRACTION_ROWS - 1;
    mRefractionVerts.clear();
    auto vertex = [&](int row, int column) {
        int const m = (row + column) % 9;
        float const du = m < 4 ? c : s;
        float const dv = m < 5 ? s : c;
        Tavrin::PositionTextureColorVert v;
        v.x = cameraPos.x - W / 2 + float(column) * W / float(lastColumn);
        v.y = cameraPos.y + H / 2 - float(row) * H / float(lastRow);
        v.u = float(column) * umax / float(lastColumn) + 0.005f * du;
        v.v = vmax - float(row) * vmax / float(lastRow) + 0.005f * dv;
        v.setColor(Tavrin::Color(brightness, brightness, brightness, 0));
        return v;
    };
    for (int r = 0; r < lastRow; ++r) {
        for (int k = 0; k < REFRACTION_COLUMNS; ++k) {
            Tavrin::PositionTextureColorVert const top = vertex(r, k);
            mRefractionVerts.push_back(top);
            if (k == 0)
                mRefractionVerts.push_back(top);
            Tavrin::PositionTextureColorVert const bottom = vertex(r + 1, k);
            mRefractionVerts.push_back(bottom);
            if (k == lastColumn)
                mRefractionVerts.push_back(bottom);
        }
    }
    elapsed += 0.1f;
}

void Fluids::draw(Tavrin::SpriteBatch& batch, Vector2 cameraPos, Vector2 cameraSize)
{
    if (_graphicsLevel() >= 128) {
        // The quality may have been raised since the targets were made.
        if (mFluidTarget.isNull() || mBackgroundTarget.isNull())
            _setupRenderTextureBuffer();
        if (!mFluidTarget.isNull() && !mBackgroundTarget.isNull() && mFluidTarget->hasFramebuffer()
            && mBackgroundTarget->hasFramebuffer())
            _drawHighQuality(batch, cameraPos, cameraSize);
        else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: no render targets, drawn straight");
            _drawLowQuality(batch, cameraPos, cameraSize);
        }
    } else {
        _drawLowQuality(batch, cameraPos, cameraSize);
    }
    _drawDecor(batch);
}

void Fluids::_drawHighQuality(Tavrin::SpriteBatch& batch, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    mBackgroundTarget->bind();
    mBackgroundTarget->setViewport();
    glClear(GL_COLOR_BUFFER_BIT);
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (!mBackgroundCallback.isNull()) {
        FluidBackgroundDrawParameters record{&batch, cameraPos, cameraSize};
        mBackgroundCallback->invoke(&record);
    }
    batch.flush();
    mBackgroundTarget->unbind();

    mFluidTarget->bind();
    mFluidTarget->setViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _pass(GC::FLUID_TYPE_STEAM, false, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, false, batch, cameraPos, cameraSize);

    // The background is added to the colour only; the composite shows it where the base left alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    _buildRefractionGrid(cameraPos, cameraSize, 150);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(unsigned(std::max(0, mBackgroundTarget->getGLName())));
    Tavrin::PositionTextureColorVert const* verts = mRefractionVerts.data();
    glVertexPointer(2, GL_FLOAT, 20, &verts->x);
    glTexCoordPointer(2, GL_FLOAT, 20, &verts->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, 20, &verts->r);
    GraphicsGL::setVertexArrayEnabled(true);
    GraphicsGL::setTexCoordArrayEnabled(true);
    GraphicsGL::setColorArrayEnabled(true);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(mRefractionVerts.size()));
    GraphicsGL::setVertexArrayEnabled(false);
    GraphicsGL::setTexCoordArrayEnabled(false);
    GraphicsGL::setColorArrayEnabled(false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The outline shows only where the base left no alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    _pass(GC::FLUID_TYPE_STEAM, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, true, batch, cameraPos, cameraSize);

    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, false, batch, cameraPos, cameraSize);

    mFluidTarget->unbind();
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Vector2 const minUV = mFluidTarget->getMinUV();
    Vector2 const maxUV = mFluidTarget->getMaxUV();
    Tavrin::QuadHelper::drawQuad(unsigned(std::max(0, mFluidTarget->getGLName())), cameraPos, 0.0f,
                                 Vector2(cameraSize.x, -cameraSize.y),
                                 Tavrin::Rect(minUV.x, minUV.y, maxUV.x - minUV.x, maxUV.y - minUV.y),
                                 GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, Tavrin::Color::White, false);
}

void Fluids::_drawLowQuality(Tavrin::SpriteBatch& batch, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _pass(GC::FLUID_TYPE_STEAM, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_STEAM, false, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, false, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, false, batch, cameraPos, cameraSize);
}

void Fluids::_drawDecor(Tavrin::SpriteBatch& batch)
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!mDecorParticles)
        return;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    mDecorParticles->drawParticles(batch, mDecorTextures, Tavrin::Color::White, 0);
    batch.flush();
}

} // namespace Varno
