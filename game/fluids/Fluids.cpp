// The fluid of one level: its types and their particle sets over the cell grid,
// and the operations that add, remove, convert and look up particles.
#include "game/fluids/Fluids.h"

#include "engine/core/Logger.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/GraphicsGL.h"
#include "game/fluids/FluidsInternal.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::GraphicsGL;
using Tavrin::Logger;
using Tavrin::Vector2;

namespace {
// More cells than this is a radius no level means; the grid would not fit.
long long const MAX_GRID_CELLS = 1LL << 24;
} // namespace

// ---------------------------------------------------------------- model

Fluids::Fluids(int maxParticles, Tavrin::AABB const& bounds)
    : mFluids(NUM_FLUID_TYPES)
    , mAccelerometer(0.0f, -1.0f)
    , mMaxParticles(std::max(0, maxParticles))
    , mCollisionBehaviorGrid()
    , mBounds(bounds)
    , mPairB()
    , mPairQ()
    , mPairDistance()
    , mPairNormalX()
    , mPairNormalY()
    , mNumPairs(0)
    , mTypePairEnd()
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
    , mFilledSlots()
    , mSlotCounts()
    , mVertexBuffer(0)
    , mIndexBuffer(0)
    , mTeardropsPerDraw(0)
{
    using Tavrin::ValueTweaker;
    // The tweaker receives the addresses of members, registered under this object as owner. The
    // destructor withdraws them by the same owner, so no mapping outlives the fields.
    ValueTweaker::mapTweakableValue("GRAVITY", &mGravity, this);
    ValueTweaker::mapTweakableValue("COLLISION_DISTANCE", &mCollisionDistance, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE", &mH, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MIN", &mParticleSizeDensityMin, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MAX", &mParticleSizeDensityMax, this);
    // The negated comparison also catches NaN, which fails every ordering test; infinity needs the
    // second check. This must precede the constraint distances and the grid, which are all derived
    // from mH.
    if (!(mH > 0.0f) || !std::isfinite(mH)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: H_DISTANCE %f gives no grid, %f used", double(mH), double(GC::H_DISTANCE));
        mH = GC::H_DISTANCE;
    }
    mConstraintDistance = mH * GC::CONSTRAINT_DISTANCE_FACTOR;
    mConstraintDistanceSqr = mConstraintDistance * mConstraintDistance;

    // Every type gets its set here, used or not, so later code needs only a valid type index
    // before following the pointer. The particle limit applies to each type separately, not to
    // their sum.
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
    // Records the radius that the grid was just built with.
    mLastH = mH;
    mRefractionVerts.reserve(size_t((detail::REFRACTION_ROWS - 1) * (2 * detail::REFRACTION_COLUMNS + 2)));
    GraphicsGL::checkForError();
    _setupRenderTextureBuffer();
    _initParticles();
    mSprayRandom.seedFromGame();
}

// The particle sets and collision behaviours are held by raw pointer and deleted here. The
// behaviour grid also holds pointers, but they are only cleared, since deletion goes through
// mCollisionBehaviors alone.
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

// Counts how many whole cells of side h fit the bounds. Rounding down means a cell's share of the
// width is never less than h: 10 units over a radius of 3 give 3 columns of about 3.33 units. On
// refusal both counts are left at zero.
bool Fluids::_gridCountsFor(float h, int& columns, int& rows) const
{
    columns = 0;
    rows = 0;
    if (!(h > 0.0f) || !std::isfinite(h)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: a kernel radius of %f gives no grid", double(h));
        return false;
    }
    // The quotients stay in double until they pass the limit, because converting a huge value to
    // int first would be undefined.
    double const across = std::floor(std::fabs(double(mBounds.max.x) - double(mBounds.min.x)) / double(h));
    double const down = std::floor(std::fabs(double(mBounds.max.y) - double(mBounds.min.y)) / double(h));
    // Written as negations so that NaN from broken bounds is refused too. The limit is 16,777,216
    // cells: 4096 by 4096 passes, 4097 by 4096 does not.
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
    // The origin is the corner at min.x and max.y and the height is negative, so rows count
    // downward while world y grows upward. All three grids take the same column and row counts, so
    // a cell index means the same place in each.
    mGrid.reset(new Grid(Vector2(bounds.min.x, bounds.max.y), bounds.max.x - bounds.min.x,
                         -(bounds.max.y - bounds.min.y), columns, rows));
    mNeighborGrid.reset(new IndexGrid<NeighborList>(columns, rows));
    mParticleGrid.reset(new IndexGrid<std::vector<ParticleDescription>>(columns, rows));
    _reserveCellLists();
    _fillNeighborGrid();
}

bool Fluids::_typeUsable(int fluidType)
{
    if (fluidType >= 0 && fluidType < NUM_FLUID_TYPES)
        return true;
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: fluid type %d refused", fluidType);
    return false;
}

// A plain query: an invalid type is answered with false and, unlike in _typeUsable, not logged.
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

// Turns a type and slot pair into its record, checking the type first because it indexes mFluids
// directly. A null result has already been logged, so callers simply stop.
FluidParticle* Fluids::_record(ParticleDescription const& particle)
{
    if (!_typeUsable(particle.fluidType))
        return nullptr;
    FluidParticle* record = mFluids[size_t(particle.fluidType)].particles->getParticle(particle.particleIndex);
    if (record == nullptr)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: slot %d of fluid %d refused", particle.particleIndex, particle.fluidType);
    return record;
}

// ---------------------------------------------------------------- particles

int Fluids::addParticle(int fluidType, float mass, Vector2 const& pos, float temperature)
{
    // Equal current and previous positions mean no displacement, so the particle starts at rest.
    return addParticle(fluidType, mass, pos, pos, temperature);
}

int Fluids::addParticle(int fluidType, float mass, Vector2 const& pos, Vector2 const& oldPos, float temperature)
{
    if (!_typeUsable(fluidType))
        return -1;
    Fluid& fluid = mFluids[size_t(fluidType)];
    // Set before a slot is sought, so the type counts as used even when its set is full and -1 is
    // returned.
    fluid.used = true;
    int32_t const slot = fluid.particles->takeSlot();
    if (slot < 0)
        return -1;
    FluidParticle& p = *fluid.particles->getParticle(slot);
    p.mass = mass;
    // A mass of zero gets an inverse of zero instead of a division by zero; a mass of 2 gets 0.5.
    p.invMass = mass != 0.0f ? 1.0f / mass : 0.0f;
    p.pos = pos;
    p.oldPos = oldPos;
    p.vel = Vector2();
    p.force = Vector2();
    // Slots are reused, so the whole trail is collapsed onto the new position; otherwise it would
    // still hold points of the slot's former particle.
    for (Vector2& point : p.trail)
        point = pos;
    p.density = 0.0f;
    p.nearDensity = 0.0f;
    // The cell number means nothing until inCellList is true.
    p.cell = 0;
    p.inCellList = false;
    p.collisionRecorded = false;
    p.temperature = temperature;
    p.orphanTime = 0.0f;
    p.size = Vector2(fluid.description.particleSizeMin, fluid.description.particleSizeMin);
    return slot;
}

// The slot is released first, yet the record is read afterwards, so releaseSlot must leave cell
// and inCellList intact. The cell entry has to go as well, or it would name a slot that another
// particle may take.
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

// Fills a slot of the new type from an existing particle. Motion, size, temperature and densities
// carry over, while mass comes from the new type's description. The caller must have checked the
// type, and must do the cell listing itself: the cell number is copied but inCellList starts
// false.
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

// The step is the gap between pos and oldPos, so moving oldPos changes speed without moving the
// particle. With pos 10, oldPos 8 and damping 0.5, oldPos becomes 9 and the step shrinks from 2 to
// 1.
void Fluids::_scaleDisplacement(FluidParticle& particle, float damping)
{
    particle.oldPos = particle.pos + (particle.oldPos - particle.pos) * damping;
}

// Shared body of the two conversions and the clone. A null damping leaves the motion untouched,
// and keepSource decides whether the original survives. Damping shortens the source's own
// displacement before the copy, so a cloned original is slowed as well. If the target type has no
// free slot, no copy is made, but a source not kept is still removed.
void Fluids::_moveIntoType(int fluidType, ParticleDescription const& particle, float const* damping, bool keepSource)
{
    FluidParticle* source = _record(particle);
    if (source == nullptr || !_typeUsable(fluidType))
        return;
    // Without damping the step stays as it was to the bit (a scale by one would round it).
    if (damping != nullptr)
        _scaleDisplacement(*source, *damping);
    int32_t slot = -1;
    if (FluidParticle* n = _takeConverted(fluidType, *source, slot)) {
        if (damping != nullptr)
            n->vel = source->vel * *damping;
        if (source->inCellList) {
            if (keepSource) {
                // Inserting at the front shifts every existing entry by one and may reallocate the
                // list, so a caller walking this cell must not hold iterators or references across
                // the call.
                std::vector<ParticleDescription>& list = (*mParticleGrid)[source->cell];
                list.insert(list.begin(), ParticleDescription{fluidType, slot});
            } else {
                _removeFromCellList(source->cell, particle);
                (*mParticleGrid)[source->cell].push_back(ParticleDescription{fluidType, slot});
                // Cleared because the entry is already gone; removeParticle below would otherwise
                // search the list for it again.
                source->inCellList = false;
            }
            n->inCellList = true;
        }
    }
    if (!keepSource)
        removeParticle(particle);
}

void Fluids::changeParticleToFluidType(int fluidType, ParticleDescription const& particle)
{
    _moveIntoType(fluidType, particle, nullptr, false);
}

void Fluids::changeParticleToFluidTypeWithDamping(int fluidType, ParticleDescription const& particle, float damping)
{
    _moveIntoType(fluidType, particle, &damping, false);
}

void Fluids::addCloneParticleToFluidWithDamping(int fluidType, ParticleDescription const& particle, float damping)
{
    _moveIntoType(fluidType, particle, &damping, true);
}

// The set stays owned by this object and must not be deleted by the caller.
FluidParticleSet* Fluids::getParticlesForFluid(int fluidType)
{
    if (!_typeUsable(fluidType))
        return nullptr;
    return mFluids[size_t(fluidType)].particles;
}

// The result is the live list, not a copy, and it mixes all fluid types, each entry carrying its
// own. It stays valid until the particle grid is rebuilt.
std::vector<ParticleDescription>* Fluids::getParticleListForFluidCell(GridCell& cell)
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= mGrid->getColumns() || cell.y >= mGrid->getRows()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: cell (%d, %d) lies outside the grid", cell.x, cell.y);
        return nullptr;
    }
    return &mParticleGrid->at(cell.x, cell.y);
}

// Rows run against world y, so the box's lower corner falls in the higher row. Corners in cells
// (2, 9) and (5, 4) are therefore sorted by axis into (2, 4) and (5, 9). Both results are cells
// the corners lie in, so loops over them must include the maximum.
void Fluids::getBoundaryFluidCellsForAABB(Tavrin::AABB const& box, GridCell& minCell, GridCell& maxCell) const
{
    GridCell const a = mGrid->getCellForPos(box.min);
    GridCell const b = mGrid->getCellForPos(box.max);
    minCell.x = std::min(a.x, b.x);
    minCell.y = std::min(a.y, b.y);
    maxCell.x = std::max(a.x, b.x);
    maxCell.y = std::max(a.y, b.y);
}

} // namespace Varno
