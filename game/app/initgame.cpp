// Start-up as far as the game has one: the screen metrics and the start-up
// screen, which stands until the main menu exists.
#include "game/app/initgame.h"

#include "engine/core/Callback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/BootScreen.h"
#include "game/app/OpenGLES.h"

using Tavrin::ScreenCoord;
using Tavrin::Vector2;

void initGame()
{
    ScreenCoord::sScreenSize = Vector2(static_cast<float>(_gDispWidth), static_cast<float>(_gDispHeight));
    ScreenCoord::sDesignRes = Vector2(1280.0f, 720.0f);
    ScreenCoord::sResConvert = Vector2(ScreenCoord::sScreenSize.x / ScreenCoord::sDesignRes.x,
                                       ScreenCoord::sScreenSize.y / ScreenCoord::sDesignRes.y);
    Tavrin::ScreenManager::addScreenLoader(
        50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&Varno::BootScreen::screenFromName)));
    Tavrin::ScreenManager::pushScreen(Varno::BootScreen::SCREEN_TYPE);
}
