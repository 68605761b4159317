// Where fluid enters and leaves a level: an open spout pours its queue by
// itself (on its timers), a touch spout while held; a drain swallows what
// touches it, a forwarder hands caught particles on to other spouts and its
// first generator, and the particlinator consumes what it is fed until black
// ooze breaks it.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/RingBuffer.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/fluids/ParticleDescription.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {
class ParticleEmitter;
}

namespace Varno {

class Fluids;
class FluidConverter;
class Generator;
class WaterBalloon;

class Spout : public InteractiveObject {
public:
    // The numbers "SpoutType" selects; any unknown text is a forwarder.
    enum SpoutType : int32_t {
        ST_OPEN = 0,
        ST_TOUCH = 1,
        ST_DRAIN = 2,
        ST_FORWARDER = 3,
        ST_PARTICLINATOR = 4,
    };
    enum FluidTemperature : int32_t { FT_NEUTRAL = 0, FT_HOT = 1, FT_COLD = 2 };
    // The one report a spout makes: a particle left or passed it.
    enum SpoutState : int32_t { SS_PARTICLE_OUT = 1 };

    static constexpr int NUM_LOOPS_FIND_SPAWN_POS = 3;
    static constexpr int RECENT_PARTICLES = 3;
    static constexpr int SOUND_GROUP_TOUCH_DOWN = 90;
    static constexpr int SOUND_GROUP_TOUCH_UP = 91;
    static constexpr int SOUND_GROUP_PARTICLINATOR = 350;
    static constexpr float VALVE_OPEN_ANGLE = 2.3561945f;
    static constexpr float VALVE_DEGREES_PER_SECOND = 270.0f;
    static constexpr float SHOOT_TIME = 0.5f;
    static constexpr float PARTICLINATOR_EXPLOSION_POWER = 4000.0f;
    static constexpr int DEFAULT_QUEUE_THRESHOLD = 1000000;
    // The most one addParticles queues, and the largest share a target may have.
    static constexpr int MAX_PARTICLES_PER_ADD = 1000000;
    static constexpr float MAX_SHARE = 100.0f;

    struct QueuedParticle {
        int32_t fluidType = GC::FLUID_TYPE_WATER;
        float temperature = 0.0f;
    };

    struct ParticlinatorPiece {
        int32_t spriteIndex = 0;
        std::string idleAnimation;
        std::string shootAnimation;
        std::string breakAnimation;
    };

    // What the state callback receives; balloon is the attached water
    // balloon, converter the linked fluid converter.
    struct SpoutStateCallbackParameters {
        InteractiveObject* spout = nullptr;
        int32_t state = SS_PARTICLE_OUT;
        Tavrin::Vector2 position;
        int32_t fluidType = -1;
        float temperature = 0.0f;
        bool silent = false;
        InteractiveObject* balloon = nullptr;
        bool suction = false;
        InteractiveObject* converter = nullptr;
    };

    // What the particle-add callback receives; the receiver may lower count.
    struct SpoutParticleCallbackParameters {
        Spout* spout = nullptr;
        int32_t fluidType = GC::FLUID_TYPE_WATER;
        int32_t count = 0;
    };

    Spout(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale, Fluids* fluids);
    ~Spout() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void handleTouchDown(Tavrin::Vector2 const& pos) override;
    void handleTouchMoved(Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos) override;
    void handleTouchUp(Tavrin::Vector2 const& pos) override;
    bool handleLostTouch() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;
    int getFirstQueuedFluid() override;
    bool isMouthBlocked() override { return mMouthBlocked; }
    bool passesParticlesOn() override { return !mConnectedSpouts.empty(); }

    // Queues count particles; false when the spout takes none of them.
    bool addParticles(int fluidType, int count, float temperature);
    // A forwarding target taking the next share of the rolls 0..99.
    void addConnectedSpout(Spout* target, float probability);
    void addGenerator(Generator* generator);
    bool removeGenerator(Generator* generator);
    bool hasGenerator(Generator* generator) const;
    // True when the linked converter pours water; false without a converter.
    bool canConvertToWater() const;
    // The converter whose current fluid replaces the queued one (null for none).
    void setConverter(FluidConverter* converter) { mConverter = converter; }
    FluidConverter* getConverter() const { return mConverter; }
    // A piece sprite's or the drain sprite's animation event.
    void _particlinatorSpriteCallback(void* record);

