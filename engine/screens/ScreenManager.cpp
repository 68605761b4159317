// The screen stack, its queue of changes, the running transitions and the
// routing of the frame and of input to the stacked screens.
#include "engine/screens/ScreenManager.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/screens/TransitionPhase.h"

#include <algorithm>
#include <functional>

namespace Tavrin {

namespace {

// From the top screen down, stopping after the first that consumes input.
void dispatchTopDown(std::function<void(GameScreen*)> const& call)
{
    std::vector<GameScreen*>& stack = ScreenManager::mScreenStack;
    for (size_t i = stack.size(); i-- > 0;) {
        if (i >= stack.size())
            continue;
        GameScreen* screen = stack[i];
        call(screen);
        // Asked after the call, so the consuming screen hears the input itself: with A, B and C
        // stacked and only B consuming, C and B hear it and A does not.
        if (screen->consumesInput())
            return;
    }
}

} // namespace

// Bottom screen first, top screen last. The stack owns its screens: they are deleted as they are
// taken off.
std::vector<GameScreen*> ScreenManager::mScreenStack;
// Changes wait here in the order they were asked for until _goFlush applies them.
std::vector<ScreenManager::ScreenOperationDetails> ScreenManager::mPrepList;
// Decides whether update may apply the queue. It starts open, but is held after each flush in
// update, so later changes wait for a commit, a covered transition or a beginScreenChanges that
// opens it.
ScreenManager::ScreenChangeMethod ScreenManager::mFlushMethod = SCREEN_CHANGES_AT_NEXT_UPDATE;
bool ScreenManager::mBackKeyPressed = false;
std::multimap<unsigned int, SharedPtr<Callback>> ScreenManager::mLoaderFunctions;
// Owned. The first entry leads: its phase alone is reported to the screens, releases the queue and
// ends the group.
std::vector<Transition*> ScreenManager::mTransitions;
unsigned int ScreenManager::mCurrentTransitionPhase = TRANSITION_NONE;
unsigned int ScreenManager::mLayerCount = 1;
SharedPtr<Callback> ScreenManager::mPreUpdateCallback;
SharedPtr<Callback> ScreenManager::mPostUpdateCallback;
SharedPtr<Callback> ScreenManager::mPreDrawCallback;
SharedPtr<Callback> ScreenManager::mPostDrawCallback;
SharedPtr<Callback> ScreenManager::mTouchFirstResponderCallback;

void ScreenManager::pushScreen(unsigned int name)
{
    pushScreen(name, PropertyList());
}

void ScreenManager::pushScreen(unsigned int name, PropertyList const& parameters)
{
    // Only queues the request; the screen is made at the flush, so peekTop does not show it yet.
    _queueLoaded(SO_PUSH, name, parameters);
}

void ScreenManager::swapScreen(unsigned int name)
{
    swapScreen(name, PropertyList());
}

void ScreenManager::swapScreen(unsigned int name, PropertyList const& parameters)
{
    _queueLoaded(SO_SWAP, name, parameters);
}

void ScreenManager::popScreen()
{
    // The name and the parameters are not used by a pop.
    _queue(SO_POP, 1, 0, PropertyList());
}

void ScreenManager::popAllScreens()
{
    // The count is taken now and not at the flush: with two screens stacked it queues two pops,
    // whatever else is waiting in the list.
    _queue(SO_POP, int(mScreenStack.size()), 0, PropertyList());
}

// Holding the changes lets several pushes, swaps and pops gather, to be applied together in one
// update.
void ScreenManager::beginScreenChanges(ScreenChangeMethod method)
{
    mFlushMethod = method;
}

void ScreenManager::commitScreenChanges()
{
    mFlushMethod = SCREEN_CHANGES_AT_NEXT_UPDATE;
}

void ScreenManager::commitScreenChanges(unsigned int transitionId, float duration)
{
    commitScreenChanges(std::vector<unsigned int>(1, transitionId), duration);
}

void ScreenManager::commitScreenChanges(unsigned int transitionId, float duration, PropertyList const& options)
{
    commitScreenChanges(std::vector<unsigned int>(1, transitionId), duration, options);
}

// Does not open the queue itself: held changes stay put until _updateTransitions sees the first
// transition report its cover, so the stack changes out of sight.
void ScreenManager::commitScreenChanges(std::vector<unsigned int> const& transitionIds, float duration)
{
    _startTransitions(transitionIds, duration, nullptr);
}

void ScreenManager::commitScreenChanges(std::vector<unsigned int> const& transitionIds, float duration,
                                        PropertyList const& options)
{
    _startTransitions(transitionIds, duration, &options);
}

void ScreenManager::update(float elapsedSeconds)
{
    // Applied before anything else, so that the hooks, the back key and the screens of this frame
    // meet the new stack.
    if (!mPrepList.empty() && mFlushMethod == SCREEN_CHANGES_AT_NEXT_UPDATE) {
        _goFlush();
        // _goFlush leaves the queue open, so the hold has to be set after it.
        mFlushMethod = SCREEN_CHANGES_HELD;
    }

    _invokeHook(mPreUpdateCallback, &elapsedSeconds);

    GameScreen* top = peekTop();
    if (mBackKeyPressed) {
        // Cleared before the call, so a press arriving while the screen handles this one is kept
        // for the next update.
        mBackKeyPressed = false;
        if (top != nullptr)
            top->backKeyPressed();
    }

    // Runs from the top down, and only the last index counts as the top: with three screens, index
    // 2 gets true, and 1 and 0 get false. Whether to go on is asked after the screen's update, so
    // a screen can change that answer during it.
    for (size_t i = mScreenStack.size(); i-- > 0;) {
        if (i >= mScreenStack.size())
            continue;
        GameScreen* screen = mScreenStack[i];
        screen->update(elapsedSeconds, i + 1 == mScreenStack.size());
        if (!screen->getUpdateScreensBelow())
            break;
    }

    _invokeHook(mPostUpdateCallback, &elapsedSeconds);

    if (mTransitions.empty())
        return;
    // The stack has not changed since the flush above, so this is the same top.
    top = peekTop();
    // Checked after the screens have run, so a top screen that becomes ready in this frame lets
    // the transitions go on at once. While it holds, they get no time and their phase stands
    // still.
    if (top == nullptr || !top->getHoldTransition() || top->isReadyForTransition())
        _updateTransitions(elapsedSeconds);
}

void ScreenManager::draw(DrawMode mode)
{
    // The mode is a set of bits, so the hooks, screens and transitions can be drawn together or in
    // separate calls.
    if (mode & DRAW_PRE_HOOK)
        _invokeHook(mPreDrawCallback, nullptr);

    if (mode & DRAW_SCREENS) {
        // Layers are the outer loop: with screens A and B and two layers the order is A0, B0, A1,
        // B1. A lower screen's layer 1 is therefore drawn after the top screen's layer 0.
        for (unsigned int layer = 0; layer < mLayerCount; ++layer) {
            for (size_t i = 0; i < mScreenStack.size(); ++i)
                mScreenStack[i]->draw(int(layer));
        }
    }

    // The first transition goes on top.
    if (mode & DRAW_TRANSITIONS) {
        for (size_t i = mTransitions.size(); i-- > 0;) {
            if (i < mTransitions.size())
                mTransitions[i]->draw();
        }
    }

    if (mode & DRAW_POST_HOOK)
        _invokeHook(mPostDrawCallback, nullptr);
}

void ScreenManager::touchDown(int finger, Vector2 position)
{
    // Positions arrive as fractions of the screen: (0.5, 0.25) on a screen of 800 by 600 becomes
    // (400, 150).
    position *= ScreenCoord::sScreenSize;
    // The first responder comes before the transition check, so it still gets touches while a
    // transition keeps them from the screens.
    if (_offerToFirstResponder(TOUCH_DOWN, position, Vector2::Zero, finger))
        return;
    if (isTransitioning())
        return;
    dispatchTopDown([&](GameScreen* screen) { screen->touchDown(finger, position); });
}

void ScreenManager::touchMoved(int finger, Vector2 position, Vector2 previousPosition)
{
    position *= ScreenCoord::sScreenSize;
    // Scaled like the current position, so that the difference between the two is in pixels as
    // well.
    previousPosition *= ScreenCoord::sScreenSize;
    if (_offerToFirstResponder(TOUCH_MOVED, position, previousPosition, finger))
        return;
    if (isTransitioning())
        return;
    dispatchTopDown([&](GameScreen* screen) { screen->touchMoved(finger, position, previousPosition); });
}

void ScreenManager::touchUp(int finger, Vector2 position)
{
    position *= ScreenCoord::sScreenSize;
    // There is no previous position for a touch that ends; zero only fills the record.
    if (_offerToFirstResponder(TOUCH_UP, position, Vector2::Zero, finger))
        return;
    if (isTransitioning())
        return;
    dispatchTopDown([&](GameScreen* screen) { screen->touchUp(finger, position); });
}

void ScreenManager::touchLost(int finger)
{
    if (isTransitioning())
        return;
    // Goes to the whole stack without asking consumesInput, so a lower screen that was following
    // the finger hears of the loss too.
    for (size_t i = mScreenStack.size(); i-- > 0;) {
        if (i < mScreenStack.size())
            mScreenStack[i]->touchLost(finger);
    }
}

void ScreenManager::scrollWheelUp()
{
    // The wheel has no position or finger, so the record carries zeros.
    if (_offerToFirstResponder(TOUCH_WHEEL_UP, Vector2::Zero, Vector2::Zero, 0))
        return;
    if (isTransitioning())
        return;
    dispatchTopDown([](GameScreen* screen) { screen->scrollWheelUp(); });
}

void ScreenManager::scrollWheelDown()
{
    if (_offerToFirstResponder(TOUCH_WHEEL_DOWN, Vector2::Zero, Vector2::Zero, 0))
        return;
    if (isTransitioning())
        return;
    dispatchTopDown([](GameScreen* screen) { screen->scrollWheelDown(); });
}

void ScreenManager::accelerometerChanged(float x, float y, float z)
{
    // Neither the first responder nor a running transition stands in the way here, so readings
    // reach the screens during transitions too.
    dispatchTopDown([&](GameScreen* screen) { screen->accelerometerChanged(x, y, z); });
}

void ScreenManager::backButtonOnRemotePressed()
{
    if (isTransitioning())
        return;
    // Only noted here and delivered by the next update, after the queued changes, so it goes to
    // the top screen of that moment. Several presses before that update count as one.
    mBackKeyPressed = true;
}

GameScreen* ScreenManager::peekTop()
{
    return mScreenStack.empty() ? nullptr : mScreenStack.back();
}

GameScreen* ScreenManager::getScreenAt(int index)
{
    // Index 0 is the bottom screen. The negative check comes first, as the cast would turn -1 into
    // a huge index.
    if (index < 0 || size_t(index) >= mScreenStack.size())
        return nullptr;
    return mScreenStack[size_t(index)];
}

GameScreen* ScreenManager::getScreenWithName(unsigned int name)
{
    // Searches from the bottom, so of several screens sharing a name the lowest one is returned.
    for (GameScreen* screen : mScreenStack) {
        if (screen->getName() == name)
            return screen;
    }
    return nullptr;
}

bool ScreenManager::isTransitioning()
{
    return !mTransitions.empty();
}

void ScreenManager::recreateGraphicsContext()
{
    for (size_t i = 0; i < mScreenStack.size(); ++i)
        mScreenStack[i]->recreateGraphicsContext();
}

void ScreenManager::deleteAllScreens()
{
    // Whatever a leaving screen queues has nowhere to go any more.
    while (!mScreenStack.empty()) {
        GameScreen* top = mScreenStack.back();
        // The screen is still on the stack while it exits. Unlike in _popStep, the one beneath
        // gets no regainedTop, because it is about to go as well.
        top->exit();
        _removeAndDelete(top);
    }
    mPrepList.clear();
    // Goes from the last to the first, so an erase does not shift the entries still to be visited.
    for (size_t i = mTransitions.size(); i-- > 0;) {
        Transition* transition = mTransitions[i];
        mTransitions.erase(mTransitions.begin() + long(i));
        delete transition;
    }
    // Back to the starting state, so the first screen pushed afterwards is applied at the next
    // update without a commit.
    mCurrentTransitionPhase = TRANSITION_NONE;
    mFlushMethod = SCREEN_CHANGES_AT_NEXT_UPDATE;
}

void ScreenManager::addScreenLoader(unsigned int priority, SharedPtr<Callback> loader)
{
    // The map keeps its keys in ascending order, so loaders with lower numbers are asked first,
    // and those with equal numbers in the order they were added.
    mLoaderFunctions.insert(std::make_pair(priority, loader));
}

void ScreenManager::removeScreenLoader(SharedPtr<Callback> loader)
{
    for (auto it = mLoaderFunctions.begin(); it != mLoaderFunctions.end(); ++it) {
        // Matched by the object itself, not by priority. One entry goes per call, and the return
        // is needed because the erase leaves the iterator invalid.
        if (it->second.get() == loader.get()) {
            mLoaderFunctions.erase(it);
            return;
        }
    }
}

void ScreenManager::_queueLoaded(ScreenOperation operation, unsigned int name, PropertyList const& parameters)
{
    // Catches only the case of no loaders at all; a name that none of them knows comes to light at
    // the flush.
    if (mLoaderFunctions.empty()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ScreenManager: no screen loader, %s screen %u ignored",
                       operation == SO_PUSH ? "push of" : "swap to", name);
        return;
    }
    _queue(operation, 1, name, parameters);
}

