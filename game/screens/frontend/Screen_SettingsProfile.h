// Stand-in for the profile settings screen until it is built: records type 527 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_SettingsProfile : public StandInScreen {
public:
    Screen_SettingsProfile();
};

} // namespace Varno
