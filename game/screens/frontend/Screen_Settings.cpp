// Stand-in for the settings screen.
#include "game/screens/frontend/Screen_Settings.h"

namespace Varno {

Screen_Settings::Screen_Settings() : StandInScreen(525, "Screen_Settings", Tavrin::Color(20, 110, 140)) {}

} // namespace Varno
