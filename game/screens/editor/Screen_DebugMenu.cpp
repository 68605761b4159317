// Stand-in for the debug menu.
#include "game/screens/editor/Screen_DebugMenu.h"

namespace Varno {

Screen_DebugMenu::Screen_DebugMenu() : StandInScreen(505, "Screen_DebugMenu", Tavrin::Color(100, 100, 30)) {}

} // namespace Varno
