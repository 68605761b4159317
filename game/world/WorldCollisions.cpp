// The fixed step's meetings of fluid particles with terrain and objects, and
// of objects with each other.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "game/objects/Floater.h"

#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// Cheap filter in front of _collisionForParticle: a particle skipped here costs one cell lookup,
// and the others go through the full check one at a time. Does nothing until both the fluids and a
// terrain grid exist.
void World::_resolveParticleCollisions()
{
    if (!mFluids || !mTerrain->hasGrid())
        return;
    for (int type = 0; type < Fluids::NUM_FLUID_TYPES; ++type) {
        Tavrin::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
            continue;
        // The highest index is asked again on every turn because the full check can remove
        // particles, and slots below it may be empty or dead.
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set->getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            // Most particles are inside the level over a cell with nothing to
            // meet: those are passed over here, without the full check.
            Vector2 const P = p->pos;
            // A NaN coordinate fails these comparisons, so such a particle skips the cell lookup
            // and reaches the full check, which removes it. The limits are inclusive, matching the
            // strict tests there.
            if (P.x >= mTerrain->getBounds().min.x && P.x <= mTerrain->getBounds().max.x && P.y >= mTerrain->getBounds().min.y && P.y <= mTerrain->getBounds().max.y) {
                GridCell const cell = mTerrain->getGrid()->getCellForPos(P);
                MaterialInfo const& C = mTerrain->infoAt(cell.x, cell.y);
                // Algae is let through even without collision, because it absorbs water and ooze.
                if (C.collision == COLLISION_NONE && C.material != GC::MATERIAL_ALGAE)
                    continue;
            }
            _collisionForParticle(type, i);
        }
    }
}

