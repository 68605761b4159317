// The one stack of screens in the process. Screen changes are queued and
// applied together in one flush at the start of an update; the manager also
// runs the transitions, draws the screens layer by layer and routes input
// from the top screen down.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"

#include <map>
#include <vector>

namespace Tavrin {

class GameScreen;
class Transition;

class ScreenManager {
public:
    // Callers pass these as plain numbers too, so the type stays an int.
    typedef int ScreenChangeMethod;
    enum {
        SCREEN_CHANGES_AT_NEXT_UPDATE = 0,
        SCREEN_CHANGES_HELD = 1,
    };
    // A bit set; the frame draws with DRAW_ALL.
    typedef unsigned int DrawMode;
    enum : unsigned int {
        DRAW_SCREENS = 1, // by layer
        DRAW_PRE_HOOK = 2,
        DRAW_POST_HOOK = 4,
        DRAW_TRANSITIONS = 8,
        DRAW_ALL = 15,
    };

    enum ScreenOperation : int {
        SO_PUSH = 0,
        SO_SWAP = 1,
        SO_POP = 2,
    };

    enum TouchType : int {
        TOUCH_DOWN = 0,
        TOUCH_MOVED = 1,
        TOUCH_UP = 2,
        TOUCH_WHEEL_UP = 3,
        TOUCH_WHEEL_DOWN = 4,
    };

    struct ScreenOperationDetails {
        ScreenOperation operation;
        int count;     // pops to perform; 1 for push and swap
        unsigned int name;
        PropertyList parameters;
    };

    // What a screen loader is invoked with; it stores a new screen when it knows the name.
    struct ScreenLoaderCallbackParameters {
        unsigned int name;
        GameScreen* screen;
    };

    // What the first-responder hook is invoked with; it sets consumed to stop the event.
    struct FirstResponderCallbackParameters {
        TouchType touchType;
        Vector2 position;         // pixels
        Vector2 previousPosition; // pixels; (0, 0) except for moves
        int finger;               // 0 for wheel events
        bool consumed;
    };

    // Queueing. Push and swap are ignored while no screen loader is registered.
    static void pushScreen(unsigned int name);
    static void pushScreen(unsigned int name, PropertyList const& parameters);
    static void swapScreen(unsigned int name);
    static void swapScreen(unsigned int name, PropertyList const& parameters);
    static void popScreen();
    // Pops as many screens as are stacked now, not at the flush.
    static void popAllScreens();
    static void beginScreenChanges(ScreenChangeMethod method);
    static void commitScreenChanges();
    // The queue then waits for the first transition to report the picture covered.
    static void commitScreenChanges(unsigned int transitionId, float duration);
    static void commitScreenChanges(unsigned int transitionId, float duration, PropertyList const& options);
    static void commitScreenChanges(std::vector<unsigned int> const& transitionIds, float duration);
    static void commitScreenChanges(std::vector<unsigned int> const& transitionIds, float duration,
                                    PropertyList const& options);

    // The frame.
    static void update(float elapsedSeconds);
    static void draw(DrawMode mode);

    // Input from the platform callbacks; touch positions arrive as fractions
    // of the screen and reach screens in pixels.
    static void touchDown(int finger, Vector2 position);
    static void touchMoved(int finger, Vector2 position, Vector2 previousPosition);
    static void touchUp(int finger, Vector2 position);
    static void touchLost(int finger);
    static void scrollWheelUp();
    static void scrollWheelDown();
    static void accelerometerChanged(float x, float y, float z);
    // Deferred: the next update hands it to the top screen's backKeyPressed.
    static void backButtonOnRemotePressed();

    static GameScreen* peekTop();
    // 0 is the bottom; null for an index outside the stack.
    static GameScreen* getScreenAt(int index);
    // The lowest stacked screen of that name, or null.
    static GameScreen* getScreenWithName(unsigned int name);
    static bool isTransitioning();
    static void recreateGraphicsContext();
    // For the end of the program, after the last update and while the GL
    // context is still current: every stacked screen exits and is deleted,
    // top first; queued changes are dropped and running transitions deleted.
    static void deleteAllScreens();
    static void addScreenLoader(unsigned int priority, SharedPtr<Callback> loader);
    static void removeScreenLoader(SharedPtr<Callback> loader);

    // Bottom first; the manager owns and deletes the screens.
    static std::vector<GameScreen*> mScreenStack;
    static std::vector<ScreenOperationDetails> mPrepList;
    static ScreenChangeMethod mFlushMethod;
    static bool mBackKeyPressed;
    // Asked in ascending priority; equal priorities in registration order.
    static std::multimap<unsigned int, SharedPtr<Callback>> mLoaderFunctions;
    // Owned; the first one drives the phase.
    static std::vector<Transition*> mTransitions;
    // The phase last reported by the first transition (a TransitionPhase); TRANSITION_NONE before any.
    static unsigned int mCurrentTransitionPhase;
    static unsigned int mLayerCount;
    // Invoked with a pointer to the time step (a float).
    static SharedPtr<Callback> mPreUpdateCallback;
    static SharedPtr<Callback> mPostUpdateCallback;
    // Invoked with a null parameter.
    static SharedPtr<Callback> mPreDrawCallback;
    static SharedPtr<Callback> mPostDrawCallback;
    // Sees every touch and wheel event before any screen, with a FirstResponderCallbackParameters.
    static SharedPtr<Callback> mTouchFirstResponderCallback;

private:
    static void _queue(ScreenOperation operation, int count, unsigned int name, PropertyList const& parameters);
    // A push or swap, queued only when a screen loader is registered.
    static void _queueLoaded(ScreenOperation operation, unsigned int name, PropertyList const& parameters);
    static void _startTransitions(std::vector<unsigned int> const& transitionIds, float duration,
                                  PropertyList const* options);
    static void _goFlush();
    static GameScreen* _loadScreen(unsigned int name);
    static void _pushStep(GameScreen* screen);
    static void _popStep();
    static void _swapStep(GameScreen* screen);
    static void _removeAndDelete(GameScreen* screen);
    static void _releaseUnusedResources();
    static void _updateTransitions(float elapsedSeconds);
    static void _invokeHook(SharedPtr<Callback> hook, void* parameters);
    // True when the first-responder hook consumed the event.
    static bool _offerToFirstResponder(TouchType touchType, Vector2 position, Vector2 previousPosition, int finger);
};

} // namespace Tavrin
