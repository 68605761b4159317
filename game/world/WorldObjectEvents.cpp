// The World's answers to its objects' reports: spouts, switches, star seeds,
// balloons, fans, rays, the character and collectibles.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTouches.h"

#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/particles/FastSqrt.h"
#include "engine/particles/RibbonParticleSet.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/objects/Spout.h"
#include "game/objects/Switch.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// 30 to 59 degrees, in radians, with a random sign.
float spinRandom()
{
    float const magnitude = float(30 + std::rand() % 30) * DEG_TO_RAD;
    return std::rand() % 2 == 0 ? magnitude : -magnitude;
}


// n particles flying outward from pos at radius units per step.
void addRing(Tavrin::ParticleSet* set, Vector2 const& pos, int n, float radius)
{
    // Angles are i / n of a full turn, so n = 10 puts a particle every 36 degrees; with n = 0 the
    // loop does not run and nothing is divided by zero. The third argument lies behind pos,
    // opposite to the direction of flight.
    for (int i = 0; i < n; ++i) {
        float const a = float(i) / float(n) * 360.0f * DEG_TO_RAD;
        addEffect(set, pos, pos - Vector2(std::cos(a), std::sin(a)) * radius, 0.0f, Vector2(2.5f, 2.5f), 0.6f, 0.0f,
                  36);
    }
}

// 0 to 10 particles give class 0, 11 to 25 class 1 and 26 or more class 2. _waterBalloonCallback
// uses the class both as the number of the sound and to choose the burst's spread.
int balloonSizeClass(int particles) { return particles < 11 ? 0 : (particles < 26 ? 1 : 2); }

} // namespace

void World::_spoutStateChangeCallback(SpoutStateRecord const& record)
{
    // While loads are pending the whole report is dropped, so neither the effects nor the game
    // state hear of a spout until the count is back at 0.
    if (mPendingLoads > 0)
        return;
    SpoutStateRecord const* spout = &record;
    if (spout->state == SPOUT_PARTICLE_OUT) {
        if (spout->fluidType != -1 && !spout->silent) {
            // A fluid without its sound entry plays nothing.
            if (spout->fluidType >= 0 && size_t(spout->fluidType) < mSpoutSoundTimers.size()) {
                // Fluid f plays sound group 80 + f, so fluid 2 plays group 82. A report for which
                // refresh answers false starts no sound.
                if (mSpoutSoundTimers[size_t(spout->fluidType)].refresh(SPOUT_PLAY_LENGTH))
                    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(80 + spout->fluidType, 1.0f, 1.0f);
            }
        }
        Vector2 const mouth = spout->position;
        float const s = 0.75f + unitRandom() * 0.5f;
        Tavrin::Particle* spray =
            addEffect(mEffects.getParticles(), mouth,
                      mouth + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f), float(std::rand() % 360),
                      Vector2(s, s), 0.75f + unitRandom() * 0.5f, spinRandom(), 37 + std::rand() % 9);
        if (spray != nullptr)
            spray->fadeOutTime = 0.5f;
        InteractiveObject* balloon = spout->balloon;
        if (balloon != nullptr && !balloon->containsFluidType(GC::FLUID_TYPE_STEAM) &&
            !balloon->containsFluidType(GC::FLUID_TYPE_BLACK_OOZE)) {
            float const x = unitRandom() * 0.2f - 0.1f;
            float const y = unitRandom() * 0.2f - 0.1f;
            float const size = 1.0f + unitRandom() * 0.75f;
            Vector2 const at = balloon->getWorldPosition();
            Tavrin::Particle* drop = addEffect(mEffects.getParticles(), at, at + Vector2(x, y),
                                               90.0f + std::atan2(y, x) / DEG_TO_RAD, Vector2(size, size),
                                               1.0f + unitRandom() * 0.5f, 0.0f, 36);
            if (drop != nullptr)
                drop->useForce = false;
        }
        if (spout->suction && !spout->silent && spout->fluidType != GC::FLUID_TYPE_STEAM)
            mVacuumSoundTimer.refresh(VACUUM_LIQUID_LENGTH);
    }
    // This stands outside the test above, so the game state hears of every state reported once
    // loading is over, not just of particles.
    if (mGameState)
        mGameState->_notifySpoutActivity(spout->spout);
}

