// Stand-in for the dialogue screen until it is built: records type 506 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Dialogue : public StandInScreen {
public:
    Screen_Dialogue();
};

} // namespace Varno
