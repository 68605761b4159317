// Stand-in for the animation test screen until it is built: records type 502 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_AnimationTest : public StandInScreen {
public:
    Screen_AnimationTest();
};

} // namespace Varno
