// The four audio switches (sound effects, music, voice-over, subtitles) that
// the settings screen and the pause menu both carry: what a press switches,
// the Settings row it writes, and the toggles and labels that show the state.
#pragma once

#include <string>

namespace Tavrin {
class WidgetManager;
class Widget_Toggle;
} // namespace Tavrin

namespace Varno {

class AudioToggles {
public:
    // Widget ids both layouts use; each toggle's label is its id plus LABEL_OFFSET.
    enum ToggleId : int { TI_SOUND = 110, TI_MUSIC = 111, TI_VOICE = 112, TI_SUBTITLES = 113 };
    enum { LABEL_OFFSET = 200 };
    enum AudioGroup : int { AG_CLICK_SOUND = 10, AG_MENU_MUSIC = 1, AG_LEVEL_MUSIC = 2 };
    enum AnalyticsMessage : int { AM_CATEGORY = 16, AM_EVENT = 13 };
    // Seconds the "SUBTITLES_ON" line is asked to stay.
    static float const SUBTITLE_NOTICE_TIME;

    // Switches the toggle's setting by its flag (a set flag goes off), sends
    // one analytics event, writes the Settings row and shows the state again.
    // fromMenu: music switched on restarts the menu music; otherwise the
    // level's track is restarted and left paused. False for any other id.
    static bool handle(int widgetId, Tavrin::WidgetManager* manager, bool fromMenu);
    // Sound, music and voice toggles show their volumes, subtitles its flag.
    static void updateButtons(Tavrin::WidgetManager* manager);
    // "ON" right-aligned or "OFF" left-aligned in the label, by the toggle.
    static void updateToggleLabel(Tavrin::WidgetManager* manager, Tavrin::Widget_Toggle* toggle, int labelId);

    // The settings screens' analytics event (category 16, id 13) of this type.
    static void sendSettingsEvent(std::string const& type);
    // Writes Value of the named Settings row; a missing row is logged and no row is added.
    static void writeSettingsRow(std::string const& name, int value);
};

} // namespace Varno
