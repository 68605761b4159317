// The sound manager's life, volumes, pausing, music, memory, the sound list
// and the requests that hand out instances of its sounds.
#include "engine/sound/SoundManager.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/sound/ChannelTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <libxml/tree.h>

namespace Tavrin {

// Loads and hands out sounds by group, index or file name and runs the streamed music. init reads
// an XML list; each entry goes through a file-exists check, whose answer files it as available or
// waiting. A request for a sound not yet in memory is queued in mPendingSounds or mPendingFiles,
// and the finished read gives each queued callback its own instance. Groups can change between a
// request and its answer, so the callbacks look them up again by id. Streamed music stays on one
// channel, tracked by mMusicPlaying, mMusicPaused and mCurrentMusicGroup.
SoundManager* SoundManager::mInstancePtr = nullptr;

namespace {

// Streamed tracks use this channel; sounds from groups flagged isMusic do not, since their
// instances take a free one.
const OVTV_CHANNEL MUSIC_CHANNEL = 0;
// The same number as in SoundEffectInstance.cpp, and the two must stay equal: canPlayVoice asks
// about the channel that voice instances start on.
const OVTV_CHANNEL VOICE_CHANNEL = 1;

float clampVolume(float volume)
{
    if (volume <= 0.0f)
        return 0.0f;
    if (volume >= 1.0f)
        return 1.0f;
    return volume;
}

char const* const LOC_TEST_KEY = "is_loc_test";

// A group's id: a whole decimal number an int holds. atoi would give an id
// beyond that a different group on a 64-bit and on a 32-bit processor.
bool readGroupId(std::string const& text, int& id)
{
    char const* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    long long const value = std::strtoll(start, &end, 10);
    // Rejects empty text, trailing characters and anything an int can't hold: "12" passes, while
    // "12a", "" and "3000000000" do not. A minus sign passes.
    if (end == start || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    return true;
}

// One slash between the parts, whatever either side brings.
std::string joinPath(std::string left, std::string right)
{
    // "vo/" and "/a.wav" give "vo/a.wav". At most one slash is taken from each side, and an empty
    // left part still leaves a leading slash.
    if (!left.empty() && left.back() == '/')
        left.pop_back();
    if (!right.empty() && right.front() == '/')
        right.erase(0, 1);
    return left + "/" + right;
}

// Up to and including the last slash; empty without one.
std::string folderPart(std::string const& path)
{
    size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string lastComponent(std::string const& path)
{
    size_t const slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int intValue(PropertyList const* list, char const* key, int fallback)
{
    if (list == nullptr)
        return fallback;
    Property const* value = const_cast<PropertyList*>(list)->getValueForKey(key);
    return value == nullptr ? fallback : value->asInt();
}

std::string textValue(PropertyList const* list, char const* key, std::string const& fallback)
{
    Property const* value = list == nullptr ? nullptr : list->getValueForKey(key);
    return value == nullptr ? fallback : value->asString();
}

float floatValue(PropertyList const& list, char const* key, float fallback)
{
    Property const* value = list.getValueForKey(key);
    return value == nullptr ? fallback : value->asFloat();
}

// A voice sound's subtitle is keyed by its bare name: no folders, no extension.
std::string subtitleKey(std::string const& filename)
{
    return StringHelper::removeExtension(lastComponent(filename));
}

// Music is tested first, so a group flagged both isMusic and isVO is gated by the music volume and
// does not use the voice channel.
SoundEffectInstance::ChannelGroupType instanceKind(SoundManager::SoundInfo const& sound)
{
    if (sound.isMusic)
        return SoundEffectInstance::CGT_MUSIC;
    return sound.isVoice ? SoundEffectInstance::CGT_VOICE : SoundEffectInstance::CGT_EFFECTS;
}

// Each call makes a new instance, but they share the resource through the SharedPtr; it stays
// alive as long as some instance holds it, even after the manager drops its own reference.
SharedPtr<SoundEffectInstance> newInstance(SoundManager::SoundInfo const& sound)
{
    return SharedPtr<SoundEffectInstance>(
        new SoundEffectInstance(sound.resource, instanceKind(sound), sound.baseVolume, sound.subtitleId, sound.loop));
}

// Out of the map before any is answered: an answer may ask for the same key
// again, which must find no request of this round still waiting.
template <class Map>
std::vector<SoundManager::GotSoundCallbackData> takeRequests(Map& pending, typename Map::key_type const& key)
{
    // Copied before the erase, which destroys the map's own callbacks and user data; the returned
    // list then keeps them alive while they are answered.
    std::vector<SoundManager::GotSoundCallbackData> taken;
    auto range = pending.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        taken.push_back(it->second);
    pending.erase(key);
    return taken;
}

SharedPtr<Callback> plainCallback(Callback::Function function)
{
    return SharedPtr<Callback>(new Callback(function));
}

PropertyList playData(float volume)
{
    PropertyList userData;
    userData.setValueForKey("vol", Property(volume));
    return userData;
}

PropertyList playData(float volume, float pitch)
{
    PropertyList userData = playData(volume);
    userData.setValueForKey("pitch", Property(pitch));
    return userData;
}

void playOnce(SoundEffectInstance* instance, PropertyList const& userData)
{
    if (instance == nullptr)
        return;
    // A volume or pitch that was not put into the user data counts as 1.0, which is how
    // playSoundSpecific without a pitch works.
    instance->play(floatValue(userData, "vol", 1.0f));
    instance->setPitch(floatValue(userData, "pitch", 1.0f));
}

bool isElement(_xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

// Attribute presence, whatever its text.
bool hasAttribute(_xmlNode* node, char const* name)
{
    std::string ignored;
    return XML::readAttribute(node, name, ignored);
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
    // Deleted before the pointer is cleared: code that calls getInstancePtr while the destructor
    // runs gets this manager, not a newly built one.
    delete mInstancePtr;
    mInstancePtr = nullptr;
}

SoundManager::SoundManager()
    : mSoundVolume(0.0f), mVoiceVolume(0.0f), mMusicVolume(0.0f), mVoicesBlocked(false), mSampleRate(0),
      mMusicPlaying(false), mMusicPaused(false), mCurrentMusicGroup(-1)
{
    setSoundVolume(0.5f);
    setVoiceVolume(1.0f);
    setMusicVolume(0.25f);
    _resetChannelTable();
}

SoundManager::~SoundManager()
{
    // Playback ends before the data goes: channels are stopped while the manager still holds its
    // resources, and only then are the lists and queued requests emptied.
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
    // Muting ends the music: raising the volume again does not restart it, a play call must. A
    // track started while muted is treated otherwise: _startTrack holds it paused, and resumeMusic
    // can bring it in.
    if (mMusicVolume == 0.0f && mMusicPlaying)
        stopMusic();
}

void SoundManager::pushVolumeSettings()
{
    // Applies the stored values again. For music that can have an effect: a track held paused at
    // volume 0 is stopped here, since setMusicVolume stops whatever mMusicPlaying marks.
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

// A paused voice line counts as busy. The answer is advice for callers: SoundEffectInstance does
// not ask for it and takes the channel either way.
bool SoundManager::canPlayVoice() const { return _getChannelStatus(VOICE_CHANNEL) == CHANNEL_FREE; }

void SoundManager::stopMusic()
{
    if (!mMusicPlaying)
        return;
    if (OVTV_MEDIA_Stop(MUSIC_CHANNEL) == 0)
        _setChannelStatus(MUSIC_CHANNEL, CHANNEL_FREE);
    else
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "the music channel could not be stopped");
    // Cleared even if the platform refused. The table then still shows the channel in use, which
    // makes _startTrack try the stop again before it plays.
    mMusicPlaying = false;
}

void SoundManager::pauseMusic()
{
    if (!mMusicPlaying || mMusicPaused)
        return;
    if (OVTV_MEDIA_Pause(MUSIC_CHANNEL) != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "the music channel could not be paused");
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
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "the music channel could not be resumed");
        return;
    }
    mMusicPaused = false;
    _setChannelStatus(MUSIC_CHANNEL, CHANNEL_PLAYING);
}

SoundManager::MusicGroup* SoundManager::_musicGroupWithTracks(int group)
{
    // The map is keyed by unsigned, so a negative id has to be turned away before the cast: -1
    // would become 4294967295. mCurrentMusicGroup is -1 until a track has started.
    if (group < 0)
        return nullptr;
    auto found = mMusicGroups.find(static_cast<unsigned>(group));
    if (found == mMusicGroups.end() || found->second.tracks.empty())
        return nullptr;
    return &found->second;
}

bool SoundManager::_startTrack(int group, int trackIndex)
{
    // Callers have checked that the group exists and that trackIndex is within its tracks; neither
    // is checked again here, and operator[] would add a missing group.
    MusicGroup& music = mMusicGroups[static_cast<unsigned>(group)];
    // A copy: the path must outlive nothing the table or platform keeps of it.
    std::string const path = music.tracks[static_cast<size_t>(trackIndex)];
    if (mMusicPlaying)
        stopMusic();
    if (_getChannelStatus(MUSIC_CHANNEL) != CHANNEL_FREE) {
        if (OVTV_MEDIA_Stop(MUSIC_CHANNEL) == 0)
            _setChannelStatus(MUSIC_CHANNEL, CHANNEL_FREE);
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "the music channel could not be stopped");
    }
    if (OVTV_MEDIA_PlayFile(MUSIC_CHANNEL, path.c_str(), 0) != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "music track %s did not start", path.c_str());
        return false;
    }
    // Flags and status are set before the mute check, because pauseMusic does nothing unless
    // mMusicPlaying is true and mMusicPaused false, and its PAUSED status has to come after
    // PLAYING.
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
    // Asking again for the group already on air keeps its track and answers true, even when that
    // track is paused; force picks one at random, possibly the same.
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
    // Wraps at both ends: with 3 tracks, 2 goes to (3 % 3 + 3) % 3 = 0, and -1 goes to 0 as well.
    // The added count keeps the result from being negative when currentTrack is below -1, since %
    // keeps the sign of its left side.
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
        // One sound in use keeps the whole group: a count above 1 means that somebody besides this
        // list, such as an instance, holds the resource.
        for (SoundInfo const& sound : found->second.available)
            if (sound.resource.getCount() > 1)
                return;
    }
    // Only the list's reference goes; the entries stay, so indexes remain valid and the next
    // request finds a null resource and reads the file again. Even with force, existing instances
    // keep their own reference.
    for (SoundInfo& sound : found->second.available)
        sound.resource = SharedPtr<SoundResource>();
}

void SoundManager::optimize(bool force)
{
    for (auto& entry : mSoundGroups)
        freeGroup(static_cast<int>(entry.first), force);
    // force reaches only the groups. A sound read by file name is let go only when this list is
    // its last holder.
    for (SoundInfo& sound : mSoundFiles)
        if (sound.resource.getCount() == 1)
            sound.resource = SharedPtr<SoundResource>();
}

void SoundManager::removeGroup(int group)
{
    if (group < 0)
        return;
    // A read still under way for this group is not cancelled; if the group is still gone when it
    // ends, _loadSoundFileRead frees the bytes and drops the queued requests.
    mSoundGroups.erase(static_cast<unsigned>(group));
    mAlwaysInMemoryGroups.erase(static_cast<unsigned>(group));
}

int SoundManager::soundCountForGroup(int group) const
{
    if (group < 0)
        return 0;
    auto found = mSoundGroups.find(static_cast<unsigned>(group));
    // Sounds still waiting for their file are left out, so every index from 0 up to this count,
    // itself excluded, can be requested.
    return found == mSoundGroups.end() ? 0 : static_cast<int>(found->second.available.size());
}

void SoundManager::unloadAllSounds()
{
    mSoundGroups.clear();
    mAlwaysInMemoryGroups.clear();
    mSoundFiles.clear();
}

SharedPtr<Callback> SoundManager::_callback(void (SoundManager::*step)(void*))
{
    // The callback is bound to this manager, so it must not be invoked after teardown.
    return static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<SoundManager>>(new MemberCallback<SoundManager>(this, step)));
}

