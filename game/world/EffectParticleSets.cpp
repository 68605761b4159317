// Making and stepping the effect particle sets.
#include "game/world/EffectParticleSets.h"
#include "game/world/WorldInternal.h"

#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// The sets exist only between create and clear, and the steps pass over a null one, so stepping
// before create does nothing. The plain effects and the haze are stepped by update and trimmed by
// removeOutside; the ribbons are not touched by either. A caller steps them by handing a set to
// updateRibbons, which steers each ribbon by turning the offset between its old and its present
// position.
void EffectParticleSets::create(unsigned particles, unsigned topParticles, unsigned hazeParticles, unsigned fanParticles)
{
    mParticles.reset(new Tavrin::ParticleSet(particles));
    mTopParticles.reset(new Tavrin::ParticleSet(topParticles));
    mHazeParticles.reset(new Tavrin::ParticleSet(hazeParticles));
    mFanRibbons.reset(new Tavrin::RibbonParticleSet<10>(fanParticles));
    mFanRibbons->setDamping(0.02f);
    mFanRibbonsBack.reset(new Tavrin::RibbonParticleSet<10>(fanParticles));
    mFanRibbonsBack->setDamping(-0.02f);
}

// Frees the sets, so pointers taken from the getters earlier must not be used after this.
void EffectParticleSets::clear()
{
    mParticles.reset();
    mTopParticles.reset();
    mHazeParticles.reset();
    mFanRibbons.reset();
    mFanRibbonsBack.reset();
}

void EffectParticleSets::update(float dt)
{
    // Falling bits feel gravity; smoke, glows and the like were told not to.
    for (Tavrin::ParticleSet* set : {mParticles.get(), mTopParticles.get()}) {
        if (set == nullptr)
            continue;
        set->updateParticles(dt);
        // Dead slots can lie below the highest index, so each one is tested before use.
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::Particle* p = set->getParticle(i);
            if (p != nullptr && p->alive && p->useForce)
                p->force += Vector2(0.0f, -10.0f);
        }
    }
    if (mHazeParticles)
        mHazeParticles->updateParticles(dt);
}

void EffectParticleSets::removeOutside(Tavrin::AABB const& keep)
{
    for (Tavrin::ParticleSet* set : {mParticles.get(), mTopParticles.get(), mHazeParticles.get()}) {
        if (set == nullptr)
            continue;
        // The highest index is read afresh on each pass, so the bound stays right while particles
        // are removed.
        for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
            Tavrin::Particle const* p = set->getParticle(i);
            if (p != nullptr && p->alive && !keep.contains(p->pos))
                set->removeParticle(i);
        }
    }
}

void EffectParticleSets::updateRibbons(Tavrin::RibbonParticleSet<10>* set, float dt, bool curling)
{
    if (set == nullptr)
        return;
    set->updateParticles(dt);
    if (set->getLiveCount() <= 0)
        return;
    set->updateTrails();
    for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
        Tavrin::RibbonParticle<10>* p = set->getParticle(i);
        if (p == nullptr || !p->alive)
            continue;
        float const remaining = p->lifeLeft;
        float const half = p->lifeTime / 2.0f;
        float curl = p->turn;
        if (!curling) {
            curl = 0.035f * std::sin(15.0f * remaining);
        } else {
            // Past the middle of its life a ribbon curls off to its side, ever tighter.
            if (remaining <= half && half < remaining + dt) {
                // Drawn once, in the step that crosses the middle: with a life of 2 and dt 0.1, a
                // remaining 0.95 passes, as 0.95 <= 1 < 1.05.
                curl = randomRange(0.15f, 0.225f);
                if (p->mode == 0)
                    curl = -curl;
                else if (p->mode == 1)
                    curl = 0.0f;
            }
            // The fresh turn grows in this same step: 0.2 becomes 0.235, then about 0.276. A turn
            // of 0 stays 0.
            curl = remaining > half ? 0.035f * std::sin(15.0f * remaining) : curl * 1.175f;
        }
        p->turn = curl;
        Vector2 const step = p->pos - p->oldPos;
        float const c = std::cos(curl);
        float const sn = std::sin(curl);
        // Moving oldPos instead of pos leaves the ribbon in place; its step keeps its length and
        // only changes direction.
        p->oldPos = p->pos - Vector2(step.x * c - step.y * sn, step.x * sn + step.y * c);
    }
}

} // namespace Varno
