#include "engine/sound/SoundResource.h"

#include "engine/sound/ChannelTable.h"

#include <gtest/gtest.h>

using namespace Tavrin;

TEST(SoundResourceTest, TwoArgumentForm_DoesNotLoop)
{
    SoundResource plain(new char[8](), 8);
    SoundResource looping(new char[8](), 8, true);
    EXPECT_FALSE(plain.isLooping());
    EXPECT_TRUE(looping.isLooping());
    EXPECT_EQ(8u, plain.getSize());
}

TEST(SoundResourceTest, Destruction_TakesItsDataOffTheChannelsThatStillPointIntoIt)
{
    _resetChannelTable();
    SoundResource* resource = new SoundResource(new char[2 * SOUND_CHUNK_BYTES](), 2 * SOUND_CHUNK_BYTES, true);
    char other[SOUND_CHUNK_BYTES] = {};
    _channelSoundBuffer[5] = resource->getData();
    _channelSoundBufferSize[5] = resource->getSize();
    _channelStatus[5] = CHANNEL_PLAYING;
    _channelSoundBuffer[6] = other;
    _channelSoundBufferSize[6] = sizeof(other);
    delete resource;
    EXPECT_EQ(nullptr, _getChannelSoundBuffer(5));
    EXPECT_EQ(0u, _getChannelSoundBufferSize(5));
    EXPECT_TRUE(_isSoundCallToBeIgnored(5));
    EXPECT_EQ(other, _getChannelSoundBuffer(6));
    // A resource without data touches no channel.
    delete new SoundResource(nullptr, 0);
    EXPECT_EQ(other, _getChannelSoundBuffer(6));
    _resetChannelTable();
}
