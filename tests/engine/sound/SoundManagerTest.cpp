/*
 * Tests the state SoundManager keeps for music, volumes, pausing, the voice channel and loaded
 * sound data. The checks compare the manager's own flags, the shared channel table and the
 * recorded media calls, which can differ when a media call fails. Music runs on channel 0 and
 * voices on channel 1, while channel 2 stands for an ordinary sound. Several tests write a status
 * straight into the table instead of starting a sound, so no media call is recorded for it.
 */
#include "engine/sound/SoundManager.h"

#include "engine/sound/ChannelTable.h"
#include "SoundManagerFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavrin;
using TestSupport::MediaCallLog;

namespace {

// Music group 3 holds a.wav and b.wav, group 4 c.wav; group 9 only a track whose file is missing.
class SoundManagerTest : public SoundManagerFixture {
protected:
    void SetUp() override
    {
        SoundManagerFixture::SetUp();
        // The files have to exist before the list is read, because a track whose file is missing
        // is left out of its group. Their content does not matter here, as the tests look at paths
        // and calls.
        for (char const* name : {"a.wav", "b.wav", "c.wav"})
            mDir->write(std::string("/Varno/Music/") + name, "RIFF");
        // gone.wav is never written, so group 9 is created but stays without tracks.
        readSoundList("<SoundList><Music><Group id=\"3\"><Track filename=\"/Varno/Music/a.wav\"/>"
                      "<Track filename=\"/Varno/Music/b.wav\"/></Group><Group id=\"4\">"
                      "<Track filename=\"/Varno/Music/c.wav\"/></Group><Group id=\"9\">"
                      "<Track filename=\"/Varno/Music/gone.wav\"/></Group></Music></SoundList>");
    }
    void TearDown() override
    {
        SoundManagerFixture::TearDown();
        // The name of the current track is kept outside the manager and would otherwise carry over
        // into the next test.
        _setCurrentMusicTrack("");
    }

    // Where the music channel is told to find a track of the folder.
    std::string track(std::string const& name) const { return mDir->file("Varno/Music/" + name); }
};

} // namespace

TEST_F(SoundManagerTest, FreshManager_HasTheDefaultsAndAFreeChannelTable)
{
    mManager->setSoundVolume(0.9f);
    mManager->addSound(1, "/none.raw", false, 1.0f, false, false, false);
    ASSERT_FALSE(mManager->getSoundGroups().empty());
    _setChannelStatus(5, CHANNEL_PAUSED);
    SoundManager::teardown();
    // Set when no manager exists, so only the creation of the next one can clear it. Channel 5 was
    // set before the teardown and may be cleared by either step.
    _setChannelStatus(6, CHANNEL_PLAYING);
    SoundManager* fresh = SoundManager::getInstancePtr();
    EXPECT_FLOAT_EQ(0.5f, fresh->mSoundVolume);
    EXPECT_FLOAT_EQ(1.0f, fresh->mVoiceVolume);
    EXPECT_FLOAT_EQ(0.25f, fresh->mMusicVolume);
    EXPECT_TRUE(fresh->getSoundGroups().empty());
    EXPECT_TRUE(fresh->getMusicGroups().empty());
    EXPECT_TRUE(fresh->mSubtitleCallback.isNull());
    EXPECT_EQ(-1, fresh->getCurrentMusicGroup());
    EXPECT_EQ(0u, fresh->getSampleRate());
    for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel)
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(channel)) << channel;
    // The first call after a teardown creates the manager; later calls return the same one.
    EXPECT_EQ(fresh, SoundManager::getInstancePtr());
}

TEST_F(SoundManagerTest, Teardown_StopsTheSoundChannelsAndTheMusic)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    _setChannelStatus(2, CHANNEL_PLAYING);
    // Drops the calls that started the music, so the list below holds just what the teardown does.
    mMedia.mCalls.clear();
    SoundManager::teardown();
    // The sound channels are stopped before the music, and channels that are free get no Stop.
    EXPECT_EQ((std::vector<std::string>{"Stop 2", "Stop 0"}), mMedia.summary());
}

TEST_F(SoundManagerTest, Volumes_AreClampedIntoZeroToOne)
{
    struct Row {
        float given;
        float kept;
    };
    // The values outside the range end at its nearer limit, -1 at 0 and 7 at 1, while 0.3 and the
    // limits themselves pass unchanged.
    std::vector<Row> rows = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (Row const& row : rows) {
        mManager->setSoundVolume(row.given);
        mManager->setVoiceVolume(row.given);
        mManager->setMusicVolume(row.given);
        EXPECT_FLOAT_EQ(row.kept, mManager->mSoundVolume);
        EXPECT_FLOAT_EQ(row.kept, mManager->mVoiceVolume);
        EXPECT_FLOAT_EQ(row.kept, mManager->mMusicVolume);
    }
}

