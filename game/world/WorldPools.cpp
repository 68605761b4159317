// Pools of fluid and of ice found and changed by heat and cold, the sources
// of temperature, and the fluids' reactions with each other.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "engine/core/MemberCallback.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/TemperatureBall.h"
#include "game/objects/TemperatureRay.h"
#include "game/world/FluidPoolSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// A value of [low, high] in steps of a ten-thousandth of the range.
float uniform(float low, float high) { return low + (high - low) * float(std::rand() % 10001) / 10000.0f; }

// Turns a particle count into a fraction of the way between the two limits, so one number can
// blend both the radius and the power of an explosion. The lower limit gives 0, the upper gives 1,
// and a count halfway between gives 0.5.
float mixFactor(int particles)
{
    float const f = float(particles - GC::MIX_EXPLOSION_PARTICLES_MIN) /
                    float(GC::MIX_EXPLOSION_PARTICLES_MAX - GC::MIX_EXPLOSION_PARTICLES_MIN);
    // Without the clamp a very small or very large pool would push radius and power past their own
    // limits.
    return std::max(0.0f, std::min(1.0f, f));
}

} // namespace

// Flood fill over the four side neighbours, so cells that touch only at a corner do not join. The
// starting cell goes in without a check of its material, so the caller must pass a cell of the
// grid together with the material found there.
void World::_findMaterialPool(GridCell const& cell, GC::MaterialType material, std::set<GridCell>& cells)
{
    // An explicit stack: a patch may hold every cell of the grid.
    std::vector<GridCell> pending(1, cell);
    while (!pending.empty()) {
        GridCell const here = pending.back();
        pending.pop_back();
        // Two neighbours can push the same cell before it is taken off the stack. The failed
        // insert drops the second copy, so no cell is expanded twice and the loop ends.
        if (!cells.insert(here).second)
            continue;
        GridCell const next[4] = {cellAt(here.x, here.y - 1), cellAt(here.x, here.y + 1), cellAt(here.x - 1, here.y),
                                  cellAt(here.x + 1, here.y)};
        for (GridCell const& n : next) {
            // The grid test comes first so that the material is looked up only for cells that
            // exist.
            if (mTerrain->cellInGrid(n.x, n.y) && mTerrain->materialAt(n.x, n.y) == material && cells.count(n) == 0)
                pending.push_back(n);
        }
    }
}

// Adds up the objects that can supply cold, or heat when cold is false. A source without a limit
// adds UNLIMITED_SOURCE in place of 1, so the result is a measure of supply and not a plain number
// of objects.
int World::_objectTemperatureSources(bool cold)
{
    int count = 0;
    for (InteractiveObject* object : mRegistry.all()) {
        int const type = object->getObjectType();
        if (type == InteractiveObject::OT_TEMPERATURE_BALL) {
            auto* ball = dynamic_cast<TemperatureBall*>(object);
            count += ball != nullptr && ball->getTemperatureType() == (cold ? TemperatureBall::TT_COLD : TemperatureBall::TT_HOT) ? 1 : 0;
        } else if (type == InteractiveObject::OT_TEMPERATURE_RAY) {
            // An idle touch ray is one the player may fire at will.
            auto* ray = dynamic_cast<TemperatureRay*>(object);
            // A ray that is on adds 1 whatever its beam type. The larger value goes to a touch ray
            // of the right temperature that is off, and other rays that are off add nothing.
            if (ray != nullptr && ray->getTemperatureType() == (cold ? TemperatureRay::TT_COLD : TemperatureRay::TT_HOT))
                count += ray->isOn() ? 1 : (ray->getBeamType() == TemperatureRay::BT_TOUCH ? UNLIMITED_SOURCE : 0);
        } else if (type == InteractiveObject::OT_SPOUT) {
            auto* spout = dynamic_cast<Spout*>(object);
            if (spout == nullptr || spout->getFluidTemperature() != (cold ? Spout::FT_COLD : Spout::FT_HOT))
                continue;
            // A touch spout counts whatever fluid it has queued. Other spouts count only when
            // black ooze is first in the queue, and as unlimited only when they are both open and
            // endless.
            if (spout->getSpoutType() == Spout::ST_TOUCH)
                count += 1;
            else if (spout->getFirstQueuedFluid() == GC::FLUID_TYPE_BLACK_OOZE)
                count += spout->getSpoutType() == Spout::ST_OPEN && spout->isEndless() ? UNLIMITED_SOURCE : 1;
        }
    }
    return count;
}

