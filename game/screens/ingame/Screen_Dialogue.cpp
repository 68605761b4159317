// Stand-in for the dialogue screen.
#include "game/screens/ingame/Screen_Dialogue.h"

namespace Varno {

Screen_Dialogue::Screen_Dialogue() : StandInScreen(506, "Screen_Dialogue", Tavrin::Color(40, 40, 110)) {}

} // namespace Varno
