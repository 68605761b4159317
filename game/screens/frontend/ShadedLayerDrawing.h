// The three blend passes the settings backdrop and the performance test draw
// their widgets in: layer 0 as it is, layer 1 multiplied onto it (a shading
// layer), layers 2 and above in premultiplied alpha.
#pragma once

namespace Tavrin {
class SpriteBatch;
class WidgetManager;
} // namespace Tavrin

namespace Varno {

class ShadedLayerDrawing {
public:
    static void draw(Tavrin::SpriteBatch& batch, Tavrin::WidgetManager& widgets);
};

} // namespace Varno
