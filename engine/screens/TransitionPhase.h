// Where a transition stands, as its update reports it to the screen manager
// and the manager hands it on to the stacked screens.
#pragma once

namespace Tavrin {

// Plain unsigned numbers travel in the interfaces; these name them.
enum TransitionPhase : unsigned int {
    TRANSITION_COVERING = 1,
    TRANSITION_COVERED = 2,
    TRANSITION_REVEALING = 3,
    TRANSITION_DONE = 4,
    // The screen manager's value before any transition has reported.
    TRANSITION_NONE = 5,
};

} // namespace Tavrin
