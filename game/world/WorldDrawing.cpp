// Drawing the level: backdrop, terrain passes, the rock render texture, cell
// decorations and the fluids' backdrop.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"
#include "game/world/WorldTerrain.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/RibbonParticleSet.h"
#include "game/fluids/FluidBackgroundDrawParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Vector2;
using namespace detail;

namespace {

using Tavrin::GraphicsGL;

// Truncates, then clamps to a colour byte: 99.9 gives 99, 300 gives 255 and -4 gives 0. Without
// the clamp the cast would wrap, turning 256 into 0.
uint8_t channel(float value) { return uint8_t(std::min(255, std::max(0, int(value)))); }

} // namespace

// Maps a requested texture index to one in the list, so 76 becomes 50. Anything else outside the
// list gives -1, which a caller must test before indexing.
int World::particleTextureIndex(int requested)
{
    // Stand-ins for the effects that ask past the list.
    switch (requested) {
    case 71: // embers
        return 68;
    case 72:
        return 69;
    case 73: // frost
        return 53;
    case 74:
        return 54;
    case 75:
        return 55;
    case 76: // coal glow
        return 50;
    case 77: // icy-hot, cold and hot
        return 61;
    case 78:
        return 63;
    default:
        return requested >= 0 && requested < NUM_PARTICLE_TEXTURES ? requested : -1;
    }
}

// Draws the level in passes separated by depth. The shifts add up: terrain at -0.6, backdrop -0.8,
// object backgrounds -0.75, fluids -0.7, grid sprites -0.6 and particles -0.59. Changing one shift
// therefore moves each later pass as well.
void World::draw(Tavrin::SpriteBatch* batch, Vector2 cameraPos, Vector2 cameraSize, int flags)
{
    if (batch == nullptr)
        return;
    // Rendering the rock texture replaces the projection, so the camera's is set again, and only
    // when that rendering took place.
    if (mTerrain->renderRockTextureIfDirty())
        Tavrin::SpriteBatch::setCameraProjectionMatrix(cameraPos, cameraSize);
    // Quads queued by the caller must go out before the matrix changes, or they would be drawn
    // shifted.
    batch->flush();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glTranslatef(0.0f, 0.0f, -0.6f);

    if ((flags & DRAW_TERRAIN) != 0) {
        batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        mTerrain->draw(cameraPos, cameraSize);
        batch->flush();
    }

    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "World::draw()\n");
    GraphicsGL::checkForError();
    glTranslatef(0.0f, 0.0f, -0.2f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    _drawBackdrop(batch, mBackgroundTexture, cameraPos, cameraSize);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_OBJECTS) != 0) {
        // Object backgrounds go out layer by layer, each in its own batch, so a later layer's
        // quads are not mixed with an earlier one's.
        for (int layer = 0; layer < 3; ++layer) {
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mRegistry.all())
                object->drawBackground(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            batch->flush();
        }
    }

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_FLUIDS) != 0 && mFluids)
        mFluids->draw(*batch, cameraPos, cameraSize);

    glTranslatef(0.0f, 0.0f, 0.1f);
    // This blend adds the source colour without scaling it by alpha, which suits premultiplied
    // textures.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    _drawGridSprites(batch);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.01f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mEffects.getParticles())
        mEffects.getParticles()->drawParticles(*batch, mEffectTextures, Tavrin::Color::White, GC::WORLD_LAYER_PARTICLES);
    if (mEffects.getFanRibbons(1))
        mEffects.getFanRibbons(1)->drawParticles(*batch, mRibbonTexture, Tavrin::Color::White, GC::WORLD_LAYER_PARTICLES);
    batch->flush();

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_OBJECTS) != 0) {
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (int layer = 0; layer < 3; ++layer) {
            // This shift lies outside the push, so it adds up: the three layers sit at -0.44,
            // -0.34 and -0.24.
            glTranslatef(0.0f, 0.0f, 0.1f);
            glPushMatrix();
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mRegistry.all()) {
                // Tiny steps separate objects of one layer in list order. The pop below undoes
                // them: 1000 objects use up 0.01, well within the 0.1 between layers.
                glTranslatef(0.0f, 0.0f, 0.00001f);
                object->draw(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            }
            // The character is drawn after the objects of its layer, in levels with a portal.
            if (!mRegistry.portals().empty() && mHero != nullptr && layer == mHeroLayer) {
                // Sends out the layer's queued objects first, so the character is not batched
                // together with them.
                batch->flush();
                batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
                mHero->draw(batch, true);
            }
            batch->flush();
            glPopMatrix();
        }
    }

    glTranslatef(0.0f, 0.0f, 0.05f);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mEffects.getTopParticles())
        mEffects.getTopParticles()->drawParticles(*batch, mEffectTextures, Tavrin::Color::White, GC::WORLD_LAYER_TOP_PARTICLES);
    if (mEffects.getFanRibbons(0))
        mEffects.getFanRibbons(0)->drawParticles(*batch, mRibbonTexture, Tavrin::Color::White, GC::WORLD_LAYER_TOP_PARTICLES);
    batch->flush();

    // Undoes the state set at the top and starts the batch again, since the caller's batch was
    // flushed on entry and should be usable on return.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
}

