// The quad helper's static buffers and drawing operations.
#include "engine/graphics/QuadHelper.h"

#include "engine/graphics/GraphicsGL.h"

#include <cmath>

namespace Tavrin {

// In strip order the corners are (-x, -y), (+x, -y), (-x, +y), (+x, +y). The texture coordinate
// arrays follow the same order, so a change to one must be made in all.
float const QuadHelper::mVerts[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
float const QuadHelper::mTexCoords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
float QuadHelper::mCustomTexCoords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
uint8_t QuadHelper::mColors[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                   255, 255, 255, 255, 255, 255, 255, 255};

namespace {

float const DEG_TO_RAD = 3.1415927f / 180.0f;

} // namespace

// Gives all four vertices the same colour. The array is shared by every draw, so it must be filled
// before _drawStrip runs.
void QuadHelper::_setColor(Color const& colour)
{
    for (int i = 0; i < 4; ++i) {
        mColors[i * 4] = colour.r;
        mColors[i * 4 + 1] = colour.g;
        mColors[i * 4 + 2] = colour.b;
        mColors[i * 4 + 3] = colour.a;
    }
}

// GL applies the last matrix call first: the unit square is scaled, then rotated about its centre,
// then moved, so the size runs along the quad's own axes. The pointers are client memory, so no
// array buffer may be bound, or GL would read them as offsets. The caller's modelview matrix is
// restored, but the matrix mode stays at GL_MODELVIEW.
void QuadHelper::_drawStrip(Vector2 const& centre, float angle, Vector2 const& size)
{
    glVertexPointer(2, GL_FLOAT, 8, mVerts);
    GraphicsGL::setVertexArrayEnabled(true);
    glColorPointer(4, GL_UNSIGNED_BYTE, 4, mColors);
    GraphicsGL::setColorArrayEnabled(true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glScalef(size.x, size.y, 1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
}

void QuadHelper::_drawTextured(bool bind, unsigned int texture, float const* texCoords, Vector2 const& centre,
                               float angle, Vector2 const& size)
{
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::setTextureEnabled(true);
    if (bind)
        GraphicsGL::bindTexture(texture);
    glTexCoordPointer(2, GL_FLOAT, 8, texCoords);
    GraphicsGL::setTexCoordArrayEnabled(true);
    _drawStrip(centre, angle, size);
}

void QuadHelper::drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                          Rect const& texRect, unsigned int, unsigned int, Color const& colour, bool)
{
    _setColor(colour);
    float const left = texRect.origin.x;
    float const right = texRect.origin.x + texRect.size.x;
    float const top = texRect.origin.y;
    float const bottom = texRect.origin.y + texRect.size.y;
    // The first two vertices have the lower local y and take the bottom of the rectangle. With
    // origin (0.25, 0.5) and size (0.5, 0.25), the first vertex gets (0.25, 0.75) and the last
    // (0.75, 0.5).
    float const coords[8] = {left, bottom, right, bottom, left, top, right, top};
    for (int i = 0; i < 8; ++i)
        mCustomTexCoords[i] = coords[i];
    _drawTextured(true, texture, mCustomTexCoords, centre, angle, size);
}

void QuadHelper::drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                          Rect const& texRect, Color const& colour)
{
    drawQuad(texture, centre, angle, size, texRect, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, colour, false);
}

void QuadHelper::drawQuad(unsigned int texture, Vector2 const& centre, float angle, Vector2 const& size,
                          Color const& colour)
{
    _setColor(colour);
    _drawTextured(true, texture, mTexCoords, centre, angle, size);
}

void QuadHelper::drawQuad(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour)
{
    _setColor(colour);
    _drawTextured(false, 0, mTexCoords, centre, angle, size);
}

void QuadHelper::drawQuadColored(Vector2 const& centre, float angle, Vector2 const& size, Color const& colour)
{
    _setColor(colour);
    GraphicsGL::setBlendingEnabled(true);
    // Texturing and its coordinate array go off so that the bound texture cannot tint the plain
    // colour. They stay off afterwards; _drawTextured switches both on again for itself.
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setTexCoordArrayEnabled(false);
    _drawStrip(centre, angle, size);
}

// Each bar is centred on an edge, so the outline reaches half the thickness outside the given
// size. For 100 x 50 with thickness 4 and no angle, two bars of 96 x 4 lie at y +25 and -25 and
// two of 4 x 54 at x -50 and +50. They meet at x -48 and +48 without overlapping, so a translucent
// colour is not blended twice at the corners.
void QuadHelper::drawQuadOutline(Vector2 const& centre, float angle, Vector2 const& size, float thickness,
                                 Color const& colour)
{
    float const c = std::cos(angle * DEG_TO_RAD);
    float const s = std::sin(angle * DEG_TO_RAD);
    float const w = size.x;
    float const h = size.y;
    float const t = thickness;
    // Side bars run over the corners; the others stop at the side bars' inner edges.
    drawQuadColored(centre + Vector2(-s * h / 2.0f, c * h / 2.0f), angle, Vector2(w - t, t), colour);
    drawQuadColored(centre + Vector2(s * h / 2.0f, -c * h / 2.0f), angle, Vector2(w - t, t), colour);
    drawQuadColored(centre + Vector2(-c * w / 2.0f, -s * w / 2.0f), angle, Vector2(t, h + t), colour);
    drawQuadColored(centre + Vector2(c * w / 2.0f, s * w / 2.0f), angle, Vector2(t, h + t), colour);
}

} // namespace Tavrin
