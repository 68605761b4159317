// Draws filled circle sectors (countdown and progress pies) and curved arrows
// at once, outside the sprite batch. Angles in degrees.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tavrin {

class CircleHelper {
public:
    static int const NUM_SEGMENTS = 32;
    static int const NUM_VERTS = NUM_SEGMENTS * 3;

    // A clear flag mirrors the sector in y. Sweeps outside 0..360 are held to that range.
    static void drawFilledCircleSegment(Vector2 const& centre, float rotation, float radius, float sweep,
                                        bool flag, Color const& colour);
    // A clear flag mirrors the arrow in x. The line width is left as set.
    static void drawCurvedArrow(Vector2 const& centre, float rotation, float radius, float sweep, bool flag,
                                float lineWidth, Color const& colour);

    // Overwritten by every call.
    static float mVerts[NUM_VERTS * 2];
    static uint8_t mVertColors[NUM_VERTS * 4];
    static float const mSegStep; // degrees per fan segment

private:
    static void _resetVerts(Color const& colour);
    static void _setVert(int index, float degrees, float scale);
    static void _draw(Vector2 const& centre, float rotation, float scaleX, float scaleY, unsigned mode,
                      int count);
};

} // namespace Tavrin
