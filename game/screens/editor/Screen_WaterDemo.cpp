// Stand-in for the water demo.
#include "game/screens/editor/Screen_WaterDemo.h"

namespace Varno {

Screen_WaterDemo::Screen_WaterDemo() : StandInScreen(532, "Screen_WaterDemo", Tavrin::Color(20, 60, 120)) {}

} // namespace Varno