// Sums what can still cool in the level: icy hots, cold objects, live particles of cold ooze and
// the cells that hold frozen particles. Without fluids the ooze part is skipped and the rest still
// counts.
int World::coolingElementCount()
{
    int count = int(mRegistry.icyHots().size()) + _objectTemperatureSources(true);
    Tavrin::FluidParticleSet* ooze = mFluids ? mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE) : nullptr;
    if (ooze != nullptr && ooze->getLiveCount() > 0) {
        // The highest index is itself a valid slot, hence the <=. Slots below it may hold dead
        // particles, so each is tested for life before its temperature counts.
        for (int32_t i = 0; i <= ooze->getHighestIndex(); ++i)
            count += ooze->getParticle(i)->alive && ooze->getParticle(i)->temperature < 0.0f ? 1 : 0;
    }
    // Adds the number of cells with an entry, not the particles frozen in them: three particles
    // frozen in one cell add 1.
    return count + int(mFrozenParticleCells.size());
}

// The counterpart for heat: coal dots, hot objects and live ooze above zero. Ooze at exactly zero
// is neutral and counts in neither sum.
int World::heatingElementCount()
{
    int count = int(mCoalDots.size()) + _objectTemperatureSources(false);
    Tavrin::FluidParticleSet* ooze = mFluids ? mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE) : nullptr;
    if (ooze != nullptr && ooze->getLiveCount() > 0) {
        for (int32_t i = 0; i <= ooze->getHighestIndex(); ++i)
            count += ooze->getParticle(i)->alive && ooze->getParticle(i)->temperature > 0.0f ? 1 : 0;
    }
    return count;
}


// Collects in pool the indices of the particles connected to the given one, as far as the policy
// lets them in. The pool stays empty when there are no fluids, no such set or no live particle,
// and callers rely on that empty pool as their sign to stop before they touch mFluids.
template <class Policy>
void World::_findFluidPool(ParticleDescription const& particle, float hScale, std::set<unsigned>& pool, Policy policy)
{
    Tavrin::FluidParticleSet* set = mFluids ? mFluids->getParticlesForFluid(particle.fluidType) : nullptr;
    Tavrin::FluidParticle const* first = set != nullptr ? set->getParticle(particle.particleIndex) : nullptr;
    // A removed particle belongs to no pool.
    if (first == nullptr || !first->alive)
        return;
    _addParticleAndNeighbors(unsigned(particle.particleIndex), hScale, pool, set, policy);
}

// Sets up the search with a reach of hScale times the fluids' own H, so a larger scale joins
// particles that lie further apart. It uses mFluids unchecked; _findFluidPool has tested it by
// then.
template <class Policy>
void World::_addParticleAndNeighbors(unsigned particle, float hScale, std::set<unsigned>& pool,
                                     Tavrin::FluidParticleSet* particleSet, Policy policy)
{
    // The search is handed a test that tells whether a point lies in a cell holding some material.
    // With no grid the answer is no for every point.
    FluidPoolSearch const search(particleSet, hScale * mFluids->getH(), 2.0f * mCellSize, [this](Vector2 const& p) {
        if (!mTerrain->hasGrid())
            return false;
        GridCell const cell = mTerrain->getGrid()->getCellForPos(p);
        return mTerrain->materialAt(cell.x, cell.y) != GC::MATERIAL_EMPTY;
    });
    search.addParticleAndNeighbors(particle, pool, policy);
}

// The template bodies live in this source file, so other source files can link only against the
// policies instantiated here. A new policy used elsewhere needs its own line.
template void World::_findFluidPool<World::ConsiderPoolAny>(ParticleDescription const&, float, std::set<unsigned>&,
                                                            ConsiderPoolAny);
template void World::_findFluidPool<World::ConsiderPoolBoiling>(ParticleDescription const&, float,
                                                                std::set<unsigned>&, ConsiderPoolBoiling);
template void World::_findFluidPool<World::ConsiderPoolFreezing>(ParticleDescription const&, float,
                                                                 std::set<unsigned>&, ConsiderPoolFreezing);

