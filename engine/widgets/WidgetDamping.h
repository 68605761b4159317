// The coasting factor of the dial widgets, held to values that settle.
#pragma once

namespace Tavrin {

class WidgetDamping {
public:
    static constexpr float DEFAULT = 0.95f;

    // The damping to apply this update. At 1 or more a coasting dial would
    // never slow down, below 0 it would shake, and no number spreads to the
    // speed; such a value is replaced by the default, with one logged line.
    static float settling(float& damping, char const* who);
};

} // namespace Tavrin
