// Animation-cue tracks: one named play request to a manager per cue passed.
#include "engine/animation/AnimationCueAnimationTrack.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/CueTrackCursor.h"

namespace Tavrin {

AnimationCueAnimationTrack::AnimationCueAnimationTrack() : AnimationCueAnimationTrack(nullptr) {}

AnimationCueAnimationTrack::AnimationCueAnimationTrack(AnimationManager* manager)
    : mManager(manager), mAnimation(nullptr), mCursor(-1), mEventCount(0)
{
}

void AnimationCueAnimationTrack::addEvent(float time, std::string const& animationName, AnimationPlaybackMode mode,
                                          int loops)
{
    mEvents.push_back(CueAnimationEvent{time, animationName, mode, loops});
    ++mEventCount;
}

void AnimationCueAnimationTrack::fireEvents(float time)
{
    CueAnimationEvent const* due = CueTrackCursor::takeDueCue(mEvents, mEventCount, mCursor, time);
    if (due == nullptr)
        return;
    // A copy: the play below may replace the animation that owns this track.
    CueAnimationEvent const next = *due;
    if (mManager != nullptr)
        mManager->playAnimation(next.animationName, next.playbackMode, next.loops);
}

} // namespace Tavrin
