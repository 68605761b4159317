// A fan or a vacuum machine: the base's vacuum zone moves the fluid; this
// turns the blades and gears (or shakes the machine) while its source runs,
// and tells the World when it starts and stops and every step it blows.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <vector>

namespace Varno {

class Spout;

class Fan : public InteractiveObject {
public:
    // The numbers "FanType" selects; any text but "vacuum" is a fan.
    enum FanType : int32_t { FT_FAN = 0, FT_VACUUM_MACHINE = 1 };
    // The records the World's fan callbacks read: {source, from-drain, on}
    // and {source, from-drain}; from-drain is 1 when the source is the drain.
    typedef VacuumStateCallbackParameters FanStateCallbackParameters;
    typedef VacuumParticleCallbackParameters FanParticleCallbackParameters;

    // Gear speeds in degrees per second, at a vacuum force of 10 and of 100.
    static constexpr float GEAR_SPEED_MIN = 90.0f;
    static constexpr float GEAR_SPEED_MAX = 360.0f;

    Fan(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Fan() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    // The drain going away leaves the fan to follow its own vacuum.
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;

    void connectDrain(Spout* drain) { mDrain = drain; }
    void _setState(bool on);
    void _animationEvent(void*) {}

    void setStateCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateCallback = callback; }
    void setParticleCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mParticleCallback = callback; }

    bool isFanOn() const { return mFanOn; }
    int32_t getFanType() const { return mFanType; }
    std::vector<int> const& getGears() const { return mGears; }
    std::vector<int> const& getFans() const { return mFans; }
    Spout* getDrain() const { return mDrain; }

private:
    // The drain when one is connected, else the fan itself.
    InteractiveObject* _source();
    void _dropBadIndices(std::vector<int>& indices, char const* key);

    // What the properties chose.
    bool mFanOn = false;
    int32_t mFanType = FT_FAN;
    std::vector<int> mGears;
    std::vector<int> mFans;

    // The World's callbacks and the drain this fan follows.
    Tavrin::SharedPtr<Tavrin::Callback> mStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mParticleCallback;
    Spout* mDrain = nullptr;
    // The from-drain flag of the last "on" report: its "off" goes under the same.
    int32_t mReportedFromDrain = 0;

    // Where every sprite stood when the fan completed, for the shaking.
    std::vector<Tavrin::Vector2> mSpriteRestPositions;
    std::vector<float> mSpriteRestAngles;
};

} // namespace Varno
