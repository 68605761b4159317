// The terms of service (type 534) as a wheel-scrolled text page.
#pragma once

#include "game/screens/frontend/ScrollingTextPage.h"

namespace Varno {

class Screen_TermsOfService : public ScrollingTextPage {
public:
    static constexpr unsigned int SCREEN_TYPE = 534;
    static char const* const LAYOUT_FILE;
    enum { LAST_TEXT_ID = 8 };
    static float const SCROLL_RANGE;

    Screen_TermsOfService();
};

} // namespace Varno
