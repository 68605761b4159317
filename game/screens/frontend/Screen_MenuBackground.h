// The menu screens' shared backdrop (type 519): a patterned label whose
// texture scrolls along with the widget slides of the screens above it,
// speeding up and slowing down over each slide, and the menu music.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "engine/core/Vector2.h"
#include "game/app/AnimatedBackground.h"
#include "game/app/ZephScreen.h"

#include <map>

namespace Tavrin {
class Widget;
}

namespace Varno {

class Screen_MenuBackground : public ZephScreen, public AnimatedBackground, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;
    // The widgets that set the scrolling of those after them in id order.
    enum AnchorWidget : int { AW_SCROLLING = 10, AW_HELD = 20 };
    // Music group started on entry when none plays.
    enum MusicGroup : int { MG_MENU = 1 };

    // How one widget follows a slide.
    struct AnimationInfo {
        bool skipScroll = false;
        // Seconds left of the running slide; 0 is idle.
        float timeLeft = 0.0f;
        float speedScale = 1.0f;
    };

    Screen_MenuBackground();
    ~Screen_MenuBackground() override;

    // "AnimateDirection" with "AnimateDuration" start an ease-out slide.
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override {}
    void recreateGraphicsContext() override;
    void handleEvent(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*) override {}

    // Starts a slide; before the layout exists it waits for it. A running
    // slide restarts with the new values.
    void animate(Tavrin::Vector2 const& direction, float duration, bool easeOutOnly) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // For the screens' tests: the entry of a widget, null when it has none.
    AnimationInfo const* animationInfoFor(Tavrin::Widget const* widget) const;
    bool isSlidePending() const { return mSlidePending; }
    Tavrin::Vector2 const& slideDirection() const { return mSlideDirection; }

private:
    // Speed fraction 0..1 with r seconds left of the slide.
    float _speedAt(float timeLeft) const;

    std::map<Tavrin::Widget const*, AnimationInfo> mAnimationInfo;
    Tavrin::Vector2 mSlideDirection;
    float mSlideDuration = 0.0f;
    bool mEaseOutOnly = false;
    bool mSlidePending = false;
};

} // namespace Varno
