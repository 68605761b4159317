// Effect instances: channel claims, starts, gates by volume, pause, resume, stop.
#include "engine/sound/SoundEffectInstance.h"

#include "engine/core/Logger.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"

namespace Tavrin {

namespace {

// Starts, pauses, resumes and stops one sound on a platform media channel and mirrors each step in
// the shared channel table. play checks the volume of the instance's kind, then _initChannel
// claims a channel and hands over the data, either as a looping buffer fed in chunks or as a
// single buffer. The instance stores no state of its own: getState reads the table entry of
// mChannel, so pause, resume and stop have to keep that entry true to what the platform did.
const OVTV_CHANNEL VOICE_CHANNEL = 1;

} // namespace

SoundEffectInstance::SoundEffectInstance(SharedPtr<SoundResource> resource, ChannelGroupType kind, float volume,
                                         std::string const& subtitleId, bool loop)
    : mResource(resource), mPlayMode(loop ? PLAY_LOOP : PLAY_ONCE), mChannel(NO_CHANNEL), mKind(kind),
      mVolume(volume), mSubtitleId(subtitleId)
{
}

SoundEffectInstance::~SoundEffectInstance()
{
    if (mChannel != NO_CHANNEL && mPlayMode == PLAY_LOOP) {
        mPlayMode = PLAY_ONCE;
        stop();
    }
}

int SoundEffectInstance::getState() const
{
    if (mChannel == NO_CHANNEL)
        return STATE_STOPPED;
    switch (_getChannelStatus(mChannel)) {
    case CHANNEL_PLAYING:
        return STATE_PLAYING;
    case CHANNEL_PAUSED:
        return STATE_PAUSED;
    default:
        return STATE_STOPPED;
    }
}

bool SoundEffectInstance::_initChannel()
{
    if (mChannel == NO_CHANNEL) {
        // A new voice line goes to the voice channel whatever plays there.
        mChannel = mKind == CGT_VOICE ? VOICE_CHANNEL : _getFreeChannel();
        if (mChannel == NO_CHANNEL)
            return false;
    }
    // The claimed channel may still be tied to an earlier sound, above all the voice channel, so
    // that link is cut before new data goes in.
    _clearChannelSoundResource(mChannel);
    SoundResource* resource = mResource.get();
    char const* data = resource != nullptr ? resource->getData() : nullptr;
    uint32_t const size = resource != nullptr ? resource->getSize() : 0;

    // The resource's own loop flag picks the path here, not mPlayMode; a voice takes the
    // single-buffer path even when its resource loops.
    if (resource != nullptr && resource->isLooping() && mKind != CGT_VOICE) {
        _setChannelSoundBuffer(mChannel, data, size);
        // Cleared before the start, so that chunk requests raised by the first play call are
        // already served; the single-buffer path below sets it to true because it has nothing more
        // to feed.
        _soundCallToBeIgnored[mChannel] = false;
        if (playBufferOnChannel(mChannel) != 0) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "looping sound of %u bytes did not start on media channel %d", size,
                           static_cast<int>(mChannel));
            _setChannelStatus(mChannel, CHANNEL_FREE);
            // Nothing may feed this channel from a resource it no longer plays.
            _clearChannelSoundResource(mChannel);
            mChannel = NO_CHANNEL;
            return false;
        }
        _setChannelStatus(mChannel, CHANNEL_PLAYING);
        SoundManager* manager = SoundManager::getInstancePtr();
        if ((mKind == CGT_EFFECTS && manager->mSoundVolume == 0.0f) ||
            (mKind == CGT_MUSIC && manager->mMusicVolume == 0.0f)) {
            // Held silent on the platform while the table counts it as playing,
            // so a pause-all and resume-all brings it in.
            pause();
            _setChannelStatus(mChannel, CHANNEL_PLAYING);
        }
        return true;
    }

    _soundCallToBeIgnored[mChannel] = true;
    if (OVTV_MEDIA_PlayBuffer(mChannel, data, size) != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "sound of %u bytes did not start on media channel %d", size,
                       static_cast<int>(mChannel));
        _setChannelStatus(mChannel, CHANNEL_FREE);
        mChannel = NO_CHANNEL;
        return false;
    }
    _setChannelStatus(mChannel, CHANNEL_PLAYING);
    return true;
}

