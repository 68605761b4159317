// Effect particles: dig crumbs, rock chips, smoke, and what the level's
// decorations feed the sets EffectParticleSets holds and steps.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "engine/particles/RibbonParticleSet.h"
#include "game/objects/Switch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

// (base + rand() % range) degrees in radians: positive on an odd draw, negative on an even one.
float signedSpin(int base, int range)
{
    // Base 30 and range 30 give 30 to 59 degrees. The range must not be zero, since it is the
    // divisor.
    float const magnitude = float(base + std::rand() % range) * DEG_TO_RAD;
    return std::rand() % 2 != 0 ? magnitude : -magnitude;
}

} // namespace

// Throws one crumb from a dug dirt cell. The particle set must exist; the dig checks that once
// before its sweep.
void World::_emitDirtCrumb(Vector2 const& centre)
{
    // The second position given to addParticle acts as the place one step earlier, so the crumb
    // sets off against this drift.
    Vector2 const drift(unitRandom() * 0.2f - 0.1f, unitRandom() * 0.03f - 0.075f);
    float const s = 2.0f + unitRandom() * 0.5f;
    float const life = 0.25f + unitRandom() * 0.75f;
    float const angle = float(std::rand() % 360);
    float const omega = signedSpin(30, 30);
    int slot = -1;
    // Dirt takes textures 0 to 12, and rock chips take 13 to 22.
    mEffects.getParticles()->addParticle(0.5f, centre, centre + drift, angle, Vector2(s, s), Vector2(), Vector2(), life, omega,
                            std::rand() % 13, slot);
}

void World::_emitRockChip(Vector2 const& centre, Vector2 const& from)
{
    // The chip flies back toward the stroke's start, one unit per step.
    Vector2 away = centre - from;
    float const len = away.length();
    // For a stroke from (0, 0) and a cell at (3, 4) this is (0.6, 0.8). Passing centre + away as
    // the earlier position makes the chip move by (-0.6, -0.8). A cell exactly at the start gets a
    // zero vector and a chip at rest.
    away = len > 1e-8f ? away * (1.0f / len) : Vector2();
    float const s = 3.0f + unitRandom() * 0.5f;
    float const life = 0.25f + unitRandom() * 0.75f;
    float const angle = float(std::rand() % 360);
    float const omega = signedSpin(30, 30);
    int slot = -1;
    mEffects.getParticles()->addParticle(0.5f, centre, centre + away, angle, Vector2(s, s), Vector2(), Vector2(), life, omega,
                            13 + std::rand() % 10, slot);
}

// Leaves up to five puffs scattered around pos. They start at rest, because both positions passed
// are the same.
void World::_emitSmokePuffs(Vector2 const& pos)
{
    if (!mEffects.getParticles())
        return;
    for (int i = 0; i < 5; ++i) {
        // Smoke is optional: once the set is full, the remaining puffs are dropped.
        if (mEffects.getParticles()->getFreeCount() == 0)
            return;
        Vector2 const at = pos + Vector2(unitRandom() * 10.0f - 5.0f, unitRandom() * 10.0f - 5.0f);
        float const s = 2.0f + unitRandom() * 4.0f;
        float const angle = float(std::rand() % 360);
        int const texture = 33 + std::rand() % 2;
        int slot = -1;
        // slot names a particle only when the call succeeds, so a failure must leave before
        // getParticle uses it.
        if (!mEffects.getParticles()->addParticle(0.1f, at, at, angle, Vector2(s, s), Vector2(), Vector2(), 0.5f, 0.0f, texture,
                                     slot))
            return;
        Tavrin::Particle* puff = mEffects.getParticles()->getParticle(slot);
        puff->useForce = false;
        float const g = 18.0f + unitRandom() * 2.0f;
        puff->growToSize = Vector2(g, g);
        puff->fadeOutTime = 0.15f + unitRandom() * 0.35f;
    }
}

