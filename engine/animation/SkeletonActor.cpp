// The skeleton actor: reading its description into tables, choosing and
// playing animations through the skeleton's manager, and carrying out the
// actions bound to the events that manager reports.
#include "engine/animation/SkeletonActor.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/Bone.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cstdlib>

namespace Tavrin {

namespace {

// Deeper than any chain of actions a description means: an animation whose
// start plays itself again would otherwise recurse without end.
int const MAX_EVENT_DEPTH = 16;
int const MAX_BITS = 32;
// Follow-up weights are summed when an animation ends; this keeps any sum of
// them far from overflowing, and a negative weight has no meaning.
int const MAX_WEIGHT = 1000000;

typedef XMLDocument::Iterator Element;
typedef XMLDocument::NamedIterator NamedElement;

bool attribute(Element const& element, char const* name, Property& value)
{
    return element.getAttribute(name, value);
}

// The first child element of that name, or an empty iterator.
Element firstChild(Element const& element, std::string const& name)
{
    return Element(element.getChildNamedIterator(name).mCurrent);
}

bool sameIgnoringCase(std::string const& a, std::string const& b)
{
    return StringHelper::toLower(a) == StringHelper::toLower(b);
}

AnimationEventType eventTypeFor(std::string const& word, bool& known)
{
    static std::map<std::string, AnimationEventType> const types = {
        {"began", AET_PLAY},     {"pause", AET_PAUSE},       {"stopped", AET_STOP},
        {"looped", AET_LOOPED},  {"finished", AET_FINISHED}, {"marker", AET_MARKER},
    };
    auto found = types.find(StringHelper::toLower(word));
    known = found != types.end();
    return known ? found->second : AET_PLAY;
}

} // namespace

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
    mSkeletonLoadedCallback = static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
        new MemberCallback<SkeletonActor>(this, &SkeletonActor::_skeletonLoaded)));
}

SkeletonActor::~SkeletonActor()
{
    mShownProps.clear();
    // A skeleton file that could not be read leaves its request waiting for good;
    // it must not call back into a deleted actor.
    for (auto entry = Skeleton::mCallbackMap.begin(); entry != Skeleton::mCallbackMap.end();) {
        if (entry->second.get() == mSkeletonLoadedCallback.get())
            entry = Skeleton::mCallbackMap.erase(entry);
        else
            ++entry;
    }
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

void SkeletonActor::_deleteSkeleton()
{
    if (mSkeleton == nullptr)
        return;
    mSkeleton->mAnimationManager.unregisterEventCallback(this);
    delete mSkeleton;
    mSkeleton = nullptr;
}

// --- Loading -----------------------------------------------------------------

void SkeletonActor::loadSkeletonWithAnimationDescriptions(std::string const& name, std::string const& skeletonFile,
                                                          std::string const& descriptionFile)
{
    loadSkeleton(name, skeletonFile);
    _clearAnimationGroupData();
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
        new MemberCallback<SkeletonActor>(this, &SkeletonActor::_xmlFileLoaded)));
    FileManager::getInstancePtr()->readFile(descriptionFile, read, PropertyList(),
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void SkeletonActor::loadSkeleton(std::string const& name, std::string const& skeletonFile)
{
    _deleteSkeleton();
    Skeleton::loadSkeletonWithCallback(skeletonFile, mSkeletonLoadedCallback, mPosition, mAngle, mScale, name);
}

void SkeletonActor::_skeletonLoaded(void* params)
{
    Skeleton** delivered = static_cast<Skeleton**>(params);
    if (delivered == nullptr || *delivered == nullptr)
        return;
    // Two requests in flight: the later skeleton replaces the earlier one.
    _deleteSkeleton();
    mSkeleton = *delivered;
    mSkeleton->mAnimationManager.registerEventCallback(
        this, static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
                  new MemberCallback<SkeletonActor>(this, &SkeletonActor::_animationEventCallback))));
    if (!mInitApplied) {
        mSkeleton->setLocalPosition(mPosition);
        mSkeleton->setLocalScale(mScale);
        mSkeleton->setScreenSpace(mScreenSpace);
    }
}