// One sound serves all pressed switches: it is started or resumed at each press and paused when
// the list of pressed switches runs empty. The record goes on to the game state after the lists
// are up to date.
void World::_switchStateChangeCallback(Switch::SwitchCallbackParameters const& record)
{
    Switch::SwitchCallbackParameters const* change = &record;
    Switch* const object = change->switchObject;
    if (change->state == Switch::SS_PRESSED) {
        restartOrResume(mSwitchSound);
        if (object != nullptr)
            mRegistry.enter(WorldObjects::OL_PRESSED_SWITCHES, object);
        if (object != nullptr && object->getSwitchMode() == Switch::SM_FLIP)
            mRegistry.enter(WorldObjects::OL_SWITCH_ANIMS, object);
    } else if (change->state == Switch::SS_RELEASED) {
        // The switch leaves the list before the list is tested, or the last release would still
        // find itself there and the sound would go on. With A and B pressed, releasing A leaves B
        // and the sound plays on; releasing B pauses it.
        mRegistry.leave(WorldObjects::OL_PRESSED_SWITCHES, object);
        if (mRegistry.pressedSwitches().empty())
            pauseIfPlaying(mSwitchSound);
    }
    if (mGameState)
        mGameState->_switchChangeCallback(record);
}

void World::_starSeedGoalCallback(StarSeed::StarSeedGoalCallbackParameters const& record)
{
    if (!mGameState)
        return;
    // The record is turned into a local StarChangeRecord, so the pointer handed to the game state
    // holds good only until this call returns.
    GameState::StarChangeRecord change = record;
    mGameState->_starChangeCallback(&change);
}

void World::_starSeedStateChangeCallback(StarSeedStateRecord const& record)
{
    StarSeedStateRecord const* seed = &record;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    Vector2 const pos = seed->position;
    if (seed->state == STAR_SEED_HATCHED) {
        addRing(mEffects.getParticles(), pos, 10, 0.8f);
        sounds->playSoundFromGroup(seed->fluidType == GC::FLUID_TYPE_STEAM ? StarSeed::SOUND_GROUP_HATCH_STEAM
                                                                   : StarSeed::SOUND_GROUP_HATCH,
                                   1.0f, 1.0f);
    } else if (seed->state == STAR_SEED_DEAD) {
        if (mStarSeedDeathFlag != nullptr)
            *mStarSeedDeathFlag = true;
        if (mEffects.getParticles()) {
            float const s = 3.0f + unitRandom();
            Tavrin::Particle* cloud = addEffect(mEffects.getParticles(), pos,
                                                pos + Vector2(0.0f, unitRandom() * 0.025f - 0.075f), 0.0f,
                                                Vector2(s, s), 1.15f + unitRandom() * 0.1f, 0.0f, 47);
            if (cloud != nullptr) {
                cloud->useForce = false;
                cloud->growToSize = Vector2(2.5f * s, 2.5f * s);
                cloud->fadeOutTime = 0.25f;
            }
            for (int i = 0; i < 5; ++i) {
                float const size = 1.0f + unitRandom();
                addEffect(mEffects.getParticles(), pos,
                          pos + Vector2(unitRandom() * 0.3f - 0.15f, unitRandom() * 0.375f - 0.25f), 0.0f,
                          Vector2(size, size), 0.5f + unitRandom() * 0.1f, 0.0f, 48);
            }
        }
        sounds->playSoundFromGroup(StarSeed::SOUND_GROUP_DEATH, 1.0f, 1.0f);
        mRegistry.leave(WorldObjects::OL_STAR_SEEDS, seed->star);
        // The number of killed seeds is kept in the database. A failed update is logged and play
        // goes on.
        if (!Tavrin::DatabaseManager::incrementValue("PlayerData", "EventValue",
                                                     "EventName = " + Tavrin::DatabaseManager::quote("StarSeedsKilled")))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: the count of killed star seeds was not raised");
    } else {
        addRing(mEffects.getParticles(), pos, 3, 0.5f);
        sounds->playSoundFromGroup(StarSeed::SOUND_GROUP_STATE, 1.0f, 1.0f);
    }
}