TEST_F(SoundManagerTest, MusicVolumeZero_StopsTheMusicAndRaisingItDoesNotRestart)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    // Volume zero stops the track instead of pausing it, so raising the volume later finds nothing
    // to resume. Music that is started while the volume is already zero is treated differently: it
    // is held paused.
    mManager->setMusicVolume(0.0f);
    EXPECT_FALSE(mManager->isMusicPlaying());
    EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(0));
    mManager->setMusicVolume(0.5f);
    EXPECT_FALSE(mManager->isMusicPlaying());
    EXPECT_EQ((std::vector<std::string>{"PlayFile 0", "Stop 0"}), mMedia.summary());
}

TEST_F(SoundManagerTest, StartingATrack_RecordsItForTheMusicChannel)
{
    ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 1));
    EXPECT_TRUE(mManager->isMusicPlaying());
    EXPECT_FALSE(mManager->isMusicPaused());
    EXPECT_EQ(3, mManager->getCurrentMusicGroup());
    EXPECT_EQ(1, mManager->getMusicGroups().at(3).currentTrack);
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(0));
    // The channel gets the full path on disk, not the name as written in the sound list.
    EXPECT_EQ(track("b.wav"), _getCurrentMusicTrack());
    ASSERT_EQ(1u, mMedia.named("PlayFile").size());
    EXPECT_EQ(track("b.wav"), mMedia.named("PlayFile")[0].path);

    // Another track stops the first.
    mMedia.mCalls.clear();
    // No track of group 4 has been played yet, and the call still starts one.
    ASSERT_TRUE(mManager->playCurrentTrackInGroup(4));
    EXPECT_EQ((std::vector<std::string>{"Stop 0", "PlayFile 0"}), mMedia.summary());
    EXPECT_EQ(4, mManager->getCurrentMusicGroup());
}

TEST_F(SoundManagerTest, MusicStarts_RefuseMissingGroupsAndTracks)
{
    struct Row {
        char const* what;
        bool started;
        bool expected;
    };
    // Makes sure group 9 exists, so that its rows test an empty group and not a missing one.
    ASSERT_EQ(1u, mManager->getMusicGroups().count(9)) << "a group without tracks";
    // The calls run while the table is built, from top to bottom. The row for the current track
    // therefore relies on the rows above it having started nothing.
    std::vector<Row> rows = {
        {"specific, index past the end", mManager->playSpecificMusicFromGroup(3, 2), false},
        {"specific, negative index", mManager->playSpecificMusicFromGroup(3, -1), false},
        {"specific, missing group", mManager->playSpecificMusicFromGroup(5, 0), false},
        {"specific, negative group", mManager->playSpecificMusicFromGroup(-3, 0), false},
        {"from group, no tracks", mManager->playMusicFromGroup(9, true), false},
        {"from group, missing", mManager->playMusicFromGroup(7, true), false},
        {"current, none yet", mManager->playCurrentTrack(), false},
        {"next, no tracks", mManager->playNextTrackInGroup(9), false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, row.started) << row.what;
    EXPECT_TRUE(mMedia.mCalls.empty());
    // A manager that read no sound list has no music groups at all.
    SoundManager::teardown();
    mManager = SoundManager::getInstancePtr();
    EXPECT_FALSE(mManager->playMusicFromGroup(3, true));
}

TEST_F(SoundManagerTest, PlayMusicFromTheCurrentGroup_GoesOnUnlessForced)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(3, false));
    mMedia.mCalls.clear();
    // True here means that music of this group is playing, not that something was started: the
    // running track goes on without a media call.
    EXPECT_TRUE(mManager->playMusicFromGroup(3, false));
    EXPECT_TRUE(mMedia.mCalls.empty());
    EXPECT_TRUE(mManager->playMusicFromGroup(3, true));
    // Counts only the PlayFile calls, because a forced restart may also stop the running track
    // first.
    EXPECT_EQ(1u, mMedia.named("PlayFile").size());
}

TEST_F(SoundManagerTest, NextTrack_WrapsAround)
{
    ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 1));
    // Group 3 has two tracks, so the one after index 1 is index 0.
    ASSERT_TRUE(mManager->playNextTrackInGroup(3));
    EXPECT_EQ(0, mManager->getMusicGroups().at(3).currentTrack);
    EXPECT_EQ(track("a.wav"), _getCurrentMusicTrack());
}