void SoundEffectInstance::play(float)
{
    SoundManager* manager = SoundManager::getInstancePtr();
    // A muted loop is still started, and _initChannel holds it silent, because it can be brought
    // in later; a muted one-shot would be over by then and is dropped.
    bool const loops = !mResource.isNull() && mResource->isLooping();
    switch (mKind) {
    case CGT_VOICE:
        if (manager->mVoiceVolume == 0.0f || manager->mVoicesBlocked)
            return;
        break;
    case CGT_EFFECTS:
        if (manager->mSoundVolume == 0.0f && !loops)
            return;
        break;
    case CGT_MUSIC:
        if (manager->mMusicVolume == 0.0f && !loops)
            return;
        break;
    }
    // An instance that is playing is not restarted, but its subtitle is announced again. A paused
    // one is started from the beginning here, while resume continues it.
    if (getState() != STATE_PLAYING && !_initChannel())
        return;
    if (!mSubtitleId.empty() && mChannel != NO_CHANNEL)
        manager->subtitlePlayed(mSubtitleId, getDuration());
}

void SoundEffectInstance::pause()
{
    if (mChannel == NO_CHANNEL || getState() != STATE_PLAYING)
        return;
    _setChannelStatus(mChannel, CHANNEL_PAUSED);
    if (OVTV_MEDIA_Pause(mChannel) != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be paused", static_cast<int>(mChannel));
        _setChannelStatus(mChannel, CHANNEL_PLAYING);
    }
}

void SoundEffectInstance::resume()
{
    SoundManager* manager = SoundManager::getInstancePtr();
    if ((mKind == CGT_EFFECTS && manager->mSoundVolume == 0.0f) ||
        (mKind == CGT_VOICE && manager->mVoiceVolume == 0.0f) ||
        (mKind == CGT_MUSIC && manager->mMusicVolume == 0.0f))
        return;
    // A channel that is not paused falls through to play, so resume also starts a stopped or never
    // started sound.
    if (mChannel != NO_CHANNEL && getState() == STATE_PAUSED) {
        _setChannelStatus(mChannel, CHANNEL_PLAYING);
        if (OVTV_MEDIA_Resume(mChannel) != 0) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be resumed", static_cast<int>(mChannel));
            _setChannelStatus(mChannel, CHANNEL_PAUSED);
        }
        return;
    }
    play(1.0f);
}

void SoundEffectInstance::stop()
{
    if (mChannel == NO_CHANNEL || getState() == STATE_STOPPED)
        return;
    ChannelState const before = _getChannelStatus(mChannel);
    // Set first, so a chunk request arriving during the stop feeds nothing.
    _setSoundCallToBeIgnored(mChannel, true);
    if (OVTV_MEDIA_Stop(mChannel) == 0) {
        _setChannelStatus(mChannel, CHANNEL_FREE);
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "media channel %d could not be stopped", static_cast<int>(mChannel));
        _setChannelStatus(mChannel, before);
    }
    // Given up even when the platform refused to stop; the table then keeps the old status, so the
    // channel is not marked free.
    mChannel = NO_CHANNEL;
}

float SoundEffectInstance::getDuration() const
{
    if (mResource.isNull())
        return 0.0f;
    uint32_t const sampleRate = SoundManager::getInstancePtr()->getSampleRate();
    float const rate = sampleRate != 0 ? static_cast<float>(sampleRate) : 16000.0f;
    // Two bytes make one sample, hence the half: 64000 bytes at 16000 samples a second give 4 *
    // 0.5 = 2 seconds. The fallback above avoids a division by zero while the rate is 0.
    return mResource->getSize() / rate * 0.5f;
}

} // namespace Tavrin
