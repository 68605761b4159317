// One physics step of the fluid: the particles sorted into cells, paired with
// their neighbours, pushed by pressure and viscosity and moved (what follows
// the step, in FluidsUpkeep.cpp).
#include "game/fluids/Fluids.h"
#include "game/fluids/FluidsInternal.h"

#include "engine/core/Logger.h"
#include "engine/particles/FastSqrt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::Logger;
using Tavrin::Vector2;

// ---------------------------------------------------------------- step

using detail::Floats4;
using detail::Ints4;

namespace {

// first..last - 1 set to value four at a time: the flattening fills every
// cell's start each step, most of them in long runs of empty cells.
void fillStarts(int32_t* first, int32_t* last, int32_t value)
{
    Ints4 const four = {value, value, value, value};
    for (; last - first >= 4; first += 4)
        std::memcpy(first, &four, sizeof four);
    for (; first < last; ++first)
        *first = value;
}

// A visited particle's run taken four pairs at a time: the lanes past the
// run's end are padding, each naming a spare entry of its own past the real ones.
Ints4 const LANES = {0, 1, 2, 3};

Ints4 runLanes(unsigned n, unsigned last) { return LANES < (Ints4{} + int32_t(last - n)); }

Ints4 partners(int32_t const* pairB, unsigned n, Ints4 valid, Ints4 spare)
{
    Ints4 b;
    std::memcpy(&b, pairB + n, sizeof b);
    return (b & valid) | (spare & ~valid);
}

Floats4 gather(float const* values, Ints4 b) { return Floats4{values[b[0]], values[b[1]], values[b[2]], values[b[3]]}; }
} // namespace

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
    _storeEntryResults();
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
    // Every live particle's cell is marked, for the flattening to walk those only.
    mOccupiedBits.assign((size_t(mParticleGrid->size()) + 63) / 64, 0);
    uint64_t* const marks = mOccupiedBits.data();
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        FluidParticleSet& set = *mFluids[size_t(type)].particles;
        if (set.getLiveCount() <= 0)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            if (!p.alive) {
                // The live ones get theirs from the pair passes.
                p.density = 0.0f;
                p.nearDensity = 0.0f;
                continue;
            }
            GridCell const cell = mGrid->getCellForPos(p.pos);
            int32_t const c = cell.y * columns + cell.x;
            ParticleDescription const name{type, i};
            marks[c >> 6] |= uint64_t(1) << (c & 63);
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
    size_t const slots = size_t(NUM_FLUID_TYPES) * size_t(cells);
    // Laid out type by type, each in cell order and within a cell in list
    // order: the order in which particles entered a cell mixes them, where
    // slot order would sweep each cell the same way every step and the pushes
    // of the constraint passes with it. Only the cells the grid update marked
    // are walked; the others hold nobody.
    mCellStarts.resize(slots + 1);
    mOccupiedCells.resize(slots);
    mOccupiedSizes.resize(slots);
    int32_t occupied[NUM_FLUID_TYPES] = {};
    int32_t total[NUM_FLUID_TYPES] = {};
    size_t const words = mOccupiedBits.size();
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = mOccupiedBits[w]; bits != 0; bits &= bits - 1) {
            int32_t const c = int32_t(w * 64 + size_t(__builtin_ctzll(bits)));
            int32_t count[NUM_FLUID_TYPES] = {};
            for (ParticleDescription const& entry : (*mParticleGrid)[c])
                ++count[entry.fluidType];
            for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
                if (count[type] == 0)
                    continue;
                size_t const k = size_t(type) * size_t(cells) + size_t(occupied[type]++);
                mOccupiedCells[k] = c;
                mOccupiedSizes[k] = count[type];
                total[type] += count[type];
            }
        }
    }
    // Each type's starts: a cell's is the sum of the cells before it, so the
    // empty cells between two occupied ones share one value.
    int32_t running = 0;
    int32_t cursor[NUM_FLUID_TYPES] = {};
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        mOccupiedCount[type] = occupied[type];
        cursor[type] = running;
        int32_t* const starts = mCellStarts.data() + size_t(type) * size_t(cells);
        int32_t const* const list = mOccupiedCells.data() + size_t(type) * size_t(cells);
        int32_t const* const sizes = mOccupiedSizes.data() + size_t(type) * size_t(cells);
        int32_t from = 0;
        for (int32_t k = 0; k < occupied[type]; ++k) {
            fillStarts(starts + from, starts + list[k] + 1, running);
            running += sizes[k];
            from = list[k] + 1;
        }
        fillStarts(starts + from, starts + cells, running);
    }
    mCellStarts[slots] = running;
    size_t const n = size_t(running);
    mCellKeys.resize(n);
    mCellRecords.resize(n);
    // The pair search reads four at a time, up to three past the last, and
    // the pair geometry's padding reads the spare entries there.
    size_t const padded = n + SPARE_ENTRIES;
    mCellX.resize(padded);
    mCellY.resize(padded);
    mCellVelX.resize(n);
    mCellVelY.resize(n);
    mCellMass.resize(n);
    mCellTemperature.resize(n + 3);
    mCellViscosity.resize(n);
    mCellDensity.assign(n, 0.0f);
    mCellNearDensity.assign(n, 0.0f);
    mCellForceX.assign(n, 0.0f);
    mCellForceY.assign(n, 0.0f);
    mCellRecorded.assign(n, 0);
    for (size_t e = n; e < padded; ++e) {
        mCellX[e] = 0.0f;
        mCellY[e] = 0.0f;
    }
    mRunEntry.resize(n);
    mRunEnd.resize(n);
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = mOccupiedBits[w]; bits != 0; bits &= bits - 1) {
            int32_t const c = int32_t(w * 64 + size_t(__builtin_ctzll(bits)));
            for (ParticleDescription const& entry : (*mParticleGrid)[c]) {
                size_t const e = size_t(cursor[entry.fluidType]++);
                FluidParticle* record = mFluids[size_t(entry.fluidType)].particles->getParticle(entry.particleIndex);
                mCellKeys[e] = _pairKey(entry.fluidType, entry.particleIndex);
                mCellRecords[e] = record;
                mCellX[e] = record->pos.x;
                mCellY[e] = record->pos.y;
                mCellVelX[e] = record->vel.x;
                mCellVelY[e] = record->vel.y;
                mCellMass[e] = record->mass;
                mCellTemperature[e] = record->temperature;
            }
        }
    }
}

