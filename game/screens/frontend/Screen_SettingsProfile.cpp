// Stand-in for the profile settings screen.
#include "game/screens/frontend/Screen_SettingsProfile.h"

namespace Varno {

Screen_SettingsProfile::Screen_SettingsProfile() : StandInScreen(527, "Screen_SettingsProfile", Tavrin::Color(80, 120, 40)) {}

} // namespace Varno