// Fluid from a spout gives at most a drop, and reasons outside the pop list do nothing; neither
// reaches the game state. For the rest the order is sound, burst, letting out the contents,
// telling the game state, and leaving the bonus list.
void World::_waterBalloonCallback(WaterBalloon::WaterBalloonCallbackParameters const& record)
{
    WaterBalloon::WaterBalloonCallbackParameters const* balloon = &record;
    int const reason = balloon->reason;
    WaterBalloon* const source = dynamic_cast<WaterBalloon*>(balloon->balloon);
    if (reason == GameState::BALLOON_FLUID_FROM_SPOUT) {
        _balloonSpoutDrop(source);
        return;
    }
    bool const pop = reason == GameState::BALLOON_TAPPED || reason == GameState::BALLOON_STRETCHED ||
                     reason == GameState::BALLOON_POPPED || reason == GameState::BALLOON_EXPLOSION ||
                     reason == GameState::BALLOON_OBJECT_HIT || reason == GameState::BALLOON_FLOATER_HIT ||
                     reason == GameState::BALLOON_HOT_RAY || reason == GameState::BALLOON_COLD_RAY;
    if (!pop)
        return;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    int const count = int(balloon->contents.size());
    int const steam = int(std::count(balloon->contents.begin(), balloon->contents.end(), GC::FLUID_TYPE_STEAM));
    int sizeClass = balloonSizeClass(count);
    sounds->playSoundSpecific(200, sizeClass, 1.0f);
    // With steam inside, a second sound plays and the steam count replaces the size class, which
    // also sets the spread k below. 30 particles with 5 of steam play class 2 with 200, then class
    // 0 with 201, and k is 1; without steam k would be 2.
    if (steam > 0) {
        sizeClass = balloonSizeClass(steam);
        sounds->playSoundSpecific(201, sizeClass, 1.0f);
    }
    float const k = sizeClass == 2 ? 2.0f : 1.0f;
    Vector2 const pos = balloon->balloon != nullptr ? balloon->balloon->getWorldPosition() : Vector2();
    for (int i = 0; i < 10; ++i) {
        float s = 2.0f + unitRandom();
        if (std::rand() % 5 == 0)
            s *= 0.25f;
        Tavrin::Particle* burst =
            addEffect(mEffects.getParticles(), pos,
                      pos + Vector2(unitRandom() * 0.4f - 0.2f, unitRandom() * 0.4f - 0.2f) * k,
                      float(std::rand() % 360), Vector2(s, s), 0.75f + unitRandom() * 0.25f, spinRandom(), 36);
        if (burst != nullptr)
            burst->growToSize = Vector2(s, s) * 0.5f;
    }
    if (source != nullptr) {
        if (reason == GameState::BALLOON_COLD_RAY) {
            ParticleDescription const released = source->convertToWater(mFluids.get());
            // All is let out as water: any other answer (an empty balloon's
            // {0, 0}) names no released particle, and no steam pool is cooled.
            if (released.fluidType == GC::FLUID_TYPE_WATER)
                changePoolTemperature(released, TEMP_COOL, GC::POOL_H_SCALE_STANDARD, true);
        } else {
            source->pop(mFluids.get());
        }
    }
    if (mGameState)
        mGameState->_notifyBalloonCallback(record);
    // The record's pointer is used, not the cast one, so an object that is no WaterBalloon still
    // leaves the list.
    if (balloon->balloon != nullptr)
        mRegistry.leave(WorldObjects::OL_BONUS_BALLOON, balloon->balloon);
}

