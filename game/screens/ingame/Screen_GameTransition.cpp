// Stand-in for the level-transition screen (built for type 533).
#include "game/screens/ingame/Screen_GameTransition.h"

namespace Varno {

Screen_GameTransition::Screen_GameTransition() : StandInScreen(529, "Screen_GameTransition", Tavrin::Color(60, 40, 90)) {}

} // namespace Varno
