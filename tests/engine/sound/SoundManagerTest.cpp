#include "engine/sound/SoundManager.h"

#include "engine/sound/ChannelTable.h"
#include "support/LogCapture.h"
#include "support/MediaCallLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavrin;
using TestSupport::MediaCallLog;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundManager::teardown();
        mManager = SoundManager::getInstancePtr();
        mManager->mMusicGroups[3].tracks = {"/Varno/Music/a.wav", "/Varno/Music/b.wav"};
        mManager->mMusicGroups[4].tracks = {"/Varno/Music/c.wav"};
    }
    void TearDown() override
    {
        SoundManager::teardown();
        _resetChannelTable();
        _setCurrentMusicTrack("");
    }

    SharedPtr<SoundResource> resource() { return SharedPtr<SoundResource>(new SoundResource(new char[4](), 4)); }

    MediaCallLog mMedia;
    TestSupport::LogCapture mLog;
    SoundManager* mManager = nullptr;
};

} // namespace

TEST_F(SoundManagerTest, FreshManager_HasTheDefaultsAndAFreeChannelTable)
{
    mManager->setSoundVolume(0.9f);
    mManager->mSoundGroups[1].available.push_back(SoundManager::SoundInfo());
    _setChannelStatus(5, CHANNEL_PAUSED);
    SoundManager::teardown();
    _setChannelStatus(6, CHANNEL_PLAYING);
    SoundManager* fresh = SoundManager::getInstancePtr();
    EXPECT_FLOAT_EQ(0.5f, fresh->mSoundVolume);
    EXPECT_FLOAT_EQ(1.0f, fresh->mVoiceVolume);
    EXPECT_FLOAT_EQ(0.25f, fresh->mMusicVolume);
    EXPECT_TRUE(fresh->mSoundGroups.empty());
    EXPECT_TRUE(fresh->mMusicGroups.empty());
    EXPECT_TRUE(fresh->mSubtitleCallback.isNull());
    EXPECT_EQ(-1, fresh->getCurrentMusicGroup());
    EXPECT_EQ(0u, fresh->getSampleRate());
    for (OVTV_CHANNEL channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel)
        EXPECT_EQ(CHANNEL_FREE, _getChannelStatus(channel)) << channel;
    EXPECT_EQ(fresh, SoundManager::getInstancePtr());
}

TEST_F(SoundManagerTest, Teardown_StopsTheSoundChannelsAndTheMusic)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    _setChannelStatus(2, CHANNEL_PLAYING);
    mMedia.mCalls.clear();
    SoundManager::teardown();
    EXPECT_EQ((std::vector<std::string>{"Stop 2", "Stop 0"}), mMedia.summary());
}

TEST_F(SoundManagerTest, Volumes_AreClampedIntoZeroToOne)
{
    struct Row {
        float given;
        float kept;
    };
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
    EXPECT_EQ(1, mManager->mMusicGroups[3].currentTrack);
    EXPECT_EQ(CHANNEL_PLAYING, _getChannelStatus(0));
    EXPECT_EQ("/Varno/Music/b.wav", _getCurrentMusicTrack());
    ASSERT_EQ(1u, mMedia.named("PlayFile").size());
    EXPECT_EQ("/Varno/Music/b.wav", mMedia.named("PlayFile")[0].path);

    // Another track stops the first.
    mMedia.mCalls.clear();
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
    mManager->mMusicGroups[9]; // a group without tracks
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
    mManager->mMusicGroups.clear();
    EXPECT_FALSE(mManager->playMusicFromGroup(3, true));
}

TEST_F(SoundManagerTest, PlayMusicFromTheCurrentGroup_GoesOnUnlessForced)
{
    ASSERT_TRUE(mManager->playMusicFromGroup(3, false));
    mMedia.mCalls.clear();
    EXPECT_TRUE(mManager->playMusicFromGroup(3, false));
    EXPECT_TRUE(mMedia.mCalls.empty());
    EXPECT_TRUE(mManager->playMusicFromGroup(3, true));
    EXPECT_EQ(1u, mMedia.named("PlayFile").size());
}

TEST_F(SoundManagerTest, NextTrack_WrapsAround)
{
    ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 1));
    ASSERT_TRUE(mManager->playNextTrackInGroup(3));
    EXPECT_EQ(0, mManager->mMusicGroups[3].currentTrack);
    EXPECT_EQ("/Varno/Music/a.wav", _getCurrentMusicTrack());
}

