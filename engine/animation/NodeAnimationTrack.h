// Drives one scene-graph node's local position, scale and angle from curves
// evaluated at its animation's time: the bones and sprites of a skeleton, or
// the nodes a puppet show moves.
#pragma once

#include "engine/animation/AnimationBlendMode.h"
#include "engine/core/Callback.h"
#include "engine/core/Curve.h"
#include "engine/core/SharedPtr.h"

#include <cstdint>
#include <string>

namespace Tavrin {

class Animation;
class Node;

// Empty tags that pick the channel in loadCurve and setCurve.
struct NodeTrackLocalPos {};
struct NodeTrackLocalScale {};
struct NodeTrackLocalAngle {};

class NodeAnimationTrack {
public:
    enum ChannelBit : uint32_t {
        CHANNEL_POSITION = 1,
        CHANNEL_SCALE = 2,
        CHANNEL_ANGLE = 4,
    };

    enum CurveSlot {
        SLOT_POSITION_X = 0,
        SLOT_POSITION_Y = 1,
        SLOT_SCALE_X = 2,
        SLOT_SCALE_Y = 3,
        SLOT_ANGLE = 4,
        SLOT_COUNT = 5,
    };

    NodeAnimationTrack();
    explicit NodeAnimationTrack(Node* node);
    // Copies share the curves.
    NodeAnimationTrack(NodeAnimationTrack const& other) = default;
    NodeAnimationTrack& operator=(NodeAnimationTrack const& other) = default;

    // Each sets the channel's bit and asks the curve manager for the curves by
    // name; a curve not held yet evaluates to 0 until it arrives.
    void loadCurve(NodeTrackLocalPos, std::string const& xName, std::string const& yName);
    void loadCurve(NodeTrackLocalScale, std::string const& xName, std::string const& yName);
    void loadCurve(NodeTrackLocalAngle, std::string const& name);

    // Both curves must be non-empty. The owning animation is not told; adding
    // the track to it afterwards takes the length into account.
    void setCurve(NodeTrackLocalPos, SharedPtr<Curve> x, SharedPtr<Curve> y);

    void setAnimation(Animation* animation) { mAnimation = animation; }

    // Writes (replace) or adds (add) the weighted curve values into the node;
    // mirror turns only the angle round.
    void apply(AnimationBlendMode mode, float time, float weight, float weightScale, bool mirror);

    // The curve manager's answer for one curve of the track.
    void _curveFinishedLoading(void* parameters);

    uint32_t mChannels;
    float mLength; // seconds: the largest last-key position of the track's curves
    SharedPtr<Curve> mCurves[SLOT_COUNT];
    Animation* mAnimation; // not owned
    Node* mNode;           // not owned

private:
    void _requestCurve(CurveSlot slot, std::string const& name, SharedPtr<Callback> const& callback);
    SharedPtr<Callback> _loadedCallback();
    float _value(CurveSlot slot, float time) const;
    static float normalizeAngle_PI(float angle);
};

} // namespace Tavrin
