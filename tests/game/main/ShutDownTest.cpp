// The program's shut-down on the headless platform: what it does to the
// media channels that still sound when the game ends.
#include "game/main/ShutDown.h"

#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/HeadlessPlatformScope.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "platform/ovtv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tavrin;

TEST(ShutDownTest, StopsEveryChannelStillSoundingAndTheMusicBeforeTheMediaGoes)
{
    TestSupport::ChannelTableScope sound;
    TestSupport::TempDir dir;
    TestSupport::FileSearchFront front(dir.path());
    dir.write("/Varno/Music/theme.wav", "RIFF");
    dir.write("/Varno/Audio/sounds.xml", "<SoundList><Music><Group id=\"4\"><Track filename=\"/Varno/Music/theme.wav\"/>"
                                         "</Group></Music></SoundList>");
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    sounds->init("/Varno/Audio/sounds.xml", OVTV_MEDIA_SAMPLE_RATE);

    TestSupport::HeadlessPlatformScope platform({});
    ASSERT_TRUE(platform.started());
    OVTV_MEDIA_CONFIG const config = {{1, 5, 0, 20}};
    ASSERT_EQ(0, OVTV_MEDIA_Initialize(nullptr, &config));
    TestSupport::MediaCallLog media;
    // The music, a voice line, an effect and a paused effect still on; the
    // other channels idle.
    ASSERT_TRUE(sounds->playMusicFromGroup(4, false));
    _setChannelStatus(1, CHANNEL_PLAYING);
    _setChannelStatus(3, CHANNEL_PLAYING);
    _setChannelStatus(6, CHANNEL_PAUSED);
    media.mCalls.clear();
    media.mPassThrough = true;

    Varno::shutDown(nullptr);

    EXPECT_EQ((std::vector<std::string>{"Stop 1", "Stop 3", "Stop 6", "Stop 0", "PlayFile 0"}), media.summary());
    ASSERT_EQ(1u, media.named("PlayFile").size());
    EXPECT_EQ("appsrc://", media.named("PlayFile")[0].path);
    for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel)
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(channel)) << channel;
    EXPECT_FALSE(sounds->isMusicPlaying());
    // The media and the platform are gone.
    int16_t const sample = 0;
    EXPECT_NE(0, OVTV_MEDIA_PlayBuffer(2, &sample, sizeof(sample)));
    EXPECT_NE(0, OVTV_SYSTEM_Dispatch());
}

} // namespace
