// The settings screens' shared backdrop (type 526): a patterned label whose
// texture drifts without end, a shading layer over it, and the menu music.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

namespace Varno {

class Screen_SettingsBackground : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 526;
    static char const* const LAYOUT_FILE;
    enum BackgroundWidget : int { BW_PATTERN = 10 };
    enum MusicGroup : int { MG_MENU = 1 };

    Screen_SettingsBackground();
    ~Screen_SettingsBackground() override;

    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override {}
    void handleEvent(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*) override {}

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
};

} // namespace Varno