namespace {
// Appends to hits the entries first..last - 1 that lie strictly within the
// squared radius of (x, y), and with Cold only those whose temperature is
// below 0; no branch per candidate. Four candidates are measured at a time;
// the arrays are readable three entries past the last.
template <bool Cold>
int siftCandidates(float const* xs, float const* ys, float const* temperatures, int32_t first, int32_t last,
                   float x, float y, float radiusSqr, int32_t* hits)
{
    Floats4 const px = {x, x, x, x};
    Floats4 const py = {y, y, y, y};
    Floats4 const radius = {radiusSqr, radiusSqr, radiusSqr, radiusSqr};
    Ints4 const lanes = {0, 1, 2, 3};
    int count = 0;
    for (int32_t e = first; e < last; e += 4) {
        Floats4 cx;
        Floats4 cy;
        std::memcpy(&cx, xs + e, sizeof cx);
        std::memcpy(&cy, ys + e, sizeof cy);
        Floats4 const dx = cx - px;
        Floats4 const dy = cy - py;
        Floats4 const d = dx * dx + dy * dy;
        // -1 in the lanes that are pairs; those past the run's end are none.
        Ints4 inside = (d < radius) & (lanes < (Ints4{} + (last - e)));
        if (Cold) {
            Floats4 t;
            std::memcpy(&t, temperatures + e, sizeof t);
            inside &= t < Floats4{};
        }
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            hits[count] = e + i;
            count -= inside[i];
        }
    }
    return count;
}
} // namespace

void Fluids::_calculate_densities()
{
    _flattenCellLists();
    _findPairs();
    _pairGeometry();
    _sumDensities();
}

