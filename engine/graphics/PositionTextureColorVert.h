// One vertex of the sprite batch's interleaved strips: position, texture
// coordinate and colour. GL reads it with a 20-byte stride, and the fluid
// particle sets write it directly, so the layout must not change.
#pragma once

#include "engine/core/Color.h"

#include <cstdint>

namespace Tavrin {

struct PositionTextureColorVert {
    float x;
    float y;
    float u;
    float v;
    // The byte order of Tavrin::Color.
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    void setColor(Color const& colour)
    {
        r = colour.r;
        g = colour.g;
        b = colour.b;
        a = colour.a;
    }
};

static_assert(sizeof(PositionTextureColorVert) == 20, "GL reads the vertices with a 20-byte stride");

} // namespace Tavrin
