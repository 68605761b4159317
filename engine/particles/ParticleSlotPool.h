// The slots of a particle pool: the records, the free list, the highest slot
// in use and the count alive. Both the effect set and the ribbon set take and
// free their particles through it, so the reuse order is the same for both.
#pragma once

#include "engine/core/Logger.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace Tavrin {

template <typename ParticleT>
class ParticleSlotPool {
public:
    // highestBeforeAny: what the highest index is before the first take (the
    // effect set says -1, the ribbon set 0).
    ParticleSlotPool(unsigned capacity, int32_t highestBeforeAny)
        : mParticles(capacity)
        , mHighestIndex(highestBeforeAny)
        , mLiveCount(0)
    {
        for (unsigned i = 0; i < capacity; ++i)
            mFreeIndices.push_back(int32_t(i));
    }

    // count fresh records in front of the others, their slots listed in
    // ascending order after the free ones.
    void insertFront(unsigned count)
    {
        mParticles.insert(mParticles.begin(), count, ParticleT());
        for (unsigned i = 0; i < count; ++i)
            mFreeIndices.push_back(int32_t(i));
    }

    // The front free slot, or -1 with a diagnostic when none is free.
    int32_t take()
    {
        if (mFreeIndices.empty()) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "No more free particles!!!\n");
            return -1;
        }
        int32_t const slot = mFreeIndices.front();
        mFreeIndices.pop_front();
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
        mFreeIndices.push_front(index);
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
    unsigned freeCount() const { return unsigned(mFreeIndices.size()); }

private:
    std::vector<ParticleT> mParticles;
    // Freed slots go to the front, and takers take from the front.
    std::list<int32_t> mFreeIndices;
    int32_t mHighestIndex;
    int32_t mLiveCount;
};

} // namespace Tavrin
