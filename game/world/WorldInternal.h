// What several of the World's files share: angle and block constants, cell and
// vector helpers, the looping sounds' pause and resume, effect particles and
// the records the objects report with.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/particles/ParticleSet.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/GameConstants.h"
#include "game/objects/Bomb.h"
#include "game/objects/Collectible.h"
#include "game/objects/IcyHot.h"
#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/fluids/GridCell.h"

#include <cstdlib>

struct _xmlNode;

namespace Varno {
namespace detail {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr int BLOCK = 1 << GC::VIS_BLOCK_SHIFT_SIZE;

inline float dot(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b) { return a.x * b.x + a.y * b.y; }

inline GridCell cellAt(int x, int y)
{
    GridCell c;
    c.x = x;
    c.y = y;
    return c;
}

inline bool isPlaying(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    return !sound.isNull() && sound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
}

inline void pauseIfPlaying(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    if (isPlaying(sound))
        sound->pause();
}

inline void restartOrResume(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& sound)
{
    if (sound.isNull())
        return;
    int const state = sound->getState();
    if (state == Tavrin::SoundEffectInstance::STATE_STOPPED)
        sound->play(1.0f);
    else if (state == Tavrin::SoundEffectInstance::STATE_PAUSED)
        sound->resume();
}

inline float unitRandom() { return float(std::rand() % 10001) / 10000.0f; }

// a to b in steps of 1/10000 of the range.
inline float randomRange(float a, float b) { return a + (b - a) * unitRandom(); }

inline Tavrin::Particle* addEffect(Tavrin::ParticleSet* set, Tavrin::Vector2 const& pos, Tavrin::Vector2 const& oldPos,
                                   float angle, Tavrin::Vector2 const& size, float life, float omega, int texture)
{
    int slot = -1;
    if (set == nullptr || !set->addParticle(1.0f, pos, oldPos, angle, size, Tavrin::Vector2(0.0f, 0.0f),
                                            Tavrin::Vector2(0.0f, 0.0f), life, omega, texture, slot))
        return nullptr;
    return set->getParticle(slot);
}

// The records the objects report with, as the World's handlers read them.
enum BombState : int32_t { BOMB_FUSE_LIT = Bomb::BS_LIT, BOMB_EXPLODE = Bomb::BS_EXPLODING };
typedef Bomb::BombStateCallbackParameters BombStateRecord;
typedef Spout::SpoutStateCallbackParameters SpoutStateRecord;
enum StarSeedState : int32_t { STAR_SEED_HATCHED = StarSeed::SS_HATCHED, STAR_SEED_DEAD = StarSeed::SS_DEAD };
typedef StarSeed::StarSeedStateCallbackParameters StarSeedStateRecord;
typedef TemperatureRay::StateChangeCallbackParameters TemperatureRayStateRecord;
typedef IcyHot::StateChangeCallbackParameters IcyHotStateRecord;
using PuffwickVacuumRecord = PuffwickVacuum::PuffwickVacuumCallbackParameters;
using CollectibleRecord = Collectible::FoundRecord;

// "Property" children with both attributes; others are skipped and logged.
void readProperties(_xmlNode* node, Tavrin::PropertyList& list);

} // namespace detail
} // namespace Varno
