// One element per cell of a grid, stored row by row (flat index y * width + x),
// for the fluid's per-cell lists and the world's per-cell records.
#pragma once

#include "engine/core/Noncopyable.h"

#include <cstdint>
#include <vector>

namespace Varno {

template <typename T>
class IndexGrid : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    IndexGrid(int width, int height)
        : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mData(size_t(mWidth) * size_t(mHeight))
    {
    }

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    int32_t size() const { return mWidth * mHeight; }
    bool contains(int32_t flatIndex) const { return flatIndex >= 0 && flatIndex < size(); }

    T& operator[](int32_t flatIndex) { return mData[size_t(flatIndex)]; }
    T const& operator[](int32_t flatIndex) const { return mData[size_t(flatIndex)]; }
    T& at(int32_t x, int32_t y) { return mData[size_t(y) * size_t(mWidth) + size_t(x)]; }
    T const& at(int32_t x, int32_t y) const { return mData[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // Fresh, value-initialised elements of a new size.
    void reset(int width, int height)
    {
        mWidth = width > 0 ? width : 0;
        mHeight = height > 0 ? height : 0;
        std::vector<T>(size_t(mWidth) * size_t(mHeight)).swap(mData);
    }

private:
    int32_t mWidth;
    int32_t mHeight;
    std::vector<T> mData;
};

} // namespace Varno
