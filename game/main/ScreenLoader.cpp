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
#include "game/screens/ingame/Screen_GraphicsContextRestore.h"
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

// Turns a screen type number into a newly allocated screen. The screen manager reaches
// screenFromName through a callback and passes its own record: the type is read from the record's
// name field and the answer goes back in its screen field, since the method itself returns
// nothing. createScreen makes the choice and keeps no state, so it can also be called directly,
// without a record. A type outside the table gives null and no log line, so whoever reads the
// result has to check for it.
void ScreenLoader::screenFromName(void* parameters)
{
    // The callback carries an untyped pointer and the cast checks nothing, so the caller must pass
    // exactly this kind of record.
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters* record =
        static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    // Without a record there is nowhere to put a screen, so none is built; it would have no owner.
    if (record == nullptr)
        return;
    // Assigned even when the type is unknown, so the field never keeps an old value; a screen
    // already held there is replaced, not deleted.
    record->screen = createScreen(record->name);
}

// Each call allocates afresh: asking twice for ST_POPUP gives two separate popups. A new screen
// type needs its header included above and a case here, otherwise it comes back as null.
Tavrin::GameScreen* ScreenLoader::createScreen(unsigned int type)
{
    // Stays null unless a case replaces it, which is how an unknown type reaches the return.
    Tavrin::GameScreen* screen = nullptr;
    // The switch is on a plain unsigned int, so the compiler does not warn about a screen type
    // that has no case.
    switch (type) {
    case ST_ACHIEVEMENTS:
        screen = new Screen_Achievements();
        // Every case needs its break: falling through would build the next screen too and lose the
        // pointer to this one.
        break;
    case ST_ACHIEVEMENTS_TEST:
        screen = new Screen_AchievementsTest();
        break;
    case ST_ANIMATION_TEST:
        screen = new Screen_AnimationTest();
        break;
    case ST_COLLECTIBLES:
        screen = new Screen_Collectibles();
        break;
    case ST_CREDITS:
        screen = new Screen_Credits();
        break;
    case ST_DEBUG_MENU:
        screen = new Screen_DebugMenu();
        break;
    case ST_DIALOGUE:
        screen = new Screen_Dialogue();
        break;
    case ST_COMIC_STRIP:
        screen = new Screen_ComicStrip();
        break;
    case ST_EDITOR:
        screen = new Screen_Editor();
        break;
    case ST_EDITOR_LEVEL_SELECT:
        screen = new Screen_EditorLevelSelect();
        break;
    case ST_EDITOR_OBJECT_EDITOR:
        screen = new Screen_EditorObjectEditor();
        break;
    case ST_EDITOR_OBJECT_SELECT:
        screen = new Screen_EditorObjectSelect();
        break;
    case ST_FULL_SCREEN_ALERT:
        screen = new Screen_FullScreenAlert();
        break;
    case ST_GAME:
        screen = new Screen_Game();
        break;
    case ST_GRAPHICS_CONTEXT_RESTORE:
        screen = new Screen_GraphicsContextRestore();
        break;
    case ST_HUB:
        screen = new Screen_Hub();
        break;
    case ST_LEVEL_SELECT:
        screen = new Screen_LevelSelect();
        break;
    case ST_MAIN_MENU:
        screen = new Screen_MainMenu();
        break;
    case ST_MENU_BACKGROUND:
        screen = new Screen_MenuBackground();
        break;
    case ST_MENU_OVERLAY:
        screen = new Screen_MenuOverlay();
        break;
    case ST_PERFORMANCE_TEST:
        screen = new Screen_PerformanceTest();
        break;
    case ST_POPUP:
        screen = new Screen_Popup();
        break;
    case ST_PUPPET_SHOW:
        screen = new Screen_PuppetShow();
        break;
    case ST_SCROLL_GROUP:
        // The one constructor here that takes an argument: it is given the same type that selected
        // the case, so change the two together.
        screen = new Screen_ScrollGroup(ST_SCROLL_GROUP);
        break;
    case ST_SETTINGS:
        screen = new Screen_Settings();
        break;
    case ST_SETTINGS_BACKGROUND:
        screen = new Screen_SettingsBackground();
        break;
    case ST_SETTINGS_PROFILE:
        screen = new Screen_SettingsProfile();
        break;
    case ST_SETTINGS_RESET:
        screen = new Screen_SettingsReset();
        break;
    case ST_WORLD_SELECT:
        screen = new Screen_WorldSelect();
        break;
    case ST_WATER_DEMO:
        screen = new Screen_WaterDemo();
        break;
    case ST_GAME_TRANSITION:
        screen = new Screen_GameTransition();
        break;
    case ST_TERMS_OF_SERVICE:
        screen = new Screen_TermsOfService();
        break;
    case ST_PRIVACY:
        screen = new Screen_Privacy();
        break;
    case ST_TUTORIAL:
        screen = new Screen_Tutorial();
        break;
    default:
        break;
    }
    // Nothing here remembers the pointer, so a caller that drops it leaks the screen.
    return screen;
}

} // namespace Varno
