// Stand-in for the puppet-show screen.
#include "game/screens/ingame/Screen_PuppetShow.h"

namespace Varno {

Screen_PuppetShow::Screen_PuppetShow() : StandInScreen(523, "Screen_PuppetShow", Tavrin::Color(100, 20, 90)) {}

} // namespace Varno
