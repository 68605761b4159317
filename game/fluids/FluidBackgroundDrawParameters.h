// What the fluids hand their background callback: draw what shows through the
// water into the target that is bound. Valid during the call only.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {
class SpriteBatch;
}

namespace Varno {

struct FluidBackgroundDrawParameters {
    Tavrin::SpriteBatch* spriteBatch;
    // World units.
    Tavrin::Vector2 cameraPos;
    Tavrin::Vector2 cameraSize;
};

} // namespace Varno
