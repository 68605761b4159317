// The fluid's decor: spray and bubble sprites that drift with the fluid around
// them and fade outside it, and the trails the particles leave each frame.
#include "game/fluids/Fluids.h"

#include "engine/graphics/TextureManager.h"
#include "game/fluids/FluidsInternal.h"

#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::FluidParticle;
using Tavrin::FluidParticleSet;
using Tavrin::Vector2;
using detail::pickTexture;
using detail::randomSteps;

namespace {
// Ties a sprite file to the decor kind whose list it joins; several rows may share a kind.
struct DecorTextureRow {
    char const* file;
    int32_t kind;
};

// A row's position becomes its texture index, the number a decor particle carries: water takes 0
// to 2, steam 3 to 6, plain ooze 7 to 11, cold 12 to 16 and hot 17 to 21. Moving a row shifts
// those numbers.
DecorTextureRow const DECOR_TEXTURES[] = {
    {"/Varno/Textures/part_water_bubble_1.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_water_bubble_2.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_water_bubble_3.png", Fluids::DK_WATER},
    {"/Varno/Textures/part_steam_1.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_2.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_3.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_steam_4.png", Fluids::DK_STEAM},
    {"/Varno/Textures/part_sludge_bubble_1.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_2.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_4.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_5.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_sludge_bubble_6.png", Fluids::DK_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_1.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_2.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_3.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_4.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_cold_bubble_5.png", Fluids::DK_COLD_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_1.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_2.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_3.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_4.png", Fluids::DK_HOT_BLACK_OOZE},
    {"/Varno/Textures/part_hot_bubble_5.png", Fluids::DK_HOT_BLACK_OOZE},
};
} // namespace

// ---------------------------------------------------------------- decor

void Fluids::_initParticles()
{
    // Meant to run once on empty lists: the index counts from 0 and has to match each texture's
    // place in mDecorTextures.
    mDecorParticles.reset(new Tavrin::ParticleSet(NUM_DECOR_PARTICLES));
    mDecorParticles->setDamping(0.05f);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    int32_t index = 0;
    for (DecorTextureRow const& row : DECOR_TEXTURES) {
        mDecorTextures.push_back(textures->getTexture(row.file));
        mDecorTextureIndices[row.kind].push_back(index);
        mDecorKindByTexture[index] = row.kind;
        ++index;
    }
}

void Fluids::updatePerFrame(float dt)
{
    // The particles' positions enter the trails before this frame's steps move them. Decor gets
    // its forces next, and updateParticles comes last so that it sees them; a bubble spawned in
    // between gets no drift force until the next frame.
    _updateTrails();
    _moveDecor();
    if (mDecorFrameCounter == 0)
        _spawnBubbles(dt);
    int32_t const c = mDecorFrameCounter;
    // The counter runs from 0 to 21 and wraps, so bubbles are tried on one frame in 22.
    mDecorFrameCounter = c > 20 ? 0 : c + 1;
    mDecorParticles->updateParticles(dt);
}

void Fluids::_updateTrails()
{
    for (Fluid& fluid : mFluids) {
        FluidParticleSet& set = *fluid.particles;
        if (set.getLiveCount() <= 0)
            continue;
        for (int32_t i = 0; i <= set.getHighestIndex(); ++i) {
            FluidParticle& p = *set.getParticle(i);
            // Shifted from the old end down, so each position is copied before it is overwritten.
            // Entry 0 is the newest and entry 7 is seven frames older. Free slots below the
            // highest index are shifted as well, which saves a test.
            for (int k = 7; k > 0; --k)
                p.trail[k] = p.trail[k - 1];
            p.trail[0] = p.pos;
        }
    }
}

