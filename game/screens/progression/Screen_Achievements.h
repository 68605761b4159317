// Stand-in for the achievements screen until it is built: records type 500 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_Achievements : public StandInScreen {
public:
    Screen_Achievements();
};

} // namespace Varno
