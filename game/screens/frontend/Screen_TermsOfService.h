// Stand-in for the terms-of-service screen (built for type 534) until it is built: records type 504 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_TermsOfService : public StandInScreen {
public:
    Screen_TermsOfService();
};

} // namespace Varno
