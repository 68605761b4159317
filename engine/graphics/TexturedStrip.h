// Draws one textured, vertex-coloured triangle strip at once, outside the
// sprite batch (the seaweed's band, the curtain's cloth, the fluid's refraction grid).
#pragma once

#include "engine/graphics/PositionTextureColorVert.h"

namespace Tavrin {

// Binds texture on unit 0 and draws count vertices as one strip; the client
// arrays are off again afterwards.
void drawTexturedStrip(unsigned texture, PositionTextureColorVert const* vertices, int count);

} // namespace Tavrin
