// Stand-in for the credits screen.
#include "game/screens/frontend/Screen_Credits.h"

namespace Varno {

Screen_Credits::Screen_Credits() : StandInScreen(504, "Screen_Credits", Tavrin::Color(110, 60, 60)) {}

} // namespace Varno
