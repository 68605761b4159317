// The water-demo offer (type 532): it tests the network, downloads the extra
// content pack "Water-Demo-Content" through the platform with a progress bar
// and a turning gear, and restarts the game through the hand-over page once
// the pack is in. Its widgets fly in from the screen edges and out on close.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

#include <map>
#include <vector>

namespace Varno {

// True while a download runs; the gear turns only then.
extern bool downloading;
// Two degrees, the gear's turn per update whatever the frame time.
extern float const GEAR_ROTATION_SPEED;

class Screen_WaterDemo : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 532;
    static char const* const LAYOUT_FILE;
    static char const* const ASSET_NAME;
    static float const TRANSITION_DURATION;

    enum WaterDemoWidget : int {
        WW_LAYOUT = 0,
        WW_BANNER = 1,
        WW_DESCRIPTION = 2,
        WW_DOWNLOAD = 4,
        WW_CLOSE = 5,
        WW_PROGRESS = 6,
        WW_TITLE = 7,
        WW_GEAR = 8
    };
    enum WaterDemoMessage : int {
        WM_ANALYTICS = 13,
        WM_NETWORK_TEST = 29,
        WM_NETWORK_ANSWER = 30,
        WM_DOWNLOAD = 48,
        WM_PROGRESS = 49,
        WM_CANCEL = 50,
        WM_STOPPED = 51
    };
    enum WaterDemoSound : int { WS_NO_NETWORK = 12 };

    enum TransitionType : int { TT_FADE = 0, TT_SLIDE = 1, TT_SCALE = 2 };
    struct TransitionInfo {
        float timeLeft = 0.0f;
        float duration = 0.0f;
        bool in = true;
        Tavrin::Vector2 start;
        Tavrin::Vector2 target;
        Tavrin::Color colourA = Tavrin::Color(0, 0, 0, 255);
        Tavrin::Color colourB = Tavrin::Color(0, 0, 0, 255);
        std::vector<TransitionType> types;
    };

    Screen_WaterDemo();
    ~Screen_WaterDemo() override;

    void enter() override;
    void exit() override {}
    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    void _fileExistsCallback(void* parameters);

    // The off-screen place a widget at position flies in from, for a widget
    // of the size given on a screen of the size given.
    static Tavrin::Vector2 slideTarget(Tavrin::Vector2 const& position, Tavrin::Vector2 const& size,
                                       Tavrin::Vector2 const& screen);
    // The localised name of a banner texture for a language code; empty
    // when the language keeps the layout's banner.
    static std::string localisedBannerName(std::string const& textureName, std::string const& languageCode);

    bool downloadStarted() const { return mDownloadStarted; }
    bool closing() const { return mClosing; }
    TransitionInfo const* transitionOf(Tavrin::Widget* widget) const;

private:
    void _checkNetworkConnection();
    void _downloadButtonPressed();
    void _downloadStopped();
    void _setVisible(int id, bool visible);
    void _applyTransition(Tavrin::Widget* widget, TransitionInfo& info, float elapsedSeconds);

    bool mDownloadStarted = false;
    bool mClosing = false;
    bool mEntered = false;
    std::map<Tavrin::Widget*, TransitionInfo> mWidgetTransitions;
};

} // namespace Varno
