// The World's effect particle sets: the effects under and over the fluid, the
// glow haze and the fans' front and back ribbons, and their steps.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Noncopyable.h"
#include "engine/particles/ParticleSet.h"
#include "engine/particles/RibbonParticleSet.h"

#include <memory>

namespace Varno {

class EffectParticleSets : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // Fresh sets of the given sizes; the front ribbons' damping is 0.02, the back ones' -0.02.
    void create(unsigned particles, unsigned topParticles, unsigned hazeParticles, unsigned fanParticles);
    void clear();

    // Null until the sets are made.
    Tavrin::ParticleSet* getParticles() const { return mParticles.get(); }
    Tavrin::ParticleSet* getTopParticles() const { return mTopParticles.get(); }
    Tavrin::ParticleSet* getHazeParticles() const { return mHazeParticles.get(); }
    // Fan type 0 the front ribbons, any other the back ones.
    Tavrin::RibbonParticleSet<10>* getFanRibbons(int fanType) const
    {
        return fanType == 0 ? mFanRibbons.get() : mFanRibbonsBack.get();
    }

    // One step of the effects and the haze; the effects that feel force get gravity for the next.
    void update(float dt);
    // Effects whose centre has left the box (the part of the level a player
    // can see) are gone: they would be drawn over what lies beyond its edges.
    void removeOutside(Tavrin::AABB const& keep);
    // One step of a ribbon set: ribbons sway, and curling ones curl off to
    // their side past the middle of their lives.
    static void updateRibbons(Tavrin::RibbonParticleSet<10>* set, float dt, bool curling);

private:
    std::unique_ptr<Tavrin::ParticleSet> mParticles;
    std::unique_ptr<Tavrin::ParticleSet> mTopParticles;
    std::unique_ptr<Tavrin::ParticleSet> mHazeParticles;
    std::unique_ptr<Tavrin::RibbonParticleSet<10>> mFanRibbons;
    std::unique_ptr<Tavrin::RibbonParticleSet<10>> mFanRibbonsBack;
};

} // namespace Varno
