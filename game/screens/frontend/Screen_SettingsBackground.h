// Stand-in for the settings background until it is built: records type 526 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_SettingsBackground : public StandInScreen {
public:
    Screen_SettingsBackground();
};

} // namespace Varno
