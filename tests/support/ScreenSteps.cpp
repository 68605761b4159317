/*
 * Plays the part of the game loop for a test, calling the manager's update by hand between
 * touches.
 */
#include "support/ScreenSteps.h"

#include "engine/core/ScreenCoord.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

namespace TestSupport {

void runScreens(float seconds)
{
    // Whole steps only: 0.12 seconds takes three updates, 0.15 in all, and zero takes none.
    for (float t = 0.0f; t < seconds; t += 0.05f)
        Tavrin::ScreenManager::update(0.05f);
}

void tapWidget(Tavrin::GameScreen* screen, int id)
{
    Tavrin::Widget* button = screen->getWidgetManager()->getWidget(id);
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->isVisible()) << id;
    // Touches are given as fractions of the screen, so 640, 360 on 1280 x 720 becomes 0.5, 0.5.
    Tavrin::Vector2 const at = button->getWorldPosition() / Tavrin::ScreenCoord::sScreenSize;
    Tavrin::ScreenManager::touchDown(0, at);
    Tavrin::ScreenManager::update(0.01f);
    Tavrin::ScreenManager::touchUp(0, at);
    Tavrin::ScreenManager::update(0.01f);
}

} // namespace TestSupport
