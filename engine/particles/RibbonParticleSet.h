// A pool of particles that each draw as a textured ribbon through the last N
// points of their path, fading as they die: the streaks blown out of fans and
// the wind of the results pop-up.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleSet.h"
#include "engine/particles/ParticleSlotPool.h"
#include "engine/particles/RibbonParticle.h"
#include "engine/particles/VerletIntegrator.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tavrin {

template <int N>
class RibbonParticleSet : private Utilities::noncopyable_::noncopyable {
public:
    typedef RibbonParticle<N> ParticleType;

    // What the update callback receives; valid during the call only.
    struct RibbonParticleSetCallbackParameters {
        RibbonParticleSet* particleSet;
    };

    static constexpr int32_t VERTEX_COUNT = 2 * N + 2;

    explicit RibbonParticleSet(unsigned int capacity)
        : mPool(capacity, 0)
        , mMaxParticles(int32_t(capacity))
        , mSpareFactor(0.0f)
        , mNumVerts(VERTEX_COUNT)
    {
        mVertPositions.fill(Vector2());
        mVertTexCoords.fill(Vector2());
        mVertColors.fill(Color(0, 0, 0, 255));
    }

    // False, with index -1 and a diagnostic, when no slot is free. Every trail
    // point starts at the position.
    bool addParticle(float mass, Vector2 const& pos, Vector2 const& oldPos, float angle, Vector2 const& size,
                     Vector2 const& vel, Vector2 const& force, float life, float omega, int tag, int& index)
    {
        int32_t const slot = mPool.take();
        index = int(slot);
        if (slot < 0)
            return false;
        ParticleType& p = mPool[slot];
        p.spawn(mass, pos, oldPos, angle, size, vel, force, life, omega, tag);
        for (int k = 0; k < N; ++k)
            p.points[k] = pos;
        p.turn = 0.0f;
        return true;
    }

    // Owners call this right after updateParticles while particles live: the
    // oldest point drops out and the current position becomes the newest.
    void updateTrails()
    {
        for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
            ParticleType& p = mPool[i];
            for (int k = N - 2; k >= 0; --k)
                p.points[k + 1] = p.points[k];
            p.points[0] = p.pos;
        }
    }

    void updateParticles(float dt)
    {
        float const keep = 1.0f - mIntegrator.getDamping();
        for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
            if (!mPool.liveThrough(i, dt))
                continue;
            ParticleType& p = mPool[i];
            p.force *= p.invMass;
            Vector2 const old = p.pos;
            p.pos = old + (old - p.oldPos) * keep + (p.force * dt) * dt;
            p.oldPos = old;
            // A step of no time keeps the last velocity instead of dividing by zero.
            if (dt != 0.0f)
                p.vel = (p.pos - old) * (1.0f / dt);
            p.force = Vector2();
        }
        if (!mUpdateCallback.isNull()) {
            RibbonParticleSetCallbackParameters record;
            record.particleSet = this;
            mUpdateCallback->invoke(&record);
        }
    }

    // A particle of life exactly -1 is a quad; every other one a strip
    // through its trail, faded by life over fade time.
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, Color const& color, int layer)
    {
        for (int32_t i = 0; i < mPool.visitEnd(); ++i) {
            ParticleType const& p = mPool[i];
            if (!p.alive)
                continue;
            if (p.lifeLeft == -1.0f) {
                batch.drawQuad(layer, texture, p.pos + ParticleSet::_turn(p.offset, p.angle),
                               p.angle * ParticleSet::DEGREES_TO_RADIANS, p.size, color, VCBM_MODULATE);
                continue;
            }
            _drawRibbon(batch, texture, p, color, layer);
        }
    }

    // Owners that move or shape their ribbons reach the records here; null outside the pool.
    ParticleType* getParticle(int32_t index) { return mPool.find(index); }
    ParticleType const* getParticle(int32_t index) const { return mPool.find(index); }
    int32_t getHighestIndex() const { return mPool.highestIndex(); }
    int32_t getLiveCount() const { return mPool.liveCount(); }
    unsigned getCapacity() const { return mPool.size(); }
    unsigned getFreeCount() const { return mPool.freeCount(); }
    int32_t getMaxParticles() const { return mMaxParticles; }
    // The vertices one ribbon of a full trail takes.
    int32_t getVertexCount() const { return mNumVerts; }
    float getDamping() const { return mIntegrator.getDamping(); }
    void setDamping(float damping) { mIntegrator.setDamping(damping); }
    // Called after every step with a RibbonParticleSetCallbackParameters*; null for none.
    void setUpdateCallback(SharedPtr<Callback> const& callback) { mUpdateCallback = callback; }
    bool hasUpdateCallback() const { return !mUpdateCallback.isNull(); }

