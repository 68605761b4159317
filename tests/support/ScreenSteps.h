// Driving the screen manager the way the screen tests do: running it for a
// while in fixed steps, and tapping a widget of a screen.
#pragma once

namespace Tavrin {
class GameScreen;
}

namespace TestSupport {

// Updates the screen manager in steps of 0.05 s until `seconds` have passed.
void runScreens(float seconds);

// Touches the visible widget `id` of the screen at its position and lets go,
// a short update after each; fails the test where the widget is missing or hidden.
void tapWidget(Tavrin::GameScreen* screen, int id);

} // namespace TestSupport
