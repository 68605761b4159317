// The program's own record of the television's eight media channels: which
// are free, playing or paused, and which looping sound each one is being fed.
// Plain state shared by the effect instances, the sound manager and the
// platform's media callback.
#pragma once

#include "platform/ovtv.h"

#include <cstdint>
#include <string>

namespace Tavrin {

enum ChannelState : int32_t {
    CHANNEL_FREE = 0,
    CHANNEL_PLAYING = 1,
    CHANNEL_PAUSED = 2,
    // Only ever answered for a channel the table has no entry for.
    CHANNEL_NONE = 3,
};

// 0 music, 1 voice-over, 2 to 7 effects; -1 is no channel.
static const int32_t CHANNEL_TABLE_SIZE = 8;
static const OVTV_CHANNEL NO_CHANNEL = -1;
// Every piece of a looping sound handed to the platform has exactly this length.
static const uint32_t SOUND_CHUNK_BYTES = 6144;

// The one entry callers write directly: the effect instances and the stops
// set it before a stop, so a late chunk request feeds nothing. The rest of
// the table is kept behind the operations below.
extern bool _soundCallToBeIgnored[CHANNEL_TABLE_SIZE];

// The getters answer as for -1 (3, null, 0, ignored, offset 0) for any
// channel outside 0..7, and the setters then change nothing.
ChannelState _getChannelStatus(OVTV_CHANNEL channel);
void _setChannelStatus(OVTV_CHANNEL channel, ChannelState state);
char const* _getChannelSoundBuffer(OVTV_CHANNEL channel);
uint32_t _getChannelSoundBufferSize(OVTV_CHANNEL channel);
bool _isSoundCallToBeIgnored(OVTV_CHANNEL channel);
void _setSoundCallToBeIgnored(OVTV_CHANNEL channel, bool ignored);
// Registers a looping sound's data (not owned) on the channel; the offset stays.
void _setChannelSoundBuffer(OVTV_CHANNEL channel, char const* data, uint32_t size);
// The byte offset of the next chunk to feed.
uint32_t _getChannelOffset(OVTV_CHANNEL channel);
// The status the channel had when the last pause-all ran.
ChannelState _getChannelStatusSnap(OVTV_CHANNEL channel);
// No buffer, size 0, offset 0, ignore flag clear.
void _clearChannelSoundResource(OVTV_CHANNEL channel);
void _setCurrentMusicTrack(std::string const& path);
std::string const& _getCurrentMusicTrack();

// The lowest free effect channel (2 to 7), or -1 when all six are busy.
OVTV_CHANNEL _getFreeChannel();
// Hands the next chunk of the channel's looping sound to the platform: 0 when
// one went, -1 otherwise (ignored, nothing registered, or the platform refused).
int playBufferOnChannel(OVTV_CHANNEL channel);

// Voice and effect channels only; the music channel is the sound manager's.
void s3eSoundPauseAllChannels();
void s3eSoundResumeAllChannels();
void s3eSoundStopAllChannels();

// Every channel free with nothing registered; the music track is kept.
void _resetChannelTable();
// A sound resource going away takes its data off every channel that still
// points into it, so nothing can feed freed memory.
void _forgetChannelSoundBuffer(char const* data);

} // namespace Tavrin
