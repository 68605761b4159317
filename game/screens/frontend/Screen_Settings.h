// The settings screen: sound, music, voice and subtitle switches, the language
// cycle, and the way to the profile, the credits and the tutorial. Its back
// key returns to the main menu.
#pragma once

#include "engine/core/PropertyList.h"
#include "game/app/ZephScreen.h"

namespace Tavrin {
class Widget_Toggle;
} // namespace Tavrin

namespace Varno {

class Screen_Settings : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 525;
    static char const* const LAYOUT_FILE;
    // Seconds of the fade behind which a new language's screen replaces this one.
    static float const LANGUAGE_FADE_TIME;

    enum SettingsWidget : int {
        SW_BACK = 100,
        SW_LANGUAGE = 120,
        SW_PROFILE = 121,
        SW_CREDITS = 122,
        SW_TUTORIAL = 124,
    };
    // Category 16 message sent whenever the layout callback runs.
    enum { SM_LAYOUT_QUERY = 7 };

    Screen_Settings();
    ~Screen_Settings() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void _buildUI() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    void _finishedLoadingWidgets(void* built);

    // The audio switches, shared with the pause menu (menu false there).
    static bool _handleAudioToggles(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget,
                                    Tavrin::WidgetManager* manager, bool menu);
    static void _updateAudioButtons(Tavrin::WidgetManager* manager);
    static void _updateToggleLabel(Tavrin::WidgetManager* manager, Tavrin::Widget_Toggle* toggle, int labelId);

    bool isLeaving() const { return mExiting; }

private:
    void _changeLanguage();
    void _replayTutorial();
};

} // namespace Varno
