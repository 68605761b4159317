// What reaches the level from its objects, its fluid, its character and the
// sound manager, one typed operation per kind of report. The World answers
// with effects, sounds and the rules; objects reach it through
// WorldServices::getReports, bound to their callbacks with reportTo.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/AlgaeHider.h"
#include "game/objects/Bomb.h"
#include "game/objects/Collectible.h"
#include "game/objects/IcyHot.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/TemperatureRay.h"
#include "game/objects/WaterBalloon.h"

#include <vector>

namespace Tavrin {
struct AnimationEventCallbackParameters;
}

namespace Varno {

class WorldReports {
public:
    typedef std::vector<Fluids::FluidCollisionRecord> FluidContacts;
    typedef Tavrin::SoundManager::SoundEffectInstanceLoadedParameters SoundArrival;

    virtual ~WorldReports() = default;

    // The objects' reports; each record lives only during the call.
    virtual void _collectibleCollected(Collectible::FoundRecord const& record) = 0;
    virtual void _waterBalloonCallback(WaterBalloon::WaterBalloonCallbackParameters const& record) = 0;
    virtual void _puffwickVacuumCallback(PuffwickVacuum::PuffwickVacuumCallbackParameters const& record) = 0;
    virtual void _spoutStateChangeCallback(Spout::SpoutStateCallbackParameters const& record) = 0;
    virtual void _switchStateChangeCallback(Switch::SwitchCallbackParameters const& record) = 0;
    virtual void _starSeedStateChangeCallback(StarSeed::StarSeedStateCallbackParameters const& record) = 0;
    // A star seed saved or lost, for the level rules.
    virtual void _starSeedGoalCallback(StarSeed::StarSeedGoalCallbackParameters const& record) = 0;
    // Any object's vacuum zone; fromDrain is the fan type.
    virtual void _fanCallback(InteractiveObject::VacuumStateCallbackParameters const& record) = 0;
    virtual void _fanParticleCallback(InteractiveObject::VacuumParticleCallbackParameters const& record) = 0;
    virtual void _icyHotStateChangeCallback(IcyHot::StateChangeCallbackParameters const& record) = 0;
    virtual void _algaeHiderCallback(AlgaeHider::AlgaeCallbackParameters const& record) = 0;
    virtual void _bombStateChangeCallback(Bomb::BombStateCallbackParameters const& record) = 0;
    virtual void _temperatureRayStateChangeCallback(TemperatureRay::StateChangeCallbackParameters const& record) = 0;

    // The fluid's contacts of one step between two kinds of fluid.
    virtual void _fluidCollisionCallback_BlackOozeVsBlackOoze(FluidContacts const& contacts) = 0;
    virtual void _fluidCollisionCallback_WaterVsBlackOoze(FluidContacts const& contacts) = 0;

    // The character's animation events.
    virtual void _tolvarChompAnimationCallback(Tavrin::AnimationEventCallbackParameters const& event) = 0;

    // A requested sound's arrival, by the list that files it.
    virtual void _gotOtherSE(SoundArrival const& arrival) = 0;
    virtual void _gotSpoutSE(SoundArrival const& arrival) = 0;
    virtual void _gotFanSE(SoundArrival const& arrival) = 0;
    virtual void _gotLaserSE(SoundArrival const& arrival) = 0;
};

// A callback that hands its record, typed, to one operation of the reports;
// a call without a record reaches nothing.
template <class Record>
class ReportCallback : public Tavrin::Callback {
public:
    typedef void (WorldReports::*Operation)(Record const&);

    ReportCallback(WorldReports& reports, Operation operation) : mReports(reports), mOperation(operation) {}

    void invoke(void* parameters) override
    {
        if (parameters != nullptr)
            (mReports.*mOperation)(*static_cast<Record const*>(parameters));
    }

private:
    WorldReports& mReports;
    Operation mOperation;
};

// The callback an object, the fluid or the sound manager is given; none
// without reports to reach.
template <class Record>
Tavrin::SharedPtr<Tavrin::Callback> reportTo(WorldReports* reports, void (WorldReports::*operation)(Record const&))
{
    if (reports == nullptr)
        return Tavrin::SharedPtr<Tavrin::Callback>();
    return Tavrin::SharedPtr<Tavrin::Callback>(new ReportCallback<Record>(*reports, operation));
}

} // namespace Varno
