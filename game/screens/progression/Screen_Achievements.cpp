// Stand-in for the achievements screen.
#include "game/screens/progression/Screen_Achievements.h"

namespace Varno {

Screen_Achievements::Screen_Achievements() : StandInScreen(500, "Screen_Achievements", Tavrin::Color(21, 90, 129)) {}

} // namespace Varno