void SkeletonActor::_clearAnimationGroupData()
{
    mGroupMembers.clear();
    mArmatureNames.clear();
    mIndexByName.clear();
    mNameByIndex.clear();
    mAnimationNames.clear();
    mGroupBits.clear();
    mSceneBits.clear();
    for (auto& entry : mAnimations)
        entry.second.eventActions.clear();
    mAnimations.clear();
    mGroupTransitions.clear();
}

void SkeletonActor::_xmlFileLoaded(void* params)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    if (record != nullptr && record->buffer != nullptr) {
        {
            XMLDocument document(record->buffer, record->length, "AnimationList");
            _xmlNode* root = document.mRootNode;
            if (root != nullptr) {
                // Each section names what the ones before it define.
                if (_xmlNode* section = XML::getNode(root, "Scenes"))
                    _readScenes(section);
                if (_xmlNode* section = XML::getNode(root, "Groups"))
                    _readGroups(section);
                if (_xmlNode* section = XML::getNode(root, "Animations"))
                    _readAnimations(section);
                if (_xmlNode* section = XML::getNode(root, "Props"))
                    _readProps(section);
                if (_xmlNode* section = XML::getNode(root, "Emitters"))
                    _readEmitters(section);
            } else {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: \"%s\" is no animation list", record->path.c_str());
            }
        }
        delete[] record->buffer;
        record->buffer = nullptr;
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: could not read the animation list \"%s\"",
                       record != nullptr ? record->path.c_str() : "");
    }

    mLoaded = true;
    if (mInitPending) {
        mInitPending = false;
        unsigned mask = mSceneSelection;
        if (mPendingByName) {
            auto scene = mSceneBits.find(mPendingSceneName);
            mask = scene != mSceneBits.end() ? scene->second : ALL_SCENES;
        }
        mPendingByName = false;
        _applyInit(mPendingPosition, mask, mPendingScale, mPendingScreenSpace);
    }
}

unsigned SkeletonActor::_sceneBitsFor(std::string const& name)
{
    auto found = mSceneBits.find(name);
    if (found == mSceneBits.end())
        found = mSceneBits.insert(std::make_pair(name, 0u)).first;
    return found->second;
}

int SkeletonActor::_groupBitsFor(std::string const& name)
{
    auto found = mGroupBits.find(name);
    if (found == mGroupBits.end())
        found = mGroupBits.insert(std::make_pair(name, 0)).first;
    return found->second;
}

void SkeletonActor::_readScenes(_xmlNode* section)
{
    int count = 0;
    Property name;
    for (Element child = Element(section).getChildIterator(); child.mCurrent != nullptr; ++child) {
        if (!attribute(child, "name", name))
            continue;
        // A 33rd scene has no bit left; shifting by 32 would be undefined.
        mSceneBits[name.asString()] = count < MAX_BITS ? (1u << count) : 0u;
        ++count;
    }
    if (count > MAX_BITS)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: %d scenes, only %d can be told apart", count, MAX_BITS);
}

