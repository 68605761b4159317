// Stand-in for the scroll-group screen until it is built: records the type it
// is given and draws a plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_ScrollGroup : public StandInScreen {
public:
    explicit Screen_ScrollGroup(int type);
};

} // namespace Varno
