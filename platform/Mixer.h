// The eight media channels: queues of 16-bit mono sounds, summed into one
// output through a peak limiter, with the events each channel raises on the
// way. Safe to use from the audio thread and the main thread at once.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Ovtv {

class Mixer {
public:
    struct Event {
        int channel;
        int message;
    };

    static const int CHANNEL_COUNT = 8;
    // The output never passes this (about -0.9 dB below full scale): a sum
    // above it is turned down at once and the gain comes back over
    // RELEASE_SAMPLES, so loud moments neither wrap nor clip.
    static constexpr int32_t LIMIT = 29491;
    static constexpr int RELEASE_SAMPLES = 1600;

    // 0 on success, -1 for a bad channel or an empty buffer. The bytes are copied.
    int playBuffer(int channel, void const* bytes, uint32_t length);
    // Replaces what the channel plays and repeats it until stopped or
    // replaced; event 2 when it starts (once). Empty music ends at once (event 1).
    int playMusic(int channel, std::vector<int16_t> samples);
    // Stops the channel and raises event 0xF000 on it.
    int failMusic(int channel);
    int pause(int channel);
    int resume(int channel);
    // Also drops the channel's events not yet taken.
    int stop(int channel);
    // Every channel stopped, every event dropped.
    void reset();

    // Allocates only when asked for more samples than ever before.
    void mix(int16_t* out, size_t count);
    // The events raised since the last call, oldest first.
    std::vector<Event> takeEvents();

private:
    struct Sound {
        std::vector<int16_t> samples;
        bool music;
    };
    struct Channel {
        std::deque<Sound> queue;
        size_t position = 0;
        bool started = false;
        bool paused = false;
    };

    static bool _valid(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }
    void _stopLocked(int channel);
    void _mixChannel(int channel, int32_t* sum, size_t count);

    int16_t _limited(int32_t sum);

    std::mutex mMutex;
    Channel mChannels[CHANNEL_COUNT];
    std::vector<Event> mEvents;
    // The limiter: the channels' sum of one mix, and the gain on it (1 at rest).
    std::vector<int32_t> mSum;
    float mGain = 1.0f;
};

} // namespace Ovtv
