// The game's transition factory, asked after the engine's own: it makes the
// orb gadget transition for number 6 and nothing else.
#pragma once

namespace Varno {

class CustomTransitionLoader {
public:
    static constexpr unsigned int GADGET_TRANSITION = 6;

    // Appends the factory behind the engine's; the instance lives for the process.
    static void init();
    // parameters is the transition loader's record; its result is cleared first.
    void transitionFromName(void* parameters);
};

} // namespace Varno
