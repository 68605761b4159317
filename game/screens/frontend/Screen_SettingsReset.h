// The progress reset (type 528): a panel of eleven buttons that wants a fixed
// sequence of three before it asks whether the player is sure; a yes puts
// the seed's save file in place, and the player is told whether it worked.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "engine/core/SharedPtr.h"
#include "game/app/ZephScreen.h"

#include <map>

namespace Tavrin {
class Curve;
}

namespace Varno {

class Screen_SettingsReset : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 528;
    static char const* const LAYOUT_FILE;
    static char const* const JIGGLE_CURVE;
    static int const RESET_ORDER[3];
    static int const RESET_LENGTH = 3;
    // Updates between the notice's OK and the way back.
    enum { RETURN_UPDATES = 3 };

    enum ResetWidget : int { RW_BACK = 100, RW_FIRST_BUTTON = 110, RW_LAST_BUTTON = 120, RW_TEXT = 200, RW_SECOND_TEXT = 201 };
    enum ResetMessage : int { RM_RESET_PROGRESS = 27, RM_YES = 14, RM_OK = 16 };
    // The "ID"s of the two dialogues the screen opens.
    enum ResetDialogue : int { RD_CONFIRM = 0, RD_NOTICE = 1 };
    enum ResetSound : int { RS_CLICK_GROUP = 10, RS_ERROR_GROUP = 12, RS_ERROR_INDEX = 1 };
    // The flag the fluids draw with after a reset.
    enum { RESET_GRAPHICS_FLAG = 512 };

    Screen_SettingsReset();
    ~Screen_SettingsReset() override;

    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    void _curveLoadCallback(void*) {}

    int progress() const { return mProgress; }
    int returnCountdown() const { return mReturnCountdown; }
    bool isLeaving() const { return mExiting; }

private:
    void _wipe();

    int mProgress = 0;
    // -1 idle; otherwise updates left until the screen goes back by itself.
    int mReturnCountdown = -1;
    Tavrin::SharedPtr<Tavrin::Curve> mJiggleCurve;
    // Seconds of jiggle left per pressed button.
    std::map<Tavrin::Widget*, float> mJiggleTimers;
};

} // namespace Varno
