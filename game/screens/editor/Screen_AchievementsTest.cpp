// Stand-in for the achievements test screen.
#include "game/screens/editor/Screen_AchievementsTest.h"

namespace Varno {

Screen_AchievementsTest::Screen_AchievementsTest() : StandInScreen(501, "Screen_AchievementsTest", Tavrin::Color(70, 30, 50)) {}

} // namespace Varno
