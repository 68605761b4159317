// One vertex of the terrain meshes: position, a texture coordinate for each of
// the two texture units and a colour. GL reads it with a 28-byte stride.
#pragma once

#include "engine/core/Color.h"

#include <cstdint>

namespace Tavrin {

struct PositionTwoTextureColorVert {
    float x;
    float y;
    float u0;
    float v0;
    float u1;
    float v1;
    // The byte order of Tavrin::Color.
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

static_assert(sizeof(PositionTwoTextureColorVert) == 28, "GL reads the terrain vertices with a 28-byte stride");

} // namespace Tavrin
