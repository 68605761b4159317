// Stand-in for the comic-strip screen.
#include "game/screens/ingame/Screen_ComicStrip.h"

namespace Varno {

Screen_ComicStrip::Screen_ComicStrip() : StandInScreen(507, "Screen_ComicStrip", Tavrin::Color(70, 70, 20)) {}

} // namespace Varno
