// A fluid-powered machine behind the goal doors: a forwarding spout hands it
// particles, it counts those of the fluids it allows for its doors, spins its
// gear while fed, may release them again from a spawn point, and breaks on
// any other fluid, which loses the level.
#pragma once

#include "game/objects/InteractiveObject.h"

#include <set>
#include <vector>

namespace Varno {

class Door;
class Fluids;

class Generator : public InteractiveObject {
public:
    // Radians per second of the gear at full spin.
    static constexpr float ROTATION_SPEED = 5.0f;

    // How a broken generator was killed, by the temperature of the fluid.
    enum KillHeat : int32_t { KH_COLD = -1, KH_NEUTRAL = 0, KH_HOT = 1 };

    Generator(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Generator() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void _initFinished() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;

    // True when the particle is taken (counted, or consumed by a kill); false
    // leaves it in the fluid.
    bool addParticles(int fluidType, int count, float temperature);
    // The particles accepted since the last call; resets the count.
    int getParticleData();
    int nextFluidInQueue() override;
    bool addDoor(Door* door);
    bool removeDoor(Door* door);
    std::vector<Door*> const& getDoors() const { return mDoors; }

    bool isBroken() override { return mBroken; }
    int getKillHeat() override;
    bool passesParticlesOn() override { return mHasSpawnOffset; }
    // Its allowed fluids in ascending order: what a loss for want of fluid names.
    std::vector<int> getAcceptableFluids() override;
    float getKillTemperature() const { return mKillHeat; }

    // The fluids it accepts and those it refuses without harm; a linked spout
    // may replace both.
    std::set<GC::FluidType> const& getAllowedFluids() const { return mAllowedFluids; }
    void setAllowedFluids(std::set<GC::FluidType> const& fluids) { mAllowedFluids = fluids; }
    std::set<GC::FluidType> const& getBlockedFluids() const { return mBlockedFluids; }
    void setBlockedFluids(std::set<GC::FluidType> const& fluids) { mBlockedFluids = fluids; }

    float getSpinTimer() const { return mSpinTimer; }
    size_t getQueuedCount() const { return mParticleQueue.size() - mQueueHead; }
    int getGearSpriteIndex() const { return mGearSpriteIndex; }
    std::set<int> const& getGeneratorSprites() const { return mGeneratorSprites; }

private:
    void _release(float dt);

    bool mBroken = false;
    std::set<GC::FluidType> mAllowedFluids;
    std::set<GC::FluidType> mBlockedFluids;
    std::vector<Door*> mDoors;
    int32_t mGearSpriteIndex = -1;
    float mSpinTimer = 0.0f;
    int32_t mReceivedCount = 0;
    bool mHasSpawnOffset = false;
    Fluids* mFluids = nullptr;
    // Fluid types waiting for release, front at mQueueHead; kept in one
    // buffer so a steady feed allocates nothing once warm.
    std::vector<int> mParticleQueue;
    size_t mQueueHead = 0;
    float mEmitAccumulator = 0.0f;
    Tavrin::Vector2 mSpawnOffset;
    float mParticleSpeed = 1.0f;
    int32_t mParticlesPerSecond = 1;
    Tavrin::Vector2 mSpawnDirection{1.0f, 1.0f};
    std::set<int> mGeneratorSprites;
    float mKillHeat = 0.0f;
};

} // namespace Varno
