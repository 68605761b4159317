// Stand-in for the pause overlay until it is built: records type 520 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_MenuOverlay : public StandInScreen {
public:
    Screen_MenuOverlay();
};

} // namespace Varno
