// Stand-in for the in-game screen until it is built: records type 513 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Game : public StandInScreen {
public:
    Screen_Game();
};

} // namespace Varno
