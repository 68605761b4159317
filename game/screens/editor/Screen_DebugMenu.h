// Stand-in for the debug menu until it is built: records type 505 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_DebugMenu : public StandInScreen {
public:
    Screen_DebugMenu();
};

} // namespace Varno
