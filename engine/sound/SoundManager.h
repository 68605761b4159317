// The single owner of the game's sounds: the groups the sound list declares,
// the three volumes, the music on channel 0, the subtitle hook, and the
// requests waiting for sounds still being read.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundResource.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {

class SoundManager {
public:
    struct SoundInfo {
        std::string filename;
        // Empty while not loaded.
        SharedPtr<SoundResource> resource;
        float baseVolume = 1.0f;
        bool loop = false;
        bool isMusic = false;
        bool isVoice = false;
        std::string subtitleId;
    };
    struct SoundGroup {
        // A sound's index is its position here.
        std::vector<SoundInfo> available;
        // Declared, but the file was missing.
        std::vector<SoundInfo> waiting;
    };
    struct MusicGroup {
        std::vector<std::string> tracks;
        std::vector<std::string> waitingTracks;
        int32_t currentTrack = 0;
    };
    struct GotSoundCallbackData {
        PropertyList userData;
        SharedPtr<Callback> callback;
    };
    struct SoundEffectInstanceLoadedParameters {
        int group;
        int index;
        SharedPtr<SoundEffectInstance> instance;
        PropertyList userData;
    };
    struct SoundFileInstanceLoadedParameters {
        std::string filename;
        SharedPtr<SoundEffectInstance> instance;
        PropertyList userData;
    };
    struct SubtitleCallbackParameters {
        std::string subtitleId;
        float duration;
    };

    // Never null; builds a fresh manager after a teardown.
    static SoundManager* getInstancePtr();
    // Stops every sound and the music and destroys the manager.
    static void teardown();

    void update(float) {}
    void debugLogMemory() {}

    // Each clamps into 0..1.
    void setSoundVolume(float volume);
    void setVoiceVolume(float volume);
    // 0 stops the music that plays.
    void setMusicVolume(float volume);
    void pushVolumeSettings();

    void setSoundsPaused(bool paused);
    void setVoicesPaused(bool) {}
    void setMusicPaused(bool paused);
    void setAllPaused(bool paused);
    void stopAllSoundChannels();
    // True exactly when the voice channel is free.
    bool canPlayVoice() const;

    bool playMusicFromGroup(int group, bool force);
    bool playCurrentTrackInGroup(int group);
    bool playCurrentTrack();
    bool playNextTrackInGroup(int group);
    bool playSpecificMusicFromGroup(int group, int trackIndex);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying() const { return mMusicPlaying; }
    bool isMusicPaused() const { return mMusicPlaying && mMusicPaused; }
    // Another application's music; there is none on this platform.
    bool systemMusicIsPlaying() const { return false; }
    void updateMusicMuteStatus() {}
    void modifyMusicFilePath(std::string const&, std::string&) {}

    // Requests by group answer with a SoundEffectInstanceLoadedParameters: at
    // once when the sound is loaded, else once its file has been read. A group
    // or index that does not exist answers nothing.
    void newSoundSpecific(int group, int index, SharedPtr<Callback> callback, PropertyList const& userData);
    void newSoundFromGroup(int group, SharedPtr<Callback> callback, PropertyList const& userData);
    // Play once: the instance goes as soon as it has started, so a looping
    // sound stops again at once.
    void playSoundSpecific(int group, int index, float volume, float pitch);
    void playSoundSpecific(int group, int index, float volume);
    void playSoundFromGroup(int group, float volume, float pitch);
    // Answers with a SoundFileInstanceLoadedParameters once the file has been
    // read; files read by name are never cached.
    void getSoundFile(std::string const& filename, SharedPtr<Callback> callback, PropertyList const& userData,
                      bool isVoice);
    void playSoundFile(std::string const& filename, float volume, float pitch, bool isVoice);
    void preloadSoundGroup(int group);

    void freeGroup(int group, bool force);
    void optimize(bool force);
    void removeGroup(int group);
    int soundCountForGroup(int group) const;
    void unloadAllSounds();