TEST_F(SoundManagerTest, FailedTrackStart_LeavesTheMusicStoppedAndIsLogged)
{
    ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 0));
    mMedia.fail("PlayFile");
    // The running track is stopped before the new one is tried, so a failed start leaves silence.
    EXPECT_FALSE(mManager->playSpecificMusicFromGroup(4, 0));
    EXPECT_FALSE(mManager->isMusicPlaying());
    // Group and track name still describe the last track that did start; they change only after a
    // successful start.
    EXPECT_EQ(3, mManager->getCurrentMusicGroup());
    EXPECT_EQ(track("a.wav"), _getCurrentMusicTrack());
    EXPECT_TRUE(mLog.contains("music track " + track("c.wav") + " did not start"));
}

TEST_F(SoundManagerTest, MusicStartedWhileMuted_IsHeldPausedUntilTheVolumeRises)
{
    // The volume is written to the field because setMusicVolume acts on the music as well. This
    // way resumeMusic is the one step that can bring the music back.
    mManager->mMusicVolume = 0.0f;
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    // Playing and paused are both true at once: a track is loaded on the channel, but it is held.
    EXPECT_TRUE(mManager->isMusicPlaying());
    EXPECT_TRUE(mManager->isMusicPaused());
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(0));
    // At volume zero this does nothing. The single Resume in the list of calls below belongs to
    // the second attempt.
    mManager->resumeMusic();
    EXPECT_TRUE(mManager->isMusicPaused());
    mManager->mMusicVolume = 0.5f;
    mManager->resumeMusic();
    EXPECT_FALSE(mManager->isMusicPaused());
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(0));
    EXPECT_EQ((std::vector<std::string>{"PlayFile 0", "Pause 0", "Resume 0"}), mMedia.summary());
}

TEST_F(SoundManagerTest, FailedMusicPauseResumeOrStop_AreLogged)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    // Makes just the next Pause call fail. The flag and the channel status must stay as they were,
    // and the second pauseMusic then works.
    mMedia.fail("Pause", 1);
    mManager->pauseMusic();
    EXPECT_FALSE(mManager->isMusicPaused());
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(0));
    mManager->pauseMusic();
    mMedia.fail("Resume", 1);
    mManager->resumeMusic();
    EXPECT_TRUE(mManager->isMusicPaused());
    mMedia.fail("Stop", 1);
    mManager->stopMusic();
    // After a failed stop the manager still gives up the music and clears both flags, but the
    // channel table keeps the status of a channel that was never stopped.
    EXPECT_FALSE(mManager->isMusicPlaying());
    EXPECT_FALSE(mManager->isMusicPaused());
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(0));
    EXPECT_TRUE(mLog.contains("the music channel could not be paused"));
    EXPECT_TRUE(mLog.contains("the music channel could not be resumed"));
    EXPECT_TRUE(mLog.contains("the music channel could not be stopped"));
}

TEST_F(SoundManagerTest, SoundsPaused_FollowTheFlagUnlessTheSoundIsMuted)
{
    _setChannelStatus(2, CHANNEL_PLAYING);
    mManager->setSoundsPaused(true);
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(2));
    mManager->setSoundsPaused(false);
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(2));
    mManager->setSoundVolume(0.0f);
    // Clearing the flag is not enough while the volume is zero: the channel ends up paused all the
    // same.
    mManager->setSoundsPaused(false);
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(2));
}

TEST_F(SoundManagerTest, AllPaused_PausesSoundsAndMusicTogether)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    _setChannelStatus(1, CHANNEL_PLAYING);
    mManager->setAllPaused(true);
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(1));
    EXPECT_TRUE(mManager->isMusicPaused());
    mManager->setAllPaused(false);
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(1));
    EXPECT_FALSE(mManager->isMusicPaused());
}

TEST_F(SoundManagerTest, CanPlayVoice_WhileTheVoiceChannelIsFree)
{
    EXPECT_TRUE(mManager->canPlayVoice());
    _setChannelStatus(1, CHANNEL_PLAYING);
    EXPECT_FALSE(mManager->canPlayVoice());
    // A paused voice still occupies its channel, so a new one has to wait until the channel is
    // free.
    _setChannelStatus(1, CHANNEL_PAUSED);
    EXPECT_FALSE(mManager->canPlayVoice());
    _setChannelStatus(1, CHANNEL_FREE);
    EXPECT_TRUE(mManager->canPlayVoice());
}

