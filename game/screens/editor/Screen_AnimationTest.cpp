// Stand-in for the animation test screen.
#include "game/screens/editor/Screen_AnimationTest.h"

namespace Varno {

Screen_AnimationTest::Screen_AnimationTest() : StandInScreen(502, "Screen_AnimationTest", Tavrin::Color(30, 70, 50)) {}

} // namespace Varno