TEST_F(SoundManagerTest, FailedTrackStart_LeavesTheMusicStoppedAndIsLogged)
{
    ASSERT_TRUE(mManager->playSpecificMusicFromGroup(3, 0));
    mMedia.fail("PlayFile");
    EXPECT_FALSE(mManager->playSpecificMusicFromGroup(4, 0));
    EXPECT_FALSE(mManager->isMusicPlaying());
    EXPECT_EQ(3, mManager->getCurrentMusicGroup());
    EXPECT_EQ("/Varno/Music/a.wav", _getCurrentMusicTrack());
    EXPECT_TRUE(mLog.contains("music track /Varno/Music/c.wav did not start"));
}

TEST_F(SoundManagerTest, MusicStartedWhileMuted_IsHeldPausedUntilTheVolumeRises)
{
    mManager->mMusicVolume = 0.0f;
    ASSERT_TRUE(mManager->playMusicFromGroup(4, false));
    EXPECT_TRUE(mManager->isMusicPlaying());
    EXPECT_TRUE(mManager->isMusicPaused());
    EXPECT_EQ(CHANNEL_PAUSED, _getChannelStatus(0));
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
    _setChannelStatus(1, CHANNEL_PAUSED);
    EXPECT_FALSE(mManager->canPlayVoice());
    _setChannelStatus(1, CHANNEL_FREE);
    EXPECT_TRUE(mManager->canPlayVoice());
}

TEST_F(SoundManagerTest, FreeGroup_KeepsSoundsAnInstanceStillHoldsUnlessForced)
{
    SoundManager::SoundInfo sound;
    sound.resource = resource();
    mManager->mSoundGroups[2].available = {sound, sound};
    mManager->mSoundGroups[2].available[1].resource = resource();
    SharedPtr<SoundResource> held = mManager->mSoundGroups[2].available[0].resource;
    sound = SoundManager::SoundInfo();

    mManager->freeGroup(2, false);
    EXPECT_FALSE(mManager->mSoundGroups[2].available[1].resource.isNull());
    mManager->freeGroup(2, true);
    EXPECT_TRUE(mManager->mSoundGroups[2].available[0].resource.isNull());
    EXPECT_TRUE(mManager->mSoundGroups[2].available[1].resource.isNull());
    EXPECT_EQ(1, held.getCount());
    EXPECT_EQ(2, mManager->soundCountForGroup(2));
}

TEST_F(SoundManagerTest, Optimize_FreesWhatNobodyElseHoldsOutsideTheAlwaysInMemoryGroups)
{
    SoundManager::SoundInfo sound;
    sound.resource = resource();
    mManager->mSoundGroups[1].available = {sound};
    sound.resource = resource();
    mManager->mSoundGroups[2].available = {sound};
    mManager->mAlwaysInMemoryGroups.insert(2);
    sound.resource = resource();
    mManager->mSoundFiles = {sound};
    SharedPtr<SoundResource> held = resource();
    SoundManager::SoundInfo heldFile;
    heldFile.resource = held;
    mManager->mSoundFiles.push_back(heldFile);
    sound = SoundManager::SoundInfo();
    heldFile = SoundManager::SoundInfo();

    mManager->optimize(false);
    EXPECT_TRUE(mManager->mSoundGroups[1].available[0].resource.isNull());
    EXPECT_FALSE(mManager->mSoundGroups[2].available[0].resource.isNull());
    EXPECT_TRUE(mManager->mSoundFiles.front().resource.isNull());
    EXPECT_FALSE(mManager->mSoundFiles.back().resource.isNull());
    EXPECT_EQ(2u, mManager->mSoundFiles.size());
    mManager->optimize(true);
    EXPECT_TRUE(mManager->mSoundGroups[2].available[0].resource.isNull());
}

TEST_F(SoundManagerTest, SubtitlePlayed_ReachesTheHookOnlyWhenOneIsInstalled)
{
    static std::vector<std::string> seen;
    seen.clear();
    mManager->subtitlePlayed("NONE", 1.0f);
    mManager->mSubtitleCallback = SharedPtr<Callback>(new Callback([](void* parameters) {
        auto* record = static_cast<SoundManager::SubtitleCallbackParameters*>(parameters);
        seen.push_back(record->subtitleId + " " + std::to_string(record->duration));
    }));
    mManager->subtitlePlayed("VO_1", 2.5f);
    EXPECT_EQ((std::vector<std::string>{"VO_1 2.500000"}), seen);
}
