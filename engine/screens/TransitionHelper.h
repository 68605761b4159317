// What the full-screen transitions and the comic strip share: the option reads
// that fall back to the reader's own default when a value is missing or unreadable, the
// guard on times, the cosine ease and the screen-space overlay projection.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

#include <string>

namespace Tavrin {

class TransitionHelper {
public:
    // Each returns false, leaving value untouched, when the key is absent or
    // holds something that does not read as that kind; a present but
    // unreadable value also raises a diagnostic.
    static bool readInt(PropertyList const& options, std::string const& key, int& value);
    // Infinities and NaN count as unreadable.
    static bool readFloat(PropertyList const& options, std::string const& key, float& value);
    static bool readVector2(PropertyList const& options, std::string const& key, Vector2& value);
    // Four numbers: x, y, width, height.
    static bool readRect(PropertyList const& options, std::string const& key, Rect& value);
    static bool readColor(PropertyList const& options, std::string const& key, Color& value);
    // In and out keys: true exactly when the value is 1.
    static bool readFlag(PropertyList const& options, std::string const& key, bool& value);

    // A negative or non-finite time would stop a transition from ever ending; it counts as 0.
    static float sanitiseSeconds(float seconds, char const* what);

    // from + int((to - from) * t) per channel, truncated toward zero and clamped to 0..255.
    static Color blend(Color const& from, Color const& to, float t);

    // 0.5 - 0.5 cos(t pi), t clamped to [0, 1].
    static float ease(float t);
    // part / whole clamped to [0, 1]; a whole of 0 or less counts as complete.
    static float progress(float part, float whole);

    // Where a transition that covers over the first half of its duration and
    // reveals over the second half (after an optional pause) stands after a
    // step. One frame is drawn fully covered before the covered phase is
    // reported, and the picture stays covered through the pause.
    struct HalvesStep {
        unsigned int phase; // a TransitionPhase
        float progress;     // through the covering or the revealing, 0 to 1
        bool fullyCovered;  // the frame that shows the whole cover
    };
    static HalvesStep stepHalves(float elapsed, float duration, float pause, bool& covered, bool& revealing);

    // Identity, then pixels with the origin at the top left and y down.
    static void setOverlayProjection();
};

} // namespace Tavrin
