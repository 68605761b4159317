// One named, timed animation: a clock with a length, a playback mode and a
// loop count, the tracks it drives, timed markers and an optional listener.
// Its manager advances it every frame.
#pragma once

#include "engine/animation/AnimationBlendMode.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/animation/AnimationPlaybackMode.h"
#include "engine/core/Callback.h"
#include "engine/core/Curve.h"
#include "engine/core/SharedPtr.h"

#include <string>
#include <utility>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class AnimationCueAnimationTrack;
class AnimationManager;
class NodeAnimationTrack;
class NumericAnimationTrack;
class SceneGraph;
class Skeleton;
class SkeletonActorCueAnimationTrack;
class SpriteAnimationTrack;

class Animation {
public:
    // (time in seconds, value), in ascending time.
    typedef std::pair<float, int> Marker;

    Animation(std::string const& name, AnimationManager* manager);
    // The copy raises no marker events: its marker lists start empty.
    Animation(Animation const& other);
    Animation& operator=(Animation const& other);
    ~Animation();

    // Each takes ownership of the track and raises the length to cover it.
    void addNumericTrack(NumericAnimationTrack* track);
    void addNodeTrack(NodeAnimationTrack* track);
    void addSpriteTrack(SpriteAnimationTrack* track);
    void addAnimationCueTrack(AnimationCueAnimationTrack* track);
    void addSkeletonActorCueTrack(SkeletonActorCueAnimationTrack* track);
    // Equal times keep the order in which they were added.
    void addMarker(float time, int value);

    // Advances the clock and applies the tracks, also when not playing, so a
    // paused or stopped animation holds its pose. Returns the event flags.
    int update(float dt, float weight, bool mirror);
    int _checkForEventsAndHandleTime();
    void applyTracks(float weight, bool mirror);

    // Cursors matched to the current clock, for a start at a time other than 0.
    void _updateLastHitMarkerIndexWithCurrentTime();
    void _updateSpriteTrackEventsWithCurrentTime();
    void _updateCueTrackEventsWithCurrentTime();
    void _rewindSpriteTracks();
    void _rewindCueTracks();
    void _rewindSkeletonActorCueTracks();

    // Takes the other's clock and settings, keeping its own tracks and markers.
    void copyProperties(Animation const& other);

    // Tells the animation's own listener, when one is set.
    void _notifyListener(int value, AnimationEventType type);

    // Node and sprite tracks of an "Animation" element, resolved on the skeleton.
    static Animation* createAnimationFromXmlNode(_xmlNode* element, Skeleton* skeleton);
    static Animation* createAnimationFromXmlNode(_xmlNode* element, SceneGraph* sceneGraph);
    // Straight from the file system; null without an "Animations" root or an "Animation" in it.
    static Animation* createAnimationFromXml(std::string const& path, SceneGraph* sceneGraph);

    // The position of the curve's last key; 0 for an empty pointer or no keys.
    static float lastKeyPosition(SharedPtr<Curve> const& curve);

    std::string const& getName() const { return mName; }

    std::string mName;
    std::vector<NumericAnimationTrack*> mNumericTracks;
    std::vector<NodeAnimationTrack*> mNodeTracks;
    std::vector<SpriteAnimationTrack*> mSpriteTracks;
    std::vector<AnimationCueAnimationTrack*> mAnimationCueTracks;
    std::vector<SkeletonActorCueAnimationTrack*> mSkeletonActorCueTracks;
    std::vector<Marker> mMarkers;
    SharedPtr<Callback> mListener;
    AnimationManager* mManager; // not owned
    AnimationBlendMode mBlendMode;
    AnimationPlaybackMode mPlaybackMode;
    float mLength;      // seconds; only ever raised
    float mTime;        // seconds
    float mAppliedTime; // what the tracks see: the time, or the time snapped to whole frames
    float mSpeed;
    float mFPS;
    int mLoopsCompleted;
    int mLoopsRemaining; // negative: endless
    int mMarkerCount;
    int mLastMarkerIndex;
    std::vector<int> mMarkersHit; // values of the markers passed in the current update
    bool mPlaying;
    bool mForward;
    bool mSpriteTracksSuspended;
    bool mForceFPS;

private:
    void _copyFrom(Animation const& other);
    void _deleteTracks();
    void _raiseLength(float length);
    // A wrap or bounce: the loop is counted and the event cursors start over.
    int _loop();
    int _finish();
};

} // namespace Tavrin
