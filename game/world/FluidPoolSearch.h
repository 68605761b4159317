// A pool of one fluid: the particles reached from a first one through
// neighbours within reach, where two further apart than the near distance
// count only when no terrain lies midway; the policy says which further
// particles join.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/particles/FluidParticleSet.h"

#include <cstdint>
#include <functional>
#include <set>

namespace Varno {

class FluidPoolSearch {
public:
    // Whether terrain lies at a point; an empty test lets every pair meet.
    typedef std::function<bool(Tavrin::Vector2 const&)> TerrainTest;

    FluidPoolSearch(Tavrin::FluidParticleSet const* particles, float reach, float nearDistance,
                    TerrainTest terrainAt);

    // The pool of a first particle: nothing for a dead or missing one.
    template <class Policy>
    void find(unsigned first, std::set<unsigned>& pool, Policy policy) const
    {
        Tavrin::FluidParticle const* p = mParticles != nullptr ? mParticles->getParticle(int32_t(first)) : nullptr;
        if (p == nullptr || !p->alive)
            return;
        addParticleAndNeighbors(first, pool, policy);
    }

    // Takes in the particle and, one by one, each neighbour the policy takes
    // that is not in the pool yet.
    template <class Policy>
    void addParticleAndNeighbors(unsigned particle, std::set<unsigned>& pool, Policy policy) const
    {
        pool.insert(particle);
        Tavrin::FluidParticle const* p = mParticles->getParticle(int32_t(particle));
        for (int32_t j = 0; j <= mParticles->getHighestIndex(); ++j) {
            Tavrin::FluidParticle const* q = mParticles->getParticle(j);
            if (q == nullptr || !q->alive || unsigned(j) == particle)
                continue;
            if (!areNeighbours(*p, *q))
                continue;
            if (!policy.consider(q->temperature) || pool.count(unsigned(j)) != 0)
                continue;
            addParticleAndNeighbors(unsigned(j), pool, policy);
        }
    }

    // Within reach over both steps' paths, and not kept apart by terrain.
    bool areNeighbours(Tavrin::FluidParticle const& p, Tavrin::FluidParticle const& q) const;

private:
    Tavrin::FluidParticleSet const* mParticles;
    float mReach;
    float mNearDistance;
    TerrainTest mTerrainAt;
};

} // namespace Varno
