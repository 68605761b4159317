// A small panel built from a widget layout that animates in over every
// screen, stays for a while and animates out again: the overlay's template
// for achievement unlocks and other notices.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/WidgetManagerEventHandler.h"

#include <string>

namespace Tavrin {
class SpriteBatch;
class Widget_Label;
} // namespace Tavrin

namespace Varno {

class Notification : public Tavrin::WidgetManagerEventHandler, private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // What update returns; the numbers are what the overlay reads.
    enum NotificationState : int { NS_ENTER = 0, NS_EXIT = 1, NS_SHOW = 2, NS_HIDDEN = 3 };

    // How the panel moves while it enters or leaves. An empty curve slot is not animated.
    struct NotificationTransitionBehavior {
        enum CurveSlot : int {
            CS_POSITION_X = 0,
            CS_POSITION_Y = 1,
            CS_ANGLE = 2,
            CS_SCALE_X = 3,
            CS_SCALE_Y = 4,
            CS_COLOR = 5,
            CS_COUNT = 6
        };

        Tavrin::SharedPtr<Tavrin::Curve> curves[CS_COUNT];
        Tavrin::Vector2 startPosition = Tavrin::Vector2(0.0f, 0.0f);
        Tavrin::Vector2 baseScale = Tavrin::Vector2(0.0f, 0.0f);
        Tavrin::Color backgroundColor = Tavrin::Color(0, 0, 0, 255);
        Tavrin::Color textColor = Tavrin::Color(0, 0, 0, 255);
        // Seconds of scaled time.
        float duration = 0.0f;
    };

    Notification();
    virtual ~Notification();

    // Builds the layout into the own widget manager; a layout of exactly one
    // widget makes that widget the label.
    void buildUI(std::string const& layoutFile);
    void _finishedLoadingWidgets(void* built);

    // Advances the animation by dt seconds; returns the state after the step.
    virtual int update(float dt);
    virtual void draw(Tavrin::SpriteBatch& batch);
    // Shows the text for duration seconds of scaled time (negative: until
    // dismissed). Without a label nothing happens.
    virtual void goNotify(std::string const& text, float duration);
    virtual void goToNextState();
    virtual void reloadFonts();
    // Builds the stored layout again; nothing without one.
    virtual void reloadWidgets();
    virtual void touchDown(int finger, Tavrin::Vector2 position);
    virtual void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previous);
    virtual void touchUp(int finger, Tavrin::Vector2 position);

    // Owner settings, made after buildUI.
    void setEnterBehavior(NotificationTransitionBehavior const& behavior) { mEnterBehavior = behavior; }
    void setExitBehavior(NotificationTransitionBehavior const& behavior) { mExitBehavior = behavior; }
    NotificationTransitionBehavior const& getEnterBehavior() const { return mEnterBehavior; }
    void setTimeScale(float scale) { mTimeScale = scale; }
    float getTimeScale() const { return mTimeScale; }
    // One of the own manager's widgets, or null.
    void setLabel(Tavrin::Widget_Label* label) { mLabel = label; }
    Tavrin::Widget_Label* getLabel() const { return mLabel; }

    int getState() const { return mState; }
    float getTimer() const { return mTimer; }
    float getDisplayDuration() const { return mDisplayDuration; }
    std::string const& getLayoutFile() const { return mLayoutFile; }
    Tavrin::WidgetManager& getWidgetManager() { return mWidgetManager; }

protected:
    // Subclasses take their widget references here, after every build.
    virtual void widgetsLoaded();
    void _applyTransitionBehavior(NotificationTransitionBehavior const& behavior, float time);
    // The panel root, which position and angle animations move.
    void _placeRoot(Tavrin::Vector2 const& position);
    void _setDisplayDuration(float duration) { mDisplayDuration = duration; }
    void _setState(int state) { mState = state; }
    Tavrin::Vector2 const& _startPosition() const { return mStartPos; }
    void _setStartPosition(Tavrin::Vector2 const& position) { mStartPos = position; }

private:
    Tavrin::WidgetManager mWidgetManager;
    Tavrin::Widget_Label* mLabel = nullptr;
    NotificationTransitionBehavior mEnterBehavior;
    NotificationTransitionBehavior mExitBehavior;
    Tavrin::Vector2 mBaseScale = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::Vector2 mStartPos = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::Color mCurrentBackgroundColor = Tavrin::Color(0, 0, 0, 255);
    Tavrin::Color mCurrentTextColor = Tavrin::Color(0, 0, 0, 255);
    float mTimer = 0.0f;
    float mTimeScale = 1.0f;
    float mDisplayDuration = 0.0f;
    int mState = NS_HIDDEN;
    std::string mLayoutFile;
};

} // namespace Varno
