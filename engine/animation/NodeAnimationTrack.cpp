// Node tracks: curve requests through the curve manager and the weighted
// writes into a node's local transform.
#include "engine/animation/NodeAnimationTrack.h"

#include "engine/animation/Animation.h"
#include "engine/core/CurveManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Node.h"

#include <algorithm>

namespace Tavrin {

NodeAnimationTrack::NodeAnimationTrack() : NodeAnimationTrack(nullptr) {}

// With no channel bit set, apply writes nothing; loadCurve and setCurve switch channels on. A
// track without a node can still load curves and report their length.
NodeAnimationTrack::NodeAnimationTrack(Node* node) : mChannels(0), mLength(0.0f), mAnimation(nullptr), mNode(node) {}

// The callback is bound to this very object, so a copy of the track made while a request is
// pending does not get its mLength raised by the answer.
SharedPtr<Callback> NodeAnimationTrack::_loadedCallback()
{
    return static_pointer_cast<Callback>(SharedPtr<MemberCallback<NodeAnimationTrack>>(
        new MemberCallback<NodeAnimationTrack>(this, &NodeAnimationTrack::_curveFinishedLoading)));
}

void NodeAnimationTrack::_requestCurve(CurveSlot slot, std::string const& name, SharedPtr<Callback> const& callback)
{
    CurveManager::getInstancePtr()->getCurve(&mCurves[slot], name, callback);
}

void NodeAnimationTrack::loadCurve(NodeTrackLocalPos, std::string const& xName, std::string const& yName)
{
    mChannels |= CHANNEL_POSITION;
    // Both requests share one callback, so _curveFinishedLoading works from the curve in its
    // record and need not know which slot was filled.
    SharedPtr<Callback> const callback = _loadedCallback();
    _requestCurve(SLOT_POSITION_X, xName, callback);
    _requestCurve(SLOT_POSITION_Y, yName, callback);
}

void NodeAnimationTrack::loadCurve(NodeTrackLocalScale, std::string const& xName, std::string const& yName)
{
    mChannels |= CHANNEL_SCALE;
    SharedPtr<Callback> const callback = _loadedCallback();
    _requestCurve(SLOT_SCALE_X, xName, callback);
    _requestCurve(SLOT_SCALE_Y, yName, callback);
}

void NodeAnimationTrack::loadCurve(NodeTrackLocalAngle, std::string const& name)
{
    mChannels |= CHANNEL_ANGLE;
    _requestCurve(SLOT_ANGLE, name, _loadedCallback());
}

void NodeAnimationTrack::setCurve(NodeTrackLocalPos, SharedPtr<Curve> x, SharedPtr<Curve> y)
{
    mChannels |= CHANNEL_POSITION;
    mCurves[SLOT_POSITION_X] = x;
    mCurves[SLOT_POSITION_Y] = y;
    // The length only grows: with mLength 1.5 and last keys at 2.0 and 1.0 it becomes 2.0, and a
    // shorter curve set later leaves it there.
    mLength = std::max(mLength, std::max(Animation::lastKeyPosition(x), Animation::lastKeyPosition(y)));
}

void NodeAnimationTrack::_curveFinishedLoading(void* parameters)
{
    auto* record = static_cast<CurveManager::CurveLoadedCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    mLength = std::max(mLength, Animation::lastKeyPosition(record->curve));
    // The animation's length is only ever raised here, since other tracks may need more: an
    // animation of 3.0 s stays at 3.0 when this track reaches 2.0.
    if (mAnimation != nullptr && mLength > mAnimation->mLength)
        mAnimation->mLength = mLength;
}

float NodeAnimationTrack::_value(CurveSlot slot, float time) const
{
    // An empty slot (a channel set without its curve) reads as the placeholder would.
    return mCurves[slot].isNull() ? 0.0f : mCurves[slot]->evaluate(time);
}

float NodeAnimationTrack::normalizeAngle_PI(float angle)
{
    float const pi = 3.1415927f;
    float const twoPi = 6.2831855f;
    // Brings the angle into (-pi, pi] by whole turns: 7.0 becomes about 0.717 and -4.0 about
    // 2.283. The uneven comparisons give half a turn a single form, as -pi turns into +pi.
    while (angle > pi)
        angle -= twoPi;
    while (angle <= -pi)
        angle += twoPi;
    return angle;
}

void NodeAnimationTrack::apply(AnimationBlendMode mode, float time, float weight, float weightScale, bool mirror)
{
    if (mNode == nullptr || (mode != ABM_REPLACE && mode != ABM_ADD))
        return;
    // The weight scales the curve value itself, also in replace mode, which does not blend with
    // the node's old value: a position of 8 at 0.5 * 0.5 is written as 2.
    float const w = weight * weightScale;
    float const sign = mirror ? -1.0f : 1.0f;
    bool const replace = mode == ABM_REPLACE;
    if (mChannels & CHANNEL_POSITION) {
        float const x = _value(SLOT_POSITION_X, time) * w;
        Vector2 const position(x, _value(SLOT_POSITION_Y, time) * w);
        if (replace)
            mNode->setLocalPosition(position);
        else
            mNode->applyPositionOffset(position);
    }
    if (mChannels & CHANNEL_SCALE) {
        float const x = _value(SLOT_SCALE_X, time) * w;
        Vector2 const scale(x, _value(SLOT_SCALE_Y, time) * w);
        if (replace)
            mNode->setLocalScale(scale);
        else
            mNode->applyScaleOffset(scale);
    }
    if (mChannels & CHANNEL_ANGLE) {
        // Normalizing must come before weighting so that a partial weight turns the short way:
        // 6.109 rad (350 degrees) becomes about -0.174 and at half weight -0.087, where the raw
        // value would give 3.05.
        float const angle = sign * normalizeAngle_PI(_value(SLOT_ANGLE, time)) * w;
        if (replace)
            mNode->setLocalAngle(angle);
        else
            mNode->applyAngleOffset(angle);
    }
}

} // namespace Tavrin