// Steps the sets first and then removes what has left the level. The box takes its top from
// getParticleCeiling instead of the terrain's own upper bound.
void World::_updateEffectSets(float dt)
{
    mEffects.update(dt);
    if (mTerrain->getBounds().valid == 1)
        mEffects.removeOutside(Tavrin::AABB(mTerrain->getBounds().min, Vector2(mTerrain->getBounds().max.x, getParticleCeiling())));
}

// Feeds the particle sets from coal, icy-hots, collect bursts, lit bombs and switches. The random
// chances are drawn once per call, so their rate follows the number of updates and not dt.
void World::_updateDecorEffects(float dt)
{
    for (auto& entry : mCoalDots) {
        CoalDot& dot = entry.second;
        if (mEffects.getParticles() && std::rand() % 400 == 0) {
            float const d = randomRange(-0.015f, 0.015f);
            Vector2 const step(-d, 0.025f);
            float const s = randomRange(0.5f, 0.75f);
            float const life = randomRange(3.0f, 4.0f);
            float const angle = float(std::rand() % 360);
            float const spin = signedSpin(90, 90);
            // The earlier position is dot.pos - step, so the ember moves by +step and rises 0.025
            // per step.
            Tavrin::Particle* ember = addEffect(mEffects.getParticles(), dot.pos, dot.pos - step, angle, Vector2(s, s), life,
                                                spin, 71 + std::rand() % 2);
            if (ember != nullptr) {
                ember->useForce = false;
                // Haze comes only with an ember that was really added. It shrinks from 15 to 6
                // times the ember's size, so s = 0.5 goes from 7.5 to 3, and its life is 0.25
                // shorter.
                Tavrin::Particle* haze =
                    addEffect(mEffects.getHazeParticles(), dot.pos, dot.pos - step, float(std::rand() % 360),
                              Vector2(s, s) * 15.0f, life - 0.25f, 0.0f, 0);
                if (haze != nullptr)
                    haze->growToSize = Vector2(s, s) * 6.0f;
            }
        }
        // Time runs up and then down again, so the colour passes through the list forwards and
        // backwards without a jump at either end.
        if (dot.rising) {
            dot.time += dt;
            if (dot.time >= COAL_LERP_DURATION) {
                dot.time = 2.49f;
                dot.rising = false;
            }
        } else {
            dot.time -= dt;
            if (dot.time <= 0.0f) {
                dot.time = 0.0f;
                dot.rising = true;
            }
        }
        size_t const n = mCoalColors.size();
        // Two colours are the least that can be blended; fewer would make the segment's divisor
        // zero or n - 2 wrap around.
        if (n >= 2) {
            float const segment = COAL_LERP_DURATION / float(n - 1);
            // With 3 colours and three quarters of the duration gone, this is segment 1 at
            // fraction 0.5, halfway between colours 1 and 2. The cap at n - 2 keeps index + 1
            // inside the list at the very end.
            size_t const index = std::min(size_t(std::max(std::floor(dot.time / segment), 0.0f)), n - 2);
            float const fraction =
                std::min(std::max((dot.time - float(index) * segment) / segment, 0.0f), 1.0f);
            Tavrin::Color const& lower = mCoalColors[index];
            Tavrin::Color const& upper = mCoalColors[index + 1];
            auto lerp = [fraction](uint8_t a, uint8_t b) {
                // The difference is taken in float because it may be negative: 200 to 100 at 0.5
                // gives 200 - 50 = 150.
                int const v = int(a) + int((float(b) - float(a)) * fraction);
                return uint8_t(std::min(255, std::max(0, v)));
            };
            dot.color = Tavrin::Color(lerp(lower.r, upper.r), lerp(lower.g, upper.g), lerp(lower.b, upper.b),
                                      lerp(lower.a, upper.a));
        }
    }

    for (IcyHot* icyHot : mRegistry.icyHots()) {
        Vector2 const p = icyHot->getWorldPosition();
        Vector2 const size = icyHot->getSpriteWorldSizeAt(0);
        if (mEffects.getParticles() && std::rand() % 50 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.45f, 0.45f), size.y * randomRange(-0.35f, 0.25f));
            float const s = randomRange(0.5f, 0.75f);
            // Subtracting (0, -0.01) puts the earlier position above, so this particle sinks
            // slowly, as the one with texture 76 below does.
            Tavrin::Particle* steam = addEffect(mEffects.getParticles(), at, at - Vector2(0.0f, -0.01f), 0.0f,
                                                Vector2(s, s), randomRange(6.0f, 8.0f), 0.0f, 77);
            if (steam != nullptr)
                steam->useForce = false;
        }
        // The remaining two effects both need the top set, so without it this icy-hot is finished.
        if (!mEffects.getTopParticles())
            continue;
        if (std::rand() % 300 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.35f, 0.35f), size.y * randomRange(-0.35f, 0.15f));
            float const s = randomRange(2.5f, 2.75f);
            float const life = randomRange(1.0f, 1.5f);
            float const angle = float(std::rand() % 360);
            Tavrin::Particle* glint =
                addEffect(mEffects.getTopParticles(), at, at, angle, Vector2(s, s), life, signedSpin(135, 45), 78);
            if (glint != nullptr)
                glint->useForce = false;
        }
        if (std::rand() % 13 == 0) {
            Vector2 const at = p + Vector2(size.x * randomRange(-0.35f, 0.35f), size.y * randomRange(-0.3f, 0.1f));
            float const s = randomRange(3.0f, 4.5f);
            float const life = randomRange(8.0f, 12.0f);
            Tavrin::Particle* mist =
                addEffect(mEffects.getTopParticles(), at, at - Vector2(0.0f, -0.01f), 0.0f, Vector2(s, s), life, 0.0f, 76);
            if (mist != nullptr) {
                mist->fadeOutTime = 3.0f * life;
                mist->useForce = false;
            }
        }
    }

    // Counts updates, not seconds: a value of 3 fires on the third call. Without a particle set
    // the count stands still. After firing, -1 marks it as idle.
    if (mCollectBurstCountdown > 0 && mEffects.getParticles()) {
        if (mCollectBurstCountdown-- == 1) {
            mCollectBurstCountdown = -1;
            // Ten particles, 36 degrees apart, leave the centre at 0.8 per step; k = 0 goes along
            // +x.
            for (int k = 0; k < 10; ++k) {
                float const a = float(k) * 36.0f * DEG_TO_RAD;
                Vector2 const step = Vector2(std::cos(a), std::sin(a)) * 0.8f;
                addEffect(mEffects.getParticles(), mCollectBurstPos, mCollectBurstPos - step, 180.0f, Vector2(2.5f, 2.5f),
                          0.6f, 0.0f, 36);
            }
        }
    }

    // _bombStateChangeCallback puts bombs on this list when their fuse is lit. Each throws a
    // rising spark in about one update of three.
    for (InteractiveObject* bomb : mRegistry.litBombs()) {
        if (!mEffects.getParticles() || std::rand() % 3 != 0)
            continue;
        Vector2 const p = bomb->getWorldPosition();
        Vector2 const step(-randomRange(-0.25f, 0.25f), 0.35f);
        float const s = randomRange(3.0f, 4.0f);
        float const life = randomRange(0.5f, 0.6f);
        float const angle = float(std::rand() % 360);
        addEffect(mEffects.getParticles(), p, p - step, angle, Vector2(s, s), life, signedSpin(90, 90), 36);
    }

    // Pressed switches use the same texture as the sparks, but these particles drift at most 0.1
    // per axis in a random direction.
    for (InteractiveObject* button : mRegistry.pressedSwitches()) {
        if (!mEffects.getParticles() || std::rand() % 3 != 0)
            continue;
        Vector2 const p = button->getWorldPosition();
        float const dx = -randomRange(-0.1f, 0.1f);
        Vector2 const step(dx, -randomRange(-0.1f, 0.1f));
        float const s = randomRange(0.75f, 1.25f);
        float const life = randomRange(0.75f, 1.25f);
        float const angle = float(std::rand() % 360);
        addEffect(mEffects.getParticles(), p, p - step, angle, Vector2(s, s), life, signedSpin(30, 30), 36);
    }

    float const pulseInterval = SWITCH_ANIM_LENGTH / float(SWITCH_ANIM_STEPS);
    for (auto it = mRegistry.switchAnims().begin(); it != mRegistry.switchAnims().end();) {
        WorldObjects::SwitchAnimInfo& info = it->second;
        // An entry past step 2 has finished and is dropped on the next update. erase returns the
        // following entry, so the loop advances by itself only for entries it keeps.
        if (info.step > 2) {
            it = mRegistry.switchAnims().erase(it);
            continue;
        }
        info.elapsed += dt;
        if (info.elapsed > float(info.step) * pulseInterval) {
            // The next step comes from the elapsed time, not from adding one, so a long dt skips
            // pulses instead of catching up with several.
            info.step = int32_t(std::floor(info.elapsed * float(SWITCH_ANIM_STEPS))) + 1;
            _emitSwitchPulse(it->first->getWorldPosition());
            // A switch forgets a driven object the level deleted (notifyObjectDestroyed).
            if (auto const* button = dynamic_cast<Switch const*>(it->first)) {
                // Objects driven by the switch pulse along with it, but only those whose getPulse
                // allows it.
                for (InteractiveObject* linked : button->getConnectedObjects()) {
                    if (linked->getPulse())
                        _emitSwitchPulse(linked->getWorldPosition());
                }
            }
        }
        ++it;
    }
}

