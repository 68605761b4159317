// The game's screen navigation: which screens leave the stack, which screen
// type is pushed with which parameters, and which transition commits the
// change. Stateless; every operation commits what it queued.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "game/app/ScreenTypes.h"

#include <string>

namespace Tavrin {
class WidgetManager;
class Widget_Label;
class Widget_PushButton;
} // namespace Tavrin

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

    // Text fitting. Both wrap with the font "normal" from a start scale that
    // grows with the screen width; without that font (or with a line height
    // of 0) the text stays as it is.
    static void wrapTextInLabel(Tavrin::Widget_Label* label, float scaleFactor);
    static void wrapTextInButton(Tavrin::Widget_PushButton* button, float scaleFactor);
    // Gives the labels and buttons with ids firstId to lastId the smallest
    // text scale among those with text. widgetType -1: both kinds, 1: buttons,
    // 10: labels; anything else neither.
    static void setTextToSmallestScale(Tavrin::WidgetManager* manager, int firstId, int lastId, int widgetType);
    // Positioned copies (index times step from the source) for lists; owned
    // by the caller. Null when a required text or texture name is empty.
    static Tavrin::Widget_Label* copyAndFormatLabel(Tavrin::Widget_Label* source, int newId, int index,
                                                    Tavrin::Vector2 const& step, std::string const& text,
                                                    std::string const& textureName, bool requireText,
                                                    bool requireTexture, bool localize);
    static Tavrin::Widget_PushButton* copyAndFormatButton(Tavrin::Widget_PushButton* source, int newId, int index,
                                                          Tavrin::Vector2 const& step, std::string const& text,
                                                          std::string const& textureName,
                                                          std::string const& highlightTextureName, bool requireText,
                                                          bool localize);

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
