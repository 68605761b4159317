// Stand-in for the water demo until it is built: records type 532 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_WaterDemo : public StandInScreen {
public:
    Screen_WaterDemo();
};

} // namespace Varno