void Fluids::_findPairs()
{
    mNumPairs = 0;
    Vector2 const gravity(-(mAccelerometer.x * mGravity.x), -(mAccelerometer.y * mGravity.y));
    float const* const xs = mCellX.data();
    float const* const ys = mCellY.data();
    float const* const masses = mCellMass.data();
    float const* const temperatures = mCellTemperature.data();
    float* const forceX = mCellForceX.data();
    float* const forceY = mCellForceY.data();
    int32_t* const pairB = mPairB.data();
    int32_t* const runEntry = mRunEntry.data();
    uint32_t* const runEnd = mRunEnd.data();
    unsigned numPairs = 0;
    unsigned numRuns = 0;
    int32_t const columns = mGrid->getColumns();
    int32_t const rows = mGrid->getRows();
    int32_t const cells = columns * rows;
    // The visiting order: type by type, and within a type cell by cell, each
    // cell's particles in slot order; every other step the cells and the
    // particles are walked from the last, so that when the table fills, the
    // particles it leaves without pairs are not the same ones step after step.
    // A particle looks only at partners not yet visited: of its own type the
    // rest of its cell and the cell beside it, which lie next to it in the
    // flattened lists, and the three cells of the next row, which lie end to
    // end there; of each later type the whole neighbourhood, three runs of
    // three cells. So every candidate is looked at once, and steam never
    // looks at water, which it never pairs with.
    bool const backward = mWalkBackward;
    mWalkBackward = !backward;
    struct Run {
        int32_t first;
        int32_t last;
        int b;
    };
    for (int a = 0; a < NUM_FLUID_TYPES; ++a) {
        GC::FluidDescription const& desc = mFluids[size_t(a)].description;
        float const hSqr = desc.hSqr;
        Vector2 const pull = gravity * desc.gravityFactor;
        int32_t const* const own = mCellStarts.data() + size_t(a) * size_t(cells);
        int32_t const* const occupied = mOccupiedCells.data() + size_t(a) * size_t(cells);
        int32_t const occupiedCount = mOccupiedCount[a];
        for (int32_t k = 0; k < occupiedCount; ++k) {
            int32_t const c = occupied[backward ? occupiedCount - 1 - k : k];
            int32_t const x = c % columns;
            int32_t const y = c / columns;
            int32_t const begin = own[c];
            int32_t const end = own[c + 1];
            int32_t const left = x > 0 ? 1 : 0;
            int32_t const right = x + 1 < columns ? 2 : 1;
            Run runs[8];
            int count = 0;
            // Forward: the rest of the cell and the one to its right, then the row below;
            // backward: the cell to the left and the cell up to the particle, then the row above.
            int32_t const next = backward ? y - 1 : y + 1;
            runs[count++] = backward ? Run{own[c - left], 0, a} : Run{0, own[c + right], a};
            if (next >= 0 && next < rows) {
                int32_t const row = next * columns + x;
                runs[count++] = Run{own[row - left], own[row + right], a};
            }
            for (int b = a + 1; b < NUM_FLUID_TYPES; ++b) {
                if (a == GC::FLUID_TYPE_STEAM && b == GC::FLUID_TYPE_WATER)
                    continue;
                int32_t const* const other = mCellStarts.data() + size_t(b) * size_t(cells);
                for (int32_t j = std::max(0, y - 1); j <= std::min(rows - 1, y + 1); ++j) {
                    int32_t const row = j * columns + x;
                    if (other[row - left] != other[row + right])
                        runs[count++] = Run{other[row - left], other[row + right], b};
                }
            }
            for (int32_t i = 0; i < end - begin; ++i) {
                int32_t const e = backward ? end - 1 - i : begin + i;
                forceX[e] = pull.x * masses[e];
                forceY[e] = pull.y * masses[e];
                float const px = xs[e];
                float const py = ys[e];
                unsigned const firstPair = numPairs;
                bool full = false;
                // The first run ends at the particle itself, on the side not yet visited.
                if (backward)
                    runs[0].last = e;
                else
                    runs[0].first = e + 1;
                for (int r = 0; r < count && !full; ++r) {
                    Run const& run = runs[r];
                    bool const cold = a == GC::FLUID_TYPE_STEAM && run.b == GC::FLUID_TYPE_BLACK_OOZE;
                    for (int32_t base = run.first; base < run.last && !full; base += HIT_CHUNK) {
                        // Written in place, in the room past the table's end when it is nearly full.
                        int32_t const end = std::min(run.last, base + HIT_CHUNK);
                        unsigned found = unsigned(
                            cold ? siftCandidates<true>(xs, ys, temperatures, base, end, px, py, hSqr, pairB + numPairs)
                                 : siftCandidates<false>(xs, ys, temperatures, base, end, px, py, hSqr, pairB + numPairs));
                        // A full table ends the whole pass: nobody visited after this gets gravity or pairs.
                        if (found > MAX_PAIRS - numPairs) {
                            found = MAX_PAIRS - numPairs;
                            full = true;
                        }
                        numPairs += found;
                    }
                }
                if (numPairs > firstPair) {
                    runEntry[numRuns] = e;
                    runEnd[numRuns] = numPairs;
                    ++numRuns;
                }
                if (full) {
                    for (int t = a; t < NUM_FLUID_TYPES; ++t) {
                        mTypePairEnd[t] = numPairs;
                        mTypeRunEnd[t] = numRuns;
                    }
                    mNumPairs = numPairs;
                    return;
                }
            }
        }
        mTypePairEnd[a] = numPairs;
        mTypeRunEnd[a] = numRuns;
    }
    mNumPairs = numPairs;
}

