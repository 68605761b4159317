// Draws one quad at once, outside the sprite batch: textured (render textures
// put on screen), plain coloured, or as an outline. Angles in degrees.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tavrin {

class QuadHelper {
public:
    // The wrap modes and the flag are accepted for the callers' sake and change nothing.
    static void drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                         Rect const& texRect, unsigned int wrapS, unsigned int wrapT, Color const& colour,
                         bool flag);
    static void drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                         Rect const& texRect, Color const& colour);
    static void drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                         Color const& colour);
    // Uses whatever texture is bound.
    static void drawQuad(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour);
    static void drawQuadColored(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour);
    static void drawQuadOutline(Vector2 const& centre, float angle, Vector2 const& size, float thickness,
                                Color const& colour);

    // A triangle strip over the unit square centred on the origin.
    static float const mVerts[8];
    // Local y = -0.5 takes v = 1: upright under the y-down screen projection.
    static float const mTexCoords[8];
    static float mCustomTexCoords[8];
    static uint8_t mColors[16];

private:
    static void _setColor(Color const& colour);
    static void _drawTextured(bool bind, unsigned int texture, float const* texCoords, Vector2 const& centre,
                              float angle, Vector2 const& size);
    static void _drawStrip(Vector2 const& centre, float angle, Vector2 const& size);
};

} // namespace Tavrin
