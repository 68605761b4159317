// The fixed pool of one fluid type's particles: a damped Verlet step over the
// live slots, and the teardrops (a round head stretched back along the
// particle's recent path) it writes into vertex memory or a sprite batch.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTextureColorVert.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/FluidParticle.h"
#include "engine/particles/VerletIntegrator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavrin {

class FluidParticleSet : private Utilities::noncopyable_::noncopyable {
public:
    static constexpr int32_t VERTS_PER_TEARDROP = 10;
    static constexpr size_t BYTES_PER_TEARDROP = VERTS_PER_TEARDROP * sizeof(PositionTextureColorVert);
    // The indexed form: the octagon's corners once each, and the strip's six
    // triangles as indices, so no vertex is spent on joining teardrops.
    static constexpr int32_t CORNERS_PER_TEARDROP = 8;
    static constexpr int32_t INDICES_PER_TEARDROP = 18;

    // How a writer lays out each teardrop's vertices.
    enum TeardropLayout : int { TL_STRIP = 0, TL_CORNERS = 1 };

    FluidParticleSet();

    // Appends count default slots; called once per set.
    void initParticles(unsigned count);
    void updateParticles(float dt);

    // The slot's record, null outside the pool. Inline: the fluid step asks
    // for every particle of every pair.
    FluidParticle* getParticle(int32_t index)
    {
        return index >= 0 && size_t(index) < mParticles.size() ? &mParticles[size_t(index)] : nullptr;
    }
    FluidParticle const* getParticle(int32_t index) const
    {
        return index >= 0 && size_t(index) < mParticles.size() ? &mParticles[size_t(index)] : nullptr;
    }
    int32_t getHighestIndex() const { return mHighestIndex; }
    int32_t getLiveCount() const { return mLiveCount; }
    unsigned getMaxParticles() const { return mMaxParticles; }
    float getDamping() const { return mIntegrator.getDamping(); }
    void setDamping(float damping) { mIntegrator.setDamping(damping); }
    void setUpdateCallback(SharedPtr<Callback> const& callback) { mUpdateCallback = callback; }

    // Takes the front free slot and marks it alive; -1 when none is free.
    int32_t takeSlot();
    // Frees a live slot to the front of the free list; false when the index
    // is outside the pool or the slot is not alive.
    bool releaseSlot(int32_t index);

