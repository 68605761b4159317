// Stand-in for the editor's level select until it is built: records type 509 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_EditorLevelSelect : public StandInScreen {
public:
    Screen_EditorLevelSelect();
};

} // namespace Varno
