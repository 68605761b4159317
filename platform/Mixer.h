// The eight media channels: queues of 16-bit mono sounds, summed and clipped
// into one output, with the events each channel raises on the way. Safe to
// use from the audio thread and the main thread at once.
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

    // 0 on success, -1 for a bad channel or an empty buffer. The bytes are copied.
    int playBuffer(int channel, void const* bytes, uint32_t length);
    // Replaces what the channel plays; event 2 when it starts, event 1 at its end.
    int playMusic(int channel, std::vector<int16_t> samples);
    // Stops the channel and raises event 0xF000 on it.
    int failMusic(int channel);
    int pause(int channel);
    int resume(int channel);
    // Also drops the channel's events not yet taken.
    int stop(int channel);
    // Every channel stopped, every event dropped.
    void reset();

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

    std::mutex mMutex;
    Channel mChannels[CHANNEL_COUNT];
    std::vector<Event> mEvents;
};

} // namespace Ovtv
