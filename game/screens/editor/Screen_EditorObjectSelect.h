// Stand-in for the editor's object select until it is built: records type 511 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_EditorObjectSelect : public StandInScreen {
public:
    Screen_EditorObjectSelect();
};

} // namespace Varno