// Heats, cools or neutralises the whole pool around a particle. The result is the size of the pool
// found, even when nothing in it changes: heating steam returns its size and leaves it as it was.
// Zero means that no pool was found.
int World::changePoolTemperature(ParticleDescription const& particle, TempChange change, float hScale, bool strict)
{
    std::set<unsigned> pool;
    // Strict narrows the pool through a policy, boiling for heat and freezing for the other
    // changes. Otherwise the pool takes in particles through ConsiderPoolAny.
    if (strict && change == TEMP_HEAT)
        _findFluidPool(particle, hScale, pool, ConsiderPoolBoiling());
    else if (strict)
        _findFluidPool(particle, hScale, pool, ConsiderPoolFreezing());
    else
        _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    // A pool with members also proves that mFluids and the particle's set exist, which the code
    // below uses unchecked.
    if (pool.empty())
        return 0;
    int const size = int(pool.size());
    // Sounds for a change of state are kept for pools of ten particles or more; nine change
    // silently.
    bool const loud = size >= 10;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    int const fluid = particle.fluidType;

    // Neutralising returns here, before the branches for each fluid, so it converts nothing and
    // makes neither effects nor sound.
    if (change == TEMP_NEUTRALISE) {
        Tavrin::FluidParticleSet* ooze = mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
        for (unsigned index : pool) {
            if (Tavrin::FluidParticle* p = ooze->getParticle(int32_t(index)))
                p->temperature = 0.0f;
        }
        return size;
    }
    // Ooze does not change into another fluid. It takes on a temperature of plus or minus the
    // threshold, and the collision callbacks later read its sign.
    if (fluid == GC::FLUID_TYPE_BLACK_OOZE) {
        bool const heat = change == TEMP_HEAT;
        for (unsigned index : pool)
            set->getParticle(int32_t(index))->temperature = heat ? GC::TEMP_THRESHOLD : -GC::TEMP_THRESHOLD;
        // Two textures in a row serve each case: 62 and 63 for heat, 60 and 61 for cold.
        int const a = heat ? 62 : 60;
        _addParticlesOverPool(particle, pool, a, a, 0.2f, PPM_OUTWARD_CLOCKWISE, 0.05f, 0.6f, 0.8f, -3.0f, 0.0f, 0.8f,
                              1.3f, 0.0f, 0.3f);
        _addParticlesOverPool(particle, pool, a + 1, a + 1, 0.6f, PPM_OUTWARD, 0.1f, 0.4f, 0.6f, -3.0f, 0.0f, 1.2f,
                              1.5f, 0.0f, 0.1f);
        return size;
    }
    if (change == TEMP_HEAT) {
        if (fluid == GC::FLUID_TYPE_WATER) {
            // Conversion comes before the effects, which can still read the positions from the old
            // slots.
            _convertPoolToFluidType(particle, pool, GC::FLUID_TYPE_STEAM);
            if (loud)
                sounds->playSoundFromGroup(50, 1.0f, 1.0f);
            _addParticlesOverPool(particle, pool, 36, 36, 0.2f, PPM_OUTWARD, 0.15f, 0.8f, 1.1f, -3.0f, 3.0f, 0.8f,
                                  1.0f, 0.0f, 0.5f);
        }
        return size;
    }
    // From here on the change is a cooling one, since heat has returned above. Steam turns back
    // into water and goes no further in this call; ice needs another cooling.
    if (fluid == GC::FLUID_TYPE_STEAM) {
        _convertPoolToFluidType(particle, pool, GC::FLUID_TYPE_WATER);
        if (loud)
            sounds->playSoundFromGroup(53, 1.0f, 1.0f);
        _addParticlesOverPool(particle, pool, 53, 57, 0.4f, PPM_OWN_MOTION, 0.1f, 0.4f, 0.6f, -3.0f, 3.0f, 1.8f, 2.1f,
                              0.0f, 0.5f);
        return size;
    }
    // Water freezes: ice around each particle, which the ice keeps.
    for (unsigned index : pool) {
        Tavrin::FluidParticle const* p = set->getParticle(int32_t(index));
        GridCell const own = mTerrain->getGrid()->getCellForPos(p->pos);
        for (int y = own.y - 1; y <= own.y + 1; ++y) {
            for (int x = own.x - 1; x <= own.x + 1; ++x) {
                // Clamping folds neighbours outside the grid back onto its border. For a particle
                // in column 0, x = -1 becomes 0, so that column is visited twice, and the second
                // visit finds ice and skips it.
                int const cx = std::max(0, std::min(x, mTerrain->getGrid()->getColumns() - 1));
                int const cy = std::max(0, std::min(y, mTerrain->getGrid()->getRows() - 1));
                MaterialInfo& info = mTerrain->infoAt(cx, cy);
                // Ice fills empty cells only, so walls, coal and other materials next to the water
                // stay as they are.
                if (info.material != GC::MATERIAL_EMPTY)
                    continue;
                info.material = GC::MATERIAL_ICE;
                mTerrain->_flagCellForRedraw(own);
            }
        }
        ParticleDescription removed;
        removed.fluidType = fluid;
        removed.particleIndex = int32_t(index);
        mFluids->removeParticle(removed);
        // The count is kept under the particle's own cell, not under the neighbours that froze
        // with it, so up to nine cells of ice can share one entry. changeMaterialPoolTemperature
        // looks here for the water to give back.
        mFrozenParticleCells[own] += 1;
    }
    if (loud)
        sounds->playSoundFromGroup(52, 1.0f, 1.0f);
    _addParticlesOverPool(particle, pool, 53, 57, 0.3f, PPM_RANDOM, 0.02f, 1.2f, 1.4f, -1.0f, 1.0f, 1.0f, 1.3f, 0.0f,
                          0.4f);
    return size;
}

