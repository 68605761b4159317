// Default behaviour of the optional screen operations: do nothing, and take
// all input so that the screens below see none.
#include "engine/screens/GameScreen.h"

namespace Tavrin {

// By default a screen lets those below it update and does not hold transitions. Subclasses change
// these protected fields directly, as there are no setters.
GameScreen::GameScreen(unsigned int name)
    : mName(name)
    , mExiting(false)
    , mUpdateScreensBelow(true)
    , mWidgetManager(nullptr)
    , mHoldTransition(false)
    , mReadyForTransition(false)
{
}

// Leaves mWidgetManager alone, so its lifetime is up to the subclass that set it.
GameScreen::~GameScreen() {}

unsigned int GameScreen::getName() const
{
    return mName;
}

bool GameScreen::isExiting() const
{
    return mExiting;
}

bool GameScreen::getUpdateScreensBelow() const
{
    return mUpdateScreensBelow;
}

WidgetManager* GameScreen::getWidgetManager() const
{
    return mWidgetManager;
}

bool GameScreen::getHoldTransition() const
{
    return mHoldTransition;
}

bool GameScreen::isReadyForTransition() const
{
    return mReadyForTransition;
}

void GameScreen::recreateGraphicsContext() {}

void GameScreen::beingStacked() {}

void GameScreen::regainedTop() {}

void GameScreen::loadPropertyList(PropertyList const&) {}

void GameScreen::touchDown(int, Vector2) {}

void GameScreen::touchMoved(int, Vector2, Vector2) {}

void GameScreen::touchUp(int, Vector2) {}

void GameScreen::touchLost(int) {}

void GameScreen::scrollWheelUp() {}

void GameScreen::scrollWheelDown() {}

// Passes on to backKeyPressed, so a subclass that overrides only that one handles both calls.
void GameScreen::backButtonOnRemotePressed()
{
    backKeyPressed();
}

void GameScreen::backKeyPressed() {}

void GameScreen::accelerometerChanged(float, float, float) {}

// Asked after this screen has been given the input, so returning false shares the input with the
// screens below rather than declining it.
bool GameScreen::consumesInput()
{
    return true;
}

void GameScreen::notifyTransitionPhaseChange(unsigned int) {}

} // namespace Tavrin
