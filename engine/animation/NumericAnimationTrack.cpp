// Numeric tracks: one curve written or added into a float or int variable.
#include "engine/animation/NumericAnimationTrack.h"

#include "engine/animation/Animation.h"
#include "engine/core/CurveManager.h"
#include "engine/core/MemberCallback.h"

namespace Tavrin {

// Until a target is set and a curve has arrived, apply returns without touching anything.
NumericAnimationTrack::NumericAnimationTrack() : mValueKind(VALUE_FLOAT), mTarget(nullptr), mAnimation(nullptr) {}

NumericAnimationTrack::NumericAnimationTrack(SharedPtr<Curve> curve, float* target)
    : mCurve(curve), mValueKind(VALUE_FLOAT), mTarget(target), mAnimation(nullptr)
{
}

NumericAnimationTrack::NumericAnimationTrack(SharedPtr<Curve> curve, int* target)
    : mCurve(curve), mValueKind(VALUE_INT), mTarget(target), mAnimation(nullptr)
{
}

NumericAnimationTrack::NumericAnimationTrack(NumericAnimationTrack const& other)
    : mCurve(other.mCurve), mValueKind(other.mValueKind), mTarget(other.mTarget), mAnimation(nullptr)
{
}

NumericAnimationTrack& NumericAnimationTrack::operator=(NumericAnimationTrack const& other)
{
    mCurve = other.mCurve;
    mValueKind = other.mValueKind;
    mTarget = other.mTarget;
    // The track no longer reports to its former animation; setAnimation has to be called again
    // before a loaded curve can lengthen one.
    mAnimation = nullptr;
    return *this;
}

void NumericAnimationTrack::loadCurve(std::string const& name)
{
    SharedPtr<Callback> const callback = static_pointer_cast<Callback>(SharedPtr<MemberCallback<NumericAnimationTrack>>(
        new MemberCallback<NumericAnimationTrack>(this, &NumericAnimationTrack::_curveFinishedLoading)));
    CurveManager::getInstancePtr()->getCurve(&mCurve, name, callback);
}

void NumericAnimationTrack::setTarget(float* target)
{
    // apply casts mTarget by mValueKind, so the two must change together; a track built for an int
    // becomes a float track here.
    mValueKind = VALUE_FLOAT;
    mTarget = target;
}

void NumericAnimationTrack::_curveFinishedLoading(void*)
{
    // Unlike a node track, this one keeps no length of its own, so a curve that arrives before
    // setAnimation lengthens nothing here.
    if (mAnimation == nullptr)
        return;
    // The length is read from mCurve, the slot handed to getCurve, and the callback's parameters
    // are ignored.
    float const last = Animation::lastKeyPosition(mCurve);
    if (last > mAnimation->mLength)
        mAnimation->mLength = last;
}

void NumericAnimationTrack::apply(AnimationBlendMode mode, float time, float weight, float weightScale, bool mirror)
{
    if (mTarget == nullptr || mCurve.isNull() || (mode != ABM_REPLACE && mode != ABM_ADD))
        return;
    float const value = mCurve->evaluate(time) * (weight * weightScale);
    float const sign = mirror ? -1.0f : 1.0f;
    if (mValueKind == VALUE_FLOAT) {
        float& target = *static_cast<float*>(mTarget);
        target = mode == ABM_REPLACE ? sign * value : target + sign * value;
    } else if (mValueKind == VALUE_INT) {
        int& target = *static_cast<int*>(mTarget);
        // Weighting comes before truncation: a curve value of 3 at weight 0.25 is 0.75 and counts
        // as 0, while 2.9 at full weight gives 2, or -2 when mirrored. In add mode the lost
        // fraction is not carried to the next call.
        int const whole = int(sign) * int(value);
        target = mode == ABM_REPLACE ? whole : target + whole;
    }
}

} // namespace Tavrin
