// Stand-in for the world select until it is built: records type 531 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_WorldSelect : public StandInScreen {
public:
    Screen_WorldSelect();
};

} // namespace Varno
