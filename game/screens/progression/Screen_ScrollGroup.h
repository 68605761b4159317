// The tabbed, scrolling list behind its animated host. Built as type 524 it is
// the host: a copy of the pressed button grows into a header and a footer bar
// with a coloured backdrop, then the list screen named by "NextScreen" is
// pushed on top. Built with any other type it is the base of the collectibles
// and achievements lists: tabs, one scrolling group per tab, fades, pulsing
// arrows, jiggling buttons and the host's bars drawn over the list.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {
class Widget;
} // namespace Tavrin

namespace Varno {

class Screen_ScrollGroup : public ZephScreen {
public:
    struct ButtonInfo {
        // Database ID of the item; -1 for a button that stands for a whole row.
        int32_t id = -1;
        bool unlocked = false;
        bool isNew = false;
        std::string title;
        std::string description;
        // Below "/Varno/Textures/".
        std::string image;
        std::string levelFile;
    };

    struct TransitionInfo {
        enum Type : int32_t { TI_HEADER = 0, TI_FOOTER = 1, TI_BACKDROP = 2 };
        int32_t type = TI_HEADER;
        // Positions at which the horizontal ramp is 0 and 1.
        Tavrin::Vector2 start;
        Tavrin::Vector2 end;
    };

    static char const* const HOST_LAYOUT_FILE;
    static char const* const JIGGLE_CURVE_FILE;
    // Seconds.
    static float const HOST_TRANSITION_TIME;
    static float const LIST_TRANSITION_TIME;
    static float const CLOSING_TIME;

    // Host layout ids.
    enum HostWidget : int {
        HW_FOOTER_FIRST = 10,
        HW_BUTTON_COPY = 10,
        HW_FOOTER_BACKDROP_Y = 16,
        HW_FOOTER_RIGHT = 18,
        HW_HEADER_FIRST = 20,
        HW_HEADER_LABEL = 20,
        HW_HEADER_LEFT = 25,
        HW_HEADER_BACKDROP_Y = 26,
        HW_HEADER_LAST = 28,
        HW_BACKDROP = 30,
        HW_OVERLAY_LAST = 31
    };
    // List layout ids and the blocks of the widgets made per tab (plus the tab index).
    enum ListWidget : int {
        LW_FIRST_FADED = 100,
        LW_BACKDROP_TOP = 100,
        LW_BACKDROP_MIDDLE = 101,
        LW_BACKDROP_BOTTOM = 102,
        LW_OVERLAY_TOP = 105,
        LW_OVERLAY_BOTTOM = 106,
        LW_VIEWPORT = 200,
        LW_FRAME_TOP = 210,
        LW_FRAME_LEFT = 211,
        LW_FRAME_BOTTOM = 212,
        LW_FRAME_RIGHT = 213,
        LW_SHADOW_TOP = 220,
        LW_SHADOW_BOTTOM = 221,
        LW_TAB_CURRENT_LOOK = 300,
        LW_TAB_OTHER_LOOK = 301,
        LW_TAB_TEMPLATE = 700,
        LW_TAB_FIRST = 701,
        LW_TAB_LAST = 749,
        LW_MARKER_TEMPLATE = 750,
        LW_MARKER_FIRST = 751,
        LW_UP_ARROW_TEMPLATE = 800,
        LW_UP_ARROW_FIRST = 801,
        LW_DOWN_ARROW_TEMPLATE = 850,
        LW_DOWN_ARROW_FIRST = 851,
        LW_GROUP_TEMPLATE = 900,
        LW_GROUP_FIRST = 901,
        LW_ROW_TITLE = 1000,
        LW_ROW_TITLE_LAST = 1499,
        LW_SEPARATOR = 1500,
        LW_COLUMN_0 = 2000,
        LW_COLUMN_1 = 3000,
        LW_COLUMN_2 = 4000,
        LW_ROW_BUTTON = 5000,
        LW_BADGE = 6000,
        LW_SCROLL_FIRST = 7001,
        LW_PULSE_COLOUR = 7100
    };