void Fluids::_moveDecor()
{
    int32_t const columns = mGrid->getColumns();
    for (int32_t i = 0; i <= mDecorParticles->getHighestIndex(); ++i) {
        Tavrin::Particle* decor = mDecorParticles->getParticle(i);
        if (decor == nullptr || !decor->alive)
            continue;
        GridCell const cell = mGrid->getCellForPos(decor->pos);
        std::vector<ParticleDescription> const& list = (*mParticleGrid)[cell.y * columns + cell.x];
        Vector2 v;
        bool present[NUM_DECOR_KINDS] = {};
        for (ParticleDescription const& name : list) {
            FluidParticle const& p = *mFluids[size_t(name.fluidType)].particles->getParticle(name.particleIndex);
            // A sum, not a mean: the drift grows with the crowd. Ten particles moving at 1 give a
            // force of 5 after the halving below.
            v += p.vel;
            present[_decorKind(name.fluidType, p.temperature)] = true;
        }
        // The first particle listed, not the commonest type, chooses the rise and wobble; an empty
        // cell uses water's.
        int const firstType = list.empty() ? int(GC::FLUID_TYPE_WATER) : list.front().fluidType;
        auto const found = mDecorKindByTexture.find(decor->textureIndex);
        int const kind = found != mDecorKindByTexture.end() ? found->second : 0;
        // For ooze the kind includes the sign of the temperature, so a cold bubble also fades in a
        // cell where the ooze has turned warm. The test on lifeLeft only shortens a life and
        // leaves one already in its last tenth alone.
        if (list.empty() || !present[kind]) {
            // Outside fluid of its kind the decor fades within a tenth of a second.
            if (decor->lifeLeft > 0.1f) {
                decor->lifeLeft = 0.1f;
                decor->fadeOutTime = 0.1f;
            }
        }
        Vector2 f = v * 0.5f;
        if (decor->useForce) {
            f.y += GC::FluidDescriptions[firstType].decorRise;
            // The remaining life is the phase of the sway, so bubbles with different lives left
            // swing out of step; a full swing takes about 3.14 seconds.
            f.x += std::sin(2.0f * decor->lifeLeft) * GC::FluidDescriptions[firstType].decorWobble;
        }
        decor->force += f;
    }
}

// Tries each occupied cell for at most one bubble, of the type that dominates there. The velocity
// and temperature it starts from are means over all particles in the cell, whatever their type.
void Fluids::_spawnBubbles(float dt)
{
    int32_t const columns = mGrid->getColumns();
    int32_t const rows = mGrid->getRows();
    Vector2 const half = mGrid->getAbsCellSize() * 0.5f;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            std::vector<ParticleDescription> const& list = mParticleGrid->at(x, y);
            if (list.empty())
                continue;
            int counts[NUM_FLUID_TYPES] = {};
            Vector2 v;
            float temperature = 0.0f;
            for (ParticleDescription const& name : list) {
                FluidParticle const& p = *mFluids[size_t(name.fluidType)].particles->getParticle(name.particleIndex);
                ++counts[name.fluidType];
                v += p.vel;
                temperature += p.temperature;
            }
            // Ties go to water over steam, then to ooze over either: three water and three ooze
            // count as ooze.
            int d = counts[GC::FLUID_TYPE_WATER] >= counts[GC::FLUID_TYPE_STEAM] ? int(GC::FLUID_TYPE_WATER)
                                                                                  : int(GC::FLUID_TYPE_STEAM);
            if (counts[GC::FLUID_TYPE_BLACK_OOZE] >= counts[d])
                d = GC::FLUID_TYPE_BLACK_OOZE;
            // The winning type needs at least three particles; a cell with two water and two steam
            // makes nothing.
            if (counts[d] <= 2)
                continue;
            GC::FluidDescription const& desc = GC::FluidDescriptions[d];
            float const x0 = randomSteps(0.0f, 0.0001f);
            if (!(desc.bubbleChance > x0))
                continue;
            // The same factor of -1, 0 or 1 serves both axes, so a bubble starts at one of three
            // points along the cell's diagonal.
            float const m = float(std::rand() % 3 - 1);
            Vector2 const pos = mGrid->getCellPos(GridCell{x, y}) + Vector2(m * half.x, m * half.y);
            float const n = float(list.size());
            // The sign of the mean decides between the ooze kinds: temperatures of -2, -2 and 1
            // average -1 and give a cold bubble.
            int const kind = _decorKind(d, temperature / n);
            int32_t const texture = pickTexture(mDecorTextureIndices[kind], desc.bubbleTextureMin,
                                                desc.bubbleTextureMax);
            float const s = randomSteps(desc.bubbleSizeMin, (desc.bubbleSizeMax - desc.bubbleSizeMin) / 10000.0f);
            float const life = randomSteps(2.0f, 0.0003f);
            // Tested after the random draws, so a full set does not change how many draws a cell
            // makes. A negative texture means none could be picked.
            if (texture < 0 || mDecorParticles->getLiveCount() >= NUM_DECOR_PARTICLES)
                continue;
            int index = -1;
            // The second position lies behind the first by two frames of the mean velocity, which
            // sets the bubble moving with the fluid. At a velocity of 3 and a dt of 1/60 it is 0.1
            // behind.
            if (!mDecorParticles->addParticle(1.0f, pos, pos - (v / n) * (2.0f * dt), 0.0f, Vector2(s, -s),
                                              Vector2(), Vector2(), life, 0.0f, texture, index))
                continue;
            Tavrin::Particle* bubble = mDecorParticles->getParticle(index);
            bubble->fadeInTime = 0.5f;
            // Decides whether _moveDecor adds rise and wobble; without it the bubble only drifts
            // with the fluid.
            bubble->useForce = desc.bubbleUseForce;
        }
    }
}

} // namespace Varno
