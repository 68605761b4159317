// Plays named animations on an animation manager at the times its own
// animation's clock passes, one cue per frame.
#pragma once

#include "engine/animation/AnimationPlaybackMode.h"

#include <string>
#include <vector>

namespace Tavrin {

class Animation;
class AnimationManager;

class AnimationCueAnimationTrack {
public:
    struct CueAnimationEvent {
        float time; // seconds on the animation's clock
        std::string animationName;
        AnimationPlaybackMode playbackMode;
        int loops; // -1 endless, 0 one pass, n one pass and n repetitions
    };

    AnimationCueAnimationTrack();
    explicit AnimationCueAnimationTrack(AnimationManager* manager);

    // Events are expected in ascending time; nothing sorts them.
    void addEvent(float time, std::string const& animationName, AnimationPlaybackMode mode, int loops);

    // Plays the next cue once time is strictly past it; at most one per call.
    void fireEvents(float time);
    void rewind() { mCursor = -1; }

    AnimationManager* mManager; // not owned
    Animation* mAnimation;
    std::vector<CueAnimationEvent> mEvents;
    int mCursor;
    unsigned int mEventCount;
};

} // namespace Tavrin