// Settles one particle in order: level limits, algae, push out of the terrain, then temperature.
// The caller must pass a living particle. Branches that remove it return without using the pointer
// again.
void World::_collisionForParticle(int fluidType, int index)
{
    Tavrin::FluidParticle* particle = mFluids->getParticlesForFluid(fluidType)->getParticle(index);
    ParticleDescription description;
    description.fluidType = fluidType;
    description.particleIndex = index;
    Vector2 const P = particle->pos;

    // A position that is no number any more never comes back into the level.
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) {
        mFluids->removeParticle(description);
        return;
    }
    bool const outside = P.x > mTerrain->getBounds().max.x || P.x < mTerrain->getBounds().min.x || P.y < mTerrain->getBounds().min.y || P.y > mTerrain->getBounds().max.y;
    // The sides are final for every fluid; a water particle leaving here also restarts
    // mSideExitTime.
    if (P.x > mTerrain->getBounds().max.x || P.x < mTerrain->getBounds().min.x) {
        if (fluidType == GC::FLUID_TYPE_WATER)
            mSideExitTime = 0.0f;
        mFluids->removeParticle(description);
        return;
    }
    // With the bottom at 0, water at -1 goes at once, while steam at -10 stays and at -25 goes. In
    // a bonus level steam goes at once too.
    if (P.y < mTerrain->getBounds().min.y) {
        // Steam below the level rises back in, unless it fell too far to.
        if (fluidType != GC::FLUID_TYPE_STEAM || mBonusLevel || P.y < mTerrain->getBounds().min.y - FLUID_STRAY_MARGIN)
            mFluids->removeParticle(description);
        return;
    }
    if (P.y > mTerrain->getBounds().max.y) {
        // Steam, or any fluid in a bonus level, goes once the top edge is shown or it has passed
        // the screen's top. Others get the margin: with a ceiling of 100, water at 120 stays and
        // at 125 goes.
        bool const mayGo = fluidType == GC::FLUID_TYPE_STEAM || mBonusLevel;
        // Water and ooze fall back in, unless thrown too far above the ceiling to.
        if ((mayGo && (mShowTopEdge || P.y > mScreenTopY)) || P.y > getParticleCeiling() + FLUID_STRAY_MARGIN)
            mFluids->removeParticle(description);
        return;
    }
    (void)outside;

    GridCell const cell = mTerrain->getGrid()->getCellForPos(P);
    MaterialInfo& C = mTerrain->infoAt(cell.x, cell.y);
    if (C.material == GC::MATERIAL_ALGAE) {
        mTerrain->_flagCellForRedraw(cell);
        if (fluidType == GC::FLUID_TYPE_STEAM)
            return;
        mFluids->removeParticle(description);
        if (fluidType == GC::FLUID_TYPE_WATER) {
            // Growth is paid for in absorbed water. When the count is reached it starts over
            // whether or not a cell was found; getting the same cell back means there was no room
            // to grow.
            C.algaeCount = uint8_t(C.algaeCount + 1);
            if (C.algaeCount >= GC::ALGAE_GROW_COUNT) {
                GridCell const grow = mTerrain->_getClosestGridCell(cell, GC::GRID_NEAREST_SEARCH_MAX_RADIUS, GC::MATERIAL_EMPTY);
                C.algaeCount = 0;
                if (grow != cell) {
                    mTerrain->infoAt(grow.x, grow.y).material = GC::MATERIAL_ALGAE;
                    _addAlgaeDot(grow);
                    mTerrain->_flagCellForRedraw(grow);
                }
            }
        }
        return;
    }
    if (C.collision == COLLISION_NONE)
        return;

    // E is the cell whose segment the particle is pushed off; respond turns false when the
    // particle has already been placed and needs no push.
    MaterialInfo* E = &C;
    bool respond = true;
    // A solid cell is not used as a surface itself, so the four trail points are searched in index
    // order. An edge cell found there supplies the segment; an open cell takes the particle back
    // at rest, since equal pos and oldPos mean no velocity.
    if (C.collision == COLLISION_SOLID) {
        E = nullptr;
        GridCell last = cell;
        for (int k = 0; k < 4 && E == nullptr && respond; ++k) {
            // Clamped: a trail point may lie outside the level.
            GridCell const t = mTerrain->getGrid()->getCellForPos(particle->trail[k]);
            MaterialInfo& T = mTerrain->infoAt(t.x, t.y);
            last = t;
            if (T.collision == COLLISION_EDGE) {
                E = &T;
            } else if (T.collision == COLLISION_NONE) {
                particle->pos = particle->trail[k];
                particle->oldPos = particle->trail[k];
                respond = false;
            }
        }
        if (respond && E == nullptr) {
            // All four trail points were solid, so the edge recorded for the last one is tried. It
            // must still exist and still be an edge.
            int const nearest = mTerrain->infoAt(last.x, last.y).nearestEdgeIndex;
            if (nearest >= 0 && mTerrain->cellsByIndex().contains(nearest) && mTerrain->cellsByIndex()[nearest].collision == COLLISION_EDGE) {
                E = &mTerrain->cellsByIndex()[nearest];
            } else {
                Vector2 const T = particle->trail[3];
                particle->pos = T;
                particle->oldPos = T * 2.0f - P;
                // No surface near: the particle goes back the way it came.
                respond = false;
            }
        }
    }
    if (respond && E != nullptr && E->collision == COLLISION_EDGE) {
        // The normal is the segment turned a quarter left: from (0,0) to (10,0) it is (0,1). A
        // segment of no length is not normalised, which avoids dividing by zero.
        Vector2 n(-(E->segmentEnd.y - E->segmentStart.y), E->segmentEnd.x - E->segmentStart.x);
        if (n.length() > 1e-8f)
            n.normalise();
        Vector2 const pos = particle->pos;
        // Signed distance to the surface, negative behind it. A particle at -2 ends up 0.1 in
        // front.
        float const d = dot(pos - E->segmentStart, n);
        if (d < GC::PARTICLE_COLLISION_RADIUS) {
            Vector2 V = pos - particle->oldPos;
            Vector2 const moved = pos - n * d + n * 0.1f;
            particle->pos = moved;
            float const vn = dot(V, n);
            if (vn <= 0.0f) {
                Vector2 const normalPart = n * vn;
                // Keeps the slide and returns a fifth of the impact: with normal (0,1), V (3,-5)
                // becomes (3,1). A particle already moving away keeps its V.
                V = (V - normalPart) - normalPart * 0.2f;
            }
            // Velocity is held as pos minus oldPos, so oldPos must be rewritten after the move or
            // the push itself would add speed.
            particle->oldPos = moved - V;
        }
    }
    // Temperature: ice cools, coal heats, hot ooze melts ice and goes.
    MaterialInfo const& touched = E != nullptr ? *E : C;
    bool const surface = C.collision == COLLISION_EDGE;
    if (fluidType == GC::FLUID_TYPE_STEAM || fluidType == GC::FLUID_TYPE_WATER) {
        bool const onIce = C.material == GC::MATERIAL_ICE || (surface && C.segmentMaterial == GC::MATERIAL_ICE);
        bool const onCoal = touched.material == GC::MATERIAL_COAL || (surface && C.segmentMaterial == GC::MATERIAL_COAL);
        // Measured after the response above, so a particle put back at rest on its trail counts as
        // slow.
        float const speed = (particle->pos - particle->oldPos).length() / GC::PhysicsUpdateRate;
        if (onIce && speed < GC::VEL_THRESHOLD_COOLING) {
            // Water cools by one increment per slow contact until it reaches the threshold; steam
            // turns at its first. The temperature is cleared before the pool changes.
            particle->temperature -= GC::TEMP_INCREMENT;
            if (particle->temperature <= -GC::TEMP_THRESHOLD || fluidType == GC::FLUID_TYPE_STEAM) {
                particle->temperature = 0.0f;
                changePoolTemperature(description, TEMP_COOL, GC::POOL_H_SCALE_STANDARD, true);
            }
        } else if (onCoal && speed < GC::VEL_THRESHOLD_HEATING) {
            changePoolTemperature(description, TEMP_HEAT, GC::POOL_H_SCALE_STANDARD, true);
        }
    } else if (fluidType == GC::FLUID_TYPE_BLACK_OOZE && particle->temperature > 0.0f) {
        bool const surfaceIce = surface && C.segmentMaterial == GC::MATERIAL_ICE;
        if (touched.material == GC::MATERIAL_ICE || surfaceIce) {
            // At an icy edge the particle's own cell need not be ice, so the nearest ice within 3
            // is melted instead.
            GridCell const ice = surfaceIce ? mTerrain->_getClosestGridCell(cell, 3, GC::MATERIAL_ICE) : cell;
            changeMaterialPoolTemperature(ice, TEMP_HEAT);
            if (GC::OOZE_TURN_INERT_AFTER_REACTION)
                changePoolTemperature(description, TEMP_NEUTRALISE, GC::POOL_H_SCALE_GENEROUS, false);
            else
                _killFluidPool(description, GC::POOL_H_SCALE_GENEROUS);
        }
    }
}

