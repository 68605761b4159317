// Stand-in for the settings background.
#include "game/screens/frontend/Screen_SettingsBackground.h"

namespace Varno {

Screen_SettingsBackground::Screen_SettingsBackground() : StandInScreen(526, "Screen_SettingsBackground", Tavrin::Color(10, 50, 70)) {}

} // namespace Varno
