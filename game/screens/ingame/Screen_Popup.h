// Stand-in for the results pop-up until it is built: records type 522 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Popup : public StandInScreen {
public:
    Screen_Popup();
};

} // namespace Varno
