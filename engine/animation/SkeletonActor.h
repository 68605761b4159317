// An animated character built on a skeleton and its actor description: named
// animations and random picks from groups limited to a scene, the sounds,
// props, animations and particle emitters bound to their events, and weighted
// follow-up groups when an animation finishes.
#pragma once

#include "engine/animation/AnimationPlaybackMode.h"
#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/SpriteAnimation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class AnimationManager;

class ParticleEmitter;
class Skeleton;
class Sprite;
class SpriteBatch;

// Never copied: it owns its skeleton, prop sprites and emitters.
class SkeletonActor : private Utilities::noncopyable_::noncopyable {
public:
    // Whether the actor runs the sound actions of the animations it plays.
    enum AnimationSoundState {
        ASS_SOUNDS_ON = 0,
        ASS_SOUNDS_OFF = 1,
        // Only while the last event other than a marker is play: during the
        // first run of each played animation.
        ASS_SOUNDS_FIRST_RUN = 2,
    };

    enum EventActionKind : int16_t {
        EAK_SOUND = 1,
        EAK_PROP = 2,
        EAK_ANIMATION = 3,
        EAK_EMITTER = 4,
    };

    enum PropType : unsigned {
        PT_SKELETON = 1,
        PT_SCENE = 2,
    };

    enum PropChange : unsigned {
        PC_VISIBILITY = 2,
        PC_ANIMATION = 4,
        PC_LAYER = 16,
    };

    enum SoundSource : int {
        SS_GROUP = 0,
        SS_FILE = 1,
    };

    static constexpr unsigned ALL_SCENES = 0xFFFFFFFFu;
    // Seconds of the cross-fade into an animation that allows one.
    static constexpr float CROSS_FADE_TIME = 0.5f;
    // Members of a group looked at before the pick gives up on the scene.
    static constexpr int MAX_GROUP_DRAWS = 11;

    class EventActionData {
    public:
        explicit EventActionData(int16_t actionKind) : markerNumber(-1), kind(actionKind) {}
        virtual ~EventActionData() {}

        // -1 unless the action belongs to a marker.
        int16_t markerNumber;
        int16_t kind;
    };

    class SoundActionData : public EventActionData {
    public:
        SoundActionData() : EventActionData(EAK_SOUND) {}

        int soundGroup = -1;
        // -1 picks a sound of the group at random.
        int soundIndex = -1;
        std::string file;
        int source = SS_GROUP;
        bool voice = false;
    };

    class PropActionData : public EventActionData {
    public:
        PropActionData() : EventActionData(EAK_PROP) {}

        int playbackMode = SpriteAnimation::PM_ONCE;
        // PropChange bits: what the action touches.
        unsigned changeFlags = 0;
        int16_t spriteLoops = -1;
        int16_t relativeLayer = -1;
        bool visible = true;
        std::string spriteAnimationName;
        std::string propName;
    };

    class AnimationActionData : public EventActionData {
    public:
        AnimationActionData() : EventActionData(EAK_ANIMATION) {}

        // A group name, or an actor animation's name when specific.
        std::string name;
        float playOffset = 0.0f; // seconds
        int loops = 0;
        bool crossFade = true;
        bool specific = false;
    };

    class EmitterActionData : public EventActionData {
    public:
        EmitterActionData() : EventActionData(EAK_EMITTER) {}

        int emitterIndex = -1;
        // -2 leaves the emitter's count alone; -1 is without limit.
        int particleCount = -2;
        bool active = false;
    };

    typedef std::vector<SharedPtr<EventActionData>> EventActionList;

    struct AnimationData {
        int groupMask = 0;
        unsigned sceneMask = ALL_SCENES;
        // By event type; the marker list is ordered by marker number.
        std::map<AnimationEventType, EventActionList> eventActions;
        bool canCrossFade = true;
    };

    // One follow-up choice of a group.
    struct AnimationGroupData {
        int groupBits = 0; // 0 plays nothing
        int loops = 0;
        int probability = 1;
        bool crossFade = true;
    };

    // A follow-up choice as the file names it, before every group is known.
    struct AnimationGroupDataAux {
        std::string groupName;
        int loops = 0;
        int probability = 1;
        bool crossFade = true;
    };

    struct Prop {
        Sprite* sprite = nullptr; // owned
        // PropType bits.
        unsigned typeFlags = 0;
        unsigned sceneMask = 0;
        int relativeLayer = 0;
        std::string startAnimation;
    };

    SkeletonActor();
    ~SkeletonActor();

    void loadSkeletonWithAnimationDescriptions(std::string const& name, std::string const& skeletonFile,
                                               std::string const& descriptionFile);
    void loadSkeleton(std::string const& name, std::string const& skeletonFile);

    void init(Vector2 const& position, std::string const& sceneName, Vector2 const& scale, bool screenSpace);
    void init(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace);

    void playAnimation(std::string const& name, AnimationSoundState soundState, float startTime,
                       AnimationPlaybackMode mode, int loops, bool crossFade);
    void playAnimation(std::string const& name, float startTime, AnimationPlaybackMode mode, int loops,
                       bool crossFade);
    void _playAnimation(int index, AnimationSoundState soundState, float startTime, AnimationPlaybackMode mode,
                        int loops, bool crossFade);

