// The sound manager's life, volumes, pausing, music and memory.
#include "engine/sound/SoundManager.h"

#include "engine/core/Logger.h"
#include "engine/sound/ChannelTable.h"

#include <cstdlib>

namespace Tavrin {

SoundManager* SoundManager::mInstancePtr = nullptr;

namespace {

const OVTV_CHANNEL MUSIC_CHANNEL = 0;
const OVTV_CHANNEL VOICE_CHANNEL = 1;

float clampVolume(float volume)
{
    if (volume <= 0.0f)
        return 0.0f;
    if (volume >= 1.0f)
        return 1.0f;
    return volume;
}

} // namespace

SoundManager* SoundManager::getInstancePtr()
{
    if (mInstancePtr == nullptr)
        mInstancePtr = new SoundManager();
    return mInstancePtr;
}

void SoundManager::teardown()
{
    delete mInstancePtr;
    mInstancePtr = nullptr;
}

SoundManager::SoundManager()
    : mSoundVolume(0.0f), mVoiceVolume(0.0f), mMusicVolume(0.0f), mMusicPlaying(false), mMusicPaused(false),
      mCurrentMusicGroup(-1), mSampleRate(0), mVoicesBlocked(false)
{
    setSoundVolume(0.5f);
    setVoiceVolume(1.0f);
    setMusicVolume(0.25f);
    _resetChannelTable();
}

SoundManager::~SoundManager()
{
    stopAllSoundChannels();
    stopMusic();
    unloadAllSounds();
    mSubtitleCallback = SharedPtr<Callback>();
    mPendingSounds.clear();
    mPendingFiles.clear();
    mMusicGroups.clear();
    mFolderMappings.clear();
}

void SoundManager::setSoundVolume(float volume) { mSoundVolume = clampVolume(volume); }

void SoundManager::setVoiceVolume(float volume) { mVoiceVolume = clampVolume(volume); }

void SoundManager::setMusicVolume(float volume)
{
    mMusicVolume = clampVolume(volume);
    if (mMusicVolume == 0.0f && mMusicPlaying)
        stopMusic();
}

void SoundManager::pushVolumeSettings()
{
    setMusicVolume(mMusicVolume);
    setSoundVolume(mSoundVolume);
    setVoiceVolume(mVoiceVolume);
}

void SoundManager::setSoundsPaused(bool paused)
{
    // Muted sounds stay held, whatever the caller asks.
    if (paused || mSoundVolume == 0.0f)
        s3eSoundPauseAllChannels();
    else
        s3eSoundResumeAllChannels();
}

void SoundManager::setMusicPaused(bool paused)
{
    if (paused)
        pauseMusic();
    else
        resumeMusic();
}

void SoundManager::setAllPaused(bool paused)
{
    setSoundsPaused(paused);
    setVoicesPaused(paused);
    setMusicPaused(paused);
}

void SoundManager::stopAllSoundChannels() { s3eSoundStopAllChannels(); }

bool SoundManager::canPlayVoice() const { return _getChannelStatus(VOICE_CHANNEL) == CHANNEL_FREE; }

void SoundManager::stopMusic()
{
    if (!mMusicPlaying)
        return;
    if (OVTV_MEDIA_Stop(MUSIC_CHANNEL) == 0)
        _setChannelStatus(MUSIC_CHANNEL, CHANNEL_FREE);
    else
        Logger::printf("Tavrin", 3, "the music channel could not be stopped");
    mMusicPlaying = false;
}

void SoundManager::pauseMusic()
{
    if (!mMusicPlaying || mMusicPaused)
        return;
    if (OVTV_MEDIA_Pause(MUSIC_CHANNEL) != 0) {
        Logger::printf("Tavrin", 3, "the music channel could not be paused");
        return;
    }
    mMusicPaused = true;
    _setChannelStatus(MUSIC_CHANNEL, CHANNEL_PAUSED);
}

void SoundManager::resumeMusic()
{
    if (mMusicVolume == 0.0f || !mMusicPlaying || !mMusicPaused)
        return;
    if (OVTV_MEDIA_Resume(MUSIC_CHANNEL) != 0) {
        Logger::printf("Tavrin", 3, "the music channel could not be resumed");
        return;
    }
    mMusicPaused = false;
    _setChannelStatus(MUSIC_CHANNEL, CHANNEL_PLAYING);
}

SoundManager::MusicGroup* SoundManager::_musicGroupWithTracks(int group)
{
    if (group < 0)
        return nullptr;
    auto found = mMusicGroups.find(static_cast<unsigned>(group));
    if (found == mMusicGroups.end() || found->second.tracks.empty())
        return nullptr;
    return &found->second;
}

bool SoundManager::_startTrack(int group, int trackIndex)
{
    MusicGroup& music = mMusicGroups[static_cast<unsigned>(group)];
    // A copy: the path must outlive nothing the table or platform keeps of it.
    std::string const path = music.tracks[static_cast<size_t>(trackIndex)];
    if (mMusicPlaying)
        stopMusic();
    if (_getChannelStatus(MUSIC_CHANNEL) != CHANNEL_FREE) {
        if (OVTV_MEDIA_Stop(MUSIC_CHANNEL) == 0)
            _setChannelStatus(MUSIC_CHANNEL, CHANNEL_FREE);
        else
            Logger::printf("Tavrin", 3, "the music channel could not be stopped");
    }
    if (OVTV_MEDIA_PlayFile(MUSIC_CHANNEL, path.c_str(), 0) != 0) {
        Logger::printf("Tavrin", 3, "music track %s did not start", path.c_str());
        return false;
    }
    mMusicPlaying = true;
    mMusicPaused = false;
    mCurrentMusicGroup = group;
    music.currentTrack = trackIndex;
    _setChannelStatus(MUSIC_CHANNEL, CHANNEL_PLAYING);
    _setCurrentMusicTrack(path);
    if (mMusicVolume == 0.0f)
        pauseMusic();
    return true;
}

bool SoundManager::playMusicFromGroup(int group, bool force)
{
    if (systemMusicIsPlaying() || mMusicGroups.empty())
        return false;
    if (mMusicPlaying && group == mCurrentMusicGroup && !force)
        return true;
    MusicGroup* music = _musicGroupWithTracks(group);
    if (music == nullptr)
        return false;
    return _startTrack(group, rand() % static_cast<int>(music->tracks.size()));
}

bool SoundManager::playCurrentTrackInGroup(int group)
{
    if (systemMusicIsPlaying() || mMusicGroups.empty())
        return false;
    MusicGroup* music = _musicGroupWithTracks(group);
    // The index of a group whose tracks were refreshed may point past its end.
    if (music == nullptr || music->currentTrack < 0 ||
        static_cast<size_t>(music->currentTrack) >= music->tracks.size())
        return false;
    return _startTrack(group, music->currentTrack);
}

bool SoundManager::playCurrentTrack() { return playCurrentTrackInGroup(mCurrentMusicGroup); }

bool SoundManager::playNextTrackInGroup(int group)
{
    if (systemMusicIsPlaying() || mMusicGroups.empty())
        return false;
    MusicGroup* music = _musicGroupWithTracks(group);
    if (music == nullptr)
        return false;
    int const count = static_cast<int>(music->tracks.size());
    return _startTrack(group, ((music->currentTrack + 1) % count + count) % count);
}

bool SoundManager::playSpecificMusicFromGroup(int group, int trackIndex)
{
    if (systemMusicIsPlaying() || mMusicGroups.empty() || group < 0)
        return false;
    auto found = mMusicGroups.find(static_cast<unsigned>(group));
    if (found == mMusicGroups.end() || trackIndex < 0 ||
        static_cast<size_t>(trackIndex) >= found->second.tracks.size())
        return false;
    return _startTrack(group, trackIndex);
}

void SoundManager::freeGroup(int group, bool force)
{
    if (group < 0)
        return;
    auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (found == mSoundGroups.end())
        return;
    if (!force) {
        if (mAlwaysInMemoryGroups.count(static_cast<unsigned>(group)) != 0)
            return;
        for (SoundInfo const& sound : found->second.available)
            if (sound.resource.getCount() > 1)
                return;
    }
    for (SoundInfo& sound : found->second.available)
        sound.resource = SharedPtr<SoundResource>();
}

void SoundManager::optimize(bool force)
{
    for (auto& entry : mSoundGroups)
        freeGroup(static_cast<int>(entry.first), force);
    for (SoundInfo& sound : mSoundFiles)
        if (sound.resource.getCount() == 1)
            sound.resource = SharedPtr<SoundResource>();
}

void SoundManager::removeGroup(int group)
{
    if (group < 0)
        return;
    mSoundGroups.erase(static_cast<unsigned>(group));
    mAlwaysInMemoryGroups.erase(static_cast<unsigned>(group));
}

int SoundManager::soundCountForGroup(int group) const
{
    if (group < 0)
        return 0;
    auto found = mSoundGroups.find(static_cast<unsigned>(group));
    return found == mSoundGroups.end() ? 0 : static_cast<int>(found->second.available.size());
}

void SoundManager::unloadAllSounds()
{
    mSoundGroups.clear();
    mAlwaysInMemoryGroups.clear();
    mSoundFiles.clear();
}

void SoundManager::subtitlePlayed(std::string const& subtitleId, float duration)
{
    if (mSubtitleCallback.isNull())
        return;
    SubtitleCallbackParameters parameters{subtitleId, duration};
    mSubtitleCallback->invoke(&parameters);
}

} // namespace Tavrin
