// The animation manager: play requests, cross-fades by blending two
// animations' tracks, the per-frame update and the event callbacks.
#include "engine/animation/AnimationManager.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/core/Logger.h"

#include <algorithm>

namespace Tavrin {

// Runs one current animation and, during a cross-fade, a second one fading out beside it. Play and
// cross-fade requests set the clock, mode and loop count, place the event cursors, then run an
// update of zero time so that the tracks apply at once. The per-frame update weights the two
// animations against each other and passes the current one's events to the callbacks. Requests can
// arrive from inside an update, so animations that are let go wait in a list until the update
// depth is back to zero.
AnimationManager::AnimationManager()
    : mCurrentAnimation(nullptr), mPreviousAnimation(nullptr), mFadeElapsed(0.0f), mFadeDuration(0.0f),
      mCurrentIsCopy(false), mMirror(false), mUpdateDepth(0), mAlive(std::make_shared<bool>(true))
{
}

// The flag is cleared first because a dispatch further up the stack reads it after its callback
// returns. A current copy is in neither the map nor the retired list, so it needs its own delete.
AnimationManager::~AnimationManager()
{
    *mAlive = false;
    for (auto& entry : mAnimations)
        delete entry.second;
    for (Animation* animation : mRetired)
        delete animation;
    if (mCurrentIsCopy)
        delete mCurrentAnimation;
}

void AnimationManager::_retire(Animation* animation)
{
    // An animation can be let go twice before the list is emptied; a second entry would delete it
    // twice.
    if (animation != nullptr && std::find(mRetired.begin(), mRetired.end(), animation) == mRetired.end())
        mRetired.push_back(animation);
}

void AnimationManager::_deleteRetired()
{
    // A cue may call play while an update still runs inside a retired animation, so nothing is
    // deleted until the outermost update has ended.
    if (mUpdateDepth > 0)
        return;
    std::vector<Animation*> kept;
    for (Animation* animation : mRetired) {
        // A replaced animation may still be playing or fading out; it stays listed and a later
        // call deletes it.
        if (animation == mCurrentAnimation || animation == mPreviousAnimation)
            kept.push_back(animation);
        else
            delete animation;
    }
    mRetired.swap(kept);
}

// The current pointer still names the copy afterwards, so the caller must assign another
// animation, or the copy would be kept as current.
void AnimationManager::_dropCurrentCopy()
{
    if (!mCurrentIsCopy)
        return;
    // Retired, not deleted: an update may still be running inside the copy.
    _retire(mCurrentAnimation);
    mCurrentIsCopy = false;
}

Animation* AnimationManager::createAnimation(std::string const& name)
{
    Animation* animation = new Animation(name, this);
    addAnimation(animation);
    return animation;
}

void AnimationManager::addAnimation(Animation* animation)
{
    if (animation == nullptr)
        return;
    animation->mManager = this;
    Animation*& slot = mAnimations[animation->mName];
    // Adding the same object again under its name must not retire it, as the map would then hold a
    // pointer due for deletion.
    if (slot != nullptr && slot != animation)
        _retire(slot);
    slot = animation;
    _deleteRetired();
}

Animation* AnimationManager::getAnimation(std::string const& name)
{
    auto found = mAnimations.find(name);
    return found != mAnimations.end() ? found->second : nullptr;
}

void AnimationManager::addNodeTrackToAnimation(std::string const& name, NodeAnimationTrack* track)
{
    Animation* animation = getAnimation(name);
    if (animation != nullptr)
        animation->addNodeTrack(track);
}

void AnimationManager::addNumericTrackToAnimation(std::string const& name, NumericAnimationTrack* track)
{
    Animation* animation = getAnimation(name);
    if (animation != nullptr)
        animation->addNumericTrack(track);
}

// The clock must already be set, because the branch for other start times matches the cursors to
// it. A cue cursor of -1 makes index 0 the next cue.
void AnimationManager::_moveCursorsToStartTime(Animation* animation, float startTime)
{
    if (startTime == 0.0f) {
        animation->mLastMarkerIndex = -1;
        animation->_rewindSpriteTracks();
        animation->_rewindCueTracks();
        animation->_rewindSkeletonActorCueTracks();
        return;
    }
    animation->_updateLastHitMarkerIndexWithCurrentTime();
    animation->_updateSpriteTrackEventsWithCurrentTime();
    animation->_updateCueTrackEventsWithCurrentTime();
}

void AnimationManager::playAnimation(std::string const& name, float startTime, AnimationPlaybackMode mode, int loops)
{
    Animation* animation = getAnimation(name);
    if (animation == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "AnimationManager: no animation \"%s\" to play", name.c_str());
        return;
    }
    _dropCurrentCopy();
    // A running fade is cut off here: the outgoing animation gets no further updates.
    mPreviousAnimation = nullptr;
    mCurrentAnimation = animation;
    animation->mSpriteTracksSuspended = false;
    animation->mTime = startTime;
    animation->mPlaying = true;
    // An animation that was being faded in is still in add mode.
    animation->mBlendMode = ABM_REPLACE;
    animation->mPlaybackMode = mode;
    animation->mLoopsRemaining = loops;
    _moveCursorsToStartTime(animation, startTime);
    animation->_notifyListener(-1, AET_PLAY);
    animation->update(0.0f, 1.0f, mMirror);
    _deleteRetired();
    // Comes last because a callback may destroy the manager; no member is touched after it.
    _fireCallback(animation, AET_PLAY, -1);
}

