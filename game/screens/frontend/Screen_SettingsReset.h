// Stand-in for the progress-reset screen until it is built: records type 528 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_SettingsReset : public StandInScreen {
public:
    Screen_SettingsReset();
};

} // namespace Varno
