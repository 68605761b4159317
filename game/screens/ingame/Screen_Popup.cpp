// Stand-in for the results pop-up.
#include "game/screens/ingame/Screen_Popup.h"

namespace Varno {

Screen_Popup::Screen_Popup() : StandInScreen(522, "Screen_Popup", Tavrin::Color(120, 80, 20)) {}

} // namespace Varno