void Fluids::_pairGeometry()
{
    float const* const xs = mCellX.data();
    float const* const ys = mCellY.data();
    int32_t const* const runEntry = mRunEntry.data();
    uint32_t const* const runEnd = mRunEnd.data();
    int32_t const* const pairB = mPairB.data();
    float* const distance = mPairDistance.data();
    float* const normalX = mPairNormalX.data();
    float* const normalY = mPairNormalY.data();
    float* const pairQ = mPairQ.data();
    // The offsets and squared distances, four partners at a time, so that a
    // run's end costs no guess of its length: what the padding writes past a
    // run's end the next run writes over, and past the last run lies the room
    // behind the table...
    unsigned const runs = mTypeRunEnd[NUM_FLUID_TYPES - 1];
    Ints4 const spare = Ints4{} + int32_t(mCellRecords.size()) + LANES;
    unsigned first = 0;
    for (unsigned r = 0; r < runs; ++r) {
        int32_t const a = runEntry[r];
        float const ax = xs[a];
        float const ay = ys[a];
        unsigned const last = runEnd[r];
        for (unsigned n = first; n < last; n += 4) {
            Ints4 const b = partners(pairB, n, runLanes(n, last), spare);
            Floats4 const dx = gather(xs, b) - ax;
            Floats4 const dy = gather(ys, b) - ay;
            Floats4 const squared = dx * dx + dy * dy;
            std::memcpy(normalX + n, &dx, sizeof dx);
            std::memcpy(normalY + n, &dy, sizeof dy);
            std::memcpy(distance + n, &squared, sizeof squared);
        }
        first = last;
    }
    // ...then the roots, normals and weights four pairs at a time, up to the
    // room past the table's end.
    Floats4 const inverseH = Floats4{} + 1.0f / mH;
    Floats4 const one = Floats4{} + 1.0f;
    Floats4 const tiny = Floats4{} + 1e-8f;
    Ints4 const bias = Ints4{} + 0x3F800000;
    for (unsigned k = 0; k < mNumPairs; k += 4) {
        Floats4 squared;
        Floats4 x;
        Floats4 y;
        std::memcpy(&squared, distance + k, sizeof squared);
        std::memcpy(&x, normalX + k, sizeof x);
        std::memcpy(&y, normalY + k, sizeof y);
        Ints4 bits;
        std::memcpy(&bits, &squared, sizeof bits);
        bits = ((bits - bias) >> 1) + bias;
        Floats4 rr;
        std::memcpy(&rr, &bits, sizeof rr);
        // n = d / r, or d itself when the two coincide.
        Floats4 const inverse = rr > tiny ? one / rr : one;
        Floats4 const q = one - rr * inverseH;
        x *= inverse;
        y *= inverse;
        std::memcpy(distance + k, &rr, sizeof rr);
        std::memcpy(pairQ + k, &q, sizeof q);
        std::memcpy(normalX + k, &x, sizeof x);
        std::memcpy(normalY + k, &y, sizeof y);
    }
}

