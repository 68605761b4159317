// How a continuous track puts its weighted value into its target.
#pragma once

namespace Tavrin {

// Any other value makes the continuous tracks write nothing.
enum AnimationBlendMode {
    ABM_REPLACE = 0,
    ABM_ADD = 1,
};

} // namespace Tavrin