void World::_balloonSpoutDrop(WaterBalloon* balloon)
{
    Spout* const spout = balloon != nullptr ? balloon->getAttachedSpout() : nullptr;
    if (spout == nullptr || std::rand() % 2 != 0)
        return;
    Vector2 const at = spout->getWorldPosition();
    float const s = 0.75f + unitRandom() * 0.5f;
    addEffect(mEffects.getParticles(), at, at + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f), 0.0f,
              Vector2(s, s), 0.75f + unitRandom() * 0.5f, spinRandom(), 36);
}

void World::_fanCallback(InteractiveObject::VacuumStateCallbackParameters const& record)
{
    InteractiveObject::VacuumStateCallbackParameters const* fan = &record;
    // fromDrain serves as the index of the timer and of the sound, so fans with the same value
    // share both. A value outside mFanTimers is ignored.
    int const t = fan->fromDrain;
    if (t < 0 || size_t(t) >= mFanTimers.size())
        return;
    if (fan->on) {
        bool const audible = size_t(t) < mFanSounds.size() && !mFanSounds[size_t(t)].isNull();
        // When fadeHold answers true the sound drops to volume 0; raising it again is not done
        // here. The sound is used without a second test, so fadeHold must not answer true when
        // audible is false.
        if (mFanTimers[size_t(t)].fadeHold(audible, GC::FAN_ACTIVATE_LENGTH))
            mFanSounds[size_t(t)]->setVolume(0.0f);
    } else {
        mFanTimers[size_t(t)].fadeRelease();
    }
}

// Draws a ribbon of air between the fan's mouth, on the first edge of its first shape, and a
// random point on the path in its vacuum shape. Type 0 runs from the mouth to the path, type 1 the
// other way. About one report in ten makes a ribbon.
void World::_fanParticleCallback(InteractiveObject::VacuumParticleCallbackParameters const& record)
{
    InteractiveObject::VacuumParticleCallbackParameters const* fan = &record;
    InteractiveObject* const object = fan->object;
    int const type = fan->fromDrain;
    if (object == nullptr || (type != 0 && type != 1))
        return;
    Tavrin::RibbonParticleSet<10>* set = mEffects.getFanRibbons(type);
    std::vector<std::vector<Vector2>> const& shapes = object->getShapes();
    int const pathIndex = object->getVacuumShapeIndex();
    // The ribbon runs between two path points from the third on: a shorter
    // path, or one not yet built, has no such segment.
    if (set == nullptr || pathIndex < 0 || size_t(pathIndex) >= shapes.size() || shapes.empty() ||
        shapes[0].size() < 2 || shapes[size_t(pathIndex)].size() < 4 || !(mLastDt > 0.0f))
        return;
    std::vector<Vector2> const& path = shapes[size_t(pathIndex)];
    int const n = int(path.size());
    Vector2 const p0 = shapes[0][0];
    Vector2 const p1 = shapes[0][1];
    // b lies between 0 and 0.999, so it stays short of the edge's far end. The same number places
    // the mouth point and picks the path segment, which ties a place on the mouth to a place along
    // the path.
    float const b = float(std::rand() % 10001) * 0.0000999f;
    Vector2 edge = p1 - p0;
    float const edgeLength = edge.length();
    if (edgeLength > 0.0f)
        edge = edge * (1.0f / edgeLength);
    // (-y, x) is the edge turned by 90 degrees, so the mouth lies one unit off the edge: an edge
    // along (1, 0) moves it by (0, 1). An edge without length gives no offset.
    Vector2 const mouth = p0 + (p1 - p0) * b + Vector2(-edge.y, edge.x);
    // k is clamped to n - 2 so that k + 1 is still a path point. With n = 10, b = 0.5 gives
    // floor(5.5) = 5 and b = 0.999 gives floor(8.993) = 8, the last segment.
    int const k = std::min(std::max(int(std::floor(2.0f + float(n - 3) * b)), 0), n - 2);
    float const u = unitRandom();
    Vector2 const onPath = path[size_t(k)] + (path[size_t(k + 1)] - path[size_t(k)]) * u;
    if (std::rand() % 10 != 0)
        return;
    Vector2 const start = type == 0 ? mouth : onPath;
    Vector2 const end = type == 0 ? onPath : mouth;
    // Motor speed 10 or less gives 0, 55 gives 0.5 and 100 or more gives 1. Through g, the share j
    // of the distance covered in the first step rises from 0.05 to about 0.12.
    float const g = std::min(std::max((object->getMotorSpeed() - 10.0f) / 90.0f, 0.0f), 1.0f);
    float const j = 0.05f + 0.07f * g + unitRandom() * 0.001f;
    Vector2 const d = start - end;
    float const length = Tavrin::fastSqrt(dot(d, d));
    if (!(length > 0.0f))
        return;
    // The length cancels out, which leaves mLastDt / j * 1.85. With j = 0.05 a crossing takes 20
    // steps; at mLastDt = 0.02 that is 0.4, and the ribbon lives 0.74.
    float const life = length / (j * length / mLastDt) * 1.85f;
    float const s = 0.45f + unitRandom() * 0.2f;
    int slot = -1;
    // d points from the end back to the start, so start + d * j lies behind the start and the
    // first step leads towards the end. slot is used only after addParticle has succeeded.
    if (!set->addParticle(1.0f, start, start + d * j, 0.0f, Vector2(s, s), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                          life, 0.0f, 36, slot))
        return;
    Tavrin::RibbonParticle<10>* ribbon = set->getParticle(slot);
    ribbon->fadeOutTime = life * (0.5f + unitRandom() * 0.1f);
    ribbon->turn = 0.0f;
    // Type 0 splits its ribbons into two modes by the half of the mouth they start from; type 1
    // keeps the mode it was given and loses three eighths of its life.
    if (type == 0)
        ribbon->mode = b < 0.5f ? 2 : 0;
    else
        ribbon->lifeLeft *= 0.625f;
}