void SoundManager::init(std::string const& path, uint32_t sampleRate)
{
    mSampleRate = sampleRate;
    FileManager::getInstancePtr()->readFile(path, _callback(&SoundManager::_initConfigFileRead), PropertyList(),
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void SoundManager::_initConfigFileRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (read->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound list %s not found; no sounds declared", read->path.c_str());
        return;
    }
    XMLDocument::_routeParserErrors();
    XMLDocument document(read->buffer, read->length, "SoundList");
    // The buffer handed to this callback is freed here once parsed, and the pointer is cleared to
    // show that it has been taken.
    delete[] read->buffer;
    read->buffer = nullptr;
    if (document.mRootNode == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound list %s has no SoundList root; no sounds declared", read->path.c_str());
        return;
    }
    std::string text;
    for (_xmlNode* child = document.mRootNode->children; child != nullptr; child = child->next) {
        if (isElement(child, "Group")) {
            if (!XML::readAttribute(child, "id", text)) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a Group without id is skipped");
                continue;
            }
            int read = 0;
            if (!readGroupId(text, read)) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a Group with id \"%s\" is skipped",
                               text.c_str());
                continue;
            }
            unsigned const id = static_cast<unsigned>(read);
            // loop is read as a value, but the three flags below count by presence alone:
            // isVO="false" still makes the group a voice group.
            bool const loop = XML::parseBool(child, "loop", false);
            bool const inMemory = hasAttribute(child, "alwaysInMemory");
            bool const isMusic = hasAttribute(child, "isMusic");
            bool const isVO = hasAttribute(child, "isVO");
            if (inMemory)
                mAlwaysInMemoryGroups.insert(id);
            for (_xmlNode* sound = child->children; sound != nullptr; sound = sound->next) {
                if (!isElement(sound, "Sound"))
                    continue;
                if (!XML::readAttribute(sound, "filename", text)) {
                    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a Sound without filename in group %u is skipped", id);
                    continue;
                }
                addSound(id, text, loop, XML::parseFloat(sound, "volume", 1.0f), inMemory, isMusic, isVO);
            }
        } else if (isElement(child, "Music")) {
            for (_xmlNode* group = child->children; group != nullptr; group = group->next) {
                if (!isElement(group, "Group"))
                    continue;
                if (!XML::readAttribute(group, "id", text)) {
                    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a music Group without id is skipped");
                    continue;
                }
                int id = 0;
                if (!readGroupId(text, id)) {
                    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE,
                                   "sound list: a music Group with id \"%s\" is skipped", text.c_str());
                    continue;
                }
                for (_xmlNode* track = group->children; track != nullptr; track = track->next) {
                    if (!isElement(track, "Track"))
                        continue;
                    if (!XML::readAttribute(track, "filename", text)) {
                        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a Track without filename in group %d is skipped", id);
                        continue;
                    }
                    PropertyList userData;
                    userData.setValueForKey("group", Property(id));
                    userData.setValueForKey("is_stream", Property(1));
                    FileManager::getInstancePtr()->fileExists(text, _callback(&SoundManager::_loadSoundFileExists),
                                                              userData, FileManager::PLATFORM_TAGGED_FIRST);
                }
            }
        } else if (isElement(child, "FolderMappings")) {
            for (_xmlNode* mapping = child->children; mapping != nullptr; mapping = mapping->next) {
                if (!isElement(mapping, "Mapping"))
                    continue;
                std::string folder;
                Language language;
                if (!XML::readAttribute(mapping, "language", text) || !XML::readAttribute(mapping, "folder", folder)) {
                    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: a Mapping without language or folder is skipped");
                    continue;
                }
                if (!TextManager::stringToLanguage(text, language)) {
                    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "sound list: unknown language %s in a Mapping is skipped", text.c_str());
                    continue;
                }
                // A language mapped twice takes the later folder. _fellBackToPlainFile strips just
                // one path component, so the folder has to be a single name, not a nested path.
                mFolderMappings[language] = folder;
            }
        }
    }
}

