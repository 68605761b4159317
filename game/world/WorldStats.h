// A read-only snapshot of the World's counts, clocks, filed sounds and what its
// load prepared: what a run of steps left behind, for the tests' checks.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tavrin {
class ParticleSet;
template <int N>
class RibbonParticleSet;
class SoundEffectInstance;
} // namespace Tavrin

namespace Varno {

struct WorldStats {
    // Room for each looping sound's types (three spout fluids, two fans, two rays).
    static constexpr int SOUND_TYPES = 3;

    // Running fans and active rays per sound type; a fan sound's fade timer
    // (-1 silent); seconds each spout sound and the vacuum sound still play.
    int fanCounts[SOUND_TYPES] = {0, 0, 0};
    float fanTimers[SOUND_TYPES] = {-1.0f, -1.0f, -1.0f};
    int laserCounts[SOUND_TYPES] = {0, 0, 0};
    float spoutSoundTimers[SOUND_TYPES] = {0.0f, 0.0f, 0.0f};
    float vacuumSoundTimer = 0.0f;
    // The sounds filed so far; null where none has arrived.
    Tavrin::SoundEffectInstance* spoutSounds[SOUND_TYPES] = {nullptr, nullptr, nullptr};
    Tavrin::SoundEffectInstance* fanSounds[SOUND_TYPES] = {nullptr, nullptr, nullptr};
    Tavrin::SoundEffectInstance* laserSounds[SOUND_TYPES] = {nullptr, nullptr, nullptr};
    Tavrin::SoundEffectInstance* digSound = nullptr;
    Tavrin::SoundEffectInstance* switchSound = nullptr;
    Tavrin::SoundEffectInstance* vacuumSound = nullptr;

    // The effect sets: crumbs, chips and puffs; the frost over everything; the
    // haze; the fans' ribbons by fan type. Null before a level's effects exist.
    Tavrin::ParticleSet* effectParticles = nullptr;
    Tavrin::ParticleSet* topParticles = nullptr;
    Tavrin::ParticleSet* hazeParticles = nullptr;
    Tavrin::RibbonParticleSet<10>* fanRibbons[2] = {nullptr, nullptr};

    // Touches: cuts that removed dirt, events still queued, the one-cut report.
    int cutCount = 0;
    size_t touchQueueLength = 0;
    bool singleCutReported = false;
    // Object loads outstanding.
    int pendingLoads = 0;
    // Seconds since water last left through a side.
    float sideExitTime = 0.0f;
    // A collectible's ring: steps until it, -1 for none, and where.
    int collectBurstCountdown = -1;
    Tavrin::Vector2 collectBurstPos;
    // The grid width the texture scales assume, and the backdrop's scale.
    int minGridWidth = 0;
    float backgroundUVScale = 0.0f;
    // What the load's end prepared: the effects' textures, the coal glow
    // ramp, the algae's rocking curve and the materials a finger digs.
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> particleTextures;
    // The list the effect sets draw with: particleTextures, then the
    // stand-ins for the indices past it that effects ask for.
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> effectTextures;
    std::vector<Tavrin::Color> coalColors;
    Tavrin::SharedPtr<Tavrin::Curve> algaeRockingCurve;
    std::vector<int> diggableMaterials;
    // The goal preset of the goal spout a feeder was linked to; empty without one.
    std::string goalPreset;
    // The object layer after which the character is drawn.
    int heroLayer = 0;

    // Per-type reads; a type past the lists reads as none.
    int fanCount(int type) const { return inRange(type) ? fanCounts[type] : 0; }
    float fanTimer(int type) const { return inRange(type) ? fanTimers[type] : -1.0f; }
    int laserCount(int type) const { return inRange(type) ? laserCounts[type] : 0; }
    float spoutSoundTimer(int type) const { return inRange(type) ? spoutSoundTimers[type] : 0.0f; }
    Tavrin::SoundEffectInstance* spoutSound(int type) const { return inRange(type) ? spoutSounds[type] : nullptr; }
    Tavrin::SoundEffectInstance* fanSound(int type) const { return inRange(type) ? fanSounds[type] : nullptr; }
    Tavrin::SoundEffectInstance* laserSound(int type) const { return inRange(type) ? laserSounds[type] : nullptr; }

private:
    static bool inRange(int type) { return type >= 0 && type < SOUND_TYPES; }
};

} // namespace Varno
