// Stand-in for the world select.
#include "game/screens/progression/Screen_WorldSelect.h"

#include "engine/core/DatabaseIterator.h"
#include "game/app/GameSettings.h"

namespace Varno {

Screen_WorldSelect::Screen_WorldSelect() : StandInScreen(531, "Screen_WorldSelect", Tavrin::Color(120, 40, 100)) {}

void Screen_WorldSelect::touchDown(int finger, Tavrin::Vector2 position)
{
    StandInScreen::touchDown(finger, position);
    // The first row by ID is the first pack's first level.
    Tavrin::DatabaseIterator first("Filename", "LevelInfo", "", "ID");
    if (first.next())
        GameSettings::goPlayLevel(first.getStringAtIndex(0), false, -1);
}

} // namespace Varno