void SoundManager::addSound(unsigned group, std::string const& filename, bool loop, float baseVolume, bool loadNow,
                            bool isMusic, bool isVO)
{
    // Creates the group at once, so that it exists, if empty, before the file check answers and
    // even when no file is found.
    mSoundGroups[group];
    PropertyList userData;
    userData.setValueForKey("group", Property(static_cast<int>(group)));
    userData.setValueForKey("loop", Property(loop ? 1 : 0));
    userData.setValueForKey("base_vol", Property(baseVolume));
    userData.setValueForKey("load_now", Property(loadNow ? 1 : 0));
    userData.setValueForKey("is_music", Property(isMusic ? 1 : 0));
    userData.setValueForKey("is_vo", Property(isVO ? 1 : 0));
    FileManager::getInstancePtr()->fileExists(filename, _callback(&SoundManager::_loadSoundFileExists), userData,
                                              FileManager::PLATFORM_TAGGED_FIRST);
}

void SoundManager::_loadSoundFileExists(void* parameters)
{
    auto* record = static_cast<FileManager::FileExistsCallbackParameters*>(parameters);
    PropertyList* userData = const_cast<PropertyList*>(record->userData);
    unsigned const group = static_cast<unsigned>(intValue(userData, "group", 0));
    if (userData != nullptr && userData->keyExists("is_stream")) {
        MusicGroup& music = mMusicGroups[group];
        // This path goes to OVTV_MEDIA_PlayFile unchanged, so the full one is preferred; the
        // requested one is used when no full path was given.
        std::string const& path = record->fullPath.empty() ? record->path : record->fullPath;
        if (record->exists) {
            music.tracks.push_back(path);
        } else {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "music track %s not found; it waits", record->path.c_str());
            music.waitingTracks.push_back(path);
        }
        return;
    }
    SoundInfo info;
    info.filename = record->path;
    Property const* volume = userData == nullptr ? nullptr : userData->getValueForKey("base_vol");
    info.baseVolume = volume == nullptr ? 1.0f : volume->asFloat();
    info.loop = intValue(userData, "loop", 0) == 1;
    info.isMusic = intValue(userData, "is_music", 0) == 1;
    info.isVoice = intValue(userData, "is_vo", 0) == 1;
    SoundGroup& entry = mSoundGroups[group];
    if (!record->exists) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound %s not found; it waits", record->path.c_str());
        entry.waiting.push_back(info);
        return;
    }
    // A sound's index is its place among those found, in the order the answers arrive: if a, b and
    // c are answered in turn and b is missing, c gets index 1.
    entry.available.push_back(info);
    if (intValue(userData, "load_now", 0) == 1)
        _loadSound(group, static_cast<unsigned>(entry.available.size() - 1), SharedPtr<Callback>(), PropertyList());
}