void AnimationManager::playAnimation(std::string const& name, AnimationPlaybackMode mode, int loops)
{
    playAnimation(name, 0.0f, mode, loops);
}

void AnimationManager::crossFade(std::string const& name, float startTime, float duration, AnimationPlaybackMode mode,
                                 int loops)
{
    if (mCurrentAnimation == nullptr) {
        playAnimation(name, mode, loops);
        return;
    }
    Animation* named = getAnimation(name);
    if (named == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "AnimationManager: no animation \"%s\" to cross-fade to", name.c_str());
        return;
    }
    if (mCurrentIsCopy) {
        // The copy was made from the animation fading out, which takes its clock back.
        mPreviousAnimation->copyProperties(*mCurrentAnimation);
    } else {
        // If a fade was already running, its outgoing animation is dropped and the one fading in
        // becomes the outgoing one, at nearly full weight again.
        mPreviousAnimation = mCurrentAnimation;
    }
    mPreviousAnimation->mBlendMode = ABM_REPLACE;
    // One object has one clock, so fading an animation into itself needs a second object: the
    // original runs on while the copy starts at the new time. A copy left from an earlier fade is
    // used again, its old clock having just gone back to the original.
    if (mCurrentAnimation->mName == name) {
        if (!mCurrentIsCopy) {
            mCurrentAnimation = new Animation(*mPreviousAnimation);
            mCurrentIsCopy = true;
        }
    } else {
        _dropCurrentCopy();
        mCurrentAnimation = named;
    }
    Animation* current = mCurrentAnimation;
    mPreviousAnimation->mSpriteTracksSuspended = true;
    current->mSpriteTracksSuspended = false;
    current->mTime = startTime;
    current->mPlaying = true;
    // The outgoing animation replaces and the incoming one adds, so the two weighted values sum in
    // the target.
    current->mBlendMode = ABM_ADD;
    current->mPlaybackMode = mode;
    current->mLoopsRemaining = loops;
    _moveCursorsToStartTime(current, startTime);
    current->_notifyListener(-1, AET_PLAY);
    current->update(0.0f, 0.0f, false);
    _deleteRetired();
    // On false the manager is gone, and writing the fade times would touch freed memory.
    if (!_fireCallback(current, AET_PLAY, -1))
        return;
    mFadeElapsed = 0.0f;
    mFadeDuration = duration;
}

void AnimationManager::crossFade(std::string const& name, float duration, AnimationPlaybackMode mode, int loops)
{
    crossFade(name, 0.0f, duration, mode, loops);
}

void AnimationManager::pauseCurrentAnimation()
{
    // Held in a local so that listener and callbacks are told of the same animation, even if the
    // listener makes another one current.
    Animation* current = mCurrentAnimation;
    if (current == nullptr)
        return;
    current->mPlaying = false;
    current->_notifyListener(-1, AET_PAUSE);
    _fireCallback(current, AET_PAUSE, -1);
}

void AnimationManager::playCurrentAnimation()
{
    Animation* current = mCurrentAnimation;
    if (current == nullptr)
        return;
    current->mPlaying = true;
    current->_notifyListener(-1, AET_PLAY);
    _fireCallback(current, AET_PLAY, -1);
}

