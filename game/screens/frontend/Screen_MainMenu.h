// Stand-in for the main menu until it is built: records type 518 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_MainMenu : public StandInScreen {
public:
    Screen_MainMenu();
};

} // namespace Varno
