// Sprite tracks: starting a sprite's frame animations as the clock passes
// each event, late ones as far in as the clock has gone.
#include "engine/animation/SpriteAnimationTrack.h"

#include "engine/graphics/Sprite.h"

#include <cmath>

namespace Tavrin {

// Plays a sprite's timed frame animations by moving a cursor through a list of events. Each call
// to fireEvents starts all events the clock has reached, and each one stops the animation before
// it. A forced loop borrows the animation's playback mode, which is given back when the next event
// fires.
SpriteAnimationTrack::SpriteAnimationTrack() : SpriteAnimationTrack(nullptr) {}

SpriteAnimationTrack::SpriteAnimationTrack(Sprite* sprite)
    : mSprite(sprite), mAnimation(nullptr), mSavedPlaybackMode(SpriteAnimation::PM_ONCE), mCursor(-1), mEventCount(0),
      mLoopForced(false)
{
}

void SpriteAnimationTrack::addEvent(float time, std::string const& animationName, bool loops, float playOffset,
                                    bool singleFrame)
{
    mEvents.push_back(SpriteAnimationEvent{time, playOffset, animationName, loops, singleFrame});
    ++mEventCount;
}

void SpriteAnimationTrack::fireEvents(float time)
{
    while (mCursor + 1 < int(mEventCount) && size_t(mCursor + 1) < mEvents.size()) {
        SpriteAnimationEvent const& next = mEvents[size_t(mCursor + 1)];
        // The small tolerance lets an event fire when rounding leaves the clock just short of it.
        if (!(std::fabs(time - next.time) < 0.00001f || time > next.time))
            return;
        if (!mCurrentSpriteAnimation.isNull()) {
            mCurrentSpriteAnimation->stop();
            if (mLoopForced)
                mCurrentSpriteAnimation->mPlaybackMode = SpriteAnimation::PlaybackMode(mSavedPlaybackMode);
        }
        // Cleared once the mode is restored, so an old saved mode is not written onto the next
        // animation.
        mLoopForced = false;
        ++mCursor;
        if (mSprite == nullptr) {
            mCurrentSpriteAnimation = SharedPtr<SpriteAnimation>();
            continue;
        }
        if (next.singleFrame) {
            mCurrentSpriteAnimation = mSprite->playAnimation(next.animationName, next.playOffset);
            if (!mCurrentSpriteAnimation.isNull())
                mCurrentSpriteAnimation->pause();
        } else {
            // An event at 1.0 with offset 0.5, reached at 1.25, starts 0.75 seconds in.
            mCurrentSpriteAnimation = mSprite->playAnimation(next.animationName, (time - next.time) + next.playOffset);
            if (!mCurrentSpriteAnimation.isNull() && next.loops) {
                mSavedPlaybackMode = mCurrentSpriteAnimation->mPlaybackMode;
                mCurrentSpriteAnimation->mPlaybackMode = SpriteAnimation::PM_LOOP;
                mLoopForced = true;
            }
        }
    }
}

} // namespace Tavrin
