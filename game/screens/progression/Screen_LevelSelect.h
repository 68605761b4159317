// Stand-in for the level select until it is built: records type 517 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_LevelSelect : public StandInScreen {
public:
    Screen_LevelSelect();
};

} // namespace Varno