    explicit Screen_ScrollGroup(int type);
    ~Screen_ScrollGroup() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    // Pointer moves never reach these widgets; lists scroll by the wheel.
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void scrollWheelUp() override;
    void scrollWheelDown() override;
    void backKeyPressed() override;
    void _buildUI() override;

    void _finishedLoadingWidgets(void* data);
    // Host: the transition table. List: frames the list, makes the per-tab
    // widgets and writes the displacement from one row to the next.
    void _setupWidgets(int tabCount, Tavrin::Vector2& itemPitch);
    void _finalizeWidgets(int tabCount, std::map<Tavrin::Widget*, int> const& itemTabs);
    void _updateTabs();
    void _readyTransition();
    void _curveLoadCallback(void* data);

    // Read by the tests and the benchmark.
    bool isHost() const { return mIsHost; }
    int32_t currentTab() const { return mCurrentTab; }
    int32_t tabCount() const { return mTabCount; }
    float transitionTime() const { return mTransitionTime; }
    bool isClosing() const { return mClosing; }
    ButtonInfo const* buttonInfo(int widgetId) const;
    float jiggleTimeLeft(int widgetId) const;
    size_t overlayCount() const { return mOverlayWidgets.size(); }
    Tavrin::Widget* pressedWidget() const { return mPressedWidget; }
    Tavrin::Color const& backdropColour() const { return mBackdropColor; }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

    // The opening's and closing's ramps over the phase p (0 open, 0.5 closed).
    static float horizontalRamp(float phase);
    static float verticalRamp(float phase);
    static float colourRamp(float phase);
    // from + (to - from) * k per channel, truncated toward zero and clamped.
    static Tavrin::Color blend(Tavrin::Color const& from, Tavrin::Color const& to, float k);

protected:
    // For the list subclasses: the wheel moves the shown tab's scroller over
    // 0.125 s; a lone tab takes no focus.
    void _scrollCurrentTab(Tavrin::Vector2 const& amount);
    bool _isLoneTab(Tavrin::Widget* widget) const;

    // For the list subclasses.
    std::map<int32_t, ButtonInfo> mButtonInfos;
    std::vector<std::string> mTabNames;
    std::map<int32_t, float> mJiggleTable;
    int32_t mCurrentTab = 0;
    int32_t mTabCount = -1;
    Tavrin::Vector2 mTileScrollSpeed;

    float _transitionTime() const { return mTransitionTime; }

private:
    void _setupHost();
    void _setupList(int tabCount, Tavrin::Vector2& itemPitch);
    void _stepJiggles(float elapsedSeconds);
    void _stepTransition(float elapsedSeconds);
    void _animate(float oldA, float newA, float oldB, float newB, float oldC, float newC);
    void _stepArrows();
    // The host's copy of the pressed button, which carries the list in and out.
    void _showButtonCopy(bool shown);
    void _pauseScreensBelow(bool paused);

    // Role and parameters.
    bool mIsHost;
    unsigned int mNextScreen = 0;
    bool mHasNextScreen = false;
    Tavrin::Color mBackdropColor;
    Tavrin::Widget* mPressedWidget = nullptr;

    // The opening and closing.
    std::map<Tavrin::Widget*, TransitionInfo> mTransitionTable;
    std::map<Tavrin::Widget*, std::pair<Tavrin::Color, Tavrin::Color>> mSavedColors;
    float mTransitionTime = 0.0f;
    bool mClosing = false;
    Tavrin::Vector2 mV1, mV2, mV3, mV4;
    Tavrin::Color mTransitionColor;
    std::vector<Tavrin::Widget*> mOverlayWidgets;

    // Idle animation.
    Tavrin::Color mPulseColor;
    Tavrin::SharedPtr<Tavrin::Curve> mJiggleCurve;
    float mPulseClock = 0.0f;
};

} // namespace Varno
