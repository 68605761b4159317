// Stand-in for the privacy screen (built for type 535).
#include "game/screens/frontend/Screen_Privacy.h"

namespace Varno {

Screen_Privacy::Screen_Privacy() : StandInScreen(504, "Screen_Privacy", Tavrin::Color(60, 60, 110)) {}

} // namespace Varno
