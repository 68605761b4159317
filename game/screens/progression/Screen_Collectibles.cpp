// Stand-in for the collectibles screen.
#include "game/screens/progression/Screen_Collectibles.h"

namespace Varno {

Screen_Collectibles::Screen_Collectibles() : StandInScreen(503, "Screen_Collectibles", Tavrin::Color(0, 95, 99)) {}

} // namespace Varno
