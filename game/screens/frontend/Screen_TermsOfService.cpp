// The terms page: seven text labels and 8192 pixels of travel.
#include "game/screens/frontend/Screen_TermsOfService.h"

namespace Varno {

char const* const Screen_TermsOfService::LAYOUT_FILE = "/Varno/Data/SN_TermsOfService.xml";
float const Screen_TermsOfService::SCROLL_RANGE = 8192.0f;

Screen_TermsOfService::Screen_TermsOfService() : ScrollingTextPage(LAYOUT_FILE, LAST_TEXT_ID, SCROLL_RANGE, false) {}

} // namespace Varno
