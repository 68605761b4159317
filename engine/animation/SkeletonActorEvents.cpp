// Carrying out what the description binds to the events the skeleton's manager
// reports: sounds, prop changes, animations and emitters, and the follow-up
// group picked by weight when an animation finishes.
#include "engine/animation/SkeletonActor.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"

#include <cstdlib>

namespace Tavrin {

namespace {
// Deeper than any chain of actions a description means: an animation whose
// start plays itself again would otherwise recurse without end.
int const MAX_EVENT_DEPTH = 16;
} // namespace

// --- Events ------------------------------------------------------------------

bool SkeletonActor::eventActionPtrPredicate(SharedPtr<EventActionData> const& a, SharedPtr<EventActionData> const& b)
{
    // Both pointers must be set, as neither is checked. The strict comparison makes actions of the
    // same marker equivalent, as a sort needs: 2 goes before 5, while neither of two 3s goes
    // before the other.
    return a->markerNumber < b->markerNumber;
}

// When several actor animations share an armature animation, the lowest index wins. With "walk" at
// 0 and 2, an event from either one runs the actions listed for 0.
int SkeletonActor::_indexForArmature(std::string const& armatureName) const
{
    for (size_t i = 0; i < mArmatureNames.size(); ++i) {
        if (mArmatureNames[i] == armatureName)
            return int(i);
    }
    return -1;
}

void SkeletonActor::_animationEventCallback(void* params)
{
    auto* record = static_cast<AnimationEventCallbackParameters*>(params);
    if (record == nullptr || record->animation == nullptr)
        return;
    // Read everything the record gives now: the actions may start another
    // animation, and the manager may free the one that raised this event.
    std::string const armatureName = record->animation->mName;
    AnimationEventType const type = record->type;
    int const value = record->value;

    // The event knows only its armature animation, so the actor animation is found through the
    // index that mArmatureNames and mAnimationNames share.
    int const index = _indexForArmature(armatureName);
    if (index < 0)
        return;
    auto data = mAnimations.find(mAnimationNames[size_t(index)]);
    if (data == mAnimations.end())
        return;
    // Depths 0 to 15 are handled and an event arriving at 16 is dropped. The test comes before
    // mLastEvent is set, so a dropped event changes no state.
    if (mEventDepth >= MAX_EVENT_DEPTH) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: events of \"%s\" nest %d deep, this one is dropped",
                       armatureName.c_str(), mEventDepth);
        return;
    }
    // Set before the actions run, so that sounds bound to the play event itself pass the first-run
    // test in _doEventAction. Markers are left out because they would otherwise end the first run
    // at the first one reached.
    if (type != AET_MARKER)
        mLastEvent = type;

    // The mask and the list are copied so that nothing below reads through the map entry once
    // actions have run; the copied pointers also keep each action alive during the loop.
    int const groupMask = data->second.groupMask;
    EventActionList actions;
    auto list = data->second.eventActions.find(type);
    if (list != data->second.eventActions.end())
        actions = list->second;

    // Covers the actions and the follow-up alike. A return added before the matching decrement
    // would leave the depth raised for good, and after enough of them every event would be
    // dropped.
    ++mEventDepth;
    bool handled = false;
    for (SharedPtr<EventActionData> const& action : actions) {
        // For a marker event the value is the marker's number; other event types run their whole
        // list.
        if (type == AET_MARKER && action->markerNumber != value)
            continue;
        _doEventAction(action);
        handled = action->kind == EAK_ANIMATION;
    }

    if (type == AET_FINISHED && !handled) {
        AnimationGroupData const* chosen = nullptr;
        // Groups are matched by shared bits: a mask of 6 matches the groups keyed 2 and 4.
        for (auto const& entry : mGroupTransitions) {
            if ((entry.first & groupMask) == 0 || entry.second.empty())
                continue;
            long long sum = 0;
            for (AnimationGroupData const& choice : entry.second)
                sum += choice.probability;
            // Guards the modulo below against a division by zero when all the weights are 0.
            if (sum == 0)
                continue;
            // Weights 1 and 3 give a sum of 4 and r from 0 to 3: 0 takes the first choice, 1 to 3
            // the second. A choice of weight 0 is never taken.
            long long const r = std::rand() % sum;
            long long running = 0;
            for (AnimationGroupData const& choice : entry.second) {
                running += choice.probability;
                if (running > r) {
                    chosen = &choice;
                    break;
                }
            }
        }
        // A choice with bits 0 is a weighted chance that nothing follows.
        if (chosen != nullptr && chosen->groupBits != 0) {
            // Copied because chosen points into mGroupTransitions, and the play may raise further
            // events before it returns.
            AnimationGroupData const follow = *chosen;
            _playAnimationFromGroup(follow.groupBits, mSoundState, _modeFromLoops(follow.loops), follow.loops,
                                    follow.crossFade);
        }
    }
    --mEventDepth;
}

