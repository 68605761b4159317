/*
 * Draws a widget tree in three passes, each with its own start and flush, so that the widgets
 * queued in one pass are drawn before the blending changes for the next.
 */
#include "game/screens/PageLayers.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetManager.h"

#include <GLES/gl.h>

namespace Varno {

void drawPageLayers(Tavrin::SpriteBatch& batch, Tavrin::WidgetManager& widgets)
{
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    widgets.drawLayerRange(batch, 0, 0);
    batch.flush();

    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, 2, 2);
    batch.flush();

    Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // The -1 leaves the range open at the top, so layers added above 3 need no change here.
    widgets.drawLayerRange(batch, 3, -1);
    batch.flush();
}

} // namespace Varno
