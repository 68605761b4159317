// Stand-in for the world select until it is built: records type 531 and draws a
// plain picture of its own colour. Until a level select exists, a select press
// starts the first pack's first level.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_WorldSelect : public StandInScreen {
public:
    Screen_WorldSelect();

    void touchDown(int finger, Tavrin::Vector2 position) override;
};

} // namespace Varno
