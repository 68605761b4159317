// The credits (type 504): the team's roles, the hero's looping credits dance,
// two swaying bands, the version line and the ways to the terms, the privacy
// policy and one level. Its back key returns to the settings.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

#include <string>

namespace Tavrin {
class SkeletonActor;
class Widget_Label;
} // namespace Tavrin

namespace Varno {

class Screen_Credits : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 504;
    static char const* const LAYOUT_FILE;
    static char const* const LEVEL_FILE;
    // Seconds after which the hero's animation starts again.
    static float const ANIMATION_LENGTH;
    enum { HERO_ACTOR_ID = 1000, VERSION_LINE_LENGTH = 127 };
    enum CreditsWidget : int {
        CW_PAPER = 11,
        CW_BAND_1 = 20,
        CW_BAND_2 = 21,
        CW_PLAY_LEVEL = 30,
        CW_BACK = 50,
        CW_VERSION = 200,
        CW_TERMS = 300,
        CW_PRIVACY = 301,
        CW_FIRST_SCALED = 400,
        CW_LAST_SCALED = 403,
    };
    // The texts on the paper are drawn on this layer, cut to the paper, so
    // while the slide moves them apart from it none is drawn on the frame.
    enum { PAPER_TEXT_LAYER = 2 };
    enum CreditsMessage : int { CM_ANALYTICS = 13, CM_PAGE_SHOWN = 17, CM_LAYOUT_BUILT = 19, CM_VERSION = 20 };

    Screen_Credits();
    ~Screen_Credits() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // The line with its first "%s" replaced by the version, every other
    // character kept as text, cut to VERSION_LINE_LENGTH.
    static std::string formatVersionLine(std::string const& line, std::string const& version);

    float animationTimer() const { return mAnimationTimer; }
    float bandPhase() const { return mBandPhase; }
    Tavrin::SkeletonActor* hero() const { return mHero; }
    bool isLeaving() const { return mExiting; }
    bool isHeroDrawn() const { return mHero != nullptr && !mHeroHidden; }

private:
    void _startHeroAnimation();
    // The paper's pixels in the current viewport; false when the layout has none.
    bool _paperScissor(int box[4]);

    // Not owned: the character manager's actor, null when there is none.
    Tavrin::SkeletonActor* mHero = nullptr;
    // Set by the way into the level: the fade's caption is written where he stands.
    bool mHeroHidden = false;
    float mAnimationTimer = 0.0f;
    // Drives the bands' sway; kept across entries.
    float mBandPhase = -1.0f;
    Tavrin::Widget_Label* mBand1 = nullptr;
    Tavrin::Widget_Label* mBand2 = nullptr;
};

} // namespace Varno
