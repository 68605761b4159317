// Stand-in for the in-game screen.
#include "game/screens/ingame/Screen_Game.h"

namespace Varno {

Screen_Game::Screen_Game() : StandInScreen(513, "Screen_Game", Tavrin::Color(20, 70, 40)) {}

} // namespace Varno
