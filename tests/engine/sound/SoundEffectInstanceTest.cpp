/*
 * Checks how one sound claims a media channel, starts, pauses, resumes, stops and lets go. play()
 * passes the volume and blocking gates, picks a channel by kind, then hands a one-shot or voice
 * over whole or registers a looping effect and feeds its first chunk; a subtitle report follows a
 * successful start. An instance remembers a channel number and reads its state from the shared
 * channel table, so a change made there shows up in each instance holding that number. The sound
 * manager supplies volumes and sample rate, and the fixture sets it up before instances are made.
 */
#include "engine/sound/SoundEffectInstance.h"

#include "engine/core/Callback.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tavrin;
using TestSupport::MediaCallLog;
typedef SoundEffectInstance SEI;

namespace {

// The callback is a plain function with no fixture to write to, so its reports are collected here.
// The list outlives a test and is emptied in SetUp.
std::vector<SoundManager::SubtitleCallbackParameters> sSubtitles;

// The sample rate comes with the sound list; these tests declare no sounds.
char const* const NO_SOUND_LIST = "/no/sounds.xml";

void recordSubtitle(void* parameters)
{
    // The parameters are copied because the pointer is only known to be good during the call.
    sSubtitles.push_back(*static_cast<SoundManager::SubtitleCallbackParameters*>(parameters));
}

// A size of 0 gives a resource with a null data pointer; other sizes give zero-filled data, since
// these tests look at addresses and lengths and not at the sound itself.
SharedPtr<SoundResource> resource(uint32_t size, bool loop)
{
    return SharedPtr<SoundResource>(new SoundResource(size != 0 ? new char[size]() : nullptr, size, loop));
}

class SoundEffectInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mManager = SoundManager::getInstancePtr();
        // Durations depend on the rate given here: at 16000, a sound of 32000 bytes lasts one
        // second.
        mManager->init(NO_SOUND_LIST, 16000);
        mManager->mSubtitleCallback = SharedPtr<Callback>(new Callback(&recordSubtitle));
        sSubtitles.clear();
    }
    void TearDown() override { mSound.reset(); }

    std::unique_ptr<SEI> instance(SEI::ChannelGroupType kind, uint32_t size, bool loop, std::string subtitle = "")
    {
        return std::unique_ptr<SEI>(new SEI(resource(size, loop), kind, 0.8f, subtitle, loop));
    }

    MediaCallLog mMedia;
    TestSupport::LogCapture mLog;
    SoundManager* mManager = nullptr;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace

TEST_F(SoundEffectInstanceTest, NewInstance_IsStoppedWithoutAChannel)
{
    auto sound = instance(SEI::CGT_EFFECTS, 100, true, "S1");
    EXPECT_EQ(NO_CHANNEL, sound->getChannel());
    EXPECT_EQ(SEI::STATE_STOPPED, sound->getState());
    EXPECT_EQ(SEI::PLAY_LOOP, sound->getPlayMode());
    EXPECT_EQ(SEI::PLAY_ONCE, instance(SEI::CGT_EFFECTS, 100, false)->getPlayMode());
    EXPECT_FLOAT_EQ(0.8f, sound->getStoredVolume());
}