// A transition set up without options keeps its own defaults for them.
void ScreenManager::_startTransitions(std::vector<unsigned int> const& transitionIds, float duration,
                                      PropertyList const* options)
{
    for (unsigned int id : transitionIds) {
        Transition* transition = TransitionLoader::createTransition(id);
        if (transition == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ScreenManager: no transition of id %u", id);
            continue;
        }
        // Listed before setup runs, so isTransitioning is already true during it. Ids without a
        // transition were skipped above, and the others still run.
        mTransitions.push_back(transition);
        if (options != nullptr)
            transition->setup(duration, *options);
        else
            transition->setup(duration);
    }
}

void ScreenManager::_queue(ScreenOperation operation, int count, unsigned int name, PropertyList const& parameters)
{
    ScreenOperationDetails details;
    details.operation = operation;
    details.count = count;
    details.name = name;
    details.parameters = parameters;
    mPrepList.push_back(details);
}

void ScreenManager::_goFlush()
{
    // Indexed and re-read each step: screens may queue more while this runs,
    // and those are applied here too, after the others.
    for (size_t i = 0; i < mPrepList.size(); ++i) {
        // Copied, because a change queued during this step can make the list reallocate and leave
        // a reference dangling.
        ScreenOperationDetails const details = mPrepList[i];
        if (details.operation == SO_POP) {
            // Surplus pops do no harm: _popStep returns at once on an empty stack.
            for (int n = 0; n < details.count; ++n)
                _popStep();
            continue;
        }
        // Loaded before the stack is touched, so a swap to a screen that cannot be made leaves the
        // old one in place.
        GameScreen* screen = _loadScreen(details.name);
        if (screen == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "ScreenManager: no loader made screen %u, change dropped", details.name);
            continue;
        }
        screen->loadPropertyList(details.parameters);
        if (details.operation == SO_SWAP)
            _swapStep(screen);
        else
            _pushStep(screen);
    }
    mPrepList.clear();
    mFlushMethod = SCREEN_CHANGES_AT_NEXT_UPDATE;
}

