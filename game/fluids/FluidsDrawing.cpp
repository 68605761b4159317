// Drawing the fluid: its particles into a vertex buffer per type, the
// off-screen targets with the refracted background at high quality, and the decor.
#include "game/fluids/Fluids.h"

#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/Rect.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/graphics/ScreenBox.h"
#include "engine/graphics/TexturedStrip.h"
#include "game/app/GameSettings.h"
#include "game/fluids/FluidBackgroundDrawParameters.h"
#include "game/fluids/FluidsInternal.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::FluidParticleSet;
using Tavrin::GraphicsGL;
using Tavrin::Logger;
using Tavrin::Vector2;
using detail::REFRACTION_COLUMNS;
using detail::REFRACTION_ROWS;

// Shared by all fluids and advanced by each refraction grid built, so the wobble follows drawn
// frames rather than seconds.
float Fluids::elapsed = 0.0f;

// ---------------------------------------------------------------- drawing

unsigned Fluids::_graphicsLevel()
{
    return Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
}

// Sizes the targets from the screen and the graphics level. Below 128 it makes none and leaves
// those already there; from 128 to 511 the fluid target has half the screen's width and height,
// from 512 the full size. The background target halves that again: a 1920 by 1080 screen at level
// 256 gives 960 by 540 and 480 by 270.
void Fluids::_setupRenderTextureBuffer()
{
    unsigned const level = _graphicsLevel();
    if (level < 128)
        return;
    int width = int(Tavrin::ScreenCoord::sScreenSize.x);
    int height = int(Tavrin::ScreenCoord::sScreenSize.y);
    if (level < 512) {
        width = int(float(width) * 0.5f);
        height = int(float(height) * 0.5f);
    }
    Logger::printf(Logger::TAG_GAME, Logger::LOG_TRACE, "Fluids::setupRenderTexture() - pre gl error check");
    GraphicsGL::checkForError();
    // Clamped at 0 before the conversion, since a negative size would wrap to a huge unsigned one.
    mFluidTarget = Tavrin::createRenderTexture2D(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)),
                                                 Tavrin::RenderTexture2D::BF_RGBA4444);
    mBackgroundTarget = Tavrin::createRenderTexture2D(unsigned(std::max(width / 2, 0)),
                                                      unsigned(std::max(height / 2, 0)),
                                                      Tavrin::RenderTexture2D::BF_RGBA4444);
}

// For a new GL context. The old targets are invalidated before they are replaced, because their GL
// names belong to the context that is gone.
void Fluids::recreateGraphicsContext()
{
    if (!mFluidTarget.isNull())
        mFluidTarget->invalidate();
    if (!mBackgroundTarget.isNull())
        mBackgroundTarget->invalidate();
    _setupRenderTextureBuffer();
    _initVertexBuffer();
}

void Fluids::recreateFluidRTTs()
{
    _setupRenderTextureBuffer();
}

