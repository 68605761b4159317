// The slots of a particle pool: the records, the free list, the highest slot
// in use and the count alive. Both the effect set and the ribbon set take and
// free their particles through it, so the reuse order is the same for both.
#pragma once

#include "engine/core/Logger.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavrin {

template <typename ParticleT>
class ParticleSlotPool {
public:
    // highestBeforeAny: what the highest index is before the first take (the
    // effect set says -1, the ribbon set 0).
    ParticleSlotPool(unsigned capacity, int32_t highestBeforeAny)
        : mParticles(capacity)
        , mFreeRing(capacity)
        , mHighestIndex(highestBeforeAny)
        , mLiveCount(0)
    {
        for (unsigned i = 0; i < capacity; ++i)
            _pushFreeBack(int32_t(i));
    }

    // count fresh records in front of the others, their slots listed in
    // ascending order after the free ones.
    void insertFront(unsigned count)
    {
        mParticles.insert(mParticles.begin(), count, ParticleT());
        // The ring grows to the new slot count, its order kept.
        std::vector<int32_t> ring(mParticles.size());
        for (size_t k = 0; k < mFreeCount; ++k)
            ring[k] = mFreeRing[(mFreeHead + k) % mFreeRing.size()];
        mFreeRing.swap(ring);
        mFreeHead = 0;
        for (unsigned i = 0; i < count; ++i)
            _pushFreeBack(int32_t(i));
    }

    // The front free slot, or -1 with a diagnostic when none is free.
    int32_t take()
    {
        if (mFreeCount == 0) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "No more free particles!!!\n");
            return -1;
        }
        int32_t const slot = mFreeRing[mFreeHead];
        mFreeHead = (mFreeHead + 1) % mFreeRing.size();
        --mFreeCount;
        ++mLiveCount;
        if (slot > mHighestIndex)
            mHighestIndex = slot;
        return slot;
    }

    // The slot dies and goes to the front of the free list; when it was the
    // highest, the highest drops to the next alive slot below, stopping at 0.
    void release(int32_t index)
    {
        mParticles[size_t(index)].alive = false;
        --mLiveCount;
        mFreeHead = (mFreeHead + mFreeRing.size() - 1) % mFreeRing.size();
        mFreeRing[mFreeHead] = index;
        ++mFreeCount;
        if (index == mHighestIndex && index != 0) {
            int32_t lower = index - 1;
            while (lower > 0 && !mParticles[size_t(lower)].alive)
                --lower;
            mHighestIndex = lower;
        }
    }

    // Ages a slot by one step: false when it is dead, or when its life runs
    // out now (it is freed). A life of 0 or less never runs out.
    bool liveThrough(int32_t index, float dt)
    {
        ParticleT& p = mParticles[size_t(index)];
        if (!p.alive)
            return false;
        if (p.lifeLeft > 0.0f) {
            p.lifeLeft -= dt;
            if (p.lifeLeft <= 0.0f) {
                release(index);
                return false;
            }
        }
        return true;
    }

    // The slot count the loops may visit: up to the highest index, never past the pool.
    int32_t visitEnd() const
    {
        int32_t const size = int32_t(mParticles.size());
        return mHighestIndex + 1 < size ? mHighestIndex + 1 : size;
    }

    ParticleT& operator[](int32_t index) { return mParticles[size_t(index)]; }
    ParticleT const& operator[](int32_t index) const { return mParticles[size_t(index)]; }
    // Null outside the pool.
    ParticleT* find(int32_t index)
    {
        return index < 0 || size_t(index) >= mParticles.size() ? nullptr : &mParticles[size_t(index)];
    }
    ParticleT const* find(int32_t index) const
    {
        return index < 0 || size_t(index) >= mParticles.size() ? nullptr : &mParticles[size_t(index)];
    }

    bool empty() const { return mParticles.empty(); }
    unsigned size() const { return unsigned(mParticles.size()); }
    int32_t highestIndex() const { return mHighestIndex; }
    int32_t liveCount() const { return mLiveCount; }
    unsigned freeCount() const { return unsigned(mFreeCount); }

private:
    void _pushFreeBack(int32_t index)
    {
        mFreeRing[(mFreeHead + mFreeCount) % mFreeRing.size()] = index;
        ++mFreeCount;
    }

    std::vector<ParticleT> mParticles;
    // The free list as a ring of one entry per slot, so freeing and taking
    // allocate nothing: freed slots go to the front, takers take from the front.
    std::vector<int32_t> mFreeRing;
    size_t mFreeHead = 0;
    size_t mFreeCount = 0;
    int32_t mHighestIndex;
    int32_t mLiveCount;
};

} // namespace Tavrin
