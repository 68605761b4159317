// Stand-in for the full-screen alert.
#include "game/screens/frontend/Screen_FullScreenAlert.h"

namespace Varno {

Screen_FullScreenAlert::Screen_FullScreenAlert() : StandInScreen(512, "Screen_FullScreenAlert", Tavrin::Color(140, 30, 60)) {}

} // namespace Varno