std::string SoundManager::_languagePath(std::string const& filename, PropertyList& userData) const
{
    auto mapped = mFolderMappings.find(TextManager::getCurrentLanguage());
    if (mapped == mFolderMappings.end())
        return filename;
    // Marks the read as a try for the language's own file. _fellBackToPlainFile depends on this
    // mark, so userData must go into the same read as the returned path. With the folder "de",
    // "vo/a.wav" becomes "vo/de/a.wav".
    userData.setValueForKey(LOC_TEST_KEY, Property(1));
    return joinPath(joinPath(folderPart(filename), mapped->second), lastComponent(filename));
}

bool SoundManager::_fellBackToPlainFile(FileManager::ReadFileCallbackParameters* parameters,
                                        void (SoundManager::*step)(void*))
{
    // Only a failed read of a language path goes on; the mark also proves that userData is not
    // null, as a null list would give 0.
    if (parameters->buffer != nullptr || intValue(parameters->userData, LOC_TEST_KEY, 0) != 1)
        return false;
    std::string folder = folderPart(parameters->path);
    if (!folder.empty())
        folder.pop_back();
    // Takes the language folder out again: "vo/de/a.wav" has the folder "vo/de", whose own folder
    // part "vo/" joins with "a.wav" to "vo/a.wav".
    std::string const plain = joinPath(folderPart(folder), lastComponent(parameters->path));
    PropertyList userData = *parameters->userData;
    // Without the mark a second failure returns false, so the plain file is tried once and the
    // step then handles the missing sound itself.
    userData.removeValueForKey(LOC_TEST_KEY);
    FileManager::getInstancePtr()->readFile(plain, _callback(step), userData, FileManager::PLATFORM_TAGGED_FIRST);
    // Tells the calling step to return at once and leave its requests queued; it runs again when
    // the plain file has been read.
    return true;
}

