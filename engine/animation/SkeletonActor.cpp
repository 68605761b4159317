// The skeleton actor: its life cycle, placing it in a scene, choosing and
// playing animations through the skeleton's manager, and its frame.
#include "engine/animation/SkeletonActor.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"

#include <cstdlib>

namespace Tavrin {

SkeletonActor::SkeletonActor()
    : mSkeleton(nullptr)
    , mPosition(0.0f, 0.0f)
    , mAngle(0.0f)
    , mScale(1.0f, 1.0f)
    , mCurrentAnimation(-1)
    , mSceneSelection(ALL_SCENES)
    , mScreenSpace(false)
    , mInitApplied(false)
    , mLastEvent(AET_PLAY)
    , mSoundState(ASS_SOUNDS_ON)
    , mInitPending(false)
    , mPendingPosition(0.0f, 0.0f)
    , mPendingScale(1.0f, 1.0f)
    , mPendingScreenSpace(false)
    , mLoaded(false)
    , mPendingByName(false)
    , mEventDepth(0)
{
    // One callback object serves the actor for life, which lets the destructor recognize its own
    // pending requests by comparing pointers.
    mSkeletonLoadedCallback = static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
        new MemberCallback<SkeletonActor>(this, &SkeletonActor::_skeletonLoaded)));
}

SkeletonActor::~SkeletonActor()
{
    // mShownProps points to the same Prop objects as mProps, so it is emptied before they are
    // deleted.
    mShownProps.clear();
    // A skeleton file that could not be read leaves its request waiting for good;
    // it must not call back into a deleted actor.
    for (auto entry = Skeleton::mCallbackMap.begin(); entry != Skeleton::mCallbackMap.end();) {
        if (entry->second.get() == mSkeletonLoadedCallback.get())
            entry = Skeleton::mCallbackMap.erase(entry);
        else
            ++entry;
    }
    // The actor listens under its own address as the key and has to leave the manager before the
    // skeleton holding it is deleted.
    if (mSkeleton != nullptr)
        mSkeleton->mAnimationManager.unregisterEventCallback(this);
    for (auto& entry : mProps) {
        delete entry.second->sprite;
        delete entry.second;
    }
    mProps.clear();
    for (ParticleEmitter* emitter : mEmitters)
        delete emitter;
    mEmitters.clear();
    delete mSkeleton;
    mSkeleton = nullptr;
    _clearAnimationGroupData();
}

// Clears the pointer as well, because the actor lives on and its other methods take a null
// mSkeleton to mean there is none.
void SkeletonActor::_deleteSkeleton()
{
    if (mSkeleton == nullptr)
        return;
    mSkeleton->mAnimationManager.unregisterEventCallback(this);
    delete mSkeleton;
    mSkeleton = nullptr;
}

// --- Init --------------------------------------------------------------------

void SkeletonActor::init(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace)
{
    // Before loading has finished, the arguments are only stored. A further call overwrites them,
    // so the last one counts.
    if (!mLoaded) {
        mPendingPosition = position;
        mPendingScale = scale;
        mPendingScreenSpace = screenSpace;
        mSceneSelection = sceneMask;
        mPendingByName = false;
        mInitPending = true;
        return;
    }
    _applyInit(position, sceneMask, scale, screenSpace);
}

void SkeletonActor::init(Vector2 const& position, std::string const& sceneName, Vector2 const& scale,
                         bool screenSpace)
{
    if (!mLoaded) {
        init(position, ALL_SCENES, scale, screenSpace);
        // These two lines must follow the inner init, which resets mPendingByName to false.
        // ALL_SCENES is a stopgap until the name can be looked up in mSceneBits.
        mPendingSceneName = sceneName;
        mPendingByName = true;
        return;
    }
    auto scene = mSceneBits.find(sceneName);
    // A scene name without an entry selects all scenes.
    _applyInit(position, scene != mSceneBits.end() ? scene->second : ALL_SCENES, scale, screenSpace);
}

