// Stand-in for the settings screen until it is built: records type 525 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Settings : public StandInScreen {
public:
    Screen_Settings();
};

} // namespace Varno
