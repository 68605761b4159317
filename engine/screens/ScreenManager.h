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
    // 0: apply the queue at the next update; 1: hold it.
    typedef int ScreenChangeMethod;
    // Bit set: 1 the screens by layer, 2 the pre-draw hook, 4 the post-draw
    // hook, 8 the transitions. The frame draws with 15.
    typedef unsigned int DrawMode;

    struct ScreenOperationDetails {
        int operation; // 0 push, 1 swap, 2 pop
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
        int touchType; // 0 down, 1 moved, 2 up, 3 wheel up, 4 wheel down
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
    // The phase last reported by the first transition; 5 before any.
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
    static void _queue(int operation, int count, unsigned int name, PropertyList const& parameters);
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
    static bool _offerToFirstResponder(int touchType, Vector2 position, Vector2 previousPosition, int finger);
};

} // namespace Tavrin