    // The mouth in world space.
    Tavrin::Vector2 getMouthPosition();
    int32_t getSpoutType() const { return mSpoutType; }
    bool isEndless() const { return mEndless; }
    bool cutsHole() const { return mCutHole; }
    bool isGoal() const { return mIsGoal; }
    std::string const& getGoalPreset() const { return mGoalPreset; }
    int32_t getFluidTemperature() const { return mFluidTemperature; }
    size_t getQueueLength() const { return mParticleQueue.size() - mQueueHead; }
    // The front of the queue; meaningful only when the queue holds one.
    QueuedParticle getQueueFront() const;
    int32_t getParticlesPerSecond() const { return mParticlesPerSecond; }
    int32_t getParticleQueueThreshold() const { return mParticleQueueThreshold; }
    float getParticleSpeed() const { return mParticleSpeed; }
    float getExpulsionAngle() const { return mExpulsionAngle; }
    float getExpulsionAngleVariation() const { return mExpulsionAngleVariation; }
    float getOffsetVariation() const { return mOffsetVariation; }
    Tavrin::Vector2 getOffsetToMouth() const { return mOffsetToMouth; }
    int32_t getValveIndex() const { return mValveIndex; }
    int32_t getDrainSprite() const { return mDrainSprite; }
    float getShootTimer() const { return mShootTimer; }
    std::vector<Spout*> const& getConnectedSpouts() const { return mConnectedSpouts; }
    std::vector<std::pair<int, int>> const& getConnectedSpoutRanges() const { return mConnectedSpoutRanges; }
    std::vector<Generator*> const& getGenerators() const { return mGenerators; }
    std::vector<ParticlinatorPiece> const& getParticlinatorPieces() const { return mParticlinatorPieces; }
    std::set<GC::FluidType> const& getAllowedFluids() const { return mAllowedFluids; }
    std::set<GC::FluidType> const& getBlockedFluids() const { return mBlockedFluids; }
    // The particles it emitted last, newest first (0); at most three.
    int getRecentParticleCount() const { return mRecentParticles.getCount(); }
    ParticleDescription getRecentParticle(int stepsBack) const { return mRecentParticles.getValue(stepsBack); }
    void setStateCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateCallback = callback; }
    void setParticleAddCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mParticleAddCallback = callback; }
    Tavrin::ParticleEmitter* getEmitter() const { return mEmitter; }
    // The water balloon tied to the mouth; only the balloon ties and unties itself.
    WaterBalloon* getBalloon() const { return mBalloon; }
    void _setBalloon(WaterBalloon* balloon) { mBalloon = balloon; }

private:
    void _setSpoutType(std::string const& text);
    void _fillFromFluidType(Tavrin::PropertyList const& list, std::string const& text);
    void _readParticlinatorPieces(Tavrin::PropertyList const& list, std::string const& sprites);
    void _replaceEmitter(std::string const& file, Tavrin::PropertyList const& list);
    void _deleteEmitter();
    void _testMouth();
    void _release(float dt);
    // False when the fluid has no free particle.
    bool _emitOne(QueuedParticle const& entry, float dt);
    void _clearSpawn(Tavrin::Vector2 const& spawn, Tavrin::Vector2 const& direction);
    void _updateParticlinator(float dt);
    void _updateValve(float dt);
    void _breakParticlinator();
    void _breakForwarder();
    void _playPieces(std::string ParticlinatorPiece::*animation, bool onlyWhenDifferent);
    void _report(Tavrin::Vector2 const& position, int fluidType, float temperature);
    bool _queueEmpty() const { return mQueueHead >= mParticleQueue.size(); }
    QueuedParticle const& _queueFront() const { return mParticleQueue[mQueueHead]; }
    void _queuePush(QueuedParticle const& entry, int count);
    void _queuePop();
    void _queueClear();
    void _reportForwarded();
    float _randomSpread(float halfWidth) const;
    // The sprite at index, or null; logged once per object.
    Tavrin::Sprite* _sprite(int index);
    void _watchSprite(int index);

    Tavrin::Vector2 mOffsetToMouth;
    Tavrin::RingBuffer<ParticleDescription> mRecentParticles;
    int32_t mSpoutType = ST_OPEN;
    float mOffsetVariation = 0.0f;
    Fluids* mFluids;
    float mExpulsionAngle = 0.0f;
    float mExpulsionAngleVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    bool mMouthBlocked = false;
    int32_t mFluidTemperature = FT_NEUTRAL;
    // Waiting particles from mQueueHead on, in one buffer, so a steady feed
    // allocates nothing once warm.
    std::vector<QueuedParticle> mParticleQueue;
    size_t mQueueHead = 0;
    int32_t mParticleQueueThreshold = DEFAULT_QUEUE_THRESHOLD;
    int32_t mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    Tavrin::SharedPtr<Tavrin::Callback> mStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mParticleAddCallback;
    std::vector<Spout*> mConnectedSpouts;
    std::vector<std::pair<int, int>> mConnectedSpoutRanges;
    int32_t mValveIndex = -1;
    // Fills instead of the fluid while tied; not owned.
    WaterBalloon* mBalloon = nullptr;
    std::vector<Generator*> mGenerators;
    FluidConverter* mConverter = nullptr;
    bool mEndless = false;
    bool mCutHole = true;
    bool mIsGoal = false;
    std::string mGoalPreset;
    int32_t mDrainSprite = -1;
    Tavrin::ParticleEmitter* mEmitter = nullptr;
    std::vector<ParticlinatorPiece> mParticlinatorPieces;
    bool mParticlinatorSoundPlayed = false;
    std::set<GC::FluidType> mAllowedFluids;
    std::set<GC::FluidType> mBlockedFluids;
    float mShootTimer = 0.0f;
    Tavrin::SharedPtr<Tavrin::Callback> mSpriteCallback;
};

} // namespace Varno