void AnimationManager::stopCurrentAnimation()
{
    Animation* current = mCurrentAnimation;
    if (current == nullptr)
        return;
    current->mPlaying = false;
    // Pausing keeps the clock, while stopping sets it to 0, so a later resume runs from the start.
    // The tracks follow at the next update.
    current->mTime = 0.0f;
    current->_notifyListener(-1, AET_STOP);
    _fireCallback(current, AET_STOP, -1);
}

bool AnimationManager::isCurrentAnimationPlaying() const
{
    return mCurrentAnimation != nullptr && mCurrentAnimation->mPlaying;
}

void AnimationManager::update(float dt)
{
    // The animations are held in locals and nothing the manager lets go of is
    // deleted before the frame is over: a cue track inside an animation may
    // play another one on this manager while that animation is being updated.
    Animation* const current = mCurrentAnimation;
    Animation* const previous = mPreviousAnimation;
    int flags = 0;
    ++mUpdateDepth;
    if (previous != nullptr) {
        // The frame's time counts before the test. With a duration of 0.5 and 0.1 elapsed, f is
        // 0.2: the outgoing animation is applied first at 0.8, then the incoming one adds 0.2.
        mFadeElapsed += dt;
        // A fade of no duration ends at once, also on a frame of no time.
        if (mFadeElapsed <= mFadeDuration && mFadeDuration > 0.0f) {
            float const f = mFadeElapsed / mFadeDuration;
            previous->update(dt, 1.0f - f, mMirror);
            // A cue of the outgoing animation that started something else ends the frame.
            if (mCurrentAnimation == current && mPreviousAnimation == previous)
                flags = current->update(dt, f, mMirror);
        } else {
            // The original takes over the copy's clock and settings and becomes current again, so
            // playback continues from the copy's position with an animation that is in the map.
            if (mCurrentIsCopy) {
                previous->copyProperties(*current);
                _dropCurrentCopy();
                mCurrentAnimation = previous;
            }
            mCurrentAnimation->mBlendMode = ABM_REPLACE;
            // The frame that ends the fade updates neither animation; the next one updates the
            // current one alone at weight 1.
            mPreviousAnimation = nullptr;
        }
    } else if (current != nullptr) {
        flags = current->update(dt, 1.0f, mMirror);
    }

    // Reported for the animation whose update raised them, even when a cue
    // made another one current meanwhile; it is deleted only after this.
    if (flags != 0 && !mEventCallbacks.empty()) {
        // Copied because a callback may start or update animations and so change the list during
        // the loop.
        std::vector<int> const markers = current->mMarkersHit;
        bool alive = true;
        if (flags & AET_LOOPED)
            alive = _fireCallback(current, AET_LOOPED, -1);
        if (alive && (flags & AET_FINISHED))
            alive = _fireCallback(current, AET_FINISHED, -1);
        for (size_t i = 0; alive && (flags & AET_MARKER) && i < markers.size(); ++i)
            alive = _fireCallback(current, AET_MARKER, markers[i]);
        // The depth counter belongs to the destroyed manager, so it is left alone.
        if (!alive)
            return;
    }
    --mUpdateDepth;
    _deleteRetired();
}

void AnimationManager::registerEventCallback(void* key, SharedPtr<Callback> callback)
{
    mEventCallbacks[key] = callback;
}

void AnimationManager::unregisterEventCallback(void* key) { mEventCallbacks.erase(key); }

// Keys registered during a dispatch wait for the next event, while a callback replaced under an
// existing key is called in its new form if its turn is still to come.
bool AnimationManager::_fireCallback(Animation* animation, AnimationEventType type, int value)
{
    if (mEventCallbacks.empty())
        return true;
    // A callback may register, unregister or destroy the manager: walk a copy,
    // skip keys that were removed meanwhile, and stop when the manager is gone.
    std::shared_ptr<bool> const alive = mAlive;
    std::map<void*, SharedPtr<Callback>> const callbacks = mEventCallbacks;
    for (auto const& entry : callbacks) {
        auto const live = mEventCallbacks.find(entry.first);
        if (live == mEventCallbacks.end() || live->second.isNull())
            continue;
        // The call goes through a local pointer, since the callback may erase its own map entry.
        SharedPtr<Callback> const callback = live->second;
        AnimationEventCallbackParameters record = {animation, value, type};
        callback->invoke(&record);
        if (!*alive)
            return false;
    }
    return true;
}

} // namespace Tavrin
