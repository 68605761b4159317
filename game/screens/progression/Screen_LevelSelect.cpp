// Stand-in for the level select.
#include "game/screens/progression/Screen_LevelSelect.h"

namespace Varno {

Screen_LevelSelect::Screen_LevelSelect() : StandInScreen(517, "Screen_LevelSelect", Tavrin::Color(40, 120, 80)) {}

} // namespace Varno