void Fluids::_sumDensities()
{
    float const* const velX = mCellVelX.data();
    float const* const velY = mCellVelY.data();
    float* const density = mCellDensity.data();
    float* const nearDensity = mCellNearDensity.data();
    int32_t const* const runEntry = mRunEntry.data();
    uint32_t const* const runEnd = mRunEnd.data();
    int32_t const* const pairB = mPairB.data();
    float const* const distance = mPairDistance.data();
    float const* const pairQ = mPairQ.data();
    float const collisionDistance = mCollisionDistance;
    int32_t const cells = mParticleGrid->size();
    int32_t const typeStart[NUM_FLUID_TYPES + 1] = {0, mCellStarts[size_t(cells)], mCellStarts[size_t(2 * cells)],
                                                    mCellStarts[size_t(3 * cells)]};
    size_t const entries = mCellRecords.size();
    mCellFast.resize(entries);
    unsigned firstRun = 0;
    unsigned n = 0;
    for (int a = 0; a < NUM_FLUID_TYPES; ++a) {
        GC::FluidDescription const& desc = mFluids[size_t(a)].description;
        bool const spray = desc.spray;
        float const sprayLimit = desc.spraySpeed * desc.spraySpeed;
        bool const sprayAtAnySpeed = desc.spraySpeed < 0.0f;
        // Contacts are asked of the runs of a type with a reaction registered only.
        bool contacts = false;
        for (int b = a; b < NUM_FLUID_TYPES; ++b)
            contacts = contacts || mCollisionBehaviorGrid[size_t(a * 3 + b)] != nullptr;
        unsigned const lastRun = mTypeRunEnd[a];
        // Which entries move fast enough for this type's spray, once for all
        // its runs: most pairs then cost the spray a byte, not two speeds.
        uint8_t* const fast = mCellFast.data();
        if (spray && lastRun > firstRun) {
            for (size_t k = 0; k < entries; ++k)
                fast[k] = velX[k] * velX[k] + velY[k] * velY[k] > sprayLimit ? 1 : 0;
        }
        for (unsigned r = firstRun; r < lastRun; ++r) {
            int32_t const e = runEntry[r];
            unsigned const first = n;
            unsigned const last = runEnd[r];
            // The visited particle's sums stay in registers through its run.
            float ownDensity = density[e];
            float ownNearDensity = nearDensity[e];
            for (; n < last; ++n) {
                int32_t const eb = pairB[n];
                float const q = pairQ[n];
                float const q2 = q * q;
                float const q3 = q2 * q;
                ownDensity += q2;
                ownNearDensity += q3;
                density[eb] += q2;
                nearDensity[eb] += q3;
            }
            density[e] = ownDensity;
            nearDensity[e] = ownNearDensity;
            if (contacts) {
                for (unsigned m = first; m < last; ++m) {
                    int32_t const eb = pairB[m];
                    int const b = int(eb >= typeStart[1]) + int(eb >= typeStart[2]);
                    CollisionBehavior* const behaviour = mCollisionBehaviorGrid[size_t(a * 3 + b)];
                    if (behaviour != nullptr && collisionDistance > distance[m])
                        _recordContact(behaviour, e, eb);
                }
            }
            if (spray) {
                float const ownVelX = velX[e];
                float const ownVelY = velY[e];
                // Squared speeds order as the speeds do, so no root is taken for every pair.
                bool const ownFast = sprayAtAnySpeed || fast[e] != 0;
                for (unsigned m = first; m < last; ++m) {
                    int32_t const eb = pairB[m];
                    if ((ownFast || fast[eb] != 0) && !(ownVelX * velX[eb] + ownVelY * velY[eb] > 0.0f))
                        _spray(a, e, eb);
                }
            }
        }
        firstRun = lastRun;
    }
}

