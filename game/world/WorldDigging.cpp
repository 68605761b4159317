// Digging with the finger and explosions: material cleared from the grid,
// bombs, their force, and object shapes filled into the grid.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/world/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// Digs with the level's own settings: the touch radius depends on mBonusLevel, mDiggableMaterials
// limits what gives way, and effects are on, so a stroke makes sound and crumbs. The result names
// each removed material once, in the order the sweep met it.
std::vector<GC::MaterialType> World::_clearMaterialInCapsule(Vector2 const& from, Vector2 const& to)
{
    float const radius = mBonusLevel ? GC::TOUCH_RADIUS_BONUS : GC::TOUCH_RADIUS;
    // The dig never changes the list it is given, so no copy is needed.
    return _clearMaterialInCapsule(from, to, radius, mDiggableMaterials, false, true);
}

// Empties the cells whose position lies within radius of the segment from-to and whose material is
// in the given list. Equal end points turn the capsule into a circle, which is how _goExplosion
// uses it. The unnamed bool has no effect.
std::vector<GC::MaterialType> World::_clearMaterialInCapsule(Vector2 const& from, Vector2 const& to, float radius,
                                                             std::vector<int> const& materials, bool, bool effects)
{
    std::vector<GC::MaterialType> removed;
    if (!mTerrain->hasGrid())
        return removed;
    // Every material type 0 to 11 has its mark.
    bool seen[GC::MATERIAL_COLD_OOZE_SEED + 1] = {};
    bool somethingRemoved = false;

    Vector2 const cell = mTerrain->getGrid()->getAbsCellSize();
    // The radius in cells, rounded up so that a partly reached cell still enters the box: radius
    // 10 with square cells of 4 gives ceil(2.5) = 3.
    int const r = int(std::ceil(radius / std::max(cell.x, cell.y)));
    GridCell const c1 = mTerrain->getGrid()->getCellForPos(from);
    GridCell const c2 = mTerrain->getGrid()->getCellForPos(to);
    // The clamps keep infoAt inside the grid. A stroke wholly outside leaves an empty range: both
    // ends in column -5 with r = 3 give x0 = 0 and x1 = -2, so neither loop runs.
    int const x0 = std::max(std::min(c1.x, c2.x) - r, 0);
    int const x1 = std::min(std::max(c1.x, c2.x) + r, mTerrain->getGrid()->getColumns() - 1);
    int const y0 = std::max(std::min(c1.y, c2.y) - r, 0);
    int const y1 = std::min(std::max(c1.y, c2.y) + r, mTerrain->getGrid()->getRows() - 1);
    Vector2 direction = to - from;
    float const len = direction.length();
    // A tap has no direction to normalise, and dividing by its zero length must be avoided. With
    // len at 0 the projection below clamps to 0, so distances are measured from the tapped point.
    if (len > 1e-8f)
        direction = direction * (1.0f / len);
    float const radius2 = radius * radius;
    // Longer strokes throw crumbs from more of their cells: 1 in 10 up to 1 in 5.
    float const strokeLength2 = dot(from - to, from - to);
    // A squared length up to 100 gives 10, 200 gives int(7.5) = 7, and 300 or more gives 5. The
    // value stays at 5 or above, so it can serve as a divisor for rand.
    int const crumbChance = int(10.0f - 5.0f * std::min(std::max((strokeLength2 - 100.0f) / 200.0f, 0.0f), 1.0f));
    bool const throwBits = effects && mEffects.getParticles() != nullptr;
    // Collectibles under this box are told how far they are uncovered.
    Tavrin::AABB box;
    // With no cell in range the box stays unset, and the valid test after the sweep then skips the
    // collectibles. Otherwise it spans the whole swept range, not just the cells that were
    // emptied.
    if (x0 <= x1 && y0 <= y1) {
        box.expandToInclude(mTerrain->getGrid()->getCellPos(cellAt(x0, y0)));
        box.expandToInclude(mTerrain->getGrid()->getCellPos(cellAt(x1, y1)));
    }

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            GridCell const here = cellAt(x, y);
            Vector2 const p = mTerrain->getGrid()->getCellPos(here);
            // Distance along the stroke to the point nearest this cell, held between the two ends.
            // With len 10, a cell projecting to 14 is measured from the end at 10, which rounds
            // off the stroke.
            float const t = std::max(std::min(dot(p - from, direction), len), 0.0f);
            Vector2 const offset = p - (from + direction * t);
            // The test is strict, so a cell exactly at the radius stays.
            if (!(radius2 > dot(offset, offset)))
                continue;
            MaterialInfo& info = mTerrain->infoAt(x, y);
            int const material = info.material;
            if (std::find(materials.begin(), materials.end(), material) == materials.end())
                continue;
            // The range test protects the index into seen. A listed material outside that range is
            // still cleared from the grid, but it is not reported in the result.
            if (material >= 0 && material <= GC::MATERIAL_COLD_OOZE_SEED && !seen[material]) {
                seen[material] = true;
                removed.push_back(GC::MaterialType(material));
            }
            mTerrain->_flagCellForRedraw(here);
            // throwBits has already established that the particle set exists, which both emitters
            // rely on without testing it again. Rock has a fixed chance of 1 in 14, whatever the
            // stroke's length.
            if (throwBits && material == GC::MATERIAL_DIRT && std::rand() % crumbChance == 0)
                _emitDirtCrumb(p);
            else if (throwBits && material == GC::MATERIAL_ROCK && std::rand() % 14 == 0)
                _emitRockChip(p, from);
            // The dots are kept apart from the grid and keyed by cell. _drawGridSprites draws them
            // without asking the grid, and _updateIceGlints picks from the frozen cells, so an
            // entry left here would show over an emptied cell.
            if (material == GC::MATERIAL_ALGAE)
                mAlgaeDots.erase(here);
            else if (material == GC::MATERIAL_COAL)
                mCoalDots.erase(here);
            else if (material == GC::MATERIAL_ICE)
                mFrozenParticleCells.erase(here);
            info.material = GC::MATERIAL_EMPTY;
            info.collision = COLLISION_NONE;
            info.edgeTypes[0] = info.edgeTypes[1] = info.edgeTypes[2] = 0;
            mTerrain->_flagCellForRedraw(here);
            somethingRemoved = true;
        }
    }
    if (effects) {
        if (somethingRemoved) {
            // A single point, from a tap or an explosion, plays a sound from group 0. A moving
            // stroke instead starts or resumes the one mDigSound instance, so successive strokes
            // do not stack sounds.
            if (from.x == to.x && from.y == to.y) {
                Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(0, 1.0f, 1.0f);
            } else if (!mDigSound.isNull()) {
                int const state = mDigSound->getState();
                if (state == Tavrin::SoundEffectInstance::STATE_STOPPED)
                    mDigSound->play(1.0f);
                else if (state == Tavrin::SoundEffectInstance::STATE_PAUSED)
                    mDigSound->resume();
            }
        } else if (!mDigSound.isNull() && mDigSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING) {
            // Passing over ground that yields nothing pauses the sound, and the next stroke that
            // removes something resumes it.
            mDigSound->pause();
        }
    }
    // An empty box meets no collectible.
    if (box.valid == 1) {
        // Collectibles in the box are checked after the sweep, when the cells are final. The check
        // also runs when this dig removed nothing.
        for (size_t i = 0; i < mRegistry.all().size(); ++i) {
            InteractiveObject* object = mRegistry.all()[i];
            if (object->getObjectType() == InteractiveObject::OT_COLLECTIBLE && box.intersects(object->getWorldAABB()))
                _collectibleIsRevealedCheck(object);
        }
    }
    return removed;
}

