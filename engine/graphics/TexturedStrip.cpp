/*
 * Points the client arrays straight at the caller's interleaved vertices, draws them in one call
 * and switches the arrays off, so the vertices need to live only until it returns.
 */
#include "engine/graphics/TexturedStrip.h"

#include "engine/graphics/GraphicsGL.h"

namespace Tavrin {

void drawTexturedStrip(unsigned texture, PositionTextureColorVert const* vertices, int count)
{
    // Two position floats, two texture floats and four colour bytes: 8 + 8 + 4 = 20.
    static_assert(sizeof(PositionTextureColorVert) == 20, "the strip's stride is one vertex");
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(texture);
    glVertexPointer(2, GL_FLOAT, 20, &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, 20, &vertices->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, 20, &vertices->r);
    GraphicsGL::setVertexArrayEnabled(true);
    GraphicsGL::setTexCoordArrayEnabled(true);
    GraphicsGL::setColorArrayEnabled(true);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    GraphicsGL::setVertexArrayEnabled(false);
    GraphicsGL::setTexCoordArrayEnabled(false);
    GraphicsGL::setColorArrayEnabled(false);
}

} // namespace Tavrin