// Rebuilds the shown props for the scene and places the skeleton. It may run more than once, as it
// starts from an empty mShownProps and from the scale it is given, not from the skeleton's current
// one.
void SkeletonActor::_applyInit(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace)
{
    mSceneSelection = sceneMask;
    mShownProps.clear();
    for (auto const& entry : mProps) {
        Prop* prop = entry.second;
        // One common bit is enough: a prop with mask 6 shows for selection 4, one with mask 1 does
        // not.
        if ((prop->sceneMask & mSceneSelection) == 0)
            continue;
        if (!prop->startAnimation.empty())
            prop->sprite->playAnimation(prop->startAnimation);
        mShownProps[entry.first] = prop;
    }
    // Goes over all props, not just the shown ones, so that a prop shown later has the right
    // setting too.
    for (auto const& entry : mProps)
        entry.second->sprite->mScreenSpace = screenSpace;

    mPosition = position;
    mScale = scale;
    mScreenSpace = screenSpace;
    if (mSkeleton != nullptr) {
        mSkeleton->setLocalPosition(mPosition);
        mSkeleton->setLocalAngle(mAngle);
        // The scale has to be set before setScreenSpace, which negates a positive y scale: (1, 1)
        // ends as (1, -1). The other way round, this call would undo the flip. mScale keeps the
        // unflipped value.
        mSkeleton->setLocalScale(mScale);
        mSkeleton->setScreenSpace(mScreenSpace);
        mInitApplied = true;
    }
}

// --- Playing -----------------------------------------------------------------

AnimationPlaybackMode SkeletonActor::_modeFromLoops(int loops)
{
    // Zero loops means a single run; any other count, negative ones included, selects looping.
    return loops == 0 ? APM_ONCE : APM_LOOP;
}

void SkeletonActor::playAnimation(std::string const& name, AnimationSoundState soundState, float startTime,
                                  AnimationPlaybackMode mode, int loops, bool crossFade)
{
    auto found = mIndexByName.find(name);
    // An unknown name stands for the first animation from now on.
    if (found == mIndexByName.end())
        found = mIndexByName.insert(std::make_pair(name, 0)).first;
    // If there are no animations at all, index 0 is out of range and _playAnimation turns it down,
    // but the name stays in mIndexByName.
    _playAnimation(found->second, soundState, startTime, mode, loops, crossFade);
}

void SkeletonActor::playAnimation(std::string const& name, float startTime, AnimationPlaybackMode mode, int loops,
                                  bool crossFade)
{
    playAnimation(name, mSoundState, startTime, mode, loops, crossFade);
}

// All the actor's own plays end here. A rejected index returns before anything changes, so the
// current animation, props and emitters stay as they were. mAnimationNames and mArmatureNames are
// read with the same index and must be kept equally long.
void SkeletonActor::_playAnimation(int index, AnimationSoundState soundState, float startTime,
                                   AnimationPlaybackMode mode, int loops, bool crossFade)
{
    if (!mLoaded || mSkeleton == nullptr || index < 0 || size_t(index) >= mAnimationNames.size())
        return;
    // Props and emitters of the previous animation go before the manager is called; cleared
    // afterwards, whatever the new play's events had switched on would be lost.
    _clearNonSceneProps();
    for (ParticleEmitter* emitter : mEmitters)
        emitter->mActive = false;
    mSoundState = soundState;
    // Set before playing, so that if an event starts another animation, the index of that nested
    // play is the one that remains.
    mCurrentAnimation = index;

    // Copies: the play raises events whose actions may start yet another animation.
    std::string const armature = mArmatureNames[size_t(index)];
    bool canCrossFade = true;
    auto data = mAnimations.find(mAnimationNames[size_t(index)]);
    if (data != mAnimations.end())
        canCrossFade = data->second.canCrossFade;
    // Both sides must agree to fade: the caller's flag and the animation's own setting, which
    // counts as allowed when the animation has no data entry.
    if (crossFade && canCrossFade)
        mSkeleton->mAnimationManager.crossFade(armature, startTime, CROSS_FADE_TIME, mode, loops);
    else
        mSkeleton->mAnimationManager.playAnimation(armature, startTime, mode, loops);
}

