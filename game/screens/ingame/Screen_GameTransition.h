// Stand-in for the level-transition screen (built for type 533) until it is built: records type 529 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_GameTransition : public StandInScreen {
public:
    Screen_GameTransition();
};

} // namespace Varno