TEST_F(SoundEffectInstanceTest, OneShotEffect_GoesWholeToTheLowestFreeEffectChannel)
{
    // A paused channel is not free, so the search passes 2 and settles on 3.
    _setChannelStatus(2, CHANNEL_PAUSED);
    auto sound = instance(SEI::CGT_EFFECTS, 3000, false, "S1");
    sound->play(1.0f);
    ASSERT_EQ(1u, mMedia.mCalls.size());
    EXPECT_EQ("PlayBuffer", mMedia.mCalls[0].name);
    EXPECT_EQ(3, mMedia.mCalls[0].channel);
    EXPECT_EQ(sound->getResource()->getData(), mMedia.mCalls[0].bytes);
    EXPECT_EQ(3000u, mMedia.mCalls[0].length);
    EXPECT_EQ(3, sound->getChannel());
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(3));
    EXPECT_EQ(SEI::STATE_PLAYING, sound->getState());
    EXPECT_EQ(0u, _getChannelSoundBufferSize(3));
    // Nothing is registered for a one-shot and its channel is flagged, so a request for more data
    // after the single hand-over is turned down.
    EXPECT_TRUE(_soundCallToBeIgnored[3]);
    ASSERT_EQ(1u, sSubtitles.size());
    EXPECT_EQ("S1", sSubtitles[0].subtitleId);
    // 3000 / 16000 * 0.5 is 0.09375 seconds.
    EXPECT_FLOAT_EQ(3000.0f / 16000.0f * 0.5f, sSubtitles[0].duration);
}

TEST_F(SoundEffectInstanceTest, LoopingEffect_RegistersItsDataAndFeedsTheFirstChunk)
{
    // A loop fed twice before leaves its offset on the channel.
    std::vector<char> earlier(3 * SOUND_CHUNK_BYTES);
    // The earlier loop leaves the offset at 12288. Without a clear when the new loop starts, its
    // first chunk would come from there and its beginning would be skipped.
    _setChannelSoundBuffer(2, earlier.data(), static_cast<uint32_t>(earlier.size()));
    ASSERT_EQ(0, playBufferOnChannel(2));
    ASSERT_EQ(0, playBufferOnChannel(2));
    ASSERT_EQ(2 * SOUND_CHUNK_BYTES, _getChannelOffset(2));
    mMedia.mCalls.clear();
    auto sound = instance(SEI::CGT_EFFECTS, 3 * SOUND_CHUNK_BYTES, true);
    sound->play(1.0f);
    EXPECT_EQ(2, sound->getChannel());
    EXPECT_EQ(sound->getResource()->getData(), _getChannelSoundBuffer(2));
    EXPECT_EQ(3 * SOUND_CHUNK_BYTES, _getChannelSoundBufferSize(2));
    EXPECT_FALSE(_soundCallToBeIgnored[2]);
    // An offset of one chunk after the start shows that the count began again at 0; carried over,
    // it would be 18432 or have wrapped.
    EXPECT_EQ(SOUND_CHUNK_BYTES, _getChannelOffset(2));
    ASSERT_EQ((std::vector<std::string>{"PlayBuffer 2"}), mMedia.summary());
    EXPECT_EQ(sound->getResource()->getData(), mMedia.mCalls[0].bytes);
    EXPECT_EQ(SOUND_CHUNK_BYTES, mMedia.mCalls[0].length);
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
}

TEST_F(SoundEffectInstanceTest, VoiceSounds_GoWholeToTheVoiceChannelEvenWhenItIsBusy)
{
    auto first = instance(SEI::CGT_VOICE, 4000, true, "V1");
    auto second = instance(SEI::CGT_VOICE, 2000, false, "V2");
    first->play(1.0f);
    // canPlayVoice() reports the busy channel, but play() does not hold back because of it: the
    // second line goes to channel 1 with no stop in between. A caller that wants lines to wait
    // must ask first.
    EXPECT_FALSE(mManager->canPlayVoice());
    second->play(1.0f);
    EXPECT_EQ((std::vector<std::string>{"PlayBuffer 1", "PlayBuffer 1"}), mMedia.summary());
    EXPECT_EQ(4000u, mMedia.mCalls[0].length); // a looping voice line is still handed over whole
    EXPECT_EQ(0u, _getChannelSoundBufferSize(1));
    // Both instances now hold channel 1, so they share whatever status the table has for it.
    EXPECT_EQ(1, first->getChannel());
    EXPECT_EQ(1, second->getChannel());
    ASSERT_EQ(2u, sSubtitles.size());
    EXPECT_EQ("V1", sSubtitles[0].subtitleId);
    EXPECT_EQ("V2", sSubtitles[1].subtitleId);
}

