// The World's life cycle, the lists of the objects it owns, the frame's
// steps, and what it hands on to its terrain and its touch routing.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"
#include "game/world/WorldTouches.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/particles/RibbonParticleSet.h"
#include "game/world/GameState.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// ---------------------------------------------------------------- lifecycle

World::World(float cellSize, int minGridWidth) : mCellSize(cellSize), mMinGridWidth(minGridWidth)
{
    mTerrain.reset(new WorldTerrain([this](GridCell const& cell, int material) { _cellCleared(cell, material); }));
    WorldTouches::Routes routes;
    // The lookup stores an InteractiveObject* in the void pointer, so the cast must name that same
    // type. When it returns 0 it leaves the pointer alone.
    routes.ownerAt = [this](Vector2 const& pos) {
        void* found = nullptr;
        return _getTouchOwnerForPos(pos, found) == 1 ? static_cast<InteractiveObject*>(found) : nullptr;
    };
    routes.dig = [this](Vector2 const& from, Vector2 const& to) { return _clearMaterialInCapsule(from, to); };
    routes.lifted = [this]() {
        if (!mDigSound.isNull() && mDigSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
            mDigSound->pause();
    };
    mTouches.reset(new WorldTouches(routes));
    mSpoutSounds.resize(NUM_SPOUT_SOUNDS);
    mSpoutSoundTimers.assign(NUM_SPOUT_SOUNDS, LoopingSoundTimer());
    mFanSounds.resize(NUM_FAN_SOUNDS);
    // Fans start at FADE_SILENT because fadeHold() begins a fade-in only from that value. A timer
    // of zero with no holders would make stepFade() play a fade-out at the start of the level.
    mFanTimers.assign(NUM_FAN_SOUNDS, LoopingSoundTimer(LoopingSoundTimer::FADE_SILENT));
    mLaserSounds.resize(NUM_LASER_SOUNDS);
    mLaserCounts.assign(NUM_LASER_SOUNDS, LoopingSoundTimer());
    _requestSounds();
    mGameState.reset(new GameState(this));
    _calcUVScaleFactor();
}

World::~World()
{
    mTerrain->clear();
    // The fluids and the game state, which was given a pointer to this World, are let go while the
    // objects still exist; the registry deletes those afterwards.
    mFluids.reset();
    mGameState.reset();
    mTerrain->_cleanupVboVao();
    mRegistry.deleteAll();
    mEffects.clear();
}

void World::_calcUVScaleFactor()
{
    // One texture repeat spans the minimum grid width plus one cell: a width of 63 and a cell size
    // of 0.5 give 1 / 32. Both axes share the scale, so the texture is not stretched, and y is
    // negated to run v against the world's y.
    float const s = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    mTerrain->setUVScale(Vector2(s, -s));
}

// The World owns the object from here on: update() calls delete on it once getRemove() is true,
// and the destructor clears what is left. It must therefore come from new and be deleted by no one
// else.
void World::addObject(InteractiveObject* object)
{
    if (object == nullptr)
        return;
    object->setWorld(this);
    mRegistry.append(object);
}

void World::listObject(ObjectList list, InteractiveObject* object) { mRegistry.list(list, object); }

// ---------------------------------------------------------------- terrain

bool World::hasLevel() const { return mTerrain->hasGrid(); }

Grid const* World::getGrid() const { return mTerrain->getGrid(); }

Tavrin::AABB const& World::getBounds() const { return mTerrain->getBounds(); }

float World::getParticleCeiling() const
{
    Tavrin::AABB const& bounds = mTerrain->getBounds();
    // With the top edge hidden, particles may rise to the top of the screen when that lies above
    // the terrain: bounds ending at 10 and a screen top of 12 give 12, but 10 when the edge is
    // shown.
    return mShowTopEdge ? bounds.max.y : std::max(mScreenTopY, bounds.max.y);
}

World::MaterialInfo const* World::getMaterialInfo(int column, int row) const
{
    if (!mTerrain->cellInGrid(column, row))
        return nullptr;
    return &mTerrain->infoAt(column, row);
}

int World::getMaterialForPosition(Vector2 const& pos) const { return mTerrain->getMaterialForPosition(pos); }

void World::clearCell(GridCell const& cell) { mTerrain->_clearCell(cell); }

// The terrain calls this through the callback set in the constructor, so that no dot or
// frozen-particle record outlives its cell. Other materials keep no record here.
void World::_cellCleared(GridCell const& cell, int material)
{
    if (material == GC::MATERIAL_ALGAE)
        mAlgaeDots.erase(cell);
    else if (material == GC::MATERIAL_COAL)
        mCoalDots.erase(cell);
    else if (material == GC::MATERIAL_ICE)
        mFrozenParticleCells.erase(cell);
}

void World::addMaterialTexture(Tavrin::SharedPtr<Tavrin::Texture> const& texture)
{
    mTerrain->addMaterialTexture(texture);
}

bool World::isLevelEditorMode() const { return mEditorMode; }

// ---------------------------------------------------------------- frame and touches

void World::handleTouchDown(int touchId, Vector2 const& pos) { mTouches->touchDown(touchId, pos); }

void World::handleTouchMoved(int touchId, Vector2 const& pos, Vector2 const& prevPos)
{
    mTouches->touchMoved(touchId, pos, prevPos);
}

void World::handleTouchUp(int touchId, Vector2 const& pos) { mTouches->touchUp(touchId, pos); }

WorldStats World::getStats() const
{
    static_assert(NUM_SPOUT_SOUNDS <= WorldStats::SOUND_TYPES && NUM_FAN_SOUNDS <= WorldStats::SOUND_TYPES &&
                      NUM_LASER_SOUNDS <= WorldStats::SOUND_TYPES,
                  "room for every sound type");
    WorldStats stats;
    // Each loop stops at the shorter of the list and its constant, and the assertion above keeps
    // that constant within the room the stats have.
    for (size_t t = 0; t < mFanTimers.size() && t < size_t(NUM_FAN_SOUNDS); ++t) {
        stats.fanCounts[t] = mFanTimers[t].getCount();
        stats.fanTimers[t] = mFanTimers[t].getTimer();
    }
    for (size_t t = 0; t < mLaserCounts.size() && t < size_t(NUM_LASER_SOUNDS); ++t)
        stats.laserCounts[t] = mLaserCounts[t].getCount();
    for (size_t t = 0; t < mSpoutSoundTimers.size() && t < size_t(NUM_SPOUT_SOUNDS); ++t)
        stats.spoutSoundTimers[t] = mSpoutSoundTimers[t].getTimer();
    stats.vacuumSoundTimer = mVacuumSoundTimer.getTimer();
    for (size_t t = 0; t < mSpoutSounds.size() && t < size_t(NUM_SPOUT_SOUNDS); ++t)
        stats.spoutSounds[t] = mSpoutSounds[t].get();
    for (size_t t = 0; t < mFanSounds.size() && t < size_t(NUM_FAN_SOUNDS); ++t)
        stats.fanSounds[t] = mFanSounds[t].get();
    for (size_t t = 0; t < mLaserSounds.size() && t < size_t(NUM_LASER_SOUNDS); ++t)
        stats.laserSounds[t] = mLaserSounds[t].get();
    stats.digSound = mDigSound.get();
    stats.switchSound = mSwitchSound.get();
    stats.vacuumSound = mVacuumSound.get();
    stats.effectParticles = mEffects.getParticles();
    stats.topParticles = mEffects.getTopParticles();
    stats.hazeParticles = mEffects.getHazeParticles();
    for (int t = 0; t < 2; ++t)
        stats.fanRibbons[t] = mEffects.getFanRibbons(t);
    stats.cutCount = mTouches->getCutCount();
    stats.touchQueueLength = mTouches->getQueueLength();
    stats.singleCutReported = mSingleCutReported;
    stats.pendingLoads = mPendingLoads;
    stats.sideExitTime = mSideExitTime;
    stats.collectBurstCountdown = mCollectBurstCountdown;
    stats.collectBurstPos = mCollectBurstPos;
    stats.minGridWidth = mMinGridWidth;
    stats.backgroundUVScale = mBackgroundUVScale;
    stats.particleTextures = mParticleTextures;
    stats.effectTextures = mEffectTextures;
    stats.coalColors = mCoalColors;
    stats.algaeRockingCurve = mAlgaeRockingCurve;
    stats.diggableMaterials = mDiggableMaterials;
    stats.goalPreset = mGoalPreset;
    stats.heroLayer = mHeroLayer;
    return stats;
}

int World::_getTouchOwnerForPos(Vector2 const& pos, void*& object)
{
    float slop = GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
    float best = 9999.9f;
    InteractiveObject* candidate = nullptr;
    // Walks from the end of the list, so of two objects under the touch the later one wins. The
    // test comes before the decrement, which keeps the unsigned index valid and skips an empty
    // list.
    for (size_t k = mRegistry.all().size(); k-- > 0;) {
        InteractiveObject* o = mRegistry.all()[k];
        bool const tappable = o->getObjectType() == InteractiveObject::OT_COLLECTIBLE &&
                              o->getCollectibleState() == InteractiveObject::COLLECTIBLE_STATE_TAPPABLE;
        if (o->getObjectType() == InteractiveObject::OT_COLLECTIBLE && !tappable)
            continue;
        if (!o->isInteractive() && !tappable)
            continue;
        Tavrin::AABB const& box = o->getWorldAABB();
        if (pos.x < box.min.x - slop || pos.x > box.max.x + slop || pos.y < box.min.y - slop ||
            pos.y > box.max.y + slop)
            continue;
        int shape = 0;
        // A direct hit ends the search at once, even if a nearer-edged candidate was noted before.
        // Objects merely close by compete on distance instead, and a tie keeps the one met first.
        if (o->isInteractive() && o->contains(pos, shape)) {
            object = o;
            return 1;
        }
        Vector2 point;
        Vector2 normal;
        // 1000 when the object has no polygon.
        float const d = o->getClosestPoint(pos, point, normal);
        if (d < best) {
            candidate = o;
            best = d;
            slop = o->getTouchRadiusSlop();
        }
    }
    // The slop is now the winner's own: a candidate 8 away is taken if its slop is 10 and refused
    // if it is 6.
    if (candidate != nullptr && best <= slop) {
        object = candidate;
        return 1;
    }
    return 0;
}

void World::preUpdate(float dt)
{
    if (mFluids)
        mFluids->updatePerFrame(dt);
    // Flags are cleared before the touches are routed; the other way round, any flag set by a dig
    // during routing would be lost before the frame's later steps.
    mTerrain->clearRedrawFlags();
    mTouches->route();
}

void World::update(float dt)
{
    if (!mFluids)
        return;
    mFluids->update(dt);
    mLevelTime += dt;
    // Constraints and collisions run as a pair twice, since either can disturb what the other has
    // settled. Collisions come last, so they have the final say on the particles.
    mFluids->applyParticleConstraints();
    _resolveParticleCollisions();
    mFluids->applyParticleConstraints();
    _resolveParticleCollisions();
    _resolveObjectCollisions();

    std::vector<InteractiveObject*> removed;
    // The size is read afresh on each turn, so an object added during an update is reached as
    // well. Removals wait until the loop is over, as taking one out here would shift the indices.
    for (size_t i = 0; i < mRegistry.all().size(); ++i) {
        mRegistry.all()[i]->update(dt);
        if (mRegistry.all()[i]->getRemove())
            removed.push_back(mRegistry.all()[i]);
    }
    for (size_t k = removed.size(); k-- > 0;) {
        InteractiveObject* object = removed[k];
        // The order matters: references go first, then the registry entry, so the object is not
        // told of its own end, and the delete comes last, so the pointer passed to the others is
        // still valid. If A and B both go, B goes first and A hears of it, but B is no longer
        // there to hear of A.
        _removeObjectReferences(object);
        mRegistry.remove(object);
        for (InteractiveObject* other : mRegistry.all())
            other->notifyObjectDestroyed(object);
        delete object;
    }

    _updateEffectSets(dt);
    mSideExitTime += dt;
    for (auto& entry : mAlgaeDots) {
        AlgaeDot& dot = entry.second;
        // The curve is read at twice the time, so its range from 0 to 1 is crossed in half a unit:
        // at a time of 0.25 it is read at 0.5, and a value of 0.5 there gives half the full size.
        if (dot.time < ALGAE_GROW_TIME) {
            dot.time += dt;
            if (!mAlgaeGrowCurve.isNull())
                dot.size = dot.fullSize * mAlgaeGrowCurve->evaluate(dot.time * 2.0f);
        }
        // The same time is the phase of the sway. The rate is added once per update and not scaled
        // by dt, and the angle stays within ALGAE_ROCKING_FACTOR of the base angle.
        dot.time += dot.rockRate;
        if (!mAlgaeRockingCurve.isNull())
            dot.angle = dot.baseAngle + std::sin(dot.time) * ALGAE_ROCKING_FACTOR;
    }
    _updateDecorEffects(dt);
    _updateSounds(dt);
    if (mGameState)
        mGameState->update(dt);
}

void World::_removeObjectReferences(InteractiveObject* object)
{
    mRegistry.unlist(object);
    mTouches->forgetObject(object);
}

void World::postUpdate(float dt)
{
    if (mHero != nullptr)
        mHero->update(dt);
    // Rays are checked only after update() has moved and removed objects, so they meet the frame's
    // final list. The cast skips an object that reports the ray type without being a
    // TemperatureRay.
    for (InteractiveObject* object : mRegistry.all()) {
        if (object->getObjectType() != InteractiveObject::OT_TEMPERATURE_RAY)
            continue;
        if (auto* ray = dynamic_cast<TemperatureRay*>(object))
            ray->rayIntersectCheck();
    }
    _updateRibbons(mEffects.getFanRibbons(0), dt, true);
    _updateRibbons(mEffects.getFanRibbons(1), dt, false);
    _updateIceGlints(dt);
    mLastDt = dt;
    // Comes at the end of the frame, so the polygons take in the cells cleared by the touches and
    // the objects before it.
    mTerrain->createPolygonsForGrid();
}

} // namespace Varno
