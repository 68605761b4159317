// Stand-in for the hub.
#include "game/screens/progression/Screen_Hub.h"

namespace Varno {

Screen_Hub::Screen_Hub() : StandInScreen(515, "Screen_Hub", Tavrin::Color(90, 60, 120)) {}

} // namespace Varno
