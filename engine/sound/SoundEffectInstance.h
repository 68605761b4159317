// One playable use of a sound resource: it claims a media channel, starts the
// data on it and can pause, resume and stop it.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/sound/SoundResource.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Tavrin {

// Two owners of one channel claim would stop each other's sound.
class SoundEffectInstance : private Utilities::noncopyable_::noncopyable {
public:
    // Decides the volume that gates the instance and the channel it uses.
    enum ChannelGroupType : int32_t {
        CGT_MUSIC = 0,
        CGT_EFFECTS = 1,
        CGT_VOICE = 2,
    };
    enum PlayMode : int32_t {
        PLAY_ONCE = 1,
        PLAY_LOOP = 2,
    };
    // What getState answers.
    enum State : int32_t {
        STATE_PLAYING = 0,
        STATE_PAUSED = 1,
        STATE_STOPPED = 2,
    };

    SoundEffectInstance(SharedPtr<SoundResource> resource, ChannelGroupType kind, float volume,
                        std::string const& subtitleId, bool loop);
    // A looping instance stops its channel; a one-shot plays on to its end.
    virtual ~SoundEffectInstance();

    int getState() const;
    // The argument is not used: the platform has no per-channel volume.
    void play(float volume);
    void pause();
    void resume();
    void stop();
    // Seconds of two-byte sample frames at the sound manager's rate.
    float getDuration() const;

    // No effect on this platform; kept callable for the game code.
    void setVolume(float) {}
    void setPitch(float) {}
    void setPosition(Vector2) {}
    void setPosition(float, float, float) {}
    void setPlaybackPosition(float) {}
    void setPlaybackPosition(unsigned int) {}
    void saveToWAV(std::string&, unsigned int, long) {}
    unsigned int getPlaybackPosition() const { return 0; }
    unsigned int getLength() const { return 0; }
    unsigned int getData(unsigned int, unsigned int, char*) const { return 0; }

    SharedPtr<SoundResource> const& getResource() const { return mResource; }
    int32_t getPlayMode() const { return mPlayMode; }
    // The channel last played on; NO_CHANNEL when none. A one-shot keeps its
    // number after the platform has finished it.
    int32_t getChannel() const { return mChannel; }
    ChannelGroupType getKind() const { return mKind; }
    // Stored, not applied.
    float getStoredVolume() const { return mVolume; }
    std::string const& getSubtitleId() const { return mSubtitleId; }

protected:
    void _writeWavHeader(FILE*, int) {}

private:
    // Claims a channel and starts the data on it; false when nothing started.
    bool _initChannel();

    SharedPtr<SoundResource> mResource;
    int32_t mPlayMode;
    // The channel last played on; -1 when none. A one-shot keeps its number
    // after the platform has finished it.
    int32_t mChannel;
    ChannelGroupType mKind;
    // Stored, not applied.
    float mVolume;
    std::string mSubtitleId;
};

} // namespace Tavrin
