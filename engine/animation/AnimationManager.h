// Owns a set of named animations and plays one of them at a time: starts,
// pauses, resumes, stops and cross-fades it, advances it every frame and
// reports its events to the callbacks registered with it. Every skeleton has one.
#pragma once

#include "engine/graphics/AnimationEventType.h"
#include "engine/animation/AnimationPlaybackMode.h"
#include "engine/core/Callback.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin {

class Animation;
class NodeAnimationTrack;
class NumericAnimationTrack;

// Never copied: it owns its animations.
class AnimationManager : private Utilities::noncopyable_::noncopyable {
public:
    AnimationManager();
    ~AnimationManager();

    // Both store under the name, replacing (and deleting) an animation of the same name.
    Animation* createAnimation(std::string const& name);
    void addAnimation(Animation* animation);
    Animation* getAnimation(std::string const& name);
    // Nothing when the name is missing; the caller then keeps the track.
    void addNodeTrackToAnimation(std::string const& name, NodeAnimationTrack* track);
    void addNumericTrackToAnimation(std::string const& name, NumericAnimationTrack* track);

    // A name not in the map changes nothing.
    void playAnimation(std::string const& name, float startTime, AnimationPlaybackMode mode, int loops);
    void playAnimation(std::string const& name, AnimationPlaybackMode mode, int loops);
    void crossFade(std::string const& name, float startTime, float duration, AnimationPlaybackMode mode, int loops);
    void crossFade(std::string const& name, float duration, AnimationPlaybackMode mode, int loops);

    // Each does nothing without a current animation.
    void pauseCurrentAnimation();
    void playCurrentAnimation();
    void stopCurrentAnimation();
    bool isCurrentAnimationPlaying() const;

    void update(float dt);

    // One callback per key, invoked in ascending key order; an empty pointer
    // keeps the key with no callback.
    void registerEventCallback(void* key, SharedPtr<Callback> callback);
    void unregisterEventCallback(void* key);
    // False when a callback destroyed this manager; the caller must then
    // return at once.
    bool _fireCallback(Animation* animation, AnimationEventType type, int value);

    std::map<std::string, Animation*> mAnimations;
    Animation* mCurrentAnimation;
    Animation* mPreviousAnimation; // the one fading out while a cross-fade runs
    std::map<void*, SharedPtr<Callback>> mEventCallbacks;
    float mFadeElapsed;  // seconds
    float mFadeDuration; // seconds
    bool mCurrentIsCopy; // the current animation is the manager's own copy, not in the map
    bool mMirror;

private:
    // Where play and cross-fade put the clock: rewound at 0, else matched to the time.
    static void _moveCursorsToStartTime(Animation* animation, float startTime);
    // Animations the manager lets go of are deleted once no update still
    // works on them and they are neither current nor fading out.
    void _retire(Animation* animation);
    void _deleteRetired();
    void _dropCurrentCopy();

    std::vector<Animation*> mRetired;
    int mUpdateDepth;
    // Cleared by the destructor, so a dispatch can tell that a callback destroyed the manager.
    std::shared_ptr<bool> mAlive;
};

} // namespace Tavrin
