// Stand-in for the tutorial screen (built for type 536).
#include "game/screens/ingame/Screen_Tutorial.h"

namespace Varno {

Screen_Tutorial::Screen_Tutorial() : StandInScreen(504, "Screen_Tutorial", Tavrin::Color(30, 100, 100)) {}

} // namespace Varno