// Moves each particle of the pool to another fluid. The indices belong to the source fluid, so the
// pool must come from a search in that same fluid.
void World::_convertPoolToFluidType(ParticleDescription const& particle, std::set<unsigned> const& pool,
                                    int fluidType)
{
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    for (unsigned index : pool) {
        // Cleared before the conversion, while the index still names this particle in the source
        // set.
        set->getParticle(int32_t(index))->temperature = 0.0f;
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->changeParticleToFluidType(fluidType, one);
    }
}

// Scatters visual particles over a pool, with chance as the share of fluid particles that get one.
// Each pair of minimum and maximum is a range from which every new effect draws its own value.
void World::_addParticlesOverPool(ParticleDescription const& particle, std::set<unsigned> const& pool,
                                  int textureMin, int textureMax, float chance, PoolParticleMovement movement,
                                  float offset, float lifeMin, float lifeMax, float omegaMin, float omegaMax,
                                  float sizeScaleMin, float sizeScaleMax, float endScaleMin, float endScaleMax)
{
    if (!mEffects.getParticles() || pool.empty())
        return;
    // Slots of particles just removed or converted still hold where they were.
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    Vector2 centre(0.0f, 0.0f);
    // The range test needs the radial movements to stay next to each other in the enum, from
    // PPM_OUTWARD to PPM_OUTWARD_ANTICLOCKWISE. A value placed between them would be treated as
    // radial too.
    if (movement >= PPM_OUTWARD && movement <= PPM_OUTWARD_ANTICLOCKWISE) {
        for (unsigned index : pool)
            centre = centre + set->getParticle(int32_t(index))->pos;
        centre = centre * (1.0f / float(pool.size()));
    }
    for (unsigned index : pool) {
        // The draw is one of 0 to 10000 scaled to [0, 1]. With a chance of 0.2, draws from 0 to
        // 2000 pass, about one in five.
        if (!(float(std::rand() % 10001) / 10000.0f <= chance))
            continue;
        Tavrin::FluidParticle const* fluidParticle = set->getParticle(int32_t(index));
        Vector2 step(0.0f, 0.0f);
        if (movement >= PPM_OUTWARD && movement <= PPM_OUTWARD_ANTICLOCKWISE) {
            Vector2 out = fluidParticle->pos - centre;
            float const length = out.length();
            // A particle at the centre, as in a pool of one, has no direction to normalise. Its
            // step stays close to zero and the effect starts at rest.
            if (length > 1e-8f)
                out = out * (1.0f / length);
            if (movement == PPM_INWARD)
                out = out * -1.0f;
            else if (movement == PPM_OUTWARD_CLOCKWISE)
                out = Tavrin::ParticleSet::_turn(out, -60.0f);
            else if (movement == PPM_OUTWARD_ANTICLOCKWISE)
                out = Tavrin::ParticleSet::_turn(out, 60.0f);
            step = out * offset;
        } else if (movement == PPM_RANDOM) {
            float const a = float(std::rand() % 360) * DEG_TO_RAD;
            step = Vector2(std::cos(a), std::sin(a)) * offset;
        } else if (movement == PPM_OWN_MOTION) {
            // Follows the fluid particle's last step, so offset has no influence on this movement.
            step = fluidParticle->pos - fluidParticle->oldPos;
        }
        int slot = -1;
        Vector2 const size = fluidParticle->size * uniform(sizeScaleMin, sizeScaleMax);
        float const life = uniform(lifeMin, lifeMax);
        // Both ends are included: 53 and 57 give 53 + rand % 5, so 53 to 57. The maximum must not
        // be below the minimum, or the modulus could be zero.
        int const texture = textureMin + std::rand() % (textureMax - textureMin + 1);
        // Speed is passed as a previous position, step behind the present one. When no particle
        // could be added, slot names nothing usable and the rest is skipped.
        if (!mEffects.getParticles()->addParticle(1.0f, fluidParticle->pos, fluidParticle->pos - step, 0.0f, size,
                                     Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), life, uniform(omegaMin, omegaMax),
                                     texture, slot))
            continue;
        Tavrin::Particle* effect = mEffects.getParticles()->getParticle(slot);
        effect->useForce = false;
        effect->fadeOutTime = 0.5f;
        // The end size is scaled from the fluid particle's size, not from the start size drawn
        // above. With a range of 0.0 to 0.3 the effect shrinks.
        effect->growToSize = fluidParticle->size * uniform(endScaleMin, endScaleMax);
    }
}

