// Drives one float or int variable from a curve evaluated at its animation's
// time; the puppet shows animate their camera values with it.
#pragma once

#include "engine/animation/AnimationBlendMode.h"
#include "engine/core/Curve.h"
#include "engine/core/SharedPtr.h"

#include <string>

namespace Tavrin {

class Animation;

class NumericAnimationTrack {
public:
    enum ValueKind {
        VALUE_FLOAT = 0,
        VALUE_INT = 1,
    };

    // Load the curve and set a float target afterwards.
    NumericAnimationTrack();
    NumericAnimationTrack(SharedPtr<Curve> curve, float* target);
    NumericAnimationTrack(SharedPtr<Curve> curve, int* target);
    // A copy shares the curve and the target but belongs to no animation yet.
    NumericAnimationTrack(NumericAnimationTrack const& other);
    NumericAnimationTrack& operator=(NumericAnimationTrack const& other);

    void loadCurve(std::string const& name);
    void setTarget(float* target);
    void setAnimation(Animation* animation) { mAnimation = animation; }

    // Mirror turns the value's sign; an int target takes the value truncated toward zero.
    void apply(AnimationBlendMode mode, float time, float weight, float weightScale, bool mirror);

    void _curveFinishedLoading(void* parameters);

    SharedPtr<Curve> mCurve;
    int mValueKind;
    void* mTarget; // a float* or an int*, by the value kind; not owned
    Animation* mAnimation;
};

} // namespace Tavrin
