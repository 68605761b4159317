// Stand-in for the world select.
#include "game/screens/progression/Screen_WorldSelect.h"

namespace Varno {

Screen_WorldSelect::Screen_WorldSelect() : StandInScreen(531, "Screen_WorldSelect", Tavrin::Color(120, 40, 100)) {}

} // namespace Varno