GameScreen* ScreenManager::_loadScreen(unsigned int name)
{
    // A copy, so a loader that registers or removes loaders (itself included)
    // cannot pull the map from under this walk.
    std::vector<SharedPtr<Callback>> loaders;
    for (auto const& entry : mLoaderFunctions)
        loaders.push_back(entry.second);
    for (SharedPtr<Callback> const& loader : loaders) {
        // A null entry can be in the map, since addScreenLoader does not check for one.
        if (loader.isNull())
            continue;
        ScreenLoaderCallbackParameters record = {name, nullptr};
        loader->invoke(&record);
        // The first loader to fill in a screen wins and the rest are not asked. A loader that does
        // not know the name leaves the field null.
        if (record.screen != nullptr)
            return record.screen;
    }
    return nullptr;
}

void ScreenManager::_pushStep(GameScreen* screen)
{
    // The new screen enters before it is on the stack: during enter, peekTop still gives the
    // screen it will cover, which is told only afterwards.
    screen->enter();
    if (!mScreenStack.empty())
        mScreenStack.back()->beingStacked();
    mScreenStack.push_back(screen);
}

void ScreenManager::_popStep()
{
    if (mScreenStack.empty())
        return;
    GameScreen* top = mScreenStack.back();
    top->exit();
    _removeAndDelete(top);
    // Comes after the delete, when the screen no longer holds on to its textures and sounds, and
    // before the uncovered screen is told that it is on top.
    _releaseUnusedResources();
    if (!mScreenStack.empty())
        mScreenStack.back()->regainedTop();
}

