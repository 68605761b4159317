// The game's screen table.
#include "game/main/ScreenLoader.h"

#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/editor/Screen_AchievementsTest.h"
#include "game/screens/editor/Screen_AnimationTest.h"
#include "game/screens/editor/Screen_DebugMenu.h"
#include "game/screens/editor/Screen_Editor.h"
#include "game/screens/editor/Screen_EditorLevelSelect.h"
#include "game/screens/editor/Screen_EditorObjectEditor.h"
#include "game/screens/editor/Screen_EditorObjectSelect.h"
#include "game/screens/editor/Screen_WaterDemo.h"
#include "game/screens/frontend/Screen_Credits.h"
#include "game/screens/frontend/Screen_FullScreenAlert.h"
#include "game/screens/frontend/Screen_MainMenu.h"
#include "game/screens/frontend/Screen_MenuBackground.h"
#include "game/screens/frontend/Screen_PerformanceTest.h"
#include "game/screens/frontend/Screen_Privacy.h"
#include "game/screens/frontend/Screen_Settings.h"
#include "game/screens/frontend/Screen_SettingsBackground.h"
#include "game/screens/frontend/Screen_SettingsProfile.h"
#include "game/screens/frontend/Screen_SettingsReset.h"
#include "game/screens/frontend/Screen_TermsOfService.h"
#include "game/screens/ingame/Screen_ComicStrip.h"
#include "game/screens/ingame/Screen_Dialogue.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/screens/ingame/Screen_GameTransition.h"
#include "game/screens/ingame/Screen_MenuOverlay.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "game/screens/ingame/Screen_PuppetShow.h"
#include "game/screens/ingame/Screen_Tutorial.h"
#include "game/screens/progression/Screen_Achievements.h"
#include "game/screens/progression/Screen_Collectibles.h"
#include "game/screens/progression/Screen_Hub.h"
#include "game/screens/progression/Screen_LevelSelect.h"
#include "game/screens/progression/Screen_ScrollGroup.h"
#include "game/screens/progression/Screen_WorldSelect.h"

namespace Varno {

void ScreenLoader::screenFromName(void* parameters)
{
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters* record =
        static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    record->screen = nullptr;
    switch (record->name) {
    case ST_ACHIEVEMENTS:
        record->screen = new Screen_Achievements();
        break;
    case ST_ACHIEVEMENTS_TEST:
        record->screen = new Screen_AchievementsTest();
        break;
    case ST_ANIMATION_TEST:
        record->screen = new Screen_AnimationTest();
        break;
    case ST_COLLECTIBLES:
        record->screen = new Screen_Collectibles();
        break;
    case ST_CREDITS:
        record->screen = new Screen_Credits();
        break;
    case ST_DEBUG_MENU:
        record->screen = new Screen_DebugMenu();
        break;
    case ST_DIALOGUE:
        record->screen = new Screen_Dialogue();
        break;
    case ST_COMIC_STRIP:
        record->screen = new Screen_ComicStrip();
        break;
    case ST_EDITOR:
        record->screen = new Screen_Editor();
        break;
    case ST_EDITOR_LEVEL_SELECT:
        record->screen = new Screen_EditorLevelSelect();
        break;
    case ST_EDITOR_OBJECT_EDITOR:
        record->screen = new Screen_EditorObjectEditor();
        break;
    case ST_EDITOR_OBJECT_SELECT:
        record->screen = new Screen_EditorObjectSelect();
        break;
    case ST_FULL_SCREEN_ALERT:
        record->screen = new Screen_FullScreenAlert();
        break;
    case ST_GAME:
        record->screen = new Screen_Game();
        break;
    case ST_HUB:
        record->screen = new Screen_Hub();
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
    case ST_PERFORMANCE_TEST:
        record->screen = new Screen_PerformanceTest();
        break;
    case ST_POPUP:
        record->screen = new Screen_Popup();
        break;
    case ST_PUPPET_SHOW:
        record->screen = new Screen_PuppetShow();
        break;
    case ST_SCROLL_GROUP:
        record->screen = new Screen_ScrollGroup(ST_SCROLL_GROUP);
        break;
    case ST_SETTINGS:
        record->screen = new Screen_Settings();
        break;
    case ST_SETTINGS_BACKGROUND:
        record->screen = new Screen_SettingsBackground();
        break;
    case ST_SETTINGS_PROFILE:
        record->screen = new Screen_SettingsProfile();
        break;
    case ST_SETTINGS_RESET:
        record->screen = new Screen_SettingsReset();
        break;
    case ST_WORLD_SELECT:
        record->screen = new Screen_WorldSelect();
        break;
    case ST_WATER_DEMO:
        record->screen = new Screen_WaterDemo();
        break;
    case ST_GAME_TRANSITION:
        record->screen = new Screen_GameTransition();
        break;
    case ST_TERMS_OF_SERVICE:
        record->screen = new Screen_TermsOfService();
        break;
    case ST_PRIVACY:
        record->screen = new Screen_Privacy();
        break;
    case ST_TUTORIAL:
        record->screen = new Screen_Tutorial();
        break;
    default:
        break;
    }
}

} // namespace Varno