    // Reads the sound list at path; the files it names are raw PCM at sampleRate.
    void init(std::string const& path, uint32_t sampleRate);
    void addSound(unsigned group, std::string const& filename, bool loop, float baseVolume, bool loadNow,
                  bool isMusic, bool isVO);
    // group -1 searches every group in ascending id; the first match ends the search.
    void refreshSound(std::string const& path, bool reload, int group);
    void refreshStreamedTrack(std::string const& path, int group);

    void _initConfigFileRead(void* parameters);
    void _loadSoundFileExists(void* parameters);
    void _loadSound(unsigned group, unsigned index, SharedPtr<Callback> callback, PropertyList const& userData);
    void _loadSoundFileRead(void* parameters);
    void _loadSoundFileDirectRead(void* parameters);
    SharedPtr<SoundResource> _loadSoundResource(FileManager::ReadFileCallbackParameters* parameters, bool loop);

    // Hands the id and duration to the subtitle hook, when one is installed.
    void subtitlePlayed(std::string const& subtitleId, float duration);
    // Gives every available voice sound whose name has a subtitle in the
    // current language that name as its subtitle id.
    void initDefaultSubtitleText();

    // The play-once callbacks: play with the request's "vol" and "pitch".
    static void _oneShotCallback(void* parameters);
    static void _oneShotCallbackDirectFile(void* parameters);

    // Game code sets these directly.
    float mSoundVolume;
    float mVoiceVolume;
    float mMusicVolume;
    std::string mBasePath;
    bool mVoicesBlocked;
    SharedPtr<Callback> mSubtitleCallback;

    // The music group last started; -1 before any.
    int32_t getCurrentMusicGroup() const { return mCurrentMusicGroup; }
    // Tracks listed for a music group; 0 for an unknown group.
    int getMusicTrackCount(int group) const;
    // The group's track last started or chosen; -1 for an unknown group.
    int getCurrentMusicTrack(int group) const;
    // While set, no new voice line starts.
    void setVoicesBlocked(bool blocked) { mVoicesBlocked = blocked; }
    // Hz of the PCM data, as given to init; 0 until then.
    uint32_t getSampleRate() const { return mSampleRate; }

    // What the sound list and the reads declared, to look at; only the
    // operations above change it.
    std::map<unsigned, SoundGroup> const& getSoundGroups() const { return mSoundGroups; }
    std::map<unsigned, MusicGroup> const& getMusicGroups() const { return mMusicGroups; }
    std::set<unsigned> const& getAlwaysInMemoryGroups() const { return mAlwaysInMemoryGroups; }
    std::map<Language, std::string> const& getFolderMappings() const { return mFolderMappings; }
    std::list<SoundInfo> const& getSoundFiles() const { return mSoundFiles; }
    // Requests waiting for a read under way.
    size_t getPendingSoundCount() const { return mPendingSounds.size(); }
    size_t getPendingFileCount() const { return mPendingFiles.size(); }

private:
    static SoundManager* mInstancePtr;

    std::map<Language, std::string> mFolderMappings;
    std::map<unsigned, SoundGroup> mSoundGroups;
    std::set<unsigned> mAlwaysInMemoryGroups;
    std::list<SoundInfo> mSoundFiles;
    std::map<unsigned, MusicGroup> mMusicGroups;
    uint32_t mSampleRate;
    std::multimap<std::pair<unsigned, unsigned>, GotSoundCallbackData> mPendingSounds;
    std::multimap<std::string, GotSoundCallbackData> mPendingFiles;
    bool mMusicPlaying;
    bool mMusicPaused;
    int32_t mCurrentMusicGroup;

    SoundManager();
    ~SoundManager();

    // The shared steps of the four music starts.
    bool _startTrack(int group, int trackIndex);
    MusicGroup* _musicGroupWithTracks(int group);
    // The path to read for filename: its folder version for the current
    // language when one is mapped (and userData is marked as such), else itself.
    std::string _languagePath(std::string const& filename, PropertyList& userData) const;
    // True when a folder-version read found nothing and the plain file was asked for instead.
    bool _fellBackToPlainFile(FileManager::ReadFileCallbackParameters* parameters, void (SoundManager::*step)(void*));
    SharedPtr<Callback> _callback(void (SoundManager::*step)(void*));
};

} // namespace Tavrin
