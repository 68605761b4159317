// Stand-in for the pause overlay.
#include "game/screens/ingame/Screen_MenuOverlay.h"

namespace Varno {

Screen_MenuOverlay::Screen_MenuOverlay() : StandInScreen(520, "Screen_MenuOverlay", Tavrin::Color(90, 30, 30)) {}

} // namespace Varno
