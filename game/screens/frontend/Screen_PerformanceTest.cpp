// Stand-in for the performance test.
#include "game/screens/frontend/Screen_PerformanceTest.h"

namespace Varno {

Screen_PerformanceTest::Screen_PerformanceTest() : StandInScreen(521, "Screen_PerformanceTest", Tavrin::Color(50, 50, 50)) {}

} // namespace Varno