TEST_F(SoundEffectInstanceTest, Gates_KeepSoundsFromStarting)
{
    struct Row {
        char const* what;
        SEI::ChannelGroupType kind;
        bool loop;
        float soundVolume, voiceVolume, musicVolume;
        bool voicesBlocked;
        bool starts;
    };
    // Each kind has its own volume: muting sound does not hold back voice or music, and muting
    // music does not hold back effects. A muted one-shot is dropped, while a muted looping effect
    // or music sound starts anyway, so that it has a channel when the volume comes back.
    std::vector<Row> rows = {
        {"one-shot effect, sound muted", SEI::CGT_EFFECTS, false, 0, 1, 1, false, false},
        {"looping effect, sound muted", SEI::CGT_EFFECTS, true, 0, 1, 1, false, true},
        {"effect, music muted", SEI::CGT_EFFECTS, false, 1, 1, 0, false, true},
        {"voice, voice muted", SEI::CGT_VOICE, false, 1, 0, 1, false, false},
        {"voice, voices blocked", SEI::CGT_VOICE, false, 1, 1, 1, true, false},
        {"voice, sound muted", SEI::CGT_VOICE, false, 0, 1, 1, false, true},
        {"one-shot music kind, music muted", SEI::CGT_MUSIC, false, 1, 1, 0, false, false},
        {"looping music kind, music muted", SEI::CGT_MUSIC, true, 1, 1, 0, false, true},
        {"music kind, sound muted", SEI::CGT_MUSIC, false, 0, 1, 1, false, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        MediaCallLog media;
        // The reset frees the channel taken by the row before. The manager is shared as well, so
        // each row sets the four gate values again.
        _resetChannelTable();
        sSubtitles.clear();
        mManager->mSoundVolume = row.soundVolume;
        mManager->mVoiceVolume = row.voiceVolume;
        mManager->mMusicVolume = row.musicVolume;
        mManager->mVoicesBlocked = row.voicesBlocked;
        auto sound = instance(row.kind, 2 * SOUND_CHUNK_BYTES, row.loop, "T");
        sound->play(1.0f);
        // The hand-over, the channel, the subtitle and the state have to agree: a sound held back
        // leaves no trace in any of them.
        EXPECT_EQ(row.starts, !media.named("PlayBuffer").empty());
        EXPECT_EQ(row.starts, sound->getChannel() != NO_CHANNEL);
        EXPECT_EQ(row.starts ? 1u : 0u, sSubtitles.size());
        EXPECT_EQ(row.starts ? SEI::STATE_PLAYING : SEI::STATE_STOPPED, sound->getState());
    }
}

TEST_F(SoundEffectInstanceTest, LoopingEffectWhileMuted_IsHeldPausedButReadsAsPlaying)
{
    mManager->mSoundVolume = 0.0f;
    auto sound = instance(SEI::CGT_EFFECTS, 2 * SOUND_CHUNK_BYTES, true);
    sound->play(1.0f);
    EXPECT_EQ((std::vector<std::string>{"PlayBuffer 2", "Pause 2"}), mMedia.summary());
    // The platform is told to pause, but the table keeps the channel as playing. The status alone
    // therefore does not tell whether the loop can be heard.
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
    EXPECT_EQ(SEI::STATE_PLAYING, sound->getState());
    mMedia.mCalls.clear();
    // resume() acts on channels the table lists as paused. This one is not, so the call does not
    // wake the muted loop.
    sound->resume();
    EXPECT_TRUE(mMedia.mCalls.empty());
}

TEST_F(SoundEffectInstanceTest, PlayWhilePlaying_StartsNothingButReportsTheSubtitleAgain)
{
    auto sound = instance(SEI::CGT_EFFECTS, 1000, false, "S2");
    sound->play(1.0f);
    sound->play(1.0f);
    EXPECT_EQ(1u, mMedia.mCalls.size());
    // The second play() finds the sound playing and sends no data, yet the subtitle goes out
    // again, so a caller that repeats play() repeats the subtitle.
    EXPECT_EQ(2u, sSubtitles.size());
}

TEST_F(SoundEffectInstanceTest, SevenEffects_TheSeventhGetsNoChannelAndNoSubtitle)
{
    std::vector<std::unique_ptr<SEI>> sounds;
    for (int i = 0; i < 7; ++i) {
        sounds.push_back(instance(SEI::CGT_EFFECTS, 1000, false, "S"));
        sounds.back()->play(1.0f);
    }
    // Channels 2 to 7 take six sounds. The seventh finds none, stays stopped and reports no
    // subtitle, and the same instance can be played again once a channel is free.
    EXPECT_EQ(6u, mMedia.mCalls.size());
    EXPECT_EQ(6u, sSubtitles.size());
    EXPECT_EQ(NO_CHANNEL, sounds[6]->getChannel());
    EXPECT_EQ(SEI::STATE_STOPPED, sounds[6]->getState());
    // The platform finishes channel 4: the next request gets it.
    _setChannelStatus(4, CHANNEL_FREE);
    sounds[6]->play(1.0f);
    EXPECT_EQ(4, sounds[6]->getChannel());
}

TEST_F(SoundEffectInstanceTest, FinishedOneShot_PlaysAgainOnItsOwnChannelWithoutASearch)
{
    auto first = instance(SEI::CGT_EFFECTS, 1000, false);
    auto second = instance(SEI::CGT_EFFECTS, 1000, false);
    // Channel 2 is occupied so that the first sound lands on 3. Once both are free a new search
    // would return 2, so playing on 3 again shows that the remembered number was used.
    _setChannelStatus(2, CHANNEL_PLAYING);
    first->play(1.0f);
    ASSERT_EQ(3, first->getChannel());
    _setChannelStatus(2, CHANNEL_FREE);
    _setChannelStatus(3, CHANNEL_FREE); // the platform finished it

    first->stop(); // nothing: it is stopped already, and keeps its number
    EXPECT_EQ(3, first->getChannel());
    first->play(1.0f);
    EXPECT_EQ(3, first->getChannel());
    EXPECT_EQ((std::vector<std::string>{"PlayBuffer 3", "PlayBuffer 3"}), mMedia.summary());

    // Another instance meanwhile on that channel: the first reads it as its own.
    _setChannelStatus(3, CHANNEL_FREE);
    // Occupying 2 sends the second sound to 3, the number that the first instance still remembers.
    _setChannelStatus(2, CHANNEL_PLAYING);
    second->play(1.0f);
    ASSERT_EQ(3, second->getChannel());
    // The state is looked up by channel number and not by owner. The first instance therefore
    // believes it is playing, starts nothing when played, and its stop() ends the second
    // instance's sound.
    EXPECT_EQ(SEI::STATE_PLAYING, first->getState());
    mMedia.mCalls.clear();
    first->play(1.0f);
    EXPECT_TRUE(mMedia.mCalls.empty());
    first->stop();
    EXPECT_EQ((std::vector<std::string>{"Stop 3"}), mMedia.summary());
    EXPECT_EQ(SEI::STATE_STOPPED, second->getState());
}

TEST_F(SoundEffectInstanceTest, PauseResumeStop_MoveTheChannelThroughItsStates)
{
    auto sound = instance(SEI::CGT_EFFECTS, 2 * SOUND_CHUNK_BYTES, true);
    sound->pause(); // no channel yet: nothing
    EXPECT_TRUE(mMedia.mCalls.empty());
    sound->play(1.0f);
    sound->pause();
    EXPECT_EQ(SEI::STATE_PAUSED, sound->getState());
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(2));
    sound->pause(); // paused already: nothing
    sound->resume();
    EXPECT_EQ(SEI::STATE_PLAYING, sound->getState());
    sound->stop();
    EXPECT_EQ(SEI::STATE_STOPPED, sound->getState());
    // An explicit stop gives the channel number up, unlike a sound that ran to its end, which
    // keeps it. The next start then has to search.
    EXPECT_EQ(NO_CHANNEL, sound->getChannel());
    EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(2));
    EXPECT_TRUE(_soundCallToBeIgnored[2]);
    // Four calls for six requests up to here: the pause without a channel and the second pause in
    // a row reached the table but not the platform.
    EXPECT_EQ((std::vector<std::string>{"PlayBuffer 2", "Pause 2", "Resume 2", "Stop 2"}), mMedia.summary());
    // Resuming a stopped instance plays it.
    sound->resume();
    EXPECT_EQ(SEI::STATE_PLAYING, sound->getState());
}

