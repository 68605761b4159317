// What every screen on the screen manager's stack is: it is entered, updated
// and drawn while stacked, hears input and transition phases, and is exited.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"

namespace Tavrin {

class WidgetManager;

class GameScreen {
public:
    explicit GameScreen(unsigned int name);
    // The screen manager deletes popped screens through this.
    virtual ~GameScreen();

    virtual void enter() = 0;
    virtual void exit() = 0;
    virtual void recreateGraphicsContext();
    // Another screen is being pushed over this one.
    virtual void beingStacked();
    // The screen above this one was popped.
    virtual void regainedTop();
    virtual void update(float elapsedSeconds, bool isTopScreen) = 0;
    virtual void draw(int layer) = 0;
    // Called once, before enter, with the parameters queued with the push or swap.
    virtual void loadPropertyList(PropertyList const& parameters);

    // Positions in screen pixels, origin at the top left.
    virtual void touchDown(int finger, Vector2 position);
    virtual void touchMoved(int finger, Vector2 position, Vector2 previousPosition);
    virtual void touchUp(int finger, Vector2 position);
    virtual void touchLost(int finger);
    virtual void scrollWheelUp();
    virtual void scrollWheelDown();
    // The screen manager never calls this; the remote's back key arrives
    // through backKeyPressed in the next update.
    virtual void backButtonOnRemotePressed();
    virtual void backKeyPressed();
    virtual void accelerometerChanged(float x, float y, float z);
    // True stops input from reaching the screens below.
    virtual bool consumesInput();
    virtual void notifyTransitionPhaseChange(unsigned int phase);

    // The screen type; several screens may share one.
    unsigned int getName() const;
    bool isExiting() const;
    // False: the screens below are not updated after this one.
    bool getUpdateScreensBelow() const;
    WidgetManager* getWidgetManager() const;
    bool getHoldTransition() const;
    bool isReadyForTransition() const;

protected:
    // Written by the screens themselves; the screen manager and the transitions read them.
    unsigned int mName;
    // Set by a screen once it has started to leave; the engine never reads it.
    bool mExiting;
    // Cleared, the screens below are not updated after this one.
    bool mUpdateScreensBelow;
    WidgetManager* mWidgetManager;
    // A top screen that holds and is not ready freezes the running transitions.
    bool mHoldTransition;
    bool mReadyForTransition;
};

} // namespace Tavrin