// Returns the size of the patch around a cell, or 0 outside the grid. Ice being heated is the one
// case that changes anything; every other call just measures.
int World::changeMaterialPoolTemperature(GridCell const& cell, TempChange change)
{
    if (!mTerrain->cellInGrid(cell.x, cell.y))
        return 0;
    int const m = mTerrain->materialAt(cell.x, cell.y);
    std::set<GridCell> patch;
    _findMaterialPool(cell, GC::MaterialType(m), patch);
    if (change != TEMP_HEAT || m != GC::MATERIAL_ICE)
        return int(patch.size());
    // The patch is complete before the first cell is cleared, so clearing cannot cut the fill
    // short.
    for (GridCell const& here : patch) {
        auto frozen = mFrozenParticleCells.find(here);
        if (frozen != mFrozenParticleCells.end()) {
            // One entry gives back one water particle at the centre of its cell, whatever its
            // count.
            if (frozen->second > 0 && mFluids) {
                Vector2 const centre = mTerrain->getGrid()->getCellPos(here);
                mFluids->addParticle(GC::FLUID_TYPE_WATER, GC::FluidDescriptions[GC::FLUID_TYPE_WATER].particleMass,
                                     centre, 0.0f);
                _meltEffects(centre);
            }
            // Erased even when no water could be added, as the ice is going and
            // coolingElementCount must not count the cell again.
            mFrozenParticleCells.erase(frozen);
        }
        clearCell(here);
    }
    // Needs at least eight cells, so small pieces melt silently.
    if (patch.size() > 7)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(51, 1.0f, 1.0f);
    return int(patch.size());
}

// Makes up to two effects for one melted cell. The two draws are independent, so a cell may get
// both, one or neither.
void World::_meltEffects(Vector2 const& centre)
{
    if (!mEffects.getParticles())
        return;
    int slot = -1;
    // Draws 0 to 3000 out of 10001 pass, about 30 percent.
    if (std::rand() % 10001 <= 3000) {
        float const a = float(std::rand() % 360) * DEG_TO_RAD;
        Vector2 const step = Vector2(std::cos(a), std::sin(a)) * 0.1f;
        if (mEffects.getParticles()->addParticle(1.0f, centre, centre - step, 0.0f, Vector2(5.0f, 5.0f), Vector2(0.0f, 0.0f),
                                    Vector2(0.0f, 0.0f), uniform(0.5f, 1.0f), uniform(-3.0f, 3.0f),
                                    58 + std::rand() % 2, slot))
            mEffects.getParticles()->getParticle(slot)->useForce = false;
    }
    if (std::rand() % 10001 <= 4000) {
        // The direction lies within 0.1 radians, nearly 6 degrees, of the positive y axis: an
        // angle of 0 gives (0, 1).
        float const a = uniform(-0.1f, 0.1f);
        Vector2 const step = Vector2(-std::sin(a), std::cos(a)) * uniform(0.13f, 0.22f);
        if (mEffects.getParticles()->addParticle(1.0f, centre, centre - step, 0.0f, Vector2(5.0f, 5.0f), Vector2(0.0f, 0.0f),
                                    Vector2(0.0f, 0.0f), uniform(0.5f, 0.8f), uniform(-3.0f, 3.0f), 36, slot))
            mEffects.getParticles()->getParticle(slot)->useForce = false;
    }
}