void SoundManager::_loadSound(unsigned group, unsigned index, SharedPtr<Callback> callback,
                              PropertyList const& userData)
{
    // A request for an unknown sound is dropped in silence: its callback is not invoked.
    auto found = mSoundGroups.find(group);
    if (found == mSoundGroups.end() || index >= found->second.available.size())
        return;
    std::pair<unsigned, unsigned> const key(group, index);
    // Checked before the insert, which would make the count nonzero. One read serves all requests
    // for a key: the first starts it, later ones only join the queue. The request is queued before
    // readFile, so an answer that comes at once finds it.
    bool const underWay = mPendingSounds.count(key) != 0;
    mPendingSounds.insert(std::make_pair(key, GotSoundCallbackData{userData, callback}));
    if (underWay)
        return;
    SoundInfo const& sound = found->second.available[index];
    PropertyList readData;
    readData.setValueForKey("group", Property(static_cast<int>(group)));
    readData.setValueForKey("id", Property(static_cast<int>(index)));
    readData.setValueForKey("loop", Property(sound.loop ? 1 : 0));
    // Carried along so that the answer can tell whether the index still holds the same sound.
    readData.setValueForKey("filename", Property(sound.filename));
    std::string const path = _languagePath(sound.filename, readData);
    FileManager::getInstancePtr()->readFile(path, _callback(&SoundManager::_loadSoundFileRead), readData,
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

SharedPtr<SoundResource> SoundManager::_loadSoundResource(FileManager::ReadFileCallbackParameters* parameters,
                                                          bool loop)
{
    char* data = parameters->buffer;
    uint32_t const size = data == nullptr ? 0 : parameters->length;
    parameters->buffer = nullptr;
    // A sound is whole 16-bit samples; the channel refuses less than one.
    if (data != nullptr && size < 2)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound %s is empty (%u bytes); it plays nothing", parameters->path.c_str(),
                       size);
    else if (data != nullptr && size % 2 != 0)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING,
                       "sound %s is cut short (%u bytes, not whole 16-bit samples); its last byte is not played", parameters->path.c_str(),
                       size);
    // Not null even for a missing file: the empty resource marks the sound as read, so later
    // requests get an instance at once rather than another read. An odd size is passed on as it
    // is.
    return SharedPtr<SoundResource>(new SoundResource(data, size, loop));
}

