// Drawing the level: backdrop, terrain passes, the rock render texture, cell
// decorations and the fluids' backdrop.
#include "game/world/World.h"
#include "game/world/WorldInternal.h"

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

// Back to plain modulation on the active unit, in GL and in the state cache.
void plainModulate()
{
    GraphicsGL::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void combine(GLenum rgbMode, GLenum src0, GLenum op0, GLenum src1, GLenum op1, GLenum alphaSource, GLenum alphaOperand)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(rgbMode));
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GLint(src0));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GLint(op0));
    if (rgbMode != GL_REPLACE) {
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GLint(src1));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GLint(op1));
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GLint(alphaSource));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GLint(alphaOperand));
}

void bindOrNone(Tavrin::Texture const* texture)
{
    GraphicsGL::bindTexture(texture != nullptr && texture->getGLName() >= 0 ? unsigned(texture->getGLName()) : 0u);
}

uint8_t channel(float value) { return uint8_t(std::min(255, std::max(0, int(value)))); }

} // namespace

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

void World::draw(Tavrin::SpriteBatch* batch, Vector2 cameraPos, Vector2 cameraSize, int flags)
{
    if (batch == nullptr)
        return;
    if (mRockRTTDirty) {
        _renderRockRTT();
        mRockRTTDirty = false;
        Tavrin::SpriteBatch::setCameraProjectionMatrix(cameraPos, cameraSize);
    }
    batch->flush();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glTranslatef(0.0f, 0.0f, -0.6f);

    if ((flags & DRAW_TERRAIN) != 0) {
        batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        _drawGrid(batch, cameraPos, cameraSize);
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
        for (int layer = 0; layer < 3; ++layer) {
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mObjects)
                object->drawBackground(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            batch->flush();
        }
    }

    glTranslatef(0.0f, 0.0f, 0.05f);
    if ((flags & DRAW_FLUIDS) != 0 && mFluids)
        mFluids->draw(*batch, cameraPos, cameraSize);

    glTranslatef(0.0f, 0.0f, 0.1f);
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
            glTranslatef(0.0f, 0.0f, 0.1f);
            glPushMatrix();
            batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (InteractiveObject* object : mObjects) {
                glTranslatef(0.0f, 0.0f, 0.00001f);
                object->draw(batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
            }
            // The character is drawn after the objects of its layer, in levels with a portal.
            if (!mPortals.empty() && mHero != nullptr && layer == mHeroLayer) {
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

    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
}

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
    float const hh = w * s * cameraSize.y * -0.5f;
    float const left = w * (cameraPos.x * 0.7f * s) + minUV.x + w * 0.5f - hw;
    float const top = w * (cameraPos.y * -0.7f * s) + minUV.y + (maxUV.y - minUV.y) * 0.5f - hh;
    batch->drawQuad(0, texture, cameraPos, 0.0f, cameraSize, Tavrin::Rect(left, top, 2.0f * hw, 2.0f * hh),
                    Tavrin::Color::White, Tavrin::VCBM_MODULATE);
}

void World::_drawGrid(Tavrin::SpriteBatch*, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    if (!mVisBlockGrid)
        return;
    GraphicsGL::setBlendingEnabled(false);
    float const left = cameraPos.x - cameraSize.x / 2;
    float const right = cameraPos.x + cameraSize.x / 2;
    float const top = cameraPos.y + cameraSize.y / 2;
    float const bottom = cameraPos.y - cameraSize.y / 2;
    auto clamped = [&](GridCell c) {
        c.x = std::min(std::max(c.x, 0), mVisBlockGrid->getColumns() - 1);
        c.y = std::min(std::max(c.y, 0), mVisBlockGrid->getRows() - 1);
        return c;
    };
    GridCell topLeft = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(left, top)));
    GridCell bottomRight = clamped(mVisBlockGrid->getCellForPosNoClip(Vector2(right, bottom)));
    for (int material = GC::MATERIAL_DIRT; material <= GC::MATERIAL_ICE; ++material) {
        if (mMaterialTextures.size() < size_t(material))
            continue;
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialOutline(material, topLeft, bottomRight, true);
        GraphicsGL::setTextureEnabled(true);
        _drawGridMaterialFill(material, topLeft, bottomRight, true);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void World::_drawMeshes(int material, GridCell const& topLeft, GridCell const& bottomRight, bool outline)
{
    IndexGrid<std::map<int, VBOData>>* grid = outline ? mOutlineVBOs.get() : mFillVBOs.get();
    if (grid == nullptr)
        return;
    int const capacity = outline ? GC::MATERIAL_EDGE_MAX_VERTS : GC::MATERIAL_FILL_MAX_VERTS;
    for (int by = std::max(0, topLeft.y); by <= std::min(bottomRight.y, grid->getHeight() - 1); ++by) {
        for (int bx = std::max(0, topLeft.x); bx <= std::min(bottomRight.x, grid->getWidth() - 1); ++bx) {
            auto found = grid->at(bx, by).find(material);
            if (found == grid->at(bx, by).end() || found->second.vertexCount <= 0 || found->second.buffer == 0)
                continue;
            VBOData& data = found->second;
            data.vertexArray.bind();
            glDrawArrays(GL_TRIANGLE_STRIP, 0, std::min(data.vertexCount, capacity));
            data.vertexArray.unbind();
        }
    }
}

void World::_drawGridMaterialFill(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    Tavrin::SharedPtr<Tavrin::Texture> const fill = _fillTexture(material);
    if (shaded) {
        if (material == GC::MATERIAL_DIRT || material == GC::MATERIAL_ROCK) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            combine(GL_ADD, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE,
                    material == GC::MATERIAL_DIRT ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(fill.get());
            plainModulate();
        } else {
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(false);
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(fill.get());
            plainModulate();
        }
    }
    _drawMeshes(material, topLeft, bottomRight, false);
    _endMaterialPass(shaded);
}

void World::_drawGridMaterialOutline(int material, GridCell& topLeft, GridCell& bottomRight, bool shaded)
{
    Tavrin::Texture const* outline =
        size_t(material) < mOutlineTextures.size() ? mOutlineTextures[size_t(material)].get() : nullptr;
    if (shaded) {
        if (material == GC::MATERIAL_DIRT) {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(mRockRTT.get());
            combine(GL_ADD, GL_TEXTURE, GL_ONE_MINUS_SRC_COLOR, GL_CONSTANT, GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
            Tavrin::Color const& c = mMaterialColors[1];
            GLfloat const constant[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(outline);
            combine(GL_MODULATE, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS, GL_SRC_ALPHA);
        } else {
            GraphicsGL::setActiveTextureUnit(0);
            GraphicsGL::setTextureEnabled(false);
            GraphicsGL::setActiveTextureUnit(1);
            GraphicsGL::setTextureEnabled(true);
            bindOrNone(outline);
            combine(GL_REPLACE, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_ALPHA);
        }
    }
    _drawMeshes(material, topLeft, bottomRight, true);
    _endMaterialPass(shaded);
}

void World::_endMaterialPass(bool shaded)
{
    if (shaded) {
        // The sprite batch draws with one unit: the second goes off again.
        GraphicsGL::setActiveTextureUnit(1);
        plainModulate();
        GraphicsGL::setTextureEnabled(false);
    }
    GraphicsGL::setActiveTextureUnit(0);
    plainModulate();
}

void World::_renderRockRTT()
{
    if (mRockRTT.isNull() || !mGrid)
        return;
    if (!mRockRTT->bind())
        return;
    mRockRTT->setViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ZERO);
    // The rock's coverage is its vertex colour: no texture on either unit.
    GraphicsGL::setActiveTextureUnit(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(0);
    plainModulate();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(mBounds.min.x, mBounds.max.x, mBounds.min.y, mBounds.max.y, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (mMaterialTextures.size() >= 2) {
        GridCell topLeft = cellAt(0, 0);
        GridCell bottomRight = cellAt(mGrid->getColumns() - 1, mGrid->getRows() - 1);
        _drawGridMaterialOutline(GC::MATERIAL_ROCK, topLeft, bottomRight, false);
        _drawGridMaterialFill(GC::MATERIAL_ROCK, topLeft, bottomRight, false);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    plainModulate();
    mRockRTT->unbind();
    GraphicsGL::setActiveTextureUnit(1);
    GraphicsGL::setTextureEnabled(false);
    GraphicsGL::setActiveTextureUnit(0);
}

void World::_drawGridSprites(Tavrin::SpriteBatch* batch)
{
    int const layer = GC::WORLD_LAYER_TOP_PARTICLES;
    // A dot whose index lies past its list takes the entry it wraps to.
    auto pick = [](std::vector<Tavrin::SharedPtr<Tavrin::Texture>> const& list, int index) {
        static Tavrin::SharedPtr<Tavrin::Texture> const none;
        if (list.empty())
            return none;
        return list[size_t(std::abs(index) % int(list.size()))];
    };
    for (auto const& entry : mAlgaeDots) {
        AlgaeDot const& dot = entry.second;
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
    int const glowIndex = particleTextureIndex(76);
    if (glowIndex < 0 || size_t(glowIndex) >= mParticleTextures.size())
        return;
    Tavrin::SharedPtr<Tavrin::Texture> const& glow = mParticleTextures[size_t(glowIndex)];
    for (auto const& entry : mCoalDots) {
        CoalDot const& dot = entry.second;
        if (!dot.glow)
            continue;
        int const g = std::min(255, std::max(0, 256 - int((0.85f + 0.1f * dot.time / 2.5f) * 256.0f)));
        float const t = 0.9f;
        Tavrin::Color const colour(channel(255.0f + (float(g) - 255.0f) * t), channel(167.0f + (float(g) - 167.0f) * t),
                                   channel(0.0f + float(g) * t), channel(float(g)));
        batch->drawQuad(layer, glow, Vector2(dot.pos.x, dot.pos.y - 0.75f * dot.size.y), dot.angle, dot.size * 3.0f,
                        colour, Tavrin::VCBM_MODULATE);
    }
}

void World::_drawWaterBG(void* parameters)
{
    auto* record = static_cast<FluidBackgroundDrawParameters*>(parameters);
    if (record == nullptr || record->spriteBatch == nullptr)
        return;
    _drawBackdrop(record->spriteBatch, mWaterBackgroundTexture, record->cameraPos, record->cameraSize);
    for (int layer = 0; layer < 3; ++layer) {
        for (InteractiveObject* object : mObjects)
            object->drawBackground(record->spriteBatch, InteractiveObject::DrawLayer(layer), false, 0.2f);
    }
}

void World::_setupRenderTextureBuffer()
{
    if (!mGrid)
        return;
    auto fit = [](int value) {
        unsigned p = 2;
        while (p < unsigned(std::max(value, 0)) && p < 1024)
            p <<= 1;
        return p;
    };
    mRockRTT = Tavrin::SharedPtr<Tavrin::RenderTexture2D>();
    Tavrin::TextureSettings settings;
    settings.minFilter = GL_LINEAR;
    settings.magFilter = GL_LINEAR;
    settings.wrapU = GL_CLAMP_TO_EDGE;
    settings.wrapV = GL_CLAMP_TO_EDGE;
    mRockRTT = Tavrin::createRenderTexture2D(fit(4 * mGrid->getColumns()), fit(4 * mGrid->getRows()), settings,
                                             Tavrin::RenderTexture2D::BF_RGBA4444);
    if (!mRockRTT.isNull())
        mRockRTT->_applySettings();
}

void World::recreateGraphicsContext()
{
    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_TRACE, "World::recreateGraphicsContext()\n");
    if (!mRockRTT.isNull())
        mRockRTT->invalidate();
    _initializeMaterialVBOs();
    _setupRenderTextureBuffer();
    rebuildPolygonsForGrid();
    if (mFluids)
        mFluids->recreateGraphicsContext();
    mRockRTTDirty = true;
}

} // namespace Varno