// Makes the client copy, the vertex buffer and the index buffer together. It overwrites the two
// buffer names without deleting them, so in a context that is still alive _releaseVertexBuffer has
// to run first.
void Fluids::_initVertexBuffer()
{
    GraphicsGL::setActiveTextureUnit(0);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    mVertexBuffer = buffers[0];
    mIndexBuffer = buffers[1];
    mVertexArray.reset(mVertexBuffer);
    // A region per type holds a teardrop for every slot of the type's set.
    mVertsPerFluid = mMaxParticles * FluidParticleSet::CORNERS_PER_TEARDROP;
    mTotalVerts = mVertsPerFluid * NUM_FLUID_TYPES;
    mVertexData.reset(new Tavrin::PositionTextureColorVert[size_t(mTotalVerts)]());
    for (int fluid = 0; fluid < NUM_FLUID_TYPES; ++fluid) {
        mVertexCounts[fluid] = 0;
        mFilledSlots[fluid] = _slotOf(fluid, false);
    }
    // The new store holds no vertices yet; with zero counts _drawSlot draws nothing until a slot
    // is filled.
    for (int32_t& count : mSlotCounts)
        count = 0;
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // The only store it gets: each frame writes into it, never replaces it.
    glBufferData(GL_ARRAY_BUFFER,
                 GLsizeiptr(mVertsPerFluid) * NUM_PASS_SLOTS * GLsizeiptr(sizeof(Tavrin::PositionTextureColorVert)),
                 nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Every draw starts its arrays at its first teardrop, so one run of
    // indices serves all; a set too large for 16-bit indices is drawn in parts.
    unsigned const teardrops = unsigned(std::max(mMaxParticles, 0));
    std::vector<uint16_t> indices(size_t(teardrops) * FluidParticleSet::INDICES_PER_TEARDROP);
    // The number of teardrops the indices cover. The upload below and the step of the loop in
    // _drawSlot both go by it, so the two must stay in agreement.
    mTeardropsPerDraw = int32_t(FluidParticleSet::writeTeardropIndices(indices.data(), teardrops));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 GLsizeiptr(mTeardropsPerDraw) * FluidParticleSet::INDICES_PER_TEARDROP * GLsizeiptr(sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Leaves the names at 0, so a second call deletes nothing. The client copy is gone afterwards, so
// _initVertexBuffer must run before the next fill.
void Fluids::_releaseVertexBuffer()
{
    mVertexData.reset();
    mVertexArray.reset(0);
    GLuint buffers[2] = {mVertexBuffer, mIndexBuffer};
    if (mVertexBuffer != 0 || mIndexBuffer != 0)
        glDeleteBuffers(2, buffers);
    mVertexBuffer = 0;
    mIndexBuffer = 0;
}

int32_t Fluids::getVertexCount(int fluid) const
{
    if (fluid < 0 || fluid >= NUM_FLUID_TYPES)
        return 0;
    return mVertexCounts[fluid];
}

// Chooses which trail entry the teardrops are drawn with; entry 7 is four frames older than entry
// 3. A nonzero TargetFramerate forces 7. Otherwise level 128 gives 7 for temperature colours but 3
// for plain ones, and plain colours get 7 at level 64 exactly, not at the levels below it.
int Fluids::_trailIndex(bool radiusRange, bool temperature) const
{
    if (Varno::GameSettings::TargetFramerate != 0)
        return 7;
    unsigned const level = _graphicsLevel();
    if (radiusRange || temperature)
        return level <= 128 ? 7 : 3;
    return level == 64 ? 7 : 3;
}

// Writes one type's teardrops into its client region, then uploads them to the slot of this pass.
// Base and outline share the client region, so the second fill overwrites the first there, but
// each keeps its own slot in the GL buffer. With mVertsPerFluid at 400, type 2 starts at client
// vertex 800, while its outline, slot 5, starts at buffer vertex 2000.
void Fluids::_updateDrawBufferSubData(int fluid, bool outline)
{
    if (!_typeUsable(fluid))
        return;
    float const extra = outline ? 0.5f : 0.0f;
    FluidParticleSet const& set = *mFluids[size_t(fluid)].particles;
    GC::FluidDescription const& d = mFluids[size_t(fluid)].description;
    unsigned const start = unsigned(mVertsPerFluid * fluid);
    if (set.getLiveCount() <= 0) {
        mVertexCounts[fluid] = 0;
    } else {
        unsigned const end = start + unsigned(mVertsPerFluid);
        // Runs as an absolute index into the whole client array, not from 0, with end as its
        // bound; the type's own count is the difference from start.
        unsigned count = start;
        // Types with temperature colours hand over a cold, a normal and a hot colour; the others
        // give one colour and a density range instead.
        if (d.temperatureColors == 1) {
            set.drawIntoVertBuffer(mVertexData.get(), end, count, outline ? d.coldColor2 : d.coldColor,
                                   outline ? d.color2 : d.color, outline ? d.hotColor2 : d.hotColor, 1, true,
                                   _trailIndex(false, true), extra, FluidParticleSet::TL_CORNERS);
        } else {
            Tavrin::Color const colour = outline ? d.color2 : d.color;
            set.drawIntoVertBuffer(mVertexData.get(), end, count, colour, colour, Tavrin::Color::White,
                                   d.colorDensityMin, d.colorDensityMax, 1, true, _trailIndex(false, false), extra,
                                   FluidParticleSet::TL_CORNERS);
        }
        mVertexCounts[fluid] = int32_t(count - start);
    }
    int const slot = _slotOf(fluid, outline);
    int32_t const count = mVertexCounts[fluid];
    // _drawDrawBuffer draws whichever slot was filled last, so a pass that fills and draws must
    // not have another fill of its type in between.
    mFilledSlots[fluid] = slot;
    mSlotCounts[slot] = count;
    // Inverted while empty, so the slot adds nothing to a box.
    Vector2 low(1.0f, 1.0f);
    Vector2 high(-1.0f, -1.0f);
    if (count > 0) {
        Tavrin::PositionTextureColorVert const* v = mVertexData.get() + start;
        // Seeded from the first vertex rather than from zero, which would stretch every box to the
        // world's origin.
        low = high = Vector2(v[0].x, v[0].y);
        for (int32_t i = 1; i < count; ++i) {
            low.x = std::min(low.x, v[i].x);
            low.y = std::min(low.y, v[i].y);
            high.x = std::max(high.x, v[i].x);
            high.y = std::max(high.y, v[i].y);
        }
        GLsizeiptr const stride = GLsizeiptr(sizeof(Tavrin::PositionTextureColorVert));
        glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
        // Only the vertices written are sent; the rest of the slot keeps older ones, which
        // mSlotCounts stops _drawSlot from reaching.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(mVertsPerFluid) * slot * stride, GLsizeiptr(count) * stride, v);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    mSlotMin[slot] = low;
    mSlotMax[slot] = high;
}

void Fluids::_drawDrawBuffer(int fluid, Tavrin::SpriteBatch& batch, Vector2 const& cameraPos,
                             Vector2 const& cameraSize)
{
    renderOffscreenTargets(fluid, batch, cameraPos, cameraSize);
}

void Fluids::renderOffscreenTargets(int fluid, Tavrin::SpriteBatch&, Vector2 const&, Vector2 const&)
{
    _drawSlot(mFilledSlots[fluid]);
}

// Draws one filled slot with its type's sprite; halving the slot number undoes _slotOf. The blend
// factors are the caller's, because passes need different ones.
void Fluids::_drawSlot(int slot)
{
    int const fluid = slot / 2;
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    int32_t const teardrops = mSlotCounts[slot] / FluidParticleSet::CORNERS_PER_TEARDROP;
    // A part size of 0 would also keep the loop below from ever advancing.
    if (teardrops <= 0 || mTeardropsPerDraw <= 0)
        return;
    Tavrin::SharedPtr<Tavrin::Texture> const& texture = mFluids[size_t(fluid)].description.colorTexture;
    if (!texture.isNull() && texture->getGLName() >= 0) {
        GraphicsGL::bindTexture(unsigned(texture->getGLName()));
    } else {
        // Without its sprite the fluid still shows, in plain vertex colour.
        GraphicsGL::setTextureEnabled(false);
    }
    uintptr_t const stride = sizeof(Tavrin::PositionTextureColorVert);
    // The indices start at 0 for each part, so it is the attribute offsets that move on. With
    // 16384 teardrops per draw, 20000 go out as 16384 and then 3616.
    for (int32_t first = 0; first < teardrops; first += mTeardropsPerDraw) {
        uintptr_t const start =
            (uintptr_t(mVertsPerFluid) * uintptr_t(slot) + uintptr_t(first) * FluidParticleSet::CORNERS_PER_TEARDROP)
            * stride;
        // The offsets mirror the layout of PositionTextureColorVert: two position floats, two
        // texture floats from byte 8 and four colour bytes from byte 16. A change to that struct
        // has to be repeated here.
        mVertexArray.setVertexSlot(2, GL_FLOAT, int(stride), start);
        mVertexArray.setTexCoordSlot(2, GL_FLOAT, int(stride), start + 8);
        mVertexArray.setColorSlot(4, GL_UNSIGNED_BYTE, int(stride), start + 16);
        mVertexArray.bind();
        // Bound after the vertex array and released before it, since GL keeps the element buffer
        // binding within a bound vertex array object.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        int32_t const part = std::min(mTeardropsPerDraw, teardrops - first);
        glDrawElements(GL_TRIANGLES, part * FluidParticleSet::INDICES_PER_TEARDROP, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        mVertexArray.unbind();
    }
}

// Fills and draws at once, for the path that goes straight to the frame.
void Fluids::_pass(int fluid, bool outline, Tavrin::SpriteBatch& batch, Vector2 const& cameraPos,
                   Vector2 const& cameraSize)
{
    _updateDrawBufferSubData(fluid, outline);
    _drawDrawBuffer(fluid, batch, cameraPos, cameraSize);
}

// Joins the world boxes of the filled slots and projects the result to pixels. It trusts the
// counts and boxes as they stand, so all six slots must have been refilled this frame, and the
// camera's matrices must be set before the call.
Tavrin::ScreenBox Fluids::_passesBox(int const* viewport, int margin) const
{
    Vector2 low(1.0f, 1.0f);
    Vector2 high(-1.0f, -1.0f);
    for (int slot = 0; slot < NUM_PASS_SLOTS; ++slot) {
        if (mSlotCounts[slot] <= 0)
            continue;
        // Still inverted means no slot has been taken yet, so the first filled one replaces the
        // box instead of being merged with it.
        if (low.x > high.x) {
            low = mSlotMin[slot];
            high = mSlotMax[slot];
            continue;
        }
        low = Vector2(std::min(low.x, mSlotMin[slot].x), std::min(low.y, mSlotMin[slot].y));
        high = Vector2(std::max(high.x, mSlotMax[slot].x), std::max(high.y, mSlotMax[slot].y));
    }
    float projection[16];
    float modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    return Tavrin::ScreenBox::fromWorld(low, high, projection, modelview, viewport, margin);
}

// Builds one triangle strip over the camera's view, textured with the background and shifted a
// little at each vertex. Each band between two rows adds two vertices per column plus two repeats,
// so ten columns would give 22.
void Fluids::_buildRefractionGrid(Vector2 const& cameraPos, Vector2 const& cameraSize, unsigned char brightness)
{
    float const W = cameraSize.x;
    float const H = cameraSize.y;
    Vector2 const maxUV = mBackgroundTarget.isNull() ? Vector2(1.0f, 1.0f) : mBackgroundTarget->getMaxUV();
    float const umax = maxUV.x;
    float const vmax = maxUV.y;
    float const s = std::sin(elapsed);
    float const c = std::cos(elapsed);
    int const lastColumn = REFRACTION_COLUMNS - 1;
    int const lastRow = REFRACTION_ROWS - 1;
    mRefractionVerts.clear();
    auto vertex = [&](int row, int column) {
        // The offset depends only on row and column, so the two bands that share a row agree on
        // its vertices and no seam opens. Row 2, column 3 gives 5: sine for u, cosine for v.
        // Neighbours across the thresholds move out of phase, which bends the picture instead of
        // sliding it whole.
        int const m = (row + column) % 9;
        float const du = m < 4 ? c : s;
        float const dv = m < 5 ? s : c;
        Tavrin::PositionTextureColorVert v;
        v.x = cameraPos.x - W / 2 + float(column) * W / float(lastColumn);
        v.y = cameraPos.y + H / 2 - float(row) * H / float(lastRow);
        // The amplitude of 0.005 is also used in _drawHighQuality to size the background's margin;
        // raise it here alone and the strip could sample texels that were not drawn.
        v.u = float(column) * umax / float(lastColumn) + 0.005f * du;
        v.v = vmax - float(row) * vmax / float(lastRow) + 0.005f * dv;
        v.setColor(Tavrin::Color(brightness, brightness, brightness, 0));
        return v;
    };
    for (int r = 0; r < lastRow; ++r) {
        for (int k = 0; k < REFRACTION_COLUMNS; ++k) {
            Tavrin::PositionTextureColorVert const top = vertex(r, k);
            mRefractionVerts.push_back(top);
            // The first and last vertices of a band are doubled, which makes triangles of no area
            // that carry the strip to the next band unseen.
            if (k == 0)
                mRefractionVerts.push_back(top);
            Tavrin::PositionTextureColorVert const bottom = vertex(r + 1, k);
            mRefractionVerts.push_back(bottom);
            if (k == lastColumn)
                mRefractionVerts.push_back(bottom);
        }
    }
    // A full wobble takes about 63 calls, roughly a second at 60 frames per second.
    elapsed += 0.1f;
}

// Takes the off-screen path from level 128 when both targets have a framebuffer, and the direct
// path otherwise. Decor is laid over the result either way.
void Fluids::draw(Tavrin::SpriteBatch& batch, Vector2 cameraPos, Vector2 cameraSize)
{
    if (_graphicsLevel() >= 128) {
        // The quality may have been raised since the targets were made.
        if (mFluidTarget.isNull() || mBackgroundTarget.isNull())
            _setupRenderTextureBuffer();
        if (!mFluidTarget.isNull() && !mBackgroundTarget.isNull() && mFluidTarget->hasFramebuffer()
            && mBackgroundTarget->hasFramebuffer())
            _drawHighQuality(batch, cameraPos, cameraSize);
        else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Fluids: no render targets, drawn straight");
            _drawLowQuality(batch, cameraPos, cameraSize);
        }
    } else {
        _drawLowQuality(batch, cameraPos, cameraSize);
    }
    _drawDecor(batch);
}

// Draws the background into its own small target, builds the fluid over a refracted copy of it in
// the fluid target, then lays that over the frame. The slots are drawn by number here, so
// mFilledSlots plays no part.
void Fluids::_drawHighQuality(Tavrin::SpriteBatch& batch, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    // Every pass's vertices go to the buffer first, once each; together they
    // give the box of the fluid target that the passes can touch.
    _updateDrawBufferSubData(GC::FLUID_TYPE_STEAM, false);
    _updateDrawBufferSubData(GC::FLUID_TYPE_WATER, false);
    _updateDrawBufferSubData(GC::FLUID_TYPE_STEAM, true);
    _updateDrawBufferSubData(GC::FLUID_TYPE_WATER, true);
    _updateDrawBufferSubData(GC::FLUID_TYPE_BLACK_OOZE, true);
    _updateDrawBufferSubData(GC::FLUID_TYPE_BLACK_OOZE, false);

    // Outside the passes' texels the fluid target stays clear, so the
    // composite leaves the frame as it was there: only this box is cleared,
    // refracted and laid over the frame, and only the background the
    // refraction samples there is drawn. The margins cover the composite's
    // filtering (a texel each way, the medium target being scaled up), the
    // wobble of the refraction (0.005 of the background texture) and rounding.
    Vector2 const fluidSize = mFluidTarget->getContentSize();
    Vector2 const backgroundSize = mBackgroundTarget->getContentSize();
    int const targetViewport[4] = {0, 0, int(fluidSize.x), int(fluidSize.y)};
    int const backgroundViewport[4] = {0, 0, int(backgroundSize.x), int(backgroundSize.y)};
    Vector2 const backgroundUV = mBackgroundTarget->getMaxUV();
    // Content size over maximum UV gives the whole texture's size, which the UV wobble is measured
    // in. A content width of 480 with a maximum of 0.9375 means 512 texels and a wobble of 2.56,
    // so the margin below becomes 3 + 2 = 5. A maximum of 0 would divide by zero.
    float const wobble = 0.005f * std::max(backgroundUV.x > 0.0f ? backgroundSize.x / backgroundUV.x : 0.0f,
                                           backgroundUV.y > 0.0f ? backgroundSize.y / backgroundUV.y : 0.0f);
    Tavrin::ScreenBox const passes = _passesBox(targetViewport, 1);
    Tavrin::ScreenBox const cleared = passes.grown(4, targetViewport);
    Tavrin::ScreenBox const sampled = cleared.mappedTo(targetViewport, backgroundViewport, int(std::ceil(wobble)) + 2);

    // The scissor limits glClear as well as drawing. The box is set anew for each target because
    // it counts in that target's pixels.
    GraphicsGL::setScissorEnabled(true);
    mBackgroundTarget->bind();
    mBackgroundTarget->setViewport();
    GraphicsGL::setScissorBox(sampled.x(), sampled.y(), sampled.width(), sampled.height());
    glClear(GL_COLOR_BUFFER_BIT);
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (!mBackgroundCallback.isNull()) {
        // The record lives on the stack, so the callback may use the pointer only during the call.
        FluidBackgroundDrawParameters record{&batch, cameraPos, cameraSize};
        mBackgroundCallback->invoke(&record);
    }
    // Flushed while the background target is still bound, or the batched sprites would land
    // elsewhere.
    batch.flush();
    mBackgroundTarget->unbind();

    mFluidTarget->bind();
    mFluidTarget->setViewport();
    GraphicsGL::setScissorBox(cleared.x(), cleared.y(), cleared.width(), cleared.height());
    // Alpha has to start at 0, because the target's alpha records where fluid was drawn: the
    // outline blend and the composite both read it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _drawSlot(_slotOf(GC::FLUID_TYPE_STEAM, false));
    _drawSlot(_slotOf(GC::FLUID_TYPE_WATER, false));

    // The background is added to the colour only; the composite shows it where the base left alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    _buildRefractionGrid(cameraPos, cameraSize, 150);
    Tavrin::drawTexturedStrip(unsigned(std::max(0, mBackgroundTarget->getGLName())), mRefractionVerts.data(),
                              int(mRefractionVerts.size()));
    // Alpha must be writable again for the outlines to show in the composite. The mask also
    // governs glClear, so leaving it off would keep old alpha into the next frame.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The outline shows only where the base left no alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    _drawSlot(_slotOf(GC::FLUID_TYPE_STEAM, true));
    _drawSlot(_slotOf(GC::FLUID_TYPE_WATER, true));

    // Ooze comes after the refraction, so no background is added to it, and it covers steam and
    // water; its base goes over its own outline.
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _drawSlot(_slotOf(GC::FLUID_TYPE_BLACK_OOZE, true));
    _drawSlot(_slotOf(GC::FLUID_TYPE_BLACK_OOZE, false));

    mFluidTarget->unbind();
    // Read after unbinding, when the viewport in force is that of the frame being composited into.
    // At twice the target's size, pixels 100 to 200 become 200 to 400, plus the margin of 2.
    Tavrin::ScreenBox const shown = passes.mappedTo(targetViewport, GraphicsGL::getState().viewport, 2);
    GraphicsGL::setScissorBox(shown.x(), shown.y(), shown.width(), shown.height());
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Vector2 const minUV = mFluidTarget->getMinUV();
    Vector2 const maxUV = mFluidTarget->getMaxUV();
    // The negative height flips the quad, as GL stores a target's rows from the bottom up.
    Tavrin::QuadHelper::drawQuad(unsigned(std::max(0, mFluidTarget->getGLName())), cameraPos, 0.0f,
                                 Vector2(cameraSize.x, -cameraSize.y),
                                 Tavrin::Rect(minUV.x, minUV.y, maxUV.x - minUV.x, maxUV.y - minUV.y),
                                 GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, Tavrin::Color::White, false);
    // Left on, the scissor would clip the decor and whatever is drawn next to the fluid's box.
    GraphicsGL::setScissorEnabled(false);
}

// Draws straight to the frame without refraction. Both outlines of steam and water go down before
// either base, so where the two meet no outline covers a base. Ooze follows and covers both.
void Fluids::_drawLowQuality(Tavrin::SpriteBatch& batch, Vector2 const& cameraPos, Vector2 const& cameraSize)
{
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _pass(GC::FLUID_TYPE_STEAM, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_STEAM, false, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_WATER, false, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, true, batch, cameraPos, cameraSize);
    _pass(GC::FLUID_TYPE_BLACK_OOZE, false, batch, cameraPos, cameraSize);
}

void Fluids::_drawDecor(Tavrin::SpriteBatch& batch)
{
    // The source colour is added unscaled, which suits sprites whose colour is already multiplied
    // by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!mDecorParticles)
        return;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    mDecorParticles->drawParticles(batch, mDecorTextures, Tavrin::Color::White, 0);
    batch.flush();
}

} // namespace Varno