void World::_temperatureRayStateChangeCallback(TemperatureRayStateRecord const& record)
{
    TemperatureRayStateRecord const* ray = &record;
    if (ray->rayType < 0 || size_t(ray->rayType) >= mLaserCounts.size())
        return;
    // Rays of one type share one timer. Switching on just holds it; switching off releases it and
    // then pauses the sound of every type whose timer is no longer held.
    LoopingSoundTimer& timer = mLaserCounts[size_t(ray->rayType)];
    if (ray->on) {
        timer.hold();
        return;
    }
    timer.release();
    for (size_t i = 0; i < mLaserSounds.size() && i < mLaserCounts.size(); ++i) {
        if (!mLaserCounts[i].isHeld())
            pauseIfPlaying(mLaserSounds[i]);
    }
}

void World::_icyHotStateChangeCallback(IcyHotStateRecord const& record)
{
    if (!mEffects.getTopParticles())
        return;
    IcyHotStateRecord const* icyHot = &record;
    if (icyHot->state != ICY_HOT_FROSTING)
        return;
    Vector2 const pos(icyHot->position.x + unitRandom() - 0.5f, icyHot->position.y);
    float const s = 3.0f + unitRandom();
    float const life = 0.65f + unitRandom() * 0.1f;
    float const spin = float(90 + std::rand() % 90) * DEG_TO_RAD;
    Tavrin::Particle* frost =
        addEffect(mEffects.getTopParticles(), pos, Vector2(pos.x, icyHot->position.y + 0.02f + unitRandom() * 0.02f),
                  float(std::rand() % 360) * DEG_TO_RAD, Vector2(s, s), life, std::rand() % 2 == 0 ? spin : -spin,
                  73 + std::rand() % 3);
    if (frost != nullptr) {
        frost->useForce = false;
        frost->fadeOutTime = 1.5f * life;
    }
}

