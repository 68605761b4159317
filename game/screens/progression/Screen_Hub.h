// Stand-in for the hub until it is built: records type 515 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Hub : public StandInScreen {
public:
    Screen_Hub();
};

} // namespace Varno