// Removes the whole pool around a particle and returns how many were removed, with 0 for a dead
// particle or no fluids. Ooze leaves effects behind; other fluids vanish without any.
int World::_killFluidPool(ParticleDescription const& particle, float hScale)
{
    std::set<unsigned> pool;
    _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    if (pool.empty())
        return 0;
    if (particle.fluidType == GC::FLUID_TYPE_BLACK_OOZE) {
        // Read before the removal below. The one particle's temperature picks the textures for the
        // whole pool: 66 and 67 if hot, 64 and 65 if cold, 51 and 52 if neutral.
        float const t = mFluids->getParticlesForFluid(particle.fluidType)->getParticle(particle.particleIndex)->temperature;
        int const first = t > 0.0f ? 66 : (t < 0.0f ? 64 : 51);
        _addParticlesOverPool(particle, pool, first, first, 0.5f, PPM_OUTWARD_CLOCKWISE, 0.08f, 0.6f, 0.8f, -3.0f,
                              0.0f, 1.4f, 1.7f, 0.0f, 0.3f);
        _addParticlesOverPool(particle, pool, first + 1, first + 1, 0.3f, PPM_OUTWARD_CLOCKWISE, 0.05f, 0.4f, 0.6f,
                              -3.0f, 0.0f, 0.5f, 0.7f, 0.0f, 0.1f);
    }
    for (unsigned index : pool) {
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->removeParticle(one);
    }
    return int(pool.size());
}

// Removes a pool of any fluid and sets off one explosion at its average position, stronger the
// more particles it held. Returns their number, or 0 without an explosion when no pool is found.
int World::explodePool(ParticleDescription const& particle, float hScale)
{
    std::set<unsigned> pool;
    _findFluidPool(particle, hScale, pool, ConsiderPoolAny());
    if (pool.empty())
        return 0;
    Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(particle.fluidType);
    Vector2 centre(0.0f, 0.0f);
    for (unsigned index : pool)
        centre = centre + set->getParticle(int32_t(index))->pos;
    centre = centre * (1.0f / float(pool.size()));
    // The fluid particles are gone before the explosion starts. The set of indices is untouched by
    // this, so its size still gives the strength afterwards.
    for (unsigned index : pool) {
        ParticleDescription one;
        one.fluidType = particle.fluidType;
        one.particleIndex = int32_t(index);
        mFluids->removeParticle(one);
    }
    float const f = mixFactor(int(pool.size()));
    _goExplosion(centre, GC::MIX_EXPLOSION_RADIUS_MIN + (GC::MIX_EXPLOSION_RADIUS_MAX - GC::MIX_EXPLOSION_RADIUS_MIN) * f,
                 GC::MIX_EXPLOSION_POWER_MIN + (GC::MIX_EXPLOSION_POWER_MAX - GC::MIX_EXPLOSION_POWER_MIN) * f, nullptr,
                 false, false);
    return int(pool.size());
}

// Registers the handlers for the pairs of fluids that react. Without fluids nothing is registered.
void World::_setupFluidCollisions()
{
    if (!mFluids)
        return;
    auto behaviour = [this](void (WorldReports::*operation)(FluidContacts const&)) {
        auto* made = new Fluids::CollisionBehavior();
        made->callback = reportTo(getReports(), operation);
        return made;
    };
    // Ooze comes second in this pair and the next, as their shared handler reads particleB as the
    // ooze.
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&WorldReports::_fluidCollisionCallback_WaterVsBlackOoze));
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&WorldReports::_fluidCollisionCallback_WaterVsBlackOoze));
    mFluids->addCollisionBehavior(GC::FLUID_TYPE_BLACK_OOZE, GC::FLUID_TYPE_BLACK_OOZE,
                                  behaviour(&WorldReports::_fluidCollisionCallback_BlackOozeVsBlackOoze));
}

