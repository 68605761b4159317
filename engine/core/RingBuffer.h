// A short history of the most recent values (voice lines said, particles
// emitted, readings to average), read from the newest backwards.
#pragma once

#include "engine/core/Logger.h"
#include "engine/core/Noncopyable.h"

namespace Tavrin {

template <typename T>
class RingBuffer : private Utilities::noncopyable_::noncopyable {
public:
    explicit RingBuffer(int capacity = 5)
        : mData(nullptr)
        , mCapacity(0)
        , mNewest(0)
        , mCount(0)
    {
        resize(capacity);
    }

    ~RingBuffer();

    // Drops every value. A buffer needs at least one slot, or a push would
    // write outside them.
    void resize(int capacity)
    {
        if (capacity < 1) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "RingBuffer: capacity %d raised to 1", capacity);
            capacity = 1;
        }
        delete[] mData;
        mData = new T[capacity]();
        mCapacity = capacity;
        mNewest = 0;
        mCount = 0;
    }

    // Once full, this overwrites the oldest value.
    void push(T const& value)
    {
        mNewest = mNewest + 1 == mCapacity ? 0 : mNewest + 1;
        mData[mNewest] = value;
        if (mCount < mCapacity)
            ++mCount;
    }

    int getCount() const { return mCount; }
    int getCapacity() const { return mCapacity; }

    // 0 is the newest value. Asking past the values held gives a
    // default value rather than a slot that holds none.
    T getValue(int stepsBack) const
    {
        if (stepsBack < 0 || stepsBack >= mCount) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "RingBuffer: no value %d back of %d", stepsBack, mCount);
            return T();
        }
        int slot = mNewest - stepsBack;
        if (slot < 0)
            slot += mCapacity;
        return mData[slot];
    }

private:
    T* mData;
    int mCapacity;
    int mNewest;
    int mCount;
};

template <typename T>
RingBuffer<T>::~RingBuffer()
{
    if (mData != nullptr)
        delete[] mData;
}

} // namespace Tavrin
