// The notice about the high-definition assets: a message with two buttons
// that can give way to a progress bar and a progress text.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/widgets/Widget.h"
#include "game/screens/ingame/Notification.h"

namespace Varno {

class HDAssetsNotification : public Notification, public Tavrin::MessageReceiver {
public:
    // Seconds of each of the two cross-fades.
    static constexpr float TRANSITION_TIME = 0.5f;
    static constexpr Tavrin::MessageCategory MESSAGE_CATEGORY = 16;
    // Seconds the finished display holds before the notice leaves.
    static constexpr float FINISHED_HOLD_TIME = 2.0f;

    enum HDAssetsWidget : int {
        HW_MESSAGE = 1,
        HW_FIRST_BUTTON = 2,
        HW_SECOND_BUTTON = 3,
        HW_PROGRESS_BAR = 4,
        HW_PROGRESS_TEXT = 5
    };
    enum HDAssetsPhase : int {
        HP_MESSAGE = 0,
        HP_MESSAGE_FADING_OUT = 1,
        HP_PROGRESS_FADING_IN = 2,
        HP_PROGRESS = 3,
        HP_FINISHED = 4,
        HP_DONE = 5
    };

    HDAssetsNotification();
    ~HDAssetsNotification() override;

    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    int update(float dt) override;
    void goNotify(std::string const& text, float duration) override;
    bool messageRx(Tavrin::Message const& message) override;

    // Whoever drives a download moves the phases on: 1 starts the cross-fade
    // to the progress display, 4 the final hold.
    void setPhase(int phase);
    int getPhase() const { return mPhase; }

protected:
    void widgetsLoaded() override;

private:
    Tavrin::Widget* _widget(int id);

    Tavrin::Color mButtonTextColor = Tavrin::Color::White;
    Tavrin::Color mLabelTextColor = Tavrin::Color::Black;
    int mPhase = HP_MESSAGE;
    float mPhaseTimer = 0.0f;
};

} // namespace Varno
