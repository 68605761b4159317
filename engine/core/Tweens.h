// The easing functions that tweened curves ease their segments with, with the
// type numbers curve collections store and the names curve files use.
#pragma once

#include <string>

namespace Tavrin {

class Tweens {
public:
    // (t, b, c, d): time since the start, start value, total change, duration.
    typedef float (*EasingFunction)(float, float, float, float);

    // The numbers are stored in curve collection files.
    enum Type : int {
        LINEAR_TWEEN = 0,
        QUADRATIC_EASE_IN = 1,
        QUADRATIC_EASE_OUT = 2,
        QUADRATIC_EASE_IN_OUT = 3,
        QUADRATIC_EASE_OUT_IN = 4,
        CUBIC_EASE_IN = 5,
        CUBIC_EASE_OUT = 6,
        CUBIC_EASE_IN_OUT = 7,
        CUBIC_EASE_OUT_IN = 8,
        QUARTIC_EASE_IN = 9,
        QUARTIC_EASE_OUT = 10,
        QUARTIC_EASE_IN_OUT = 11,
        QUARTIC_EASE_OUT_IN = 12,
        QUINTIC_EASE_IN = 13,
        QUINTIC_EASE_OUT = 14,
        QUINTIC_EASE_IN_OUT = 15,
        QUINTIC_EASE_OUT_IN = 16
    };

    // A zero duration gives the end value b + c: the tween is already over.
    static float linearTween(float t, float b, float c, float d);
    static float quadraticEaseIn(float t, float b, float c, float d);
    static float quadraticEaseOut(float t, float b, float c, float d);
    static float quadraticEaseInOut(float t, float b, float c, float d);
    static float quadraticEaseOutIn(float t, float b, float c, float d);
    static float cubicEaseIn(float t, float b, float c, float d);
    static float cubicEaseOut(float t, float b, float c, float d);
    static float cubicEaseInOut(float t, float b, float c, float d);
    static float cubicEaseOutIn(float t, float b, float c, float d);
    static float quarticEaseIn(float t, float b, float c, float d);
    static float quarticEaseOut(float t, float b, float c, float d);
    static float quarticEaseInOut(float t, float b, float c, float d);
    static float quarticEaseOutIn(float t, float b, float c, float d);
    static float quinticEaseIn(float t, float b, float c, float d);
    static float quinticEaseOut(float t, float b, float c, float d);
    static float quinticEaseInOut(float t, float b, float c, float d);
    static float quinticEaseOutIn(float t, float b, float c, float d);

    // Unknown numbers give linearTween.
    static EasingFunction getEasingFunctionForTweenType(Type type);
    // A function that is none of the seventeen gives 0.
    static int getTweenTypeForEasingFunction(EasingFunction function);
    // A family name ("cubic", "dual cubic", ...) eased in for a negative
    // direction, out for a positive one; 0 or an unknown name is linear.
    static EasingFunction getEasingFunctionForString(std::string const& name, int direction);
};

} // namespace Tavrin
