// Stand-in for the full-screen alert until it is built: records type 512 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_FullScreenAlert : public StandInScreen {
public:
    Screen_FullScreenAlert();
};

} // namespace Varno
