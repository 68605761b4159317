// Stand-in for the level editor until it is built: records type 508 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Editor : public StandInScreen {
public:
    Screen_Editor();
};

} // namespace Varno
