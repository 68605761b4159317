// Skeleton-actor cue tracks: one actor play or pause per cue passed.
#include "engine/animation/SkeletonActorCueAnimationTrack.h"

#include "engine/animation/CueTrackCursor.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"

namespace Tavrin {

// Keeps a list of timed cues and turns those that fall due into plays and pauses of one skeleton
// actor. The add methods append cues, and fireEvents passes the list, its count and the cursor to
// CueTrackCursor, then hands a cue that is due to _fireEvent. Plays go through the actor itself,
// while pauses go straight to the animation manager of its skeleton.
SkeletonActorCueAnimationTrack::SkeletonActorCueAnimationTrack() : SkeletonActorCueAnimationTrack(nullptr) {}

SkeletonActorCueAnimationTrack::SkeletonActorCueAnimationTrack(SkeletonActor* actor)
    : mActor(actor), mCursor(-1), mEventCount(0)
{
}

void SkeletonActorCueAnimationTrack::addAnimationEvent(float time, std::string const& animationName,
                                                       AnimationPlaybackMode mode, int loops, bool pauseAfterStart,
                                                       bool crossFade, SkeletonActor::AnimationSoundState soundState,
                                                       float startOffset)
{
    // The values fill the struct by position, in an order that differs from the parameters:
    // soundState and startOffset come before the two flags. mEventCount must grow with the list,
    // since fireEvents passes it on as the list's length.
    mEvents.push_back(CueAnimationEvent{CUE_PLAY, time, animationName, mode, loops, soundState, startOffset,
                                        pauseAfterStart, crossFade});
    ++mEventCount;
}

void SkeletonActorCueAnimationTrack::addAnimationPauseEvent(float time)
{
    // Only the kind and the time matter for a pause; the remaining values just fill the struct.
    mEvents.push_back(CueAnimationEvent{CUE_PAUSE, time, std::string(), APM_ONCE, 0, SkeletonActor::ASS_SOUNDS_ON,
                                        0.0f, true, true});
    ++mEventCount;
}

void SkeletonActorCueAnimationTrack::fireEvents(float time)
{
    CueAnimationEvent const* due = CueTrackCursor::takeDueCue(mEvents, mEventCount, mCursor, time);
    if (due == nullptr)
        return;
    // A copy: what the actor does may reach the animation that owns this track.
    CueAnimationEvent const next = *due;
    _fireEvent(next);
}

void SkeletonActorCueAnimationTrack::_fireEvent(CueAnimationEvent const& event)
{
    // Without an actor the cue has no effect, though fireEvents has already taken it from the
    // cursor.
    if (mActor == nullptr)
        return;
    switch (event.kind) {
    case CUE_PLAY:
        mActor->playAnimation(event.animationName, event.soundState, event.startOffset, event.playbackMode,
                              event.loops, event.crossFade);
        // Holds the pose at the start offset until a later cue moves on.
        if (event.pauseAfterStart && mActor->mSkeleton != nullptr)
            mActor->mSkeleton->mAnimationManager.pauseCurrentAnimation();
        break;
    case CUE_PAUSE:
        if (mActor->mSkeleton != nullptr)
            mActor->mSkeleton->mAnimationManager.pauseCurrentAnimation();
        break;
    default:
        break;
    }
}

} // namespace Tavrin
