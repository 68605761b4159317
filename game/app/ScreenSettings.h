// The game's screen navigation: which screens leave the stack, which screen
// type is pushed with which parameters, and which transition commits the
// change. Stateless; every operation commits what it queued.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "game/app/ScreenTypes.h"

#include <string>

namespace Varno {

class ScreenSettings {
public:
    // Slide directions: true moves the content up.
    static void goMainMenu(bool firstLoad);
    static void goChapterSelect(bool direction, Tavrin::PropertyList parameters);
    static void goLevelSelect(bool direction);
    static void goHub(bool direction, Tavrin::PropertyList parameters);
    static void goTutorial(bool fromMainMenu);
    static void goPrivacy(bool direction);
    static void goTOS(bool direction);
    static void goSettings(bool direction, Tavrin::PropertyList parameters);
    static void goSettingsProfile(bool direction);
    static void goSettingsReset(bool direction);
    static void goCredits(bool direction);
    static void goGame(Tavrin::PropertyList parameters);
    static void goLevelResults(Tavrin::PropertyList parameters);
    static void goGameMenu(Tavrin::PropertyList parameters);
    static void goDialogue(Tavrin::PropertyList parameters);
    static void goDebugMenu();
    static void goPerformanceTest();
    static void goEditorLevelSelect(Tavrin::PropertyList parameters);
    static void goCollectibles(int widgetPressed);
    static void goAchievements(int widgetPressed);
    // With ofCurrentLevel, "BonusLevelType" is the kind of the current bonus
    // level's collectible, 0 when it has none.
    static void goCollectiblesWithType(int widgetPressed, bool ofCurrentLevel);
    // The pack's payoff show when its file exists, else the chapter select.
    static void goPayoff(int packIndex);
    // Pushes the stacked screen types again, the top skipTop left out, each with parameters.
    static void refreshStack(Tavrin::PropertyList parameters, int skipTop, bool caption);

    // Queues pops down to the first screen of the type; with none, every
    // screen goes and one is pushed. True when it was there.
    static bool _popToRevealScreen(ScreenTypes type, Tavrin::PropertyList parameters);
    static void _setDefaultTransitionProperties(Tavrin::PropertyList& options, bool caption);
    static void _fadeCommitScreen(bool caption);
    static void _defaultCommitScreen(bool caption);
    static void _irisCommitScreen();
    // extra is a transition id committed ahead of the widget slide, -1 for none.
    static void _slideCommitScreen(Tavrin::PropertyList options, int extra);
    static Tavrin::Vector2 _getSlideDirectionAsVector2(bool direction);
    static void _setSlideDirectionProperties(Tavrin::PropertyList& parameters, bool direction);
    static void _goMenuScreen(ScreenTypes type, bool direction, Tavrin::PropertyList parameters);
    static void _goSettingsScreen(ScreenTypes type, bool direction, Tavrin::PropertyList parameters);
    static void _payoffFileExists(void* parameters);
};

} // namespace Varno