void SoundManager::_loadSoundFileRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (_fellBackToPlainFile(read, &SoundManager::_loadSoundFileRead))
        return;
    unsigned const group = static_cast<unsigned>(intValue(read->userData, "group", 0));
    unsigned const index = static_cast<unsigned>(intValue(read->userData, "id", 0));
    bool const loop = intValue(read->userData, "loop", 0) == 1;
    std::pair<unsigned, unsigned> const key(group, index);
    auto found = mSoundGroups.find(group);
    if (found == mSoundGroups.end() || index >= found->second.available.size()) {
        // Dropping the requests too: left queued, they would stop every later read of this key.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound %s read for group %u index %u, which no longer exists",
                       read->path.c_str(), group, index);
        delete[] read->buffer;
        read->buffer = nullptr;
        mPendingSounds.erase(key);
        return;
    }
    SoundInfo& sound = found->second.available[index];
    std::string const requested = textValue(read->userData, "filename", sound.filename);
    if (requested != sound.filename) {
        // The group was declared anew while the read was under way: these bytes
        // belong to another sound, so the one there now is read for the requests.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound %s read for group %u index %u, which now holds %s", requested.c_str(),
                       group, index, sound.filename.c_str());
        delete[] read->buffer;
        read->buffer = nullptr;
        // takeRequests empties the queue first, so the first _loadSound sees no read under way and
        // starts one. Left in the queue, the requests would wait for a read that has already
        // ended.
        for (GotSoundCallbackData const& request : takeRequests(mPendingSounds, key))
            _loadSound(group, index, request.callback, request.userData);
        return;
    }
    if (read->buffer == nullptr)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound %s not found; it plays nothing", read->path.c_str());
    // Replaces whatever was there, so a reload reaches new instances only; those already made keep
    // the old resource.
    sound.resource = _loadSoundResource(read, loop);
    // A copy: an answer may declare or drop sounds and move the one in the group.
    SoundInfo served = sound;
    // The resource was built with the loop flag from the time of the request, and the instance has
    // to agree with it.
    served.loop = loop;
    for (GotSoundCallbackData& request : takeRequests(mPendingSounds, key)) {
        if (request.callback.isNull())
            continue;
        // Lives for one pass of the loop: a callback that wants the instance longer has to copy
        // the SharedPtr, or the instance is destroyed after invoke and a loop stops.
        SoundEffectInstanceLoadedParameters loaded{static_cast<int>(group), static_cast<int>(index),
                                                   newInstance(served), request.userData};
        request.callback->invoke(&loaded);
    }
}