void World::_puffwickVacuumCallback(PuffwickVacuumRecord const& record)
{
    if (!mGameState)
        return;
    PuffwickVacuumRecord const* hit = &record;
    mGameState->_notifyBalloonVacuumImpact(hit->vacuum, hit->object);
}

void World::_tolvarChompAnimationCallback(Tavrin::AnimationEventCallbackParameters const& event)
{
    if (event.type != Tavrin::AET_MARKER || event.value != 0)
        return;
    std::vector<InteractiveObject*> const& objects = mRegistry.all();
    // Takes the first algae hider in the registry; any further ones stay where they are.
    auto const found = std::find_if(objects.begin(), objects.end(), [](InteractiveObject const* object) {
        return object->getObjectType() == InteractiveObject::OT_ALGAE_HIDER;
    });
    if (found == objects.end())
        return;
    // The pointer is copied out of the iterator first, because removing the object from the
    // registry changes the very list that found points into.
    InteractiveObject* const hider = *found;
    Vector2 const at = hider->getWorldPosition();
    for (int i = 0; i < 5; ++i) {
        float const s = 0.5f + unitRandom() * 0.5f;
        addEffect(mEffects.getParticles(), at, at + Vector2(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.2f - 0.1f),
                  float(std::rand() % 360), Vector2(s, s), 0.9f + unitRandom() * 0.2f, 0.0f, 36);
    }
    // Gone as an object deleted in a step goes: out of every list first.
    _removeObjectReferences(hider);
    // The hider leaves the registry before the loop, so it is not told of its own end. The delete
    // comes last because the others are still handed the pointer.
    mRegistry.remove(hider);
    for (InteractiveObject* other : mRegistry.all())
        other->notifyObjectDestroyed(hider);
    delete hider;
}

void World::setAccelerometer(Vector2 const& tilt)
{
    if (mFluids)
        mFluids->setAccelerometer(tilt);
}

void World::checkOneTimeAchievements()
{
    // Reported once: mSingleCutReported shuts the test afterwards. The cut count must be exactly 1
    // at the moment of the call, on the one set level of the one set pack.
    if (GameSettings::currentStoryline != GC::STORYLINE_VARNO || mSingleCutReported || mTouches->getCutCount() != 1 ||
        GameSettings::currentLevelPackIndex != GC::SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX ||
        GameSettings::currentLevelIndex != GC::SINGLECUT_ACHIEVEMENT_LEVEL_INDEX)
        return;
    Tavrin::AchievementManager::getInstancePtr()->reportAchievement("ACH_CONFIDENCE", 100.0f, true);
    mSingleCutReported = true;
}

void World::_collectibleCollected(CollectibleRecord const& record)
{
    InteractiveObject* const collectible = record.collectible;
    if (collectible == nullptr)
        return;
    // The burst is not made here; the countdown and the position are just noted, and they are
    // noted even when no callback is set.
    mCollectBurstCountdown = 2;
    mCollectBurstPos = collectible->getWorldPosition();
    if (mCollectibleCallback.isNull())
        return;
    // found lives on the stack, so the callback must copy what it wants to keep.
    CollectibleCollectedRecord found;
    found.position = mCollectBurstPos;
    if (auto const* real = dynamic_cast<Collectible const*>(collectible)) {
        // The heads-up icon takes the size of the sprite that pulses.
        found.imageName = real->getBaseName();
        // Sprite 1 is asked for its size only when there is more than one background sprite;
        // otherwise the size is zero.
        found.size = real->getBackgroundSpriteCount() > 1 ? collectible->getSpriteWorldSizeAt(1) : Vector2(0.0f, 0.0f);
        found.tint = real->getColor();
    } else {
        found.imageName = collectible->getName();
        found.size = collectible->getSpriteWorldSizeAt(0);
        found.tint = Tavrin::Color::White;
    }
    mCollectibleCallback->invoke(&found);
}

} // namespace Varno