void SkeletonActor::playAnimationFromGroup(std::string const& groupName, AnimationSoundState soundState,
                                           AnimationPlaybackMode mode, int loops, bool crossFade)
{
    _playAnimationFromGroup(_groupBitsFor(groupName), soundState, mode, loops, crossFade);
}

void SkeletonActor::playAnimationFromGroup(std::string const& groupName, AnimationPlaybackMode mode, int loops,
                                           bool crossFade)
{
    playAnimationFromGroup(groupName, mSoundState, mode, loops, crossFade);
}

void SkeletonActor::_playAnimationFromGroup(int groupBits, AnimationSoundState soundState,
                                            AnimationPlaybackMode mode, int loops, bool crossFade)
{
    auto group = mGroupMembers.find(groupBits);
    if (group == mGroupMembers.end() || group->second.empty())
        return;
    // A copy: playing may reach code that reads the tables again.
    std::vector<std::string> const members = group->second;
    int const count = int(members.size());
    // Draws members at random until one fits the scene. A redraw avoids just the member looked at
    // last, so earlier ones can come up again, and the limit on draws may end the search before
    // every member was tried.
    int pick = std::rand() % count;
    for (int examined = 1;; ++examined) {
        auto data = mAnimations.find(members[size_t(pick)]);
        if (data != mAnimations.end() && (data->second.sceneMask & mSceneSelection) != 0) {
            playAnimation(members[size_t(pick)], soundState, 0.0f, mode, loops, crossFade);
            return;
        }
        // With a single member the redraw below could never find a different one and would not
        // end.
        if (count < 2 || examined >= MAX_GROUP_DRAWS)
            break;
        int next = pick;
        while (next == pick)
            next = std::rand() % count;
        pick = next;
    }
    // Nothing of the group may show in this scene: keep to what plays now.
    if (mCurrentAnimation != -1)
        _playAnimation(mCurrentAnimation, soundState, 0.0f, mode, loops, crossFade);
}

void SkeletonActor::_clearNonSceneProps()
{
    // erase returns the next entry, so the iterator advances on one branch only. The props are
    // merely hidden; mProps still owns them.
    for (auto entry = mShownProps.begin(); entry != mShownProps.end();) {
        if ((entry->second->typeFlags & PT_SCENE) == 0)
            entry = mShownProps.erase(entry);
        else
            ++entry;
    }
}

// --- Per frame ---------------------------------------------------------------

void SkeletonActor::update(float dt)
{
    if (mSkeleton != nullptr)
        mSkeleton->update(dt);
    for (auto const& entry : mProps) {
        // Whether a prop advances depends on its sprite's visibility, not on being in mShownProps.
        if (entry.second->sprite->mVisible)
            entry.second->sprite->update(dt);
    }
    for (ParticleEmitter* emitter : mEmitters)
        emitter->update(dt);
}

void SkeletonActor::draw(SpriteBatch* batch, bool withProps)
{
    if (batch == nullptr)
        return;
    int layer = 0;
    if (mSkeleton != nullptr) {
        mSkeleton->draw(batch);
        layer = mSkeleton->mLayer;
    }
    if (withProps) {
        for (auto const& entry : mShownProps) {
            // Prop layers are relative to the skeleton: layer 10 with a relative layer of -1 gives
            // 9. Without a skeleton the base is 0.
            entry.second->sprite->setLayer(layer + entry.second->relativeLayer);
            entry.second->sprite->draw(batch);
        }
    }
    for (ParticleEmitter* emitter : mEmitters)
        emitter->draw(batch);
}

void SkeletonActor::drawProps(SpriteBatch* batch)
{
    if (batch == nullptr)
        return;
    for (ParticleEmitter* emitter : mEmitters)
        emitter->draw(batch);
    // Layers are not set here; each sprite keeps the one it has, such as that from the last draw
    // with props.
    for (auto const& entry : mShownProps)
        entry.second->sprite->draw(batch);
}

// --- Other -------------------------------------------------------------------