// The screen beneath hears beingStacked again from _pushStep, with no regainedTop before it:
// swapping B for C over A runs B's exit, C's enter and then A's beingStacked.
void ScreenManager::_swapStep(GameScreen* screen)
{
    if (!mScreenStack.empty()) {
        GameScreen* top = mScreenStack.back();
        top->exit();
        _removeAndDelete(top);
        _releaseUnusedResources();
    }
    _pushStep(screen);
}

void ScreenManager::_removeAndDelete(GameScreen* screen)
{
    // Off the stack before it is deleted, so that nothing its destructor
    // reaches can find it there.
    auto it = std::find(mScreenStack.begin(), mScreenStack.end(), screen);
    // A screen that is not on the stack is simply deleted.
    if (it != mScreenStack.end())
        mScreenStack.erase(it);
    delete screen;
}

void ScreenManager::_releaseUnusedResources()
{
    TextureManager::getInstancePtr()->memoryWarning(false);
    SoundManager::getInstancePtr()->optimize(false);
}

void ScreenManager::_updateTransitions(float elapsedSeconds)
{
    // Transitions committed while these run (by a screen hearing a phase)
    // wait for the next update and outlive the ones ending here.
    size_t const running = mTransitions.size();
    unsigned int const phase = mTransitions[0]->update(elapsedSeconds);
    // The phases of the others are ignored, so they neither release the queue nor end the group.
    // The second bound covers a list that got shorter meanwhile.
    for (size_t i = 1; i < running && i < mTransitions.size(); ++i)
        mTransitions[i]->update(elapsedSeconds);

    // Screens hear a phase once, when it changes, from the top down.
    if (phase != mCurrentTransitionPhase) {
        for (size_t i = mScreenStack.size(); i-- > 0;) {
            if (i < mScreenStack.size())
                mScreenStack[i]->notifyTransitionPhaseChange(phase);
        }
    }

    if (phase == TRANSITION_COVERED)
        mFlushMethod = SCREEN_CHANGES_AT_NEXT_UPDATE;

    if (phase == TRANSITION_DONE) {
        // Ends the whole group, even those whose own phase is not done. With two running and a
        // third committed meanwhile, entries 1 and 0 go and the new one stays, becoming the
        // leader.
        for (size_t i = std::min(running, mTransitions.size()); i-- > 0;) {
            Transition* transition = mTransitions[i];
            // Out of the list before it is deleted, so it is never seen dangling.
            mTransitions.erase(mTransitions.begin() + long(i));
            delete transition;
        }
    }

    // Stored last, so while the screens are being notified mCurrentTransitionPhase still holds the
    // phase that was left.
    mCurrentTransitionPhase = phase;
}

void ScreenManager::_invokeHook(SharedPtr<Callback> hook, void* parameters)
{
    // Held by value: a hook that replaces itself stays alive until it returns.
    if (!hook.isNull())
        hook->invoke(parameters);
}

bool ScreenManager::_offerToFirstResponder(TouchType touchType, Vector2 position, Vector2 previousPosition, int finger)
{
    if (mTouchFirstResponderCallback.isNull())
        return false;
    // The consumed flag starts as false, so input goes on to the screens unless the callback sets
    // it.
    FirstResponderCallbackParameters record = {touchType, position, previousPosition, finger, false};
    _invokeHook(mTouchFirstResponderCallback, &record);
    return record.consumed;
}

} // namespace Tavrin