void SkeletonActor::_readGroups(_xmlNode* section)
{
    std::map<int, std::vector<AnimationGroupDataAux>> pending;
    int count = 0;
    Property value;
    for (Element child = Element(section).getChildIterator(); child.mCurrent != nullptr; ++child) {
        if (!attribute(child, "name", value))
            continue;
        std::string const name = value.asString();
        if (sameIgnoringCase(name, "none")) {
            mGroupBits[name] = 0;
            continue;
        }
        if (count >= MAX_BITS) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: group \"%s\" is past the %d that can be told apart",
                           name.c_str(), MAX_BITS);
            mGroupBits[name] = 0;
            ++count;
            continue;
        }
        int const bits = int(1u << count);
        ++count;
        mGroupBits[name] = bits;
        for (NamedElement next = child.getChildNamedIterator("NextAnimationGroup"); next.mCurrent != nullptr;
             ++next) {
            AnimationGroupDataAux choice;
            if (attribute(next, "name", value))
                choice.groupName = value.asString();
            if (attribute(next, "probability", value))
                choice.probability = value.asInt();
            if (attribute(next, "loops", value))
                choice.loops = value.asInt();
            if (attribute(next, "crossFade", value))
                choice.crossFade = value.asInt() != 0;
            if (choice.probability < 0 || choice.probability > MAX_WEIGHT) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING,
                               "SkeletonActor: follow-up \"%s\" of group \"%s\" has probability %d, outside 0 to %d; skipped",
                               choice.groupName.c_str(), name.c_str(), choice.probability, MAX_WEIGHT);
                continue;
            }
            pending[bits].push_back(choice);
        }
    }

    // Targets may name groups defined after their own.
    for (auto const& entry : pending) {
        for (AnimationGroupDataAux const& aux : entry.second) {
            AnimationGroupData choice;
            if (sameIgnoringCase(aux.groupName, "none")) {
                choice.groupBits = 0;
            } else {
                auto target = mGroupBits.find(aux.groupName);
                if (target == mGroupBits.end())
                    continue;
                choice.groupBits = target->second;
            }
            choice.loops = aux.loops;
            choice.probability = aux.probability;
            choice.crossFade = aux.crossFade;
            mGroupTransitions[entry.first].push_back(choice);
        }
    }
}

void SkeletonActor::_readAnimations(_xmlNode* section)
{
    int index = 0;
    Property name, armature, value;
    for (Element child = Element(section).getChildIterator(); child.mCurrent != nullptr; ++child) {
        if (!attribute(child, "name", name) || !attribute(child, "armatureName", armature))
            continue;
        std::string const actorName = name.asString();
        std::string const armatureName = armature.asString();
        mAnimationNames.push_back(actorName);
        mArmatureNames.push_back(armatureName);
        mIndexByName[actorName] = index;
        mNameByIndex[index] = actorName;
        ++index;

        // A name listed again starts its masks over and keeps its earlier actions.
        AnimationData& data = mAnimations[actorName];
        data.groupMask = 0;
        data.sceneMask = ALL_SCENES;
        if (attribute(child, "canCrossFade", value))
            data.canCrossFade = value.asInt() == 1;

        Element scenes = firstChild(child, "Scenes");
        if (scenes.mCurrent != nullptr) {
            bool first = true;
            for (Element scene = scenes.getChildIterator(); scene.mCurrent != nullptr; ++scene) {
                if (!attribute(scene, "name", value))
                    continue;
                unsigned const bits = _sceneBitsFor(value.asString());
                data.sceneMask = first ? bits : (data.sceneMask | bits);
                first = false;
            }
        }

        Element groups = firstChild(child, "Groups");
        if (groups.mCurrent != nullptr) {
            for (Element group = groups.getChildIterator(); group.mCurrent != nullptr; ++group) {
                if (!attribute(group, "name", value))
                    continue;
                int const bits = _groupBitsFor(value.asString());
                data.groupMask |= bits;
                mGroupMembers[bits].push_back(actorName);
            }
        }

        Element events = firstChild(child, "Events");
        if (events.mCurrent != nullptr)
            _readEvents(events.mCurrent, armatureName, data);
    }
}