// Fills the camera's view with one quad and scrolls the texture at 0.7 of the camera's speed. With
// w = 1 and s = 0.01, moving 10 units shifts U by 0.07, while 10 units of view span 0.1.
void World::_drawBackdrop(Tavrin::SpriteBatch* batch, Tavrin::SharedPtr<Tavrin::Texture> const& texture,
                          Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    if (texture.isNull())
        return;
    Vector2 const minUV = texture->getMinUV();
    Vector2 const maxUV = texture->getMaxUV();
    float const w = maxUV.x - minUV.x;
    float const s = mBackgroundUVScale;
    // The U range serves both axes, so the backdrop keeps its aspect.
    float const hw = w * s * cameraSize.x * 0.5f;
    // Negative, so the source rectangle has a negative height and V runs against world y, in line
    // with the -0.7 used for the camera's y.
    float const hh = w * s * cameraSize.y * -0.5f;
    float const left = w * (cameraPos.x * 0.7f * s) + minUV.x + w * 0.5f - hw;
    float const top = w * (cameraPos.y * -0.7f * s) + minUV.y + (maxUV.y - minUV.y) * 0.5f - hh;
    batch->drawQuad(0, texture, cameraPos, 0.0f, cameraSize, Tavrin::Rect(left, top, 2.0f * hw, 2.0f * hh),
                    Tavrin::Color::White, Tavrin::VCBM_MODULATE);
}

void World::_drawGridSprites(Tavrin::SpriteBatch* batch)
{
    int const layer = GC::WORLD_LAYER_TOP_PARTICLES;
    // A dot whose index lies past its list takes the entry it wraps to.
    auto pick = [](std::vector<Tavrin::SharedPtr<Tavrin::Texture>> const& list, int index) {
        // An empty list yields this null texture, which the callers test for, and so avoids a
        // modulo by zero.
        static Tavrin::SharedPtr<Tavrin::Texture> const none;
        if (list.empty())
            return none;
        // The absolute value keeps the index from going negative: -7 in a list of 5 takes entry 2.
        return list[size_t(std::abs(index) % int(list.size()))];
    };
    for (auto const& entry : mAlgaeDots) {
        AlgaeDot const& dot = entry.second;
        // pick returns by value; binding the result to a const reference keeps that handle alive
        // until the end of the loop body.
        Tavrin::SharedPtr<Tavrin::Texture> const& texture = pick(mAlgaeTextures, dot.textureIndex);
        if (!texture.isNull())
            batch->drawQuad(layer, texture, dot.pos, dot.angle, dot.size, Tavrin::Color::White, Tavrin::VCBM_MODULATE);
    }
    for (auto const& entry : mCoalDots) {
        CoalDot const& dot = entry.second;
        Tavrin::SharedPtr<Tavrin::Texture> const& texture = pick(mCoalTextures, dot.textureIndex);
        if (!texture.isNull())
            batch->drawQuad(layer, texture, dot.pos, dot.angle, dot.size, dot.color, Tavrin::VCBM_MODULATE);
    }
    // Glows get a second walk, so they are queued after the coal dots. If the texture list is too
    // short for the glow, the whole pass is left out.
    int const glowIndex = particleTextureIndex(76);
    if (glowIndex < 0 || size_t(glowIndex) >= mParticleTextures.size())
        return;
    Tavrin::SharedPtr<Tavrin::Texture> const& glow = mParticleTextures[size_t(glowIndex)];
    for (auto const& entry : mCoalDots) {
        CoalDot const& dot = entry.second;
        if (!dot.glow)
            continue;
        // The glow weakens as the dot's time rises: time 0 gives 256 - 217 = 39, and time 2.5
        // gives 256 - 243 = 13.
        int const g = std::min(255, std::max(0, 256 - int((0.85f + 0.1f * dot.time / 2.5f) * 256.0f)));
        float const t = 0.9f;
        // Mixes nine tenths of g into an orange and uses g as alpha. For g = 39 the colour is (60,
        // 51, 35) with alpha 39.
        Tavrin::Color const colour(channel(255.0f + (float(g) - 255.0f) * t), channel(167.0f + (float(g) - 167.0f) * t),
                                   channel(0.0f + float(g) * t), channel(float(g)));
        batch->drawQuad(layer, glow, Vector2(dot.pos.x, dot.pos.y - 0.75f * dot.size.y), dot.angle, dot.size * 3.0f,
                        colour, Tavrin::VCBM_MODULATE);
    }
}

// Backdrop seen through the fluids. The pointer must really be a FluidBackgroundDrawParameters, as
// the cast checks nothing. The record's batch is used as handed over: it is neither started nor
// flushed here.
void World::_drawWaterBG(void* parameters)
{
    auto* record = static_cast<FluidBackgroundDrawParameters*>(parameters);
    if (record == nullptr || record->spriteBatch == nullptr)
        return;
    _drawBackdrop(record->spriteBatch, mWaterBackgroundTexture, record->cameraPos, record->cameraSize);
    for (int layer = 0; layer < 3; ++layer) {
        for (InteractiveObject* object : mRegistry.all())
            object->drawBackground(record->spriteBatch, InteractiveObject::DrawLayer(layer), false, 0.2f);
    }
}

// Passes the call on to the terrain and, when the level has them, the fluids.
void World::recreateGraphicsContext()
{
    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "World::recreateGraphicsContext()\n");
    mTerrain->recreateGraphicsContext();
    if (mFluids)
        mFluids->recreateGraphicsContext();
}

} // namespace Varno
