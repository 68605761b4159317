// Stand-in for the collectibles screen until it is built: records type 503 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Collectibles : public StandInScreen {
public:
    Screen_Collectibles();
};

} // namespace Varno
