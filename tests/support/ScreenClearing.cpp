/*
 * Empties the screen manager's static state: transitions are deleted and forgotten first, then
 * every screen is popped and the change committed, with the prep list cleared before and after.
 */
#include "support/ScreenClearing.h"

#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"

namespace TestSupport {

void clearScreens()
{
    using Tavrin::ScreenManager;
    for (Tavrin::Transition* transition : ScreenManager::mTransitions)
        delete transition;
    ScreenManager::mTransitions.clear();
    ScreenManager::mCurrentTransitionPhase = 5;
    ScreenManager::mPrepList.clear();
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ScreenManager::mPrepList.clear();
}

} // namespace TestSupport
