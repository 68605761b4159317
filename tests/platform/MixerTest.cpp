/*
 * Checks the mixer's output and events by feeding short hand-made buffers to its channels, mixing
 * a chosen number of samples and comparing results. Time passes only through mix calls, so a test
 * decides exactly where a buffer starts, pauses or runs dry. Taking events also empties the queue,
 * so each check sees just what happened since the previous one. Every test builds its own mixer
 * and shares no state with the others.
 */
#include "platform/Mixer.h"
#include "platform/ovtv.h"

#include "support/AllocationCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using Ovtv::Mixer;

namespace {

typedef std::vector<int16_t> Samples;

// playBuffer counts bytes, not samples, hence two per int16_t: {1, 2, 3} is passed as 6.
int play(Mixer& mixer, int channel, Samples const& samples)
{
    return mixer.playBuffer(channel, samples.data(), static_cast<uint32_t>(samples.size() * 2));
}

Samples mix(Mixer& mixer, size_t count)
{
    // The filler is nonzero so that samples the mixer leaves unwritten, or adds to instead of
    // overwriting, show up where silence is expected.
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

TEST(Mixer, SumsChannelsExactlyBelowTheLimitAndTurnsLouderSumsDownToIt)
{
    struct Row {
        Samples a;
        Samples b;
        Samples expected;
    };
    int16_t const L = static_cast<int16_t>(Mixer::LIMIT);
    int16_t const minusL = static_cast<int16_t>(-Mixer::LIMIT);
    // The second row sums to 29491 and must land at the limit, give or take one. The fourth sums
    // to 65534, which would become -2 if merely cut to 16 bits.
    std::vector<Row> rows = {
        {{1000, -1000, 0}, {500, -500, 7}, {1500, -1500, 7}},
        {{20000, -20000}, {9491, -9491}, {L, minusL}},
        {{30000, -30000}, {10000, -10000}, {L, minusL}},
        {{32767, -32768}, {32767, -32768}, {L, minusL}},
        {{100}, {}, {100, 0, 0}}, // a dry channel adds silence
    };
    for (Row const& row : rows) {
        // A fresh mixer per row keeps a gain lowered by one loud row from affecting the next.
        Mixer mixer;
        play(mixer, 2, row.a);
        if (!row.b.empty())
            play(mixer, 7, row.b);
        Samples const out = mix(mixer, row.expected.size());
        ASSERT_EQ(row.expected.size(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(row.expected[i], out[i], 1) << "sample " << i;
    }
}

TEST(Mixer, ManyLoudChannelsNeverWrapNorPassTheLimitAndQuietSoundComesBackWhole)
{
    Mixer mixer;
    // Half a second of full-scale square waves on all eight channels, some
    // in step and some against, then a quiet tone on one channel alone.
    size_t const loud = 8000;
    for (int channel = 0; channel < Mixer::CHANNEL_COUNT; ++channel) {
        Samples square(loud);
        for (size_t i = 0; i < loud; ++i) {
            bool const high = (i / (40 + 7 * channel)) % 2 == 0;
            // Channels 0, 3 and 6 are inverted. At i = 0 those three give -32768 and the other
            // five 32767, a sum of 65531.
            square[i] = high != (channel % 3 == 0) ? int16_t(32767) : int16_t(-32768);
        }
        play(mixer, channel, square);
    }
    // The tone repeats every 32 samples, so the 64 compared at the end span two whole periods. The
    // tolerance there is one percent of its 3000 level.
    Samples quiet(16000);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = int16_t(i % 32 < 16 ? 3000 : -3000);
    // Queued behind channel 2's square wave, so it begins at sample 8000, just as the other
    // channels run dry.
    play(mixer, 2, quiet);

    Samples const out = mix(mixer, loud + quiet.size());
    int peak = 0;
    bool wrapped = false;
    for (size_t i = 0; i < loud; ++i) {
        peak = std::max(peak, std::abs(int(out[i])));
        // The sum's sign, recomputed: a wrap would flip it.
        int32_t sum = 0;
        for (int channel = 0; channel < Mixer::CHANNEL_COUNT; ++channel) {
            bool const high = (i / (40 + 7 * channel)) % 2 == 0;
            sum += high != (channel % 3 == 0) ? 32767 : -32768;
        }
        wrapped = wrapped || (sum > 0 && out[i] < 0) || (sum < 0 && out[i] > 0);
    }
    EXPECT_FALSE(wrapped);
    EXPECT_LE(peak, Mixer::LIMIT);
    // The lower bound catches a mixer that stays under the limit by turning the sound down too
    // far.
    EXPECT_GE(peak, Mixer::LIMIT - 1);
    // Half a second after the loud part the quiet tone plays at its own level.
    for (size_t i = loud + 8000; i < loud + 8064; ++i)
        EXPECT_NEAR(quiet[i - loud], out[i], 30) << "sample " << i;
}

TEST(Mixer, MixingTheSameLengthAgainAllocatesNothing)
{
    Mixer mixer;
    Samples tone(4000, 1000);
    play(mixer, 3, tone);
    // The output is allocated before counting starts, and the mix helper is avoided because its
    // vector would be counted. The first mix may allocate; the tone outlasts all three, which use
    // 1920 of its 4000 samples.
    Samples out(640);
    mixer.mix(out.data(), out.size());
    TestSupport::countAllocations(true);
    mixer.mix(out.data(), out.size());
    mixer.mix(out.data(), out.size());
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
}

TEST(Mixer, ABufferAsksForTheNextWhenItStartsAndFinishesWhenItRunsDry)
{
    Mixer mixer;
    play(mixer, 3, {1, 2, 3, 4});
    EXPECT_TRUE(events(mixer).empty());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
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
    // The second buffer starts in the middle of this mix, with no silent sample between 2 and 3.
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
    // Silence mixed during a pause must not use up the buffer: 3 is still next after resuming.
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
    // The dropped 9 stays silent, and stopping raises no finish event of its own.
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
    // Had feeding lifted the pause, this would be 1.
    EXPECT_EQ((Samples{0}), mix(mixer, 1));
}

TEST(Mixer, MusicRepeatsUntilStoppedReportsItsStartOnceAndAFailure)
{
    Mixer mixer;
    EXPECT_EQ(0, mixer.playMusic(0, {7, 8}));
    EXPECT_EQ((Samples{7, 8, 7, 8, 7}), mix(mixer, 5));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, OVTV_MEDIA_EVENT_MUSIC_STARTED}}), events(mixer));
    // The loop position carries over between mixes: the last one ended on 7, so this one begins
    // with 8.
    EXPECT_EQ((Samples{8, 7}), mix(mixer, 2));
    EXPECT_TRUE(events(mixer).empty());
    EXPECT_EQ(0, mixer.stop(0));
    EXPECT_EQ((Samples{0, 0}), mix(mixer, 2));
    // Empty music has nothing to repeat: it ends at once.
    EXPECT_EQ(0, mixer.playMusic(0, {}));
    EXPECT_EQ((Samples{0}), mix(mixer, 1));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, OVTV_MEDIA_EVENT_MUSIC_STARTED}, {0, OVTV_MEDIA_EVENT_CHANNEL_FINISHED}}),
              events(mixer));
    mixer.playMusic(0, {1, 1, 1});
    mix(mixer, 1);
    // The start event from the mix above is still waiting here. The failure discards it, leaving
    // only the error, and silences the track.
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
    // Valid channels run from 0 to 7, so 8 is the first one past the end.
    for (int channel : {-1, 8, 100}) {
        EXPECT_EQ(-1, play(mixer, channel, one)) << channel;
        EXPECT_EQ(-1, mixer.pause(channel));
        EXPECT_EQ(-1, mixer.resume(channel));
        EXPECT_EQ(-1, mixer.stop(channel));
        EXPECT_EQ(-1, mixer.playMusic(channel, one));
    }
    // One byte is only half a sample.
    EXPECT_EQ(-1, mixer.playBuffer(2, one.data(), 1));
    EXPECT_EQ(-1, mixer.playBuffer(2, nullptr, 2));
}

TEST(Mixer, ThePlayedBytesAreACopy)
{
    Mixer mixer;
    Samples data = {4, 5};
    play(mixer, 2, data);
    // Other tests pass temporaries that are gone before the mix, so they depend on this copy too.
    data[0] = 99;
    EXPECT_EQ((Samples{4, 5}), mix(mixer, 2));
}

} // namespace
