// The how-to-play page (type 536): a still layout of picture panels over a
// slowly scrolling tiled backdrop, a back button and, when the page was opened
// from the main menu on the first activation, a forward button to the world
// select. Every other way out returns to where the page came from.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

namespace Varno {

class Screen_Tutorial : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 536;
    // The name the page records: the credits screen's, so a lookup by 536 never finds it.
    static constexpr unsigned int RECORDED_NAME = 504;
    static char const* const LAYOUT_FILE;

    enum TutorialWidget : int { TW_BACKGROUND = 0, TW_FORWARD = 1, TW_BACK = 2 };
    // Broadcast message ids (category 16) the page sends or answers.
    enum TutorialMessage : int {
        TM_ANALYTICS = 13,
        TM_DIALOGUE_YES = 14,
        TM_PAGE_SHOWN = 17,
        TM_PAGE_NOTICE = 18,
        TM_VERSION_REQUEST = 19
    };
    // The one dialogue "ID" whose yes the page takes for itself.
    static int const OWN_DIALOGUE_ID = 2;

    Screen_Tutorial();
    ~Screen_Tutorial() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    void forwardKeyPressed();

    bool isFromMainMenu() const { return mFromMainMenu; }
    bool isForwardPressed() const { return mForwardPressed; }
    bool isLeaving() const { return mExiting; }

private:
    bool mFromMainMenu = false;
    bool mForwardPressed = false;
};

} // namespace Varno