void Fluids::_recordContact(CollisionBehavior* behaviour, int32_t entryA, int32_t entryB)
{
    if (mCellKeys[size_t(entryB)] < mCellKeys[size_t(entryA)])
        std::swap(entryA, entryB);
    if (mCellRecorded[size_t(entryA)] != 0)
        return;
    int32_t const keyA = mCellKeys[size_t(entryA)];
    int32_t const keyB = mCellKeys[size_t(entryB)];
    float const x = mCellX[size_t(entryA)];
    float const y = mCellY[size_t(entryA)];
    FluidCollisionRecord record;
    record.particleA = ParticleDescription{keyA >> 24, keyA & 0xFFFFFF};
    record.particleB = ParticleDescription{keyB >> 24, keyB & 0xFFFFFF};
    record.position = Vector2(x + (mCellX[size_t(entryB)] - x) * 0.5f, y + (mCellY[size_t(entryB)] - y) * 0.5f);
    behaviour->records.push_back(record);
    mCellRecorded[size_t(entryA)] = 1;
}

Fluids::ParticlePair Fluids::getPair(unsigned n) const
{
    ParticlePair pair;
    if (n >= mNumPairs)
        return pair;
    // The run that holds the pair: the first to end past it.
    uint32_t const* const ends = mRunEnd.data();
    size_t const run = size_t(std::upper_bound(ends, ends + mTypeRunEnd[NUM_FLUID_TYPES - 1], n) - ends);
    int32_t const a = mRunEntry[run];
    int32_t const b = mPairB[n];
    bool const turned = mCellKeys[size_t(b)] < mCellKeys[size_t(a)];
    int32_t const keyA = mCellKeys[size_t(turned ? b : a)];
    int32_t const keyB = mCellKeys[size_t(turned ? a : b)];
    pair.fluidA = keyA >> 24;
    pair.indexA = keyA & 0xFFFFFF;
    pair.fluidB = keyB >> 24;
    pair.indexB = keyB & 0xFFFFFF;
    GC::FluidDescription const& desc = mFluids[size_t(pair.fluidA)].description;
    pair.k = desc.k;
    pair.kNear = desc.kNear;
    pair.restDensity = desc.restDensity;
    pair.distance = mPairDistance[n];
    pair.q = mPairQ[n];
    Vector2 const normal(mPairNormalX[n], mPairNormalY[n]);
    pair.normal = turned ? normal * -1.0f : normal;
    return pair;
}

void Fluids::_spray(int a, int32_t entryA, int32_t entryB)
{
    if (mCellKeys[size_t(entryB)] < mCellKeys[size_t(entryA)])
        std::swap(entryA, entryB);
    GC::FluidDescription const& desc = mFluids[size_t(a)].description;
    Vector2 const velA(mCellVelX[size_t(entryA)], mCellVelY[size_t(entryA)]);
    Vector2 const velB(mCellVelX[size_t(entryB)], mCellVelY[size_t(entryB)]);
    float const sA = velA.x * velA.x + velA.y * velA.y;
    float const sB = velB.x * velB.x + velB.y * velB.y;
    float const x = mSprayRandom.steps(0.0f, 0.0001f);
    if (!(desc.sprayChance >= x))
        return;
    FluidParticle const& A = *mCellRecords[size_t(entryA)];
    FluidParticle const& B = *mCellRecords[size_t(entryB)];
    std::vector<int32_t> const& textures = mDecorTextureIndices[_decorKind(a, A.temperature)];
    int32_t const first = desc.sprayTextureMin;
    int32_t const span = desc.sprayTextureMax >= first ? desc.sprayTextureMax - first + 1 : 1;
    int32_t const position = first + int32_t(mSprayRandom.below(uint32_t(span)));
    int32_t const texture = position >= 0 && size_t(position) < textures.size() ? textures[size_t(position)] : -1;
    FluidParticle const& source = sA > sB ? A : B;
    float const s = mSprayRandom.steps(1.0f, 0.0001f);
    float const life = mSprayRandom.steps(0.4f, 0.00011f);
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
    int32_t const* const runEntry = mRunEntry.data();
    uint32_t const* const runEnd = mRunEnd.data();
    int32_t const* const pairB = mPairB.data();
    float const* const pairQ = mPairQ.data();
    float const* const normalX = mPairNormalX.data();
    float const* const normalY = mPairNormalY.data();
    float const* const density = mCellDensity.data();
    float const* const nearDensity = mCellNearDensity.data();
    float* const forceX = mCellForceX.data();
    float* const forceY = mCellForceY.data();
    // A pair takes the constants of A's type; the runs come type by type.
    unsigned firstRun = 0;
    unsigned n = 0;
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        GC::FluidDescription const& desc = mFluids[size_t(type)].description;
        float const k = desc.k;
        float const kNear = desc.kNear;
        float const twoRest = 2.0f * desc.restDensity;
        unsigned const lastRun = mTypeRunEnd[type];
        for (unsigned r = firstRun; r < lastRun; ++r) {
            int32_t const a = runEntry[r];
            float const nearA = nearDensity[a] * kNear;
            float const densityA = (density[a] - twoRest) * k;
            float fx = 0.0f;
            float fy = 0.0f;
            for (unsigned const last = runEnd[r]; n < last; ++n) {
                int32_t const b = pairB[n];
                float const q = pairQ[n];
                float const P = (nearA + nearDensity[b] * kNear) * q * q + (densityA + density[b] * k) * q;
                float const half = P * 0.5f;
                float const dx = normalX[n] * half;
                float const dy = normalY[n] * half;
                fx -= dx;
                fy -= dy;
                forceX[b] += dx;
                forceY[b] += dy;
            }
            forceX[a] += fx;
            forceY[a] += fy;
        }
        firstRun = lastRun;
    }
}

