// The media channel table: state, accessors, the chunk feeder and the
// all-channel pause, resume and stop.
#include "engine/sound/ChannelTable.h"

#include "engine/core/Logger.h"

namespace Tavrin {

bool _soundCallToBeIgnored[CHANNEL_TABLE_SIZE] = {};

namespace {

int32_t _channels[CHANNEL_TABLE_SIZE] = {0, 1, 2, 3, 4, 5, 6, 7};
ChannelState _channelStatus[CHANNEL_TABLE_SIZE] = {};
ChannelState _channelStatusSnap[CHANNEL_TABLE_SIZE] = {};
// Not owned: the data belongs to a sound resource.
char const* _channelSoundBuffer[CHANNEL_TABLE_SIZE] = {};
// 0 when the channel is not being fed a looping sound.
uint32_t _channelSoundBufferSize[CHANNEL_TABLE_SIZE] = {};
uint32_t offsets[CHANNEL_TABLE_SIZE] = {};
// Empty when no track was started.
std::string _currentMusicTrackFile;

// -1 is the engine's "no channel" and passes silently; any other number
// outside the table is a caller's mistake worth a line.
bool inTable(OVTV_CHANNEL channel)
{
    if (channel >= 0 && channel < CHANNEL_TABLE_SIZE)
        return true;
    if (channel != NO_CHANNEL)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d is not one of the table's 0 to 7", static_cast<int>(channel));
    return false;
}

} // namespace

ChannelState _getChannelStatus(OVTV_CHANNEL channel)
{
    return inTable(channel) ? _channelStatus[channel] : CHANNEL_NONE;
}

void _setChannelStatus(OVTV_CHANNEL channel, ChannelState state)
{
    if (inTable(channel))
        _channelStatus[channel] = state;
}

char const* _getChannelSoundBuffer(OVTV_CHANNEL channel)
{
    return inTable(channel) ? _channelSoundBuffer[channel] : nullptr;
}

uint32_t _getChannelSoundBufferSize(OVTV_CHANNEL channel)
{
    return inTable(channel) ? _channelSoundBufferSize[channel] : 0;
}

bool _isSoundCallToBeIgnored(OVTV_CHANNEL channel)
{
    return inTable(channel) ? _soundCallToBeIgnored[channel] : true;
}

void _setSoundCallToBeIgnored(OVTV_CHANNEL channel, bool ignored)
{
    if (inTable(channel))
        _soundCallToBeIgnored[channel] = ignored;
}

void _setChannelSoundBuffer(OVTV_CHANNEL channel, char const* data, uint32_t size)
{
    if (!inTable(channel))
        return;
    _channelSoundBuffer[channel] = data;
    _channelSoundBufferSize[channel] = size;
}

uint32_t _getChannelOffset(OVTV_CHANNEL channel) { return inTable(channel) ? offsets[channel] : 0; }

ChannelState _getChannelStatusSnap(OVTV_CHANNEL channel)
{
    return inTable(channel) ? _channelStatusSnap[channel] : CHANNEL_NONE;
}

void _clearChannelSoundResource(OVTV_CHANNEL channel)
{
    if (!inTable(channel))
        return;
    _channelSoundBuffer[channel] = nullptr;
    _channelSoundBufferSize[channel] = 0;
    offsets[channel] = 0;
    _soundCallToBeIgnored[channel] = false;
}

void _setCurrentMusicTrack(std::string const& path) { _currentMusicTrackFile = path; }

std::string const& _getCurrentMusicTrack() { return _currentMusicTrackFile; }

OVTV_CHANNEL _getFreeChannel()
{
    // 0 is the music's and 1 the voice-over's; neither is handed out here.
    for (int32_t slot = 2; slot < CHANNEL_TABLE_SIZE; ++slot)
        if (_channelStatus[slot] == CHANNEL_FREE)
            return _channels[slot];
    return NO_CHANNEL;
}

int playBufferOnChannel(OVTV_CHANNEL channel)
{
    if (!inTable(channel) || _soundCallToBeIgnored[channel])
        return -1;
    uint32_t const size = _channelSoundBufferSize[channel];
    if (size < SOUND_CHUNK_BYTES || _channelSoundBuffer[channel] == nullptr)
        return -1;
    // A tail shorter than a chunk is skipped: the sound loops over whole chunks.
    if (offsets[channel] >= size || size - offsets[channel] < SOUND_CHUNK_BYTES)
        offsets[channel] = 0;
    if (OVTV_MEDIA_PlayBuffer(channel, _channelSoundBuffer[channel] + offsets[channel], SOUND_CHUNK_BYTES) != 0) {
        // The offset stays, so the next request offers the same chunk again.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d refused the chunk at offset %u", static_cast<int>(channel),
                       offsets[channel]);
        return -1;
    }
    offsets[channel] += SOUND_CHUNK_BYTES;
    if (offsets[channel] >= size)
        offsets[channel] = 0;
    return 0;
}

void s3eSoundPauseAllChannels()
{
    for (int32_t channel = 1; channel < CHANNEL_TABLE_SIZE; ++channel) {
        // The snapshot tells the resume which channels this call paused.
        _channelStatusSnap[channel] = _channelStatus[channel];
        if (_channelStatus[channel] != CHANNEL_PLAYING)
            continue;
        _channelStatus[channel] = CHANNEL_PAUSED;
        if (OVTV_MEDIA_Pause(channel) != 0) {
            _channelStatus[channel] = CHANNEL_PLAYING;
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be paused", static_cast<int>(channel));
        }
    }
}

void s3eSoundResumeAllChannels()
{
    for (int32_t channel = 1; channel < CHANNEL_TABLE_SIZE; ++channel) {
        if (_channelStatus[channel] != CHANNEL_PAUSED || _channelStatusSnap[channel] == CHANNEL_PAUSED)
            continue;
        _channelStatus[channel] = CHANNEL_PLAYING;
        if (OVTV_MEDIA_Resume(channel) != 0) {
            _channelStatus[channel] = CHANNEL_PAUSED;
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be resumed", static_cast<int>(channel));
        }
    }
}

void s3eSoundStopAllChannels()
{
    for (int32_t channel = 1; channel < CHANNEL_TABLE_SIZE; ++channel) {
        if (_channelStatus[channel] != CHANNEL_PLAYING && _channelStatus[channel] != CHANNEL_PAUSED)
            continue;
        // Set first, so a chunk request arriving during the stop feeds nothing.
        _soundCallToBeIgnored[channel] = true;
        if (OVTV_MEDIA_Stop(channel) == 0)
            _channelStatus[channel] = CHANNEL_FREE;
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be stopped", static_cast<int>(channel));
    }
}

void _resetChannelTable()
{
    for (int32_t channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel) {
        _channels[channel] = channel;
        _channelStatus[channel] = CHANNEL_FREE;
        _channelStatusSnap[channel] = CHANNEL_FREE;
        _channelSoundBuffer[channel] = nullptr;
        _channelSoundBufferSize[channel] = 0;
        offsets[channel] = 0;
        _soundCallToBeIgnored[channel] = false;
    }
}

void _forgetChannelSoundBuffer(char const* data)
{
    if (data == nullptr)
        return;
    for (int32_t channel = 0; channel < CHANNEL_TABLE_SIZE; ++channel) {
        if (_channelSoundBuffer[channel] != data)
            continue;
        // Without a registered buffer the platform's finished event can free
        // the channel once it runs dry.
        _soundCallToBeIgnored[channel] = true;
        _channelSoundBuffer[channel] = nullptr;
        _channelSoundBufferSize[channel] = 0;
        offsets[channel] = 0;
    }
}

} // namespace Tavrin