// Passes the ooze's heat or cold to the water or steam it touches, then spends the ooze. Earlier
// contacts in the list change the fluids under later ones, so state is looked up afresh for each
// contact.
void World::_fluidCollisionCallback_WaterVsBlackOoze(FluidContacts const& contacts)
{
    if (!mFluids)
        return;
    for (Fluids::FluidCollisionRecord const& contact : contacts) {
        Tavrin::FluidParticle const* a =
            mFluids->getParticlesForFluid(contact.particleA.fluidType)->getParticle(contact.particleA.particleIndex);
        Tavrin::FluidParticle const* b =
            mFluids->getParticlesForFluid(contact.particleB.fluidType)->getParticle(contact.particleB.particleIndex);
        // Once a pool has been neutralised or removed, its further contacts in the same list stop
        // here, so it reacts once.
        if (a == nullptr || b == nullptr || !a->alive || !b->alive || b->temperature == 0.0f)
            continue;
        TempChange const change = b->temperature > 0.0f ? TEMP_HEAT : TEMP_COOL;
        // The result counts the pool found, not the particles changed, so hot ooze that touches
        // steam is spent as well.
        if (changePoolTemperature(contact.particleA, change, GC::POOL_H_SCALE_STANDARD, false) > 0) {
            if (GC::OOZE_TURN_INERT_AFTER_REACTION)
                changePoolTemperature(contact.particleB, TEMP_NEUTRALISE, GC::POOL_H_SCALE_STANDARD, false);
            else
                _killFluidPool(contact.particleB, GC::POOL_H_SCALE_GENEROUS);
        }
    }
}

// Lets temperature spread from hot or cold ooze to neutral ooze, and makes hot and cold ooze
// destroy each other. Two neutral particles, or two of the same sign, do nothing.
void World::_fluidCollisionCallback_BlackOozeVsBlackOoze(FluidContacts const& contacts)
{
    if (!mFluids)
        return;
    Tavrin::FluidParticleSet* ooze = mFluids->getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE);
    for (Fluids::FluidCollisionRecord const& contact : contacts) {
        Tavrin::FluidParticle const* first = ooze->getParticle(contact.particleA.particleIndex);
        Tavrin::FluidParticle const* second = ooze->getParticle(contact.particleB.particleIndex);
        // A pool an earlier contact of this step removed reacts no more.
        if (first == nullptr || second == nullptr || !first->alive || !second->alive)
            continue;
        // Copied before any pool changes, so the branches compare the temperatures as they were at
        // this contact.
        float const a = first->temperature;
        float const b = second->temperature;
        if (a == 0.0f && b != 0.0f) {
            changePoolTemperature(contact.particleA, b > 0.0f ? TEMP_HEAT : TEMP_COOL, GC::POOL_H_SCALE_GENEROUS, false);
        } else if (b == 0.0f && a != 0.0f) {
            changePoolTemperature(contact.particleB, a > 0.0f ? TEMP_HEAT : TEMP_COOL, GC::POOL_H_SCALE_GENEROUS, false);
        } else if ((a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f)) {
            // The pools may overlap, as the search can reach from one particle to the other. The
            // later call then finds its particle dead and adds 0, so nothing is counted twice.
            int const n = _killFluidPool(contact.particleA, GC::POOL_H_SCALE_GENEROUS) +
                          _killFluidPool(contact.particleB, GC::POOL_H_SCALE_GENEROUS);
            float const f = mixFactor(n);
            // Centred on the point of contact, unlike explodePool, which uses the middle of the
            // pool.
            _goExplosion(contact.position,
                         GC::MIX_EXPLOSION_RADIUS_MIN + (GC::MIX_EXPLOSION_RADIUS_MAX - GC::MIX_EXPLOSION_RADIUS_MIN) * f,
                         GC::MIX_EXPLOSION_POWER_MIN + (GC::MIX_EXPLOSION_POWER_MAX - GC::MIX_EXPLOSION_POWER_MIN) * f,
                         nullptr, false, false);
        }
    }
}

} // namespace Varno