void SkeletonActor::_readEvents(_xmlNode* events, std::string const& armatureName, AnimationData& data)
{
    Animation* armature = mSkeleton != nullptr ? mSkeleton->mAnimationManager.getAnimation(armatureName) : nullptr;
    int nextMarker = 0;
    Property value;
    for (Element binding = Element(events).getChildIterator(); binding.mCurrent != nullptr; ++binding) {
        if (!attribute(binding, "type", value))
            continue;
        std::vector<AnimationEventType> types;
        int markerNumber = -1;
        for (std::string const& word : StringHelper::split(value.asString(), '|')) {
            bool known = false;
            AnimationEventType const type = eventTypeFor(word, known);
            if (!known)
                continue;
            if (type == AET_MARKER) {
                markerNumber = nextMarker++;
                Property time;
                if (armature != nullptr && attribute(binding, "time", time) && time.asFloat() != -1.0f)
                    armature->addMarker(time.asFloat(), markerNumber);
            }
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
        }

        EventActionList actions;
        for (Element child = binding.getChildIterator(); child.mCurrent != nullptr; ++child) {
            std::string const kind = child.getNodeName();
            if (kind == "SoundAction") {
                SoundActionData* sound = new SoundActionData();
                if (attribute(child, "sound", value)) {
                    sound->source = SS_GROUP;
                    sound->soundGroup = value.asInt();
                    if (attribute(child, "soundSpecific", value))
                        sound->soundIndex = value.asInt();
                } else if (attribute(child, "soundFile", value)) {
                    sound->source = SS_FILE;
                    sound->file = value.asString();
                    if (attribute(child, "isVO", value))
                        sound->voice = value.asInt() == 1;
                }
                actions.push_back(SharedPtr<EventActionData>(sound));
            } else if (kind == "PropAction") {
                if (!attribute(child, "propName", value))
                    continue;
                PropActionData* prop = new PropActionData();
                prop->propName = value.asString();
                if (attribute(child, "animationName", value)) {
                    prop->changeFlags |= PC_ANIMATION;
                    prop->spriteAnimationName = value.asString();
                }
                if (attribute(child, "playbackMode", value)) {
                    prop->playbackMode = SpriteAnimation::_parsePlaybackMode(value.asString());
                    if (attribute(child, "numLoops", value))
                        prop->spriteLoops = int16_t(value.asInt());
                }
                if (attribute(child, "visible", value)) {
                    prop->changeFlags |= PC_VISIBILITY;
                    prop->visible = value.asInt() != 0;
                }
                if (attribute(child, "relativeLayer", value)) {
                    prop->changeFlags |= PC_LAYER;
                    prop->relativeLayer = int16_t(value.asInt());
                }
                actions.push_back(SharedPtr<EventActionData>(prop));
            } else if (kind == "AnimationAction") {
                if (!attribute(child, "animation", value))
                    continue;
                AnimationActionData* animation = new AnimationActionData();
                animation->name = value.asString();
                if (attribute(child, "isSpecific", value))
                    animation->specific = value.asInt() != 0;
                if (attribute(child, "crossFade", value))
                    animation->crossFade = value.asInt() != 0;
                if (attribute(child, "loops", value))
                    animation->loops = value.asInt();
                if (attribute(child, "playOffset", value))
                    animation->playOffset = value.asFloat();
                actions.push_back(SharedPtr<EventActionData>(animation));
            } else if (kind == "EmitterAction") {
                if (!attribute(child, "emitterIndex", value))
                    continue;
                EmitterActionData* emitter = new EmitterActionData();
                emitter->emitterIndex = value.asInt();
                if (attribute(child, "active", value))
                    emitter->active = value.asInt() != 0;
                if (attribute(child, "numParticles", value))
                    emitter->particleCount = value.asInt();
                actions.push_back(SharedPtr<EventActionData>(emitter));
            }
        }

        for (SharedPtr<EventActionData> const& action : actions)
            action->markerNumber = int16_t(markerNumber);
        for (AnimationEventType type : types) {
            EventActionList& list = data.eventActions[type];
            list.insert(list.end(), actions.begin(), actions.end());
        }
    }
    auto markers = data.eventActions.find(AET_MARKER);
    if (markers != data.eventActions.end())
        std::stable_sort(markers->second.begin(), markers->second.end(), &SkeletonActor::eventActionPtrPredicate);
}