TEST_F(SoundManagerTest, FreeGroup_KeepsSoundsAnInstanceStillHoldsUnlessForced)
{
    mDir->write("/a.raw", "aaaa");
    mDir->write("/b.raw", "bbbb");
    mManager->addSound(2, "/a.raw", false, 1.0f, true, false, false);
    mManager->addSound(2, "/b.raw", false, 1.0f, true, false, false);
    ASSERT_FALSE(mManager->getSoundGroups().at(2).available[1].resource.isNull());
    // This copy plays the part of an instance that still uses sound 0.
    SharedPtr<SoundResource> held = mManager->getSoundGroups().at(2).available[0].resource;

    mManager->freeGroup(2, false);
    // The check is on sound 1, which the manager alone holds: while sound 0 is in use elsewhere,
    // an unforced free leaves its neighbour loaded too.
    EXPECT_FALSE(mManager->getSoundGroups().at(2).available[1].resource.isNull());
    mManager->freeGroup(2, true);
    EXPECT_TRUE(mManager->getSoundGroups().at(2).available[0].resource.isNull());
    EXPECT_TRUE(mManager->getSoundGroups().at(2).available[1].resource.isNull());
    // Force drops the manager's reference only, so the data lives on for the remaining holder.
    EXPECT_EQ(1, held.getCount());
    // The declarations stay in the group; just the loaded data is gone.
    EXPECT_EQ(2, mManager->soundCountForGroup(2));
}

TEST_F(SoundManagerTest, Optimize_FreesWhatNobodyElseHoldsOutsideTheAlwaysInMemoryGroups)
{
    // Group 1 read on request, group 2 always in memory, and two sound files
    // read by name: the instance of the second is still held.
    for (char const* name : {"/a.raw", "/b.raw", "/c.raw", "/d.raw"})
        mDir->write(name, "abcd");
    readSoundList("<SoundList><Group id=\"1\"><Sound filename=\"/a.raw\"/></Group>"
                  "<Group id=\"2\" alwaysInMemory=\"1\"><Sound filename=\"/b.raw\"/></Group></SoundList>");
    mManager->preloadSoundGroup(1);
    ASSERT_FALSE(mManager->getSoundGroups().at(1).available[0].resource.isNull());
    ASSERT_FALSE(mManager->getSoundGroups().at(2).available[0].resource.isNull());
    // Static because the callback below captures nothing. It outlives the test, so the last line
    // has to empty it.
    static SharedPtr<SoundEffectInstance> sHeld;
    // Without a callback nobody takes the instance, so the manager's entry is left as the only
    // holder of the data.
    mManager->getSoundFile("/c.raw", SharedPtr<Callback>(), PropertyList(), false);
    mManager->getSoundFile("/d.raw", SharedPtr<Callback>(new Callback([](void* parameters) {
                               sHeld = static_cast<SoundManager::SoundFileInstanceLoadedParameters*>(parameters)->instance;
                           })),
                           PropertyList(), false);
    ASSERT_FALSE(sHeld.isNull());

    mManager->optimize(false);
    EXPECT_TRUE(mManager->getSoundGroups().at(1).available[0].resource.isNull());
    EXPECT_FALSE(mManager->getSoundGroups().at(2).available[0].resource.isNull());
    // The entries are in request order, c.raw in front and d.raw at the back. The second is still
    // in use through sHeld and keeps its data.
    EXPECT_TRUE(mManager->getSoundFiles().front().resource.isNull());
    EXPECT_FALSE(mManager->getSoundFiles().back().resource.isNull());
    // Freeing the data does not remove the entries themselves.
    EXPECT_EQ(2u, mManager->getSoundFiles().size());
    // Passing true also empties the groups marked as always in memory.
    mManager->optimize(true);
    EXPECT_TRUE(mManager->getSoundGroups().at(2).available[0].resource.isNull());
    sHeld = SharedPtr<SoundEffectInstance>();
}

TEST_F(SoundManagerTest, SubtitlePlayed_ReachesTheHookOnlyWhenOneIsInstalled)
{
    static std::vector<std::string> seen;
    seen.clear();
    // No hook is installed yet, so this call must pass without effect; NONE does not appear in the
    // list checked at the end.
    mManager->subtitlePlayed("NONE", 1.0f);
    mManager->mSubtitleCallback = SharedPtr<Callback>(new Callback([](void* parameters) {
        auto* record = static_cast<SoundManager::SubtitleCallbackParameters*>(parameters);
        seen.push_back(record->subtitleId + " " + std::to_string(record->duration));
    }));
    mManager->subtitlePlayed("VO_1", 2.5f);
    // std::to_string prints six decimals, so 2.5 becomes 2.500000.
    EXPECT_EQ((std::vector<std::string>{"VO_1 2.500000"}), seen);
}
