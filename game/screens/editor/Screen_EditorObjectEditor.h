// Stand-in for the editor's object editor until it is built: records type 510 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_EditorObjectEditor : public StandInScreen {
public:
    Screen_EditorObjectEditor();
};

} // namespace Varno