    void playAnimationFromGroup(std::string const& groupName, AnimationSoundState soundState,
                                AnimationPlaybackMode mode, int loops, bool crossFade);
    void playAnimationFromGroup(std::string const& groupName, AnimationPlaybackMode mode, int loops,
                                bool crossFade);
    void _playAnimationFromGroup(int groupBits, AnimationSoundState soundState, AnimationPlaybackMode mode,
                                 int loops, bool crossFade);

    void update(float dt);
    void draw(SpriteBatch* batch, bool withProps);
    void drawProps(SpriteBatch* batch);

    void setPosition(Vector2 const& position);
    void setAngle(float angle);
    void setColor(Color const& color);

    // Another listener of the skeleton's animation events, keyed by its owner;
    // a later registration of the same key replaces the earlier one. Without
    // a loaded skeleton nothing is registered.
    void registerAnimationEventCallback(void* key, SharedPtr<Callback> callback);
    void unregisterAnimationEventCallback(void* key);
    // The armature animation of the animation playing now; empty when none.
    std::string getCurrentArmatureAnimation() const;
    Vector2 const& getPosition() const { return mPosition; }

    // "ERR" for a name the description never listed.
    std::string getArmatureAnimationForActorAnimation(std::string const& name);
    bool isCurrentAnimationMemberOfGroup(std::string const& groupName);
    bool isAnimationMemberOfGroup(std::string const& groupName, std::string const& animationName);
    // The actor animation playing now, empty when none.
    std::string getCurrentAnimationName() const;
    bool hasAnimation(std::string const& name) const { return mIndexByName.count(name) != 0; }
    // Whether a play of the named animation would move the skeleton: the
    // actor lists it and its skeleton holds the armature animation. A screen
    // that waits for an animation's end asks first.
    bool canPlayAnimation(std::string const& name) const;
    // Null until a skeleton is loaded.
    AnimationManager* getAnimationManager();
    Skeleton* getSkeleton() { return mSkeleton; }

    void _skeletonLoaded(void* params);
    void _xmlFileLoaded(void* params);
    void _animationEventCallback(void* params);
    void _doEventAction(SharedPtr<EventActionData> const& action);
    void _clearNonSceneProps();
    void _clearAnimationGroupData();

    static bool eventActionPtrPredicate(SharedPtr<EventActionData> const& a, SharedPtr<EventActionData> const& b);

    // What the actor is made of: its skeleton, props and emitters.
    Skeleton* mSkeleton; // owned
    std::map<std::string, Prop*> mProps; // owned
    std::map<std::string, Prop*> mShownProps;
    std::vector<ParticleEmitter*> mEmitters; // owned
    // Where it stands, the scenes it shows, and what plays now.
    Vector2 mPosition;
    float mAngle; // radians
    Vector2 mScale;
    int mCurrentAnimation; // -1: none
    unsigned mSceneSelection;
    bool mScreenSpace;
    bool mInitApplied;
    int mLastEvent; // an AnimationEventType other than marker
    AnimationSoundState mSoundState;
    // An init that arrived before the description, applied once it is read.
    bool mInitPending;
    Vector2 mPendingPosition;
    Vector2 mPendingScale;
    bool mPendingScreenSpace;
    // By index, in description order; read by the screens that list them.
    std::vector<std::string> mAnimationNames;
    std::vector<std::string> mArmatureNames;
    std::map<std::string, int> mIndexByName;
    std::map<int, std::string> mNameByIndex;
    std::map<std::string, int> mGroupBits;
    std::map<std::string, unsigned> mSceneBits;
    std::map<std::string, AnimationData> mAnimations;
    std::map<int, std::vector<std::string>> mGroupMembers;
    std::map<int, std::vector<AnimationGroupData>> mGroupTransitions;
    bool mLoaded;

private:
    // Playing.
    static AnimationPlaybackMode _modeFromLoops(int loops);

    // Reading the description.
    void _readScenes(_xmlNode* section);
    void _readGroups(_xmlNode* section);
    void _readAnimations(_xmlNode* section);
    void _readEvents(_xmlNode* events, std::string const& armatureName, AnimationData& data);
    void _readProps(_xmlNode* section);
    void _readEmitters(_xmlNode* section);
    // Entered with bits 0 when unknown, as the description's own lookups do.
    unsigned _sceneBitsFor(std::string const& name);
    int _groupBitsFor(std::string const& name);

    // Events.
    // The index of the first animation played through that armature animation; -1 for none.
    int _indexForArmature(std::string const& armatureName) const;

    // Life cycle and placing.
    void _applyInit(Vector2 const& position, unsigned sceneMask, Vector2 const& scale, bool screenSpace);
    // Props and emitters hung under skeleton nodes have no parent any more.
    void _deleteSkeleton();

    // The one callback every skeleton request carries, so that the requests
    // still waiting can be withdrawn when the actor goes.
    SharedPtr<Callback> mSkeletonLoadedCallback;
    // A by-name init that arrived before the description: resolved once the scenes are known.
    std::string mPendingSceneName;
    bool mPendingByName;
    // Nesting of event dispatches: actions that start animations raise events of their own.
    int mEventDepth;
};

} // namespace Tavrin
