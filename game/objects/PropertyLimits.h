// Holds the numbers of a property list (a level's object, region or level
// properties, an object's definition defaults) to what the game can draw, so
// that one number in a level from the store cannot take the machine.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"

#include <string>

namespace Varno {

class PropertyLimits {
public:
    // Numbers beyond this size, in any numeric property, are no place, size or
    // speed a level can use.
    static constexpr double MAX_MAGNITUDE = 1e5;
    // The most doors a portal stacks; more are neither drawn apart nor filled.
    static constexpr int MAX_PORTAL_DOORS = 10;
    // Particles an object may hold, queue, count or release in a second.
    static constexpr int MAX_PARTICLE_COUNT = 10000;
    static constexpr int MAX_PARTICLES_PER_SECOND = 1000;
    // Pieces of a drawn curve or strand.
    static constexpr int MAX_SEGMENTS = 64;

    // Checks the list in place. A count out of its range is clamped into it;
    // a number that is not finite or beyond MAX_MAGNITUDE drops its property,
    // so the object's default holds. Each change is one warning naming the
    // file, the object, the key and the value.
    static void check(Tavrin::PropertyList& list, std::string const& file, std::string const& owner);

    // A position of the file: a coordinate that is not finite becomes 0, and
    // the point is clamped into the box from low to high; one warning when it changes.
    static Tavrin::Vector2 checkPosition(Tavrin::Vector2 const& position, Tavrin::Vector2 const& low,
                                         Tavrin::Vector2 const& high, std::string const& file,
                                         std::string const& owner);
};

} // namespace Varno
