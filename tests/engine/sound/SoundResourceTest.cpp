/*
 * Checks that a sound resource does not loop unless told to, and that destroying one clears the
 * channels still pointing into its data. The resource is handed its array, and the tests free none
 * themselves.
 */
#include "engine/sound/SoundResource.h"

#include "engine/sound/ChannelTable.h"
#include "support/ChannelTableScope.h"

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
    TestSupport::ChannelTableScope table;
    SoundResource* resource = new SoundResource(new char[2 * SOUND_CHUNK_BYTES](), 2 * SOUND_CHUNK_BYTES, true);
    char other[SOUND_CHUNK_BYTES] = {};
    _setChannelSoundBuffer(5, resource->getData(), resource->getSize());
    _setChannelStatus(5, CHANNEL_PLAYING);
    // Channel 6 is the control: its memory is not the resource's, so the delete must leave it
    // alone while channel 5 loses pointer and size.
    _setChannelSoundBuffer(6, other, sizeof(other));
    delete resource;
    EXPECT_EQ(nullptr, _getChannelSoundBuffer(5));
    EXPECT_EQ(0u, _getChannelSoundBufferSize(5));
    EXPECT_TRUE(_isSoundCallToBeIgnored(5));
    EXPECT_EQ(other, _getChannelSoundBuffer(6));
    // A resource without data touches no channel.
    delete new SoundResource(nullptr, 0);
    EXPECT_EQ(other, _getChannelSoundBuffer(6));
}
