// The debug menu (type 505): a developer panel that slides into the bottom
// right corner over whatever screen shows. Its ticked check boxes change the
// save database together when apply is pressed, and the stack is rebuilt
// behind a fade; it also cycles the language, shows the build information,
// and leads to the developer screens.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

namespace Tavrin {
class Widget_Group;
}

namespace Varno {

class Screen_DebugMenu : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 505;
    static char const* const LAYOUT_FILE;
    // Seconds of the slide in and of the slide out.
    static float const DEBUG_LENGTH;
    // Captions of the check boxes 420 to 428, set by the screen.
    static char const* const CAPTIONS[9];

    enum DebugWidget : int {
        DW_PANEL = 400,
        DW_FIRST_MEMBER = 401,
        DW_BAND = 410,
        DW_FIRST_CHECK = 420,
        DW_RESET_DATABASE = 420,
        DW_UNLOCK_LEVELS = 421,
        DW_TRISTAR = 422,
        DW_UNLOCK_COLLECTIBLES = 423,
        DW_UNLOCK_ACHIEVEMENTS = 424,
        DW_FINGER_DOT = 425,
        DW_COMPLETE_BONUS = 426,
        DW_LAST_CHECK = 430,
        DW_FIRST_CAPTION = 440,
        DW_LAST_SET_CAPTION = 448,
        DW_LAST_CAPTION = 450,
        DW_APPLY = 460,
        DW_BACK = 461,
        DW_LANGUAGE = 470,
        // The ways on to the developer screens.
        DW_ACHIEVEMENTS_TEST = 471,
        DW_ANIMATION_TEST = 472,
        DW_WATER_DEMO = 473,
        DW_EDITOR_LEVELS = 474,
        DW_BUILD_INFO = 500,
        DW_LAST_MEMBER = 500,
    };
    // A check box's caption is this many ids above it.
    enum { CAPTION_OFFSET = 20 };

    enum DebugMessage : int {
        DM_ANALYTICS = 13,
        DM_BUILD_INFO_REQUEST = 21,
        DM_BUILD_INFO = 22,
        DM_RESET_DATABASE = 27,
        DM_LANGUAGE_CHANGED = 69,
    };

    Screen_DebugMenu();
    ~Screen_DebugMenu() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // DEBUG_LENGTH while sliding in, 0 at rest, below 0 while sliding out.
    float slideTimer() const { return mSlideTimer; }
    bool isLeaving() const { return mExiting; }
    // Where the panel starts (just below the bottom left) and rests (bottom right).
    Tavrin::Vector2 slideStart() const;
    Tavrin::Vector2 slideEnd() const;

private:
    void _apply();
    void _nextLanguage();
    void _openDeveloperScreen(int widgetId);
    bool _isChecked(int widgetId);
    void _slide(float elapsedSeconds);
    // The panel group's base size times its scale; zero without the group.
    Tavrin::Vector2 _panelSize() const;
    void _showBuildInfo(std::string const& buildInfo, std::string const& version);

    float mSlideTimer;
    // The panel group of the layout built last; null before, or without one.
    Tavrin::Widget_Group* mPanel = nullptr;
};

} // namespace Varno