// Three stages: particles against objects, soft bodies against terrain, then soft bodies against
// other objects. The first runs even without a terrain grid.
void World::_resolveObjectCollisions()
{
    if (!mFluids)
        return;
    mRemovedByObjects.clear();
    for (InteractiveObject* object : mRegistry.all()) {
        if (!object->wantsParticleCollisions())
            continue;
        Tavrin::AABB const& box = object->getWorldAABB();
        GridCell minCell;
        GridCell maxCell;
        // Narrows the search to the fluid cells under the object's box, both ends included; the
        // exact shape is tested only for living particles inside the box.
        mFluids->getBoundaryFluidCellsForAABB(box, minCell, maxCell);
        for (int y = minCell.y; y <= maxCell.y; ++y) {
            for (int x = minCell.x; x <= maxCell.x; ++x) {
                GridCell c = cellAt(x, y);
                std::vector<ParticleDescription>* list = mFluids->getParticleListForFluidCell(c);
                if (list == nullptr)
                    continue;
                for (ParticleDescription const& d : *list) {
                    Tavrin::FluidParticle const* p = mFluids->getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex);
                    if (p == nullptr || !p->alive || !box.contains(p->pos))
                        continue;
                    int shape = 0;
                    if (!object->contains(p->pos, shape))
                        continue;
                    bool remove = false;
                    object->particleHasCollided(mFluids.get(), d, shape, remove);
                    // Removal waits until all objects are done, so the cell lists are not changed
                    // by it while being walked. Overlapping objects may note the same particle
                    // twice.
                    if (remove)
                        mRemovedByObjects.push_back(d);
                }
            }
        }
    }
    // Runs backwards, and an empty list is skipped without the unsigned index wrapping. The alive
    // test guards against repeated entries.
    for (size_t k = mRemovedByObjects.size(); k-- > 0;) {
        ParticleDescription const& d = mRemovedByObjects[k];
        Tavrin::FluidParticle const* p = mFluids->getParticlesForFluid(d.fluidType)->getParticle(d.particleIndex);
        if (p != nullptr && p->alive)
            mFluids->removeParticle(d);
    }

    if (!mTerrain->hasGrid())
        return;
    for (InteractiveObject* object : mRegistry.all()) {
        if (Floater* body = _softBody(object))
            _resolveSoftBodyAgainstTerrain(body);
    }
    for (size_t i = 0; i < mRegistry.all().size(); ++i) {
        Floater* body = _softBody(mRegistry.all()[i]);
        if (body == nullptr)
            continue;
        for (size_t j = 0; j < mRegistry.all().size(); ++j) {
            InteractiveObject* other = mRegistry.all()[j];
            // The body is asked about the other, not the reverse, so for two soft bodies the later
            // one's answer decides.
            if (j == i || !body->shouldCollideWithInteractiveObject(other))
                continue;
            bool const meet = body->getWorldAABB().intersects(other->getWorldAABB());
            if (Floater* otherBody = _softBody(other)) {
                // A pair of soft bodies once, from the later of the two.
                if (i > j && meet) {
                    // With soft bodies at 1 and 4, only the turn i = 4, j = 1 gets here. Both
                    // directions run on the one box test, even if the first call moves a body.
                    _handleFloaterVsFloaterCollision(body, otherBody);
                    _handleFloaterVsFloaterCollision(otherBody, body);
                }
            } else if (meet) {
                _handleFloaterVsObjectCollision(body, other);
            }
        }
    }
}

} // namespace Varno