TEST_F(SoundEffectInstanceTest, FailedPlatformCalls_LeaveTheTableAsBeforeAndAreLogged)
{
    auto sound = instance(SEI::CGT_EFFECTS, 2 * SOUND_CHUNK_BYTES, true);
    sound->play(1.0f);
    mMedia.fail("Pause", 1);
    sound->pause();
    // The status changes only when the platform has agreed, so the pause can simply be tried
    // again, as happens next.
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
    EXPECT_TRUE(mLog.contains("media channel 2 could not be paused"));

    sound->pause();
    mMedia.fail("Resume", 1);
    sound->resume();
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(2));
    EXPECT_TRUE(mLog.contains("media channel 2 could not be resumed"));

    mMedia.fail("Stop", 1);
    sound->stop();
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(2));
    // A failed stop differs from a failed pause: the instance lets go of the channel and raises
    // the ignore flag even though the table still lists the channel as paused. The instance cannot
    // retry, and a search will not offer channel 2 until its status becomes free.
    EXPECT_EQ(NO_CHANNEL, sound->getChannel());
    EXPECT_TRUE(_soundCallToBeIgnored[2]);
    EXPECT_TRUE(mLog.contains("media channel 2 could not be stopped"));
}

TEST_F(SoundEffectInstanceTest, StartThePlatformRefuses_FreesTheChannel)
{
    struct Row {
        char const* what;
        uint32_t size;
        bool loop;
        char const* logged;
    };
    std::vector<Row> rows = {
        {"one-shot", 1000, false, "sound of 1000 bytes did not start on media channel 2"},
        {"looping", 2 * SOUND_CHUNK_BYTES, true, "looping sound of 12288 bytes did not start on media channel 2"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        MediaCallLog media;
        TestSupport::LogCapture log;
        sSubtitles.clear();
        media.fail("PlayBuffer");
        auto sound = instance(SEI::CGT_EFFECTS, row.size, row.loop, "S");
        sound->play(1.0f);
        EXPECT_EQ(NO_CHANNEL, sound->getChannel());
        // A refused start is undone completely: the channel is free again and holds no pointer to
        // the data. The subtitle is reported after a successful start, so here there is none to
        // take back.
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(2));
        EXPECT_EQ(nullptr, _getChannelSoundBuffer(2));
        EXPECT_TRUE(sSubtitles.empty());
        EXPECT_TRUE(log.contains(row.logged));
    }
}

