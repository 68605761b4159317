// The privacy policy (type 535): what the game keeps and that it sends nothing,
// as a wheel-scrolled text page.
#pragma once

#include "game/screens/frontend/ScrollingTextPage.h"

namespace Varno {

class Screen_Privacy : public ScrollingTextPage {
public:
    static constexpr unsigned int SCREEN_TYPE = 535;
    static char const* const LAYOUT_FILE;
    enum { LAST_TEXT_ID = 6 };
    static float const SCROLL_RANGE;

    Screen_Privacy();
};

} // namespace Varno
