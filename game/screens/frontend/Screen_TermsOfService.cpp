// Stand-in for the terms-of-service screen (built for type 534).
#include "game/screens/frontend/Screen_TermsOfService.h"

namespace Varno {

Screen_TermsOfService::Screen_TermsOfService() : StandInScreen(504, "Screen_TermsOfService", Tavrin::Color(60, 110, 60)) {}

} // namespace Varno
