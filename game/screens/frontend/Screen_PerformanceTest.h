// Stand-in for the performance test until it is built: records type 521 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_PerformanceTest : public StandInScreen {
public:
    Screen_PerformanceTest();
};

} // namespace Varno
