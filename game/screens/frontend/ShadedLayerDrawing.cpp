// Three batches over the whole screen, each with its own blend state.
#include "game/screens/frontend/ShadedLayerDrawing.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/WidgetManager.h"

#include <GLES/gl.h>

namespace Varno {

// Draws the widgets in three passes that build on each other, so their order matters. Each pass
// ends in a flush before the next one changes the blend state.
void ShadedLayerDrawing::draw(Tavrin::SpriteBatch& batch, Tavrin::WidgetManager& widgets)
{
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    widgets.drawLayerRange(batch, 0, 0);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // The source colour is multiplied by what layer 0 left on screen, and source alpha decides how
    // much of that is kept besides.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    widgets.drawLayerRange(batch, 1, 1);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    widgets.drawLayerRange(batch, 2, -1);
    batch.flush();
}

} // namespace Varno
