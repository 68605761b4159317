// The screen metrics shared by all drawing and layout code; the game's
// start-up fills in the screen size, the design resolution and their ratio.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class ScreenCoord {
public:
    static Vector2 sScreenSize;        // pixels
    static Vector2 sDesignRes;
    static Vector2 sResConvert;        // screen size over design resolution, per axis
    static Vector2 sRealScreenSize;    // physical size; never known on the television
    static Vector2 sRealScreenConvert; // physical units to pixels; stays zero
};

} // namespace Tavrin