void SkeletonActor::setPosition(Vector2 const& position)
{
    mPosition = position;
    if (mSkeleton != nullptr)
        mSkeleton->setLocalPosition(position);
}

void SkeletonActor::setAngle(float angle)
{
    // Kept even without a skeleton, because _applyInit takes the angle from here; position and
    // scale it gets as arguments.
    mAngle = angle;
    if (mSkeleton != nullptr)
        mSkeleton->setLocalAngle(angle);
}

void SkeletonActor::setColor(Color const& color)
{
    // The colour is not stored, so a call made before the skeleton exists has no later effect.
    if (mSkeleton != nullptr)
        mSkeleton->setColor(color);
}

std::string SkeletonActor::getArmatureAnimationForActorAnimation(std::string const& name)
{
    // Only looks the name up, whereas playAnimation would enter an unknown one.
    auto found = mIndexByName.find(name);
    // A name entered by a play of an empty description has no armature animation.
    if (found == mIndexByName.end() || found->second < 0 || size_t(found->second) >= mArmatureNames.size())
        return "ERR";
    return mArmatureNames[size_t(found->second)];
}

bool SkeletonActor::isCurrentAnimationMemberOfGroup(std::string const& groupName)
{
    if (mCurrentAnimation < 0 || size_t(mCurrentAnimation) >= mAnimationNames.size())
        return false;
    return isAnimationMemberOfGroup(groupName, mAnimationNames[size_t(mCurrentAnimation)]);
}

bool SkeletonActor::isAnimationMemberOfGroup(std::string const& groupName, std::string const& animationName)
{
    auto group = mGroupBits.find(groupName);
    if (group == mGroupBits.end())
        return false;
    auto data = mAnimations.find(animationName);
    if (data == mAnimations.end())
        return false;
    // Any shared bit makes it a member: group bits 4 and an animation mask of 6 have 4 in common.
    return (group->second & data->second.groupMask) != 0;
}

// Demands more than playAnimation does: the name must already be known and the skeleton's manager
// must really hold the armature animation. A name that an earlier play mapped to index 0 is judged
// by the first animation.
bool SkeletonActor::canPlayAnimation(std::string const& name) const
{
    if (!mLoaded || mSkeleton == nullptr)
        return false;
    auto const found = mIndexByName.find(name);
    if (found == mIndexByName.end() || found->second < 0 || size_t(found->second) >= mArmatureNames.size())
        return false;
    return mSkeleton->mAnimationManager.getAnimation(mArmatureNames[size_t(found->second)]) != nullptr;
}

std::string SkeletonActor::getCurrentAnimationName() const
{
    auto const found = mNameByIndex.find(mCurrentAnimation);
    return found == mNameByIndex.end() ? std::string() : found->second;
}

AnimationManager* SkeletonActor::getAnimationManager()
{
    return mSkeleton != nullptr ? &mSkeleton->mAnimationManager : nullptr;
}

void SkeletonActor::registerAnimationEventCallback(void* key, SharedPtr<Callback> callback)
{
    // The listener is not remembered, so the caller has to register again once there is a
    // skeleton. Registrations live in the skeleton's manager and need a key other than the actor's
    // address, which the actor uses itself.
    if (mSkeleton == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "SkeletonActor: no skeleton to listen to yet");
        return;
    }
    mSkeleton->mAnimationManager.registerEventCallback(key, callback);
}

void SkeletonActor::unregisterAnimationEventCallback(void* key)
{
    if (mSkeleton != nullptr)
        mSkeleton->mAnimationManager.unregisterEventCallback(key);
}

std::string SkeletonActor::getCurrentArmatureAnimation() const
{
    // Covers -1, the value before any play, and answers with an empty string where
    // getArmatureAnimationForActorAnimation returns "ERR".
    if (mCurrentAnimation < 0 || static_cast<size_t>(mCurrentAnimation) >= mArmatureNames.size())
        return std::string();
    return mArmatureNames[static_cast<size_t>(mCurrentAnimation)];
}

} // namespace Tavrin
