// The demonstration configuration's screen table: a subset of the game's.
#include "game/main/DemoScreenLoader.h"

#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "game/main/ScreenLoader.h"

#include <algorithm>
#include <iterator>

namespace Varno {

namespace {
// The demonstration builds these types as the game does, and no other.
unsigned int const DEMO_SCREEN_TYPES[] = {
    ST_ANIMATION_TEST, ST_FULL_SCREEN_ALERT, ST_GAME,        ST_LEVEL_SELECT,
    ST_MAIN_MENU,      ST_MENU_BACKGROUND,   ST_MENU_OVERLAY, ST_POPUP,
    ST_PUPPET_SHOW,    ST_SETTINGS,          ST_SETTINGS_BACKGROUND, ST_GAME_TRANSITION,
};
} // namespace

void DemoScreenLoader::screenFromName(void* parameters)
{
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters* record =
        static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    record->screen = nullptr;
    if (std::find(std::begin(DEMO_SCREEN_TYPES), std::end(DEMO_SCREEN_TYPES), record->name) !=
        std::end(DEMO_SCREEN_TYPES))
        record->screen = ScreenLoader::createScreen(record->name);
}

} // namespace Varno
