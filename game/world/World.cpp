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
    mFanSoundTimers.assign(NUM_FAN_SOUNDS, LoopingSoundTimer(LoopingSoundTimer::FADE_SILENT));
    mLaserSounds.resize(NUM_LASER_SOUNDS);
    mLaserSoundTimers.assign(NUM_LASER_SOUNDS, LoopingSoundTimer());
    _requestSounds();
    mGameState.reset(new GameState(this));
    _calcUVScaleFactor();
}

World::~World()
{
    mTerrain->clear();
    mFluids.reset();
    mGameState.reset();
    mTerrain->releaseMeshBuffers();
    _deleteObjects();
    mEffects.clear();
}

void World::_calcUVScaleFactor()
{
    float const s = 1.0f / ((float(mMinGridWidth) + 1.0f) * mCellSize);
    mTerrain->setUVScale(Vector2(s, -s));
}

void World::_deleteObjects()
{
    _clearObjectLists();
    while (!mObjects.empty()) {
        InteractiveObject* object = mObjects.back();
        mObjects.pop_back();
        delete object;
    }
}

void World::addObject(InteractiveObject* object)
{
    if (object == nullptr)
        return;
    object->setWorld(this);
    mObjects.push_back(object);
}

std::vector<InteractiveObject*>* World::_objectVector(ObjectList list)
{
    return const_cast<std::vector<InteractiveObject*>*>(static_cast<World const*>(this)->_objectVector(list));
}

std::vector<InteractiveObject*> const* World::_objectVector(ObjectList list) const
{
    switch (list) {
    case OL_PORTALS: return &mPortals;
    case OL_SPOUTS: return &mSpouts;
    case OL_STAR_SEEDS: return &mStarSeeds;
    case OL_PRESSED_SWITCHES: return &mPressedSwitches;
    default: return nullptr;
    }
}

void World::listObject(ObjectList list, InteractiveObject* object)
{
    // Only objects the World owns: anything else would outlive its entry.
    if (object == nullptr || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "World: an object the World does not hold is not listed");
        return;
    }
    if (list == OL_SWITCH_ANIMS) {
        mSwitchAnims[object] = SwitchAnimInfo();
    } else if (list == OL_LIT_BOMBS) {
        Bomb* bomb = object->getObjectType() == InteractiveObject::OT_BOMB ? dynamic_cast<Bomb*>(object) : nullptr;
        if (bomb == nullptr)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: '%s' is no bomb and is not listed as lit", object->getName());
        else if (std::find(mLitBombs.begin(), mLitBombs.end(), bomb) == mLitBombs.end())
            mLitBombs.push_back(bomb);
    } else if (list == OL_BONUS_BALLOON) {
        mBonusBalloon = object;
    } else if (list == OL_BONUS_VACUUM) {
        mBonusVacuum = object;
    } else if (list == OL_ICY_HOTS) {
        // Only a real icy-hot has the kind the list is for.
        IcyHot* icyHot = dynamic_cast<IcyHot*>(object);
        if (icyHot == nullptr)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: '%s' is no icy-hot and is not listed as one", object->getName());
        else if (std::find(mIcyHots.begin(), mIcyHots.end(), icyHot) == mIcyHots.end())
            mIcyHots.push_back(icyHot);
    } else if (std::vector<InteractiveObject*>* entries = _objectVector(list)) {
        if (std::find(entries->begin(), entries->end(), object) == entries->end())
            entries->push_back(object);
    }
}

bool World::isObjectListed(ObjectList list, InteractiveObject const* object) const
{
    if (object == nullptr)
        return false;
    if (list == OL_SWITCH_ANIMS) {
        for (auto const& entry : mSwitchAnims) {
            if (entry.first == object)
                return true;
        }
        return false;
    }
    if (list == OL_LIT_BOMBS)
        return std::find(mLitBombs.begin(), mLitBombs.end(), object) != mLitBombs.end();
    if (list == OL_BONUS_BALLOON)
        return mBonusBalloon == object;
    if (list == OL_BONUS_VACUUM)
        return mBonusVacuum == object;
    if (list == OL_ICY_HOTS)
        return std::find(mIcyHots.begin(), mIcyHots.end(), object) != mIcyHots.end();
    std::vector<InteractiveObject*> const* entries = _objectVector(list);
    return entries != nullptr && std::find(entries->begin(), entries->end(), object) != entries->end();
}

