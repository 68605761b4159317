// How the full-screen pages (the how-to-play page, the scrolling text pages)
// draw their widgets: layer 0 plain, layer 1 never (the layout's guides),
// layer 2 premultiplied, every later layer alpha blended.
#pragma once

namespace Tavrin {
class SpriteBatch;
class WidgetManager;
} // namespace Tavrin

namespace Varno {

void drawPageLayers(Tavrin::SpriteBatch& batch, Tavrin::WidgetManager& widgets);

} // namespace Varno
