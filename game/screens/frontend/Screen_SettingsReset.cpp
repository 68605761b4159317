// Stand-in for the progress-reset screen.
#include "game/screens/frontend/Screen_SettingsReset.h"

namespace Varno {

Screen_SettingsReset::Screen_SettingsReset() : StandInScreen(528, "Screen_SettingsReset", Tavrin::Color(150, 60, 20)) {}

} // namespace Varno
