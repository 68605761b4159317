// The privacy page: five text labels, 4096 pixels of travel, a page notice on entry.
#include "game/screens/frontend/Screen_Privacy.h"

namespace Varno {

char const* const Screen_Privacy::LAYOUT_FILE = "/Varno/Data/SN_Privacy.xml";
float const Screen_Privacy::SCROLL_RANGE = 4096.0f;

Screen_Privacy::Screen_Privacy() : ScrollingTextPage(LAYOUT_FILE, LAST_TEXT_ID, SCROLL_RANGE, true) {}

} // namespace Varno
