// The motion-comic cut scene: eight picture panels built into the screen,
// played by the engine's comic strip with its glides, pauses, transitions and
// one shake. A tap skips ahead; when the strip is over the level select follows.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/screens/ComicStrip.h"
#include "game/app/ZephScreen.h"

#include <set>

namespace Varno {

class Screen_ComicStrip : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 507;
    static constexpr int PANEL_COUNT = 8;
    enum ComicWidget : int { CW_FINGER_CATCHER = 0, CW_RESTART = 1 };

    Screen_ComicStrip();
    ~Screen_ComicStrip() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void _buildUI() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    // Leaves for the level select, once.
    void endStrip();

    Tavrin::ComicStrip const& getStrip() const { return mStrip; }
    bool isEnding() const { return mEnding; }

private:
    void _addPanels();
    void _fingersCaught();
    // Fingers let go are no longer counted as moved.
    void _forgetReleasedFingers();

    Tavrin::ComicStrip mStrip;
    bool mEnding = false;
    // Caught fingers that have moved since they were caught: they press no
    // more until they are let go.
    std::set<int> mFingersMoved;
};

} // namespace Varno
