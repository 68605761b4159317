// One sound's PCM data in memory, shared by the instances that play it; the
// last owner frees the data.
#pragma once

#include "engine/core/Noncopyable.h"

#include <cstdint>

namespace Tavrin {

class SoundResource : private Utilities::noncopyable_::noncopyable {
public:
    // Takes over the buffer (allocated with new[]; may be null with size 0).
    SoundResource(char* data, uint32_t size);
    SoundResource(char* data, uint32_t size, bool loop);
    ~SoundResource();

    uint32_t getSize() const { return mSize; }
    // Null when there is no data.
    char const* getData() const { return mData; }
    // Looping sounds are fed to their channel chunk by chunk.
    bool isLooping() const { return mLoop; }

private:
    uint32_t mSize;
    char* mData;
    bool mLoop;
};

} // namespace Tavrin
