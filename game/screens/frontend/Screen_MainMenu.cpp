// Stand-in for the main menu.
#include "game/screens/frontend/Screen_MainMenu.h"

namespace Varno {

Screen_MainMenu::Screen_MainMenu() : StandInScreen(518, "Screen_MainMenu", Tavrin::Color(30, 60, 150)) {}

} // namespace Varno
