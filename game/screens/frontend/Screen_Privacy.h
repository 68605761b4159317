// Stand-in for the privacy screen (built for type 535) until it is built: records type 504 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Privacy : public StandInScreen {
public:
    Screen_Privacy();
};

} // namespace Varno
