#include "platform/Mixer.h"
#include "platform/ovtv.h"

#include <gtest/gtest.h>

using Ovtv::Mixer;

namespace {

typedef std::vector<int16_t> Samples;

int play(Mixer& mixer, int channel, Samples const& samples)
{
    return mixer.playBuffer(channel, samples.data(), static_cast<uint32_t>(samples.size() * 2));
}

Samples mix(Mixer& mixer, size_t count)
{
    Samples out(count, 12345);
    mixer.mix(out.data(), count);
    return out;
}

// Events as (channel, message) pairs, for readable comparisons.
std::vector<std::pair<int, int>> events(Mixer& mixer)
{
    std::vector<std::pair<int, int>> out;
    for (Mixer::Event const& event : mixer.takeEvents())
        out.push_back({event.channel, event.message});
    return out;
}

TEST(Mixer, SumsChannelsAndClipsToSixteenBits)
{
    struct Row {
        Samples a;
        Samples b;
        Samples expected;
    };
    std::vector<Row> rows = {
        {{1000, -1000, 0}, {500, -500, 7}, {1500, -1500, 7}},
        {{30000, -30000}, {10000, -10000}, {32767, -32768}},
        {{32767, -32768}, {32767, -32768}, {32767, -32768}},
        {{100}, {}, {100, 0, 0}}, // a dry channel adds silence
    };
    for (Row const& row : rows) {
        Mixer mixer;
        play(mixer, 2, row.a);
        if (!row.b.empty())
            play(mixer, 7, row.b);
        EXPECT_EQ(row.expected, mix(mixer, row.expected.size()));
    }
}

TEST(Mixer, ABufferAsksForTheNextWhenItStartsAndFinishesWhenItRunsDry)
{
    Mixer mixer;
    play(mixer, 3, {1, 2, 3, 4});
    EXPECT_TRUE(events(mixer).empty());
    EXPECT_EQ((Samples{1, 2}), mix(mixer, 2));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, OVTV_MEDIA_EVENT_NEXT_CHUNK}}), events(mixer));
    EXPECT_EQ((Samples{3, 4, 0}), mix(mixer, 3));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}}), events(mixer));
    mix(mixer, 4);
    EXPECT_TRUE(events(mixer).empty());
}

TEST(Mixer, AFedBufferPlaysRightAfterTheOneBeforeIt)
{
    Mixer mixer;
    play(mixer, 1, {1, 2});
    mix(mixer, 1);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, OVTV_MEDIA_EVENT_NEXT_CHUNK}}), events(mixer));
    play(mixer, 1, {3, 4});
    EXPECT_EQ((Samples{2, 3, 4, 0}), mix(mixer, 4));
    // No finish between the two buffers; the second asked for more as it started.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, OVTV_MEDIA_EVENT_NEXT_CHUNK}, {1, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}}),
              events(mixer));
}

TEST(Mixer, PauseKeepsThePositionAndResumeContinues)
{
    Mixer mixer;
    play(mixer, 4, {1, 2, 3, 4});
    EXPECT_EQ((Samples{1, 2}), mix(mixer, 2));
    EXPECT_EQ(0, mixer.pause(4));
    EXPECT_EQ((Samples{0, 0, 0}), mix(mixer, 3));
    EXPECT_EQ(0, mixer.resume(4));
    EXPECT_EQ((Samples{3, 4}), mix(mixer, 2));
}

TEST(Mixer, StopSilencesTheChannelAndDropsItsUndeliveredEvents)
{
    Mixer mixer;
    play(mixer, 5, {9, 9});
    play(mixer, 6, {1});
    mix(mixer, 1); // channel 5 asked for more, channel 6 finished
    EXPECT_EQ(0, mixer.stop(5));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{6, OVTV_MEDIA_EVENT_NEXT_CHUNK}, {6, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}}),
              events(mixer));
    EXPECT_EQ((Samples{0, 0}), mix(mixer, 2));
    EXPECT_TRUE(events(mixer).empty());
}

TEST(Mixer, ASoundOnAnIdleChannelStartsUnpaused)
{
    Mixer mixer;
    play(mixer, 2, {5});
    mixer.pause(2);
    mixer.stop(2);
    play(mixer, 2, {6});
    EXPECT_EQ((Samples{6}), mix(mixer, 1));
    // A paused channel with a sound keeps it paused when fed more.
    play(mixer, 3, {1, 2});
    mixer.pause(3);
    play(mixer, 3, {3});
    EXPECT_EQ((Samples{0}), mix(mixer, 1));
}

TEST(Mixer, MusicReportsItsStartAndEndAndAFailure)
{
    Mixer mixer;
    EXPECT_EQ(0, mixer.playMusic(0, {7, 8}));
    EXPECT_EQ((Samples{7, 8, 0}), mix(mixer, 3));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, OVTV_MEDIA_EVENT_MUSIC_STARTED}, {0, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}}),
              events(mixer));
    mixer.playMusic(0, {1, 1, 1});
    mix(mixer, 1);
    EXPECT_EQ(0, mixer.failMusic(0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, OVTV_MEDIA_EVENT_MUSIC_ERROR}}), events(mixer));
    EXPECT_EQ((Samples{0}), mix(mixer, 1));
}

TEST(Mixer, NewMusicReplacesTheOldTrack)
{
    Mixer mixer;
    mixer.playMusic(0, {1, 1, 1});
    mix(mixer, 1);
    mixer.playMusic(0, {2, 2});
    EXPECT_EQ((Samples{2, 2}), mix(mixer, 2));
}

TEST(Mixer, RefusesBadChannelsAndEmptyBuffers)
{
    Mixer mixer;
    Samples one = {1};
    for (int channel : {-1, 8, 100}) {
        EXPECT_EQ(-1, play(mixer, channel, one)) << channel;
        EXPECT_EQ(-1, mixer.pause(channel));
        EXPECT_EQ(-1, mixer.resume(channel));
        EXPECT_EQ(-1, mixer.stop(channel));
        EXPECT_EQ(-1, mixer.playMusic(channel, one));
    }
    EXPECT_EQ(-1, mixer.playBuffer(2, one.data(), 1));
    EXPECT_EQ(-1, mixer.playBuffer(2, nullptr, 2));
}

TEST(Mixer, ThePlayedBytesAreACopy)
{
    Mixer mixer;
    Samples data = {4, 5};
    play(mixer, 2, data);
    data[0] = 99;
    EXPECT_EQ((Samples{4, 5}), mix(mixer, 2));
}

} // namespace
