// What one cell of the level's terrain holds: its material, how particles
// meet it and the collision segment written for it.
#pragma once

#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"

#include <cstdint>

namespace Varno {

enum CollisionStatus : uint8_t { COLLISION_NONE = 0, COLLISION_EDGE = 1, COLLISION_SOLID = 2 };

struct TerrainCell {
    Tavrin::Vector2 segmentStart;
    Tavrin::Vector2 segmentEnd;
    int32_t nearestEdgeIndex = 0;
    uint8_t segmentMaterial = 0;
    uint8_t material = 0;
    uint8_t algaeCount = 0;
    uint8_t collision = COLLISION_NONE;
    uint8_t edgeTypes[3] = {0, 0, 0};

    static bool isSolid(int material)
    {
        return material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK || material == GC::MATERIAL_ICE ||
               material == GC::MATERIAL_COAL || material == GC::MATERIAL_SOLID;
    }
};

} // namespace Varno
