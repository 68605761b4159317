// One sound's PCM data in memory, shared by the instances that play it; the
// last owner frees the data.
#pragma once

#include <cstdint>

namespace Tavrin {

class SoundResource {
public:
    // Takes over the buffer (allocated with new[]; may be null with size 0).
    SoundResource(char* data, uint32_t size);
    SoundResource(char* data, uint32_t size, bool loop);
    ~SoundResource();

    SoundResource(SoundResource const&) = delete;
    SoundResource& operator=(SoundResource const&) = delete;

    uint32_t mSize;
    char* mData;
    // Looping sounds are fed to their channel chunk by chunk.
    bool mLoop;
};

} // namespace Tavrin
