// The World's sounds: asked for when it is made, filed as they arrive, and
// the looping ones kept playing while their sources report.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

// Each sound is asked for by group and comes back through a callback that files it in a slot.
// Spout, fan and laser arrivals share one helper that turns the group number into a slot index,
// and filing one of them also starts that slot's timer over. The step update then turns timers
// into pausing or playing and sets the fan and laser volumes. A slot is null until its sound
// arrives, so code that calls an instance directly tests for that first.
void World::_requestSounds()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    auto bound = [this](void (WorldReports::*operation)(SoundArrival const&)) {
        return reportTo(getReports(), operation);
    };
    Tavrin::PropertyList const none;
    sounds->newSoundFromGroup(SG_DIG, bound(&WorldReports::_gotOtherSE), none);
    for (int t = 0; t < NUM_SPOUT_SOUNDS; ++t)
        sounds->newSoundFromGroup(SG_SPOUT + t, bound(&WorldReports::_gotSpoutSE), none);
    sounds->newSoundFromGroup(SG_SWITCH, bound(&WorldReports::_gotOtherSE), none);
    sounds->newSoundFromGroup(SG_FAN_BLOWING, bound(&WorldReports::_gotFanSE), none);
    sounds->newSoundFromGroup(SG_FAN_SUCKING, bound(&WorldReports::_gotFanSE), none);
    sounds->newSoundFromGroup(SG_VACUUM, bound(&WorldReports::_gotOtherSE), none);
    for (int t = 0; t < NUM_LASER_SOUNDS; ++t)
        sounds->newSoundFromGroup(SG_LASER + t, bound(&WorldReports::_gotLaserSE), none);
}

// Returns the slot index, or -1 with the output pointer left untouched when the instance is null
// or the group is foreign. With step 1, the group two past the first gives index 2.
int World::_soundTypeOf(SoundArrival const& arrival, int firstGroup, int count, int step,
                        Tavrin::SharedPtr<Tavrin::SoundEffectInstance>& sound)
{
    SoundArrival const* record = &arrival;
    if (record->instance.isNull())
        return -1;
    int const offset = record->group - firstGroup;
    // The sign test has to stand by itself: a group below the first can divide evenly, and its
    // negative quotient is always under the count.
    if (offset < 0 || offset % step != 0 || offset / step >= count) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "World: sound of group %d is not one this list files; ignored", record->group);
        return -1;
    }
    sound = record->instance;
    return offset / step;
}

// One callback serves three single sounds, so the group picks the slot; other groups are dropped
// silently, and no timer is touched.
void World::_gotOtherSE(SoundArrival const& arrival)
{
    SoundArrival const* record = &arrival;
    if (record->instance.isNull())
        return;
    if (record->group == SG_DIG)
        mDigSound = record->instance;
    else if (record->group == SG_SWITCH)
        mSwitchSound = record->instance;
    else if (record->group == SG_VACUUM)
        mVacuumSound = record->instance;
}

void World::_gotSpoutSE(SoundArrival const& arrival)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    int const type = _soundTypeOf(arrival, SG_SPOUT, NUM_SPOUT_SOUNDS, 1, sound);
    if (type >= 0) {
        mSpoutSounds[size_t(type)] = sound;
        mSpoutSoundTimers[size_t(type)] = LoopingSoundTimer();
    }
}

void World::_gotFanSE(SoundArrival const& arrival)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    // The step is the distance between the two fan groups, so blowing maps to 0 and sucking to 1
    // whatever that distance is. The sucking group must have the higher number.
    int const type = _soundTypeOf(arrival, SG_FAN_BLOWING, NUM_FAN_SOUNDS, SG_FAN_SUCKING - SG_FAN_BLOWING, sound);
    if (type >= 0) {
        mFanSounds[size_t(type)] = sound;
        mFanTimers[size_t(type)] = LoopingSoundTimer(LoopingSoundTimer::FADE_SILENT);
    }
}

void World::_gotLaserSE(SoundArrival const& arrival)
{
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> sound;
    int const type = _soundTypeOf(arrival, SG_LASER, NUM_LASER_SOUNDS, 1, sound);
    if (type >= 0) {
        mLaserSounds[size_t(type)] = sound;
        mLaserCounts[size_t(type)] = LoopingSoundTimer();
    }
}

namespace {

// Does with the sound what its timer asks this step; true when it plays.
bool apply(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound, LoopingSoundTimer::Action action)
{
    if (action == LoopingSoundTimer::ACTION_PAUSE) {
        pauseIfPlaying(sound);
        return false;
    }
    restartOrResume(sound);
    return true;
}

} // namespace

void World::_updateSounds(float dt)
{
    for (size_t i = 0; i < mSpoutSounds.size(); ++i)
        apply(mSpoutSounds[i], mSpoutSoundTimers[i].step(dt));
    apply(mVacuumSound, mVacuumSoundTimer.step(dt));
    for (size_t i = 0; i < mFanSounds.size(); ++i) {
        if (!apply(mFanSounds[i], mFanTimers[i].stepFade(dt, GC::FAN_ACTIVATE_LENGTH)))
            continue;
        // A true result only means the timer did not ask for a pause; the sound itself may not
        // have arrived yet.
        if (mFanSounds[i].isNull())
            continue;
        float const t0 = mFanTimers[0].getTimer();
        // Both fades read fan 0's timer, which the first pass of this loop has already stepped.
        // Halfway through the activation length fan 0 plays at 0.5 and the other at 0.4 + 0.3 =
        // 0.7; once fan 0 is silent the other gets full volume.
        float const volume = i == 0 ? std::min(std::max(1.0f - t0 / GC::FAN_ACTIVATE_LENGTH, 0.0f), 1.0f)
                             : t0 != LoopingSoundTimer::FADE_SILENT ? 0.4f + 0.6f * t0 / GC::FAN_ACTIVATE_LENGTH
                                                                    : 1.0f;
        mFanSounds[i]->setVolume(volume);
    }
    for (size_t i = 0; i < mLaserSounds.size(); ++i) {
        if (!mLaserCounts[i].isHeld() || mLaserSounds[i].isNull())
            continue;
        // The volume falls from 1.0 at the level's start to 0.5 at 5 on the level clock, then
        // stays there; at 2.5 it is 0.75.
        mLaserSounds[i]->setVolume(1.0f - 0.5f * std::min(std::max(mLevelTime / 5.0f, 0.0f), 1.0f));
        restartOrResume(mLaserSounds[i]);
    }
}

// Stopping does not release anything: the slots keep their instances, so they can be played again
// without a new request.
void World::stopSounds()
{
    auto stop = [](Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound) {
        if (!sound.isNull())
            sound->stop();
    };
    stop(mDigSound);
    for (size_t i = 0; i < mSpoutSounds.size(); ++i) {
        stop(mSpoutSounds[i]);
        mSpoutSoundTimers[i] = LoopingSoundTimer();
    }
    for (auto const& sound : mFanSounds)
        stop(sound);
    for (auto const& sound : mLaserSounds)
        stop(sound);
    stop(mVacuumSound);
    stop(mSwitchSound);
    for (InteractiveObject* object : mRegistry.all())
        object->stopSounds();
}

} // namespace Varno