void SkeletonActor::_readProps(_xmlNode* section)
{
    int position = -1;
    Property value;
    for (NamedElement child = Element(section).getChildNamedIterator("Prop"); child.mCurrent != nullptr; ++child) {
        ++position;
        Property spriteFile;
        if (!attribute(child, "sprite", spriteFile))
            continue;
        std::string name = "prop" + std::to_string(position);
        if (attribute(child, "name", value))
            name = value.asString();

        Prop* prop = new Prop();
        if (attribute(child, "type", value)) {
            for (std::string const& word : StringHelper::split(value.asString(), '|')) {
                if (word == "skeleton")
                    prop->typeFlags |= PT_SKELETON;
                else if (word == "scene")
                    prop->typeFlags |= PT_SCENE;
            }
        }
        if ((prop->typeFlags & PT_SCENE) != 0 && attribute(child, "scenes", value)) {
            for (std::string const& scene : StringHelper::split(value.asString(), '|')) {
                auto bits = mSceneBits.find(scene);
                if (bits != mSceneBits.end())
                    prop->sceneMask |= bits->second;
            }
        }
        if (attribute(child, "startAnimation", value))
            prop->startAnimation = value.asString();
        if (attribute(child, "relativeLayer", value))
            prop->relativeLayer = value.asInt();
        Vector2 relativePos(0.0f, 0.0f);
        if (attribute(child, "relativePos", value))
            relativePos = value.asVector2();
        Vector2 scale(1.0f, 1.0f);
        if (attribute(child, "relativeScale", value)) {
            Vector2 const given = value.asVector2();
            scale = Vector2(given.x, -given.y);
        }
        float angle = 0.0f;
        if (attribute(child, "relativeAngle", value))
            angle = value.asFloat();

        prop->sprite = new Sprite(name, Vector2(0.0f, 0.0f), angle, scale, 0);
        prop->sprite->loadFromXML(spriteFile.asString(), SharedPtr<Callback>());
        if (attribute(child, "visible", value))
            prop->sprite->mVisible = value.asInt() != 0;

        if (prop->typeFlags == 0) {
            // A free prop is placed once, where the skeleton stands now.
            Vector2 const origin = mSkeleton != nullptr ? mSkeleton->getWorldPosition() : mPosition;
            Vector2 const scaleNow = mSkeleton != nullptr ? mSkeleton->getWorldScale() : mScale;
            prop->sprite->setLocalPosition(origin + scaleNow * relativePos);
        } else {
            prop->sprite->setLocalPosition(relativePos);
        }
        if ((prop->typeFlags & PT_SKELETON) != 0 && mSkeleton != nullptr) {
            Node* parent = mSkeleton;
            if (attribute(child, "bone", value))
                parent = mSkeleton->getBone(value.asString());
            if (parent != nullptr)
                parent->addChild(prop->sprite);
        }

        auto earlier = mProps.find(name);
        if (earlier != mProps.end()) {
            // Replaced: the earlier prop is nobody's any more.
            delete earlier->second->sprite;
            delete earlier->second;
            earlier->second = prop;
        } else {
            mProps[name] = prop;
        }
    }
}