    // Each writer takes the room (in vertices or bytes) it may fill and never
    // writes past it; count is where writing starts and, afterwards, the index
    // behind the last vertex written. A particle is drawn when its slot is a
    // multiple of every (pickMultiples) or is not (!pickMultiples).
    // TL_STRIP writes a joined triangle strip of VERTS_PER_TEARDROP vertices
    // a teardrop; TL_CORNERS writes CORNERS_PER_TEARDROP, drawn through
    // writeTeardropIndices.
    // (a) Colour by temperature sign: first cold, second at 0, third hot.
    void drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count, Color const& first,
                            Color const& second, Color const& third, int every, bool pickMultiples,
                            int trailIndex, float extraRadius, TeardropLayout layout = TL_STRIP) const;
    // (b) first toward second by density, then toward third by colorBlend.
    void drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count, Color const& first,
                            Color const& second, Color const& third, float densityLow, float densityHigh,
                            int every, bool pickMultiples, int trailIndex, float extraRadius,
                            TeardropLayout layout = TL_STRIP) const;
    // (c) As (b), with the radius taken from a range by the same weight.
    void drawIntoVertBuffer(PositionTextureColorVert* verts, unsigned room, unsigned& count, Color const& first,
                            Color const& second, Color const& third, float densityLow, float densityHigh,
                            float radiusLow, float radiusHigh, int every, bool pickMultiples, int trailIndex,
                            float extraRadius, TeardropLayout layout = TL_STRIP) const;

    // GL_TRIANGLES indices of teardrops laid out as TL_CORNERS, each
    // triangle's corners in the order the strip gives them, so both forms
    // rasterise alike; INDICES_PER_TEARDROP per teardrop at out. Teardrops
    // past 65536 / CORNERS_PER_TEARDROP do not fit 16-bit indices: none is
    // written for them, and the count written is returned.
    static unsigned writeTeardropIndices(uint16_t* out, unsigned teardrops);

    // Two-point teardrops as 20-byte records; return the bytes written.
    size_t writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                           Color const& third, int every, bool pickMultiples, int trailIndex) const;
    size_t writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                           Color const& third, float densityLow, float densityHigh, int every, bool pickMultiples,
                           int trailIndex) const;
    size_t writeIntoBuffer(void* destination, size_t room, Color const& first, Color const& second,
                           Color const& third, float densityLow, float densityHigh, float radiusLow,
                           float radiusHigh, int every, bool pickMultiples, int trailIndex) const;

    // Quads coloured by speed.
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                       Color const& second, int layer, float speedLow, float speedRange) const;
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                       Color const& second, int layer, float speedLow, float speedRange, int mask) const;
    // Teardrops coloured by density; the pointer is never read.
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                       Color const& second, int layer, void const* ignored, float densityLow,
                       float densityHigh) const;
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& first,
                       Color const& second, int layer, void const* ignored, float densityLow, float densityHigh,
                       float sizeLow, float sizeHigh, int mask) const;
    void drawParticlesTeardrop(SpriteBatch& batch, SharedPtr<Texture> const& texture, Color const& colour,
                               int layer) const;

    // A toward B per channel: A + truncate((B - A) t), t held to 0..1.
    static Color blendColor(Color const& a, Color const& b, float t);
    // (value - low) / (high - low) held to 0..1; an empty range gives 1 at or
    // above low and 0 below it. Inline: the fluid step eases every particle's size by it.
    static float rangeWeight(float value, float low, float high)
    {
        if (!(high > low))
            return value >= low ? 1.0f : 0.0f;
        return std::min(1.0f, std::max(0.0f, (value - low) / (high - low)));
    }

    // Corners of a unit octagon in strip order, and 0.5 + 0.5 offset.
    static Vector2 const mTeardropOffsets[8];
    static Vector2 const mTeardropUVs[8];

private:
    // Three-point teardrop at verts, in the layout's count of vertices.
    static void _drawIntoVertBuffer(PositionTextureColorVert* verts, Color const& colour, Vector2 const& head,
                                    Vector2 const& middle, Vector2 const& tail, float radius, float extraRadius,
                                    TeardropLayout layout);
    // Two-point teardrop; threshold is the head-tail distance beyond which the tail stretches.
    static void _twoPointTeardrop(Vector2 const* offsets, Vector2 const& head, Vector2 const& tail, float radius,
                                  float thresholdSqr, Vector2* corners);
    bool _selected(int32_t index, int every, bool pickMultiples) const;
    // False, with a diagnostic, for an every below 1.
    static bool _everyUsable(int every);
    static int _clampTrail(int trailIndex);
    void _batchTeardrop(SpriteBatch& batch, SharedPtr<Texture> const& texture, FluidParticle const& particle,
                        float radius, Color const& colour, int layer) const;
    template <typename ColourAndRadius>
    void _fillVerts(PositionTextureColorVert* verts, unsigned room, unsigned& count, int every,
                    bool pickMultiples, int trailIndex, float extraRadius, TeardropLayout layout,
                    ColourAndRadius pick) const;
    template <typename ColourAndRadius>
    size_t _writeBytes(void* destination, size_t room, int every, bool pickMultiples, int trailIndex,
                       ColourAndRadius pick) const;

    std::vector<FluidParticle> mParticles;
    // Free slots, the front of the free list at the back, so that taking and
    // freeing never allocate once the pool is made.
    std::vector<int32_t> mFreeIndices;
    // Every loop runs to this slot inclusive and skips dead ones.
    int32_t mHighestIndex;
    int32_t mLiveCount;
    unsigned mMaxParticles;
    VerletIntegrator mIntegrator;
    SharedPtr<Callback> mUpdateCallback;
};

} // namespace Tavrin