// Clears the three flags and works them out again from the spouts present, so a blocked or removed
// spout leaves no stale flag. Two touch spouts whose first queued fluids are 0 and 2 give true,
// false, true. Spout types other than touch and open change nothing.
void World::rebuildSpoutSupplyFlags(int spoutType)
{
    bool* flags = spoutType == Spout::ST_TOUCH ? mTouchSpoutFluidTypes
                  : spoutType == Spout::ST_OPEN ? mEndlessSpoutFluidTypes
                                                : nullptr;
    if (flags == nullptr)
        return;
    for (int t = 0; t < 3; ++t)
        flags[t] = false;
    for (InteractiveObject* object : mRegistry.all()) {
        Spout* spout = object->getObjectType() == InteractiveObject::OT_SPOUT ? dynamic_cast<Spout*>(object) : nullptr;
        if (spout == nullptr || spout->getSpoutType() != spoutType || spout->isMouthBlocked())
            continue;
        // An open spout counts only when it is endless; a touch spout counts either way.
        if (spoutType == Spout::ST_OPEN && !spout->isEndless())
            continue;
        // Only the head of the queue matters. A value outside 0 to 2 sets no flag, as it would
        // index past the array.
        int const fluid = spout->getFirstQueuedFluid();
        if (fluid >= 0 && fluid < 3)
            flags[fluid] = true;
    }
}

