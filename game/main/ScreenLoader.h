// Builds every game screen from its screen type for the screen manager, which
// asks its registered loaders when it applies a queued push or swap.
#pragma once

namespace Tavrin {
class GameScreen;
}

namespace Varno {

class ScreenLoader {
public:
    // parameters is the screen manager's loader record; the result is cleared
    // first and set to a new screen for a type of the table, which the screen
    // manager then owns.
    void screenFromName(void* parameters);
    // A new screen for a type of the table, null for any other.
    static Tavrin::GameScreen* createScreen(unsigned int type);
};

} // namespace Varno
