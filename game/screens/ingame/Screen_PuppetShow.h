// Stand-in for the puppet-show screen until it is built: records type 523 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_PuppetShow : public StandInScreen {
public:
    Screen_PuppetShow();
};

} // namespace Varno