void SkeletonActor::_doEventAction(SharedPtr<EventActionData> const& action)
{
    if (action.isNull())
        return;
    switch (action->kind) {
    case EAK_SOUND: {
        bool const allowed =
            mSoundState == ASS_SOUNDS_ON || (mSoundState == ASS_SOUNDS_FIRST_RUN && mLastEvent == AET_PLAY);
        if (!allowed)
            return;
        // The cast relies on kind, which each action class sets in its own constructor.
        SoundActionData const& sound = static_cast<SoundActionData const&>(*action);
        SoundManager* sounds = SoundManager::getInstancePtr();
        if (sound.source == SS_GROUP) {
            if (sound.soundGroup == -1)
                return;
            if (sound.soundIndex == -1)
                sounds->playSoundFromGroup(sound.soundGroup, 1.0f, 1.0f);
            else
                sounds->playSoundSpecific(sound.soundGroup, sound.soundIndex, 1.0f);
        } else if (!sound.file.empty()) {
            sounds->playSoundFile(sound.file, 1.0f, 1.0f, sound.voice);
        }
        return;
    }
    case EAK_PROP: {
        PropActionData const& change = static_cast<PropActionData const&>(*action);
        if (change.propName.empty())
            return;
        auto found = mProps.find(change.propName);
        if (found == mProps.end())
            return;
        Prop* prop = found->second;
        Sprite* sprite = prop->sprite;
        // The first action to reach a prop adds it to the shown ones and stops whatever its sprite
        // was playing; later actions leave a running animation alone unless they bring a new one.
        if (mShownProps.find(change.propName) == mShownProps.end()) {
            mShownProps[change.propName] = prop;
            if (!sprite->mCurrentAnimation.isNull())
                sprite->mCurrentAnimation->stop();
        }
        // The change bits are independent: flags of 6 set visibility and animation but leave the
        // layer as it was.
        if ((change.changeFlags & PC_VISIBILITY) != 0)
            sprite->mVisible = change.visible;
        if ((change.changeFlags & PC_ANIMATION) != 0) {
            if (!sprite->mCurrentAnimation.isNull())
                sprite->mCurrentAnimation->stop();
            sprite->playAnimation(change.spriteAnimationName, 0.0f,
                                  SpriteAnimation::PlaybackMode(change.playbackMode), change.spriteLoops);
        }
        if ((change.changeFlags & PC_LAYER) != 0)
            prop->relativeLayer = change.relativeLayer;
        return;
    }
    case EAK_ANIMATION: {
        AnimationActionData const& play = static_cast<AnimationActionData const&>(*action);
        if (play.name.empty())
            return;
        // Either call can raise events that re-enter _animationEventCallback before returning,
        // which is what the depth count limits. The current sound state is handed on to the new
        // animation.
        if (play.specific)
            playAnimation(play.name, mSoundState, play.playOffset, _modeFromLoops(play.loops), play.loops,
                          play.crossFade);
        else
            playAnimationFromGroup(play.name, mSoundState, _modeFromLoops(play.loops), play.loops, play.crossFade);
        return;
    }
    case EAK_EMITTER: {
        EmitterActionData const& change = static_cast<EmitterActionData const&>(*action);
        // The default index of -1 ends here, as does one past the last emitter.
        if (change.emitterIndex < 0 || size_t(change.emitterIndex) >= mEmitters.size())
            return;
        ParticleEmitter* emitter = mEmitters[size_t(change.emitterIndex)];
        emitter->mActive = change.active;
        // Gravity changes sign only when the emitter's space differs from the actor's, so
        // repeating the action does not flip it back.
        if (emitter->mScreenSpace != mScreenSpace) {
            emitter->mGravityScale = -emitter->mGravityScale;
            emitter->mScreenSpace = mScreenSpace;
        }
        if (change.particleCount >= -1)
            emitter->mEmitCount = change.particleCount;
        return;
    }
    default:
        return;
    }
}

} // namespace Tavrin
