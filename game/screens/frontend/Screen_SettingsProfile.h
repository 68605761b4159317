// The profile settings (type 527): the way to the progress reset, the cloud
// sync and Facebook publishing switches, and the account buttons. Widgets the
// platform must vouch for appear when its answer arrives and fold away when
// an account is disconnected; the list below closes up over them.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

#include <utility>
#include <vector>

namespace Varno {

class Screen_SettingsProfile : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 527;
    static char const* const LAYOUT_FILE;
    // Timer values of the animated list.
    static float const HIDDEN;
    static float const SHOWN;
    // Where a finished collapse leaves the timer; never revealed again.
    static float const COLLAPSED;
    // Seconds a collapse takes.
    static float const COLLAPSE_TIME;

    enum ProfileWidget : int {
        PW_BACK = 100,
        PW_RESET = 110,
        PW_DISCONNECT_FACEBOOK = 120,
        PW_DISCONNECT_TWITTER = 125,
        PW_CLOUD_GROUP = 129,
        PW_CLOUD_TOGGLE = 130,
        PW_CLOUD_LABEL = 132,
        PW_CLOUD_TEXT = 133,
        PW_FACEBOOK_GROUP = 139,
        PW_FACEBOOK_TOGGLE = 140,
        PW_FACEBOOK_LABEL = 142,
        PW_FACEBOOK_TEXT = 143,
        PW_PLATFORM_SYNC = 1000,
        PW_PLATFORM_ACCOUNT = 1001,
    };
    // Category 16 queries and answers exchanged with the platform layer.
    enum ProfileMessage : int {
        PM_LOGIN_QUERY = 7,
        PM_LOGIN_ANSWER = 8,
        PM_ACCOUNT_BUTTON = 9,
        PM_TWITTER_QUERY = 55,
        PM_TWITTER_ANSWER = 56,
        PM_DISCONNECT_TWITTER = 58,
        PM_FACEBOOK_QUERY = 62,
        PM_FACEBOOK_ANSWER = 63,
        PM_DISCONNECT_FACEBOOK = 65,
        PM_CLOUD_SYNC = 83,
        PM_CLOUD_QUERY = 84,
        PM_CLOUD_ANSWER = 85,
        PM_SYNC_BUTTON = 104,
    };

    Screen_SettingsProfile();
    ~Screen_SettingsProfile() override;

    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    // Advances the collapses by dt and stacks the list's widgets.
    void _updateWidgetsUsingTimer(float dt);
    void _updateCloudButton();
    void _updateFacebookPostsToggle();

    // The list's timer of a widget; HIDDEN when it is not in the list.
    float timerOf(int widgetId);
    bool isLeaving() const { return mExiting; }

private:
    // Finds (widget, from) and gives it the timer to; false when no entry has both.
    bool _retime(Tavrin::Widget* widget, float from, float to);
    void _reveal(int widgetId);
    void _collapse(int widgetId);
    static void _setVisible(Tavrin::Widget* widget, bool visible);
    bool _isCollapsing() const;

    // The list's widgets, top to bottom, with their timers.
    std::vector<std::pair<Tavrin::Widget*, float>> mAnimatedList;
};

} // namespace Varno
