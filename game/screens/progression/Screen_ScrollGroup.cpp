// Stand-in for the scroll-group screen.
#include "game/screens/progression/Screen_ScrollGroup.h"

namespace Varno {

Screen_ScrollGroup::Screen_ScrollGroup(int type)
    : StandInScreen(static_cast<unsigned int>(type), "Screen_ScrollGroup", Tavrin::Color(60, 90, 90))
{
}

} // namespace Varno
