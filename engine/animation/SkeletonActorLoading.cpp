// Reading the skeleton actor's description: its scenes, groups and their
// follow-ups, animations with the actions bound to their events, props and emitters.
#include "engine/animation/SkeletonActor.h"

#include "engine/animation/Animation.h"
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

#include <algorithm>

namespace Tavrin {

namespace {

// Turns an XML animation list into the tables a skeleton actor plays from. The skeleton and the
// description are requested separately. When the description arrives, its sections are read in a
// fixed order, because animations and props refer to scene and group names that have been given
// bits by then. Scenes and groups become single bits, so membership can be held in one integer
// mask per animation. Event bindings become shared action objects filed by event type. An init
// that came in before loading finished is held back and applied once the description has been
// dealt with.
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
    // The named iterator's current node is null when nothing matches, and wrapping it gives the
    // empty iterator that callers recognise by a null mCurrent.
    return Element(element.getChildNamedIterator(name).mCurrent);
}

// Lets "None" and "NONE" stand for the reserved group name "none". Lookups of ordinary group names
// do not go through here and stay case-sensitive.
bool sameIgnoringCase(std::string const& a, std::string const& b)
{
    return StringHelper::toLower(a) == StringHelper::toLower(b);
}

// An unknown word also returns AET_PLAY, so the result means nothing until known has been tested.
// Case is ignored, so "Looped" and "looped" give the same type.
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

// --- Loading -----------------------------------------------------------------

void SkeletonActor::loadSkeletonWithAnimationDescriptions(std::string const& name, std::string const& skeletonFile,
                                                          std::string const& descriptionFile)
{
    // The skeleton is requested before the description because the readers of events, props and
    // emitters look into mSkeleton. While it is null they add no markers to an armature and attach
    // nothing to bones or nodes.
    loadSkeleton(name, skeletonFile);
    // Emptied before the read is requested, so that if the file cannot be read the actor has no
    // animations, instead of keeping names and masks that belong to an earlier description.
    _clearAnimationGroupData();
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
        new MemberCallback<SkeletonActor>(this, &SkeletonActor::_xmlFileLoaded)));
    FileManager::getInstancePtr()->readFile(descriptionFile, read, PropertyList(),
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void SkeletonActor::loadSkeleton(std::string const& name, std::string const& skeletonFile)
{
    // The old skeleton goes at once, not when the new one arrives, so mSkeleton has to be tested
    // for null by code that runs in between.
    _deleteSkeleton();
    Skeleton::loadSkeletonWithCallback(skeletonFile, mSkeletonLoadedCallback, mPosition, mAngle, mScale, name);
}

// Receives the address of a skeleton pointer and takes that skeleton over as the actor's own. A
// null address or a null skeleton leaves the present one in place.
void SkeletonActor::_skeletonLoaded(void* params)
{
    Skeleton** delivered = static_cast<Skeleton**>(params);
    if (delivered == nullptr || *delivered == nullptr)
        return;
    // Two requests in flight: the later skeleton replaces the earlier one.
    _deleteSkeleton();
    mSkeleton = *delivered;
    // Registered on the skeleton just taken over, because each skeleton has its own animation
    // manager. Without this, its animation events would not reach the actor and the actions bound
    // in the description would not run.
    mSkeleton->mAnimationManager.registerEventCallback(
        this, static_pointer_cast<Callback>(SharedPtr<MemberCallback<SkeletonActor>>(
                  new MemberCallback<SkeletonActor>(this, &SkeletonActor::_animationEventCallback))));
    // Until an init has been applied, the skeleton is placed from the actor's fields as they stand
    // at delivery. Screen space has to be set here in any case, since the load request does not
    // carry it.
    if (!mInitApplied) {
        mSkeleton->setLocalPosition(mPosition);
        mSkeleton->setLocalScale(mScale);
        mSkeleton->setScreenSpace(mScreenSpace);
    }
}

// Drops the name, index, bit and transition tables together. They refer to one another by name,
// index and group bit, so clearing just some of them would leave entries pointing at bits that now
// mean another group.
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

// Parses the delivered buffer section by section, then marks the actor loaded and applies an init
// that was waiting. The loaded mark is set after a failed read or a wrong root element too, so a
// waiting init is not held up by a bad file.
void SkeletonActor::_xmlFileLoaded(void* params)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    if (record != nullptr && record->buffer != nullptr) {
        {
            // The inner braces end the document's life before the buffer it was built on is
            // deleted below.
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
        // The callback owns the buffer and frees it. Setting the pointer to null keeps the record
        // from pointing at freed memory.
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
        // A scene asked for by name can be turned into bits only now, after the Scenes section has
        // been read. A name that is not in the table selects all scenes.
        if (mPendingByName) {
            auto scene = mSceneBits.find(mPendingSceneName);
            mask = scene != mSceneBits.end() ? scene->second : ALL_SCENES;
        }
        // Both pending marks are down before the init is applied, so the request counts as used up
        // by the time _applyInit runs.
        mPendingByName = false;
        _applyInit(mPendingPosition, mask, mPendingScale, mPendingScreenSpace);
    }
}

// An unknown scene is entered with no bits and gives 0. Or-ing that into a mask changes nothing,
// so a misspelt scene name adds no scene to an animation.
unsigned SkeletonActor::_sceneBitsFor(std::string const& name)
{
    auto found = mSceneBits.find(name);
    if (found == mSceneBits.end())
        found = mSceneBits.insert(std::make_pair(name, 0u)).first;
    return found->second;
}

// Works like _sceneBitsFor: an unknown group is entered with 0, the same value that "none" has,
// and adds nothing to a group mask.
int SkeletonActor::_groupBitsFor(std::string const& name)
{
    auto found = mGroupBits.find(name);
    if (found == mGroupBits.end())
        found = mGroupBits.insert(std::make_pair(name, 0)).first;
    return found->second;
}

// Gives each named scene the next free bit in file order: the first gets 1, the second 2, the
// third 4. Changing the order in the file changes the bits, so masks are meaningful only together
// with the description they came from.
void SkeletonActor::_readScenes(_xmlNode* section)
{
    int count = 0;
    Property name;
    for (Element child = Element(section).getChildIterator(); child.mCurrent != nullptr; ++child) {
        // A child without a name is skipped before the count goes up, so it uses up no bit.
        if (!attribute(child, "name", name))
            continue;
        // A 33rd scene has no bit left; shifting by 32 would be undefined.
        mSceneBits[name.asString()] = count < MAX_BITS ? (1u << count) : 0u;
        ++count;
    }
    if (count > MAX_BITS)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: %d scenes, only %d can be told apart", count, MAX_BITS);
}

// Works in two passes. The first hands out group bits and collects follow-ups by target name, and
// the second turns those names into bits once every group in the section is known.
void SkeletonActor::_readGroups(_xmlNode* section)
{
    std::map<int, std::vector<AnimationGroupDataAux>> pending;
    int count = 0;
    Property value;
    for (Element child = Element(section).getChildIterator(); child.mCurrent != nullptr; ++child) {
        if (!attribute(child, "name", value))
            continue;
        std::string const name = value.asString();
        // The reserved name stands for no group. It has the value 0, takes no bit, and any
        // follow-ups listed under it are not read.
        if (sameIgnoringCase(name, "none")) {
            mGroupBits[name] = 0;
            continue;
        }
        if (count >= MAX_BITS) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "SkeletonActor: group \"%s\" is past the %d that can be told apart",
                           name.c_str(), MAX_BITS);
            // The group keeps its name in the table, but with 0 it cannot be told from "none". Its
            // follow-ups are left unread because transitions are keyed by the group's bits.
            mGroupBits[name] = 0;
            ++count;
            continue;
        }
        // Shifted as unsigned because the 32nd group takes the top bit, which a signed 1 cannot be
        // shifted into without overflow. That group's value is negative as an int, so tests on
        // group bits should compare with 0 and not ask for greater than 0.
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
            // Filed under the bits of the group it follows, with the target still a name, since
            // the target may not have its bits yet.
            pending[bits].push_back(choice);
        }
    }

    // Targets may name groups defined after their own.
    for (auto const& entry : pending) {
        for (AnimationGroupDataAux const& aux : entry.second) {
            AnimationGroupData choice;
            // Handled apart from the lookup so that "none" works as a target even when the section
            // does not list it as a group.
            if (sameIgnoringCase(aux.groupName, "none")) {
                choice.groupBits = 0;
            } else {
                auto target = mGroupBits.find(aux.groupName);
                // A follow-up whose target was never defined is dropped without a message, and the
                // group's other follow-ups keep their weights. With weights 30 and 70 and the
                // second target unknown, just the 30 is left.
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

// Fills the name and index tables and the AnimationData for each child that has both a name and an
// armature name. Scene and group masks are built from the bits handed out earlier, so this has to
// run after _readScenes and _readGroups.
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
        // The index counts accepted entries only, so it matches the positions in mAnimationNames
        // and mArmatureNames. If a name is listed twice, both positions stay in those lists while
        // the name itself leads to the later one.
        mIndexByName[actorName] = index;
        mNameByIndex[index] = actorName;
        ++index;

        // A name listed again starts its masks over and keeps its earlier actions.
        AnimationData& data = mAnimations[actorName];
        data.groupMask = 0;
        data.sceneMask = ALL_SCENES;
        // Without the attribute the value already in data stays. Here only 1 means yes, whereas
        // the crossFade attributes of follow-ups and animation actions accept any number but 0.
        if (attribute(child, "canCrossFade", value))
            data.canCrossFade = value.asInt() == 1;

        Element scenes = firstChild(child, "Scenes");
        if (scenes.mCurrent != nullptr) {
            bool first = true;
            for (Element scene = scenes.getChildIterator(); scene.mCurrent != nullptr; ++scene) {
                if (!attribute(scene, "name", value))
                    continue;
                unsigned const bits = _sceneBitsFor(value.asString());
                // The first named scene replaces the ALL_SCENES default and the later ones are
                // added to it. Scenes with bits 1 and 4 give 5. Without this distinction the mask
                // would stay at all scenes whatever was listed.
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
                // Members are listed under the group's bits, so names that resolve to 0 share the
                // one list under key 0.
                mGroupMembers[bits].push_back(actorName);
            }
        }

        Element events = firstChild(child, "Events");
        if (events.mCurrent != nullptr)
            _readEvents(events.mCurrent, armatureName, data);
    }
}

// Reads each binding's event words and actions, then files the same action objects under every
// event type named. Marker numbers start again at 0 on each call and link an action to the marker
// placed on the armature animation.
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
                // Each marker word takes a number even when no marker is placed, so numbers follow
                // the order in the file: the first marker binding gets 0, the next 1. A missing
                // time, or a time of -1, means that no marker is added.
                markerNumber = nextMarker++;
                Property time;
                if (armature != nullptr && attribute(binding, "time", time) && time.asFloat() != -1.0f)
                    armature->addMarker(time.asFloat(), markerNumber);
            }
            // A repeated word such as "began|began" must not list the type twice, or the binding's
            // actions would be appended twice and run twice for one event.
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
        }

        EventActionList actions;
        for (Element child = binding.getChildIterator(); child.mCurrent != nullptr; ++child) {
            std::string const kind = child.getNodeName();
            if (kind == "SoundAction") {
                SoundActionData* sound = new SoundActionData();
                // A sound group wins over a sound file when both are given, and soundSpecific and
                // isVO are each read only with the source they belong to.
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
                // Tested before the object is created, so skipping the entry leaves nothing to
                // free. The animation and emitter branches below do the same.
                if (!attribute(child, "propName", value))
                    continue;
                PropActionData* prop = new PropActionData();
                prop->propName = value.asString();
                if (attribute(child, "animationName", value)) {
                    // The flag records that the attribute was present, which the value alone
                    // cannot show: a layer of 0 that was asked for looks the same as a layer that
                    // was never mentioned.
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

        // Bindings without a marker word store -1, which no marker has because numbering starts at
        // 0.
        for (SharedPtr<EventActionData> const& action : actions)
            action->markerNumber = int16_t(markerNumber);
        // With "began|looped" both lists hold pointers to the same objects, so a change made to an
        // action through one list shows in the other.
        for (AnimationEventType type : types) {
            EventActionList& list = data.eventActions[type];
            list.insert(list.end(), actions.begin(), actions.end());
        }
    }
    auto markers = data.eventActions.find(AET_MARKER);
    // An animation listed twice appends a second run of marker numbers starting at 0 after its
    // earlier ones, so reading order alone does not keep the list in order. The stable sort leaves
    // actions that compare equal in the order they were read.
    if (markers != data.eventActions.end())
        std::stable_sort(markers->second.begin(), markers->second.end(), &SkeletonActor::eventActionPtrPredicate);
}

void SkeletonActor::_readProps(_xmlNode* section)
{
    int position = -1;
    Property value;
    for (NamedElement child = Element(section).getChildNamedIterator("Prop"); child.mCurrent != nullptr; ++child) {
        // Counted before the sprite test, so generated names follow the position in the file. If
        // the second of three props has no sprite and the third has no name, the third is still
        // "prop2".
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
                // These words are matched exactly, unlike the event words. If none matches,
                // typeFlags stays 0 and the prop is treated as a free one below.
                if (word == "skeleton")
                    prop->typeFlags |= PT_SKELETON;
                else if (word == "scene")
                    prop->typeFlags |= PT_SCENE;
            }
        }
        // Looked up with find and not through _sceneBitsFor, so an unknown scene adds nothing to
        // the mask and no entry to the scene table.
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
            // The offset is stretched by the scale but not turned by the skeleton's angle. Later
            // movement of the skeleton does not carry the prop along, since it gets no parent
            // here.
            prop->sprite->setLocalPosition(origin + scaleNow * relativePos);
        } else {
            prop->sprite->setLocalPosition(relativePos);
        }
        if ((prop->typeFlags & PT_SKELETON) != 0 && mSkeleton != nullptr) {
            Node* parent = mSkeleton;
            // Without a bone attribute the sprite hangs on the skeleton itself. If the named bone
            // is not found, the sprite gets no parent but the prop is still kept.
            if (attribute(child, "bone", value))
                parent = mSkeleton->getBone(value.asString());
            if (parent != nullptr)
                parent->addChild(prop->sprite);
        }

        // Names are unique keys, so the later of two props with one name wins. The old sprite is
        // deleted first because it is reached through the old prop.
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

// Creates an emitter for each entry with a path, hangs it on the skeleton's named node if there is
// one, and adds its zones. Emitters without a parent are kept in mEmitters as well.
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
            // A count that acceptRingParticles turns down is ignored and the zone keeps its
            // default.
            if (attribute(zone, "ringparticles", value) && ParticleEmitter::acceptRingParticles(value.asInt()))
                z.ringParticles = value.asInt();
            if (attribute(zone, "ringradius", value))
                z.ringRadius = value.asFloat();
            emitter->mZones.push_back(z);
        }
        mEmitters.push_back(emitter);
    }
}

} // namespace Tavrin
