// One finished text laid over everything below it, brought in with a short
// spin, grow and fade and taken away the same way in reverse by the back key
// or its close button (the level select's "not open yet" notice).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "game/app/ZephScreen.h"

#include <string>

namespace Tavrin {
class Widget_Label;
}

namespace Varno {

class Screen_FullScreenAlert : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 512;
    // Seconds of the opening and of the closing animation.
    static constexpr float ANIMATION_LENGTH = 0.5f;
    // Radians the text turns through during an animation.
    static constexpr float INTRO_SPIN = 0.3f;
    enum AlertWidget : int { AW_TEXT = 100, AW_CLOSE = 200 };

    Screen_FullScreenAlert();
    ~Screen_FullScreenAlert() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    void _curveLoadCallback(void* record);
    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    std::string const& getText() const { return mText; }
    float getAnimationTimer() const { return mAnimationTimer; }
    bool isClosing() const { return mClosing; }

private:
    void _close();
    void _fade(float d);
    void _spinAndGrow(float d);
    float _ease(float progress) const;

    std::string mText;
    Tavrin::Widget_Label* mTextLabel = nullptr; // widget AW_TEXT, owned by the widget manager
    float mAnimationTimer = -1.0f;              // seconds left; not above 0: none runs
    bool mClosing = false;
    Tavrin::Color mSavedTextColour = Tavrin::Color::White;
    float mBaseAngle = 0.0f;      // radians, as the layout set it
    float mBaseTextScale = 1.0f;  // after the text was set and wrapped
    Tavrin::SharedPtr<Tavrin::Curve> mCurve;
};

} // namespace Varno
