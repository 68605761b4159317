// Penner's polynomial easing equations and their numbering.
#include "engine/core/Tweens.h"

namespace Tavrin {

namespace {

// Fraction of the tween done; a zero duration counts as done, so every
// formula lands on its end value instead of dividing by zero.
float progress(float t, float d)
{
    // The time is not clamped: t = 3 with d = 2 gives 1.5, and the formulas extrapolate from
    // there.
    return d == 0.0f ? 1.0f : t / d;
}

// Progress counted in halves (0 to 2) for the two-half forms.
float halvesProgress(float t, float d)
{
    // With d = 4, t = 1 gives 0.5 and t = 3 gives 1.5. The value 1 is the middle of the tween,
    // where the two-half forms change formula.
    return d == 0.0f ? 2.0f : t / (d / 2.0f);
}

// The index is the Type number, so the order must match the enum in Tweens.h. Those numbers are
// stored in files, so moving an entry would change the easing of saved curves; new functions
// belong at the end.
Tweens::EasingFunction const FUNCTIONS_BY_TYPE[] = {
    &Tweens::linearTween,
    &Tweens::quadraticEaseIn,
    &Tweens::quadraticEaseOut,
    &Tweens::quadraticEaseInOut,
    &Tweens::quadraticEaseOutIn,
    &Tweens::cubicEaseIn,
    &Tweens::cubicEaseOut,
    &Tweens::cubicEaseInOut,
    &Tweens::cubicEaseOutIn,
    &Tweens::quarticEaseIn,
    &Tweens::quarticEaseOut,
    &Tweens::quarticEaseInOut,
    &Tweens::quarticEaseOutIn,
    &Tweens::quinticEaseIn,
    &Tweens::quinticEaseOut,
    &Tweens::quinticEaseInOut,
    &Tweens::quinticEaseOutIn,
};

// Taken from the table itself, so the bounds check and the reverse search below follow when an
// entry is added.
int const NUM_TWEEN_TYPES = int(sizeof(FUNCTIONS_BY_TYPE) / sizeof(FUNCTIONS_BY_TYPE[0]));

// One name covers two easings; the sign of the direction picks between them in
// getEasingFunctionForString().
struct NamedFamily {
    char const* name;
    Tweens::EasingFunction negative;
    Tweens::EasingFunction positive;
};

// For the "dual" names, negative means in-out and positive means out-in.
NamedFamily const FAMILIES[] = {
    { "quadratic", &Tweens::quadraticEaseIn, &Tweens::quadraticEaseOut },
    { "cubic", &Tweens::cubicEaseIn, &Tweens::cubicEaseOut },
    { "quartic", &Tweens::quarticEaseIn, &Tweens::quarticEaseOut },
    { "quintic", &Tweens::quinticEaseIn, &Tweens::quinticEaseOut },
    { "dual quadratic", &Tweens::quadraticEaseInOut, &Tweens::quadraticEaseOutIn },
    { "dual cubic", &Tweens::cubicEaseInOut, &Tweens::cubicEaseOutIn },
    { "dual quartic", &Tweens::quarticEaseInOut, &Tweens::quarticEaseOutIn },
    { "dual quintic", &Tweens::quinticEaseInOut, &Tweens::quinticEaseOutIn },
};

} // namespace

float Tweens::linearTween(float t, float b, float c, float d)
{
    // Tested here because this formula divides by d itself instead of going through progress().
    if (d == 0.0f)
        return b + c;
    return c * t / d + b;
}

// Starts flat and speeds up: a quarter of the way through, u = 0.25 and only 0.0625 of the change
// is done.
float Tweens::quadraticEaseIn(float t, float b, float c, float d)
{
    float u = progress(t, d);
    return c * u * u + b;
}

// Mirror of the ease-in: at u = 0.25 the factor is -0.25 * -1.75 = 0.4375, and at u = 1 it is
// exactly 1.
float Tweens::quadraticEaseOut(float t, float b, float c, float d)
{
    float u = progress(t, d);
    return -c * u * (u - 2.0f) + b;
}

float Tweens::quadraticEaseInOut(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    if (s < 1.0f)
        return h * s * s + b;
    // Meets the first half at s = 1, where both give b + h; at s = 2 the bracket is 1 * -1 - 1 =
    // -2, which gives b + c.
    return -h * ((s - 1.0f) * (s - 3.0f) - 1.0f) + b;
}

float Tweens::quadraticEaseOutIn(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    if (s < 1.0f)
        return -h * s * (s - 2.0f) + b;
    // Restarts the count at the midpoint, so r runs from 0 to 1 and the result from b + h to b +
    // c.
    float r = s - 1.0f;
    return h * (r * r + 1.0f) + b;
}

float Tweens::cubicEaseIn(float t, float b, float c, float d)
{
    float u = progress(t, d);
    return c * u * u * u + b;
}

float Tweens::cubicEaseOut(float t, float b, float c, float d)
{
    // Shifted to run from -1 to 0, so the cube plus 1 runs from 0 to 1; halfway, r = -0.5 gives
    // 0.875 of the change.
    float r = progress(t, d) - 1.0f;
    return c * (r * r * r + 1.0f) + b;
}

float Tweens::cubicEaseInOut(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    if (s < 1.0f)
        return h * s * s * s + b;
    // Measured back from the end: r = -1 at the midpoint gives h * 1, joining the first half, and
    // r = 0 gives h * 2 = c.
    float r = s - 2.0f;
    return h * (r * r * r + 2.0f) + b;
}

float Tweens::cubicEaseOutIn(float t, float b, float c, float d)
{
    // The cube's odd symmetry lets one formula serve both halves.
    float r = halvesProgress(t, d) - 1.0f;
    return c / 2.0f * (r * r * r + 1.0f) + b;
}

float Tweens::quarticEaseIn(float t, float b, float c, float d)
{
    float u = progress(t, d);
    return c * u * u * u * u + b;
}

float Tweens::quarticEaseOut(float t, float b, float c, float d)
{
    float r = progress(t, d) - 1.0f;
    // An even power loses the sign of r and falls from 1 to 0, so it is subtracted from 1 here,
    // where the cubic form adds it.
    return -c * (r * r * r * r - 1.0f) + b;
}

float Tweens::quarticEaseInOut(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    if (s < 1.0f)
        return h * s * s * s * s + b;
    float r = s - 2.0f;
    // The even power again needs the negated form: r = -1 gives h and r = 0 gives 2h.
    return -h * (r * r * r * r - 2.0f) + b;
}

float Tweens::quarticEaseOutIn(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    // Unlike the cubic, the fourth power is positive on both sides of the midpoint, so the two
    // halves need opposite signs to keep rising from 0 through h to 2h.
    float r = s - 1.0f;
    if (s < 1.0f)
        return -h * (r * r * r * r - 1.0f) + b;
    return h * (r * r * r * r + 1.0f) + b;
}

float Tweens::quinticEaseIn(float t, float b, float c, float d)
{
    float u = progress(t, d);
    return c * u * u * u * u * u + b;
}

float Tweens::quinticEaseOut(float t, float b, float c, float d)
{
    float r = progress(t, d) - 1.0f;
    return c * (r * r * r * r * r + 1.0f) + b;
}

float Tweens::quinticEaseInOut(float t, float b, float c, float d)
{
    float s = halvesProgress(t, d);
    float h = c / 2.0f;
    if (s < 1.0f)
        return h * s * s * s * s * s + b;
    float r = s - 2.0f;
    return h * (r * r * r * r * r + 2.0f) + b;
}

float Tweens::quinticEaseOutIn(float t, float b, float c, float d)
{
    // The fifth power keeps the sign of r, so one formula covers both halves, as in
    // cubicEaseOutIn().
    float r = halvesProgress(t, d) - 1.0f;
    return c / 2.0f * (r * r * r * r * r + 1.0f) + b;
}

Tweens::EasingFunction Tweens::getEasingFunctionForTweenType(Type type)
{
    // A Type made from a stored number can lie outside the enum, so it is checked as a plain int
    // before it indexes the table.
    int index = int(type);
    if (index < 0 || index >= NUM_TWEEN_TYPES)
        return &Tweens::linearTween;
    return FUNCTIONS_BY_TYPE[index];
}

// Inverse of the lookup above, by comparing function addresses. The fallback 0 is also the number
// of linearTween, so a caller cannot tell an unlisted function from a linear one.
int Tweens::getTweenTypeForEasingFunction(EasingFunction function)
{
    for (int i = 0; i < NUM_TWEEN_TYPES; ++i) {
        if (FUNCTIONS_BY_TYPE[i] == function)
            return i;
    }
    return 0;
}

Tweens::EasingFunction Tweens::getEasingFunctionForString(std::string const& name, int direction)
{
    // Decided before the name is looked at, so even a known family is linear without a direction.
    if (direction == 0)
        return &Tweens::linearTween;
    for (NamedFamily const& family : FAMILIES) {
        // The match is exact, including case and the single space in the "dual" names. Only the
        // sign of the direction counts, so -5 acts like -1.
        if (name == family.name)
            return direction < 0 ? family.negative : family.positive;
    }
    return &Tweens::linearTween;
}

} // namespace Tavrin