void SkeletonActor::_readEmitters(_xmlNode* section)
{
    Property path, value;
    for (NamedElement child = Element(section).getChildNamedIterator("Emitter"); child.mCurrent != nullptr;
         ++child) {
        if (!attribute(child, "path", path))
            continue;
        ParticleEmitter* emitter = new ParticleEmitter(0);
        emitter->loadFromXML(path.asString(), SharedPtr<Callback>());
        if (mSkeleton != nullptr && attribute(child, "baseNode", value)) {
            if (Node* parent = mSkeleton->getNode(value.asString()))
                parent->addChild(emitter);
        }
        for (NamedElement zone = child.getChildNamedIterator("EmitterZone"); zone.mCurrent != nullptr; ++zone) {
            if (!attribute(zone, "position", value))
                continue;
            ParticleEmitter::EmitterZone z;
            z.position = value.asVector2();
            if (attribute(zone, "radius", value))
                z.radius = value.asFloat();
            if (attribute(zone, "rect", value))
                z.rect = value.asVector2();
            if (attribute(zone, "ringparticles", value) && ParticleEmitter::acceptRingParticles(value.asInt()))
                z.ringParticles = value.asInt();
            if (attribute(zone, "ringradius", value))
                z.ringRadius = value.asFloat();
            emitter->mZones.push_back(z);
        }
        mEmitters.push_back(emitter);
    }
}

// --- Init --------------------------------------------------------------------

void SkeletonActor::init(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace)
{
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
        mPendingSceneName = sceneName;
        mPendingByName = true;
        return;
    }
    auto scene = mSceneBits.find(sceneName);
    _applyInit(position, scene != mSceneBits.end() ? scene->second : ALL_SCENES, scale, screenSpace);
}

void SkeletonActor::_applyInit(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace)
{
    mSceneSelection = sceneMask;
    mShownProps.clear();
    for (auto const& entry : mProps) {
        Prop* prop = entry.second;
        if ((prop->sceneMask & mSceneSelection) == 0)
            continue;
        if (!prop->startAnimation.empty())
            prop->sprite->playAnimation(prop->startAnimation);
        mShownProps[entry.first] = prop;
    }
    for (auto const& entry : mProps)
        entry.second->sprite->mScreenSpace = screenSpace;

    mPosition = position;
    mScale = scale;
    mScreenSpace = screenSpace;
    if (mSkeleton != nullptr) {
        mSkeleton->setLocalPosition(mPosition);
        mSkeleton->setLocalAngle(mAngle);
        mSkeleton->setLocalScale(mScale);
        mSkeleton->setScreenSpace(mScreenSpace);
        mInitApplied = true;
    }
}

// --- Playing -----------------------------------------------------------------

AnimationPlaybackMode SkeletonActor::_modeFromLoops(int loops)
{
    return loops == 0 ? APM_ONCE : APM_LOOP;
}

void SkeletonActor::playAnimation(std::string const& name, AnimationSoundState soundState, float startTime,
                                  AnimationPlaybackMode mode, int loops, bool crossFade)
{
    auto found = mIndexByName.find(name);
    // An unknown name stands for the first animation from now on.
    if (found == mIndexByName.end())
        found = mIndexByName.insert(std::make_pair(name, 0)).first;
    _playAnimation(found->second, soundState, startTime, mode, loops, crossFade);
}

void SkeletonActor::playAnimation(std::string const& name, float startTime, AnimationPlaybackMode mode, int loops,
                                  bool crossFade)
{
    playAnimation(name, mSoundState, startTime, mode, loops, crossFade);
}

