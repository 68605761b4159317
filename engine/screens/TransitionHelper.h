// What the full-screen transitions share: the option reads that fall back to
// the transition's own default when a value is missing or unreadable, the
// guard on times, the cosine ease and the screen-space overlay projection.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"

#include <string>

namespace Tavrin {

class TransitionHelper {
public:
    // Each returns false, leaving value untouched, when the key is absent or
    // holds something that does not read as that kind; a present but
    // unreadable value also raises a diagnostic.
    static bool readInt(PropertyList const& options, std::string const& key, int& value);
    static bool readVector2(PropertyList const& options, std::string const& key, Vector2& value);
    static bool readColor(PropertyList const& options, std::string const& key, Color& value);
    // In and out keys: true exactly when the value is 1.
    static bool readFlag(PropertyList const& options, std::string const& key, bool& value);

    // A negative or non-finite time would stop a transition from ever ending; it counts as 0.
    static float sanitiseSeconds(float seconds, char const* what);

    // 0.5 - 0.5 cos(t pi), t clamped to [0, 1].
    static float ease(float t);
    // part / whole clamped to [0, 1]; a whole of 0 or less counts as complete.
    static float progress(float part, float whole);

    // Identity, then pixels with the origin at the top left and y down.
    static void setOverlayProjection();
};

} // namespace Tavrin