// A still ring of 10 cells that grows to three times its size: with cells of 2 it goes from 20 to
// 60.
void World::_emitSwitchPulse(Vector2 const& pos)
{
    float const s = 10.0f * mCellSize;
    Tavrin::Particle* pulse = addEffect(mEffects.getParticles(), pos, pos, 0.0f, Vector2(s, s), 1.25f, 0.0f, 50);
    if (pulse != nullptr) {
        pulse->useForce = false;
        pulse->growToSize = Vector2(s, s) * 3.0f;
    }
}

// Uses no state of the World; the work is done in EffectParticleSets.
void World::_updateRibbons(Tavrin::RibbonParticleSet<10>* set, float dt, bool curling)
{
    EffectParticleSets::updateRibbons(set, dt, curling);
}

// Shows at most one glint per interval on a random frozen cell. While there is no ice the timer
// stands still, because the empty case returns before it is lowered.
void World::_updateIceGlints(float dt)
{
    if (mFrozenParticleCells.empty())
        return;
    mFrostTimer -= dt;
    if (mFrostTimer >= 0.0f)
        return;
    // Restarted before the chance is drawn, so a failed draw also waits a whole interval.
    mFrostTimer = FROST_GLINT_INTERVAL;
    float const count = float(mFrozenParticleCells.size());
    // More ice glints more often: 100 cells give 0.5 and 200 or more give 1, while 10 or fewer
    // keep the floor of 0.05.
    float const chance = std::min(std::max(count / 200.0f, 0.05f), 1.0f);
    if (!(randomRange(0.0f, 1.0f) < chance) || !mEffects.getTopParticles())
        return;
    auto it = mFrozenParticleCells.begin();
    // The early return above guarantees at least one cell, so the modulo is valid and the iterator
    // stops before the end.
    std::advance(it, std::rand() % int(mFrozenParticleCells.size()));
    Vector2 const centre = mTerrain->getGrid()->getCellPos(it->first);
    float const angle = randomRange(0.0f, 360.0f);
    float const life = randomRange(1.0f, 1.3f);
    float const spin = randomRange(-3.0f, 3.0f);
    Tavrin::Particle* glint =
        addEffect(mEffects.getTopParticles(), centre, centre, angle, Vector2(4.0f, -4.0f), life, spin, 68 + std::rand() % 3);
    if (glint != nullptr) {
        glint->useForce = false;
        glint->fadeOutTime = 1.2f;
    }
}

} // namespace Varno