// Explosion without a bomb: no object is exempt from the blast, and the game state is notified
// with a null bomb.
void World::goExplosion(Vector2 const& pos, float radius, float power, bool explodePipes, bool destroySpouts)
{
    _goExplosion(pos, radius, power, nullptr, explodePipes, destroySpouts);
}

// Clears terrain first, then pushes fluids, notifies the game state and finally reaches the
// objects. Each kind of object has its own reach and reaction; kinds not named in the switch are
// left alone.
void World::_goExplosion(Vector2 const& pos, float radius, float power, Bomb* bomb, bool explodePipes,
                         bool destroySpouts)
{
    GameSettings::didExplode = true;
    if (!mExplosionCallback.isNull()) {
        bool exploded = true;
        mExplosionCallback->invoke(&exploded);
    }
    _emitSmokePuffs(pos);
    // Works on a copy, because finger digging uses mDiggableMaterials too and must not gain the
    // rock, coal and ice that only a blast adds here.
    std::vector<int> materials = mDiggableMaterials;
    materials.push_back(GC::MATERIAL_ROCK);
    materials.push_back(GC::MATERIAL_COAL);
    materials.push_back(GC::MATERIAL_ICE);
    _clearMaterialInCapsule(pos, pos, radius, materials, false, true);
    _applyBombForce(pos, radius, power);
    if (mGameState)
        mGameState->_notifyExplosion(pos, bomb);

    // Objects reached may add or remove objects of their own: walk a copy.
    std::vector<InteractiveObject*> const objects = mRegistry.all();
    for (InteractiveObject* object : objects) {
        // An object in the copy may have been deleted by an earlier reaction, so its pointer is
        // looked up in the live list before it is used. The exploding bomb is skipped so that it
        // does not set itself off.
        if (object == bomb || std::find(mRegistry.all().begin(), mRegistry.all().end(), object) == mRegistry.all().end())
            continue;
        float const dist = (object->getWorldPosition() - pos).length();
        switch (object->getObjectType()) {
        case InteractiveObject::OT_BOMB:
            // Bombs chain when their blast circles overlap, even if the other bomb's centre is out
            // of reach: radii 30 and 20 chain at any distance below 50.
            if (auto* other = dynamic_cast<Bomb*>(object)) {
                if (dist < radius + other->getBlastRadius())
                    other->setToExplode(true);
            }
            break;
        case InteractiveObject::OT_STAR_SEED:
            // The cut radius is counted in cells, hence the scaling by mCellSize. Seeds already
            // marked for removal are not killed a second time.
            if (dist < radius + float(GC::STAR_SEED_CUT_RADIUS) * mCellSize && !object->getRemove()) {
                if (auto* seed = dynamic_cast<StarSeed*>(object))
                    seed->killMe();
            }
            break;
        case InteractiveObject::OT_WATER_BALLOON:
            if (dist < radius && !object->getRemove())
                object->doPop(6);
            break;
        case InteractiveObject::OT_ICY_HOT:
            if (dist < radius && !object->getRemove())
                object->setRemove(true);
            break;
        case InteractiveObject::OT_PIPE:
            if (explodePipes) {
                // Only the two ends count, at 0 and 1 along the pipe. A blast touching just the
                // middle does nothing, and one reaching both ends explodes the pipe at each.
                for (float t : {0.0f, 1.0f}) {
                    Vector2 const end = object->transformPoint(object->_interpPosition(t));
                    if ((end - pos).length() <= radius)
                        object->explode(end);
                }
            }
            break;
        case InteractiveObject::OT_SPOUT:
            if (destroySpouts && dist <= radius)
                object->setRemove(true);
            break;
        default:
            break;
        }
    }
}