void SoundManager::newSoundSpecific(int group, int index, SharedPtr<Callback> callback, PropertyList const& userData)
{
    if (group < 0 || index < 0)
        return;
    auto found = mSoundGroups.find(static_cast<unsigned>(group));
    if (found == mSoundGroups.end() || static_cast<size_t>(index) >= found->second.available.size())
        return;
    SoundInfo const& sound = found->second.available[static_cast<size_t>(index)];
    // Not in memory yet, so the answer comes from the read; otherwise it is given below, before
    // this call returns. With a null callback this is a plain preload.
    if (sound.resource.isNull()) {
        _loadSound(static_cast<unsigned>(group), static_cast<unsigned>(index), callback, userData);
        return;
    }
    if (callback.isNull())
        return;
    SoundEffectInstanceLoadedParameters loaded{group, index, newInstance(sound), userData};
    callback->invoke(&loaded);
}

void SoundManager::newSoundFromGroup(int group, SharedPtr<Callback> callback, PropertyList const& userData)
{
    int const count = soundCountForGroup(group);
    if (count == 0)
        return;
    newSoundSpecific(group, rand() % count, callback, userData);
}

void SoundManager::playSoundSpecific(int group, int index, float volume, float pitch)
{
    newSoundSpecific(group, index, plainCallback(&SoundManager::_oneShotCallback), playData(volume, pitch));
}

void SoundManager::playSoundSpecific(int group, int index, float volume)
{
    newSoundSpecific(group, index, plainCallback(&SoundManager::_oneShotCallback), playData(volume));
}

void SoundManager::playSoundFromGroup(int group, float volume, float pitch)
{
    newSoundFromGroup(group, plainCallback(&SoundManager::_oneShotCallback), playData(volume, pitch));
}

void SoundManager::_oneShotCallback(void* parameters)
{
    auto* loaded = static_cast<SoundEffectInstanceLoadedParameters*>(parameters);
    // Nothing is kept here, which suits one-shots: their destructor leaves the channel playing. A
    // loop needs an owner, so request it through newSoundSpecific and hold the instance.
    playOnce(loaded->instance.get(), loaded->userData);
}

void SoundManager::getSoundFile(std::string const& filename, SharedPtr<Callback> callback,
                                PropertyList const& userData, bool isVoice)
{
    PropertyList readData;
    readData.setValueForKey("is_vo", Property(isVoice ? 1 : 0));
    readData.setValueForKey("filename", Property(filename));
    std::string const path = _languagePath(filename, readData);
    // Keyed by the plain name, not by the language path, so requests for the same name share one
    // read. Requests made after that read has finished start a new one.
    bool const underWay = mPendingFiles.count(filename) != 0;
    mPendingFiles.insert(std::make_pair(filename, GotSoundCallbackData{userData, callback}));
    if (underWay)
        return;
    FileManager::getInstancePtr()->readFile(path, _callback(&SoundManager::_loadSoundFileDirectRead), readData,
                                            FileManager::PLATFORM_TAGGED_FIRST);
}

void SoundManager::_loadSoundFileDirectRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (_fellBackToPlainFile(read, &SoundManager::_loadSoundFileDirectRead))
        return;
    // The queue key has to come from userData, since read->path may carry the language folder.
    std::string const filename = textValue(read->userData, "filename", read->path);
    if (read->buffer == nullptr)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound file %s not found; it plays nothing", read->path.c_str());
    SoundInfo sound;
    sound.filename = read->path;
    sound.resource = _loadSoundResource(read, false);
    sound.isVoice = intValue(read->userData, "is_vo", 0) == 1;
    // The bare name is the same for each language folder: "vo/de/hello.wav" and "vo/hello.wav"
    // both give "hello".
    if (sound.isVoice && TextManager::subtitleExists(subtitleKey(read->path)))
        sound.subtitleId = subtitleKey(read->path);
    // The list gets a copy and the loop below uses the local one, so an answer that leads to more
    // reads and grows mSoundFiles cannot move it.
    mSoundFiles.push_back(sound);
    for (GotSoundCallbackData& request : takeRequests(mPendingFiles, filename)) {
        if (request.callback.isNull())
            continue;
        SoundFileInstanceLoadedParameters loaded{filename, newInstance(sound), request.userData};
        request.callback->invoke(&loaded);
    }
}

void SoundManager::playSoundFile(std::string const& filename, float volume, float pitch, bool isVoice)
{
    getSoundFile(filename, plainCallback(&SoundManager::_oneShotCallbackDirectFile), playData(volume, pitch),
                 isVoice);
}

