// Stand-in for the comic-strip screen until it is built: records type 507 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_ComicStrip : public StandInScreen {
public:
    Screen_ComicStrip();
};

} // namespace Varno
