// Plays or pauses a skeleton actor's animations at the times its own
// animation's clock passes, one cue per frame: the puppet shows direct their
// characters with it.
#pragma once

#include "engine/animation/AnimationPlaybackMode.h"
#include "engine/animation/SkeletonActor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin {

class SkeletonActorCueAnimationTrack {
public:
    enum CueKind : int32_t {
        CUE_PLAY = 0,
        CUE_PAUSE = 1,
    };

    struct CueAnimationEvent {
        int32_t kind;
        float time; // seconds on the animation's clock
        std::string animationName; // empty for a pause
        AnimationPlaybackMode playbackMode;
        int loops; // -1 endless
        SkeletonActor::AnimationSoundState soundState;
        float startOffset;    // seconds into the actor animation
        bool pauseAfterStart; // hold the pose at the start offset
        bool crossFade;
    };

    SkeletonActorCueAnimationTrack();
    explicit SkeletonActorCueAnimationTrack(SkeletonActor* actor);

    // Events are kept in the order added; they are expected in ascending time.
    void addAnimationEvent(float time, std::string const& animationName, AnimationPlaybackMode mode, int loops,
                           bool pauseAfterStart, bool crossFade, SkeletonActor::AnimationSoundState soundState,
                           float startOffset);
    void addAnimationPauseEvent(float time);

    // Fires the next cue once time is strictly past it; at most one per call.
    void fireEvents(float time);
    void rewind() { mCursor = -1; }

    SkeletonActor* mActor; // not owned
    std::vector<CueAnimationEvent> mEvents;
    int mCursor;
    unsigned int mEventCount;

private:
    void _fireEvent(CueAnimationEvent const& event);
};

} // namespace Tavrin
