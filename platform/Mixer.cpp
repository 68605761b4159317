#include "platform/Mixer.h"

#include "platform/ovtv.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Ovtv {

int Mixer::playBuffer(int channel, void const* bytes, uint32_t length)
{
    if (!_valid(channel) || bytes == nullptr || length < 2)
        return -1;
    Sound sound{std::vector<int16_t>(length / 2), false};
    memcpy(sound.samples.data(), bytes, sound.samples.size() * 2);
    std::lock_guard<std::mutex> lock(mMutex);
    Channel& state = mChannels[channel];
    // A sound on an idle channel starts afresh, whatever an earlier pause left.
    if (state.queue.empty())
        state.paused = false;
    state.queue.push_back(std::move(sound));
    return 0;
}

int Mixer::playMusic(int channel, std::vector<int16_t> samples)
{
    if (!_valid(channel))
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    _stopLocked(channel);
    mChannels[channel].queue.push_back(Sound{std::move(samples), true});
    return 0;
}

int Mixer::failMusic(int channel)
{
    if (!_valid(channel))
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    _stopLocked(channel);
    mEvents.push_back(Event{channel, OVTV_MEDIA_EVENT_MUSIC_ERROR});
    return 0;
}

int Mixer::pause(int channel)
{
    if (!_valid(channel))
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    mChannels[channel].paused = true;
    return 0;
}

int Mixer::resume(int channel)
{
    if (!_valid(channel))
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    mChannels[channel].paused = false;
    return 0;
}

int Mixer::stop(int channel)
{
    if (!_valid(channel))
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    _stopLocked(channel);
    return 0;
}

void Mixer::reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
        _stopLocked(channel);
    mEvents.clear();
    mGain = 1.0f;
}

void Mixer::_stopLocked(int channel)
{
    Channel& state = mChannels[channel];
    state.queue.clear();
    state.position = 0;
    state.started = false;
    state.paused = false;
    // A finished-event of the dropped sound, delivered late, would free a
    // channel the game has meanwhile given to a new sound.
    mEvents.erase(std::remove_if(mEvents.begin(), mEvents.end(),
                                 [channel](Event const& event) { return event.channel == channel; }),
                  mEvents.end());
}

void Mixer::mix(int16_t* out, size_t count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSum.size() < count)
        mSum.resize(count);
    std::fill(mSum.begin(), mSum.begin() + static_cast<std::ptrdiff_t>(count), 0);
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
        _mixChannel(channel, mSum.data(), count);
    for (size_t i = 0; i < count; ++i)
        out[i] = _limited(mSum[i]);
}

int16_t Mixer::_limited(int32_t sum)
{
    // Back towards 1 by 1/RELEASE_SAMPLES of the way each sample (about
    // 0.1 s to recover at 16 kHz), then down at once to what this sample needs.
    mGain += (1.0f - mGain) * (1.0f / RELEASE_SAMPLES);
    int32_t const magnitude = sum < 0 ? -sum : sum;
    if (static_cast<float>(magnitude) * mGain > static_cast<float>(LIMIT))
        mGain = static_cast<float>(LIMIT) / static_cast<float>(magnitude);
    float const scaled = static_cast<float>(sum) * mGain;
    // Rounding towards zero keeps the result within the limit.
    int32_t const value = static_cast<int32_t>(scaled);
    return static_cast<int16_t>(std::min<int32_t>(LIMIT, std::max<int32_t>(-LIMIT, value)));
}

void Mixer::_mixChannel(int channel, int32_t* sum, size_t count)
{
    Channel& state = mChannels[channel];
    if (state.paused)
        return;
    size_t done = 0;
    while (done < count && !state.queue.empty()) {
        Sound& sound = state.queue.front();
        if (!state.started) {
            state.started = true;
            if (sound.music)
                mEvents.push_back(Event{channel, OVTV_MEDIA_EVENT_MUSIC_STARTED});
            else if (state.queue.size() == 1)
                // Asked while this buffer still plays, so a fed sound has no gap.
                mEvents.push_back(Event{channel, OVTV_MEDIA_EVENT_NEXT_CHUNK});
        }
        size_t take = std::min(count - done, sound.samples.size() - state.position);
        for (size_t i = 0; i < take; ++i)
            sum[done + i] += sound.samples[state.position + i];
        done += take;
        state.position += take;
        // Music starts over until it is stopped or replaced, as the game's
        // sound manager expects of a track it started.
        if (sound.music && !sound.samples.empty() && state.position >= sound.samples.size()) {
            state.position = 0;
            continue;
        }
        if (state.position >= sound.samples.size()) {
            state.queue.pop_front();
            state.position = 0;
            state.started = false;
            if (state.queue.empty())
                mEvents.push_back(Event{channel, OVTV_MEDIA_EVENT_CHANNEL_FINISHED});
        }
    }
}

std::vector<Mixer::Event> Mixer::takeEvents()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Event> events;
    events.swap(mEvents);
    return events;
}

} // namespace Ovtv
