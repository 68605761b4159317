// Sound data: owned bytes that no channel may point into once they are gone.
#include "engine/sound/SoundResource.h"

#include "engine/sound/ChannelTable.h"

namespace Tavrin {

SoundResource::SoundResource(char* data, uint32_t size) : SoundResource(data, size, false) {}

SoundResource::SoundResource(char* data, uint32_t size, bool loop) : mSize(size), mData(data), mLoop(loop) {}

SoundResource::~SoundResource()
{
    // A channel whose stop failed still has these bytes registered.
    _forgetChannelSoundBuffer(mData);
    delete[] mData;
}

} // namespace Tavrin