TEST_F(SoundEffectInstanceTest, LoopShorterThanAChunk_NeverStarts)
{
    auto sound = instance(SEI::CGT_EFFECTS, SOUND_CHUNK_BYTES - 1, true);
    sound->play(1.0f);
    // With 6143 bytes there is no whole chunk to feed, so the start fails before the platform is
    // reached, and the claimed channel is given back.
    EXPECT_TRUE(mMedia.mCalls.empty());
    EXPECT_EQ(NO_CHANNEL, sound->getChannel());
    EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(2));
}

TEST_F(SoundEffectInstanceTest, OneShotWithoutData_IsRefusedByThePlatform)
{
    MediaCallLog media;
    media.mPassThrough = true; // the platform is not started: it refuses everything
    auto sound = instance(SEI::CGT_EFFECTS, 0, false);
    sound->play(1.0f);
    ASSERT_EQ(1u, media.mCalls.size());
    // A one-shot's data is passed on unchecked, a null pointer with length 0 included. It is the
    // platform's refusal that makes this start fail.
    EXPECT_EQ(nullptr, media.mCalls[0].bytes);
    EXPECT_EQ(0u, media.mCalls[0].length);
    EXPECT_EQ(NO_CHANNEL, sound->getChannel());
}

TEST_F(SoundEffectInstanceTest, LastReference_StopsALoopButLetsAOneShotFinish)
{
    {
        SharedPtr<SEI> loop(new SEI(resource(2 * SOUND_CHUNK_BYTES, true), SEI::CGT_EFFECTS, 1, "", true));
        SharedPtr<SEI> once(new SEI(resource(1000, false), SEI::CGT_EFFECTS, 1, "", false));
        loop->play(1.0f);
        once->play(1.0f);
        // The copy shares the loop's instance, and leaving the block drops the copy first. The
        // single "Stop 2" in the list shows that the stop waits for the last reference; the
        // one-shot is released without a stop and its channel stays playing.
        SharedPtr<SEI> copy = loop;
    }
    EXPECT_EQ((std::vector<std::string>{"PlayBuffer 2", "PlayBuffer 3", "Stop 2"}), mMedia.summary());
    EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(2));
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(3));
}

