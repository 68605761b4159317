// What the screen navigation asks of the menu background: a slide of its own,
// in a normalised direction over a duration. The menu background implements
// it; the navigation finds it on the stack by its screen type.
#pragma once

#include "engine/core/Vector2.h"

namespace Varno {

class AnimatedBackground {
public:
    // The flag is set when the screen starts the slide itself from its parameters.
    virtual void animate(Tavrin::Vector2 const& direction, float duration, bool flag) = 0;

protected:
    // Never deleted through this interface.
    ~AnimatedBackground() = default;
};

} // namespace Varno