void Fluids::_calculate_forces(float dt)
{
    float const s = (1.0f / dt) * 0.5f;
    float viscosity[NUM_FLUID_TYPES];
    for (int a = 0; a < NUM_FLUID_TYPES; ++a)
        viscosity[a] = s * GC::FluidDescriptions[a].viscosity;
    int32_t const* const runEntry = mRunEntry.data();
    uint32_t const* const runEnd = mRunEnd.data();
    int32_t const* const pairB = mPairB.data();
    float const* const pairQ = mPairQ.data();
    float const* const velX = mCellVelX.data();
    float const* const velY = mCellVelY.data();
    float const* const masses = mCellMass.data();
    float* const weights = mCellViscosity.data();
    float* const forceX = mCellForceX.data();
    float* const forceY = mCellForceY.data();
    // Each entry's own weight, type by type as the entries lie.
    int32_t const cells = mParticleGrid->size();
    for (int type = 0; type < NUM_FLUID_TYPES; ++type) {
        int32_t const end = mCellStarts[size_t((type + 1) * cells)];
        for (int32_t e = mCellStarts[size_t(type * cells)]; e < end; ++e)
            weights[e] = viscosity[type] * masses[e];
    }
    unsigned const runs = mTypeRunEnd[NUM_FLUID_TYPES - 1];
    unsigned n = 0;
    for (unsigned r = 0; r < runs; ++r) {
        int32_t const a = runEntry[r];
        float const vxA = velX[a];
        float const vyA = velY[a];
        float const weightA = weights[a];
        float fx = 0.0f;
        float fy = 0.0f;
        for (unsigned const last = runEnd[r]; n < last; ++n) {
            int32_t const b = pairB[n];
            // Only pairs moving the same way; a weight of 0 for the others, as a
            // branch here would be a guess lost half the time. The weight is
            // read first: a read under the condition keeps the branch.
            float const q = pairQ[n];
            float const same = vxA * velX[b] + vyA * velY[b] > 0.0f ? q : 0.0f;
            // Half the difference is what each is pulled toward the average by.
            float const hx = (velX[b] - vxA) * 0.5f;
            float const hy = (velY[b] - vyA) * 0.5f;
            float const wa = same * weightA;
            float const wb = same * weights[b];
            fx += hx * wa;
            fy += hy * wa;
            forceX[b] -= hx * wb;
            forceY[b] -= hy * wb;
        }
        forceX[a] += fx;
        forceY[a] += fy;
    }
}

void Fluids::_storeEntryResults()
{
    size_t const n = mCellRecords.size();
    for (size_t e = 0; e < n; ++e) {
        FluidParticle& p = *mCellRecords[e];
        p.density = mCellDensity[e];
        p.nearDensity = mCellNearDensity[e];
        p.force.x += mCellForceX[e];
        p.force.y += mCellForceY[e];
        p.collisionRecorded = mCellRecorded[e] != 0;
    }
}

} // namespace Varno
