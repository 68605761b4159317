// How an animation's clock runs at its end: stop, wrap or turn back.
#pragma once

namespace Tavrin {

// Held as an int: callers pass modes through as numbers, and an unknown one must stay a valid value.
enum AnimationPlaybackMode : int {
    APM_ONCE = 0,
    APM_LOOP = 1,
    APM_PINGPONG = 2,
};

} // namespace Tavrin
