// Stand-in for the achievements test screen until it is built: records type 501 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_AchievementsTest : public StandInScreen {
public:
    Screen_AchievementsTest();
};

} // namespace Varno
