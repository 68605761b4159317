// How an animation's clock runs at its end: stop, wrap or turn back.
#pragma once

namespace Tavrin {

enum AnimationPlaybackMode {
    APM_ONCE = 0,
    APM_LOOP = 1,
    APM_PINGPONG = 2,
};

} // namespace Tavrin