private:
    // Starts with highest index 0, so slot 0 is visited even before anything was added.
    ParticleSlotPool<ParticleType> mPool;
    int32_t mMaxParticles;
    float mSpareFactor;
    VerletIntegrator mIntegrator;
    int32_t mNumVerts;
    // Scratch for one ribbon at a time, so drawing allocates nothing.
    std::array<Vector2, VERTEX_COUNT> mVertPositions;
    std::array<Vector2, VERTEX_COUNT> mVertTexCoords;
    std::array<Color, VERTEX_COUNT> mVertColors;
    SharedPtr<Callback> mUpdateCallback;

    // The approximate 1 / sqrt(x) with one Newton step; 0 gives a huge but
    // finite value, so a zero direction stays zero.
    static float _fastInverseSqrt(float x)
    {
        int32_t bits;
        float const half = 0.5f * x;
        std::memcpy(&bits, &x, sizeof bits);
        bits = 0x5F3759DF - (bits >> 1);
        float y;
        std::memcpy(&y, &bits, sizeof y);
        return y * (1.5f - y * (half * y));
    }

    void _drawRibbon(SpriteBatch& batch, SharedPtr<Texture> const& texture, ParticleType const& p,
                     Color const& tint, int layer)
    {
        // A point count that is not the trail's own is held to it, and a
        // trail of fewer than two points has no direction to draw along.
        int const count = p.numPoints < N ? int(p.numPoints) : N;
        if (count < 2)
            return;
        // Without a fade time the colour is the tint, not a division by zero.
        Color const colour =
            p.fadeOutTime != 0.0f ? ParticleSet::_scaleColor(tint, p.lifeLeft / p.fadeOutTime) : tint;
        Vector2 const offset = ParticleSet::_turn(p.offset, p.angle);
        float const halfWidth = p.size.x / 2.0f;
        float const halfLength = p.size.y / 2.0f;
        float const vStep = 1.0f / float(count - 1);
        for (int j = 0; j < count; ++j) {
            Vector2 const d = j < count - 1 ? p.points[j] - p.points[j + 1] : p.points[j - 1] - p.points[j];
            Vector2 const n = d * _fastInverseSqrt(d.x * d.x + d.y * d.y);
            Vector2 const across = Vector2(-n.y, n.x) * halfWidth;
            Vector2 const centre = p.points[j] + offset;
            Vector2 left = centre + across;
            Vector2 right = centre - across;
            if (j == 0) {
                left += n * halfLength;
                right += n * halfLength;
            } else if (j == count - 1) {
                left -= n * halfLength;
                right -= n * halfLength;
            }
            float const v = float(j) * vStep;
            mVertPositions[size_t(2 * j + 1)] = left;
            mVertTexCoords[size_t(2 * j + 1)] = Vector2(1.0f, v);
            mVertPositions[size_t(2 * j + 2)] = right;
            mVertTexCoords[size_t(2 * j + 2)] = Vector2(0.0f, v);
        }
        int const verts = 2 * count + 2;
        mVertPositions[0] = mVertPositions[1];
        mVertTexCoords[0] = mVertTexCoords[1];
        mVertPositions[size_t(verts - 1)] = mVertPositions[size_t(verts - 2)];
        mVertTexCoords[size_t(verts - 1)] = mVertTexCoords[size_t(verts - 2)];
        for (int k = 0; k < verts; ++k)
            mVertColors[size_t(k)] = colour;
        batch.drawVerts(layer, texture, unsigned(verts), false, mVertPositions.data(), mVertTexCoords.data(),
                        mVertColors.data(), VCBM_MODULATE);
    }
};

} // namespace Tavrin
