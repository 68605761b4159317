// The game's screen table.
#include "game/main/DemoScreenLoader.h"

#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/editor/Screen_AnimationTest.h"
#include "game/screens/frontend/Screen_FullScreenAlert.h"
#include "game/screens/frontend/Screen_MainMenu.h"
#include "game/screens/frontend/Screen_MenuBackground.h"
#include "game/screens/frontend/Screen_Settings.h"
#include "game/screens/frontend/Screen_SettingsBackground.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/screens/ingame/Screen_GameTransition.h"
#include "game/screens/ingame/Screen_MenuOverlay.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "game/screens/ingame/Screen_PuppetShow.h"
#include "game/screens/progression/Screen_LevelSelect.h"

namespace Varno {

void DemoScreenLoader::screenFromName(void* parameters)
{
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters* record =
        static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    record->screen = nullptr;
    switch (record->name) {
    case ST_ANIMATION_TEST:
        record->screen = new Screen_AnimationTest();
        break;
    case ST_FULL_SCREEN_ALERT:
        record->screen = new Screen_FullScreenAlert();
        break;
    case ST_GAME:
        record->screen = new Screen_Game();
        break;
    case ST_LEVEL_SELECT:
        record->screen = new Screen_LevelSelect();
        break;
    case ST_MAIN_MENU:
        record->screen = new Screen_MainMenu();
        break;
    case ST_MENU_BACKGROUND:
        record->screen = new Screen_MenuBackground();
        break;
    case ST_MENU_OVERLAY:
        record->screen = new Screen_MenuOverlay();
        break;
    case ST_POPUP:
        record->screen = new Screen_Popup();
        break;
    case ST_PUPPET_SHOW:
        record->screen = new Screen_PuppetShow();
        break;
    case ST_SETTINGS:
        record->screen = new Screen_Settings();
        break;
    case ST_SETTINGS_BACKGROUND:
        record->screen = new Screen_SettingsBackground();
        break;
    case ST_GAME_TRANSITION:
        record->screen = new Screen_GameTransition();
        break;
    default:
        break;
    }
}

} // namespace Varno
