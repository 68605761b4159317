// The order in which a particle set hands out its free slots, read the way
// callers see it: by taking every free slot. The set is full afterwards.
#pragma once

#include "engine/core/Vector2.h"

#include <vector>

namespace TestSupport {

template <typename ParticleSetT>
std::vector<int> takeEverySlot(ParticleSetT& set)
{
    std::vector<int> order;
    // Bounded by the capacity, so a free list that lists a slot twice still ends.
    for (unsigned tries = 0; tries <= set.getCapacity() && set.getFreeCount() > 0; ++tries) {
        int index = -1;
        Tavrin::Vector2 const origin;
        if (!set.addParticle(1.0f, origin, origin, 0.0f, Tavrin::Vector2(1, 1), origin, origin, -1.0f, 0.0f, 0, index))
            break;
        order.push_back(index);
    }
    return order;
}

} // namespace TestSupport
