// The start-up screen, shown until the main menu exists: a dark picture with
// a bright square where the pointer last touched, so input can be seen to
// reach the screens.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/screens/GameScreen.h"

namespace Varno {

class BootScreen : public Tavrin::GameScreen {
public:
    // Outside the game's own screen types (500 to 536).
    static constexpr unsigned int SCREEN_TYPE = 499;
    // Pixels a side.
    static float const SQUARE_SIZE;
    static Tavrin::Color const BACKGROUND_COLOUR;
    static Tavrin::Color const SQUARE_COLOUR;

    // A screen loader: makes this screen for SCREEN_TYPE, leaves other types alone.
    static void screenFromName(void* parameters);

    BootScreen();

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void touchDown(int finger, Tavrin::Vector2 position) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void touchUp(int finger, Tavrin::Vector2 position) override;
    void backKeyPressed() override;

    // Screen pixels, origin top left; meaningful once mTouched is set.
    Tavrin::Vector2 mTouchPoint;
    bool mTouched;
};

} // namespace Varno
