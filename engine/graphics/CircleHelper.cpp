// The circle helper's unit fan and its two drawing operations.
#include "engine/graphics/CircleHelper.h"

#include "engine/graphics/GraphicsGL.h"

#include <cmath>

namespace Tavrin {

// Draws shapes from one pair of static arrays that both operations rewrite. Each operation has
// _resetVerts lay down a full unit circle in one colour, moves the vertices it needs with
// _setVert, and hands the leading part of the arrays to _draw, which places, turns and scales them
// through the modelview matrix. Because the arrays are shared, calls must not overlap.
float CircleHelper::mVerts[NUM_VERTS * 2];
uint8_t CircleHelper::mVertColors[NUM_VERTS * 4];
float const CircleHelper::mSegStep = 360.0f / NUM_SEGMENTS;

namespace {

float const DEG_TO_RAD = 3.1415927f / 180.0f;

// Degrees back from the arrow's tip at which its barbs sit.
float const BARB_ANGLE = 10.0f;
float const OUTER_BARB = 1.1f;
float const INNER_BARB = 0.85f;

} // namespace

// Angle 0 points along +y and grows towards -x: 0 degrees gives (0, 1) and 90 gives (-1, 0), times
// scale.
void CircleHelper::_setVert(int index, float degrees, float scale)
{
    float const radians = degrees * DEG_TO_RAD;
    mVerts[index * 2] = -std::sin(radians) * scale;
    mVerts[index * 2 + 1] = std::cos(radians) * scale;
}

void CircleHelper::_resetVerts(Color const& colour)
{
    for (int i = 0; i < NUM_SEGMENTS; ++i) {
        mVerts[i * 6] = 0.0f;
        mVerts[i * 6 + 1] = 0.0f;
        _setVert(i * 3 + 1, i * mSegStep, 1.0f);
        _setVert(i * 3 + 2, (i + 1) * mSegStep, 1.0f);
    }
    for (int i = 0; i < NUM_VERTS; ++i) {
        mVertColors[i * 4] = colour.r;
        mVertColors[i * 4 + 1] = colour.g;
        mVertColors[i * 4 + 2] = colour.b;
        mVertColors[i * 4 + 3] = colour.a;
    }
}

// Vertices are scaled first, then rotated, then moved, so a negative scale mirrors the shape
// before the turn. The arrays are client memory, so no array buffer may be bound. Blending stays
// on and texturing off afterwards.
void CircleHelper::_draw(Vector2 const& centre, float rotation, float scaleX, float scaleY, unsigned mode,
                         int count)
{
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::setTextureEnabled(false);
    glVertexPointer(2, GL_FLOAT, 8, mVerts);
    GraphicsGL::setVertexArrayEnabled(true);
    glColorPointer(4, GL_UNSIGNED_BYTE, 4, mVertColors);
    GraphicsGL::setColorArrayEnabled(true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    glScalef(scaleX, scaleY, 1.0f);
    glDrawArrays(mode, 0, count);
    GraphicsGL::setVertexArrayEnabled(false);
    GraphicsGL::setColorArrayEnabled(false);
    glPopMatrix();
}

void CircleHelper::drawFilledCircleSegment(Vector2 const& centre, float rotation, float radius, float sweep,
                                           bool flag, Color const& colour)
{
    _resetVerts(colour);

    // The fan holds one turn; anything outside (or not a number) would index
    // past it, so the sweep is held to 0..360.
    if (!(sweep >= 0.0f))
        sweep = 0.0f;
    else if (sweep > 360.0f)
        sweep = 360.0f;

    float const segments = sweep / 360.0f * NUM_SEGMENTS;
    int t = static_cast<int>(segments);
    if (t > NUM_SEGMENTS)
        t = NUM_SEGMENTS;
    // The last, partial triangle has its far rim vertex pulled in: a sweep of 100 gives 8.89
    // segments, so vertex 26 moves to 100 degrees and 27 vertices are drawn. At 360 all 32
    // triangles are whole and this is skipped.
    if (t <= NUM_SEGMENTS - 1) {
        float const fraction = segments - t;
        _setVert(t * 3 + 2, fraction * mSegStep + t * mSegStep, 1.0f);
        ++t;
    }
    _draw(centre, rotation, radius, flag ? radius : -radius, GL_TRIANGLES, 3 * t);
}

void CircleHelper::drawCurvedArrow(Vector2 const& centre, float rotation, float radius, float sweep, bool flag,
                                   float lineWidth, Color const& colour)
{
    _resetVerts(colour);
    // The strip follows the arc to the tip at 32, goes to the outer barb, the inner barb and back
    // to the tip.
    for (int i = 0; i < NUM_SEGMENTS; ++i)
        _setVert(i, sweep * i / NUM_SEGMENTS, 1.0f);
    _setVert(32, sweep, 1.0f);
    float const barb = sweep > 0.0f ? sweep - BARB_ANGLE : sweep + BARB_ANGLE;
    _setVert(33, barb, OUTER_BARB);
    _setVert(34, barb, INNER_BARB);
    _setVert(35, sweep, 1.0f);

    glLineWidth(lineWidth);
    _draw(centre, rotation, flag ? radius : -radius, radius, GL_LINE_STRIP, 36);
}

} // namespace Tavrin