void SkeletonActor::_playAnimation(int index, AnimationSoundState soundState, float startTime,
                                   AnimationPlaybackMode mode, int loops, bool crossFade)
{
    if (!mLoaded || mSkeleton == nullptr || index < 0 || size_t(index) >= mAnimationNames.size())
        return;
    _clearNonSceneProps();
    for (ParticleEmitter* emitter : mEmitters)
        emitter->mActive = false;
    mSoundState = soundState;
    mCurrentAnimation = index;

    // Copies: the play raises events whose actions may start yet another animation.
    std::string const armature = mArmatureNames[size_t(index)];
    bool canCrossFade = true;
    auto data = mAnimations.find(mAnimationNames[size_t(index)]);
    if (data != mAnimations.end())
        canCrossFade = data->second.canCrossFade;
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
    int pick = std::rand() % count;
    for (int examined = 1;; ++examined) {
        auto data = mAnimations.find(members[size_t(pick)]);
        if (data != mAnimations.end() && (data->second.sceneMask & mSceneSelection) != 0) {
            playAnimation(members[size_t(pick)], soundState, 0.0f, mode, loops, crossFade);
            return;
        }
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
    for (auto entry = mShownProps.begin(); entry != mShownProps.end();) {
        if ((entry->second->typeFlags & PT_SCENE) == 0)
            entry = mShownProps.erase(entry);
        else
            ++entry;
    }
}

// --- Events ------------------------------------------------------------------

bool SkeletonActor::eventActionPtrPredicate(SharedPtr<EventActionData> const& a, SharedPtr<EventActionData> const& b)
{
    return a->markerNumber < b->markerNumber;
}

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

    int const index = _indexForArmature(armatureName);
    if (index < 0)
        return;
    auto data = mAnimations.find(mAnimationNames[size_t(index)]);
    if (data == mAnimations.end())
        return;
    if (mEventDepth >= MAX_EVENT_DEPTH) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: events of \"%s\" nest %d deep, this one is dropped",
                       armatureName.c_str(), mEventDepth);
        return;
    }
    if (type != AET_MARKER)
        mLastEvent = type;

    int const groupMask = data->second.groupMask;
    EventActionList actions;
    auto list = data->second.eventActions.find(type);
    if (list != data->second.eventActions.end())
        actions = list->second;

    ++mEventDepth;
    bool handled = false;
    for (SharedPtr<EventActionData> const& action : actions) {
        if (type == AET_MARKER && action->markerNumber != value)
            continue;
        _doEventAction(action);
        handled = action->kind == EAK_ANIMATION;
    }

    if (type == AET_FINISHED && !handled) {
        AnimationGroupData const* chosen = nullptr;
        for (auto const& entry : mGroupTransitions) {
            if ((entry.first & groupMask) == 0 || entry.second.empty())
                continue;
            long long sum = 0;
            for (AnimationGroupData const& choice : entry.second)
                sum += choice.probability;
            if (sum == 0)
                continue;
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
        if (chosen != nullptr && chosen->groupBits != 0) {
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
        if (mShownProps.find(change.propName) == mShownProps.end()) {
            mShownProps[change.propName] = prop;
            if (!sprite->mCurrentAnimation.isNull())
                sprite->mCurrentAnimation->stop();
        }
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
        if (play.specific)
            playAnimation(play.name, mSoundState, play.playOffset, _modeFromLoops(play.loops), play.loops,
                          play.crossFade);
        else
            playAnimationFromGroup(play.name, mSoundState, _modeFromLoops(play.loops), play.loops, play.crossFade);
        return;
    }
    case EAK_EMITTER: {
        EmitterActionData const& change = static_cast<EmitterActionData const&>(*action);
        if (change.emitterIndex < 0 || size_t(change.emitterIndex) >= mEmitters.size())
            return;
        ParticleEmitter* emitter = mEmitters[size_t(change.emitterIndex)];
        emitter->mActive = change.active;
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

// --- Per frame ---------------------------------------------------------------

void SkeletonActor::update(float dt)
{
    if (mSkeleton != nullptr)
        mSkeleton->update(dt);
    for (auto const& entry : mProps) {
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
    mAngle = angle;
    if (mSkeleton != nullptr)
        mSkeleton->setLocalAngle(angle);
}

void SkeletonActor::setColor(Color const& color)
{
    if (mSkeleton != nullptr)
        mSkeleton->setColor(color);
}

std::string SkeletonActor::getArmatureAnimationForActorAnimation(std::string const& name)
{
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
    return (group->second & data->second.groupMask) != 0;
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
    if (mCurrentAnimation < 0 || static_cast<size_t>(mCurrentAnimation) >= mArmatureNames.size())
        return std::string();
    return mArmatureNames[static_cast<size_t>(mCurrentAnimation)];
}

} // namespace Tavrin