void SoundManager::_oneShotCallbackDirectFile(void* parameters)
{
    auto* loaded = static_cast<SoundFileInstanceLoadedParameters*>(parameters);
    playOnce(loaded->instance.get(), loaded->userData);
}

void SoundManager::preloadSoundGroup(int group)
{
    // By index and looked up anew each time: a read may declare more sounds.
    for (int i = 0; i < soundCountForGroup(group); ++i) {
        unsigned const id = static_cast<unsigned>(group);
        if (mSoundGroups[id].available[static_cast<size_t>(i)].resource.isNull())
            _loadSound(id, static_cast<unsigned>(i), SharedPtr<Callback>(), PropertyList());
    }
}

void SoundManager::refreshSound(std::string const& path, bool reload, int group)
{
    for (auto& entry : mSoundGroups) {
        // -1 searches all groups; the first sound with exactly this filename is refreshed and the
        // search ends.
        if (group != -1 && entry.first != static_cast<unsigned>(group))
            continue;
        std::vector<SoundInfo>& available = entry.second.available;
        for (size_t i = 0; i < available.size(); ++i) {
            if (available[i].filename == path) {
                // Read again whatever reload says; that flag matters only for a sound that was
                // waiting. The old resource serves until the new bytes are in.
                _loadSound(entry.first, static_cast<unsigned>(i), SharedPtr<Callback>(), PropertyList());
                return;
            }
        }
        std::vector<SoundInfo>& waiting = entry.second.waiting;
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].filename == path) {
                // Appended, so the indexes of sounds already available do not change.
                available.push_back(waiting[i]);
                waiting.erase(waiting.begin() + static_cast<long>(i));
                if (reload)
                    _loadSound(entry.first, static_cast<unsigned>(available.size() - 1), SharedPtr<Callback>(),
                               PropertyList());
                return;
            }
        }
    }
}

void SoundManager::refreshStreamedTrack(std::string const& path, int group)
{
    std::string const name = lastComponent(path);
    auto matches = [&name](std::string const& track) {
        size_t const slash = track.rfind('/');
        // Searches the last component only, and a part of it is enough: "intro" finds
        // "music/intro.ogg", while a folder named intro does not match.
        return track.find(name, slash == std::string::npos ? 0 : slash) != std::string::npos;
    };
    for (auto& entry : mMusicGroups) {
        if (group != -1 && entry.first != static_cast<unsigned>(group))
            continue;
        // Waiting tracks come first, so a file that has turned up is moved to the playable list
        // before an existing entry of that name is replaced.
        for (std::vector<std::string>* list : {&entry.second.waitingTracks, &entry.second.tracks}) {
            for (size_t i = 0; i < list->size(); ++i) {
                if (matches((*list)[i])) {
                    list->erase(list->begin() + static_cast<long>(i));
                    // The new path goes to the end: refreshing a in a, b, c gives b, c, a. Track
                    // indexes remembered from before may then name another track.
                    entry.second.tracks.push_back(path);
                    return;
                }
            }
        }
    }
}

void SoundManager::initDefaultSubtitleText()
{
    // Sounds that become available after this call get no id until it runs again; an id already
    // set stays when no text exists for the key.
    for (auto& entry : mSoundGroups) {
        for (SoundInfo& sound : entry.second.available) {
            if (!sound.isVoice)
                continue;
            std::string const key = subtitleKey(sound.filename);
            if (TextManager::subtitleExists(key))
                sound.subtitleId = key;
        }
    }
}

void SoundManager::subtitlePlayed(std::string const& subtitleId, float duration)
{
    if (mSubtitleCallback.isNull())
        return;
    SubtitleCallbackParameters parameters{subtitleId, duration};
    mSubtitleCallback->invoke(&parameters);
}

int SoundManager::getMusicTrackCount(int group) const
{
    auto const found = mMusicGroups.find(static_cast<unsigned>(group));
    // Tracks still waiting for their file are not counted; an unknown group has 0.
    return found == mMusicGroups.end() ? 0 : static_cast<int>(found->second.tracks.size());
}

int SoundManager::getCurrentMusicTrack(int group) const
{
    auto const found = mMusicGroups.find(static_cast<unsigned>(group));
    // The track last started in this group, even when another group plays now; -1 for an unknown
    // group.
    return found == mMusicGroups.end() ? -1 : found->second.currentTrack;
}

} // namespace Tavrin