void World::_clearObjectLists()
{
    mPortals.clear();
    mSpouts.clear();
    mStarSeeds.clear();
    mIcyHots.clear();
    mLitBombs.clear();
    mPressedSwitches.clear();
    mSwitchAnims.clear();
    mBonusBalloon = nullptr;
    mBonusVacuum = nullptr;
}

// ---------------------------------------------------------------- terrain

bool World::hasLevel() const { return mTerrain->hasGrid(); }

Grid const* World::getGrid() const { return mTerrain->getGrid(); }

Tavrin::AABB const& World::getBounds() const { return mTerrain->getBounds(); }

float World::getParticleCeiling() const
{
    Tavrin::AABB const& bounds = mTerrain->getBounds();
    return mShowTopEdge ? bounds.max.y : std::max(mScreenTopY, bounds.max.y);
}

World::MaterialInfo const* World::getMaterialInfo(int column, int row) const
{
    if (!mTerrain->cellInGrid(column, row))
        return nullptr;
    return &mTerrain->infoAt(column, row);
}

int World::getMaterialForPosition(Vector2 const& pos) const { return mTerrain->getMaterialForPosition(pos); }

void World::clearCell(GridCell const& cell) { mTerrain->clearCell(cell); }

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

int World::getCutCount() const { return mTouches->getCutCount(); }

size_t World::getTouchQueueLength() const { return mTouches->getQueueLength(); }

int World::_getTouchOwnerForPos(Vector2 const& pos, void*& object)
{
    float slop = GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS;
    float best = 9999.9f;
    InteractiveObject* candidate = nullptr;
    for (size_t k = mObjects.size(); k-- > 0;) {
        InteractiveObject* o = mObjects[k];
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
    mTerrain->clearRedrawFlags();
    mTouches->route();
}

void World::update(float dt)
{
    if (!mFluids)
        return;
    mFluids->update(dt);
    mLevelTime += dt;
    mFluids->applyParticleConstraints();
    resolveParticleCollisions();
    mFluids->applyParticleConstraints();
    resolveParticleCollisions();
    _resolveObjectCollisions();

    std::vector<InteractiveObject*> removed;
    for (size_t i = 0; i < mObjects.size(); ++i) {
        mObjects[i]->update(dt);
        if (mObjects[i]->getRemove())
            removed.push_back(mObjects[i]);
    }
    for (size_t k = removed.size(); k-- > 0;) {
        InteractiveObject* object = removed[k];
        _removeObjectReferences(object);
        mObjects.erase(std::find(mObjects.begin(), mObjects.end(), object));
        for (InteractiveObject* other : mObjects)
            other->notifyObjectDestroyed(object);
        delete object;
    }

    _updateEffectSets(dt);
    mSideExitTime += dt;
    for (auto& entry : mAlgaeDots) {
        AlgaeDot& dot = entry.second;
        if (dot.time < ALGAE_GROW_TIME) {
            dot.time += dt;
            if (!mAlgaeGrowCurve.isNull())
                dot.size = dot.fullSize * mAlgaeGrowCurve->evaluate(dot.time * 2.0f);
        }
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
    for (ObjectList list : {OL_PORTALS, OL_SPOUTS, OL_STAR_SEEDS, OL_PRESSED_SWITCHES}) {
        std::vector<InteractiveObject*>& entries = *_objectVector(list);
        entries.erase(std::remove(entries.begin(), entries.end(), object), entries.end());
    }
    mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), object), mIcyHots.end());
    mLitBombs.erase(std::remove(mLitBombs.begin(), mLitBombs.end(), object), mLitBombs.end());
    mSwitchAnims.erase(object);
    if (mBonusBalloon == object)
        mBonusBalloon = nullptr;
    if (mBonusVacuum == object)
        mBonusVacuum = nullptr;
    mTouches->forgetObject(object);
}

void World::postUpdate(float dt)
{
    if (mHero != nullptr)
        mHero->update(dt);
    for (InteractiveObject* object : mObjects) {
        if (object->getObjectType() != InteractiveObject::OT_TEMPERATURE_RAY)
            continue;
        if (auto* ray = dynamic_cast<TemperatureRay*>(object))
            ray->rayIntersectCheck();
    }
    _updateRibbons(mEffects.getFanRibbons(0), dt, true);
    _updateRibbons(mEffects.getFanRibbons(1), dt, false);
    _updateIceGlints(dt);
    mLastDt = dt;
    mTerrain->createPolygonsForGrid();
}

} // namespace Varno
