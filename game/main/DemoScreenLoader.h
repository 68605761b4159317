// Builds the screens of a demonstration configuration from their screen types,
// with a reduced table and the screen loader's contract; nothing in the game
// registers it.
#pragma once

namespace Varno {

class DemoScreenLoader {
public:
    // parameters is the screen manager's loader record; the result is cleared
    // first and set to a new screen for a type of the table, which the screen
    // manager then owns.
    void screenFromName(void* parameters);
};

} // namespace Varno
