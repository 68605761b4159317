// A growable array of plain records, copied byte for byte, that the curve code
// keeps its keys in and that curve collections store as a count and raw bytes.
#pragma once

#include "engine/core/Noncopyable.h"

#include <cstdint>
#include <cstring>

namespace Tavrin {

template <typename T>
class DynamicArray : private Utilities::noncopyable_::noncopyable {
public:
    DynamicArray()
        : mCount(0)
        , mCapacity(4)
        , mData(_allocateZeroed(4))
    {
    }

    // Reads a count (32-bit little-endian) and that many raw elements from
    // buffer + readPosition, and leaves readPosition just past them. The caller
    // has checked that the buffer holds them.
    DynamicArray(char* buffer, unsigned int& readPosition)
        : mCount(0)
        , mCapacity(0)
        , mData(nullptr)
    {
        unsigned char const* bytes = reinterpret_cast<unsigned char const*>(buffer + readPosition);
        uint32_t count = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8)
            | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
        readPosition += 4;
        mCount = count;
        mCapacity = count;
        mData = _allocateZeroed(count);
        size_t length = size_t(count) * sizeof(T);
        if (length > 0)
            std::memcpy(static_cast<void*>(mData), buffer + readPosition, length);
        readPosition += unsigned(length);
    }

    ~DynamicArray()
    {
        if (mData != nullptr)
            delete[] mData;
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    T& operator[](unsigned int index) { return mData[index]; }
    T const& operator[](unsigned int index) const { return mData[index]; }

    // Doubles the capacity when full; an array read empty from a buffer has
    // no slots, so it starts again from the default four.
    void append(T const& element)
    {
        if (mCount + 1 > mCapacity)
            _reallocate(mCapacity == 0 ? 4 : mCapacity * 2);
        std::memcpy(static_cast<void*>(&mData[mCount]), &element, sizeof(T));
        ++mCount;
    }

    void reserve(unsigned int slots)
    {
        if (mCapacity < slots)
            _reallocate(slots);
    }

    // Growing re-allocates to exactly n slots, so the new elements are zero;
    // shrinking only drops the count.
    void resize(unsigned int n)
    {
        if (n > mCount)
            _reallocate(n);
        mCount = n;
    }

    uint32_t mCount;
    uint32_t mCapacity;
    T* mData;

private:
    static T* _allocateZeroed(uint32_t slots)
    {
        T* block = new T[slots];
        if (slots > 0)
            std::memset(static_cast<void*>(block), 0, size_t(slots) * sizeof(T));
        return block;
    }

    void _reallocate(uint32_t slots)
    {
        T* block = _allocateZeroed(slots);
        if (mData != nullptr && mCount > 0)
            std::memcpy(static_cast<void*>(block), mData, size_t(mCount) * sizeof(T));
        delete[] mData;
        mData = block;
        mCapacity = slots;
    }
};

} // namespace Tavrin