TEST_F(SoundEffectInstanceTest, LoopFreedWhileItsChannelStillPlays_LeavesNoPointerToItsData)
{
    auto sound = instance(SEI::CGT_EFFECTS, 2 * SOUND_CHUNK_BYTES, true);
    sound->play(1.0f);
    mMedia.fail("Stop");
    // Releasing the instance has to take its data off the channel even though the stop failed.
    // Otherwise the next request on channel 2 would read from memory that went away with the
    // sound.
    sound.reset(); // the stop fails: the channel still plays
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
    EXPECT_EQ(nullptr, _getChannelSoundBuffer(2));
    EXPECT_EQ(0u, _getChannelSoundBufferSize(2));
    EXPECT_EQ(-1, playBufferOnChannel(2));
}

TEST_F(SoundEffectInstanceTest, LoopFreedAfterStopAll_LeavesNoPointerToItsData)
{
    auto sound = instance(SEI::CGT_EFFECTS, 2 * SOUND_CHUNK_BYTES, true);
    sound->play(1.0f);
    s3eSoundStopAllChannels();
    // Stopping the channels left the loop registered but its status free. The instance now counts
    // as stopped, so its release must detach the data by itself and cannot leave that to a stop.
    ASSERT_NE(nullptr, _getChannelSoundBuffer(2));
    sound.reset();
    EXPECT_EQ(nullptr, _getChannelSoundBuffer(2));
    EXPECT_EQ(0u, _getChannelSoundBufferSize(2));
}

TEST_F(SoundEffectInstanceTest, Duration_IsHalfTheBytesOverTheSampleRate)
{
    struct Row {
        uint32_t size;
        uint32_t rate;
        float seconds;
    };
    // Half the bytes over the rate: 32000 / 8000 * 0.5 is 2 seconds. A rate of 0 gives the same
    // second as 16000 instead of a division by zero.
    std::vector<Row> rows = {{32000, 16000, 1.0f}, {32000, 0, 1.0f}, {32000, 8000, 2.0f}, {0, 16000, 0.0f}};
    for (Row const& row : rows) {
        mManager->init(NO_SOUND_LIST, row.rate);
        EXPECT_FLOAT_EQ(row.seconds, instance(SEI::CGT_EFFECTS, row.size, false)->getDuration());
    }
    // An instance may have no resource at all, and its duration is then 0.
    SEI empty(SharedPtr<SoundResource>(), SEI::CGT_EFFECTS, 1, "", false);
    EXPECT_FLOAT_EQ(0.0f, empty.getDuration());
}
