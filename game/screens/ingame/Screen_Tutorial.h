// Stand-in for the tutorial screen (built for type 536) until it is built: records type 504 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Tutorial : public StandInScreen {
public:
    Screen_Tutorial();
};

} // namespace Varno