// Lighting a fuse lists the bomb, which makes _updateDecorEffects throw sparks from it. Exploding
// runs the full blast with pipes and spouts spared. Other states are ignored.
void World::_bombStateChangeCallback(BombStateRecord const& record)
{
    BombStateRecord const* bombRecord = &record;
    if (bombRecord->state == BOMB_FUSE_LIT) {
        // Only a bomb the World holds is listed: it leaves the list when the World deletes it.
        listObject(WorldObjects::OL_LIT_BOMBS, bombRecord->bomb);
    } else if (bombRecord->state == BOMB_EXPLODE) {
        _goExplosion(bombRecord->position, bombRecord->radius, bombRecord->power, bombRecord->bomb, false, false);
    }
}

// Pushes live fluid particles away from pos with the same strength anywhere inside the radius. An
// offset of (3, 4) becomes (0.6, 0.8), so power 10 adds a force of (6, 8).
void World::_applyBombForce(Vector2 const& pos, float radius, float power)
{
    if (!mFluids)
        return;
    float const radius2 = radius * radius;
    for (int type = 0; type < Fluids::NUM_FLUID_TYPES; ++type) {
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        // The highest index is itself a slot, hence <=. Slots below it can be null or dead and are
        // passed over.
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            Vector2 offset = p->pos - pos;
            float const d2 = dot(offset, offset);
            if (!(d2 < radius2))
                continue;
            float const d = std::sqrt(d2);
            // A particle at the very centre has no direction; leaving its offset unscaled avoids a
            // division by zero and gives it practically no push.
            if (d > 1e-8f)
                offset = offset * (1.0f / d);
            p->force = p->force + offset * power;
        }
    }
}

// Writes material into the cells whose position the object contains. Without overwrite only empty
// cells are filled, so existing terrain stays.
void World::_fillMaterialGridUsingObjectShape(InteractiveObject* object, GC::MaterialType material, bool overwrite)
{
    if (object == nullptr || !mTerrain->hasGrid())
        return;
    Tavrin::AABB const& box = object->getWorldAABB();
    GridCell const a = mTerrain->getGrid()->getCellForPos(box.min);
    GridCell const b = mTerrain->getGrid()->getCellForPos(box.max);
    // Both ends are ordered per axis, so the walk works whichever way rows run against world y.
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            MaterialInfo& info = mTerrain->infoAt(x, y);
            if (info.material != GC::MATERIAL_EMPTY && !overwrite)
                continue;
            int shape = 0;
            GridCell const here = cellAt(x, y);
            if (!object->contains(mTerrain->getGrid()->getCellPos(here), shape))
                continue;
            info.material = uint8_t(material);
            // Algae or coal overwritten here must lose its dot too, or the sprite would go on
            // being drawn over the new material.
            info.algaeCount = 0;
            mAlgaeDots.erase(here);
            mCoalDots.erase(here);
        }
    }
}

// Counts the cells the collectible contains and how many of them are empty, then sets its
// exposure.
void World::_collectibleIsRevealedCheck(InteractiveObject* object)
{
    auto* collectible = dynamic_cast<Collectible*>(object);
    if (collectible == nullptr || !mTerrain->hasGrid())
        return;
    Tavrin::AABB const& box = object->getWorldAABB();
    GridCell const a = mTerrain->getGrid()->getCellForPos(box.min);
    GridCell const b = mTerrain->getGrid()->getCellForPos(box.max);
    int covered = 0;
    int open = 0;
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            int shape = 0;
            if (!object->contains(mTerrain->getGrid()->getCellPos(cellAt(x, y)), shape))
                continue;
            ++covered;
            open += mTerrain->materialAt(x, y) == GC::MATERIAL_EMPTY ? 1 : 0;
        }
    }
    // With 8 cells contained, 8 open means uncovered, 3 means partly and 0 means covered. An
    // object containing no cell position compares 0 with 0 and counts as uncovered.
    collectible->setExposed(open == covered ? Collectible::ES_UNCOVERED
                                            : (open > 0 ? Collectible::ES_PARTLY : Collectible::ES_COVERED));
}

} // namespace Varno
