// The neighbour test of the pool search.
#include "game/world/FluidPoolSearch.h"

#include "engine/core/VectorTools.h"

#include <utility>

namespace Varno {

// Holds the particles and the limits for the pool search, whose recursion in the header asks
// areNeighbours about each pair.
FluidPoolSearch::FluidPoolSearch(Tavrin::FluidParticleSet const* particles, float reach, float nearDistance,
                                 TerrainTest terrainAt)
    : mParticles(particles), mReach(reach), mNearDistance(nearDistance), mTerrainAt(std::move(terrainAt))
{
}

bool FluidPoolSearch::areNeighbours(Tavrin::FluidParticle const& p, Tavrin::FluidParticle const& q) const
{
    // Measuring between the paths, not the end points, lets fast particles that crossed within the
    // step meet.
    float const d2 = Tavrin::VectorTools::distanceBetweenLineSegmentsSquared(p.pos, p.oldPos, q.pos, q.oldPos);
    // Exactly at reach is too far, and the negated test also rejects a NaN.
    if (!(d2 < mReach * mReach))
        return false;
    // Terrain between two particles keeps them apart.
    if (d2 > mNearDistance * mNearDistance && mTerrainAt && mTerrainAt((p.pos + q.pos) * 0.5f))
        return false;
    return true;
}

} // namespace Varno
