// Stand-in for the credits screen until it is built: records type 504 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Credits : public StandInScreen {
public:
    Screen_Credits();
};

} // namespace Varno
