// How a continuous track puts its weighted value into its target.
#pragma once

namespace Tavrin {

// Held as an int, so any other value is still a valid one: it makes the
// continuous tracks write nothing.
enum AnimationBlendMode : int {
    ABM_REPLACE = 0,
    ABM_ADD = 1,
};

} // namespace Tavrin
